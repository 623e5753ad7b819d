// The environment's sky on real render windows: the kit calls it makes in their order and with
// their values (enabling, disabling, each frame's time multiplier, the lighting mode, the moon
// texture, a stereo viewport, a missing moon material), and its frames: the zenith by day and
// night, the sunset's red, the stars, the moon's phases, high dynamic range into a float texture,
// two scenes with a sky each.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include <OgreHardwarePixelBuffer.h>
#include <OgreTextureManager.h>

#include "CallLog.h"
#include "KQ7Camera.h"
#include "KQ7Environment.h"
#include "KQ7Scene.h"
#include "KQ7Sky.h"
#include "KQ7SkyComponent.h"
#include "KQ7StereoManager.h"
#include "KQ7ViewPort.h"
#include "SkyX.h"
#include "environment_fixture.h"

namespace {

// The mean red, green and blue of a patch of a PNG file, by ImageMagick.
std::array<double, 3> patchMean(const std::string& file, int w, int h, int x, int y) {
  // The crop is written as width, height and offset: 40, 40, 140, 100 becomes "40x40+140+100", a
  // square about the middle (160, 120) of a 320x240 frame.
  const std::string command = "convert '" + file + "' -crop " + std::to_string(w) + "x" + std::to_string(h) + "+" +
                              std::to_string(x) + "+" + std::to_string(y) +
                              " -format '%[fx:mean.r] %[fx:mean.g] %[fx:mean.b]' info:";
  // No real mean is below zero, so -1 in all three marks a command that could not be run or read.
  std::array<double, 3> mean{-1, -1, -1};
  if (FILE* pipe = popen(command.c_str(), "r")) {
    // A partly read result is thrown away whole, so that no mixture of means and -1 gets out.
    if (fscanf(pipe, "%lf %lf %lf", &mean[0], &mean[1], &mean[2]) != 3) mean = {-1, -1, -1};
    pclose(pipe);
  }
  return mean;
}

class SkyTest : public SkyWindowTest {
 protected:
  SkyTest() : SkyWindowTest("sky") {}

