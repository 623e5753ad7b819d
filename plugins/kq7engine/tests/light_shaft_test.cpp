// A volumetric light's shafts: the light camera's clip clamps, the quads along the light, the
// resources kept apart per scene and given back, and the shafts as drawn in a black scene.
#include <OgreBillboard.h>
#include <OgreBillboardSet.h>

#include <cmath>
#include <iterator>
#include <vector>

#include "KQ7Light.h"
#include "KQ7LightShaft.h"
#include "KQ7Scene.h"
#include "engine_fixture.h"

namespace {

class LightShaftTest : public EngineTest {};

float fragmentFloat(const Ogre::MaterialPtr& material, const std::string& name) {
  Ogre::GpuProgramParametersSharedPtr params = material->getTechnique(0)->getPass(0)->getFragmentProgramParameters();
  return *params->getFloatPointer(params->getConstantDefinition(name).physicalIndex);
}

// OGRE's render targets, textures and materials.
std::vector<size_t> ogreCounts() {
  Ogre::RenderSystem::RenderTargetIterator targets = Ogre::Root::getSingleton().getRenderSystem()->getRenderTargetIterator();
  Ogre::ResourceManager::ResourceMapIterator textures = Ogre::TextureManager::getSingleton().getResourceIterator();
  Ogre::ResourceManager::ResourceMapIterator materials = Ogre::MaterialManager::getSingleton().getResourceIterator();
  return {static_cast<size_t>(std::distance(targets.begin(), targets.end())),
          static_cast<size_t>(std::distance(textures.begin(), textures.end())),
          static_cast<size_t>(std::distance(materials.begin(), materials.end()))};
}

KQ7::SLight* volumetricSpot(KQ7::SScene* scene, const std::string& name) {
  KQ7::SLight* light = scene->CreateLight(name);
  light->SetType(KQ7::SLight::LT_SPOT);
  light->SetVolumetric(true);
  return light;
}

TEST_F(LightShaftTest, TheClipRangeIsClampedAndTheQuadsFollowTheLight) {
  onVm([&] {
    KQ7::SScene* scene = root().CreateScene("s");
    KQ7::SLight* light = volumetricSpot(scene, "lamp");
    KQ7::SLightShaft* shaft = light->GetLightShaft();
    ASSERT_NE(shaft, nullptr);
    ASSERT_TRUE(shaft->GetShaftMaterial());
    ASSERT_TRUE(shaft->GetDepthMaterial());
    ASSERT_TRUE(shaft->GetDepthTexture());
    EXPECT_EQ(shaft->GetDepthTexture()->getWidth(), 128u);

    struct Clip {
      float nearIn, farIn, nearOut, farOut;
    };
    const Clip clips[] = {{0.05f, 500, 0.1f, 500}, {10, 5, 0.625f, 5}, {0.3f, 0.1f, 0.025f, 0.2f},
                          {1, 2000, 1, 1000},        {0.05f, 0.1f, 0.1f, 0.2f}};
    for (const Clip& c : clips) {
      shaft->SetLightClipping(c.nearIn, c.farIn);
      EXPECT_FLOAT_EQ(shaft->GetLightCamera()->getNearClipDistance(), c.nearOut) << c.nearIn << " " << c.farIn;
      EXPECT_FLOAT_EQ(shaft->GetLightCamera()->getFarClipDistance(), c.farOut) << c.nearIn << " " << c.farIn;
      EXPECT_FLOAT_EQ(fragmentFloat(shaft->GetShaftMaterial(), "uLightFarClipDistance"), c.nearOut + c.farOut);
      EXPECT_FLOAT_EQ(fragmentFloat(shaft->GetDepthMaterial(), "uLightFarClipDistance"), c.nearOut + c.farOut);
    }

    // The quads lie ahead of the light at minStep N² ΔW / 2, sized by their distance over the range.
    shaft->SetLightClipping(1, 50);
    shaft->SetLightFov(Ogre::Radian(0.8f));
    shaft->SetMinStep(0.01f);
    shaft->Update();
    const Ogre::Vector3* corners = shaft->GetLightCamera()->getWorldSpaceCorners();
    const float widening = corners[4].distance(corners[5]) - corners[0].distance(corners[1]);
    Ogre::BillboardSet* set = shaft->GetBillboardSet();
    ASSERT_GT(set->getNumBillboards(), 2);
    ASSERT_LE(set->getNumBillboards(), KQ7::SLightShaft::QUADS);
    for (int n = 0; n < set->getNumBillboards(); n++) {
      const float distance = 0.01f * n * n * widening * 0.5f;
      Ogre::Billboard* quad = set->getBillboard(n);
      EXPECT_NEAR(quad->getPosition().z, distance, 1e-4f) << n;
      EXPECT_NEAR(quad->getOwnWidth(), distance / 49 * widening, 1e-4f) << n;
    }
    EXPECT_GE(0.01f * (set->getNumBillboards() - 1) * (set->getNumBillboards() - 1) * widening * 0.5f, 50.0f);

    // Step 0 puts every quad at the light: size 0, or the source size of a rect light.
    shaft->SetMinStep(0);
    shaft->Update();
    ASSERT_EQ(set->getNumBillboards(), KQ7::SLightShaft::QUADS);
    EXPECT_EQ(set->getBillboard(39)->getPosition(), Ogre::Vector3::ZERO);
    EXPECT_FLOAT_EQ(set->getBillboard(39)->getOwnWidth(), 0);
    light->SetType(KQ7::SLight::LT_RECTANGLE);
    light->SetSourceSize(2, 1);
    ASSERT_NE(light->GetLightShaft(), nullptr);
    light->GetLightShaft()->SetMinStep(0);
    light->GetLightShaft()->Update();
    Ogre::BillboardSet* rectSet = light->GetLightShaft()->GetBillboardSet();
    ASSERT_EQ(rectSet->getNumBillboards(), KQ7::SLightShaft::QUADS);
    EXPECT_FLOAT_EQ(rectSet->getBillboard(5)->getOwnWidth(), 2);
    EXPECT_FLOAT_EQ(rectSet->getBillboard(5)->getOwnHeight(), 1);
    root().DeleteScene(scene);
  });
}

TEST_F(LightShaftTest, LightsOfOneNameInTwoScenesEachGetTheirShaftsAndGiveThemBack) {
  onVm([&] {
    KQ7::SScene* first = root().CreateScene("first");
    KQ7::SScene* second = root().CreateScene("second");
    const std::vector<size_t> before = ogreCounts();
    KQ7::SLight* one = volumetricSpot(first, "sun");
    KQ7::SLight* other = volumetricSpot(second, "sun");
    ASSERT_NE(one->GetLightShaft(), nullptr);
    ASSERT_NE(other->GetLightShaft(), nullptr);
    EXPECT_TRUE(one->GetLightShaft()->GetShaftMaterial());
    EXPECT_TRUE(other->GetLightShaft()->GetShaftMaterial());
    EXPECT_NE(one->GetLightShaft()->GetDepthScheme(), other->GetLightShaft()->GetDepthScheme());
    for (int i = 0; i < 100; i++) {
      one->SetVolumetric(false);
      one->SetVolumetric(true);
      ASSERT_NE(one->GetLightShaft(), nullptr);
    }
    one->SetVolumetric(false);
    other->SetVolumetric(false);
    EXPECT_EQ(ogreCounts(), before);
    root().DeleteScene(first);
    root().DeleteScene(second);
  });
}

}  // namespace
