// The sky kit's parts that need no render system: its call log's lines, its default options, its
// colour gradient and the volumetric clouds' weather.
#include <gtest/gtest.h>

#include <cmath>

#include "AtmosphereManager.h"
#include "CallLog.h"
#include "ColorGradient.h"
#include "VClouds.h"

TEST(SkyXCallLog, LinesCarryTheNameAndTheValuesUntilCleared) {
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
  EXPECT_EQ(set.SunIntensity, 15.0f);
  EXPECT_EQ(set.NumberOfSamples, 4);
}

TEST(SkyXColorGradient, BlendsBetweenFramesInAnyOrderOnceBothEndsAreThere) {
  SkyX::ColorGradient gradient;
  gradient.addCFrame({Ogre::Vector3(1, 1, 1), 1.0f});
  gradient._checkBounds();
  EXPECT_TRUE(gradient.isMalformed());
  EXPECT_EQ(gradient.getColor(0.5f), Ogre::Vector3::ZERO);
  gradient.addCFrame({Ogre::Vector3(0, 0, 0), 0.0f});
  gradient.addCFrame({Ogre::Vector3(1, 0, 0), 0.5f});
  gradient._checkBounds();
  ASSERT_FALSE(gradient.isMalformed());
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
  gradient.addCFrame({Ogre::Vector3(1, 1, 1), 1.2f});
  gradient._checkBounds();
  EXPECT_TRUE(gradient.isMalformed());
  gradient.clear();
  EXPECT_TRUE(gradient.getFrames().empty());
}

TEST(SkyXVClouds, TheWeatherIsClampedAndFollowsAtOnceUnlessDelayed) {
  SkyX::VClouds::VClouds clouds(nullptr);
  const struct {
    float humidity, size;
    bool delayed;
    float target, now, wantedSize;
  } rows[] = {{0.3f, 0.4f, false, 0.3f, 0.3f, 0.4f},
              {1.7f, -2.0f, true, 1.0f, 0.3f, 0.0f},
              {std::nanf(""), 0.5f, false, 0.0f, 0.0f, 0.5f}};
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
  EXPECT_EQ(lightning->getTimeUntilNextLightning(), 0.5f);
  EXPECT_EQ(lightning->addLightning(Ogre::Vector3::ZERO, Ogre::Vector3::NEGATIVE_UNIT_Y, 10, 12), nullptr);
}
