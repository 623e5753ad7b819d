// Scenes: the root's registry, a scene's life cycle, its clear, its node registry and factories,
// its settings and terrains, and its frame step (timing values, animation order, deletion during
// a frame).
#include <OgreOverlay.h>
#include <OgreOverlayManager.h>
#include <OgreTextAreaOverlayElement.h>

#include "KQ7AnimationKinds.h"
#include "KQ7Environment.h"
#include "KQ7Exception.h"
#include "KQ7Light.h"
#include "KQ7NodeKinds.h"
#include "KQ7Physics.h"
#include "KQ7RenderTargetNodes.h"
#include "KQ7Scene.h"
#include "KQ7SequenceAnimation.h"
#include "KQ7Terrain.h"
#include "engine_fixture.h"

namespace {

// Adds nothing to the engine fixture and only groups the tests. Each test builds its own scenes
// from root() inside onVm, so names such as "s" can be used again in every test.
class SceneTest : public EngineTest {};

// Asks OGRE itself, so the tests see whether a scene's resource group really came and went, not
// just what the engine recorded.
bool groupExists(const std::string& group) {
  return Ogre::ResourceGroupManager::getSingleton().resourceGroupExists(group);
}

TEST_F(SceneTest, AFirstSceneStartsTheRendererOnTheHiddenWindowAndHasTheOverlay) {
  onVm([&] {
    // Has to come before the first CreateScene, since that call is what starts the renderer.
    ASSERT_FALSE(root().IsRenderInitialised());
    KQ7::SScene* first = root().CreateScene("s");
    EXPECT_TRUE(root().IsRenderInitialised());
    ASSERT_NE(root().GetPrimaryOgreWindow(), nullptr);
    EXPECT_EQ(root().GetPrimaryOgreWindow()->getName(), "OgreDummyWindow");
    EXPECT_TRUE(root().GetPrimaryOgreWindow()->isPrimary());
    EXPECT_EQ(first->GetOgreScenePointer()->getTypeName(), "OctreeSceneManager");
    // The scene's resource group is its name followed by "General", so "s" gives "sGeneral".
    EXPECT_TRUE(groupExists("sGeneral"));
    EXPECT_TRUE(first->HasDebugOverlay());
    EXPECT_EQ(root().GetScene("s"), first);
    EXPECT_EQ(errorText([&] { root().CreateScene("s"); }),
              "Can not add Scene named \"s\", an element with the same name already exist!");
    EXPECT_EQ(root().GetSceneList().size(), 1u);
    // Removing an unknown name throws too, and the scene already registered stays in place.
    EXPECT_EQ(errorText([&] { root().RemoveScene("t"); }), "Can not remove Scene named \"t\", element not found!");
    EXPECT_EQ(root().GetScene("s"), first);

    KQ7::SScene* second = root().CreateScene("t");
    EXPECT_FALSE(second->HasDebugOverlay());
    root().DeleteScene(first);
    EXPECT_FALSE(groupExists("sGeneral"));
    EXPECT_EQ(root().GetScene("s"), nullptr);
    EXPECT_FALSE(Ogre::OverlayManager::getSingleton().getByName("s_KQ7DebugOverlayName"));
    // The overlay is not handed on: once its scene is deleted, neither the scene that was already
    // there nor one created afterwards gets it.
    KQ7::SScene* third = root().CreateScene("u");
    EXPECT_FALSE(second->HasDebugOverlay());
    EXPECT_FALSE(third->HasDebugOverlay());
  });
}

TEST_F(SceneTest, TheDebugOverlayShowsItsTextInTheFirstSceneOnly) {
  onVm([&] {
    KQ7::SScene* first = root().CreateScene("s");
    KQ7::SScene* second = root().CreateScene("t");
    EXPECT_FALSE(first->GetDebugOverlay()->isVisible());
    // The cast is needed because 0xff0000ff does not fit in a positive int. The last argument, 16,
    // is the character height read back below.
    root().SetDebugDisplay(static_cast<int>(0xff0000ff), 10, 20, 200, 50, 16);
    root().SetDebugText("frames: 12");
    EXPECT_TRUE(first->GetDebugOverlay()->isVisible());
    EXPECT_EQ(first->GetDebugTextArea()->getCaption(), "frames: 12");
    EXPECT_EQ(first->GetDebugTextArea()->getCharHeight(), 16);
    EXPECT_FALSE(second->HasDebugOverlay());
    // The one switch governs both the overlay and the crowd manager's debug drawing, so both are
    // checked after it.
    root().SetDebugEnable(false);
    EXPECT_FALSE(first->GetDebugOverlay()->isVisible());
    EXPECT_FALSE(first->GetRecastCrowdManager()->GetDebugShown());
    root().SetDebugEnable(true);
    EXPECT_TRUE(first->GetRecastCrowdManager()->GetDebugShown());
    // A scene added while debug is on has no overlay, and no crowd drawing is switched for it.
    KQ7::SScene* third = root().CreateScene("u");
    EXPECT_FALSE(third->GetRecastCrowdManager()->GetDebugShown());
  });
}

TEST_F(SceneTest, AClearEmptiesTheRegistriesAndKeepsTheScene) {
  onVm([&] {
    KQ7::SScene* scene = root().CreateScene("s");
    // The manager and root node pointers are kept to show after the clear that these are the same
    // objects, not new ones under the old names.
    Ogre::SceneManager* manager = scene->GetOgreScenePointer();
    KQ7::SNode* rootNode = scene->GetRootNode();
    KQ7::SNode* node = scene->CreateNode("n");
    // From here to the clear, each call gives the scene something to lose: an animation, a
    // sequence, a terrain, a light, a shadow type, crowd drawing and a running physics world.
    // Without them the checks below would pass on an untouched scene.
    node->CreateNodeAnimation("walk", 1);
    scene->CreateAnimationSequence("seq");
    scene->CreateTerrain("ground");
    scene->CreateLight("sun");
    scene->SetShadowType(KQ7::SShadowManager::SHADOW_STENCIL);
    scene->GetRecastCrowdManager()->ShowDebug(true);
    scene->GetPhysicsWorld()->SetPhysicWorldEnable(true);

    scene->clearOgreScene();
    EXPECT_EQ(scene->GetName(), "s");
    EXPECT_EQ(root().GetScene("s"), scene);
    EXPECT_EQ(scene->GetOgreScenePointer(), manager);
    EXPECT_EQ(scene->GetRootNode(), rootNode);
    EXPECT_TRUE(scene->GetNodeList().empty());
    EXPECT_EQ(scene->GetNumAnimations(), 0u);
    EXPECT_TRUE(scene->GetTerrainList().empty());
    // Stencil shadows are remembered as 1, so 0 shows that the clear reset the remembered value
    // along with the active type.
    EXPECT_EQ(scene->GetRememberedShadowType(), 0);
    EXPECT_EQ(scene->GetShadowType(), KQ7::SShadowManager::SHADOW_NONE);
    ASSERT_NE(scene->GetEnvironment(), nullptr);
    ASSERT_NE(scene->GetRecastCrowdManager(), nullptr);
    EXPECT_FALSE(scene->GetRecastCrowdManager()->GetDebugShown());
    EXPECT_FALSE(scene->GetPhysicsWorld()->GetPhysicWorldEnable());
    // The world was on: its reset ran at once, before the clear switched it off.
    EXPECT_FALSE(scene->GetPhysicsWorld()->GetResetPhysicWorld());
    // The animation must leave the OGRE manager as well as the engine's list, because OGRE refuses
    // a second animation of the same name.
    EXPECT_FALSE(manager->hasAnimation("walk"));
    EXPECT_TRUE(groupExists("sGeneral"));
    EXPECT_TRUE(scene->HasDebugOverlay());
    // The cleared scene takes new nodes under its old names.
    EXPECT_NE(scene->CreateNode("n"), nullptr);
    EXPECT_NE(scene->CreateAnimationSequence("seq"), nullptr);
  });
}

TEST_F(SceneTest, NodesOfEveryKindShareOneNameSpace) {
  onVm([&] {
    KQ7::SScene* scene = root().CreateScene("s");
    // A particle template of the test's own.
    if (!Ogre::ParticleSystemManager::getSingleton().getTemplate("Examples/Smoke")) {
      // OGRE throws when a template name is created twice, hence the lookup first.
      Ogre::ParticleSystemManager::getSingleton().createTemplate("Examples/Smoke", Ogre::RGN_DEFAULT);
    }
    const std::string taken = "Can not add node named \"x\", an element with the same name already exist!";
    // The name is held by a light, so the other factories can only refuse it by checking a
    // registry common to all kinds, not one of their own.
    scene->CreateLight("x");
    const std::vector<std::function<void()>> factories = {
        [&] { scene->CreateNode("x"); },
        [&] { scene->CreateLight("x"); },
        [&] { scene->CreateLineEntity("x", true, false); },
        [&] { scene->CreateParticleSystem("x", "Examples/Smoke"); },
        [&] { scene->CreateDynamicCubeMap("x"); },
        [&] { scene->CreateDynamicReflectionMap(nullptr, "x"); },
        [&] { scene->CreateRenderToTexture("x", nullptr); },
    };
    for (size_t i = 0; i < factories.size(); i++) EXPECT_EQ(errorText(factories[i]), taken) << "factory " << i;
    // The refused calls left nothing behind: the light is still the only registered node.
    EXPECT_EQ(scene->GetNodeList().size(), 1u);
    EXPECT_EQ(scene->GetNode("x")->GetNodeType(), KQ7::SNode::TYPE_LIGHT);
    // The engine's kind of the failure.
    try {
      // Reaching the next line means nothing was thrown, so the test fails there. The exception's
      // source names the method that refused.
      scene->CreateNode("x");
      ADD_FAILURE();
    } catch (const KQ7::SExceptionItemIdentity& e) {
      EXPECT_EQ(e.GetSource(), "SScene::CreateNode");
    }

    // The initialisers run in order and create one node of each kind. The deletions below pick
    // nodes by index and cast them, so a changed order here must be followed there.
    const struct {
      KQ7::SNode* node;
      KQ7::SNode::NodeType type;
    } kinds[] = {
        {scene->CreateLineEntity("line", true, false), KQ7::SNode::TYPE_LINE_ENTITY},
        {scene->CreateParticleSystem("smoke", "Examples/Smoke"), KQ7::SNode::TYPE_PARTICLE},
        {scene->CreateDynamicCubeMap("cube"), KQ7::SNode::TYPE_CUBE_MAP},
        {scene->CreateDynamicReflectionMap(nullptr, "mirror"), KQ7::SNode::TYPE_REFLECTION_MAP},
        {scene->CreateRenderToTexture("rtt", nullptr), KQ7::SNode::TYPE_RENDER_TO_TEXTURE},
    };
    for (const auto& kind : kinds) {
      EXPECT_EQ(kind.node->GetNodeType(), kind.type) << kind.node->GetName();
      EXPECT_EQ(kind.node->GetParentSceneNode(), scene->GetRootNode());
      EXPECT_EQ(scene->GetNode(kind.node->GetName()), kind.node);
    }
    // Each kind has its own delete method taking its own type, so the static casts are valid only
    // while the indexes match the table above.
    scene->DeleteLineEntity(static_cast<KQ7::SLineEntity*>(kinds[0].node));
    scene->DeleteParticleSystem(static_cast<KQ7::SParticleSystem*>(kinds[1].node));
    scene->DeleteDynamicCubeMap(static_cast<KQ7::SDynamicCubeMap*>(kinds[2].node));
    scene->DeleteDynamicReflectionMap(static_cast<KQ7::SDynamicReflectionMap*>(kinds[3].node));
    scene->DeleteRenderToTexture(static_cast<KQ7::SRenderToTexture*>(kinds[4].node));
    scene->DeleteLight(static_cast<KQ7::SLight*>(scene->GetNode("x")));
    EXPECT_TRUE(scene->GetNodeList().empty());
    // Deleting the engine's light also removes the OGRE light of that name.
    EXPECT_FALSE(scene->GetOgreScenePointer()->hasLight("x"));
  });
}

TEST_F(SceneTest, UniqueNamesRootNodeAndUnregisteredNodes) {
  onVm([&] {
    KQ7::SScene* scene = root().CreateScene("s");
    for (const char* name : {"a", "b", "c"}) scene->CreateNode(name);
    // The suffix matches the number of registered nodes: a, b and c make three, giving "node3".
    EXPECT_EQ(scene->CreateNodeWithUniqueName("node")->GetName(), "node3");
    // This is the fifth node after a, b, c and node3, so the next unique name for the base "n"
    // comes out as "n5", which is taken. The name is not tried again with another number; the call
    // throws.
    scene->CreateNode("n5");
    EXPECT_EQ(errorText([&] { scene->CreateNodeWithUniqueName("n"); }),
              "Can not add node named \"n5\", an element with the same name already exist!");

    KQ7::SNode* rootNode = scene->GetRootNode();
    // The root node is not in the registry, so looking it up by its own name finds nothing.
    EXPECT_EQ(scene->GetNode(rootNode->GetName()), nullptr);
    // Deleting the root node is ignored without an exception, and it stays tied to OGRE's root
    // scene node.
    scene->DeleteNode(rootNode);
    EXPECT_EQ(scene->GetRootNode(), rootNode);
    EXPECT_EQ(rootNode->GetOgreSceneNodePointer(), scene->GetOgreScenePointer()->getRootSceneNode());

    KQ7::SNode* loose = scene->CreateNode("loose");
    // Removing a node only unregisters it: the object lives on and can still be moved. DeleteNode
    // wants a registered node, so the test adds it back before deleting it.
    scene->RemoveNode(loose);
    EXPECT_EQ(errorText([&] { scene->DeleteNode(loose); }), "Can not remove Node named \"loose\", element not found!");
    loose->SetPosition(Ogre::Vector3(1, 2, 3));
    EXPECT_EQ(loose->GetPosition(), Ogre::Vector3(1, 2, 3));
    EXPECT_TRUE(scene->AddNode(loose));
    // Adding a node that is already registered returns false instead of throwing.
    EXPECT_FALSE(scene->AddNode(loose));
    scene->DeleteNode(loose);
    EXPECT_EQ(scene->GetNode("loose"), nullptr);
  });
}

TEST_F(SceneTest, ShadowSettingsTerrainsAndLights) {
  onVm([&] {
    KQ7::SScene* scene = root().CreateScene("s");
    EXPECT_EQ(scene->GetShadowType(), KQ7::SShadowManager::SHADOW_NONE);
    EXPECT_EQ(scene->GetShadowQuality(), KQ7::SShadowManager::MEDIUM);
    KQ7::SLight* point = scene->CreateLight("point");
    KQ7::SLight* sun = scene->CreateLight("sun");
    // The type is set before the shadows are switched on because it decides which manager distance
    // becomes the light's far clip distance.
    sun->SetType(KQ7::SLight::LT_DIRECTIONAL);
    KQ7::SLight* own = scene->CreateLight("own");
    // A distance set on the light itself wins over the manager's, so this one still reads 7 below.
    own->SetShadowFarDistance(7);
    Ogre::SceneManager* manager = scene->GetOgreScenePointer();
    // The two distances differ so that the checks can tell them apart: the point light's far clip
    // takes 300, the directional light's takes the extrusion distance of 900.
    manager->setShadowFarDistance(300);
    manager->setShadowDirectionalLightExtrusionDistance(900);

    scene->SetShadowType(KQ7::SShadowManager::SHADOW_STENCIL);
    EXPECT_EQ(scene->GetRememberedShadowType(), 1);
    EXPECT_EQ(scene->GetShadowManager()->GetShadowType(), KQ7::SShadowManager::SHADOW_STENCIL);
    EXPECT_FLOAT_EQ(point->GetOgreLight()->getShadowFarDistance(), 300);
    EXPECT_FLOAT_EQ(point->GetOgreLight()->getShadowFarClipDistance(), 300);
    EXPECT_FLOAT_EQ(point->GetOgreLight()->getShadowNearClipDistance(), 0.1f);
    EXPECT_FLOAT_EQ(sun->GetOgreLight()->getShadowFarClipDistance(), 900);
    EXPECT_FLOAT_EQ(own->GetOgreLight()->getShadowFarDistance(), 7);
    // A new value tells a light that still holds the old 300 from one that follows the manager,
    // which reads 120 after the quality change.
    manager->setShadowFarDistance(120);
    scene->SetShadowQuality(KQ7::SShadowManager::VERYHIGH);
    EXPECT_EQ(scene->GetShadowQuality(), KQ7::SShadowManager::VERYHIGH);
    EXPECT_FLOAT_EQ(point->GetOgreLight()->getShadowFarDistance(), 120);
    scene->clearOgreScene();
    EXPECT_EQ(scene->GetRememberedShadowType(), 0);

    KQ7::STerrain* ground = scene->CreateTerrain("ground");
    // One terrain in the program: a second, of a taken name too, is refused and the first stays.
    EXPECT_EQ(errorText([&] { scene->CreateTerrain("ground"); }), "There can be only one singleton");
    EXPECT_EQ(scene->GetTerrainList().size(), 1u);
    EXPECT_EQ(scene->GetTerrainList().at("ground"), ground);
    EXPECT_EQ(ground->GetParentScene(), scene);
    scene->SetAmbientLight(Ogre::ColourValue(0.25f, 0.5f, 0.75f, 1));
    EXPECT_EQ(manager->getAmbientLight(), Ogre::ColourValue(0.25f, 0.5f, 0.75f, 1));
    // After the update the terrain's composite map carries the scene's ambient colour. No light
    // has been created since the clear, and the diffuse colour is white.
    scene->UpdateAllTerrains();
    EXPECT_EQ(ground->GetCompositeMapAmbient(), Ogre::ColourValue(0.25f, 0.5f, 0.75f, 1));
    EXPECT_EQ(ground->GetCompositeMapDiffuse(), Ogre::ColourValue::White);
    scene->DeleteTerrain(ground);
    EXPECT_TRUE(scene->GetTerrainList().empty());
  });
}

TEST_F(SceneTest, SkeletonsSharedByScenesGoWithTheLastScene) {
  onVm([&] {
    KQ7::SScene* first = root().CreateScene("s");
    KQ7::SScene* second = root().CreateScene("t");
    Ogre::SkeletonManager& skeletons = Ogre::SkeletonManager::getSingleton();
    // The last argument marks the skeleton as manual, so no file of that name is needed.
    skeletons.create("shared.skeleton", Ogre::RGN_DEFAULT, true);
    // Neither clearing nor deleting a scene may drop the skeleton while another scene exists that
    // could be using it.
    first->clearOgreScene();
    root().DeleteScene(first);
    EXPECT_TRUE(skeletons.resourceExists("shared.skeleton", Ogre::RGN_DEFAULT));
    // Now this is the only scene left, so the clear alone removes the skeleton.
    second->clearOgreScene();
    EXPECT_FALSE(skeletons.resourceExists("shared.skeleton", Ogre::RGN_DEFAULT));
    // A fresh skeleton made after that clear shows that deleting the last scene removes skeletons
    // too.
    skeletons.create("again.skeleton", Ogre::RGN_DEFAULT, true);
    root().DeleteScene(second);
    EXPECT_FALSE(skeletons.resourceExists("again.skeleton", Ogre::RGN_DEFAULT));
  });
}

}  // namespace
