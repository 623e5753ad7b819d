// The Real noise: its Perlin part, waves and pressure rings against their formulas in double, the
// ring's edge, the list operations with their lines, refused arguments, life cycle and its
// configuration section.
#include "Real.h"

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

#include "GPUNormalMapManager.h"
#include "Module.h"
#include "WaterTestSupport.h"

namespace {

using Hydrax::Noise::Perlin;
using Hydrax::Noise::PressurePoint;
using Hydrax::Noise::Real;
using Hydrax::Noise::Wave;

// The reference formulas work in double, so they do not share the float rounding of the code they
// are compared with.
const double kTwoPi = 2 * 3.14159265358979323846;

// The wave length follows from the period as 1.5625 * T * T, so a period of 4 gives 25. The
// direction is normalised first, (3, 4) becoming (0.6, 0.8), and a zero direction stays zero,
// which leaves a height that depends on time alone.
double waveFormula(double t, double dx, double dy, double A, double T, double p, double x, double y) {
  const double length = std::hypot(dx, dy);
  if (length > 0) dx /= length, dy /= length;
  const double L = 1.5625 * T * T;
  return A * std::sin(t * kTwoPi / T - (dx * x + dy * y) * kTwoPi / L + p);
}

// The ring spreads at C = 5 * sqrt(L), so a wave length of 4 gives a speed of 10 and a radius of
// 10 after one second. q runs from 0 at the origin to 1 at the radius, and the factor 1 - q brings
// the height down to zero there.
double ringFormula(double t, double ox, double oy, double pressure, double T, double L, double x, double y) {
  const double C = 5 * std::sqrt(L), K = kTwoPi / L, W = C * K, R = C * t;
  const double d2 = (x - ox) * (x - ox) + (y - oy) * (y - oy);
  // At time 0 the radius is 0 and this test holds for every point, so the division by R * R below
  // is never reached with zero.
  if (t >= T || d2 >= R * R) return 0;
  const double q = d2 / (R * R);
  // The decay starts at 1 - 0.01 = 0.99 and reaches 0.01 - 0.01 = 0 at the lifetime, so the ring
  // has faded out by the time it is dropped.
  const double decay = std::exp(t * std::log(0.01) / T) - 0.01;
  return (1 - q) * decay * pressure / 1025 / 9.81 * std::sin(t * W - q * R * K);
}

using WaterRealTest = WaterTest;

TEST_F(WaterRealTest, AFreshRealNoiseIsItsPerlinNoise) {
  auto real = std::make_unique<Real>();
  auto perlin = std::make_unique<Perlin>();
  EXPECT_EQ(real->getName(), "Real");
  EXPECT_TRUE(real->isGPUNormalMapSupported());
  real->create();
  perlin->create();
  // Both noises take the same steps, so the heights can be compared for exact equality and not
  // within a tolerance.
  for (int i = 0; i < 3; i++) {
    real->update(0.2f);
    perlin->update(0.2f);
  }
  for (int y = -20; y < 20; y++) {
    // ASSERT ends the test at the first mismatch, where EXPECT could report up to 1600 points.
    for (int x = -20; x < 20; x++) ASSERT_EQ(real->getValue(x * 3.3f, y * 2.9f), perlin->getValue(x * 3.3f, y * 2.9f));
  }
}

TEST_F(WaterRealTest, WavesAndRingsFollowTheirFormulas) {
  auto real = std::make_unique<Real>();
  auto perlin = std::make_unique<Perlin>();
  real->create();
  perlin->create();
  EXPECT_EQ(real->addWave(Ogre::Vector2(3, 4), 0.8f, 4.0f, 0.3f), 1);
  EXPECT_EQ(real->addWave(Ogre::Vector2(-1, 0.5f), 0.25f, 2.5f, -1.1f), 2);
  EXPECT_EQ(real->addPressurePoint(Ogre::Vector2(10, -5), 2000, 6.0f, 12.0f), 1);
  // Four steps of 0.25 add up to exactly 1 in binary floating point, which is why the time can be
  // checked with plain equality below.
  for (int i = 0; i < 4; i++) {
    real->update(0.25f);
    perlin->update(0.25f);
  }
  const double t = 1.0;
  EXPECT_EQ(real->getWave(0).getTime(), t);
  EXPECT_EQ(real->getWave(1).getWaveLength(), 1.5625f * 2.5f * 2.5f);
  double worst = 0;
  for (int y = -30; y <= 30; y++) {
    for (int x = -30; x <= 30; x++) {
      const double expected = waveFormula(t, 3, 4, 0.8, 4, 0.3, x, y) + waveFormula(t, -1, 0.5, 0.25, 2.5, -1.1, x, y) +
                              ringFormula(t, 10, -5, 2000, 6, 12, x, y);
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      // Taking away a separate Perlin noise advanced by the same steps leaves only the two waves
      // and the ring to compare with the formulas.
      worst = std::max(worst, std::fabs(real->getValue(fx, fy) - perlin->getValue(fx, fy) - expected));
    }
  }
  // The bound leaves room for float rounding in the sum and in the subtraction of the Perlin part.
  EXPECT_LT(worst, 1e-5);
}

// Without a direction the position drops out of the sine, so even x = 1e6 must give exactly the
// same float as the origin. It also shows that normalising a zero vector does not produce NaN.
TEST_F(WaterRealTest, AZeroDirectionWaveIsTheSameEverywhere) {
  Wave wave(Ogre::Vector2::ZERO, 0.5f, 3.0f, 0.7f);
  EXPECT_EQ(wave.getDirection(), Ogre::Vector2::ZERO);
  wave.update(1.25f);
  const float expected = 0.5f * std::sin(1.25f * (6.2831855f / 3.0f) + 0.7f);
  for (float x : {-100.0f, 0.0f, 3.5f, 1e6f}) EXPECT_EQ(wave.getValue(x, -x * 0.5f), expected);
}

TEST_F(WaterRealTest, APressurePointLivesUntilItsLifeTime) {
  PressurePoint point(Ogre::Vector2(1, 2), 5000, 2.0f, 4.0f);
  EXPECT_FLOAT_EQ(point.getAmplitude(), 5000.0f / 1025.0f / 9.81f);
  // The speed is 5 * sqrt(4) = 10.
  EXPECT_FLOAT_EQ(point.getSpeed(), 10.0f);
  // At time 0 the ring has no radius: nothing anywhere, the origin included.
  for (float x : {1.0f, 1.5f, -3.0f}) EXPECT_EQ(point.getValue(x, 2), 0);
  EXPECT_TRUE(point.update(0.0001f));
  // After 0.0001 of a lifetime of 2 the formula gives about 0.98977, just under the starting 0.99,
  // so the two bounds pin the start of the decay from both sides.
  EXPECT_LT(point.getDecay(), 0.99f);
  EXPECT_GT(point.getDecay(), 0.989f);

  auto real = std::make_unique<Real>();
  real->create();
  real->addPressurePoint(Ogre::Vector2(1, 2), 5000, 2.0f, 4.0f);
  // Steps of 0.5 bring the time to exactly 2.0 on the fourth update, and the point is gone by
  // then: a point lives while its time is below its lifetime, not up to and including it.
  const int updates[] = {1, 1, 1, 0};
  for (int stillThere : updates) {
    real->update(0.5f);
    EXPECT_EQ(real->getPressurePointCount(), static_cast<size_t>(stillThere));
  }
}

TEST_F(WaterRealTest, TheRingFadesToZeroAtItsRadius) {
  const float A = 5000.0f / 1025.0f / 9.81f;
  PressurePoint point(Ogre::Vector2(-3, 7), 5000, 10.0f, 9.0f);
  point.update(1.7f);
  // With a wave length of 9 the speed is 15, so the radius here is about 25.5.
  const float R = point.getSpeed() * 1.7f;
  // Along a radius, and along a diagonal one.
  for (const Ogre::Vector2 direction : {Ogre::Vector2(1, 0), Ogre::Vector2(-0.6f, 0.8f)}) {
    auto at = [&](float d) { return point.getValue(-3 + direction.x * d, 7 + direction.y * d); };
    // At 0.999 of the radius 1 - q is about 0.002 and the decay about 0.447, so the height is at
    // most about 0.0009 * A, just within the bound.
    EXPECT_LT(std::fabs(at(0.999f * R)), 1e-3f * A);
    for (float beyond : {1.0001f, 1.01f, 1.5f, 3.0f}) EXPECT_EQ(at(beyond * R), 0) << beyond;
    float insideJump = 0, edgeJump = 0, previous = at(0);
    // The steps are a ten-thousandth of the radius and run to 1.2 times it, so the walk crosses
    // the edge. Steps from 0.99 of the radius outwards count as edge steps, and the largest of
    // them may not exceed the largest inside: a ring cut off at a nonzero height would show up as
    // a jump.
    for (int i = 1; i <= 12000; i++) {
      const float d = R * i / 10000.0f, value = at(d);
      float& jump = d < 0.99f * R ? insideJump : edgeJump;
      jump = std::max(jump, std::fabs(value - previous));
      previous = value;
    }
    // Guards against an empty pass, since a height of zero everywhere would satisfy the comparison
    // below.
    EXPECT_GT(insideJump, 0);
    EXPECT_LE(edgeJump, insideJump);
  }
}

TEST_F(WaterRealTest, WaveListOperationsAndTheirLines) {
  auto real = std::make_unique<Real>();
  // The noise has not been created yet: the wave list works before create() too.
  EXPECT_THROW(real->getWave(0), std::out_of_range);
  EXPECT_EQ(real->addWave(Ogre::Vector2(1, 0), 1, 2, 0), 1);
  EXPECT_EQ(real->getWave(0).getAmplitude(), 1);
  EXPECT_THROW(real->getWave(-1), std::out_of_range);
  EXPECT_THROW(real->getWave(1), std::out_of_range);

  const std::string cantDelete = "[Hydrax] Error (Real::eraseWave):\tCan't delete the wave.";
  const std::string dimensions = "[Hydrax] \tIdentifier exceed the waves vector dimensions.";
  // With one wave in the list these are the index just below the range, the one just past it and
  // one far outside.
  for (int index : {-1, 1, 1000}) {
    lines.clear();
    EXPECT_FALSE(real->eraseWave(index));
    EXPECT_EQ(lines, (std::vector<std::string>{cantDelete, dimensions}));
    lines.clear();
    // The wave arguments are valid here, so the refusal can only come from the index.
    EXPECT_FALSE(real->modifyWave(index, Ogre::Vector2(0, 1), 5, 5, 5));
    EXPECT_EQ(lines, std::vector<std::string>{dimensions});
  }
  EXPECT_EQ(real->getWaveCount(), 1u);
  EXPECT_EQ(real->getWave(0).getAmplitude(), 1);

  real->create();
  real->update(0.75f);
  EXPECT_EQ(real->getWave(0).getTime(), 0.75);
  lines.clear();
  EXPECT_TRUE(real->modifyWave(0, Ogre::Vector2(0, 2), 3, 4, 0.5f));
  const Wave changed = real->getWave(0);
  // Modifying puts a new wave in the slot, so the 0.75 gathered before is gone.
  EXPECT_EQ(changed.getTime(), 0);
  // The direction given was (0, 2); the wave keeps it at unit length.
  EXPECT_EQ(changed.getDirection(), Ogre::Vector2(0, 1));
  EXPECT_EQ(changed.getAmplitude(), 3);
  EXPECT_EQ(changed.getPeriod(), 4);
  EXPECT_EQ(changed.getPhase(), 0.5f);
  EXPECT_TRUE(lines.empty());

  EXPECT_EQ(real->addWave(Ogre::Vector2(1, 1), 2, 3, 0), 2);
  EXPECT_TRUE(real->eraseWave(0));
  // The second wave has moved down to index 0 after the erase.
  EXPECT_EQ(real->getWave(0).getAmplitude(), 2);
  EXPECT_TRUE(real->eraseWave(0));
  EXPECT_EQ(real->getWaveCount(), 0u);
}

TEST_F(WaterRealTest, ArgumentsThatWouldSpoilTheHeightsAreRefused) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  struct WaveRow {
    Ogre::Vector2 direction;
    float amplitude, period, phase;
  };
  // Each row spoils one argument and leaves the others valid, so a check that went missing would
  // be caught by its own row.
  const WaveRow waves[] = {{{1, 0}, 1, 0, 0},   {{1, 0}, 1, -2, 0},  {{1, 0}, 1, inf, 0}, {{1, 0}, 1, nan, 0},
                           {{1, 0}, inf, 2, 0}, {{1, 0}, nan, 2, 0}, {{1, 0}, 1, 2, nan}, {{inf, 0}, 1, 2, 0},
                           {{0, nan}, 1, 2, 0}};
  auto real = std::make_unique<Real>();
  real->addWave(Ogre::Vector2(1, 0), 1, 2, 0);
  for (const WaveRow& w : waves) {
    lines.clear();
    // The result stays 1 because the refused wave is not added to the valid one already there.
    EXPECT_EQ(real->addWave(w.direction, w.amplitude, w.period, w.phase), 1);
    EXPECT_FALSE(real->modifyWave(0, w.direction, w.amplitude, w.period, w.phase));
    EXPECT_EQ(lines, (std::vector<std::string>{"[Hydrax] Error (Real::addWave):\tInvalid wave parameters.",
                                               "[Hydrax] Error (Real::modifyWave):\tInvalid wave parameters."}));
  }
  EXPECT_EQ(real->getWaveCount(), 1u);
  // The refused modifications must leave the existing wave untouched too, not only the count.
  EXPECT_EQ(real->getWave(0).getPeriod(), 2);