  // A viewport over the whole window whose camera looks along the direction.
  void look(const Ogre::Vector3& direction) {
    // The camera and viewport are made by the first call and turned by later ones, so a test may
    // look in several directions without registering a second viewport.
    if (!camera) {
      camera = scene->CreateCamera("eye");
      viewport = window->CreateViewport(camera, 0, 0, 0, 1, 1);
      environment()->RegisterViewport(viewport);
    }
    camera->SetPosition(Ogre::Vector3::ZERO);
    // Within about eight degrees of straight up or down the y axis is nearly parallel to the view
    // and cannot serve as its up.
    const Ogre::Vector3 up = std::abs(direction.y) > 0.99f ? Ogre::Vector3::NEGATIVE_UNIT_Z : Ogre::Vector3::UNIT_Y;
    Ogre::Camera* ogre = camera->GetOgreCameraPointer();
    Ogre::SceneNode* node = ogre->getParentSceneNode();
    // The fixed yaw axis is released first, as it would get in the way of turning straight up;
    // lookAt then takes the shortest turn.
    node->setFixedYawAxis(false);
    // lookAt wants a point and not a direction, so the direction is stretched to 100 units from
    // the origin where the camera stands. The last argument names -z as the side of the node that
    // faces it.
    node->lookAt(direction * 100.0f, Ogre::Node::TS_WORLD, Ogre::Vector3::NEGATIVE_UNIT_Z);
    // Away from the vertical the view is turned a second time with y held as the yaw axis, which
    // takes out the roll the free turn may have left and keeps the horizon level.
    if (std::abs(direction.y) <= 0.99f) {
      node->setFixedYawAxis(true, up);
      node->lookAt(direction * 100.0f, Ogre::Node::TS_WORLD, Ogre::Vector3::NEGATIVE_UNIT_Z);
    }
  }
  // The sky at the date, shown for two frames. The clock is paused, so that the stars' twinkle,
  // which follows the frames' real durations, holds still and the frames repeat.
  void showAt(const KQ7::SDateTime& date) {
    KQ7::SEnvironment* env = environment();
    env->SetTimeSpeedFactor(0);
    env->SetPaused(true);
    env->SetSkyEnable(true);
    env->SetEnable(true);
    // The date comes after enabling, so a sky already running takes it over in the updates below.
    // Calling showAt again with another date is enough to move the sun and the moon.
    env->SetDateTime(date);
    for (int i = 0; i < 2; i++) root().Update();
  }
};

TEST_F(SkyTest, ANewSkyAndItsComponents) {
  onVm([&] {
    KQ7::SSky* s = sky();
    EXPECT_EQ(s->GetAnimationSpeed(), 1.0f);
    EXPECT_EQ(s->GetCloudCeiling(), 100.0f);
    EXPECT_FALSE(s->GetHDREnable());
    EXPECT_FALSE(s->GetLightningEnable());
    // The kit's object appears with enabling, while the components asked for below are there from
    // the start.
    EXPECT_EQ(s->GetSkyX(), nullptr);
    EXPECT_EQ(s->GetComponent(KQ7::SSky::SKY_COMPONENT_CLOUD_LAYERED), s->GetCloudLayered());
    EXPECT_EQ(s->GetComponent(KQ7::SSky::SKY_COMPONENT_CLOUD_LAYERED)->GetType(), 1);
    // GL3Plus has 3D textures.
    ASSERT_NE(s->GetCloudVolumetric(), nullptr);
    EXPECT_EQ(s->GetComponent(KQ7::SSky::SKY_COMPONENT_CLOUD_VOLUMETRIC)->GetType(), 2);
    // The two types are 1 and 2; 3 is the first value past them and must be refused with an
    // exception.
    EXPECT_EQ(errorText([&] { s->GetComponent(static_cast<KQ7::SSky::SkyComponentType>(3)); }),
              "Invalid sky component type requested!");
  });
}

TEST_F(SkyTest, EnablingWithTwoViewportsCallsTheKitInOrderAndDisablingUndoesIt) {
  onVm([&] {
    // The second viewport lies in another window, so the sky has to listen to two render targets.
    KQ7::SWindow* other = makeRenderWindow(64, 48, "second");
    KQ7::SViewPort* first = window->CreateViewport(scene->CreateCamera("left"), 0, 0, 0, 1, 1);
    KQ7::SViewPort* second = other->CreateViewport(scene->CreateCamera("right"), 0, 0, 0, 1, 1);
    KQ7::SEnvironment* env = environment();
    env->RegisterViewport(first);
    env->RegisterViewport(second);
    env->SetTimeSpeedFactor(0.5f);
    env->SetSkyEnable(true);
    // The settings above are made before the log is cleared, which leaves in it the calls of
    // SetEnable alone.
    SkyX::CallLog::clear();
    env->SetEnable(true);
    SkyX::SkyX* skyx = sky()->GetSkyX();
    ASSERT_NE(skyx, nullptr);
    const std::string a = window->GetOgreRenderWindowPointer()->getName();
    const std::string b = other->GetOgreRenderWindowPointer()->getName();
    const std::string manager = scene->GetOgreScenePointer()->getName();
    // The time multiplier is set before create, the listeners are added after it in the order the
    // viewports were registered, and the layers are cleared last. The 5e-05 is 0.0001 * 0.5: on
    // enabling, the factor counts as it is, whereas a frame treats 0.5 like 1.
    EXPECT_EQ(joined(SkyX::CallLog::lines()),
              "SkyX::SkyX " + manager + " controller\n"
              "SkyX::setTimeMultiplier 5e-05\n"
              "VCloudsManager::_updateWindSpeedConfig\n"
              "SkyX::create\n"
              "AtmosphereManager::_update 5.92 6.3311 0.01 0.003075 0.00125 15 0.57 0.54 0.44 -0.991 2 4 false\n"
              "SkyX::setLightingMode 0\n"
              "MeshManager::setRadiusMultiplier 0.8\n"
              "MoonManager::setMoonSize 0.12\n"
              "RenderTarget::addListener " + a + "\n"
              "RenderTarget::addListener " + b + "\n"
              "CloudsManager::removeAll\n");
    EXPECT_EQ(skyx->getMeshManager()->getEntity()->getVisibilityFlags(), 3u);
    // Exactly one listener for each target: a second would have the sky handle the target twice.
    EXPECT_EQ(TargetListeners::count(window->GetOgreRenderWindowPointer(), skyx), 1);
    EXPECT_EQ(TargetListeners::count(other->GetOgreRenderWindowPointer(), skyx), 1);
    root().Update();

    SkyX::CallLog::clear();
    env->SetEnable(false);
    EXPECT_EQ(sky()->GetSkyX(), nullptr);
    std::vector<std::string> lines = SkyX::CallLog::lines();
    // An assertion and not an expectation, since the lines are indexed right after it.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[5], "SkyX::remove");
    // The disabled cloud layers are told to go all the same.
    EXPECT_EQ(lines[4], "CloudsManager::removeAll");
    // The two fixed lines at the end have been checked and are cut off. The other four are sorted,
    // so the test does not depend on which viewport or which kind of call goes first.
    lines.resize(4);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(joined(lines), "RenderTarget::removeListener " + a + "\n"
                             "RenderTarget::removeListener " + b + "\n"
                             "VCloudsManager::unregisterCamera left\n"
                             "VCloudsManager::unregisterCamera right\n");
    // The pointer still names the kit that was removed, so this asks for listeners it may have
    // left behind.
    EXPECT_EQ(TargetListeners::count(window->GetOgreRenderWindowPointer(), skyx), 0);
    EXPECT_EQ(TargetListeners::count(other->GetOgreRenderWindowPointer(), skyx), 0);
    // Nothing of the kit stays in the scene.
    EXPECT_FALSE(scene->GetOgreScenePointer()->hasEntity("SkyX/" + manager + "/Dome"));

    env->SetEnable(true);
    // Enabling again builds a new kit, so the pointer has to be fetched again before counting its
    // listeners.
    skyx = sky()->GetSkyX();
    EXPECT_EQ(TargetListeners::count(window->GetOgreRenderWindowPointer(), skyx), 1);
    EXPECT_EQ(TargetListeners::count(other->GetOgreRenderWindowPointer(), skyx), 1);
    env->SetEnable(false);
    // The viewports go from their own windows while both windows still exist, and the second
    // window goes last.
    window->DeleteViewport(first);
    other->DeleteViewport(second);
    root().DeleteRenderWindow(other);
  });
}

// The stereo manager rebuilds a viewport's eyes when it is registered again: a rebuilt record
// holds eye textures other than the one kept here from before.
TEST_F(SkyTest, AStereoViewportIsTakenOutAroundTheListenerChangeAndPutBack) {
  onVm([&] {
    look(Ogre::Vector3::UNIT_Y);
    viewport->RegisterStereoViewport();
    // The stereo mode has to be on for the viewport to have eye textures to compare.
    window->SetStereoMode(KQ7::StereoManager::SIDE_BY_SIDE);
    const KQ7::StereoManager& stereo = window->GetStereoManager();
    Ogre::Viewport* ogre = viewport->GetOgreViewPortPointer();
    const SkyX::SkyX* lastSky = nullptr;
    // Enabling and disabling run through the same checks; the order matters, as the second pass
    // uses the kit remembered by the first.
    for (bool enable : {true, false}) {
      SCOPED_TRACE(enable);
      ASSERT_NE(stereo.GetViewportData(ogre), nullptr);
      // Holding the pointer keeps the old texture alive, so a new one cannot turn up at the same
      // address and the comparison below is sound.
      const Ogre::TexturePtr before = stereo.GetViewportData(ogre)->leftTexture;
      ASSERT_TRUE(before);
      environment()->SetSkyEnable(true);
      environment()->SetEnable(enable);
      EXPECT_TRUE(viewport->IsStereoViewportRegistered());
      ASSERT_NE(stereo.GetViewportData(ogre), nullptr);
      EXPECT_TRUE(stereo.GetViewportData(ogre)->leftTexture);
      EXPECT_NE(stereo.GetViewportData(ogre)->leftTexture, before);
      // After disabling, the sky has no kit to ask about, so the one from the enabling pass is
      // looked for among the listeners.
      const SkyX::SkyX* skyx = enable ? sky()->GetSkyX() : lastSky;
      EXPECT_EQ(sky()->GetSkyX() != nullptr, enable);
      // Put back, the viewport is drawn through its eyes' textures, and the sky listens there.
      const KQ7::StereoManager::StereoViewportData* data = stereo.GetViewportData(ogre);
      // Both eyes are checked: each has a render target of its own, with one listener while the
      // sky is on and none after.
      for (const Ogre::TexturePtr& eye : {data->leftTexture, data->rightTexture}) {
        ASSERT_TRUE(eye);
        EXPECT_EQ(TargetListeners::count(eye->getBuffer()->getRenderTarget(), skyx), enable ? 1 : 0);
      }
      lastSky = skyx;
      root().Update();
    }
    // The window leaves stereo before the viewport gives up its eyes.
    window->SetStereoMode(KQ7::StereoManager::NONE);
    viewport->UnregisterStereoViewport();
  });
}

TEST_F(SkyTest, EachFrameSetsTheTimeMultiplierFromTheClocksSpeed) {
  onVm([&] {
    KQ7::SEnvironment* env = environment();
    env->SetSkyEnable(true);
    env->SetEnable(true);
    // A frame's multiplier is 0.0001 times the factor, sign included: 60 gives 0.006 and -5 gives
    // -0.0005. A factor of 0.5 counts as 1, and a pause gives 0 whatever the factor is.
    const struct {
      float factor;
      bool paused;
      float multiplier;
    } rows[] = {{1, false, 0.0001f}, {0.5f, false, 0.0001f}, {60, false, 0.006f}, {-5, false, -0.0005f},
                {60, true, 0.0f}};
    for (const auto& row : rows) {
      SCOPED_TRACE(row.factor);
      env->SetTimeSpeedFactor(row.factor);
      env->SetPaused(row.paused);
      SkyX::CallLog::clear();
      env->frameStarted(frameOf(0.25f));
      EXPECT_FLOAT_EQ(sky()->GetSkyX()->getTimeMultiplier(), row.multiplier);
      const auto& lines = SkyX::CallLog::lines();
      // Each frame makes three calls; the first is covered by the multiplier read above, and the
      // other two are compared by name, with the frame's seconds handed on unchanged.
      ASSERT_EQ(lines.size(), 3u);
      EXPECT_EQ(lines[1], "VCloudsManager::_updateWindSpeedConfig");
      EXPECT_EQ(lines[2], "SkyX::update 0.25");
    }
  });
}

TEST_F(SkyTest, TheLightingModeWaitsForTheSkyAndTheMoonTextureIsSetOnce) {
  onVm([&] {
    KQ7::SEnvironment* env = environment();
    env->SetSkyEnable(true);
    // There is no kit yet, so the mode is remembered by the sky and must be passed on when
    // enabling creates it.
    sky()->SetHDREnable(true);
    EXPECT_TRUE(sky()->GetHDREnable());
    SkyX::CallLog::clear();
    env->SetEnable(true);
    // This reference is read again after the log has been cleared below, so it has to go on
    // showing the log's present lines and not a copy of these.
    const auto& lines = SkyX::CallLog::lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "SkyX::setLightingMode 1"), lines.end());
    EXPECT_EQ(sky()->GetSkyX()->getLightingMode(), SkyX::SkyX::LM_HDR);
    // With the kit in place the change goes through at once, without waiting for a frame.
    sky()->SetHDREnable(false);
    EXPECT_EQ(sky()->GetSkyX()->getLightingMode(), SkyX::SkyX::LM_LDR);

    // The moon's material is looked up by name and group, and its first texture unit is where the
    // sky writes the moon's texture name.
    Ogre::MaterialPtr moon = Ogre::MaterialManager::getSingleton().getByName("SkyX_Moon", "SkyX");
    ASSERT_TRUE(moon);
    Ogre::TextureUnitState* unit = moon->getTechnique(0)->getPass(0)->getTextureUnitState(0);
    EXPECT_EQ(unit->getTextureName(), "SkyX_Moon.png");
    env->GetMoon()->SetTextureName("KQ7Test_Moon.png");
    SkyX::CallLog::clear();
    // Two frames after one change, and one call in the log: an unchanged name is not set again.
    env->frameStarted(frameOf(0));
    env->frameStarted(frameOf(0));
    EXPECT_EQ(unit->getTextureName(), "KQ7Test_Moon.png");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "TextureUnitState::setTextureName KQ7Test_Moon.png"), 1);
    // Puts the first name back, which also shows that a second change gets through.
    env->GetMoon()->SetTextureName("SkyX_Moon.png");
    env->frameStarted(frameOf(0));
    EXPECT_EQ(unit->getTextureName(), "SkyX_Moon.png");
  });
}

