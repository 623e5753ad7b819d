// The sky kit's parts that need no render system: its call log's lines, its default options, the
// sunlight's transmittance by height, its colour gradient and the volumetric clouds' weather.
#include <gtest/gtest.h>

#include <cmath>

#include "AtmosphereManager.h"
#include "CallLog.h"
#include "ColorGradient.h"
#include "SunTransmittance.h"
#include "VClouds.h"

TEST(SkyXCallLog, LinesCarryTheNameAndTheValuesUntilCleared) {
  // The log is static and shared by the whole process, so lines left by an earlier test would
  // spoil the count of three below.
  SkyX::CallLog::clear();
  SkyX::CallLog::call("SkyX::create");
  SkyX::CallLog::call("MoonManager::setMoonSize", 0.12f);
  SkyX::CallLog::call("AtmosphereManager::_update", 5.92f, 4, "false");
  ASSERT_EQ(SkyX::CallLog::lines().size(), 3u);
  EXPECT_EQ(SkyX::CallLog::lines()[0], "SkyX::create");
  EXPECT_EQ(SkyX::CallLog::lines()[1], "MoonManager::setMoonSize 0.12");
  EXPECT_EQ(SkyX::CallLog::lines()[2], "AtmosphereManager::_update 5.92 4 false");
  SkyX::CallLog::clear();
  EXPECT_TRUE(SkyX::CallLog::lines().empty());
}

TEST(SkyXAtmosphere, TheOptionsKeepTheirOrderAndAnOuterShellAboveTheGround) {
  const SkyX::AtmosphereManager::Options options;
  EXPECT_LT(options.InnerRadius, options.OuterRadius);
  EXPECT_GT(options.NumberOfSamples, 0);
  EXPECT_LT(options.G, 0.0f);
  // The aggregate initialises in the field order the engine's sky relies on.
  const SkyX::AtmosphereManager::Options set{5.92f, 6.3311f, 0.01f, 0.003075f, 0.00125f, 15.0f,
                                             Ogre::Vector3(0.57f, 0.54f, 0.44f), -0.991f, 2.0f, 4};
  // The sixth and the tenth initialiser are read back: a field inserted or moved before either of
  // them would shift the values and show here.
  EXPECT_EQ(set.SunIntensity, 15.0f);
  EXPECT_EQ(set.NumberOfSamples, 4);
}

TEST(SkyXSunTransmittance, TheSunlightDimsAndReddensDownwardAndStopsInThePlanetsShadow) {
  const SkyX::AtmosphereManager::Options options{5.92f, 6.3311f, 0.01f, 0.003075f, 0.00125f, 15.0f,
                                                 Ogre::Vector3(0.57f, 0.54f, 0.44f), -0.991f, 2.0f, 4};
  const int last = SkyX::SunTransmittance::NODES - 1;
  // The nodes are evenly spaced from the lowest radius, and the last one must land on the outer
  // radius, so the table spans the air without a gap at the top.
  EXPECT_FLOAT_EQ(SkyX::SunTransmittance::lowestRadius(options) + last * SkyX::SunTransmittance::nodeSpacing(options),
                  options.OuterRadius);
  // A ray from radius r toward a sun below the horizontal passes the centre at r * sqrt(1 - h *
  // h), and the planet blocks it when that is less than the inner radius. For h = -0.2 this gives
  // 5.92 / sqrt(0.96), about 6.04, so nodes below 6.04 must be dark.
  const struct {
    float sunHeight;
    // The radius under which the planet hides the sun from the air (0: it never does).
    float shadowBelow;
  } rows[] = {{1.0f, 0.0f}, {0.05f, 0.0f}, {-0.2f, options.InnerRadius / std::sqrt(1.0f - 0.04f)}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.sunHeight);
    const Ogre::Vector3 sun(std::sqrt(1.0f - row.sunHeight * row.sunHeight), row.sunHeight, 0.0f);
    // The direction is passed at three times unit length, so the expectations hold only if the
    // table does not depend on the vector's length.
    const auto nodes = SkyX::SunTransmittance::table(options, sun * 3.0f);
    int lit = 0;
    for (int k = 0; k <= last; k++) {
      const float r = SkyX::SunTransmittance::lowestRadius(options) + k * SkyX::SunTransmittance::nodeSpacing(options);
      // Shadowed nodes must be exactly zero, not just dim, and they skip the colour checks, which
      // expect some red light.
      if (r < row.shadowBelow) {
        EXPECT_EQ(nodes[k], Ogre::Vector3::ZERO) << k;
        continue;
      }
      lit++;
      // Blue is scattered away first; the air above gets more of the light than the air below.
      EXPECT_LE(nodes[k].z, nodes[k].x) << k;
      EXPECT_GT(nodes[k].x, 0.0f) << k;
      // Neighbours are compared only when both are lit; the first node above the shadow has no lit
      // one below it.
      if (k > 0 && nodes[k - 1] != Ogre::Vector3::ZERO) EXPECT_GE(nodes[k].z, nodes[k - 1].z) << k;
    }
    // Without this count a table that is dark throughout could pass a row whose nodes all lie in
    // shadow.
    EXPECT_GT(lit, 0);
    EXPECT_LE(nodes[last].x, 1.0f);
  }
  // From the zenith almost all the light reaches the observer; from the horizon most of the blue is gone.
  const auto noon = SkyX::SunTransmittance::table(options, Ogre::Vector3::UNIT_Y);
  const auto low = SkyX::SunTransmittance::table(options, Ogre::Vector3(1.0f, 0.02f, 0.0f));
  // The table may start below the ground, so this rounds up to the first node at or above the
  // inner radius.
  const int ground = static_cast<int>(std::ceil((options.InnerRadius - SkyX::SunTransmittance::lowestRadius(options)) /
                                                SkyX::SunTransmittance::nodeSpacing(options)));
  EXPECT_GT(noon[ground].z, 0.5f);
  EXPECT_LT(low[ground].z, 0.5f * noon[ground].z);
  // Comparing blue to red as a ratio shows a change of colour, which dimming alone would not
  // cause.
  EXPECT_LT(low[ground].z / low[ground].x, noon[ground].z / noon[ground].x);
}