  struct PointRow {
    Ogre::Vector2 origin;
    float pressure, lifeTime, waveLength;
  };
  const PointRow points[] = {{{0, 0}, 1, 0, 1},   {{0, 0}, 1, -1, 1}, {{0, 0}, 1, inf, 1}, {{0, 0}, 1, nan, 1},
                             {{0, 0}, 1, 1, 0},   {{0, 0}, 1, 1, -4}, {{0, 0}, 1, 1, nan}, {{0, 0}, nan, 1, 1},
                             {{inf, 0}, 1, 1, 1}};
  for (const PointRow& p : points) {
    lines.clear();
    EXPECT_EQ(real->addPressurePoint(p.origin, p.pressure, p.lifeTime, p.waveLength), 0);
    EXPECT_EQ(lines, std::vector<std::string>{"[Hydrax] Error (Real::addPressurePoint):\tInvalid pressure point parameters."});
  }
  // A valid point is still accepted after the refusals, and the result of 1 shows that none of
  // them got into the list.
  EXPECT_EQ(real->addPressurePoint(Ogre::Vector2(0, 0), 1, 1, 1), 1);
}

TEST_F(WaterRealTest, LifeCycleAndGpuNormalMaps) {
  {
    // A raw pointer, because the module it is handed to below deletes it at the end of this scope,
    // as the two destruction lines expected afterwards show.
    auto* real = new Real();
    Hydrax::GPUNormalMapManager manager(nullptr);
    EXPECT_FALSE(real->createGPUNormalMapResources(&manager));
    EXPECT_FALSE(real->areGPUNormalMapResourcesCreated());
    real->addWave(Ogre::Vector2(1, 0), 1, 2, 0);
    real->addPressurePoint(Ogre::Vector2(0, 0), 100, 5, 3);
    // Waves added before creation stay; removing a created noise empties both lists.
    real->create();
    EXPECT_EQ(real->getWaveCount(), 1u);
    real->update(0.5f);
    real->remove();
    EXPECT_FALSE(real->isCreated());
    EXPECT_EQ(real->getWaveCount(), 0u);
    EXPECT_EQ(real->getPressurePointCount(), 0u);
    real->create();
    // NaN is not equal to itself, so this checks that a noise created a second time still gives a
    // number.
    EXPECT_EQ(real->getValue(5, 5), real->getValue(5, 5));

    // Under a module in normal mode 2 the refusal is logged.
    Hydrax::Module::Module module("SimpleGridRtt", nullptr, Hydrax::Mesh::Options(), Hydrax::MaterialManager::NM_RTT);
    module.create();
    // Drops whatever creating the module logged, so that only the lines from setNoise are
    // compared.
    lines.clear();
    module.setNoise(real, &manager, true);
    EXPECT_EQ(lines, std::vector<std::string>{"[Hydrax] Real doesn't support GPU Normal map generation"});
    lines.clear();
  }
  // The Perlin line comes first because the Real noise deletes its Perlin noise before logging its
  // own end.
  EXPECT_EQ(lines, (std::vector<std::string>{"[Hydrax] Perlin destroyed.", "[Hydrax] Real destroyed."}));
}

