// The water's decals on GL3Plus: their numbering, the box the camera must see for a decal to get
// its pass, the update that does nothing for a camera standing still, the pass's set-up, its move
// to the underwater material and its return after the materials are rebuilt.
#include <OgreGpuProgramParams.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

#include "water_fixture.h"

namespace {

using Hydrax::Decal;
using Hydrax::DecalsManager;
using Hydrax::HydraxComponent;
using Hydrax::MaterialManager;
using namespace water_test;

class WaterDecalsTest : public WaterTest {
 protected:
  static constexpr int kWidth = 320, kHeight = 240;

  // A created water at height 3 with the test module (its strength is the decals' initial 5),
  // under a camera of its own that the tests point and pass to the decals' update.
  void withWater(const HydraxComponent& components,
                 const std::function<void(Hydrax::Hydrax&, DecalsManager&, Ogre::Camera*, View&)>& body) {
    KQ7::SScene* scene = root().CreateScene("decals");
    View view = makeView(scene, "eye", 10);
    Ogre::SceneManager* manager = scene->GetOgreScenePointer();
    Ogre::Camera* probe = manager->createCamera("probe");
    Ogre::SceneNode* probeNode = manager->getRootSceneNode()->createChildSceneNode();
    probeNode->attachObject(probe);
    probe->setNearClipDistance(0.1f);
    {
      Hydrax::Hydrax water(manager, view.ogre());
      water.setModule(new TestModule);
      water.setComponents(components);
      water.setPosition(Ogre::Vector3(0, 3, 0));
      water.create();
      body(water, *water.getDecalsManager(), probe, view);
    }
    manager->destroySceneNode(probeNode);
    manager->destroyCamera(probe);
    root().DeleteScene(scene);
    root().DeleteRenderWindow(view.window);
  }
  // The camera at a place looking in a direction, seeing as far as the given distance.
  static void point(Ogre::Camera* camera, const Ogre::Vector3& at, const Ogre::Vector3& direction, float far) {
    camera->getParentSceneNode()->setPosition(at);
    camera->getParentSceneNode()->setDirection(direction, Ogre::Node::TS_WORLD);
    camera->setFarClipDistance(far);
  }
  // Technique 0 of a water material; null while the material is not built.
  static Ogre::Technique* waterTechnique(Hydrax::Hydrax& water, MaterialManager::MaterialType type) {
    const Ogre::MaterialPtr& material = water.getMaterialManager()->getMaterial(type);
    return material ? material->getTechnique(0) : nullptr;
  }
  static float transparencyOf(Ogre::Pass* pass) {
    Ogre::GpuProgramParametersSharedPtr fp = pass->getFragmentProgramParameters();
    return *fp->getFloatPointer(fp->getConstantDefinition("uTransparency").physicalIndex);
  }
};

TEST_F(WaterDecalsTest, IdsCountFromZeroRemovalsKeepTheOthersAndRemoveAllStartsAgain) {
  onVm([&] {
    withWater(Hydrax::HYDRAX_COMPONENTS_NONE, [&](Hydrax::Hydrax& water, DecalsManager& decals, Ogre::Camera*, View&) {
      Decal* first = decals.add("Foam.png");
      Decal* second = decals.add("Foam.png");
      EXPECT_EQ(first->getId(), 0);
      EXPECT_EQ(second->getId(), 1);
      // Made while the materials exist: a pass of the water material each, behind its own.
      Ogre::Technique* technique = waterTechnique(water, MaterialManager::MAT_WATER);
      ASSERT_EQ(technique->getNumPasses(), 3);
      EXPECT_EQ(first->getRegisteredPass(), technique->getPass(1));
      EXPECT_EQ(second->getRegisteredPass(), technique->getPass(2));
      // The projector looks straight down from its node at the water's origin.
      const Ogre::Vector3 looking = first->getSceneNode()->_getDerivedOrientation() * Ogre::Vector3::NEGATIVE_UNIT_Z;
      EXPECT_TRUE(looking.positionEquals(Ogre::Vector3::NEGATIVE_UNIT_Y, 1e-5f)) << looking;
      EXPECT_EQ(first->getProjector()->getProjectionType(), Ogre::PT_ORTHOGRAPHIC);
      EXPECT_EQ(first->getSceneNode()->getParentSceneNode(), water.getSceneManager()->getRootSceneNode());

      decals.remove(0);
      EXPECT_EQ(decals.get(0), nullptr);
      EXPECT_EQ(decals.get(1), second);
      EXPECT_EQ(technique->getNumPasses(), 2);
      EXPECT_EQ(decals.add("Foam.png")->getId(), 2);
      decals.remove(7);
      EXPECT_EQ(decals.getDecals().size(), 2u);
      EXPECT_EQ(decals.get(7), nullptr);

      decals.removeAll();
      EXPECT_TRUE(decals.getDecals().empty());
      EXPECT_EQ(technique->getNumPasses(), 1);
      EXPECT_EQ(decals.add("Foam.png")->getId(), 0);
    });
  });
}

TEST_F(WaterDecalsTest, TheCameraMustSeeTheBoxOfTheSizeAndTheStrengthAroundTheWater) {
  onVm([&] {
    withWater(Hydrax::HYDRAX_COMPONENTS_NONE, [&](Hydrax::Hydrax&, DecalsManager& decals, Ogre::Camera* camera, View&) {
      Decal* decal = decals.add("Foam.png");
      decal->setPosition(Ogre::Vector2(10, 20));
      decal->setSize(Ogre::Vector2(4, 2));
      // The box (8, -2, 19) to (12, 8, 21), seen along each axis through its centre by a camera
      // that sees 100 far: from just over 100 before a face the box is out of reach, from just
      // under it is seen. The update looks again only because the camera moved.
      struct Row {
        Ogre::Vector3 face, direction;
      };
      const Row rows[] = {
          {{10, 3, 21}, Ogre::Vector3::NEGATIVE_UNIT_Z}, {{10, 3, 19}, Ogre::Vector3::UNIT_Z},
          {{12, 3, 20}, Ogre::Vector3::NEGATIVE_UNIT_X}, {{8, 3, 20}, Ogre::Vector3::UNIT_X},
          {{10, 8, 20}, Ogre::Vector3::NEGATIVE_UNIT_Y}, {{10, -2, 20}, Ogre::Vector3::UNIT_Y},
      };
      for (const Row& row : rows) {
        point(camera, row.face - row.direction * 100.05f, row.direction, 100);
        decals.update(camera);
        EXPECT_EQ(decal->getRegisteredPass(), nullptr) << row.face;
        point(camera, row.face - row.direction * 99.95f, row.direction, 100);
        decals.update(camera);
        EXPECT_NE(decal->getRegisteredPass(), nullptr) << row.face;
      }
    });
  });
}

TEST_F(WaterDecalsTest, AStillCameraChangesNothingAndAShownDecalGetsItsPassAtTheNextUpdate) {
  onVm([&] {
    withWater(Hydrax::HYDRAX_COMPONENTS_NONE, [&](Hydrax::Hydrax& water, DecalsManager& decals, Ogre::Camera* camera, View&) {
      Decal* decal = decals.add("Foam.png");
      point(camera, Ogre::Vector3(0, 20, 0), Ogre::Vector3::NEGATIVE_UNIT_Y, 100);
      decals.update(camera);
      ASSERT_NE(decal->getRegisteredPass(), nullptr);
      // Dropped behind the manager's back, the pass stays dropped while the camera stands still.
      decal->unregister();
      decals.update(camera);
      EXPECT_EQ(decal->getRegisteredPass(), nullptr);

      decal->setVisible(false);
      decals.update(camera);
      EXPECT_EQ(decal->getRegisteredPass(), nullptr);
      point(camera, Ogre::Vector3(0, 21, 0), Ogre::Vector3::NEGATIVE_UNIT_Y, 100);
      decals.update(camera);
      EXPECT_EQ(decal->getRegisteredPass(), nullptr) << "a hidden decal got a pass";

      decal->setVisible(true);
      decals.update(camera);
      ASSERT_NE(decal->getRegisteredPass(), nullptr);
      EXPECT_EQ(waterTechnique(water, MaterialManager::MAT_WATER)->getNumPasses(), 2);
    });
  });
}

TEST_F(WaterDecalsTest, TheNodeTurnsByTheChangeAndTheTransparencyFadesThePass) {
  onVm([&] {
    withWater(Hydrax::HYDRAX_COMPONENTS_NONE, [&](Hydrax::Hydrax&, DecalsManager& decals, Ogre::Camera*, View&) {
      Decal* decal = decals.add("Foam.png");
      const Ogre::Quaternion down = decal->getSceneNode()->getOrientation();
      decal->setOrientation(Ogre::Radian(0.5f));
      decal->setOrientation(Ogre::Radian(0.5f));
      const Ogre::Quaternion turned = down * Ogre::Quaternion(Ogre::Radian(0.5f), Ogre::Vector3::UNIT_Z);
      EXPECT_TRUE(decal->getSceneNode()->getOrientation().equals(turned, Ogre::Radian(1e-5f)));
      EXPECT_EQ(decal->getOrientation(), Ogre::Radian(0.5f));

      Ogre::Pass* pass = decal->getRegisteredPass();
      ASSERT_NE(pass, nullptr);
      EXPECT_EQ(pass->getSourceBlendFactor(), Ogre::SBF_SOURCE_ALPHA);
      EXPECT_EQ(pass->getDestBlendFactor(), Ogre::SBF_ONE_MINUS_SOURCE_ALPHA);
      EXPECT_FALSE(pass->getDepthWriteEnabled());
      EXPECT_FALSE(pass->getLightingEnabled());
      EXPECT_EQ(pass->getCullingMode(), Ogre::CULL_NONE);
      EXPECT_EQ(pass->getDepthBiasConstant(), 1);
      EXPECT_EQ(pass->getDepthBiasSlopeScale(), 1);
      Ogre::TextureUnitState* unit = pass->getTextureUnitState(0);
      EXPECT_EQ(unit->getTextureName(), "Foam.png");
      EXPECT_EQ(unit->getTextureAddressingMode().u, Ogre::TAM_CLAMP);
      EXPECT_EQ(unit->getTextureFiltering(Ogre::FT_MIP), Ogre::FO_NONE);
      EXPECT_EQ(unit->getAlphaBlendMode().operation, Ogre::LBX_MODULATE);
      EXPECT_EQ(unit->getAlphaBlendMode().alphaArg2, 1);
      EXPECT_EQ(transparencyOf(pass), 1);

      decal->setTransparency(0.5f);
      EXPECT_EQ(unit->getAlphaBlendMode().alphaArg2, 0.5f);
      EXPECT_EQ(transparencyOf(pass), 0.5f);
      decal->unregister();
      decal->setTransparency(0.25f);
      decals.registerAll();
      ASSERT_NE(decal->getRegisteredPass(), nullptr);
      EXPECT_EQ(decal->getRegisteredPass()->getTextureUnitState(0)->getAlphaBlendMode().alphaArg2, 0.25f);
      EXPECT_EQ(transparencyOf(decal->getRegisteredPass()), 0.25f);
    });
  });
}

TEST_F(WaterDecalsTest, ADiveMovesThePassesUnderWaterAtTheNextTarget) {
  onVm([&] {
    withWater(Hydrax::HYDRAX_COMPONENT_UNDERWATER, [&](Hydrax::Hydrax& water, DecalsManager& decals, Ogre::Camera*,
                                                        View& view) {
      Decal* shown = decals.add("Foam.png");
      Decal* hidden = decals.add("Foam.png");
      Decal* away = decals.add("Foam.png");
      away->setPosition(Ogre::Vector2(500, 0));
      hidden->setVisible(false);
      view.camera->Pitch(Ogre::Degree(-90).valueRadians(), KQ7::SNode::LOCAL_TS);
      root().Update();
      Ogre::Technique* above = waterTechnique(water, MaterialManager::MAT_WATER);
      Ogre::Technique* below = waterTechnique(water, MaterialManager::MAT_UNDERWATER);
      ASSERT_NE(below, nullptr);
      ASSERT_NE(shown->getRegisteredPass(), nullptr);
      EXPECT_EQ(shown->getRegisteredPass()->getParent(), above);
      EXPECT_EQ(away->getRegisteredPass(), nullptr);
      EXPECT_EQ(hidden->getRegisteredPass(), nullptr);

      // The water tests the camera after the decals in a frame: the first frame under water finds
      // it above, the next moves the pass although the camera stood still. Over the module's
      // surface at 0 the camera counts as under water below 1.25; at -1.5 it stands inside the
      // decals' box, which reaches from -2 to 8.
      view.camera->SetPosition(Ogre::Vector3(0, -1.5f, 0));
      root().Update();
      ASSERT_TRUE(water._isCurrentFrameUnderwater());
      ASSERT_NE(shown->getRegisteredPass(), nullptr);
      EXPECT_EQ(shown->getRegisteredPass()->getParent(), above);
      root().Update();
      ASSERT_NE(shown->getRegisteredPass(), nullptr);
      EXPECT_EQ(shown->getRegisteredPass()->getParent(), below);
      EXPECT_EQ(above->getNumPasses(), 1);
      EXPECT_EQ(below->getNumPasses(), 2);
      EXPECT_EQ(hidden->getRegisteredPass(), nullptr);
      EXPECT_EQ(away->getRegisteredPass(), nullptr);

      view.camera->SetPosition(Ogre::Vector3(0, 10, 0));
      root().Update();
      root().Update();
      ASSERT_NE(shown->getRegisteredPass(), nullptr);
      EXPECT_EQ(shown->getRegisteredPass()->getParent(), above);
      EXPECT_EQ(below->getNumPasses(), 1);
    });
  });
}

TEST_F(WaterDecalsTest, RebuiltMaterialsGiveVisibleDecalsANewPassAndHiddenOnesNone) {
  onVm([&] {
    withWater(Hydrax::HYDRAX_COMPONENTS_NONE, [&](Hydrax::Hydrax& water, DecalsManager& decals, Ogre::Camera*,
                                                   View& view) {
      Decal* shown = decals.add("Foam.png");
      Decal* hidden = decals.add("Foam.png");
      hidden->setVisible(false);
      // What a module of another normal mode does: the materials are built anew under the decals.
      MaterialManager* materials = water.getMaterialManager();
      ASSERT_TRUE(materials->createMaterials(water.getComponents(), MaterialManager::NM_VERTEX));
      water.getMesh()->setMaterialName(materials->getMaterial(MaterialManager::MAT_WATER)->getName());
      Ogre::Technique* technique = waterTechnique(water, MaterialManager::MAT_WATER);
      ASSERT_NE(shown->getRegisteredPass(), nullptr);
      EXPECT_EQ(shown->getRegisteredPass()->getParent(), technique);
      EXPECT_EQ(hidden->getRegisteredPass(), nullptr);
      EXPECT_EQ(technique->getNumPasses(), 2);
      view.camera->Pitch(Ogre::Degree(-90).valueRadians(), KQ7::SNode::LOCAL_TS);
      root().Update();
      EXPECT_EQ(technique->getNumPasses(), 2);
    });
  });
}

}  // namespace
