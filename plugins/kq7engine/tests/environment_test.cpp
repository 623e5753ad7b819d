// A scene's environment on a real render window: its new values and weather, the clock driven by
// frame events, the sky and water switches, viewports registered on one window with the
// environment's listener, destruction with viewports registered, the sun and moon lights (their
// frame skip, colours, directions and the ambient rules, the terrain light) and lit frames of a
// plane at noon, midnight and late afternoon.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include <OgreTerrain.h>

#include "KQ7Astronomy.h"
#include "KQ7Camera.h"
#include "KQ7Entity.h"
#include "KQ7Environment.h"
#include "KQ7Scene.h"
#include "KQ7Sky.h"
#include "KQ7Terrain.h"
#include "KQ7ViewPort.h"
#include "KQ7Water.h"
#include "environment_fixture.h"

namespace {

::testing::AssertionResult near(const Ogre::ColourValue& a, const Ogre::ColourValue& b, float eps = 1e-5f) {
  // Compares the four channels one by one, alpha included, which matters where a colour is scaled.
  // A tolerance of 0 asks for equal values.
  for (int i = 0; i < 4; i++) {
    if (std::fabs(a[i] - b[i]) > eps) {
      return ::testing::AssertionFailure() << "(" << a.r << ", " << a.g << ", " << a.b << ", " << a.a << ") vs ("
                                           << b.r << ", " << b.g << ", " << b.b << ", " << b.a << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult near(const Ogre::Vector3& a, const Ogre::Vector3& b, float eps = 1e-5f) {
  // The distance between the two end points is measured. For directions of length 1 that is close
  // to the angle in radians, so the default allows about 0.00001 radian.
  if (a.distance(b) <= eps) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a << " vs " << b;
}

// Each test gets a window and a scene of its own. The engine is touched inside onVm, in the set-up
// and the tear-down as well as in the tests.
class EnvironmentTest : public EngineTest {
 protected:
  KQ7::SScene* scene = nullptr;
  KQ7::SWindow* window = nullptr;

  // The base comes first, since onVm, root and makeRenderWindow need the engine it starts.
  void SetUp() override {
    EngineTest::SetUp();
    onVm([&] {
      window = makeRenderWindow(160, 120);
      scene = root().CreateScene("env");
    });
  }
  // Undoes SetUp in reverse: the scene, the window, then the engine. A scene that was never made
  // is skipped.
  void TearDown() override {
    onVm([&] {
      if (scene) root().DeleteScene(scene);
      root().DeleteRenderWindow(window);
    });
    EngineTest::TearDown();
  }
  // Asks the scene anew at each call. Clearing the scene replaces its environment, so a pointer
  // kept from before must not be used after that.
  KQ7::SEnvironment* environment() const { return scene->GetEnvironment(); }
  // The sun's direction as the astronomy places it for the environment's clock and place.
  Ogre::Vector3 astronomicalSun() const {
    Ogre::Degree azimuth, altitude;
    // Computed from the environment's present clock and place, without the light, so a light that
    // wasn't updated shows up as a difference. The azimuth and altitude are filled in by the call.
    KQ7::SAstronomy::GetHorizontalSunPosition(environment()->GetUniversalClock()->GetJulianDay(),
                                              environment()->GetLongitude(), environment()->GetLatitude(), azimuth,
                                              altitude);
    // The result points from the ground towards the sun; the light shines the opposite way.
    return KQ7::SSkyLight::MakeDirection(azimuth, altitude);
  }
};

TEST_F(EnvironmentTest, ANewEnvironmentAndItsWeather) {
  onVm([&] {
    KQ7::SEnvironment* env = environment();
    EXPECT_EQ(env->GetName(), "env");
    EXPECT_EQ(env->GetScene(), scene);
    EXPECT_FLOAT_EQ(env->GetLatitude().valueDegrees(), 45);
    EXPECT_FLOAT_EQ(env->GetLongitude().valueDegrees(), 0);
    EXPECT_FLOAT_EQ(env->GetWindSpeed(), 1);
    EXPECT_EQ(env->GetWindDirection(), Ogre::Vector2(1, 0));
    EXPECT_FLOAT_EQ(env->GetHumidity(), 25);
    EXPECT_FLOAT_EQ(env->GetTimeSpeedFactor(), 1);
    EXPECT_FALSE(env->GetPaused());
    EXPECT_FALSE(env->GetEnable());
    EXPECT_FALSE(env->GetSkyEnable());
    EXPECT_FALSE(env->GetWaterEnable());
    const KQ7::SDateTime date = env->GetDateTime();
    // The date is packed into one number, so a single check covers it: 2000, 1, 1 gives 20000101.
    // The time is packed alike, 12:00:00 as 120000.
    EXPECT_EQ(date.year * 10000 + date.month * 100 + date.day, 20000101);
    EXPECT_EQ(date.hour * 10000 + date.minute * 100 + date.second, 120000);
    // The scene's name is part of these names, which keeps the parts of different scenes'
    // environments apart.
    EXPECT_EQ(env->GetSun()->GetName(), "KQ7/Internal/Environment/env/Sun");
    EXPECT_EQ(env->GetMoon()->GetName(), "KQ7/Internal/Environment/env/Moon");
    EXPECT_EQ(env->GetSky()->GetName(), "KQ7/Internal/Environment/env/Sky");
    EXPECT_EQ(env->GetWater()->GetName(), "KQ7/Internal/Environment/env/Water");
    EXPECT_EQ(env->GetSun()->GetOgreLight()->getName(), "KQ7/Internal/Environment/env/Light1/Sun");
    EXPECT_EQ(env->GetMoon()->GetOgreLight()->getName(), "KQ7/Internal/Environment/env/Light2/Moon");
    EXPECT_EQ(env->GetSun()->GetOgreLight()->getParentSceneNode()->getName(), "KQ7/Internal/Environment/env/Sun/Node");
    EXPECT_EQ(env->GetSky()->GetEnvironment(), env);

    // One value below the range, one above it and one inside: humidity is held between 0 and 100
    // and otherwise kept as given.
    const struct {
      float given, stored;
    } humidities[] = {{-5, 0}, {250, 100}, {40.5f, 40.5f}};
    for (const auto& row : humidities) {
      env->SetHumidity(row.given);
      EXPECT_FLOAT_EQ(env->GetHumidity(), row.stored) << row.given;
    }
    env->SetWindDirection(Ogre::Vector2(3, 4));
    EXPECT_FLOAT_EQ(env->GetWindDirection().x, 0.6f);
    EXPECT_FLOAT_EQ(env->GetWindDirection().y, 0.8f);
    // A zero vector has no direction to normalise. It stays zero and is not divided by its length.
    env->SetWindDirection(Ogre::Vector2(0, 0));
    EXPECT_EQ(env->GetWindDirection(), Ogre::Vector2(0, 0));
    // The clock counts in Julian time, so the date read back has been converted twice. A leap day
    // two seconds before midnight would show a lost second as 235957 and a wrong month length as
    // another day.
    env->SetDateTime(KQ7::SDateTime(2024, 2, 29, 23, 59, 58));
    const KQ7::SDateTime leap = env->GetDateTime();
    EXPECT_EQ(leap.year * 10000 + leap.month * 100 + leap.day, 20240229);
    EXPECT_EQ(leap.hour * 10000 + leap.minute * 100 + leap.second, 235958);
    // A clear gives the scene a new environment with the new values.
    scene->clearOgreScene();
    // Read through environment() and not through `env`, which still points to the environment that
    // the clear replaced. The humidity was 40.5 and the year 2024 just before.
    EXPECT_FLOAT_EQ(environment()->GetHumidity(), 25);
    EXPECT_EQ(environment()->GetDateTime().year, 2000);
  });
}

TEST_F(EnvironmentTest, FrameEventsDriveTheClockAndAlwaysTheLights) {
  onVm([&] {
    KQ7::SEnvironment* env = environment();
    // Sixty frames of 1/60 second make one real second, which the factor turns into 60 seconds on
    // the clock.
    env->SetTimeSpeedFactor(60);
    for (int i = 0; i < 60; i++) EXPECT_TRUE(env->frameStarted(frameOf(1.0f / 60)));
    // 2451545.0 is the Julian day of noon on 1 January 2000, and 86400 turns days into seconds.
    // Doubles of that size lie about 0.00004 seconds apart, hence the tolerance of a thousandth.
    EXPECT_NEAR((env->GetUniversalClock()->GetJulianDay() - 2451545.0) * 86400, 60.0, 1e-3);
    // 211813488000 is 2451545 times 86400. The count in seconds has to match far more closely than
    // the count in days: the difference must be 60 to within a few units in the last place.
    EXPECT_DOUBLE_EQ(env->GetUniversalClock()->GetJulianSecond() - 211813488000.0, 60.0);
    const KQ7::SDateTime date = env->GetDateTime();
    EXPECT_EQ(date.hour * 10000 + date.minute * 100 + date.second, 120100);

    // Stopped by a pause or by a factor of 0, the clock stands, but a move of the place still
    // turns the lights at the next frame.
    for (bool pause : {true, false}) {
      // The first round is paused with a factor of 60, the second runs with a factor of 0, so each
      // way of stopping is tried without the other.
      SCOPED_TRACE(pause);
      env->SetPaused(pause);
      env->SetTimeSpeedFactor(pause ? 60.0f : 0.0f);
      const double before = env->GetUniversalClock()->GetJulianDay();
      // The place differs in the two rounds, 30 and then -45 degrees, so the sun has to be moved
      // in both.
      env->SetLongitude(Ogre::Degree(pause ? 30.0f : -45.0f));
      env->frameStarted(frameOf(1.0f));
      // Exact equality is intended: a stopped clock isn't advanced by even a tiny amount.
      EXPECT_EQ(env->GetUniversalClock()->GetJulianDay(), before);
      EXPECT_TRUE(near(env->GetSun()->GetLightDirection(), astronomicalSun()));
    }
  });
}

TEST_F(EnvironmentTest, TheSkyAndTheWaterAreOnOnlyWhileWantedAndTheEnvironmentIsOn) {
  onVm([&] {
    KQ7::SEnvironment* env = environment();
    // GetSkyEnable answers what was asked for, GetSky()->GetEnable() what is in force. With the
    // environment off, the first turns true and the second stays false.
    env->SetSkyEnable(true);
    EXPECT_TRUE(env->GetSkyEnable());
    EXPECT_FALSE(env->GetSky()->GetEnable());
    env->SetEnable(true);
    EXPECT_TRUE(env->GetSky()->GetEnable());
    EXPECT_FALSE(env->GetWater()->GetEnable());
    // The sun and the moon have no wish of their own here: they go on and off with the
    // environment.
    EXPECT_TRUE(env->GetSun()->GetEnable());
    EXPECT_TRUE(env->GetMoon()->GetEnable());
    // Switching the environment off puts the sky out but keeps the wish, so the next
    // SetEnable(true) brings it back without another SetSkyEnable.
    env->SetEnable(false);
    EXPECT_FALSE(env->GetSky()->GetEnable());
    EXPECT_TRUE(env->GetSkyEnable());
    EXPECT_FALSE(env->GetSun()->GetEnable());
    env->SetEnable(true);
    EXPECT_TRUE(env->GetSky()->GetEnable());
    // While the environment is on, a change of the wish takes effect at once.
    env->SetWaterEnable(true);
    EXPECT_TRUE(env->GetWater()->GetEnable());
    env->SetSkyEnable(false);
    EXPECT_FALSE(env->GetSky()->GetEnable());
  });
}

TEST_F(EnvironmentTest, TwoViewportsOnOneWindowShareTheEnvironmentsListener) {
  onVm([&] {
    KQ7::SEnvironment* env = environment();
    KQ7::SViewPort* first = window->CreateViewport(scene->CreateCamera("left"), 0, 0, 0, 0.5f, 1);
    KQ7::SViewPort* second = window->CreateViewport(scene->CreateCamera("right"), 1, 0.5f, 0, 0.5f, 1);
    Ogre::RenderTarget* target = window->GetOgreRenderWindowPointer();
    // The second viewport is registered first, which shows that the lists keep the order of
    // registration and not that of the window.
    env->RegisterViewport(second);
    env->RegisterViewport(first);
    // The listener belongs to the render target and not to the viewport: two viewports on one
    // window still attach it once.
    EXPECT_EQ(TargetListeners::count(target, env), 1);
    EXPECT_EQ(env->GetRegisteredViewports(), (KQ7::SEnvironment::ViewportList{second, first}));
    EXPECT_EQ(env->GetSky()->GetRegisteredViewports(), (KQ7::SEnvironment::ViewportList{second, first}));
    EXPECT_EQ(env->GetWater()->GetRegisteredViewports(), (KQ7::SEnvironment::ViewportList{second, first}));
    EXPECT_TRUE(env->IsRegisteredViewport(first->GetOgreViewPortPointer()));
    // A duplicate raises an error and leaves the list as it was, at two entries.
    EXPECT_EQ(errorText([&] { env->RegisterViewport(first); }),
              "The viewport already exist in the list of associated viewports!");
    EXPECT_EQ(env->GetRegisteredViewports().size(), 2u);
    EXPECT_EQ(errorText([&] { env->GetSky()->RegisterViewport(first); }),
              "The viewport already exist in the list of associated viewports!");
    // The sky is strict about a viewport it doesn't know, and a null one counts as unknown. The
    // environment's own UnregisterViewport lets an unlisted viewport pass, as the repeated call
    // further down shows.
    EXPECT_EQ(errorText([&] { env->GetSky()->UnregisterViewport(nullptr); }),
              "Cannot find the viewport in the list of associated viewports!");

    // A component's listener, once attached, puts the environment's after its own.
    env->_NotifyEnvironmentComponentUnRegisterRenderTarget(first->GetOgreViewPortPointer());
    // The first call takes the environment's listener off although two viewports are registered,
    // and the second attaches it again. Together they move it to the end of the target's
    // listeners.
    EXPECT_EQ(TargetListeners::count(target, env), 0);
    env->_NotifyEnvironmentComponentRegisterRenderTarget(first->GetOgreViewPortPointer());
    EXPECT_EQ(TargetListeners::count(target, env), 1);

    env->UnregisterViewport(second);
    // The other viewport on this window still needs the listener; it goes with the last one, after
    // `first` is taken out.
    EXPECT_EQ(TargetListeners::count(target, env), 1);
    env->UnregisterViewport(second);
    EXPECT_EQ(env->GetRegisteredViewports(), (KQ7::SEnvironment::ViewportList{first}));
    env->UnregisterViewport(first);
    EXPECT_EQ(TargetListeners::count(target, env), 0);
    EXPECT_TRUE(env->GetSky()->GetRegisteredViewports().empty());
    EXPECT_FALSE(env->IsRegisteredViewport(first));
    // The window's re-registration on resize keeps a registered viewport registered.
    env->RegisterViewport(first);
    // The viewport must come through the resize still registered and with one listener, neither
    // lost nor attached twice.
    window->Size(0, 0, 120, 100, 1);
    root().Update();
    EXPECT_TRUE(env->IsRegisteredViewport(first));
    EXPECT_EQ(TargetListeners::count(target, env), 1);
    // Deleting a registered viewport takes it out of the environment.
    window->DeleteViewport(first);
    EXPECT_FALSE(env->IsRegisteredViewport(first));
    EXPECT_EQ(TargetListeners::count(target, env), 0);
    window->DeleteViewport(second);
  });
}

TEST_F(EnvironmentTest, DestroyedWithViewportsRegisteredItLetsGoOfTheWindow) {
  onVm([&] {
    KQ7::SViewPort* first = window->CreateViewport(scene->CreateCamera("left"), 0, 0, 0, 0.5f, 1);
    KQ7::SViewPort* second = window->CreateViewport(scene->CreateCamera("right"), 1, 0.5f, 0, 0.5f, 1);
    KQ7::SEnvironment* old = environment();
    old->RegisterViewport(first);
    old->RegisterViewport(second);
    // With the environment on and a frame drawn, it is destroyed after having been in use and not
    // merely after being set up.
    old->SetEnable(true);
    root().Update();
    scene->clearOgreScene();
    Ogre::RenderTarget* target = window->GetOgreRenderWindowPointer();
    // `old` now points to a destroyed environment. It serves as an address to look for among the
    // listeners and must not be read through.
    EXPECT_EQ(TargetListeners::count(target, old), 0);
    // The viewports outlive the clear, but their registration doesn't pass to the new environment.
    EXPECT_FALSE(environment()->IsRegisteredViewport(first));
    EXPECT_FALSE(logged("Did you call"));
    // A listener left on the window would be called in this frame, on an object that is gone.
    root().Update();
    window->DeleteViewport(first);
    window->DeleteViewport(second);
  });
}

TEST_F(EnvironmentTest, NewSunAndMoon) {
  onVm([&] {
    KQ7::SSun* sun = environment()->GetSun();
    KQ7::SMoon* moon = environment()->GetMoon();
    EXPECT_FALSE(sun->GetEnable());
    EXPECT_TRUE(sun->GetCastShadowEnable());
    // At height 1 the colour is not dimmed, so this reads the base colour itself.
    EXPECT_TRUE(near(sun->GetLightColour(1.0f), Ogre::ColourValue(0.8f, 0.8f, 0.8f, 1)));
    EXPECT_EQ(sun->GetOgreLight()->getType(), Ogre::Light::LT_DIRECTIONAL);
    EXPECT_FLOAT_EQ(sun->GetOgreLight()->getShadowNearClipDistance(), 0.1f);
    EXPECT_FLOAT_EQ(sun->GetOgreLight()->getAttenuationRange(), 100000.0f);
    EXPECT_FALSE(moon->GetEnable());
    EXPECT_FALSE(moon->GetCastShadowEnable());
    EXPECT_TRUE(near(moon->GetLightColour(1.0f), Ogre::ColourValue(0.155f, 0.155f, 0.155f, 1)));
    // The phase stays 0 until a frame has computed it.
    EXPECT_FLOAT_EQ(moon->GetPhase(), 0);
    EXPECT_EQ(moon->GetTextureName(), "SkyX_Moon.png");
    moon->SetTextureName("other.png");
    EXPECT_EQ(moon->GetTextureName(), "other.png");
    // The first frame places both; the moon's phase follows its date (a waning crescent here).
    environment()->frameStarted(frameOf(0));
    // The frame before lasted 0 seconds: it placed the sun and the moon but left the clock at noon
    // on 1 January 2000, the date this phase belongs to.
    EXPECT_NEAR(moon->GetPhase(), 0.633f, 0.001f);
    EXPECT_TRUE(near(sun->GetLightDirection(), astronomicalSun()));
  });
}

TEST_F(EnvironmentTest, AnUnchangedFrameLeavesTheLightAloneAndAMovedPlaceTurnsIt) {
  onVm([&] {
    KQ7::SEnvironment* env = environment();
    KQ7::SSun* sun = env->GetSun();
    // With the clock stopped, the sun can't move by itself between the frames.
    env->SetPaused(true);
    env->frameStarted(frameOf(0.1f));
    Ogre::SceneNode* node = sun->GetOgreLight()->getParentSceneNode();
    const Ogre::Quaternion turned(Ogre::Degree(10), Ogre::Vector3::UNIT_X);
    // A mark set by hand. A frame that recomputed the light would overwrite it, so finding it
    // unchanged shows that the frame skipped the work.
    node->setOrientation(turned);
    env->frameStarted(frameOf(0.1f));
    EXPECT_EQ(node->getOrientation(), turned);
    // One degree of longitude is enough to end the skip, and the direction is then computed again
    // from the new place.
    env->SetLongitude(Ogre::Degree(1));
    env->frameStarted(frameOf(0.1f));
    EXPECT_NE(node->getOrientation(), turned);
    EXPECT_TRUE(near(sun->GetLightDirection(), astronomicalSun()));
    // A new colour is applied at the next frame even where nothing else moved.
    sun->SetLightColour(Ogre::ColourValue(1, 0.5f, 0, 1));
    // The mark is put back after the colour change. It vanishes in the next frame, so a new colour
    // makes the whole light be applied again, its direction included.
    node->setOrientation(turned);
    env->frameStarted(frameOf(0.1f));
    EXPECT_NE(node->getOrientation(), turned);
  });
}

TEST_F(EnvironmentTest, TheLightColourFollowsTheBodysHeight) {
  onVm([&] {
    KQ7::SEnvironment* env = environment();
    KQ7::SSun* sun = env->GetSun();
    const Ogre::ColourValue C(0.8f, 0.8f, 0.8f, 1);
    EXPECT_TRUE(near(sun->GetLightColour(1.0f), C, 0));
    // The height 0.65 falls halfway between two steps of the dimming, 0.85 and 0.9. The expected
    // factor is their mean, 0.875, which makes 0.8 into 0.7.
    EXPECT_TRUE(near(sun->GetLightColour(0.65f), (C * 0.85f + C * 0.9f) * 0.5f));
    // At 12:00 UT on the first day of 2000 the sun stands south at declination -23.03: from that
    // latitude it is at the zenith, from 60 degrees further north at 30 degrees; at midnight below.
    double ra = 0, dec = 0;
    // The declination serves as a latitude below: where the two are equal, the sun passes overhead
    // at noon. The right ascension is filled in too but not used.
    KQ7::SAstronomy::GetEquatorialSunPosition(2451545.0, ra, dec);
    // Noon by the clock at longitude 0 isn't exactly the sun's highest point, so the two day rows
    // need a tolerance. At midnight the light is off altogether and the match is exact.
    const struct {
      float latitude;
      int hour;
      Ogre::ColourValue colour;
      float eps;
    } places[] = {{static_cast<float>(dec), 12, C, 2e-3f},
                  {static_cast<float>(dec) + 60, 12, C * 0.75f, 0.02f},
                  {45, 0, Ogre::ColourValue::Black, 0}};
    for (const auto& row : places) {
      SCOPED_TRACE(row.latitude);
      env->SetLatitude(Ogre::Degree(row.latitude));
      env->SetDateTime(KQ7::SDateTime(2000, 1, 1, row.hour, 0, 0));
      // The latitude and the date take effect on the light at the next frame. A frame of 0 seconds
      // applies them without moving the clock.
      env->frameStarted(frameOf(0));
      EXPECT_TRUE(near(sun->GetOgreLight()->getDiffuseColour(), row.colour, row.eps));
      EXPECT_TRUE(near(sun->GetOgreLight()->getSpecularColour(), row.colour, row.eps));
      EXPECT_TRUE(near(sun->GetLightDirection(), astronomicalSun()));
    }
    sun->SetLightColour(Ogre::ColourValue(1, 0.5f, 0, 1));
    // The factor at 0.75 is 0.9 and it scales alpha too: (1, 0.5, 0, 1) gives (0.9, 0.45, 0, 0.9).
    EXPECT_TRUE(near(sun->GetLightColour(0.75f), Ogre::ColourValue(0.9f, 0.45f, 0, 0.9f)));
    // At height 0 the result is opaque black: Ogre's Black has alpha 1, while scaling the colour
    // by 0 would leave alpha 0.
    EXPECT_TRUE(near(sun->GetLightColour(0.0f), Ogre::ColourValue::Black, 0));

    // These three fix the axes: azimuth 0 is -Z, azimuth 90 is +X and altitude 90 is +Y. Straight
    // up the azimuth no longer matters, hence the arbitrary 123.
    EXPECT_TRUE(near(KQ7::SSkyLight::MakeDirection(Ogre::Degree(0), Ogre::Degree(0)), Ogre::Vector3(0, 0, -1)));
    EXPECT_TRUE(near(KQ7::SSkyLight::MakeDirection(Ogre::Degree(90), Ogre::Degree(0)), Ogre::Vector3(1, 0, 0)));
    EXPECT_TRUE(near(KQ7::SSkyLight::MakeDirection(Ogre::Degree(123), Ogre::Degree(90)), Ogre::Vector3(0, 1, 0)));
    sun->SetLightDirection(Ogre::Vector3(0, 1, 0));
    EXPECT_TRUE(near(sun->GetLightDirection(), Ogre::Vector3(0, 1, 0)));
  });
}

TEST_F(EnvironmentTest, TheShadowCastingSunOnlyBrightensTheAmbientAndGivesItBack) {
  onVm([&] {
    KQ7::SEnvironment* env = environment();
    Ogre::SceneManager* manager = scene->GetOgreScenePointer();
    env->SetEnable(true);
    // A black scene ambient: each recomputation puts black back (0 is not below 0).
    manager->setAmbientLight(Ogre::ColourValue(0.5f, 0.5f, 0.5f));
    env->frameStarted(frameOf(0));
    const Ogre::ColourValue lit = manager->getAmbientLight();
    // The three colour channels alone are compared; alpha is left out.
    EXPECT_EQ(Ogre::Vector3(lit.r, lit.g, lit.b), Ogre::Vector3::ZERO);
    // A grey scene ambient: a light not above 1 would darken it, so it is left alone.
    scene->SetAmbientLight(Ogre::ColourValue(0.2f, 0.2f, 0.2f));
    manager->setAmbientLight(Ogre::ColourValue(0.5f, 0.5f, 0.5f));
    // The move is needed because a frame in which nothing changed would skip the light, and the
    // mark would survive without the ambient rule being tried.
    env->SetLongitude(Ogre::Degree(5));
    env->frameStarted(frameOf(0));
    EXPECT_EQ(manager->getAmbientLight(), Ogre::ColourValue(0.5f, 0.5f, 0.5f));
    // Switching the sun off gives the scene its own ambient colour back.
    env->SetEnable(false);
    // The mark of 0.5 gives way to 0.2, the colour set through the scene, so the scene's own value
    // was remembered apart from the manager's.
    EXPECT_EQ(manager->getAmbientLight(), Ogre::ColourValue(0.2f, 0.2f, 0.2f));
  });
}

TEST_F(EnvironmentTest, TerrainsTakeTheSunsColourAndDirection) {
  onVm([&] {
    KQ7::SEnvironment* env = environment();
    env->SetDateTime(KQ7::SDateTime(2000, 6, 21, 15, 0, 0));
    // The sun is placed before the terrain exists, so the terrain has to fetch the colour and
    // direction when it is updated.
    env->frameStarted(frameOf(0));
    KQ7::STerrain* terrain = scene->CreateTerrain("ground");
    scene->UpdateAllTerrains();
    const Ogre::ColourValue diffuse = env->GetSun()->GetOgreLight()->getDiffuseColour();
    // Makes sure the sun is up; otherwise the next check could pass by comparing black with black.
    EXPECT_GT(diffuse.r, 0.5f);
    EXPECT_TRUE(near(terrain->GetCompositeMapDiffuse(), diffuse));
    // The direction handed over is the one the light shines in, away from the sun.
    const Ogre::SceneNode* node = env->GetSun()->GetOgreLight()->getParentSceneNode();
    // An Ogre light shines along the -Z axis of its node, which is why the Z axis is negated here.
    EXPECT_TRUE(near(-node->_getDerivedOrientation().zAxis(), -astronomicalSun()));
    EXPECT_TRUE(near(terrain->GetGlobalOptions()->getLightMapDirection(), -astronomicalSun()));
    scene->DeleteTerrain(terrain);
  });
}

// The grey mean of a PNG file, by ImageMagick.
double greyMean(const std::string& file) {
  // Needs ImageMagick's `convert` on the path. The shell gets the file name in single quotes, so
  // the name must not contain one. The mean is printed from 0 for black to 1 for white.
  const std::string command = "convert '" + file + "' -colorspace gray -format '%[fx:mean]' info:";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  // The result is -1 if the command can't be started or prints no number. That lies below the
  // lowest bound used, 0.0, so a failed measurement can't pass for a dark picture.
  double mean = -1;
  if (fscanf(pipe, "%lf", &mean) != 1) mean = -1;
  pclose(pipe);
  return mean;
}

TEST_F(EnvironmentTest, ThePlaneIsLitByTheSunOfTheHour) {
  onVm([&] {
    KQ7::SEnvironment* env = environment();
    // Without ambient light the plane's brightness comes from the sun alone, so midnight can be
    // expected to be nearly black.
    scene->SetAmbientLight(Ogre::ColourValue::Black);
    KQ7::SCamera* camera = scene->CreateCamera("eye");
    camera->SetPosition(Ogre::Vector3(0, 10, 2));
    // The camera looks almost straight down, so the usual up vector Y would lie nearly along the
    // line of sight. -Z is given as up instead.
    camera->LookAt(Ogre::Vector3(0, 0, 0), KQ7::SNode::WORLD_TS, Ogre::Vector3::NEGATIVE_UNIT_Z);
    KQ7::SViewPort* viewport = window->CreateViewport(camera, 0, 0, 0, 1, 1);
    KQ7::SEntity* plane = scene->CreatePlane("KQ7/Internal", "ground", KQ7::SPoint<float>(100, 100),
                                             KQ7::SPoint<int>(1, 1), KQ7::SPoint<float>(1, 1));
    plane->getOgreEntityPointer()->setMaterialName("KQ7/Internal/Default", "KQ7/Internal");
    // The default material draws with its first light only: the sun's, the moon shining too.
    env->SetEnable(true);
    env->SetLatitude(Ogre::Degree(45));
    env->SetLongitude(Ogre::Degree(0));
    // The clock stands still, so the sun stays at the hour set below however long the frames take.
    env->SetTimeSpeedFactor(0);
    // The three ranges don't overlap: at most 0.02 at midnight, 0.1 to 0.45 in late afternoon, at
    // least 0.5 at noon. The means alone thus prove the order of brightness, besides the
    // comparison of the pictures.
    const struct {
      int hour;
      double low, high;
      const char* frame;
    } hours[] = {{12, 0.5, 1.0, "w01_sun_noon"}, {0, 0.0, 0.02, "w01_sun_midnight"}, {17, 0.1, 0.45, "w01_sun_evening"}};
    for (const auto& row : hours) {
      SCOPED_TRACE(row.hour);
      env->SetDateTime(KQ7::SDateTime(2000, 6, 21, row.hour, 0, 0));
      for (int i = 0; i < 2; i++) root().Update();
      EXPECT_TRUE(frameMatches(window, row.frame));
      // Measures the picture that the frame comparison leaves in the temporary directory, so it
      // has to come after frameMatches.
      const double mean = greyMean(::testing::TempDir() + row.frame + ".png");
      EXPECT_GE(mean, row.low);
      EXPECT_LE(mean, row.high);
    }
    // The viewport shows a camera of the scene, so it goes before the tear-down deletes that
    // scene.
    window->DeleteViewport(viewport);
  });
}

}  // namespace
