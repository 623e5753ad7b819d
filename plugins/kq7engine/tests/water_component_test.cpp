// The environment's water component on real render windows: a new component's values and its eight
// effects, building and tearing down the water object with the enable flag and the viewports, each
// frame's colour, time and wind, the sky's parts switched around the water's own passes, the
// effects' parameters across rebuilds, and two environments that each want the one water object.
#include <cmath>
#include <string>
#include <vector>

#include <OgreBillboardSet.h>
#include <OgreEntity.h>

#include "FFT.h"
#include "Hydrax.h"
#include "KQ7Camera.h"
#include "KQ7Environment.h"
#include "KQ7Scene.h"
#include "KQ7Sky.h"
#include "KQ7ViewPort.h"
#include "KQ7Water.h"
#include "KQ7WaterComponent.h"
#include "SkyX.h"
#include "engine_fixture.h"

namespace {

using Water = KQ7::SWater;

// Records, as the water's passes begin, what the sky shows: it listens after the water component.
class SkyProbe : public Hydrax::RttManager::RttListener {
 public:
  explicit SkyProbe(SkyX::SkyX* skyx) : skyx(skyx) {}
  // Appends one sample per pass and leaves the checking to the test. A vector still empty
  // afterwards means that kind of pass never ran, so a test has to look for that before it trusts
  // the samples.
  void preRenderTargetUpdate(const Hydrax::RttManager::RttType& type) override {
    if (type == Hydrax::RttManager::RTT_REFLECTION) starsInReflection.push_back(skyx->isStarfieldEnabled());
    if (type == Hydrax::RttManager::RTT_DEPTH || type == Hydrax::RttManager::RTT_DEPTH_REFLECTION) {
      domeInDepth.push_back(skyx->getMeshManager()->getEntity()->getVisible());
      moonInDepth.push_back(skyx->getMoonManager()->getMoonBillboard()->getVisible());
    }
  }
  // Borrowed, so the sky has to outlive the probe.
  SkyX::SkyX* skyx;
  std::vector<bool> starsInReflection, domeInDepth, moonInDepth;
};

class WaterComponentTest : public EngineTest {
 protected:
  KQ7::SScene* scene = nullptr;
  // The window owns the viewport below. The scene owns the camera that the viewport looks through.
  KQ7::SWindow* window = nullptr;
  KQ7::SViewPort* viewport = nullptr;

