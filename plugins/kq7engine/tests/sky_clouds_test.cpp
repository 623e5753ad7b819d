// The sky's clouds on real render windows: the numbered layers' records, indexes and errors, the
// wind, clock and humidity they take each frame, the volumetric clouds' calls of the kit in their
// order and with their values, the lightning requests, and frames of clouds by humidity (drawn at
// half resolution for the sky's cameras, in full for any other), of a layer drifting with the wind
// and of a bolt of lightning.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <OgreHardwarePixelBuffer.h>
#include <OgreRenderTexture.h>
#include <OgreTextureManager.h>

#include "CallLog.h"
#include "KQ7Camera.h"
#include "KQ7Environment.h"
#include "KQ7Scene.h"
#include "KQ7Sky.h"
#include "KQ7SkyComponent.h"
#include "KQ7ViewPort.h"
#include "SkyX.h"
#include "environment_fixture.h"

namespace {

// The lines of the call log that start with the name.
std::vector<std::string> linesOf(const std::string& name) {
  // A line counts when its first name.size() characters equal the name, so "VClouds::" finds the
  // calls of VClouds and passes over "VCloudsManager::setWindSpeed", which differs at the eighth
  // character.
  std::vector<std::string> found;
  for (const std::string& line : SkyX::CallLog::lines()) {
    if (line.compare(0, name.size(), name) == 0) found.push_back(line);
  }
  return found;
}

// What a shell command prints, its first line.
std::string run(const std::string& command) {
  std::string out;
  // The shell runs the command, so pipes, quotes and redirections work in it. If the pipe cannot
  // be opened the result is an empty string.
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  // Without a newline find gives npos and substr keeps the whole text. Callers therefore compare
  // with plain values such as "0".
  return out.substr(0, out.find('\n'));
}

// The share of cloud pixels (saturation under 0.15, brightness over 0.5) in the upper half.
double cloudShare(const std::string& file) {
  // Separating HSB gives three grey images and the first, the hue, is dropped. The saturation
  // becomes white where it is at most 15%, the brightness white where it is over 50%, and their
  // product is white where both hold, so its mean is the share. The crop is the upper half of a
  // 320x240 frame.
  const std::string command = "convert '" + file + "' -alpha off -crop 320x120+0+0 +repage -colorspace HSB -separate "
                              "-delete 0 \\( -clone 0 -threshold 15% -negate \\) \\( -clone 1 -threshold 50% \\) "
                              "-delete 0,1 -compose multiply -composite -format '%[fx:mean]' info:";
  // Text that is not a number turns into 0, so a failed command reads as a sky without clouds.
  return std::atof(run(command).c_str());
}

// The share of cloud pixels (as cloudShare counts them) in the upper half of a target's contents.
double cloudShare(Ogre::RenderTarget* target) {
  const unsigned width = target->getWidth(), height = target->getHeight();
  // Four bytes a pixel, red, green and blue first, matching PF_BYTE_RGBA; the box writes straight
  // into this vector, which has to outlive the copy.
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
  Ogre::PixelBox box(width, height, 1, Ogre::PF_BYTE_RGBA, pixels.data());
  target->copyContentsToMemory(Ogre::Box(0, 0, width, height), box, Ogre::RenderTarget::FB_AUTO);
  size_t clouds = 0;
  // Rows lie one after another, so the first width * (height / 2) pixels are the rows of the upper
  // half. At 320x240 that is 38400 pixels.
  for (size_t at = 0; at < static_cast<size_t>(width) * (height / 2); at++) {
    const unsigned char* p = &pixels[at * 4];
    const int high = std::max({p[0], p[1], p[2]}), low = std::min({p[0], p[1], p[2]});
    // Saturation is (high - low) / high, written as a product so that a black pixel needs no
    // division. A pixel of 200, 190, 180 counts, as 20 is under 30; a blue one of 150, 180, 220
    // does not, as 70 is over 33.
    if (high > 0.5 * 255 && high - low < 0.15 * high) clouds++;
  }
  return static_cast<double>(clouds) / (static_cast<double>(width) * (height / 2));
}

class SkyCloudsTest : public SkyWindowTest {
 protected:
  SkyCloudsTest() : SkyWindowTest("clouds") {}
  KQ7::SSky::CloudLayered* layers() const { return sky()->GetCloudLayered(); }
  // Goes through the kit's object, which exists while the sky is enabled, so call it after
  // enableSky().
  SkyX::VClouds::VClouds* vclouds() const { return sky()->GetSkyX()->getVCloudsManager()->getVClouds(); }