// Without the shared moon material the new texture name waits, unreported, for a later frame.
TEST_F(SkyTest, AMissingMoonMaterialLeavesTheTextureWithoutReport) {
  onVm([&] {
    KQ7::SEnvironment* env = environment();
    env->SetSkyEnable(true);
    env->SetEnable(true);
    // One frame with the material in place, so that what follows is due to its removal alone.
    env->frameStarted(frameOf(0));
    Ogre::MaterialManager::getSingleton().remove("SkyX_Moon", "SkyX");
    ASSERT_FALSE(Ogre::MaterialManager::getSingleton().getByName("SkyX_Moon", "SkyX"));
    // The log's text is kept to show that the frames below add nothing to it.
    const std::string before = log->text();
    env->GetMoon()->SetTextureName("KQ7Test_Moon.png");
    SkyX::CallLog::clear();
    // Both frames must pass quietly: errorText gives "no exception" when nothing was thrown, and
    // the name still waiting must not fail the second frame either.
    for (int i = 0; i < 2; i++) EXPECT_EQ(errorText([&] { env->frameStarted(frameOf(0)); }), "no exception");
    const auto& lines = SkyX::CallLog::lines();
    // Counts the lines that begin with the unit's name; with no material there is no unit to write
    // to.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.rfind("TextureUnitState", 0) == 0; }),
              0);
    EXPECT_EQ(log->text(), before);
    // A missing material costs the moon its new texture, not the sky its existence.
    EXPECT_NE(sky()->GetSkyX(), nullptr);
  });
}

