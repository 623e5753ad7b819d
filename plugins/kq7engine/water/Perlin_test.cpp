// The Perlin noise against a second implementation written here from its formulas in plain 64-bit
// integers (sharing only the frame table), its reproducibility, tiling and continuity, lookups at
// any coordinate, its options, life cycle and configuration section.
#include "Perlin.h"

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "CfgFileManager.h"
#include "WaterTestSupport.h"

namespace {

using Hydrax::Noise::Perlin;

// C++ division drops the fraction towards zero, while this rounds down for a positive d:
// floorDiv(-1, 4096) is -((1 + 4095) / 4096) = -1, where -1 / 4096 would be 0. The wrapping and
// the rounding of negative noise values below rest on it.
int64_t floorDiv(int64_t a, int64_t d) { return a >= 0 ? a / d : -((-a + d - 1) / d); }
// The result lies in 0 to m - 1 for a negative a as well: floorMod(-1, 128) is -1 + 128 = 127, so
// a coordinate left of the origin wraps instead of indexing before the table.
int64_t floorMod(int64_t a, int64_t m) { return a - floorDiv(a, m) * m; }

// The noise recomputed from the frame table for an animation time.
class ReferencePerlin {
 public:
  // All the work happens here, for one instant: three frames are blended into a 16 by 16 tile per
  // octave, then four tiles at a time are summed into a 128 by 128 pack. The frame table is read
  // during construction and not afterwards, so the object stays usable when the noise draws new
  // frames. withoutThirdFrame forces that frame's weight to zero.
  ReferencePerlin(const int32_t* frames, const Perlin::Options& options, double time, bool withoutThirdFrame = false)
      : frames(frames), options(options), octave(32 * 256, 0), packs(8 * 16384, 0) {
    // The arrays are sized for 32 octaves in 8 packs, so a larger count would write past them;
    // callers pass options that are within that limit.
    const int n = options.Octaves;
    std::vector<float> w(n);
    float sum = 0;
    // Each octave weighs Falloff times the one before. Dividing by the sum later makes the shares
    // add up to 1 whatever the count: four octaves at 0.49 sum to about 1.8477, so the first gets
    // 0.5412 of 16384, about 8867.
    for (int i = 0; i < n; i++) sum += (w[i] = std::pow(options.Falloff, static_cast<float>(i)));
    double r = 1.0;
    for (int o = 0; o < n; o++) {
      double whole;
      // The whole part picks the first of three successive frames and phi is the way to the next
      // one. At time 10 the second octave, with r = 1.27, stands at 12.7: frame 12, phase 0.7.
      const double phi = std::modf(time * r, &whole);
      // The product is formed in float and widened afterwards. Doing it in double would change low
      // bits, and the comparison with the noise is exact.
      const double s = static_cast<double>(16384.0f * (w[o] / sum));
      const double third = static_cast<double>(1.0471976f);
      // The angles are 60 degrees apart, and three such squared sines add up to 1.5, so the
      // weights sum to s before truncation. At phi = 0 they are one half, one half and zero; at
      // phi = 1 they are zero, one half and one half, which is where the next frame triple starts,
      // so the animation has no jump.
      auto amount = [&](double p) { return static_cast<int64_t>(std::pow(std::sin(p * third), 2) / 1.5 * s); };
      const int64_t a[3] = {amount(phi + 2), amount(phi + 1), withoutThirdFrame ? 0 : amount(phi)};
      const int64_t first = static_cast<int64_t>(whole);
      for (int k = 0; k < 256; k++) {
        int64_t value = 0;
        // Each product is rounded down on its own before the sum; rounding the sum once would give
        // other low bits. The frame index wraps at 256, so the animation runs on from the last
        // frame to the first.
        for (int j = 0; j < 3; j++) value += floorDiv(a[j] * frames[floorMod(first + j, 256) * 256 + k], 32768);
        octave[o * 256 + k] = value;
      }
      r *= options.Timemulti;
    }
    // The count is rounded up, so 6 octaves fill two packs. The tiles of octaves 6 and 7 are still
    // the zeros they were initialised with and add nothing.
    for (int p = 0; p < (n + 3) / 4; p++) {
      for (int v = 0; v < 128; v++) {
        for (int u = 0; u < 128; u++) {
          // The last octave of the four repeats every 16 texels, the others are enlarged 2, 4 and
          // 8 times and repeat every 32, 64 and 128. All of them fit 128 a whole number of times,
          // so the pack tiles without a seam.
          packs[p * 16384 + v * 128 + u] = tile(4 * p + 3, v % 16, u % 16) + stretched(u, v, 3, 4 * p) +
                                           stretched(u, v, 2, 4 * p + 1) + stretched(u, v, 1, 4 * p + 2);
        }
      }
    }
  }

