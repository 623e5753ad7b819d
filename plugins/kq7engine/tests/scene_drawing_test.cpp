// Engine nodes carry OGRE prefab entities made through the scene's scene manager and viewed by an
// OGRE camera on an engine window: moves, turns, scales, hiding and re-parenting show in frames,
// and so does the first scene's debug text.
#include "KQ7Scene.h"
#include "engine_fixture.h"

namespace {

class SceneDrawingTest : public EngineTest {};

// The steps share one scene and build on each other, so a change to an early step alters the
// pictures compared after it.
TEST_F(SceneDrawingTest, NodesMoveTurnScaleHideAndChangeParents) {
  onVm([&] {
    KQ7::SWindow* window = makeRenderWindow(160, 120);
    KQ7::SScene* scene = root().CreateScene("drawn");
    Ogre::SceneManager* manager = scene->GetOgreScenePointer();
    scene->SetAmbientLight(Ogre::ColourValue(0.3f, 0.3f, 0.3f));
    Ogre::Camera* camera = manager->createCamera("eye");
    camera->setNearClipDistance(0.1f);
    camera->setAutoAspectRatio(true);
    KQ7::SNode* eye = scene->CreateNode("eyeNode");
    // The camera hangs on the node's OGRE scene node, so moving the node moves the view. An OGRE
    // camera looks along -Z by default, here from z = 8 towards the cubes around the origin.
    eye->GetOgreSceneNodePointer()->attachObject(camera);
    eye->SetPosition(Ogre::Vector3(0, 0, 8));
    Ogre::Viewport* viewport = window->GetOgreRenderWindowPointer()->addViewport(camera);
    viewport->setBackgroundColour(Ogre::ColourValue(0.2f, 0.3f, 0.4f));
    Ogre::Light* light = manager->createLight("lamp");
    light->setType(Ogre::Light::LT_DIRECTIONAL);
    KQ7::SNode* lamp = scene->CreateNode("lampNode");
    lamp->GetOgreSceneNodePointer()->attachObject(light);
    // An OGRE directional light shines along its node's -Z axis, which is why that axis is the one
    // turned. The light runs away from the viewer, so cube faces turned to the camera are lit.
    lamp->SetDirection(Ogre::Vector3(-0.3f, -0.5f, -1), KQ7::SNode::WORLD_TS, Ogre::Vector3::NEGATIVE_UNIT_Z);

    Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().create("E03/Diffuse", Ogre::RGN_DEFAULT);
    material->getTechnique(0)->getPass(0)->setDiffuse(0.9f, 0.6f, 0.2f, 1.0f);
    auto cube = [&](const std::string& name, KQ7::SNode* parent, Ogre::Vector3 position) {
      KQ7::SNode* node = scene->CreateNode(name);
      Ogre::Entity* entity = manager->createEntity(name + "Entity", Ogre::SceneManager::PT_CUBE);
      entity->setMaterial(material);
      node->GetOgreSceneNodePointer()->attachObject(entity);
      node->AttachToParent(parent);
      // OGRE's prefab cube is 100 units wide, so this makes it 1 unit.
      node->SetScale(Ogre::Vector3(0.01f));
      node->SetPosition(position);
      return node;
    };
    KQ7::SNode* left = scene->CreateNode("left");
    left->SetPosition(Ogre::Vector3(-2, 0, 0));
    KQ7::SNode* right = scene->CreateNode("right");
    right->SetPosition(Ogre::Vector3(2, 0, 0));
    cube("a", left, Ogre::Vector3(0, 1, 0));
    KQ7::SNode* b = cube("b", left, Ogre::Vector3(0, -1, 0));
    cube("c", right, Ogre::Vector3(0, 0, 0));
    auto frame = [&] {
      for (int i = 0; i < 2; i++) root().Update();
    };

    frame();
    EXPECT_TRUE(frameMatches(window, "e03_transforms_start"));
    // left goes from (-2, 0, 0) to (-1.5, 0.5, 0); a and b are its children and follow both the
    // move and the roll.
    left->Translate(Ogre::Vector3(0.5f, 0.5f, 0), KQ7::SNode::WORLD_TS);
    left->Roll(0.6f, KQ7::SNode::LOCAL_TS);
    right->Yaw(0.8f, KQ7::SNode::WORLD_TS);
    right->Pitch(0.4f, KQ7::SNode::LOCAL_TS);
    right->SetScale(Ogre::Vector3(1.8f, 1.8f, 1.8f));
    frame();
    EXPECT_TRUE(frameMatches(window, "e03_transforms_moved"));
    // left carries no object itself, so this picture can differ from the last one only through its
    // children a and b.
    left->SetVisible(false, true);
    frame();
    EXPECT_TRUE(frameMatches(window, "e03_transforms_hidden"));
    b->AttachToParent(right);
    b->SetVisible(true, false);
    // The position counts in right's space, whose scale is 1.8: b ends 1.2 * 1.8 = 2.16 units from
    // right's centre.
    b->SetPosition(Ogre::Vector3(0, -1.2f, 0));
    frame();
    EXPECT_TRUE(frameMatches(window, "e03_transforms_reparented"));
    // The first scene of the root draws the debug text over its viewports.
    ASSERT_TRUE(scene->HasDebugOverlay());
    root().SetDebugDisplay(static_cast<int>(0xffffffff), 4, 4, 150, 30, 16);
    root().SetDebugText("KQ7 debug");
    frame();
    EXPECT_TRUE(frameMatches(window, "e03_debug_overlay"));

    // The viewport points at a camera owned by the scene's manager, so it goes before the scene
    // does.
    window->GetOgreRenderWindowPointer()->removeAllViewports();
    root().DeleteScene(scene);
    root().DeleteRenderWindow(window);
  });
}

}  // namespace