TEST_F(SkyTest, TheZenithIsBlueByDayAndDarkAtNight) {
  onVm([&] {
    look(Ogre::Vector3::UNIT_Y);
    showAt(KQ7::SDateTime(2000, 6, 21, 12, 0, 0));
    EXPECT_TRUE(frameMatches(window, "w02_zenith_noon"));
    // A square of 40 pixels about the middle of the window, which is the zenith as the camera
    // looks straight up.
    const auto day = patchMean(shot("w02_zenith_noon"), 40, 40, 140, 100);
    showAt(KQ7::SDateTime(2000, 7, 1, 0, 0, 0));
    EXPECT_TRUE(frameMatches(window, "w02_zenith_midnight"));
    const auto night = patchMean(shot("w02_zenith_midnight"), 40, 40, 140, 100);
    const double dayGrey = (day[0] + day[1] + day[2]) / 3, nightGrey = (night[0] + night[1] + night[2]) / 3;
    // A ratio and not fixed levels, so the test allows for small differences in exposure.
    EXPECT_GE(dayGrey, 5 * nightGrey) << dayGrey << " " << nightGrey;
    // Brightness alone would also pass for a white sky, so blue has to lead red by a tenth.
    EXPECT_GE(day[2] - day[0], 0.1) << day[0] << " " << day[2];
  });
}