  // The pack's bilinear read at a fixed-point coordinate of 12 fractional bits.
  int64_t read(int p, int64_t U, int64_t V) const {
    const int64_t iu = floorMod(floorDiv(U, 4096), 128), iu1 = floorMod(floorDiv(U, 4096) + 1, 128);
    const int64_t iv = floorMod(floorDiv(V, 4096), 128), iv1 = floorMod(floorDiv(V, 4096) + 1, 128);
    const int64_t fu = floorMod(U, 4096), fv = floorMod(V, 4096);
    auto P = [&](int64_t v, int64_t u) { return packs[p * 16384 + v * 128 + u]; };
    // Rounding down after each of the two blends along u and again after the one along v is part
    // of the result; a single division at the end would not match bit for bit.
    const int64_t r0 = floorDiv(P(iv, iu) * (4096 - fu) + P(iv, iu1) * fu, 4096);
    const int64_t r1 = floorDiv(P(iv1, iu1) * fu + P(iv1, iu) * (4096 - fu), 4096);
    return floorDiv((4096 - fv) * r0 + fv * r1, 4096);
  }

  float value(float x, float y) const {
    const float magnitude = 4096.0f * options.Scale;
    const float px = x * magnitude, py = magnitude * y;
    // The cast drops the fraction towards zero, so -0.5 becomes 0, not -1. Rounding down starts
    // with the integer steps in read().
    int64_t U = static_cast<int64_t>(px), V = static_cast<int64_t>(py);
    int64_t sum = 0;
    // Division drops a partial pack: 5, 6 or 7 octaves read one pack, although the constructor
    // fills two.
    for (int p = 0; p < options.Octaves / 4; p++) {
      sum += read(p, U, V);
      // Four octaves of doubling frequency make a factor of 16, so the next pack continues the
      // series: periods of 128, 64, 32 and 16 texels are followed by 8. 64 bits leave room for
      // this with eight packs at the coordinates tested here.
      U *= 16;
      V *= 16;
    }
    return static_cast<float>(sum) / 16384.0f;
  }

 private:
  int64_t tile(int o, int v, int u) const { return octave[o * 256 + v * 16 + u]; }
  // Reads a tile enlarged by c = 2^level with bilinear weights that add up to c * c, hence the
  // final division by 2^(2 * level). At level 3, u = 10 lies between texels 1 and 2 with weights 6
  // and 2; u = 127 lies between 15 and, wrapped, 0.
  int64_t stretched(int u, int v, int level, int o) const {
    const int c = 1 << level;
    const int iu = (u / c) % 16, iu1 = (iu + 1) % 16, fu = u % c;
    const int iv = (v / c) % 16, iv1 = (iv + 1) % 16, fv = v % c;
    const int64_t sum = int64_t(c - fu) * (c - fv) * tile(o, iv, iu) + int64_t(fu) * (c - fv) * tile(o, iv, iu1) +
                        int64_t(c - fu) * fv * tile(o, iv1, iu) + int64_t(fu) * fv * tile(o, iv1, iu1);
    return floorDiv(sum, int64_t(1) << (2 * level));
  }

