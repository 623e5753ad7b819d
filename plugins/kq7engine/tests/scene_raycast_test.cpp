// The scene's two ray casts over its one ray query: the hit on a given entity, and the entity a
// user points at (the nearest clickable one, unless a farther one is in the foreground; one the
// ray starts in is skipped while others remain). Entities arrive later: here OGRE prefab cubes
// carry the "SEntity" binding an engine entity gives its first sub-entity, with a token pointer.
#include "KQ7Raycast.h"
#include "KQ7Scene.h"
#include "engine_fixture.h"

namespace {

class SceneRaycastTest : public EngineTest {
 protected:
  KQ7::SScene* scene = nullptr;
  void SetUp() override {
    EngineTest::SetUp();
    onVm([&] { scene = root().CreateScene("s"); });
  }
  // A unit cube at `z` on an engine node, bound to a token entity.
  KQ7::SNode* cube(const std::string& name, float z) {
    KQ7::SNode* node = scene->CreateNode(name);
    Ogre::Entity* entity = scene->GetOgreScenePointer()->createEntity(name + "Entity", Ogre::SceneManager::PT_CUBE);
    entity->getSubEntity(0)->getUserObjectBindings().setUserAny("SEntity", Ogre::Any(token(node)));
    node->GetOgreSceneNodePointer()->attachObject(entity);
    node->SetScale(Ogre::Vector3(0.01f));
    node->SetPosition(Ogre::Vector3(0, 0, z));
    return node;
  }
  static KQ7::SEntity* token(KQ7::SNode* node) { return reinterpret_cast<KQ7::SEntity*>(node); }
  void settle() { scene->GetOgreScenePointer()->getRootSceneNode()->_update(true, false); }
  const Ogre::Ray forward{Ogre::Vector3::ZERO, Ogre::Vector3::NEGATIVE_UNIT_Z};
};

TEST_F(SceneRaycastTest, TheNearestClickableWinsUnlessAFartherOneIsInTheForeground) {
  onVm([&] {
    KQ7::SNode* near = cube("near", -2);
    KQ7::SNode* far = cube("far", -10);
    settle();
    KQ7::SRaycastResult result;
    scene->GetSimpleRayCast(forward, result);
    EXPECT_EQ(result.entity, token(near));
    EXPECT_EQ(result.entityName, "near");
    EXPECT_EQ(result.scene, scene);
    EXPECT_EQ(result.sceneName, "s");
    EXPECT_NEAR(result.distance, 1.5f, 0.02f);  // OGRE pads the box
    EXPECT_TRUE(result.position.positionEquals(Ogre::Vector3(0, 0, -result.distance), 1e-5f));
    EXPECT_EQ(result.subEntityIndex, 0);

    far->SetSceneNodeIsMouseForeground(true);
    KQ7::SRaycastResult foreground;
    scene->GetSimpleRayCast(forward, foreground);
    EXPECT_EQ(foreground.entity, token(far));

    far->SetSceneNodeIsMouseForeground(false);
    near->SetSceneNodeIsMouseClick(false);
    KQ7::SRaycastResult unclickable;
    scene->GetSimpleRayCast(forward, unclickable);
    EXPECT_EQ(unclickable.entity, token(far));

    KQ7::SRaycastResult given;
    scene->GetSimpleRayCast(forward, token(near), given);
    EXPECT_EQ(given.entity, token(near));
    EXPECT_FLOAT_EQ(given.distance, result.distance);
  });
}

TEST_F(SceneRaycastTest, ARayFromInsideSkipsItsBoxWhileOthersRemain) {
  onVm([&] {
    KQ7::SNode* around = cube("around", 0);
    settle();
    KQ7::SRaycastResult alone;
    scene->GetSimpleRayCast(forward, alone);
    EXPECT_EQ(alone.entity, token(around));
    KQ7::SNode* ahead = cube("ahead", -5);
    settle();
    KQ7::SRaycastResult result;
    scene->GetSimpleRayCast(forward, result);
    EXPECT_EQ(result.entity, token(ahead));
  });
}

TEST_F(SceneRaycastTest, HiddenAndForeignBoundEntitiesAreNoCandidates) {
  onVm([&] {
    KQ7::SNode* hidden = cube("hidden", -2);
    hidden->SetVisible(false, false);
    KQ7::SNode* foreign = cube("foreign", -4);
    Ogre::Entity* entity = static_cast<Ogre::Entity*>(foreign->GetOgreSceneNodePointer()->getAttachedObject(0));
    entity->getSubEntity(0)->getUserObjectBindings().setUserAny("SEntity", Ogre::Any(std::string("not an entity")));
    settle();
    KQ7::SRaycastResult result;
    result.entityName = "untouched";
    scene->GetSimpleRayCast(forward, result);
    EXPECT_EQ(result.entity, nullptr);
    EXPECT_EQ(result.entityName, "untouched");
    scene->GetSimpleRayCast(forward, token(foreign), result);
    EXPECT_EQ(result.entityName, "untouched");
  });
}

}  // namespace