TEST_F(SkyTest, TheHorizonTowardTheSettingSunIsRedder) {
  onVm([&] {
    const KQ7::SDateTime sunset(2000, 6, 21, 19, 40, 0);
    look(Ogre::Vector3::UNIT_Y);
    showAt(sunset);
    Ogre::Vector3 sun = environment()->GetSun()->GetLightDirection();
    // The direction points toward the sun and has length one, so the arcsine of its y is the
    // height over the horizon: here between -0.5 and 2.5 degrees.
    EXPECT_NEAR(Ogre::Math::ASin(sun.y).valueDegrees(), 1.0, 1.5);
    // Flattened to the horizon, so that turning its sign gives the opposite horizon and both views
    // have the same height.
    sun.y = 0;
    sun.normalise();
    // Raises the view by about ten degrees, the arctangent of 0.17, to put the horizon in the
    // lower part of the picture.
    const Ogre::Vector3 slightlyUp(0, 0.17f, 0);
    // The horizon patch's red-to-blue ratio, seen along the direction.
    const auto redToBlue = [&](const Ogre::Vector3& direction, const std::string& frame) {
      look((direction + slightlyUp).normalisedCopy());
      showAt(sunset);
      // An empty name skips the comparison with a stored frame; the measurements with high dynamic
      // range below use it that way.
      if (!frame.empty()) EXPECT_TRUE(frameMatches(window, frame));
      // The patch lies at rows 160 to 170, below the middle row of 120 and so nearer to the
      // horizon.
      const auto mean = patchMean(shot("w02_horizon"), 20, 10, 120, 160);
      // The floor under blue keeps a black patch from dividing by zero.
      return mean[0] / std::max(mean[2], 1e-3);
    };
    // The exposure's curve brings the brighter, redder patch toward the sun nearer to white.
    const double toward = redToBlue(sun, "w02_horizon_sun"), away = redToBlue(-sun, "w02_horizon_away");
    EXPECT_GE(toward, 1.05 * away) << toward << " " << away;
    // Unexposed, the scattered light itself: these patches stay below one.
    sky()->SetHDREnable(true);
    const double linearToward = redToBlue(sun, ""), linearAway = redToBlue(-sun, "");
    // The margin is wider than the 1.05 above, since no exposure curve flattens the difference
    // here.
    EXPECT_GE(linearToward, 1.3 * linearAway) << linearToward << " " << linearAway;
  });
}