  // Borrowed from the noise, not copied.
  const int32_t* frames;
  Perlin::Options options;
  std::vector<int64_t> octave, packs;
};

Perlin::Options withOctaves(int octaves) {
  Perlin::Options options;
  options.Octaves = octaves;
  return options;
}

// The caller's fixed seed makes a failing point come back on the next run.
std::vector<std::pair<float, float>> randomPoints(int count, float range, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> coordinate(-range, range);
  std::vector<std::pair<float, float>> points(count);
  for (auto& p : points) p = {coordinate(random), coordinate(random)};
  return points;
}

using WaterPerlinTest = WaterTest;

TEST_F(WaterPerlinTest, MatchesTheReferenceBitForBit) {
  const auto points = randomPoints(10000, 2000, 11);
  const float dt = 0.037f;
  // The counts cover one pack, a partial second one, and two, four and eight whole packs.
  for (int octaves : {4, 5, 8, 16, 32}) {
    auto noise = std::make_unique<Perlin>(withOctaves(octaves));
    noise->create();
    double time = 0;
    for (int updates = 1; updates <= 100; updates++) {
      noise->update(dt);
      // Each increment is rounded to float before it is added in double. Multiplying the update
      // count by the step instead would drift from the noise's own time and pick other blend
      // weights.
      time += static_cast<float>(dt * noise->getOptions().Animspeed);
      if (updates != 1 && updates != 10 && updates != 100) continue;
      SCOPED_TRACE(testing::Message() << octaves << " octaves after " << updates << " updates");
      const ReferencePerlin reference(noise->_getFrameNoise(), noise->getOptions(), time);
      int mismatches = 0;
      for (const auto& p : points) {
        const float ours = noise->getValue(p.first, p.second), theirs = reference.value(p.first, p.second);
        // The counter is raised on each difference but just the first five are printed, so a
        // broken noise does not flood the output with ten thousand lines.
        if (ours != theirs && mismatches++ < 5) ADD_FAILURE() << "at " << p.first << ", " << p.second << ": " << ours << " against " << theirs;
      }
      EXPECT_EQ(mismatches, 0);
    }
  }
}

TEST_F(WaterPerlinTest, DefaultsAndTheBlendAtTimeZero) {
  auto noise = std::make_unique<Perlin>();
  EXPECT_EQ(noise->getName(), "Perlin");
  EXPECT_TRUE(noise->isGPUNormalMapSupported());
  EXPECT_FLOAT_EQ(noise->_getMagnitude(), 348.16f);
  const Perlin::Options& o = noise->getOptions();
  EXPECT_EQ(o.Octaves, 8);
  EXPECT_EQ(o.Scale, 0.085f);
  EXPECT_EQ(o.Falloff, 0.49f);
  EXPECT_EQ(o.Animspeed, 1.4f);
  EXPECT_EQ(o.Timemulti, 1.27f);
  EXPECT_EQ(o.GPU_Strength, 2.0f);
  EXPECT_EQ(o.GPU_LODParameters, Ogre::Vector3(0.5f, 50, 150000));

  noise->create();
  // Nothing computed before the first update: a flat surface.
  EXPECT_EQ(noise->getValue(12.5f, -7.25f), 0);
  // An update of zero length computes the surface without advancing time.
  noise->update(0);
  // At time 0 the third frame has no weight: the reference without it is the same noise, and both
  // packs of the default count are read.
  const ReferencePerlin twoFrames(noise->_getFrameNoise(), o, 0, true);
  Perlin::Options onePack = o;
  onePack.Octaves = 4;
  const ReferencePerlin firstPackOnly(noise->_getFrameNoise(), onePack, 0, true);
  int secondPackMatters = 0;
  for (const auto& p : randomPoints(500, 300, 3)) {
    ASSERT_EQ(noise->getValue(p.first, p.second), twoFrames.value(p.first, p.second));
    secondPackMatters += noise->getValue(p.first, p.second) != firstPackOnly.value(p.first, p.second);
  }
  EXPECT_GT(secondPackMatters, 0);
}

TEST_F(WaterPerlinTest, OctaveCountsReadWholePacksAndAreClampedAt32) {
  // Fewer than four octaves make no whole pack: flat. Five read the first pack only.
  for (int octaves : {-3, 0, 1, 3}) {
    auto noise = std::make_unique<Perlin>(withOctaves(octaves));
    noise->create();
    noise->update(0.5f);
    for (const auto& p : randomPoints(50, 100, 4)) EXPECT_EQ(noise->getValue(p.first, p.second), 0) << octaves;
  }
  auto five = std::make_unique<Perlin>(withOctaves(5));
  five->create();
  five->update(0.5f);
  // The reference weighs all five octaves, so the fifth still takes its share of the amplitude
  // although no lookup reads it. A reference built for four octaves would come out larger.
  const ReferencePerlin full(five->_getFrameNoise(), five->getOptions(), 0.5f * 1.4f);
  for (const auto& p : randomPoints(200, 100, 5)) {
    const float U = p.first * five->_getMagnitude(), V = five->_getMagnitude() * p.second;
    EXPECT_EQ(five->getValue(p.first, p.second),
              static_cast<float>(full.read(0, static_cast<int64_t>(U), static_cast<int64_t>(V))) / 16384.0f);
  }

  // A partial last pack holds zeros in the slots beyond the count, not what a larger count left:
  // read back with a larger count set after the update.
  auto shrinking = std::make_unique<Perlin>(withOctaves(8));
  shrinking->create();
  shrinking->update(0.3f);
  shrinking->setOptions(withOctaves(6));
  shrinking->update(0.3f);
  shrinking->setOptions(withOctaves(8));
  // Both updates add the same float-rounded step, so doubling it in double gives exactly their
  // sum.
  const double time = static_cast<double>(static_cast<float>(0.3f * 1.4f)) * 2;
  const ReferencePerlin six(shrinking->_getFrameNoise(), withOctaves(6), time);
  for (const auto& p : randomPoints(200, 100, 8)) {
    const float U = p.first * shrinking->_getMagnitude(), V = shrinking->_getMagnitude() * p.second;
    const int64_t u = static_cast<int64_t>(U), v = static_cast<int64_t>(V);
    // Both packs are read by hand, since value() with 6 octaves would stop after the first. The
    // second coordinate is scaled by 16 as value() does.
    EXPECT_EQ(shrinking->getValue(p.first, p.second), static_cast<float>(six.read(0, u, v) + six.read(1, u * 16, v * 16)) / 16384.0f);
  }

  lines.clear();
  auto clamped = std::make_unique<Perlin>(withOctaves(40));
  EXPECT_EQ(clamped->getOptions().Octaves, 32);
  clamped->setOptions(withOctaves(33));
  EXPECT_EQ(clamped->getOptions().Octaves, 32);
  // A count at the limit is accepted without a message, so the log below holds two lines and not
  // three.
  clamped->setOptions(withOctaves(32));
  EXPECT_EQ(lines, (std::vector<std::string>{"[Hydrax] Perlin Octaves 40 used as 32.",
                                             "[Hydrax] Perlin Octaves 33 used as 32."}));
  clamped->create();
  clamped->update(1.0f);
  EXPECT_TRUE(std::isfinite(clamped->getValue(1, 2)));
}

TEST_F(WaterPerlinTest, NegativeCoordinatesWrapToTheLastTexel) {
  // A scale whose magnitude is a power of two makes U = -1 exact: texel 127 of pack 0, fraction 4095.
  Perlin::Options options = withOctaves(4);
  // 4096 * 0.25 is 1024, so -1 / 1024 scales to exactly -1 with no float rounding.
  options.Scale = 0.25f;
  auto noise = std::make_unique<Perlin>(options);
  noise->create();
  noise->update(0.3f);
  const ReferencePerlin reference(noise->_getFrameNoise(), options, 0.3f * 1.4f);
  ASSERT_EQ(noise->_getMagnitude(), 1024.0f);
  const float value = noise->getValue(-1.0f / 1024.0f, 0);
  EXPECT_EQ(value, static_cast<float>(reference.read(0, -1, 0)) / 16384.0f);
  EXPECT_EQ(reference.read(0, -1, 0), reference.read(0, 127 * 4096 + 4095, 0));
  // 127 * 4096 + 4095 is 524287, one below the pack's full width of 524288, and needs 19 bits, so
  // a float holds it exactly even after the division by 1024.
  EXPECT_EQ(value, noise->getValue((127.0f * 4096 + 4095) / 1024.0f, 0));
}

TEST_F(WaterPerlinTest, ASeedReproducesTheSurface) {
  auto sweep = [](uint32_t seed) {
    auto noise = std::make_unique<Perlin>();
    // The seed has to be set before create(), which draws the frames.
    noise->setSeed(seed);
    noise->create();
    for (int i = 0; i < 10; i++) noise->update(0.05f);
    std::vector<float> values;
    for (int y = 0; y < 64; y++) {
      for (int x = 0; x < 64; x++) values.push_back(noise->getValue(x * 1.7f - 50, y * 1.3f - 40));
    }
    return values;
  };
  const std::vector<float> seven = sweep(7);
  EXPECT_EQ(seven, sweep(7));
  EXPECT_NE(seven, sweep(8));
}

TEST_F(WaterPerlinTest, TheSurfaceTilesEvery128OverScaleUnits) {
  auto noise = std::make_unique<Perlin>();
  noise->create();
  for (int i = 0; i < 7; i++) noise->update(0.1f);
  // With the default scale this is about 1505.88, which a float holds only approximately.
  const float period = 128.0f / noise->getOptions().Scale;
  float worst = 0;
  for (const auto& p : randomPoints(1000, 1000, 6)) {
    const float here = noise->getValue(p.first, p.second);
    for (int k = -3; k <= 3; k++) {
      for (int m = -3; m <= 3; m++) {
        worst = std::max(worst, std::fabs(noise->getValue(p.first + k * period, p.second + m * period) - here));
      }
    }
  }
  // The rounded period and the float additions move the fixed-point coordinate slightly, so the
  // tiles may differ by up to two units of the 16384 scale.
  EXPECT_LE(worst, 2.0f / 16384.0f);
}

TEST_F(WaterPerlinTest, NoStepAtTileBorders) {
  auto noise = std::make_unique<Perlin>();
  noise->create();
  for (int i = 0; i < 5; i++) noise->update(0.1f);
  const float period = 128.0f / noise->getOptions().Scale;
  // Positions are computed from the start for each sample instead of being accumulated, so
  // rounding errors do not pile up over 1.5 million steps.
  auto largestStep = [&](float x0, float y0, float dx, float dy, int samples) {
    float largest = 0, previous = noise->getValue(x0, y0);
    for (int i = 1; i <= samples; i++) {
      const float value = noise->getValue(x0 + dx * i, y0 + dy * i);
      largest = std::max(largest, std::fabs(value - previous));
      previous = value;
    }
    return largest;
  };
  // Inside the first tile along both axes and its diagonal, then across the borders of the tiles
  // around it, at coordinates of the same float precision.
  const float inside = std::max(largestStep(1.0f, 37.0f, 0.001f, 0, 1500000), largestStep(53.0f, 1.0f, 0, 0.001f, 1500000));
  const float diagonal = largestStep(1.0f, 1.0f, 0.001f, 0.001f, 1500000);
  // A flat surface would have zero steps everywhere and pass every comparison below.
  ASSERT_GT(inside, 0);
  for (int k : {-1, 0, 1}) {
    const float border = k * period;
    // 4000 samples of 0.001 run from 2 units before the border to 2 units past it.
    EXPECT_LE(largestStep(border - 2, 37.0f, 0.001f, 0, 4000), inside * 1.1f) << "x border " << k;
    EXPECT_LE(largestStep(53.0f, border - 2, 0, 0.001f, 4000), inside * 1.1f) << "y border " << k;
    EXPECT_LE(largestStep(border - 2, border - 2, 0.001f, 0.001f, 4000), diagonal * 1.1f) << "corner " << k;
  }
}

TEST_F(WaterPerlinTest, LookupsAnywhereAnswerFiniteValues) {
  auto noise = std::make_unique<Perlin>(withOctaves(32));
  noise->create();
  noise->update(0.2f);
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  // The extreme values overflow a float once multiplied by the magnitude, and infinity and NaN
  // have no integer counterpart, so the lookup has to deal with them before any table index is
  // formed.
  const float coordinates[] = {1e9f, -1e9f, 3.4e38f, -3.4e38f, inf, -inf, nan, -1.0f / noise->_getMagnitude(), 0};
  for (float x : coordinates) {
    for (float y : coordinates) EXPECT_TRUE(std::isfinite(noise->getValue(x, y))) << x << ", " << y;
  }
  // Time itself may grow without bound.
  noise->update(std::numeric_limits<float>::max());
  noise->update(std::numeric_limits<float>::max());
  EXPECT_TRUE(std::isfinite(noise->getValue(1, 1)));
}

TEST_F(WaterPerlinTest, RemoveAndCreateRestartTimeWithNewFrames) {
  {
    auto noise = std::make_unique<Perlin>();
    noise->create();
    // A copy, because the table behind the pointer is replaced later in the test. It holds 256
    // frames of 256 values.
    const std::vector<int32_t> first(noise->_getFrameNoise(), noise->_getFrameNoise() + 65536);
    noise->update(1.5f);
    EXPECT_DOUBLE_EQ(noise->_getTime(), static_cast<float>(1.5f * 1.4f));
    // Creating a created noise draws nothing.
    noise->create();
    EXPECT_EQ(first, std::vector<int32_t>(noise->_getFrameNoise(), noise->_getFrameNoise() + 65536));
    noise->remove();
    EXPECT_FALSE(noise->isCreated());
    EXPECT_EQ(noise->_getTime(), 0);
    noise->create();
    EXPECT_EQ(noise->_getTime(), 0);
    // No seed is set in between, so the second creation must not repeat the first one's frames.
    EXPECT_NE(first, std::vector<int32_t>(noise->_getFrameNoise(), noise->_getFrameNoise() + 65536));
    // Options change in place: the time and the frames stay.
    noise->update(0.5f);
    const double time = noise->_getTime();
    Perlin::Options options = withOctaves(12);
    options.Scale = 0.5f;
    noise->setOptions(options);
    EXPECT_EQ(noise->_getMagnitude(), 2048.0f);
    EXPECT_EQ(noise->_getTime(), time);
    EXPECT_TRUE(lines.empty());
  }
  // The noise is destroyed at the end of the inner block, so its message is the first and only
  // line by now.
  EXPECT_EQ(lines, std::vector<std::string>{"[Hydrax] Perlin destroyed."});
}

TEST_F(WaterPerlinTest, ConfigurationSectionRoundTrips) {
  // The fractions are sums of powers of two, so they survive the way through text and the exact
  // comparisons below hold. Each value also differs from its default, so a key that was not read
  // would show.
  const Perlin::Options options(12, 0.125f, 0.375f, 2.5f, 1.125f, 3.75f, Ogre::Vector3(0.25f, 60, 123456));
  auto written = std::make_unique<Perlin>(options);
  std::string text;
  written->saveCfg(text);
  EXPECT_EQ(text,
            "#Noise options\nNoise=Perlin\n\n<int>Perlin_Octaves=12\n<float>Perlin_Scale=0.125\n"
            "<float>Perlin_Falloff=0.375\n<float>Perlin_Animspeed=2.5\n<float>Perlin_Timemulti=1.125\n"
            "<float>Perlin_GPU_Strength=3.75\n<vector3>Perlin_GPU_LODParameters=0.25x60x123456\n\n");
  Ogre::ConfigFile file = parse(text);
  auto read = std::make_unique<Perlin>();
  EXPECT_TRUE(read->loadCfg(file));
  const Perlin::Options& o = read->getOptions();
  EXPECT_EQ(o.Octaves, 12);
  EXPECT_EQ(o.Scale, 0.125f);
  EXPECT_EQ(o.Falloff, 0.375f);
  EXPECT_EQ(o.Animspeed, 2.5f);
  EXPECT_EQ(o.Timemulti, 1.125f);
  EXPECT_EQ(o.GPU_Strength, 3.75f);
  EXPECT_EQ(o.GPU_LODParameters, Ogre::Vector3(0.25f, 60, 123456));
  EXPECT_EQ(read->_getMagnitude(), 512.0f);

  // Another noise's section changes nothing; a section without keys applies the readers' zeros,
  // and an octave count of 0 is a flat surface.
  Ogre::ConfigFile other = parse("Noise=FFT\n<int>Perlin_Octaves=4\n");
  EXPECT_FALSE(read->loadCfg(other));
  EXPECT_EQ(read->getOptions().Octaves, 12);
  Ogre::ConfigFile bare = parse("Noise=Perlin\n");
  EXPECT_TRUE(read->loadCfg(bare));
  EXPECT_EQ(read->getOptions().Octaves, 0);
  EXPECT_EQ(read->getOptions().Scale, 0);
  EXPECT_EQ(read->getOptions().GPU_LODParameters, Ogre::Vector3::ZERO);
  read->create();
  read->update(1);
  EXPECT_EQ(read->getValue(3, 4), 0);
  EXPECT_TRUE(logged("[Hydrax] Error (Noise::loadCfg):\tPerlin options entry can not be found."));
}

}  // namespace