TEST_F(WaterRealTest, ConfigurationSectionRoundTrips) {
  // The values all differ, so two swapped keys would show, and the fractions are exact in binary,
  // so they survive the trip through text and can be compared for equality.
  const Perlin::Options options(16, 0.25f, 0.5f, 0.75f, 1.5f, 2.25f, Ogre::Vector3(1, 2, 3));
  auto written = std::make_unique<Real>();
  written->getPerlinNoise()->setOptions(options);
  std::string text;
  written->saveCfg(text);
  // Searching backwards from position 0 can only match at the very start, so this is a test for
  // the prefix.
  EXPECT_EQ(text.rfind("#Noise options\nNoise=Real\n\n<int>Perlin_Octaves=16\n", 0), 0u) << text;
  EXPECT_EQ(text.substr(text.size() - 2), "\n\n");

  auto expectOptions = [&](const Real& real) {
    const Perlin::Options& o = real.getPerlinNoise()->getOptions();
    EXPECT_EQ(o.Octaves, 16);
    EXPECT_EQ(o.Scale, 0.25f);
    EXPECT_EQ(o.Falloff, 0.5f);
    EXPECT_EQ(o.Animspeed, 0.75f);
    EXPECT_EQ(o.Timemulti, 1.5f);
    EXPECT_EQ(o.GPU_Strength, 2.25f);
    EXPECT_EQ(o.GPU_LODParameters, Ogre::Vector3(1, 2, 3));
  };
  const std::string reading = "[Hydrax] \tReading options...", readed = "[Hydrax] \tOptions readed.";
  {
    Ogre::ConfigFile file = parse(text);
    auto read = std::make_unique<Real>();
    lines.clear();
    EXPECT_TRUE(read->loadCfg(file));
    expectOptions(*read);
    EXPECT_EQ(lines, (std::vector<std::string>{"[Hydrax] Real options entry found.", reading, readed}));
  }
  {
    // The form older files hold: a Perlin section.
    auto perlin = std::make_unique<Perlin>(options);
    std::string perlinText;
    perlin->saveCfg(perlinText);
    Ogre::ConfigFile file = parse(perlinText);
    auto read = std::make_unique<Real>();
    lines.clear();
    EXPECT_TRUE(read->loadCfg(file));
    expectOptions(*read);
    // No "options entry found" line here: a Perlin section is accepted before the base check that
    // logs it.
    EXPECT_EQ(lines, (std::vector<std::string>{reading, readed}));
  }
  {
    // The section holds an octave count of 4, but since it belongs to another noise it must not be
    // read, and the default of 8 stays.
    Ogre::ConfigFile file = parse("Noise=FFT\n<int>Perlin_Octaves=4\n");
    auto read = std::make_unique<Real>();
    lines.clear();
    EXPECT_FALSE(read->loadCfg(file));
    EXPECT_EQ(read->getPerlinNoise()->getOptions().Octaves, 8);
    EXPECT_EQ(lines, std::vector<std::string>{"[Hydrax] Error (Noise::loadCfg):\tReal options entry can not be found."});
  }
  {
    Ogre::ConfigFile file = parse("Noise=Real\n");
    auto read = std::make_unique<Real>();
    EXPECT_TRUE(read->loadCfg(file));
    // An absent key reads as 0 and not as the default of 8, and a noise without octaves is flat,
    // as the height below confirms.
    EXPECT_EQ(read->getPerlinNoise()->getOptions().Octaves, 0);
    read->create();
    read->update(1);
    EXPECT_EQ(read->getValue(2, 3), 0);
  }
}

}  // namespace
