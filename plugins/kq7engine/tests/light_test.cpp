// The light node: its attenuation rules per type, the power-scale floor, its own shadow far
// distance against the scene's, the rectangle type, its bounding boxes and the rules of its
// volumetric shaft, against a shaft that records what the light feeds it.
#include <cmath>
#include <limits>
#include <vector>

#include "KQ7Light.h"
#include "KQ7Scene.h"
#include "engine_fixture.h"

namespace {

// What the light asked of its shafts, in order.
struct ShaftLog {
  // The number of live shafts is made minus deleted, which is how the tests tell a replaced shaft
  // from a leaked one.
  int made = 0;
  int deleted = 0;
  // Each setter overwrites these, so they hold the last value fed by whichever shaft was told
  // last, not a history.
  float fov = 0, nearClip = 0, farClip = 0;
  Ogre::ColourValue colour;
  Ogre::Vector4 attenuation;
};

// Stands in for the real shaft. It draws nothing and writes each call straight to the log, so the
// values can still be read after the light has deleted the shaft.
class RecordingShaft : public KQ7::SLightShaft {
 public:
  // The parameter hides the member of the same name: the initialiser copies the pointer into the
  // member, and the body counts through the parameter.
  explicit RecordingShaft(ShaftLog* log) : log(log) { log->made++; }
  ~RecordingShaft() override { log->deleted++; }
  void SetLightFov(Ogre::Radian fov) override { log->fov = fov.valueRadians(); }
  void SetLightClipping(float nearDistance, float farDistance) override {
    log->nearClip = nearDistance;
    log->farClip = farDistance;
  }
  void SetColor(const Ogre::ColourValue& colour) override { log->colour = colour; }
  void SetAttenuation(float r, float c, float l, float q) override { log->attenuation = Ogre::Vector4(r, c, l, q); }