TEST_F(SkyTest, TwoScenesShowTheirOwnSkyInOneWindow) {
  onVm([&] {
    KQ7::SScene* other = root().CreateScene("sky2");
    KQ7::SViewPort* left = window->CreateViewport(scene->CreateCamera("up"), 0, 0, 0, 0.5f, 1);
    KQ7::SViewPort* right = window->CreateViewport(other->CreateCamera("up"), 1, 0.5f, 0, 0.5f, 1);
    // The two scenes differ in their hour, noon and midnight, so a sky shown in the wrong half
    // would change that half's brightness.
    const struct {
      KQ7::SScene* scene;
      KQ7::SViewPort* viewport;
      int hour;
    } rows[] = {{scene, left, 12}, {other, right, 0}};
    for (const auto& row : rows) {
      Ogre::SceneNode* node = row.viewport->GetOgreViewPortPointer()->getCamera()->getParentSceneNode();
      // Released for the same reason as in look(): the camera turns straight up, where a fixed yaw
      // axis gives no usable direction.
      node->setFixedYawAxis(false);
      node->lookAt(Ogre::Vector3(0, 100, 0), Ogre::Node::TS_WORLD, Ogre::Vector3::NEGATIVE_UNIT_Z);
      KQ7::SEnvironment* env = row.scene->GetEnvironment();
      env->SetLatitude(Ogre::Degree(45));
      env->SetTimeSpeedFactor(0);
      // Paused, so that the stars' twinkle holds still and the frame repeats.
      env->SetPaused(true);
      env->RegisterViewport(row.viewport);
      env->SetSkyEnable(true);
      env->SetEnable(true);
      env->SetDateTime(KQ7::SDateTime(2000, 7, 1, row.hour, 0, 0));
    }
    // Each scene must own a kit of its own; with a shared one the second date would replace the
    // first.
    EXPECT_NE(scene->GetEnvironment()->GetSky()->GetSkyX(), other->GetEnvironment()->GetSky()->GetSkyX());
    for (int i = 0; i < 2; i++) root().Update();
    EXPECT_TRUE(frameMatches(window, "w02_two_scenes"));
    const std::string file = shot("w02_two_scenes");
    // The middles of the two halves: 60 + 20 is 80 and 220 + 20 is 240, on the row 120.
    const auto day = patchMean(file, 40, 40, 60, 100);
    const auto night = patchMean(file, 40, 40, 220, 100);
    EXPECT_GE(day[2] - day[0], 0.1) << day[0] << " " << day[2];
    EXPECT_LT(night[2], 0.1);
    // The viewports show cameras of both scenes, so they leave the window before the second scene
    // and its camera are deleted.
    window->DeleteViewport(left);
    window->DeleteViewport(right);
    root().DeleteScene(other);
  });
}