  void enableSky() {
    // The first call asks for a sky, and it is the second, enabling the environment, that creates
    // the kit's objects. Tests that look into the kit or its log depend on this having run.
    environment()->SetSkyEnable(true);
    environment()->SetEnable(true);
  }
  // A noon sky seen by a camera looking toward -z, the given angle above the horizon; the
  // clock stands still so that only the frames' own seconds move the clouds.
  void noonLookingUp(float degrees) {
    camera = scene->CreateCamera("eye");
    viewport = window->CreateViewport(camera, 0, 0, 0, 1, 1);
    environment()->RegisterViewport(viewport);
    // The camera is turned through its parent node, so its pose has to be set there.
    Ogre::SceneNode* node = camera->GetOgreCameraPointer()->getParentSceneNode();
    node->setPosition(Ogre::Vector3::ZERO);
    // A positive turn about +x lifts a view along -z: 30 degrees gives the direction (0, 0.5,
    // -0.87).
    node->setOrientation(Ogre::Quaternion(Ogre::Degree(degrees), Ogre::Vector3::UNIT_X));
    environment()->SetTimeSpeedFactor(1);
    environment()->SetDateTime(KQ7::SDateTime(2000, 6, 21, 12, 0, 0));
    enableSky();
  }
  // One frame of the environment of the seconds, then the window drawn: no real time passes
  // into the sky between the two.
  void frame(float seconds) {
    // The duration is made up by the test. frame(0) takes over changed settings and draws them
    // without moving the clouds, and frame(1) moves them by one second.
    environment()->frameStarted(frameOf(seconds));
    window->GetOgreRenderWindowPointer()->update(true);
  }
};

TEST_F(SkyCloudsTest, LayersTakeTheSmallestFreeIndexAndKeepTheirHeightAboveTheCeiling) {
  onVm([&] {
    // The sky is not enabled in this test: the records, their indexes and their heights work
    // without the kit's objects.
    KQ7::SSky::CloudLayered* l = layers();
    EXPECT_EQ(l->AddLayer(20, 0.01f, 0.05f, 1, 0.25f, 0.01f), 1u);
    EXPECT_EQ(l->AddLayer(40, 0.01f, 0.05f, 1, 0.25f, 0.01f), 2u);
    // Index 2 stays in use, so the next layer must fill the gap at 1 and not continue with 3.
    l->RemoveLayer(1);
    EXPECT_EQ(l->AddLayer(20, 0.01f, 0.05f, 1, 0.25f, 0.01f), 1u);
    EXPECT_EQ(l->GetLayerIndexes(), std::vector<int>({1, 2}));
    // The record holds the absolute height, the ceiling of 100 plus the 20 given to AddLayer.
    EXPECT_FLOAT_EQ(l->GetLayerOptions(1).Height, 120);
    EXPECT_FLOAT_EQ(l->GetHeightFromCloudCeiling(1), 20);
    // The distance above the ceiling is what stays fixed: with the ceiling at 150 the layer given
    // 20 moves to 170, and the one given 40 still reports 40.
    sky()->SetCloudCeiling(150);
    EXPECT_FLOAT_EQ(l->GetLayerOptions(1).Height, 170);
    EXPECT_FLOAT_EQ(l->GetHeightFromCloudCeiling(1), 20);
    EXPECT_FLOAT_EQ(l->GetHeightFromCloudCeiling(2), 40);
    l->SetScale(2, 0.5f);
    EXPECT_FLOAT_EQ(l->GetScale(2), 0.5f);

    // A reader, a setter and RemoveLayer are each tried with an index nobody holds; removal has a
    // message of its own.
    EXPECT_EQ(errorText([&] { l->GetScale(7); }), "Cannot find cloud layer, there's no layer associated with this index!");
    EXPECT_EQ(errorText([&] { l->SetHeightVolume(7, 1); }),
              "Cannot find cloud layer, there's no layer associated with this index!");
    EXPECT_EQ(errorText([&] { l->RemoveLayer(7); }),
              "Cannot remove cloud layer, there's no layer associated with this index!");
    // The text was compared above, so this second attempt looks at the exception's class and
    // source. It is caught by its base class, and dynamic_cast gives null if the real class is
    // another one.
    try {
      l->RemoveLayer(7);
    } catch (const Ogre::Exception& e) {
      EXPECT_NE(dynamic_cast<const Ogre::ItemIdentityException*>(&e), nullptr);
      EXPECT_EQ(e.getSource(), "SSky::CloudLayered::RemoveLayer");
    }
    // The failed calls must leave the records as they were.
    EXPECT_EQ(l->GetLayerIndexes(), std::vector<int>({1, 2}));
    l->RemoveAllLayers();
    EXPECT_TRUE(l->GetLayerIndexes().empty());
  });
}

TEST_F(SkyCloudsTest, ALayersWindAndTimeMultiplierFollowTheEnvironment) {
  onVm([&] {
    KQ7::SEnvironment* env = environment();
    env->SetWindSpeed(1);
    // The two multipliers balance each other: 1000 * 0.0001 and 16.6667 * 0.006 are both 0.1,
    // while 500 * -0.0002 and -1000 * 0.0001 are both -0.1. A faster clock thus leaves the drift's
    // speed alone, and a clock running backward turns it round. A factor smaller than one in size,
    // like -0.5, gives the sky the same 0.0001 as a factor of 1.
    const struct {
      float factor;
      float layer;
      float sky;
    } clocks[] = {{1, 1000, 0.0001f}, {60, 16.6667f, 0.006f}, {-2, 500, -0.0002f}, {-0.5f, -1000, 0.0001f}};
    enableSky();
    for (const auto& row : clocks) {
      SCOPED_TRACE(row.factor);
      env->SetTimeSpeedFactor(row.factor);
      // Added after the factor is set and read back before a frame runs, so AddLayer itself has to
      // work out the layer's multiplier.
      const unsigned int index = layers()->AddLayer(10, 0.01f, 0.05f, 1, 0.25f, 0.01f);
      EXPECT_NEAR(layers()->GetLayerOptions(index).TimeMultiplier, row.layer, 0.01f);
      // The sky's own multiplier, unlike the layer's, is checked after a frame, which is when it
      // is set.
      env->frameStarted(frameOf(0.1f));
      EXPECT_FLOAT_EQ(sky()->GetSkyX()->getTimeMultiplier(), row.sky);
      layers()->RemoveLayer(index);
    }
    // Back to a plain forward clock, so that the wind rows do not inherit the -0.5 of the last
    // clock row.
    env->SetTimeSpeedFactor(1);
    layers()->SetEnabled(true);
    sky()->GetCloudVolumetric()->SetEnabled(true);
    // The layer's wind has the second component negated, and the volumetric clouds take an angle
    // instead: (1, 0) is a quarter turn and (0, 1) a half turn.
    const struct {
      Ogre::Vector2 wind;
      Ogre::Vector2 layer;
      float angle;
    } winds[] = {{Ogre::Vector2(1, 0), Ogre::Vector2(1, 0), Ogre::Math::HALF_PI},
                 {Ogre::Vector2(0, 1), Ogre::Vector2(0, -1), Ogre::Math::PI}};
    // One layer lives through both rows, so the new direction has to reach an existing layer and
    // not just one being added.
    const unsigned int index = layers()->AddLayer(10, 0.01f, 0.05f, 1, 0.25f, 0.01f);
    for (const auto& row : winds) {
      env->SetWindDirection(row.wind);
      env->frameStarted(frameOf(0.1f));
      EXPECT_FLOAT_EQ(layers()->GetLayerOptions(index).WindDirection.x, row.layer.x);
      EXPECT_FLOAT_EQ(layers()->GetLayerOptions(index).WindDirection.y, row.layer.y);
      EXPECT_FLOAT_EQ(vclouds()->getWindDirection().valueRadians(), row.angle);
    }
    // Paused, the layers stand still.
    env->SetPaused(true);
    env->frameStarted(frameOf(0.1f));
    EXPECT_EQ(layers()->GetLayerOptions(index).TimeMultiplier, 0.0f);
  });
}

TEST_F(SkyCloudsTest, TheHumiditySetsTheLayersDetailOnTheNextFrameOnlyWhileEnabled) {
  onVm([&] {
    KQ7::SEnvironment* env = environment();
    enableSky();
    const unsigned int index = layers()->AddLayer(10, 0.01f, 0.05f, 0.7f, 0.25f, 0.01f);
    env->SetHumidity(25);
    env->frameStarted(frameOf(0.1f));
    // The component is still disabled, so the humidity of 25 leaves the 0.7 given to AddLayer in
    // place.
    EXPECT_FLOAT_EQ(layers()->GetAttenuationDetail(index), 0.7f);
    layers()->SetEnabled(true);
    // Both rows fit 2 * (1 - humidity / 100): 25 gives 1.5 and 100 gives 0, so drier air means
    // more attenuation.
    const struct {
      float humidity;
      float detail;
    } rows[] = {{25, 1.5f}, {100, 0.0f}};
    for (const auto& row : rows) {
      env->SetHumidity(row.humidity);
      env->frameStarted(frameOf(0.1f));
      EXPECT_FLOAT_EQ(layers()->GetAttenuationDetail(index), row.detail);
      // The record alone could be right while the kit's layer is stale, so the kit's copy is read
      // too. The cast is there to call getOptions through a pointer to const; nothing is written.
      const SkyX::CloudLayer* kit = sky()->GetSkyX()->getCloudsManager()->getCloudLayers().front().get();
      EXPECT_FLOAT_EQ(const_cast<SkyX::CloudLayer*>(kit)->getOptions().DetailAttenuation, row.detail);
    }
  });
}

TEST_F(SkyCloudsTest, DisablingTheSkyRemovesTheKitsLayersAndEnablingRebuildsThemFromTheRecords) {
  onVm([&] {
    KQ7::SEnvironment* env = environment();
    enableSky();
    layers()->SetEnabled(true);
    layers()->AddLayer(10, 0.01f, 0.05f, 1, 0.25f, 0.01f);
    layers()->AddLayer(30, 0.02f, 0.05f, 1, 0.25f, 0.01f);
    ASSERT_EQ(sky()->GetSkyX()->getCloudsManager()->getCloudLayers().size(), 2u);
    // From here the log holds what disabling does: one call clears the kit's layers together, with
    // no call for each layer.
    SkyX::CallLog::clear();
    env->SetEnable(false);
    EXPECT_EQ(linesOf("CloudsManager::"), std::vector<std::string>({"CloudsManager::removeAll"}));
    // The records outlive the kit's layers, and they are what enabling builds from below.
    EXPECT_EQ(layers()->GetLayerIndexes(), std::vector<int>({1, 2}));
    SkyX::CallLog::clear();
    env->SetEnable(true);
    // Each line gives height, scale, wind, time multiplier and then the last four arguments of
    // AddLayer. The heights are 100 + 10 and 100 + 30, and the -0 is the wind's zero second
    // component after its sign is turned.
    EXPECT_EQ(joined(linesOf("CloudsManager::")), "CloudsManager::add 110 0.01 1 -0 1000 0.05 1 0.25 0.01\n"
                                                  "CloudsManager::add 130 0.02 1 -0 1000 0.05 1 0.25 0.01\n");
    ASSERT_EQ(sky()->GetSkyX()->getCloudsManager()->getCloudLayers().size(), 2u);
    EXPECT_FLOAT_EQ(sky()->GetSkyX()->getCloudsManager()->getCloudLayers()[1]->getOptions().Height, 130);
    // A disabled component still makes kit layers through its setters while the sky exists.
    layers()->SetEnabled(false);
    EXPECT_TRUE(sky()->GetSkyX()->getCloudsManager()->getCloudLayers().empty());
    layers()->SetScale(1, 0.03f);
    // Two records exist, but just the one whose setter was called has a layer in the kit.
    EXPECT_EQ(sky()->GetSkyX()->getCloudsManager()->getCloudLayers().size(), 1u);
  });
}

TEST_F(SkyCloudsTest, EnablingTheVolumetricCloudsCallsTheKitInOrderAndPushesOnlyWhatChanged) {
  onVm([&] {
    KQ7::SEnvironment* env = environment();
    // Humidity, wind and clock are set before the clouds are enabled, so their values must arrive
    // with the enabling itself and not through a later frame.
    env->SetHumidity(30);
    env->SetWindDirection(Ogre::Vector2(1, 0));
    env->SetWindSpeed(2);
    env->SetTimeSpeedFactor(1);
    enableSky();
    KQ7::SSky::CloudVolumetric* volumetric = sky()->GetCloudVolumetric();
    SkyX::CallLog::clear();
    volumetric->SetEnabled(true);
    // The gradient, wind speed and direction come before create, the weather and lightning after
    // it. With the ceiling at 100 and wind 2, the speed is 2 * 100 / 15 = 13.3333 and the shell's
    // radius 100 * 40 / 3 = 1333.33. Humidity 30 gives 0.3 and 30 / 75 = 0.4, and the false asks
    // for no delay.
    EXPECT_EQ(joined(SkyX::CallLog::lines()),
              "VCloudsManager::setAutoupdate false\n"
              "VCloudsManager::_updateWindSpeedConfig\n"
              "VCloudsManager::setSunGradient 9 wellformed\n"
              "VCloudsManager::setWindSpeed 13.3333\n"
              "VCloudsManager::_updateWindSpeedConfig\n"
              "VClouds::setWindDirection 1.5708\n"
              "VCloudsManager::create 1333.33\n"
              "VClouds::setWheater 0.3 0.4 false\n"
              "LightningManager::setEnabled false\n"
              "LightningManager::setAverageLightningApparitionTime 0.5\n"
              "LightningManager::setLightningColor 1 0.976 0.92\n"
              "LightningManager::setLightningTimeMultiplier 2\n"
              "DataManager::setUpdateTime 5\n");
    EXPECT_TRUE(sky()->GetSkyX()->getVCloudsManager()->isCreated());
    // Without a delay the humidity is in force at once, before a frame has run.
    EXPECT_FLOAT_EQ(vclouds()->getHumidity(), 0.3f);
    EXPECT_FALSE(volumetric->GetSunGradient().isMalformed());

    // Nothing changed: no wind, weather, gradient or shell.
    SkyX::CallLog::clear();
    env->frameStarted(frameOf(0.1f));
    EXPECT_TRUE(linesOf("VClouds::").empty());
    // These prefixes are narrow on purpose: the frame still calls _updateWindSpeedConfig, so a
    // search for the whole of "VCloudsManager::" would not come back empty.
    EXPECT_TRUE(linesOf("VCloudsManager::setSunGradient").empty());
    EXPECT_TRUE(linesOf("VCloudsManager::create").empty());

    SkyX::CallLog::clear();
    env->SetHumidity(90);
    env->frameStarted(frameOf(0.1f));
    // 90 / 75 is 1.2 and is capped at 1. The last value is now true: a change while the clouds are
    // running is a delayed one.
    EXPECT_EQ(linesOf("VClouds::"), std::vector<std::string>({"VClouds::setWheater 0.9 1 true"}));
    // A delayed response moves the cover toward the new weather over about ten seconds.
    EXPECT_NEAR(vclouds()->getHumidity(), 0.3f, 0.02f);
    // Twelve seconds outlast the ten of the response, and the value must end on 0.9 itself without
    // running past it.
    for (int i = 0; i < 12; i++) env->frameStarted(frameOf(1));
    EXPECT_FLOAT_EQ(vclouds()->getHumidity(), 0.9f);

    SkyX::CallLog::clear();
    env->GetSun()->SetLightColour(Ogre::ColourValue(1, 0.5f, 0.5f));
    // Two frames follow one change of the sun's colour, and a single gradient must come of them:
    // the second frame finds nothing new.
    env->frameStarted(frameOf(0.1f));
    env->frameStarted(frameOf(0.1f));
    EXPECT_EQ(linesOf("VCloudsManager::setSunGradient").size(), 1u);

    SkyX::CallLog::clear();
    // The shell's radius and the wind speed both depend on the ceiling, so the shell is removed
    // and created anew: 2 * 150 / 15 = 20 and 150 * 40 / 3 = 2000. The new speed goes in before
    // the rebuild.
    sky()->SetCloudCeiling(150);
    env->frameStarted(frameOf(0.1f));
    EXPECT_EQ(joined(linesOf("VCloudsManager::")), "VCloudsManager::setWindSpeed 20\n"
                                                   "VCloudsManager::_updateWindSpeedConfig\n"
                                                   "VCloudsManager::remove\n"
                                                   "VCloudsManager::create 2000\n"
                                                   "VCloudsManager::_updateWindSpeedConfig\n");

    SkyX::CallLog::clear();
    volumetric->SetEnabled(false);
    EXPECT_EQ(joined(SkyX::CallLog::lines()), "VCloudsManager::remove\n");
    EXPECT_FALSE(sky()->GetSkyX()->getVCloudsManager()->isCreated());
  });
}

TEST_F(SkyCloudsTest, LightningReachesTheKitOnlyWhileTheVolumetricCloudsAreEnabled) {
  onVm([&] {
    enableSky();
    SkyX::CallLog::clear();
    // The volumetric clouds are still disabled. The switch is remembered, while the bolt asked for
    // below is dropped and leaves no line in the log.
    sky()->SetLightningEnable(true);
    // The bolt's divisions come from OGRE's random numbers, the C library's: the same every run.
    std::srand(7);
    sky()->AddLightning(Ogre::Vector3(0, 900, -500), Ogre::Vector3::NEGATIVE_UNIT_Y, 300);
    EXPECT_TRUE(SkyX::CallLog::lines().empty());
    EXPECT_TRUE(sky()->GetLightningEnable());

    sky()->GetCloudVolumetric()->SetEnabled(true);
    // Enabling the clouds hands over the switch that was set earlier.
    EXPECT_EQ(linesOf("LightningManager::setEnabled"), std::vector<std::string>({"LightningManager::setEnabled true"}));
    SkyX::CallLog::clear();
    // Many bolts are asked for so that the spread of their random number of divisions can be seen.
    for (int i = 0; i < 60; i++) sky()->AddLightning(Ogre::Vector3(0, 900, -500), Ogre::Vector3::NEGATIVE_UNIT_Y, 300);
    const std::vector<std::string> bolts = linesOf("LightningManager::addLightning");
    ASSERT_EQ(bolts.size(), 60u);
    // Both start outside the expected range of 12 to 29, so the first bolt replaces them.
    int fewest = 100, most = 0;
    for (const std::string& line : bolts) {
      // The divisions are the last field of the line; everything before the last space must be the
      // same for each bolt.
      const int divisions = std::atoi(line.substr(line.rfind(' ') + 1).c_str());
      fewest = std::min(fewest, divisions);
      most = std::max(most, divisions);
      EXPECT_EQ(line.substr(0, line.rfind(' ')), "LightningManager::addLightning 0 900 -500 0 -1 0 300");
    }
    EXPECT_GE(fewest, 12);
    EXPECT_LE(most, 29);
    EXPECT_LT(fewest, most);
    // Sixty and not sixty-one: the bolt asked for before the clouds were enabled was not kept for
    // later.
    EXPECT_EQ(vclouds()->getLightningManager()->getLightnings().size(), 60u);

    SkyX::CallLog::clear();
    sky()->SetLightningEnable(false);
    // The bolt's divisions come from OGRE's random numbers, the C library's: the same every run.
    std::srand(7);
    sky()->AddLightning(Ogre::Vector3(0, 900, -500), Ogre::Vector3::NEGATIVE_UNIT_Y, 300);
    // Switching lightning off sends the full set of four settings again, and the bolt requested
    // afterwards adds no fifth line.
    EXPECT_EQ(joined(SkyX::CallLog::lines()), "LightningManager::setEnabled false\n"
                                              "LightningManager::setAverageLightningApparitionTime 0.5\n"
                                              "LightningManager::setLightningColor 1 0.976 0.92\n"
                                              "LightningManager::setLightningTimeMultiplier 2\n");
  });
}

TEST_F(SkyCloudsTest, AHumidSkyShowsThreeTimesTheCloudsOfADryOne) {
  onVm([&] {
    noonLookingUp(30);
    sky()->GetCloudVolumetric()->SetEnabled(true);
    const struct {
      float humidity;
      const char* frame;
    } rows[] = {{10, "w03_vclouds_dry"}, {90, "w03_vclouds_humid"}};
    double share[2];
    for (int i = 0; i < 2; i++) {
      environment()->SetHumidity(rows[i].humidity);
      // The environment's change of humidity would reach the kit as a delayed one, and frames of
      // zero seconds would not advance it. Setting the weather directly, without delay, gives the
      // picture its full cover at once: 10 / 75 = 0.13 for the dry row and 1 for the humid one.
      vclouds()->setWheater(rows[i].humidity / 100, std::min(rows[i].humidity / 75, 1.0f), false);
      frame(0);
      frame(0);
      EXPECT_TRUE(frameMatches(window, rows[i].frame));
      share[i] = cloudShare(shot(rows[i].frame));
    }
    // If the dry sky showed no clouds at all this ratio would hold for any picture, so the next
    // line also asks for a share of its own.
    EXPECT_GE(share[1], 3 * share[0]) << share[0] << " " << share[1];
    EXPECT_GT(share[1], 0.2) << share[1];
    // The clouds kept a record of the camera they were drawn for, until its viewport leaves.
    ASSERT_EQ(vclouds()->getCamerasData().size(), 1u);
    EXPECT_EQ(vclouds()->getCamerasData()[0].camera, camera->GetOgreCameraPointer());
    environment()->UnregisterViewport(viewport);
    EXPECT_TRUE(vclouds()->getCamerasData().empty());
  });
}

TEST_F(SkyCloudsTest, TheSkysCameraGetsHalfResolutionCloudsAndAnyOtherCameraTheCloudsInFull) {
  onVm([&] {
    noonLookingUp(30);
    sky()->GetCloudVolumetric()->SetEnabled(true);
    environment()->SetHumidity(90);
    // Set without delay, as the frames below last zero seconds and would leave a delayed change
    // where it began.
    vclouds()->setWheater(0.9f, 1.0f, false);
    // The same view into a render texture the sky does not listen to.
    Ogre::SceneManager* manager = scene->GetOgreScenePointer();
    Ogre::Camera* eye = camera->GetOgreCameraPointer();
    Ogre::Camera* other = manager->createCamera("other");
    // Clip distances, aspect, field of view and pose are copied from the sky's camera, so that the
    // two pictures differ in how the clouds are drawn and not in what is seen.
    other->setNearClipDistance(eye->getNearClipDistance());
    other->setFarClipDistance(eye->getFarClipDistance());
    other->setAspectRatio(320.0f / 240.0f);
    other->setFOVy(eye->getFOVy());
    Ogre::SceneNode* node = manager->getRootSceneNode()->createChildSceneNode(eye->getDerivedPosition(),
                                                                               eye->getDerivedOrientation());
    node->attachObject(other);
    Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().createManual(
        "other", Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_2D, 320, 240, 0, Ogre::PF_BYTE_RGBA, Ogre::TU_RENDERTARGET);
    Ogre::RenderTexture* target = texture->getBuffer()->getRenderTarget();
    // The target is drawn when the test asks for it, after the window's picture has been measured.
    target->setAutoUpdated(false);
    target->addViewport(other);
    frame(0);
    frame(0);
    // The other camera's viewport is not registered with the environment, so the clouds hold a
    // record for the first camera alone.
    ASSERT_EQ(vclouds()->getCamerasData().size(), 1u);
    const Ogre::TexturePtr& half = vclouds()->getCamerasData()[0].target->getTexture();
    // Half of the window's 320x240 in each direction.
    EXPECT_EQ(half->getWidth(), 160u);
    EXPECT_EQ(half->getHeight(), 120u);
    const double shown = cloudShare(window->GetOgreRenderWindowPointer());
    target->update();
    const double full = cloudShare(target);
    root().UseMainContext();
    EXPECT_GT(shown, 0.2);
    // The allowed difference is a tenth of the window's own share: half resolution may soften the
    // clouds' edges but not change how much sky they cover.
    EXPECT_NEAR(full, shown, 0.1 * shown) << full << " " << shown;
    // A second viewport of another size gets its own picture; the first camera keeps its own.
    KQ7::SCamera* second = scene->CreateCamera("second");
    KQ7::SViewPort* small = window->CreateViewport(second, 1, 0, 0, 0.5f, 0.5f);
    environment()->RegisterViewport(small);
    frame(0);
    ASSERT_EQ(vclouds()->getCamerasData().size(), 2u);
    EXPECT_EQ(vclouds()->getCamerasData()[1].camera, second->GetOgreCameraPointer());
    // The small viewport is half the window's width, 160 pixels, and its clouds take half of that.
    EXPECT_EQ(vclouds()->getCamerasData()[1].target->getTexture()->getWidth(), 80u);
    EXPECT_EQ(vclouds()->getCamerasData()[0].target->getTexture()->getWidth(), 160u);
    // Unregistered before it is deleted, which must drop this camera's record and leave the other.
    environment()->UnregisterViewport(small);
    window->DeleteViewport(small);
    EXPECT_EQ(vclouds()->getCamerasData().size(), 1u);
    // The camera leaves its node before either of them is destroyed.
    node->detachAllObjects();
    manager->destroyCamera(other);
    manager->destroySceneNode(node);
    Ogre::TextureManager::getSingleton().remove(texture);
  });
}

TEST_F(SkyCloudsTest, ALayerDriftsAlongTheWindAndHoldsStillWhilePaused) {
  onVm([&] {
    noonLookingUp(30);
    environment()->SetWindDirection(Ogre::Vector2(1, 0));
    environment()->SetWindSpeed(1);
    environment()->SetHumidity(40);
    layers()->SetEnabled(true);
    layers()->AddLayer(20, 0.004f, 0.05f, 1, 0.25f, 0.01f);
    // A value that is not a number reaches the program as 0 and draws nothing odd.
    const unsigned int broken = layers()->AddLayer(60, std::nanf(""), 0.05f, 1, std::nanf(""), 0.01f);
    frame(0);
    // The layer with the odd values was drawn in one frame and goes before the first picture is
    // taken, so the patch searched for below belongs to the first layer alone.
    layers()->RemoveLayer(broken);
    frame(0);
    const std::string first = shot("w03_layer_first");
    frame(1);
    EXPECT_TRUE(frameMatches(window, "w03_layer_second"));
    const std::string second = shot("w03_layer_second");
    // A patch from the middle of the first frame, searched for in the second.
    const std::string patch = ::testing::TempDir() + "w03_layer_patch.png";
    // 64 pixels wide at 128 puts the patch in the middle of the 320 across, leaving room to find
    // it on either side.
    run("convert '" + first + "' -crop 64x64+128+60 +repage '" + patch + "'");
    // compare writes its result to the error stream, hence the redirection; the place of the best
    // match stands after an "@".
    const std::string found =
        run("compare -metric RMSE -subimage-search '" + second + "' '" + patch + "' null: 2>&1 | tr -d '\\n'");
    int x = -1, y = -1;
    // From a result ending in "@ 140,61" this reads x = 140 and y = 61. Should no "@" be there,
    // find gives npos, adding one wraps to 0 and the whole text is tried, which fails the
    // assertion with the text shown.
    ASSERT_EQ(std::sscanf(found.substr(found.find('@') + 1).c_str(), "%d,%d", &x, &y), 2) << found;
    // The wind blows toward +x, which this camera sees to the right.
    EXPECT_GT(x, 128 + 2) << found;
    // A few pixels of vertical movement are allowed, since the camera looks up at the layer at an
    // angle.
    EXPECT_NEAR(y, 60, 6) << found;

    environment()->SetPaused(true);
    // The pause is taken over by this frame, so both pictures come from a sky already paused; the
    // full second after it must change nothing.
    frame(0);
    const std::string before = shot("w03_layer_paused_a");
    frame(1);
    const std::string after = shot("w03_layer_paused_b");
    // The AE metric counts the pixels that differ, so "0" means the two pictures are equal in each
    // one.
    EXPECT_EQ(run("compare -metric AE '" + before + "' '" + after + "' null: 2>&1"), "0");
  });
}

TEST_F(SkyCloudsTest, ABoltOfLightningDrawsAConnectedBrightPath) {
  onVm([&] {
    // Aimed at the bolt, which stands above the other frames' view.
    noonLookingUp(55);
    environment()->SetHumidity(60);
    sky()->GetCloudVolumetric()->SetEnabled(true);
    // Enabling sends the kit its usual average time of 0.5, so the longer time below has to be set
    // after this line or it would be overwritten.
    sky()->SetLightningEnable(true);
    // Only the asked-for bolt: the next random one is a minute away.
    vclouds()->getLightningManager()->setAverageLightningApparitionTime(60);
    frame(0);
    const std::string before = shot("w03_lightning_before");
    // The bolt's divisions come from OGRE's random numbers, the C library's: the same every run.
    std::srand(7);
    sky()->AddLightning(Ogre::Vector3(0, 900, -500), Ogre::Vector3::NEGATIVE_UNIT_Y, 300);
    frame(0.05f);
    EXPECT_TRUE(frameMatches(window, "w03_lightning"));
    const std::string during = shot("w03_lightning");
    // After the threshold the picture is black and white, and pieces smaller than 20 pixels are
    // merged away. awk skips the heading, counts the white pieces and keeps the largest area, the
    // fourth field. Adding 0 prints a zero when there were none.
    const auto brightParts = [](const std::string& file) {
      // Pixels above 0.9 of grey, and the number of connected pieces they form with their area.
      return run("convert '" + file + "' -alpha off -colorspace Gray -threshold 90% -define connected-components:verbose=true "
                 "-define connected-components:area-threshold=20 -connected-components 8 null: | "
                 "awk 'NR>1 && $NF==\"gray(255)\" {n++; if ($4>a) a=$4} END {print n+0, a+0}'");
    };
    int pieces = -1, area = -1;
    std::sscanf(brightParts(during).c_str(), "%d %d", &pieces, &area);
    // One large piece, with at most one more beside it, tells a connected bolt from scattered
    // bright dots.
    EXPECT_GE(area, 60) << brightParts(during);
    EXPECT_LE(pieces, 2) << brightParts(during);
    std::sscanf(brightParts(before).c_str(), "%d %d", &pieces, &area);
    // The same view without the bolt has no bright piece, so what was measured above is not the
    // sky or the clouds.
    EXPECT_EQ(pieces, 0) << brightParts(before);
    // The bolt's life is a fifth of a second times the multiplier 2.
    frame(0.5f);
    // The bolt lasts 0.2 * 2 = 0.4 seconds. The picture was taken at 0.05, and the two frames
    // together make 0.55, past its end.
    EXPECT_TRUE(vclouds()->getLightningManager()->getLightnings().empty());
  });
}

}  // namespace