 private:
  // Borrowed from the fixture, which must outlive every shaft; TearDown deletes the scene while
  // the log still exists.
  ShaftLog* log;
};

class LightTest : public EngineTest {
 protected:
  KQ7::SScene* scene = nullptr;
  ShaftLog shafts;
  void SetUp() override {
    EngineTest::SetUp();
    // Installed before the scene exists, so that no light can make a shaft by another route. The
    // lambda captures the fixture, so it must not stay registered after the test.
    KQ7::SLightShaft::SetFactory(
        [this](KQ7::SNode*, float, float, float, Ogre::Radian) { return new RecordingShaft(&shafts); });
    onVm([&] { scene = root().CreateScene("s"); });
  }
  void TearDown() override {
    // The scene goes first, while the factory and log are still valid; then the factory is
    // cleared, since it points at this fixture, and only then does the engine shut down.
    onVm([&] { root().DeleteScene(scene); });
    KQ7::SLightShaft::SetFactory(nullptr);
    EngineTest::TearDown();
  }
};

// The tolerance is relative to each expected term: 75000 allows 0.75, while an expected 0 allows
// nothing, so the zero terms of a directional light must be exactly 0.
void expectAttenuation(const KQ7::SLight* light, const Ogre::Vector4& expected) {
  const Ogre::Vector4 actual = light->GetAttenuation();
  for (int i = 0; i < 4; i++) EXPECT_NEAR(actual[i], expected[i], std::fabs(expected[i]) * 1e-5f) << "term " << i;
}

TEST_F(LightTest, AttenuationFollowsTheRangeAndTheType) {
  onVm([&] {
    KQ7::SLight* light = scene->CreateLight("l");
    EXPECT_EQ(light->GetType(), KQ7::SLight::LT_POINT);
    // With only a range r, the terms are 1, 0.45 / r and 7.5 / r². The default range of 1000 gives
    // 0.00045 and 0.0000075.
    expectAttenuation(light, {1000, 1, 0.00045f, 0.0000075f});
    EXPECT_FALSE(light->GetVolumetric());
    EXPECT_EQ(light->GetLightShaft(), nullptr);
    // A light given no distance of its own reports the scene manager's.
    EXPECT_FLOAT_EQ(light->GetShadowFarDistance(), scene->GetOgreScenePointer()->getShadowFarDistance());

    struct Row {
      KQ7::SLight::LightType type;
      bool rangeOnly;
      Ogre::Vector4 given, expected;
    };
    // A directional light swaps any range for 100000 and zeroes the linear and quadratic terms,
    // but keeps a given constant term. A range of 0 or NaN becomes 0.01, hence 0.45 / 0.01 = 45
    // and 7.5 / 0.0001 = 75000.
    const std::vector<Row> rows = {
        {KQ7::SLight::LT_POINT, true, {10, 0, 0, 0}, {10, 1, 0.045f, 0.075f}},
        {KQ7::SLight::LT_DIRECTIONAL, true, {10, 0, 0, 0}, {100000, 1, 0, 0}},
        {KQ7::SLight::LT_SPOT, false, {50, 2, 3, 4}, {50, 2, 3, 4}},
        {KQ7::SLight::LT_DIRECTIONAL, false, {50, 2, 3, 4}, {100000, 2, 0, 0}},
        // Below the floor the terms come from the floor, finite.
        {KQ7::SLight::LT_POINT, true, {0, 0, 0, 0}, {0.01f, 1, 45, 75000}},
        {KQ7::SLight::LT_POINT, true, {std::nanf(""), 0, 0, 0}, {0.01f, 1, 45, 75000}},
    };
    // One light serves all rows, so each row sets its type before its attenuation and leaves
    // nothing of the previous row in the result.
    for (const Row& row : rows) {
      light->SetType(row.type);
      if (row.rangeOnly) {
        light->SetAttenuation(row.given.x);
      } else {
        light->SetAttenuation(row.given.x, row.given.y, row.given.z, row.given.w);
      }
      expectAttenuation(light, row.expected);
    }
    // Turning a spot into a point light keeps the range of 50 but discards the explicit terms:
    // 0.45 / 50 = 0.009 and 7.5 / 2500 = 0.003.
    light->SetType(KQ7::SLight::LT_SPOT);
    light->SetAttenuation(50, 2, 3, 4);
    light->SetType(KQ7::SLight::LT_POINT);
    expectAttenuation(light, {50, 1, 0.009f, 0.003f});
    EXPECT_EQ(light->GetOgreLightPointer()->getType(), Ogre::Light::LT_POINT);

    light->SetPowerScale(0);
    EXPECT_FLOAT_EQ(light->GetPowerScale(), 0.01f);
    // NaN needs its own check because it compares false with everything, so a simple "less than
    // the floor" test would let it through.
    light->SetPowerScale(std::nanf(""));
    EXPECT_FLOAT_EQ(light->GetPowerScale(), 0.01f);
    light->SetPowerScale(3);
    EXPECT_FLOAT_EQ(light->GetPowerScale(), 3);
  });
}

TEST_F(LightTest, ItsOwnShadowFarDistanceOutlivesSceneChangesUntilGivenUp) {
  onVm([&] {
    KQ7::SLight* light = scene->CreateLight("l");
    Ogre::SceneManager* manager = scene->GetOgreScenePointer();
    // From here the light has its own distance. The manager's distance and the scene's shadow type
    // both change next, and neither may overwrite the 30.
    light->SetShadowFarDistance(30);
    manager->setShadowFarDistance(300);
    scene->SetShadowType(KQ7::SShadowManager::SHADOW_STENCIL);
    EXPECT_FLOAT_EQ(light->GetShadowFarDistance(), 30);
    // Zero gives up the light's own distance, so the 120 set on the manager afterwards is what it
    // reports.
    light->SetShadowFarDistance(0);
    manager->setShadowFarDistance(120);
    scene->SetShadowType(KQ7::SShadowManager::SHADOW_NONE);
    EXPECT_FLOAT_EQ(light->GetShadowFarDistance(), 120);
    // Hiding and casting re-apply the scene's shadow type, which is kept.
    scene->SetShadowType(KQ7::SShadowManager::SHADOW_STENCIL);
    light->SetCastShadows(false);
    EXPECT_FALSE(light->GetCastShadows());
    light->SetVisible(false);
    EXPECT_FALSE(light->GetVisible());
    EXPECT_EQ(scene->GetShadowType(), KQ7::SShadowManager::SHADOW_STENCIL);
  });
}

TEST_F(LightTest, ARectangleLightKeepsItsTypeSizeAndConeAndLightsItsFrontOnly) {
  onVm([&] {
    KQ7::SLight* light = scene->CreateLight("l");
    // The cone is set while the light is still a spot, so the values reach OGRE first and the
    // light has to remember them once the rectangle replaces them.
    light->SetType(KQ7::SLight::LT_SPOT);
    light->SetSpotlightInnerAngle(0.2f);
    light->SetSpotlightOuterAngle(0.6f);
    light->SetSpotlightFalloff(2);
    light->SetType(KQ7::SLight::LT_RECTANGLE);
    light->SetSourceSize(2, 3);
    Ogre::Light* ogre = light->GetOgreLightPointer();
    EXPECT_EQ(light->GetType(), KQ7::SLight::LT_RECTANGLE);
    EXPECT_EQ(light->GetSourceSize(), Ogre::Vector2(2, 3));
    // OGRE sees the rectangle as a spotlight with a full cone angle of pi, which is the half space
    // in front of it. An inner angle of 0 and a falloff of 1 fade the light from the axis to the
    // edge.
    EXPECT_EQ(ogre->getType(), Ogre::Light::LT_SPOTLIGHT);
    EXPECT_FLOAT_EQ(ogre->getSpotlightInnerAngle().valueRadians(), 0);
    EXPECT_FLOAT_EQ(ogre->getSpotlightOuterAngle().valueRadians(), Ogre::Math::PI);
    EXPECT_FLOAT_EQ(ogre->getSpotlightFalloff(), 1);
    EXPECT_FLOAT_EQ(light->GetSpotlightOuterAngle(), 0.6f);
    // While the type is a rectangle, a new angle is only stored. OGRE gets the 0.7, not the
    // earlier 0.6, when the light becomes a spot again.
    light->SetSpotlightOuterAngle(0.7f);
    EXPECT_FLOAT_EQ(ogre->getSpotlightOuterAngle().valueRadians(), Ogre::Math::PI);
    light->SetType(KQ7::SLight::LT_SPOT);
    EXPECT_FLOAT_EQ(ogre->getSpotlightInnerAngle().valueRadians(), 0.2f);
    EXPECT_FLOAT_EQ(ogre->getSpotlightOuterAngle().valueRadians(), 0.7f);
    EXPECT_FLOAT_EQ(ogre->getSpotlightFalloff(), 2);
  });
}

TEST_F(LightTest, BoundingBoxesOfALight) {
  onVm([&] {
    KQ7::SLight* light = scene->CreateLight("l");
    // OGRE gives a light a null box.
    EXPECT_EQ(light->GetBoundingBoxSize(false), Ogre::Vector3::ZERO);
    // A null box holds no points, so zero is the size expected in world space too.
    EXPECT_EQ(light->GetWorldBoundingBoxSize(false), Ogre::Vector3::ZERO);
    EXPECT_EQ(light->GetBoundingBoxSize(true), Ogre::Vector3::ZERO);
    light->SetRenderingDistance(40);
    EXPECT_FLOAT_EQ(light->GetRenderingDistance(), 40);
  });
}

TEST_F(LightTest, TheShaftExistsWhileVolumetricAndVisibleAndFollowsTheType) {
  onVm([&] {
    KQ7::SLight* light = scene->CreateLight("l");
    // Hidden first, to show that asking for a volumetric light makes no shaft until the light is
    // visible.
    light->SetVisible(false);
    light->SetVolumetric(true);
    EXPECT_EQ(shafts.made, 0);
    light->SetVisible(true);
    EXPECT_EQ(shafts.made, 1);
    EXPECT_NE(light->GetLightShaft(), nullptr);
    light->SetVisible(false);
    EXPECT_EQ(shafts.deleted, 1);
    EXPECT_EQ(light->GetLightShaft(), nullptr);
    // The loop below needs a live shaft to begin with, since it expects one to be replaced in each
    // row.
    light->SetVisible(true);

    struct Row {
      KQ7::SLight::LightType type;
      float fov, farClip;
    };
    light->SetSpotlightOuterAngle(0.5f);
    light->SetAttenuation(20);
    // With a range of 20, a point light's shaft ends at the range and a spot's or rectangle's at
    // ten times it, 200. Only the last two take their angle from the light's outer angle of 0.5.
    const std::vector<Row> rows = {
        {KQ7::SLight::LT_POINT, Ogre::Math::DegreesToRadians(160), 20},
        {KQ7::SLight::LT_DIRECTIONAL, Ogre::Math::DegreesToRadians(120), 100000},
        {KQ7::SLight::LT_SPOT, 0.5f, 200},
        {KQ7::SLight::LT_RECTANGLE, 0.5f, 200},
    };
    for (const Row& row : rows) {
      const int made = shafts.made;
      light->SetType(row.type);
      // Setting a type always builds a new shaft, even in the first row, where the light is
      // already a point light.
      EXPECT_EQ(shafts.made, made + 1) << row.type;
      EXPECT_EQ(shafts.made - shafts.deleted, 1);
      EXPECT_NEAR(shafts.fov, row.fov, 1e-5f) << row.type;
      EXPECT_FLOAT_EQ(shafts.farClip, row.farClip) << row.type;
      // The near distance is a hundredth of the far one: 0.2 for the point light, 1000 for the
      // directional one.
      EXPECT_FLOAT_EQ(shafts.nearClip, row.farClip * 0.01f) << row.type;
    }
    light->SetDiffuseColour(Ogre::ColourValue(0.5f, 0.25f, 1, 1));
    light->SetPowerScale(2);
    // The shaft's colour is the diffuse colour times the power scale, alpha included and without
    // clamping: 0.25 × 2 = 0.5 and 1 × 2 = 2.
    EXPECT_EQ(shafts.colour, Ogre::ColourValue(1, 0.5f, 2, 2));
    EXPECT_FLOAT_EQ(shafts.attenuation.x, 20);
    // The shaft does not get the terms 1 and 0.45 / 20 that the range rule gives a light: its
    // constant term is a tenth and its linear term ten times as large. The quadratic term is the
    // same 7.5 / r².
    EXPECT_FLOAT_EQ(shafts.attenuation.y, 0.1f);
    EXPECT_FLOAT_EQ(shafts.attenuation.z, 4.5f / 20);
    EXPECT_FLOAT_EQ(shafts.attenuation.w, 7.5f / 400);
    light->SetVolumetric(false);
    EXPECT_EQ(shafts.made, shafts.deleted);
    // Made again so that deleting the light, not switching the effect off, has to delete the
    // shaft.
    light->SetVolumetric(true);
    scene->DeleteLight(light);
    EXPECT_EQ(shafts.made, shafts.deleted);
  });
}

}  // namespace
