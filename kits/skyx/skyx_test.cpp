// The sky kit's parts that need no render system: its call log's lines and its default options.
#include <gtest/gtest.h>

#include "AtmosphereManager.h"
#include "CallLog.h"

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