  // Leaves the environment with no viewport registered and neither flag set, so each test chooses
  // when and in what order the water comes up. The camera stands 10 units above the water's
  // default position at the origin.
  void SetUp() override {
    EngineTest::SetUp();
    onVm([&] {
      window = makeRenderWindow(96, 72);
      scene = root().CreateScene("water");
      KQ7::SCamera* camera = scene->CreateCamera("eye");
      camera->SetPosition(Ogre::Vector3(0, 10, 0));
      viewport = window->CreateViewport(camera, 0, 0, 0, 1, 1);
      // The clock answers with the same value every time, so the frames drawn by root().Update()
      // do not depend on how fast the machine runs.
      scene->SetFrameClock([](bool) { return 33333; });
    });
  }
  // The scene goes first, while the window and the viewport that its environment may still have
  // registered are alive. The null check covers a SetUp that stopped before the scene was made.
  void TearDown() override {
    onVm([&] {
      if (scene) root().DeleteScene(scene);
      root().DeleteRenderWindow(window);
    });
    EngineTest::TearDown();
  }
  KQ7::SEnvironment* environment() const { return scene->GetEnvironment(); }
  Water* water() const { return environment()->GetWater(); }
  // Asks the component afresh on each call, because the object is destroyed and rebuilt as flags
  // and viewports change. It is null while no water is built, so tests check it before they go
  // through it, and a pointer kept across a rebuild is stale.
  Hydrax::Hydrax* hydrax() const { return water()->GetHydrax(); }
  // The environment on with its water, drawing into the window's viewport.
  void switchOn() {
    // With both flags set first, it is the viewport's registration that builds the water.
    environment()->SetWaterEnable(true);
    environment()->SetEnable(true);
    environment()->RegisterViewport(viewport);
  }
  // The direction points from the scene toward the sun, and its length does not matter because it
  // is normalised here. After that its y is the sun's height: 1 overhead, 0 on the horizon,
  // negative below it.
  void sunToward(const Ogre::Vector3& direction) {
    environment()->GetSun()->SetLightDirection(direction.normalisedCopy());
  }
  // Compares red, green and blue with the wanted colour times the factor. Alpha is left out
  // because Hydrax holds the water colour as a three-part vector.
  static void expectColour(const Ogre::Vector3& got, const Ogre::ColourValue& want, float factor) {
    EXPECT_NEAR(got.x, want.r * factor, 1e-5f);
    EXPECT_NEAR(got.y, want.g * factor, 1e-5f);
    EXPECT_NEAR(got.z, want.b * factor, 1e-5f);
  }
};

TEST_F(WaterComponentTest, ANewComponentHoldsItsDefaultsAndEightEnabledEffects) {
  onVm([&] {
    Water* w = water();
    EXPECT_EQ(w->GetHydrax(), nullptr);
    EXPECT_FALSE(w->GetEnable());
    EXPECT_EQ(w->GetGeometryType(), Water::WATER_GEOMETRY_INFINITE_PLANE);
    EXPECT_EQ(w->GetInfinitePlaneComplexity(), 256.0f);
    EXPECT_FLOAT_EQ(w->GetInfinitePlaneStrength(), 0.35f);
    EXPECT_FLOAT_EQ(w->GetInfinitePlaneElevation(), 1.0f);
    EXPECT_FLOAT_EQ(w->GetInfinitePlaneChoppyStrength(), 0.0375f);
    EXPECT_EQ(w->GetAnimationSpeed(), 1.0f);
    EXPECT_EQ(w->GetPosition(), Ogre::Vector3::ZERO);
    EXPECT_EQ(w->GetColor(), Ogre::ColourValue(0.025f, 0.2f, 0.35f, 1.0f));
    const Hydrax::Noise::Perlin::Options perlin = w->GetPerlinOptions();
    EXPECT_EQ(perlin.Octaves, 8);
    EXPECT_FLOAT_EQ(perlin.Scale, 0.85f);
    EXPECT_FLOAT_EQ(perlin.GPU_Strength, 0.2f);
    const Hydrax::Noise::FFT::Options fft = w->GetFFTOptions();
    EXPECT_EQ(fft.Resolution, 128);
    EXPECT_EQ(fft.WindDirection, Ogre::Vector2(4, 5));
    EXPECT_FLOAT_EQ(fft.AnimationSpeed, 0.1f);
    // The types run from 1 to 8 and each owns one bit, shifted by the type less one: type 1 has
    // bit 1, type 4 has bit 8 and type 8 has bit 128.
    for (int type = 1; type <= 8; type++) {
      Water::WaterComponent* component = w->GetComponent(static_cast<Water::WaterComponentType>(type));
      ASSERT_NE(component, nullptr);
      EXPECT_EQ(component->GetType(), type);
      EXPECT_EQ(component->GetBit(), 1u << (type - 1));
      EXPECT_TRUE(component->GetEnabled()) << type;
    }
    // The values just outside each end of the range must raise an error rather than return null.
    for (int type : {0, 9}) {
      EXPECT_EQ(errorText([&] { w->GetComponent(static_cast<Water::WaterComponentType>(type)); }),
                "Invalid water component type requested!");
    }
    // The complexity is cut down to a whole number, not rounded: 99.9 gives 99, where rounding
    // would give 100.
    w->SetInfinitePlaneComplexity(99.9f);
    EXPECT_EQ(w->GetInfinitePlaneComplexity(), 99.0f);

    Water::WaterComponentSun* sun = w->GetSun();
    EXPECT_EQ(sun->GetPosition(), Ogre::Vector3(0, 10000, 0));
    EXPECT_EQ(sun->GetStrength(), 1.75f);
    EXPECT_EQ(sun->GetArea(), 1500.0f);
    EXPECT_EQ(sun->GetColor(), Ogre::ColourValue(1.0f, 0.9f, 0.6f, 1.0f));
    EXPECT_EQ(w->GetFoam()->GetMaxDistance(), 7.5e7f);
    EXPECT_EQ(w->GetFoam()->GetScale(), 0.075f);
    EXPECT_EQ(w->GetFoam()->GetStart(), 0.0f);
    EXPECT_EQ(w->GetFoam()->GetTransparency(), 1.0f);
    EXPECT_EQ(w->GetDepth()->GetDepthLimit(), 9.0f);
    EXPECT_EQ(w->GetDepth()->GetDistanceLimit(), 9.0f);
    EXPECT_EQ(w->GetSmooth()->GetPower(), 5.0f);
    EXPECT_EQ(w->GetCaustics()->GetScale(), 2.35f);
    EXPECT_EQ(w->GetCaustics()->GetPower(), 5.0f);
    EXPECT_EQ(w->GetCaustics()->GetEnd(), 0.55f);
    Water::WaterComponentGodRays* rays = w->GetGodRays();
    EXPECT_EQ(rays->GetExposure(), Ogre::Vector3(0.76f, 12.46f, 12.29f));
    EXPECT_EQ(rays->GetIntensity(), 0.015f);
    EXPECT_EQ(rays->GetSpeed(), 1.0f);
    EXPECT_EQ(rays->GetNumberOfRays(), 100);
    EXPECT_EQ(rays->GetRaysSize(), 0.0254f);
    EXPECT_TRUE(rays->GetRaysIntersectionEnable());
  });
}

TEST_F(WaterComponentTest, TheWaterIsBuiltWithTheFlagAndAViewportInEitherOrderAndGoesWithEither) {
  onVm([&] {
    environment()->SetWaterEnable(true);
    environment()->SetEnable(true);
    // Both flags are on, yet there is nothing to draw into, so no water exists until the viewport
    // arrives.
    EXPECT_EQ(hydrax(), nullptr);
    environment()->RegisterViewport(viewport);
    ASSERT_NE(hydrax(), nullptr);
    EXPECT_TRUE(hydrax()->isCreated());
    EXPECT_EQ(hydrax()->getComponents(), Hydrax::HYDRAX_COMPONENTS_ALL);
    // The mask of the water's own texture passes and the flags of its mesh share no bit (2 & 1 is
    // 0), so Ogre leaves the water surface out of the textures that are made for it.
    EXPECT_EQ(hydrax()->getRttVisibilityMask(), 2u);
    EXPECT_EQ(hydrax()->getMesh()->getEntity()->getVisibilityFlags(), 1u);
    // Half the wave strength plus a margin of 0.02, here 0.35 * 0.5 + 0.02 = 0.195. The sum is
    // done in double and narrowed at the end.
    EXPECT_FLOAT_EQ(hydrax()->getPlanesError(), static_cast<float>(0.35f * 0.5 + static_cast<double>(0.02f)));
    EXPECT_EQ(hydrax()->getUnderwaterCameraSwitchDelta(), 0.0f);
    EXPECT_FLOAT_EQ(hydrax()->getGlobalTransparency(), 0.05f);
    EXPECT_EQ(hydrax()->getModule()->getName(), "ProjectedGridVertex");
    EXPECT_EQ(hydrax()->getModule()->getNoise()->getName(), "Perlin");
    root().Update();
    // Clearing the flag destroys the water but leaves the viewport registered, which is why
    // setting the flag again builds it at once without a second registration.
    environment()->SetWaterEnable(false);
    EXPECT_EQ(hydrax(), nullptr);
    EXPECT_FALSE(water()->GetEnable());
    environment()->SetWaterEnable(true);
    ASSERT_NE(hydrax(), nullptr);
    environment()->UnregisterViewport(viewport);
    EXPECT_EQ(hydrax(), nullptr);
    // Enabled again without a viewport, the water waits for one.
    environment()->SetWaterEnable(false);
    environment()->SetWaterEnable(true);
    EXPECT_EQ(hydrax(), nullptr);
    environment()->RegisterViewport(viewport);
    EXPECT_NE(hydrax(), nullptr);
    root().Update();
  });
}

TEST_F(WaterComponentTest, TheWaterColourFollowsTheSunsHeight) {
  onVm([&] {
    switchOn();
    // Read once, before any scaling. Each case starts from this base, so a factor that compounded
    // from frame to frame would show: the third case would come out at 0.4 * 0.4 = 0.16 instead of
    // 0.4.
    const Ogre::ColourValue colour = water()->GetColor();
    // The factor rests at 0.4 with the sun on or below the horizon and reaches 1 overhead. In
    // between it is no straight line from one to the other, which would give 0.73 at height 0.55
    // where 0.5625 is wanted. The last x makes that vector unit length, so normalising leaves its
    // height at 0.55.
    const struct {
      Ogre::Vector3 towardSun;
      float factor;
    } cases[] = {
        {{0, 1, 0}, 1.0f}, {{1, 0, 0}, 0.4f}, {{1, -1, 0}, 0.4f}, {{std::sqrt(1 - 0.55f * 0.55f), 0.55f, 0}, 0.5625f}};
    for (const auto& c : cases) {
      sunToward(c.towardSun);
      // A step of zero is enough, since the colour depends on the sun's height and not on elapsed
      // time.
      water()->Update(0.0f);
      expectColour(hydrax()->getWaterColor(), colour, c.factor);
    }
    // A new colour reaches the water at the next frame.
    water()->SetColor(Ogre::ColourValue(0.5f, 0.4f, 0.2f, 1.0f));
    sunToward({0, 1, 0});
    water()->Update(0.0f);
    expectColour(hydrax()->getWaterColor(), Ogre::ColourValue(0.5f, 0.4f, 0.2f, 1.0f), 1.0f);
  });
}

TEST_F(WaterComponentTest, ThePauseStopsTheAnimationAndTheWindReachesTheNoiseOptionsOnChange) {
  onVm([&] {
    switchOn();
    water()->SetAnimationSpeed(2.5f);
    // The pause only brings Hydrax's time multiplier to zero. The component keeps its speed of
    // 2.5, which is what the first update after the pause puts back.
    environment()->SetPaused(true);
    water()->Update(0.01f);
    EXPECT_EQ(hydrax()->getTimeMultiplier(), 0.0f);
    environment()->SetPaused(false);
    water()->Update(0.01f);
    EXPECT_EQ(hydrax()->getTimeMultiplier(), 2.5f);
    EXPECT_EQ(water()->GetAnimationSpeed(), 2.5f);

    // The first frame with the water already took the default wind.
    EXPECT_EQ(water()->GetFFTOptions().WindDirection, Ogre::Vector2(1, 0));
    // The wind vector carries the speed as its length: the direction (1, 0) at speed 2 becomes (2,
    // 0).
    environment()->SetWindSpeed(2.0f);
    water()->Update(0.01f);
    EXPECT_EQ(water()->GetFFTOptions().WindDirection, Ogre::Vector2(2, 0));
    // An unchanged wind leaves options set meanwhile alone.
    Hydrax::Noise::FFT::Options options = water()->GetFFTOptions();
    // A value the wind would never give here. If each update pushed the wind regardless, the next
    // one would turn it back into (2, 0).
    options.WindDirection = Ogre::Vector2(7, 7);
    water()->SetFFTOptions(options);
    water()->Update(0.01f);
    EXPECT_EQ(water()->GetFFTOptions().WindDirection, Ogre::Vector2(7, 7));
  });
}

TEST_F(WaterComponentTest, ASecondViewportTakesTheWaterAndTheFirstsDepartureLeavesIt) {
  onVm([&] {
    switchOn();
    KQ7::SWindow* other = makeRenderWindow(64, 48, "second");
    KQ7::SViewPort* second = other->CreateViewport(scene->CreateCamera("other"), 0, 0, 0, 1, 1);
    environment()->RegisterViewport(second);
    ASSERT_NE(hydrax(), nullptr);
    // The water draws into one viewport at a time, and the one registered last takes over from the
    // first.
    ASSERT_EQ(hydrax()->getViewports().size(), 1u);
    EXPECT_EQ(hydrax()->getViewports()[0], second->GetOgreViewPortPointer());
    // Kept to show by its address that removing the viewport the water no longer uses does not
    // rebuild it.
    Hydrax::Hydrax* built = hydrax();
    environment()->UnregisterViewport(viewport);
    EXPECT_EQ(hydrax(), built);
    root().Update();
    environment()->UnregisterViewport(second);
    EXPECT_EQ(hydrax(), nullptr);
    // TearDown knows only the fixture's own window, so this one is removed here, after the
    // environment has let go of its viewport.
    other->DeleteViewport(second);
    root().DeleteRenderWindow(other);
  });
}

TEST_F(WaterComponentTest, ARebuildKeepsEverySettingAndParametersSetWithoutWaterArePushedAtTheBuild) {
  onVm([&] {
    Water* w = water();
    // No water exists yet, so these setters have only the component to write to. The values differ
    // from the defaults, so a build that ignored them would be noticed.
    w->SetColor(Ogre::ColourValue(0.1f, 0.2f, 0.3f, 1.0f));
    w->SetPosition(Ogre::Vector3(1, -2, 3));
    w->SetAnimationSpeed(0.5f);
    w->SetInfinitePlaneStrength(0.7f);
    Hydrax::Noise::Perlin::Options perlin = w->GetPerlinOptions();
    perlin.Octaves = 5;
    w->SetPerlinOptions(perlin);
    w->GetFoam()->SetScale(0.5f);
    w->GetSun()->SetArea(900.0f);
    w->GetGodRays()->SetNumberOfRays(40);
    w->GetCaustics()->SetParameters(1.0f, 2.0f, 0.3f);
    // Stored only.
    EXPECT_EQ(w->GetFoam()->GetScale(), 0.5f);
    switchOn();
    // The first round checks the build from stored values. The second checks the rebuild after the
    // water was destroyed, where a setting that lived only in the Hydrax object would be lost.
    for (int round = 0; round < 2; round++) {
      ASSERT_NE(hydrax(), nullptr);
      EXPECT_EQ(hydrax()->getFoamScale(), 0.5f);
      EXPECT_EQ(hydrax()->getSunArea(), 900.0f);
      EXPECT_EQ(hydrax()->getGodRaysManager()->getNumberOfRays(), 40);
      EXPECT_EQ(hydrax()->getCausticsScale(), 1.0f);
      EXPECT_EQ(hydrax()->getCausticsEnd(), 0.3f);
      EXPECT_EQ(hydrax()->getPosition(), Ogre::Vector3(1, -2, 3));
      // Follows the new strength: 0.7 * 0.5 + 0.02 = 0.37.
      EXPECT_FLOAT_EQ(hydrax()->getPlanesError(), 0.37f);
      EXPECT_EQ(w->GetAnimationSpeed(), 0.5f);
      EXPECT_EQ(w->GetPerlinOptions().Octaves, 5);
      EXPECT_EQ(w->GetColor(), Ogre::ColourValue(0.1f, 0.2f, 0.3f, 1.0f));
      EXPECT_FLOAT_EQ(w->GetInfinitePlaneStrength(), 0.7f);
      root().Update();
      environment()->SetWaterEnable(false);
      EXPECT_EQ(hydrax(), nullptr);
      environment()->SetWaterEnable(true);
    }
  });
}

TEST_F(WaterComponentTest, EffectsSwitchTheirBitsAndTheirDependents) {
  onVm([&] {
    switchOn();
    Water* w = water();
    // Smooth shore, caustics and underwater god rays all need depth in Hydrax, so their bits go
    // with it. The component's own enabled flags are separate from those bits.
    w->GetDepth()->SetEnabled(false);
    const uint32_t withoutDepth = Hydrax::HYDRAX_COMPONENTS_ALL &
                                  ~(Hydrax::HYDRAX_COMPONENT_DEPTH | Hydrax::HYDRAX_COMPONENT_SMOOTH |
                                    Hydrax::HYDRAX_COMPONENT_CAUSTICS | Hydrax::HYDRAX_COMPONENT_UNDERWATER_GODRAYS);
    EXPECT_EQ(hydrax()->getComponents(), withoutDepth);
    // The smooth shore and the caustics stay wanted and come back with depth.
    EXPECT_TRUE(w->GetSmooth()->GetEnabled());
    w->GetDepth()->SetEnabled(true);
    EXPECT_EQ(hydrax()->getComponents() & (Hydrax::HYDRAX_COMPONENT_SMOOTH | Hydrax::HYDRAX_COMPONENT_CAUSTICS),
              Hydrax::HYDRAX_COMPONENT_SMOOTH | Hydrax::HYDRAX_COMPONENT_CAUSTICS);
    // The current value again applies nothing, not even the stored parameters.
    hydrax()->setFoamScale(0.9f);
    w->GetFoam()->SetEnabled(true);
    EXPECT_EQ(hydrax()->getFoamScale(), 0.9f);
    // A setter pushes its one value, enabled or not.
    w->GetFoam()->SetEnabled(false);
    EXPECT_EQ(hydrax()->getComponents() & Hydrax::HYDRAX_COMPONENT_FOAM, 0u);
    w->GetFoam()->SetStart(0.25f);
    EXPECT_EQ(hydrax()->getFoamStart(), 0.25f);
    // While water exists the component reports the 0.9 that was written straight to Hydrax, not
    // its earlier 0.075.
    EXPECT_EQ(w->GetFoam()->GetScale(), 0.9f);
    root().Update();
  });
}

TEST_F(WaterComponentTest, TheSunEffectFollowsTheEnvironmentsSunAndGoesBlackBelowTheHorizon) {
  onVm([&] {
    switchOn();
    sunToward({0, 1, 1});
    water()->Update(0.0f);
    const Ogre::ColourValue light = environment()->GetSun()->GetLightColour(1.0f);
    // The sun is placed 10000 units along its direction, so (0, 1, 1) ends up near (0, 7071,
    // 7071).
    EXPECT_TRUE(hydrax()->getSunPosition().positionEquals(Ogre::Vector3(0, 1, 1).normalisedCopy() * 10000.0f, 0.01f));
    EXPECT_EQ(hydrax()->getSunColor(), Ogre::Vector3(light.r, light.g, light.b));
    // Normalised, the two low suns stand at heights of about -0.0797 and -0.0599. The switch to
    // black lies between them, so a sun slightly under the horizon still colours the water.
    sunToward({1, -0.08f, 0});
    water()->Update(0.0f);
    EXPECT_EQ(hydrax()->getSunColor(), Ogre::Vector3::ZERO);
    sunToward({1, -0.06f, 0});
    water()->Update(0.0f);
    EXPECT_NE(hydrax()->getSunColor(), Ogre::Vector3::ZERO);
  });
}

TEST_F(WaterComponentTest, TheStarsLeaveTheReflectionAndTheDomeAndMoonTheDepthPasses) {
  onVm([&] {
    environment()->SetSkyEnable(true);
    switchOn();
    SkyX::SkyX* skyx = environment()->GetSky()->GetSkyX();
    ASSERT_NE(skyx, nullptr);
    // The window's first frame fits its viewports, which registers them anew: the water is rebuilt.
    root().Update();
    ASSERT_NE(hydrax(), nullptr);
    // Looking down at the water, so that its passes are drawn.
    viewport->GetOgreViewPortPointer()->getCamera()->getParentSceneNode()->pitch(Ogre::Degree(-30));
    // Added only after the rebuild above, because the listener belongs to the manager of one
    // Hydrax object and would be lost with it.
    SkyProbe probe(skyx);
    hydrax()->getRttManager()->addRttListener(&probe);
    root().Update();
    // The false keeps Hydrax from deleting the probe, which lives on the stack.
    hydrax()->getRttManager()->removeRttListener(&probe, false);
    // Without this the loop below would pass on an empty list. The later check on the dome covers
    // the moon too, as both are recorded together.
    ASSERT_FALSE(probe.starsInReflection.empty());
    for (bool on : probe.starsInReflection) EXPECT_FALSE(on);
    ASSERT_FALSE(probe.domeInDepth.empty());
    for (bool shown : probe.domeInDepth) EXPECT_FALSE(shown);
    for (bool shown : probe.moonInDepth) EXPECT_FALSE(shown);
    // What the passes switched off has to be back once the frame is over, or the main view would
    // lose it as well.
    EXPECT_TRUE(skyx->isStarfieldEnabled());
    EXPECT_TRUE(skyx->getMeshManager()->getEntity()->getVisible());
    EXPECT_TRUE(skyx->getMoonManager()->getMoonBillboard()->getVisible());
  });
}

TEST_F(WaterComponentTest, ASecondEnvironmentsWaterWaitsForTheFirstsToGo) {
  onVm([&] {
    switchOn();
    KQ7::SScene* other = root().CreateScene("other");
    KQ7::SWindow* otherWindow = makeRenderWindow(64, 48, "second");
    KQ7::SViewPort* otherViewport = otherWindow->CreateViewport(other->CreateCamera("eye"), 0, 0, 0, 1, 1);
    KQ7::SEnvironment* second = other->GetEnvironment();
    second->SetWaterEnable(true);
    second->SetEnable(true);
    second->RegisterViewport(otherViewport);
    // The failed build is reported in the log and not thrown, and the first environment's water
    // goes on drawing.
    EXPECT_EQ(second->GetWater()->GetHydrax(), nullptr);
    EXPECT_TRUE(logged("SWater: water not built: "));
    EXPECT_TRUE(logged("Only one water object can exist at a time"));
    ASSERT_NE(hydrax(), nullptr);
    root().Update();
    EXPECT_TRUE(hydrax()->isCreated());
    environment()->SetWaterEnable(false);
    // Nothing tells the second environment that the place is free. It tries again only when its
    // own flag goes off and on.
    EXPECT_EQ(second->GetWater()->GetHydrax(), nullptr);
    second->SetWaterEnable(false);
    second->SetWaterEnable(true);
    ASSERT_NE(second->GetWater()->GetHydrax(), nullptr);
    root().Update();
    root().DeleteScene(other);
    root().DeleteRenderWindow(otherWindow);
  });
}

TEST_F(WaterComponentTest, ANewGeometryGetsAFreshNoiseOfTheCurrentKind) {
  onVm([&] {
    switchOn();
    root().Update();
    Water* w = water();
    // Only the address is compared later, since the noise may be gone once the geometry changes.
    const Hydrax::Noise::Noise* before = hydrax()->getModule()->getNoise();
    w->SetGeometryTypeFinitePlane(40, 30);
    EXPECT_EQ(w->GetGeometryType(), Water::WATER_GEOMETRY_FINITE_PLANE);
    EXPECT_EQ(hydrax()->getModule()->getName(), "SimpleGridVertex");
    EXPECT_EQ(hydrax()->getModule()->getNoise()->getName(), "Perlin");
    EXPECT_NE(hydrax()->getModule()->getNoise(), before);
    root().Update();
    w->SetGeometryTypeRadialPlane(50.0f);
    EXPECT_EQ(w->GetGeometryType(), Water::WATER_GEOMETRY_RADIAL_PLANE);
    root().Update();
    w->SetGeometryTypeInfinitePlane();
    EXPECT_EQ(w->GetGeometryType(), Water::WATER_GEOMETRY_INFINITE_PLANE);
    EXPECT_EQ(hydrax()->getModule()->getNoise()->getName(), "Perlin");
    root().Update();
    // A rebuild keeps the kind chosen last.
    w->SetGeometryTypeFinitePlane(20, 20);
    environment()->SetWaterEnable(false);
    environment()->SetWaterEnable(true);
    EXPECT_EQ(w->GetGeometryType(), Water::WATER_GEOMETRY_FINITE_PLANE);
    EXPECT_EQ(hydrax()->getModule()->getName(), "SimpleGridVertex");
    root().Update();
  });
}

TEST_F(WaterComponentTest, EnabledWithAViewportAFrameAndDisabled) {
  onVm([&] {
    switchOn();
    ASSERT_NE(hydrax(), nullptr);
    root().Update();
    // Switching off the whole environment destroys the water too, with the water's own flag still
    // set and the viewport still registered.
    environment()->SetEnable(false);
    EXPECT_EQ(hydrax(), nullptr);
  });
}

}  // namespace