// The window's pixels as grey levels from 0 to 1.
std::vector<float> greyPixels(KQ7::SWindow* window) {
  Ogre::RenderWindow* w = window->GetOgreRenderWindowPointer();
  std::vector<unsigned char> pixels(static_cast<size_t>(w->getWidth()) * w->getHeight() * 4);
  Ogre::PixelBox box(w->getWidth(), w->getHeight(), 1, Ogre::PF_A8B8G8R8, pixels.data());
  w->copyContentsToMemory(Ogre::Box(0, 0, w->getWidth(), w->getHeight()), box, Ogre::RenderTarget::FB_AUTO);
  std::vector<float> grey;
  // 765 is three times 255, so white becomes 1. The fourth byte, alpha, is stepped over.
  for (size_t i = 0; i < pixels.size(); i += 4) grey.push_back((pixels[i] + pixels[i + 1] + pixels[i + 2]) / 765.0f);
  return grey;
}

TEST_F(SkyTest, StarsShowAtNightUnlessTheStarfieldIsOff) {
  onVm([&] {
    look(Ogre::Vector3::UNIT_Y);
    showAt(KQ7::SDateTime(2000, 7, 1, 0, 0, 0));
    std::vector<float> grey = greyPixels(window);
    // Pixels above half grey count as stars.
    const long stars = std::count_if(grey.begin(), grey.end(), [](float g) { return g > 0.5f; });
    std::sort(grey.begin(), grey.end());
    EXPECT_GE(stars, 20);
    // Sorted, the middle element is the median. It has to be dark, which shows that the bright
    // pixels stand out from a night sky and do not come from a sky that is bright all over.
    EXPECT_LT(grey[grey.size() / 2], 0.1f);
    // Switched off on the kit directly. No bright pixel may remain, so the ones counted before
    // were stars.
    sky()->GetSkyX()->setStarfieldEnabled(false);
    root().Update();
    grey = greyPixels(window);
    EXPECT_EQ(std::count_if(grey.begin(), grey.end(), [](float g) { return g > 0.5f; }), 0);
  });
}

TEST_F(SkyTest, TheMoonShowsItsPhase) {
  onVm([&] {
    const struct {
      KQ7::SDateTime date;
      const char* frame;
    } rows[] = {{KQ7::SDateTime(2000, 1, 21, 4, 40, 0), "w02_moon_full"},
                {KQ7::SDateTime(2000, 1, 14, 18, 0, 0), "w02_moon_quarter"}};
    for (const auto& row : rows) {
      SCOPED_TRACE(row.frame);
      // This first pass is for the date: the directions of the moon and the sun are read after it
      // has been taken over, and the camera then turns to the moon.
      look(Ogre::Vector3::UNIT_Y);
      showAt(row.date);
      const Ogre::Vector3 moon = environment()->GetMoon()->GetLightDirection();
      const Ogre::Vector3 sun = environment()->GetSun()->GetLightDirection();
      look(moon);
      showAt(row.date);
      EXPECT_TRUE(frameMatches(window, row.frame));
      const std::string file = shot(row.frame);
      // The disc is the moon size times the dome radius at the dome radius: 0.12 across.
      Ogre::Camera* eye = camera->GetOgreCameraPointer();
      // The width at distance one, divided by the height of the view there and multiplied by the
      // 240 rows. With a field of view of 45 degrees it would be 0.12 / 0.828 * 240, about 35
      // pixels, and half would be 17.
      const float discPixels = 0.12f / (2 * Ogre::Math::Tan(eye->getFOVy() / 2)) * 240;
      const int half = static_cast<int>(discPixels / 2);
      // A square with half the disc's width as its side, centred on the frame, so it stays within
      // the disc.
      const auto centre = patchMean(file, half, half, 160 - half / 2, 120 - half / 2);
      // A full moon has no dark side to compare, so a bright middle is enough and the rest is
      // skipped.
      if (row.frame == std::string("w02_moon_full")) {
        EXPECT_GE((centre[0] + centre[1] + centre[2]) / 3, 0.5);
        continue;
      }
      // The sun's side on the screen, from the moon's centre.
      Ogre::Vector3 across = eye->getViewMatrix() * (sun * 1000.0f) - eye->getViewMatrix() * (moon * 1000.0f);
      // The picture's rows count downward while the view's y points up, hence the turned sign.
      Ogre::Vector2 side(across.x, -across.y);
      side.normalise();
      // A quarter of the disc's width serves both as the patch's side and as its distance from the
      // centre, so the patches sit halfway to the rim, clear of the edge and of the line between
      // light and shadow.
      const int q = half / 2;
      const auto lit = patchMean(file, q, q, static_cast<int>(160 + side.x * q - q / 2.0f),
                                 static_cast<int>(120 + side.y * q - q / 2.0f));
      // The mirror image of the lit patch through the moon's centre.
      const auto dark = patchMean(file, q, q, static_cast<int>(160 - side.x * q - q / 2.0f),
                                  static_cast<int>(120 - side.y * q - q / 2.0f));
      EXPECT_GE(lit[0], 3 * dark[0]) << lit[0] << " " << dark[0];
    }
  });
}