TEST(SkyXColorGradient, BlendsBetweenFramesInAnyOrderOnceBothEndsAreThere) {
  SkyX::ColorGradient gradient;
  // A single frame at 1 leaves the start of the range uncovered, so the gradient counts as
  // malformed and answers black.
  gradient.addCFrame({Ogre::Vector3(1, 1, 1), 1.0f});
  gradient._checkBounds();
  EXPECT_TRUE(gradient.isMalformed());
  EXPECT_EQ(gradient.getColor(0.5f), Ogre::Vector3::ZERO);
  // The frames arrive as 1, 0, 0.5, so blending has to go by position and not by the order of
  // adding. The bounds are checked again after the additions, before the flag is read.
  gradient.addCFrame({Ogre::Vector3(0, 0, 0), 0.0f});
  gradient.addCFrame({Ogre::Vector3(1, 0, 0), 0.5f});
  gradient._checkBounds();
  ASSERT_FALSE(gradient.isMalformed());
  // At 0.25, halfway between black at 0 and red at 0.5, the colour is (0.5, 0, 0); at 0.75,
  // halfway from red to white, it is (1, 0.5, 0.5). Positions 1.5 and -1 take the end frames'
  // colours.
  const struct {
    float position;
    Ogre::Vector3 colour;
  } rows[] = {{0.0f, Ogre::Vector3(0, 0, 0)},     {0.25f, Ogre::Vector3(0.5f, 0, 0)},
              {0.5f, Ogre::Vector3(1, 0, 0)},     {0.75f, Ogre::Vector3(1, 0.5f, 0.5f)},
              {1.5f, Ogre::Vector3(1, 1, 1)},     {-1.0f, Ogre::Vector3(0, 0, 0)}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.position);
    const Ogre::Vector3 colour = gradient.getColor(row.position);
    EXPECT_NEAR(colour.x, row.colour.x, 1e-6);
    EXPECT_NEAR(colour.y, row.colour.y, 1e-6);
    EXPECT_NEAR(colour.z, row.colour.z, 1e-6);
  }
  // A frame beyond 1 makes a gradient malformed again even though both ends are present.
  gradient.addCFrame({Ogre::Vector3(1, 1, 1), 1.2f});
  gradient._checkBounds();
  EXPECT_TRUE(gradient.isMalformed());
  gradient.clear();
  EXPECT_TRUE(gradient.getFrames().empty());
}

TEST(SkyXVClouds, TheWeatherIsClampedAndFollowsAtOnceUnlessDelayed) {
  // The weather, the update time and the lightning settings are exercised without a sky, so these
  // calls must work with a null one.
  SkyX::VClouds::VClouds clouds(nullptr);
  const struct {
    float humidity, size;
    bool delayed;
    float target, now, wantedSize;
  } rows[] = {{0.3f, 0.4f, false, 0.3f, 0.3f, 0.4f},
              {1.7f, -2.0f, true, 1.0f, 0.3f, 0.0f},
              {std::nanf(""), 0.5f, false, 0.0f, 0.0f, 0.5f}};
  // The rows share one object and their order matters: the delayed second row still reads 0.3,
  // left by the first, while its target is already 1.7 clamped to 1. The third row's NaN humidity
  // must come out as 0, not spread into the state.
  for (const auto& row : rows) {
    clouds.setWheater(row.humidity, row.size, row.delayed);
    EXPECT_FLOAT_EQ(clouds.getTargetHumidity(), row.target);
    EXPECT_FLOAT_EQ(clouds.getHumidity(), row.now);
    EXPECT_FLOAT_EQ(clouds.getAverageCloudSize(), row.wantedSize);
  }
  EXPECT_EQ(clouds.getDataManager()->getUpdateTime(), 10.0f);
  // Without create() the lightning manager makes no bolt, but keeps its settings.
  SkyX::VClouds::LightningManager* lightning = clouds.getLightningManager();
  lightning->setAverageLightningApparitionTime(0.5f);
  // Setting the average time also restarts the countdown, so the wait equals the new value at
  // once.
  EXPECT_EQ(lightning->getTimeUntilNextLightning(), 0.5f);
  EXPECT_EQ(lightning->addLightning(Ogre::Vector3::ZERO, Ogre::Vector3::NEGATIVE_UNIT_Y, 10, 12), nullptr);
}
