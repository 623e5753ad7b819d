// Skeleton and bone nodes of a skinned entity: the bone hierarchy and its names (shared skeletons
// cleaned and numbered), bone edits as new rest poses under a playing animation, world placement,
// neutral answers without skeleton, deletion of bones and skeletons, lending a skeleton, a
// skinned entity that keeps playing after another scene with one is deleted, and nodes hung from
// bones placed locally and in the world.
#include <cmath>

#include "ALStringCleaner.h"
#include "KQ7Anim.h"
#include "KQ7Entity.h"
#include "KQ7Physics.h"
#include "KQ7Scene.h"
#include "KQ7Skeleton.h"
#include "engine_fixture.h"
#include "test_meshes.h"

namespace {

const char* const GROUP = "E05Skinned";

class SkeletonTest : public EngineTest {
 protected:
  KQ7::SScene* scene = nullptr;
  KQ7::SWindow* window = nullptr;
  void SetUp() override {
    EngineTest::SetUp();
    onVm([&] {
      window = makeRenderWindow(32, 32);
      openTestMeshes(GROUP);
      Ogre::MaterialManager::getSingleton().create("E05/Quad", GROUP);
      scene = root().CreateScene("s");
    });
  }
  KQ7::SEntity* skinned(KQ7::SScene* in, const std::string& name) {
    return in->CreateEntity(GROUP, name, "skinned.mesh", false);
  }
  // Plays the entity's "wave" at that time, as the frame would.
  static void playWave(KQ7::SEntity* entity, float time) {
    Ogre::Entity* ogre = entity->getOgreEntityPointer();
    Ogre::AnimationState* wave = ogre->getAnimationState("wave");
    wave->setEnabled(true);
    wave->setTimePosition(time);
    ogre->getSkeleton()->setAnimationState(*ogre->getAllAnimationStates());
  }
  static bool near(const Ogre::Vector3& a, const Ogre::Vector3& b) { return a.positionEquals(b, 1e-4f); }
};

TEST_F(SkeletonTest, BoneNodesMirrorTheHierarchyAndEditTheRestPose) {
  onVm([&] {
    KQ7::SEntity* e = skinned(scene, "e");
    KQ7::SSkeleton* skeleton = scene->CreateSkeleton("eSkeleton", e, false);
    EXPECT_EQ(e->GetSkeleton(), skeleton);
    ASSERT_EQ(skeleton->GetNumBones(), 2u);
    KQ7::SBone* rootBone = skeleton->GetBone("e.root");
    KQ7::SBone* arm = skeleton->GetBone("e.arm");
    ASSERT_NE(rootBone, nullptr);
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(scene->GetNode("e.arm"), arm);
    EXPECT_EQ(rootBone->GetParentSceneNode(), skeleton);
    EXPECT_EQ(arm->GetParentSceneNode(), rootBone);
    EXPECT_EQ(skeleton->GetRootBones().size(), 1u);
    EXPECT_EQ(skeleton->GetBone(static_cast<unsigned short>(1)), arm);
    ASSERT_NE(skeleton->GetAnimation("wave"), nullptr);
    EXPECT_EQ(skeleton->GetAnimation("wave")->GetType(), KQ7::SAnim::ANIM_SKELETON);
    EXPECT_EQ(errorText([&] { skeleton->AddBone(arm); }),
              "Can not add bone named \"e.arm\", an element with the same name already exist!");

    // The edit becomes the rest pose: "wave" moves the arm from there.
    arm->SetPosition(Ogre::Vector3(0, 2, 0));
    EXPECT_TRUE(near(arm->GetInitialPosition(), Ogre::Vector3(0, 2, 0)));
    playWave(e, 0.5f);
    EXPECT_TRUE(near(arm->GetPosition(), Ogre::Vector3(0.5f, 2, 0)));
    playWave(e, 0.0f);

    // World placement through the entity's node.
    e->SetPosition(Ogre::Vector3(5, 0, 0));
    e->SetScale(Ogre::Vector3(2, 2, 2));
    EXPECT_TRUE(near(arm->GetGlobalPosition(), Ogre::Vector3(5, 4, 0)));
    EXPECT_TRUE(near(arm->GetGlobalScale(), Ogre::Vector3(2, 2, 2)));
    arm->SetGlobalPosition(Ogre::Vector3(5, 6, 0));
    EXPECT_TRUE(near(arm->GetPosition(), Ogre::Vector3(0, 3, 0)));
    // A node scaled to nothing places the bone far away, never at an undefined place.
    e->GetOgreSceneNodePointer()->setScale(Ogre::Vector3::ZERO);
    arm->SetGlobalPosition(Ogre::Vector3(5, 1e-6f, 0));
    EXPECT_TRUE(near(arm->GetPosition(), Ogre::Vector3(0, 1, 0)));

    // ResetOrientation touches the current pose only; ResetToInitialOrientation the rest pose too.
    arm->Roll(0.5f, KQ7::SNode::LOCAL_TS);
    EXPECT_FALSE(arm->GetInitialOrientation().equals(Ogre::Quaternion::IDENTITY, Ogre::Radian(1e-4f)));
    arm->ResetOrientation();
    EXPECT_TRUE(arm->GetOrientation().equals(Ogre::Quaternion::IDENTITY, Ogre::Radian(1e-4f)));
    EXPECT_FALSE(arm->GetInitialOrientation().equals(Ogre::Quaternion::IDENTITY, Ogre::Radian(1e-4f)));
    arm->ResetToInitialOrientation();
    EXPECT_TRUE(arm->GetInitialOrientation().equals(Ogre::Quaternion::IDENTITY, Ogre::Radian(1e-4f)));

    // A deleted bone node leaves the skeleton; a deleted skeleton leaves its bones neutral.
    scene->DeleteBone(arm);
    EXPECT_EQ(skeleton->GetBone("e.arm"), nullptr);
    EXPECT_EQ(skeleton->GetNumBones(), 1u);
    scene->DeleteSkeleton(skeleton);
    EXPECT_EQ(e->GetSkeleton(), nullptr);
    EXPECT_EQ(rootBone->GetSkeleton(), nullptr);
    EXPECT_EQ(rootBone->GetPosition(), Ogre::Vector3::ZERO);
    EXPECT_EQ(rootBone->GetInitialScale(), Ogre::Vector3::ZERO);
    EXPECT_EQ(rootBone->GetScale(), Ogre::Vector3::UNIT_SCALE);
    rootBone->SetPosition(Ogre::Vector3(1, 1, 1));
    scene->DeleteEntity(e);
    EXPECT_EQ(scene->GetNode("e.root"), rootBone);
  });
}

TEST_F(SkeletonTest, SharedSkeletonsNameBonesAfterTheParentAndLendTheirInstance) {
  onVm([&] {
    KQ7::SNode* holder = scene->CreateNode("My Node");
    KQ7::SEntity* lender = skinned(scene, "lender");
    lender->AttachToParent(holder);
    ALStringCleaner::resetUID();
    KQ7::SSkeleton* skeleton = scene->CreateSkeleton("lenderSkeleton", lender, true);
    EXPECT_TRUE(skeleton->IsShared());
    EXPECT_NE(skeleton->GetBone("My_Node0.root"), nullptr);
    EXPECT_NE(skeleton->GetBone("My_Node1.arm"), nullptr);

    KQ7::SEntity* loose = skinned(scene, "loose");
    loose->DetachFromParent();
    KQ7::SSkeleton* looseSkeleton = scene->CreateSkeleton("looseSkeleton", loose, true);
    EXPECT_NE(looseSkeleton->GetBone("scene2.root"), nullptr);
    EXPECT_NE(looseSkeleton->GetBone("scene3.arm"), nullptr);

    // The receiver keeps its animation states through the lending.
    KQ7::SEntity* receiver = skinned(scene, "receiver");
    Ogre::AnimationState* wave = receiver->getOgreEntityPointer()->getAnimationState("wave");
    wave->setEnabled(true);
    wave->setTimePosition(0.5f);
    skeleton->ShareSkeleton(receiver);
    EXPECT_EQ(receiver->GetSkeleton(), skeleton);
    EXPECT_TRUE(receiver->getOgreEntityPointer()->sharesSkeletonInstance());
    Ogre::AnimationState* after = receiver->getOgreEntityPointer()->getAnimationState("wave");
    EXPECT_TRUE(after->getEnabled());
    EXPECT_FLOAT_EQ(after->getTimePosition(), 0.5f);
    // The lender goes first: the receiver forgets the skeleton and goes later without harm.
    scene->DeleteEntity(lender);
    EXPECT_EQ(receiver->GetSkeleton(), nullptr);
    scene->DeleteEntity(receiver);
    ALStringCleaner::resetUID();
  });
}

TEST_F(SkeletonTest, AnotherScenesDeletionKeepsTheSkeletonPlaying) {
  onVm([&] {
    KQ7::SScene* other = root().CreateScene("other");
    KQ7::SEntity* doomed = skinned(other, "e");
    scene->CreateSkeleton("kept", skinned(scene, "e"), false);
    other->CreateSkeleton("doomedSkeleton", doomed, false);
    root().DeleteScene(other);
    KQ7::SEntity* e = static_cast<KQ7::SEntity*>(scene->GetNode("e"));
    KQ7::SBone* arm = e->GetSkeleton()->GetBone("e.arm");
    ASSERT_NE(arm, nullptr);
    playWave(e, 0.0f);
    const Ogre::Vector3 start = arm->GetGlobalPosition();
    playWave(e, 0.5f);
    EXPECT_TRUE(near(arm->GetGlobalPosition() - start, Ogre::Vector3(0.5f, 0, 0)));
  });
}

// A node attached under a bone hangs its object from the bone, at its own local pose, and takes
// it back when it leaves.
TEST_F(SkeletonTest, ANodeHungFromABoneFollowsIt) {
  onVm([&] {
    KQ7::SEntity* e = skinned(scene, "e");
    KQ7::SSkeleton* skeleton = scene->CreateSkeleton("eSkeleton", e, false);
    KQ7::SBone* arm = skeleton->GetBone("e.arm");
    KQ7::SEntity* sword = scene->CreateEntity("sword", KQ7::SEntity::PREFAB_CUBE);
    sword->AttachToParent(arm);
    Ogre::Entity* blade = sword->getOgreEntityPointer();
    ASSERT_TRUE(blade->isParentTagPoint());
    sword->SetPosition(Ogre::Vector3(0, 0.5f, 0));
    ASSERT_TRUE(blade->isParentTagPoint());
    playWave(e, 0.5f);
    e->GetOgreSceneNodePointer()->_update(true, false);
    const Ogre::Vector3 hung = blade->getParentNode()->_getDerivedPosition();
    EXPECT_TRUE(near(hung, Ogre::Vector3(0.5f, 1.5f, 0))) << hung;
    // A bone answers from its skeleton's animations ("wave" is enabled now), and its body is held
    // still while one plays.
    EXPECT_TRUE(arm->IsAnimated());
    KQ7::SBody* body = arm->CreateBoxBody(Ogre::Vector3(0.2f, 0.2f, 0.2f));
    ASSERT_NE(body, nullptr);
    body->SetVelocity(Ogre::Vector3(1, 0, 0));
    arm->UpdateNodeBody(false);
    EXPECT_EQ(body->GetVelocity(), Ogre::Vector3::ZERO);
    skeleton->GetAnimation("wave")->SetEnable(false);
    EXPECT_FALSE(arm->IsAnimated());
    EXPECT_FALSE(e->getOgreEntityPointer()->getAnimationState("wave")->getEnabled());
    body->SetVelocity(Ogre::Vector3(1, 0, 0));
    arm->UpdateNodeBody(false);
    EXPECT_EQ(body->GetVelocity(), Ogre::Vector3(1, 0, 0));
    arm->DeleteBody();
    sword->DetachFromParent();
    EXPECT_FALSE(blade->isParentTagPoint());
    EXPECT_EQ(blade->getParentSceneNode(), sword->GetOgreSceneNodePointer());
    // The bone's entity going first leaves the sword whole.
    sword->AttachToParent(arm);
    scene->DeleteEntity(e);
    scene->DeleteEntity(sword);
  });
}

// Global placement of a node hung from a bone: the offset is taken against the bone, so that the
// object lands where it was asked to in the world, also under a moved, turned and scaled entity;
// a turn given locally reaches the hung object too, and a node without object changes nothing.
TEST_F(SkeletonTest, GlobalSettersUnderABonePlaceTheHungObject) {
  onVm([&] {
    KQ7::SEntity* e = skinned(scene, "e");
    KQ7::SSkeleton* skeleton = scene->CreateSkeleton("eSkeleton", e, false);
    KQ7::SBone* arm = skeleton->GetBone("e.arm");
    e->SetPosition(Ogre::Vector3(5, 0, 0));
    e->SetScale(Ogre::Vector3(2, 2, 2));
    e->Yaw(0.5f, KQ7::SNode::WORLD_TS);
    KQ7::SEntity* sword = scene->CreateEntity("sword", KQ7::SEntity::PREFAB_CUBE);
    sword->AttachToParent(arm);
    Ogre::Entity* blade = sword->getOgreEntityPointer();
    auto hung = [&] {
      playWave(e, 0.0f);
      e->GetOgreSceneNodePointer()->_update(true, false);
      return blade->getParentNode();
    };

    const Ogre::Vector3 target(4, 3, 1);
    sword->SetGlobalPosition(target);
    ASSERT_TRUE(blade->isParentTagPoint());
    EXPECT_TRUE(hung()->_getDerivedPosition().positionEquals(target, 1e-3f)) << hung()->_getDerivedPosition();
    const Ogre::Quaternion turn(Ogre::Radian(0.8f), Ogre::Vector3(1, 1, 0).normalisedCopy());
    sword->SetGlobalOrientation(turn);
    ASSERT_TRUE(blade->isParentTagPoint());
    EXPECT_TRUE(hung()->_getDerivedOrientation().equals(turn, Ogre::Radian(1e-3f))) << hung()->_getDerivedOrientation();
    EXPECT_TRUE(hung()->_getDerivedPosition().positionEquals(target, 1e-3f));

    const Ogre::Quaternion local(Ogre::Radian(0.3f), Ogre::Vector3::UNIT_Z);
    sword->SetOrientation(local);
    EXPECT_TRUE(hung()->getOrientation().equals(local, Ogre::Radian(1e-4f)));

    // An entity scaled to nothing leaves the offset as it was.
    const Ogre::Vector3 offset = hung()->getPosition();
    e->GetOgreSceneNodePointer()->setScale(Ogre::Vector3::ZERO);
    sword->SetGlobalPosition(Ogre::Vector3(9, 9, 9));
    EXPECT_EQ(hung()->getPosition(), offset);

    KQ7::SNode* plain = scene->CreateNode("plain");
    plain->AttachToParent(arm);
    plain->SetGlobalPosition(Ogre::Vector3(1, 2, 3));
    plain->SetGlobalOrientation(turn);
    EXPECT_EQ(plain->GetPosition(), Ogre::Vector3::ZERO);
    EXPECT_EQ(plain->GetOrientation(), Ogre::Quaternion::IDENTITY);
    scene->DeleteEntity(sword);
    scene->DeleteEntity(e);
  });
}

}  // namespace