// The brightest red of a floating-point render texture.
float brightestOf(Ogre::RenderTexture* target, int width, int height) {
  std::vector<float> pixels(static_cast<size_t>(width) * height * 4);
  Ogre::PixelBox box(width, height, 1, Ogre::PF_FLOAT32_RGBA, pixels.data());
  target->copyContentsToMemory(Ogre::Box(0, 0, width, height), box, Ogre::RenderTarget::FB_AUTO);
  // Starting from 0, a picture with nothing above black gives 0.
  float brightest = 0;
  for (size_t i = 0; i < pixels.size(); i += 4) brightest = std::max(brightest, pixels[i]);
  return brightest;
}

TEST_F(SkyTest, HighDynamicRangeGoesAboveOneNearTheSun) {
  onVm([&] {
    look(Ogre::Vector3::UNIT_Y);
    showAt(KQ7::SDateTime(2000, 6, 21, 12, 0, 0));
    // The sky has to be shown at its date before the sun can be asked for its direction.
    look(environment()->GetSun()->GetLightDirection());
    // A texture of 16-bit floats can hold values over one, which the window's eight bits cannot.
    Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().createManual(
        "KQ7Test/SkyHDR", "KQ7/Internal", Ogre::TEX_TYPE_2D, 64, 64, 0, Ogre::PF_FLOAT16_RGBA, Ogre::TU_RENDERTARGET);
    Ogre::RenderTexture* target = texture->getBuffer()->getRenderTarget();
    Ogre::Viewport* rtt = target->addViewport(camera->GetOgreCameraPointer());
    rtt->setOverlaysEnabled(false);
    // The viewport is handed to the sky directly and not through the environment, so this test
    // also has to take it back below.
    sky()->AddViewport(rtt);
    for (bool hdr : {true, false}) {
      SCOPED_TRACE(hdr);
      sky()->SetHDREnable(hdr);
      // Draws the window with the new mode; the texture is then drawn explicitly, so both show the
      // same state of the sky.
      root().Update();
      target->update();
      const float brightest = brightestOf(target, 64, 64);
      if (hdr) {
        // The window shows the same sky, its eight bits clamped.
        EXPECT_TRUE(frameMatches(window, "w02_hdr_sun"));
        EXPECT_GT(brightest, 1.0f);
      } else {
        EXPECT_LE(brightest, 1.0f);
      }
    }
    // The sky lets go of the viewport before the target destroys it, and the texture goes last.
    sky()->RemoveViewport(rtt);
    target->removeAllViewports();
    Ogre::TextureManager::getSingleton().remove(texture);
  });
}

}  // namespace
