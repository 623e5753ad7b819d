// The FFT noise against a direct double-precision inverse DFT of its own spectrum and the spectrum
// formulas, its ranges, tiling and continuity across the wrap, seeds, option changes, resolutions
// and configuration section.
#include "FFT.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <vector>

#include "CfgFileManager.h"
#include "WaterTestSupport.h"

namespace {

using Hydrax::Noise::FFT;

// Opens the noise's internal steps to the tests.
class ProbeFFT : public FFT {
 public:
  using FFT::FFT;
  using FFT::_executeInverseFFT;
  using FFT::_getPhillipsSpectrum;
};

// The other options keep their defaults, so the patch stays 32 long and neighbouring wave vectors
// lie 2 pi / 32 apart at whatever side a test picks.
FFT::Options withResolution(int n) {
  FFT::Options options;
  options.Resolution = n;
  return options;
}

FFT::Options withWind(const Ogre::Vector2& wind) {
  FFT::Options options;
  options.WindDirection = wind;
  return options;
}

// The reference in double: exp(-1 / (k l)^2) / k^4, times the amplitude, times the negated cosine
// between wave vector and wind raised to the power. For k (0.5, 0.3) and wind (4, 5) the base a is
// -3.5 / (0.583 * 6.403) = -0.937, so a fractional power would give NaN. Nothing here guards a
// zero vector; callers pass nonzero ones.
double phillips(const Ogre::Vector2& kv, const Ogre::Vector2& wind, double amplitude, double power) {
  const double kx = kv.x, ky = kv.y, wx = wind.x, wy = wind.y;
  const double k = std::hypot(kx, ky), w = std::hypot(wx, wy);
  const double l = w * w / 9.81;
  const double e = std::exp(-1.0 / ((k * l) * (k * l)));
  const double a = -(kx * wx + ky * wy) / (k * w);
  return e / (k * k * k * k) * amplitude * std::pow(a, power);
}

class WaterFFTTest : public WaterTest {};

// The raw transform (re-run from the current spectrum) against a direct inverse DFT in double,
// and the current spectrum against its formula from the initial one.
void expectTransformMatches(ProbeFFT& noise) {
  const int n = noise._getResolution();
  const auto& h = noise._getCurrentSpectrum();
  // This overwrites the height grid with the plain sums, which a direct DFT can be compared with;
  // the range getValue relies on comes back only with the next full step of the noise.
  noise._executeInverseFFT();
  const std::vector<float>& grid = noise._getHeights();
  std::vector<double> direct(n * n);
  double largest = 0;
  for (int r = 0; r < n; r++) {
    for (int c = 0; c < n; c++) {
      std::complex<double> sum;
      for (int a = 0; a < n; a++) {
        for (int b = 0; b < n; b++) {
          // Whole turns are dropped before the angle is formed, which keeps it small and precise:
          // with n 8 and all four indices 7, 98 % 8 = 2 gives a quarter turn.
          const double phase = 2 * M_PI * static_cast<double>((a * r + b * c) % n) / n;
          sum += std::complex<double>(h[a * n + b]) * std::polar(1.0, phase);
        }
      }
      // The zero wave vector sits at index n / 2, while the sum counts from 0; that half-grid
      // shift on both axes is a factor of -1 for each step in r + c. The noise's grid also carries
      // the overall sign reversed, so cell (0, 0) expects minus the real part and cell (0, 1) plus
      // it.
      direct[r * n + c] = ((r + c) % 2 == 0) ? -sum.real() : sum.real();
      largest = std::max(largest, std::fabs(direct[r * n + c]));
    }
  }
  // An all-zero grid would match trivially under a tolerance of zero, so the spectrum must give
  // some wave first.
  ASSERT_GT(largest, 0);
  for (int k = 0; k < n * n; k++) EXPECT_NEAR(grid[k], direct[k], 1e-4 * largest) << "n " << n << " k " << k;
}

void expectSpectrumFollowsTime(const ProbeFFT& noise) {
  const int n = noise._getResolution();
  const auto& h0 = noise._getInitialSpectrum();
  const auto& h = noise._getCurrentSpectrum();
  const double t = noise._getTime();
  const double spacing = 2 * M_PI / noise.getOptions().PhysicalResolution;
  double largest = 0;
  // Tolerances scale with the strongest initial wave, because the size of the spectrum depends on
  // the options and the draws.
  for (const auto& v : h0) largest = std::max(largest, static_cast<double>(std::abs(v)));
  for (int r = 0; r < n; r++) {
    for (int c = 0; c < n; c++) {
      const int k = r * n + c;
      // Deep-water dispersion, omega = sqrt(9.81 k), with indices counted from the centre n / 2.
      // One step from the centre on a patch of 32 gives k = 0.196 and omega = 1.39. At the centre
      // omega is 0, which is why the tolerance below has an absolute part.
      const double omega = std::sqrt(std::hypot((r - n / 2) * spacing, (c - n / 2) * spacing) * 9.81);
      EXPECT_NEAR(noise._getAngularFrequencies()[k], omega, 1e-5 * omega + 1e-6);
      const std::complex<double> e = std::polar(1.0, omega * t);
      // Each wave is joined with the conjugate of the entry at the mirrored index, turning the
      // other way in time. With n 8, entry 10 (row 1, column 2) pairs with 53 (row 6, column 5).
      const std::complex<double> expected =
          std::complex<double>(h0[k]) * e + std::conj(std::complex<double>(h0[n * n - 1 - k])) * std::conj(e);
      EXPECT_NEAR(h[k].real(), expected.real(), 1e-4 * largest) << k;
      EXPECT_NEAR(h[k].imag(), expected.imag(), 1e-4 * largest) << k;
    }
  }
}

TEST_F(WaterFFTTest, TransformEqualsADirectInverseDFT) {
  for (int n : {8, 16, 32}) {
    ProbeFFT noise(withResolution(n));
    noise.setSeed(5);
    noise.create();
    EXPECT_EQ(noise._getResolution(), n);
    EXPECT_EQ(noise._getInitialSpectrum()[(n / 2) * n + n / 2], std::complex<float>(0, 0));
    expectSpectrumFollowsTime(noise);
    expectTransformMatches(noise);
    noise.update(0.7f);
    // The clock starts at 10 rather than 0, and the default animation speed is 1.
    EXPECT_FLOAT_EQ(noise._getTime(), 10.7f);
    expectSpectrumFollowsTime(noise);
    expectTransformMatches(noise);
  }
}

TEST_F(WaterFFTTest, PhillipsSpectrumMatchesItsFormula) {
  ProbeFFT noise;
  struct Case {
    Ogre::Vector2 k, wind;
    float power;
  };
  // Each case must have a positive expected value. Where the power is odd or fractional, the dot
  // product of vector and wind is therefore negative, as in (-0.3, -0.9) with (2, 7), which makes
  // the base positive; the even powers take either sign.
  const Case cases[] = {{{0.5f, 0.3f}, {4, 5}, 6},  {{-1, -1}, {4, 5}, 6},     {{0.2f, -0.1f}, {4, 5}, 6},
                        {{-0.7f, -0.2f}, {10, 0}, 2}, {{-0.3f, -0.9f}, {2, 7}, 2.5f}, {{1.5f, 0.1f}, {-6, 1}, 3}};
  for (const Case& c : cases) {
    const double expected = phillips(c.k, c.wind, 1, c.power);
    ASSERT_GT(expected, 0);
    EXPECT_NEAR(noise._getPhillipsSpectrum(c.k, c.wind, c.power), expected, 1e-5 * expected);
  }
  EXPECT_EQ(noise._getPhillipsSpectrum(Ogre::Vector2(0, 0), Ogre::Vector2(4, 5), 6), 0);
  // A vector this close to zero must answer exactly 0 too: the fourth power it would be divided by
  // is only about 6e-30.
  EXPECT_EQ(noise._getPhillipsSpectrum(Ogre::Vector2(5e-8f, 0), Ogre::Vector2(4, 5), 6), 0);
  // Against the wind under a fractional power, and with no wind at all, there is no energy.
  EXPECT_EQ(noise._getPhillipsSpectrum(Ogre::Vector2(0.5f, 0.3f), Ogre::Vector2(4, 5), 2.5f), 0);
  EXPECT_EQ(noise._getPhillipsSpectrum(Ogre::Vector2(0.5f, 0.3f), Ogre::Vector2(0, 0), 6), 0);
}

TEST_F(WaterFFTTest, CalmWindIsFlatAndFractionalPowersStayFinite) {
  FFT calm(withWind(Ogre::Vector2(0, 0)));
  calm.create();
  calm.update(0.5f);
  FFT::Options fractional;
  fractional.KwPower = 2.5f;
  FFT odd(fractional);
  odd.create();
  odd.update(0.5f);
  std::mt19937 random(11);
  std::uniform_real_distribution<float> coordinate(-1000, 1000);
  for (int i = 0; i < 10000; i++) {
    const float x = coordinate(random), y = coordinate(random);
    // Samples are 0.6 * height - 0.3, so a flat sea at 0 means that the grid holds 0.5 everywhere,
    // not 0.
    EXPECT_NEAR(calm.getValue(x, y), 0, 1e-6f);
    EXPECT_TRUE(std::isfinite(odd.getValue(x, y)));
  }
  for (float v : odd._getHeights()) ASSERT_TRUE(std::isfinite(v));

  // A patch of side 0 (a section without the key) and a time out of the numbers stay flat and finite.
  FFT::Options pointPatch;
  // A side of 0 would put the wave vectors 2 pi / 0 apart, so the infinite spacing must not reach
  // the heights.
  pointPatch.PhysicalResolution = 0;
  FFT point(pointPatch);
  point.create();
  point.update(0.5f);
  EXPECT_NEAR(point.getValue(3, 4), 0, 1e-6f);
  odd.update(std::numeric_limits<float>::infinity());
  odd.update(std::nanf(""));
  // Only the finite step of 0.5 counts. Had infinity or NaN entered the clock, no later update
  // could have brought it back.
  EXPECT_EQ(odd._getTime(), 10.5f);
  EXPECT_TRUE(std::isfinite(odd.getValue(1, 2)));
}

TEST_F(WaterFFTTest, ValuesStayInRangeAndTile) {
  FFT noise;
  noise.create();
  for (int i = 0; i < 100; i++) noise.update(1.0f / 30);
  std::mt19937 random(3);
  std::uniform_real_distribution<float> coordinate(-5000, 5000);
  for (int i = 0; i < 100000; i++) {
    const float v = noise.getValue(coordinate(random), coordinate(random));
    ASSERT_GE(v, -0.3f);
    ASSERT_LE(v, 0.3f);
  }
  // Heights from 0 to 1 map onto -0.3 to 0.3, and the origin falls exactly on the first cell, so
  // no interpolation enters here.
  EXPECT_FLOAT_EQ(noise.getValue(0, 0), 0.6f * noise._getHeights()[0] - 0.3f);

  // One tile is 128 / 0.25 = 512 units; coordinates on a 1/64 lattice shift exactly.
  std::uniform_int_distribution<int> lattice(-512 * 64, 512 * 64);
  for (int i = 0; i < 2000; i++) {
    // Shifted values stay within 2048 in steps of 1/64, about 17 bits of the 24 a float holds, so
    // the shifts below add no rounding and the tolerance measures only the sampling.
    const float x = lattice(random) / 64.0f, y = lattice(random) / 64.0f;
    const float v = noise.getValue(x, y);
    for (int m : {-3, -1, 1, 2}) {
      EXPECT_NEAR(noise.getValue(x + 512.0f * m, y), v, 1e-5f) << x << " " << y << " " << m;
      EXPECT_NEAR(noise.getValue(x, y + 512.0f * m), v, 1e-5f) << x << " " << y << " " << m;
    }
  }
  // Far, infinite and NaN coordinates still find a cell.
  for (float x : {1e30f, -1e30f, std::numeric_limits<float>::infinity(), std::nanf("")}) {
    const float v = noise.getValue(x, x);
    // The check is written with both bounds because a NaN sample fails any comparison and so fails
    // the test.
    EXPECT_TRUE(v >= -0.3f && v <= 0.3f) << x;
  }
}

TEST_F(WaterFFTTest, NoStepAcrossTheWrap) {
  FFT noise;
  noise.create();
  noise.update(0.3f);
  const float y = 17.3f;
  auto largestStep = [&](double from, double to) {
    // The position is kept in double and narrowed only for the call, so half a million additions
    // of 0.001 do not drift as they would in float.
    float previous = noise.getValue(static_cast<float>(from), y), largest = 0;
    for (double x = from + 0.001; x <= to; x += 0.001) {
      const float v = noise.getValue(static_cast<float>(x), y);
      largest = std::max(largest, std::fabs(v - previous));
      previous = v;
    }
    return largest;
  };
  // A cell is 4 units wide, so 508 is where the last column starts. The reference thus leaves out
  // the cell between column 127 and column 0, which the two ranges below cross at 512 and at 0.
  const float inside = largestStep(0.0, 508.0);
  EXPECT_GT(inside, 0);
  EXPECT_LE(largestStep(506.0, 514.0), inside * 1.1f);
  EXPECT_LE(largestStep(-6.0, 2.0), inside * 1.1f);
}

TEST_F(WaterFFTTest, ASeedReproducesTheWaves) {
  FFT a, b, c;
  // Seeds go in before create, since that is where the initial spectrum is drawn; a seed set later
  // leaves the existing waves as they are.
  a.setSeed(3);
  b.setSeed(3);
  c.setSeed(4);
  a.create();
  b.create();
  c.create();
  EXPECT_EQ(a._getHeights(), b._getHeights());
  EXPECT_NE(a._getHeights(), c._getHeights());
}

TEST_F(WaterFFTTest, OptionChangesRecreateOnlyForTheSpectrumShape) {
  FFT noise;
  noise.create();
  noise.update(0.25f);
  // This has to be a copy: the getter returns the live grid, which would always compare equal to
  // itself.
  const std::vector<float> before = noise._getHeights();
  const float time = noise._getTime();

  FFT::Options options = noise.getOptions();
  // These three do not shape the initial spectrum, so the waves and the clock must carry on
  // untouched.
  options.Scale = 0.5f;
  options.AnimationSpeed = 3;
  options.GPU_Strength = 7;
  noise.setOptions(options);
  EXPECT_EQ(noise._getHeights(), before);
  EXPECT_EQ(noise._getTime(), time);
  EXPECT_EQ(noise.getOptions().Scale, 0.5f);

  // The wind does shape the spectrum, so even this small change recreates the noise and puts the
  // clock back to 10.
  options.WindDirection = Ogre::Vector2(4, 5.5f);
  noise.setOptions(options);
  EXPECT_TRUE(noise.isCreated());
  EXPECT_EQ(noise._getTime(), 10.0f);
  EXPECT_NE(noise._getHeights(), before);

  noise.remove();
  EXPECT_FALSE(noise.isCreated());
  EXPECT_EQ(noise._getTime(), 10.0f);
  EXPECT_EQ(noise._getPeak(), 2.0f);
  EXPECT_TRUE(noise._getHeights().empty());
  noise.create();
  EXPECT_EQ(noise._getTime(), 10.0f);
  // The peak starts again from 2 and creation may only raise it, never lower it.
  EXPECT_GE(noise._getPeak(), 2.0f);

  // An uncreated noise only stores the options.
  FFT idle;
  idle.setOptions(withResolution(64));
  EXPECT_FALSE(idle.isCreated());
  EXPECT_EQ(idle._getResolution(), 64);
  EXPECT_TRUE(idle._getHeights().empty());
  // With no grid to read, sampling answers 0 instead of indexing an empty vector.
  EXPECT_EQ(idle.getValue(1, 2), 0);
}

TEST_F(WaterFFTTest, ResolutionsAreRaisedToAWorkingPowerOfTwo) {
  struct Case {
    int requested, working;
  };
  for (const Case& c : {Case{100, 128}, Case{0, 2}, Case{-5, 2}, Case{1 << 20, 1024}, Case{3, 4}}) {
    // Earlier log lines are dropped so that the message looked for below can only come from this
    // case.
    lines.clear();
    FFT noise(withResolution(c.requested));
    noise.create();
    EXPECT_EQ(noise._getResolution(), c.working);
    // The options keep the side as requested, and only the grids use the working one.
    EXPECT_EQ(noise.getOptions().Resolution, c.requested);
    EXPECT_EQ(noise._getHeights().size(), static_cast<size_t>(c.working) * c.working);
    noise.update(0.1f);
    // With a working side of 2 a tile is just 8 units long, so this walk crosses many wraps on
    // both sides of zero.
    for (float x = -300; x < 300; x += 7.3f) {
      const float v = noise.getValue(x, -x);
      ASSERT_TRUE(v >= -0.3f && v <= 0.3f);
    }
    EXPECT_TRUE(logged("[Hydrax] FFT Resolution " + std::to_string(c.requested) + " used as " +
                       std::to_string(c.working) + "."));
  }
  lines.clear();
  FFT exact(withResolution(64));
  exact.create();
  EXPECT_TRUE(lines.empty());
}

TEST_F(WaterFFTTest, ConfigurationSectionRoundTrips) {
  const FFT::Options options(64, 48.5f, 0.125f, Ogre::Vector2(-3, 2.5f), 1.75f, 4, 0.5f);
  std::string data;
  {
    // The noise lives only in this block, so that its destructor has logged by the time the check
    // below runs.
    FFT noise(options);
    noise.saveCfg(data);
  }
  EXPECT_TRUE(logged("[Hydrax] FFT destroyed."));
  // The saved key has this spelling, and the loader must keep reading it; the shorter section
  // further down shows that it takes the other spelling as well.
  EXPECT_NE(data.find("<float>FFT_PhysycalResolution=48.5"), std::string::npos) << data;
  EXPECT_EQ(data.substr(data.size() - 2), "\n\n");
  Ogre::ConfigFile file = parse(data);
  FFT loaded;
  ASSERT_TRUE(loaded.loadCfg(file));
  const FFT::Options& o = loaded.getOptions();
  EXPECT_EQ(o.Resolution, 64);
  EXPECT_EQ(o.PhysicalResolution, 48.5f);
  EXPECT_EQ(o.Scale, 0.125f);
  EXPECT_EQ(o.WindDirection, Ogre::Vector2(-3, 2.5f));
  EXPECT_EQ(o.AnimationSpeed, 1.75f);
  EXPECT_EQ(o.KwPower, 4);
  EXPECT_EQ(o.Amplitude, 0.5f);
  EXPECT_EQ(o.GPU_Strength, 2);
  EXPECT_EQ(o.GPU_LODParameters, Ogre::Vector3(0.5f, 50, 150000));

  Ogre::ConfigFile other = parse("Noise=FFT\n<float>FFT_PhysicalResolution=20\n");
  FFT second;
  ASSERT_TRUE(second.loadCfg(other));
  EXPECT_EQ(second.getOptions().PhysicalResolution, 20);
  // A key absent from a matching section reads as 0 and replaces the default of 128; the grid side
  // is then raised to 2.
  EXPECT_EQ(second.getOptions().Resolution, 0);
  EXPECT_EQ(second._getResolution(), 2);

  Ogre::ConfigFile perlin = parse("Noise=Perlin\n<int>FFT_Resolution=32\n");
  FFT third;
  // A section of another noise is refused before any option changes, even though it holds a key of
  // this one.
  EXPECT_FALSE(third.loadCfg(perlin));
  EXPECT_EQ(third.getOptions().Resolution, 128);
}

}  // namespace
