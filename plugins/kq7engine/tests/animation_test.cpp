// Animations: the scene's registry and enabled set, node animations advanced by frames at their
// speed, tracks, sequences and their timeline, and the scene's frame step around them.
#include "KQ7AnimationKinds.h"
#include "KQ7Exception.h"
#include "KQ7Physics.h"
#include "KQ7Scene.h"
#include "KQ7SequenceAnimation.h"
#include "KQ7Skeleton.h"
#include "engine_fixture.h"

namespace {

// Runs the engine's animations inside a scene, first by their registration and then by the time
// positions, weights and flags that steps leave behind. The base fixture gives each test a new
// scene "s", and engine calls go through onVm. A node animation is created through its node, which
// also registers it with the scene, so several tests remove it from one side and look at the
// other. Sequences come from the scene and drive node animations through the keys on their tracks.
// SequenceTest adds a ready two-key timeline, and the last test lets the scene step everything
// from a clock it controls.
class AnimationTest : public EngineTest {
 protected:
  KQ7::SScene* scene = nullptr;
  void SetUp() override {
    EngineTest::SetUp();
    onVm([&] { scene = root().CreateScene("s"); });
  }
};

// A node kind that carries a body, as the body factories will give.
class BodyNode : public KQ7::SNode {
 public:
  // The constructor adds the node to the scene itself, so a test only needs new and must not add
  // it a second time.
  BodyNode(KQ7::SScene* scene, const std::string& name) : SNode(scene, name, TYPE_NODE) { scene->AddNode(this); }
  KQ7::SBody* GiveBody() {
    // The box is named after the node, as in "n_box" for node "n", and is one unit along each
    // axis.
    SetBody(new KQ7::SBody(this, new KQ7::SShapeBox(GetName() + "_box", this, Ogre::Vector3::UNIT_SCALE)));
    return GetBody();
  }
};

// Both time fields get the same value, so an Update reading either one sees the same step.
Ogre::FrameEvent frameOf(float seconds) {
  Ogre::FrameEvent event;
  event.timeSinceLastEvent = seconds;
  event.timeSinceLastFrame = seconds;
  return event;
}

TEST_F(AnimationTest, KeysOfNodeAndSceneAnimationsDoNotCollide) {
  onVm([&] {
    KQ7::SNode* a = scene->CreateNode("a");
    KQ7::SNode* ab = scene->CreateNode("ab");
    // The scene shows this animation as "awalk", node name then animation name. That is also the
    // plain name of the sequence below, and both must fit in the registry.
    KQ7::SAnim* walk = a->CreateNodeAnimation("walk", 1);
    KQ7::SAnim* alk = ab->CreateNodeAnimation("alk", 1);
    KQ7::SSequenceAnimation* sequence = scene->CreateAnimationSequence("awalk");
    EXPECT_EQ(scene->GetNumAnimations(), 3u);
    // A lookup by name finds scene animations only: "awalk" gives the sequence, not node a's walk,
    // and "walk" gives nothing. Node animations are found by the keyed lookup.
    EXPECT_EQ(scene->GetAnimation("awalk"), sequence);
    EXPECT_EQ(scene->GetAnimation("walk"), nullptr);
    EXPECT_EQ(scene->GetAnimationKeyed(walk), walk);
    EXPECT_EQ(scene->GetAnimationKeyed(alk), alk);
    EXPECT_EQ(errorText([&] { scene->AddAnimation(walk); }),
              "Can not add animation named \"awalk\", an element with the same name already exist!");
    // Being registered with the scene is not enough for the scene to delete an animation. One made
    // through a node has to be deleted by that node.
    EXPECT_EQ(errorText([&] { scene->DeleteAnimation(walk); }),
              "Cannot destroy an animation that is not handled by this scene");
    // The node refuses the taken name; the OGRE animation of the refused one is gone with it.
    EXPECT_EQ(errorText([&] { a->AddAnimation(walk); }),
              "Can not add animation named \"walk\", an element with the same name already exist!");
    EXPECT_EQ(errorText([&] { a->CreateNodeAnimation("walk", 1); }),
              "An animation with the name walk already exists");
    EXPECT_EQ(a->GetNumAnimations(), 1u);
    EXPECT_EQ(errorText([&] { ab->DeleteAnimation(walk); }),
              "Cannot destroy an animation that is not handled by this node");
    // Deleting through the owning node also takes the animation out of the scene: of three
    // entries, "alk" and the sequence remain.
    a->DeleteAnimation(walk);
    EXPECT_EQ(scene->GetNumAnimations(), 2u);
    EXPECT_FALSE(scene->GetOgreScenePointer()->hasAnimation("walk"));
    // This succeeds only if the delete freed the name everywhere, in the node as well as in OGRE.
    EXPECT_NE(a->CreateNodeAnimation("walk", 1), nullptr);
  });
}

TEST_F(AnimationTest, TheEnabledSetAndRemovalsLeaveAnimationsAlive) {
  onVm([&] {
    KQ7::SNode* node = scene->CreateNode("n");
    KQ7::SAnim* anim = node->CreateNodeAnimation("walk", 2);
    // A new animation starts paused and outside the enabled set.
    EXPECT_TRUE(anim->GetPaused());
    EXPECT_TRUE(scene->GetEnabledAnimations().empty());
    scene->EnableAnimation(anim, true);
    // Enabling twice keeps one entry, and disabling twice is harmless, so callers need not check
    // the state first.
    scene->EnableAnimation(anim, true);
    EXPECT_EQ(scene->GetEnabledAnimations().size(), 1u);
    scene->EnableAnimation(anim, false);
    scene->EnableAnimation(anim, false);
    EXPECT_TRUE(scene->GetEnabledAnimations().empty());
    anim->SetEnable(true);
    // Removing is not deleting. The scene drops the animation from its registry and its enabled
    // set, but the object lives on and the node still finds it.
    scene->RemoveAnimation(anim);
    EXPECT_TRUE(scene->GetEnabledAnimations().empty());
    EXPECT_EQ(scene->GetNumAnimations(), 0u);
    EXPECT_EQ(node->GetAnimation("walk"), anim);
    EXPECT_EQ(errorText([&] { scene->RemoveAnimation(anim); }),
              "Can not remove Animation named \"nwalk\", element not found!");
    // The node still deletes it, though the scene no longer knows it.
    node->DeleteAnimation(anim);
    EXPECT_EQ(node->GetNumAnimations(), 0u);

    KQ7::SAnim* first = node->CreateNodeAnimation("one", 1);
    KQ7::SAnim* second = node->CreateNodeAnimation("two", 1);
    // Indices come from a running counter, not from the number of animations. "walk" used 0, so
    // these get 1 and 2 although the node was empty again.
    EXPECT_EQ(first->GetIndex(), 1);
    EXPECT_EQ(second->GetIndex(), 2);
    node->RemoveAnimation(second);
    // The cast picks the lookup by index. Index 2 stays empty after the removal, and "three" gets
    // 3 instead of filling the gap.
    EXPECT_EQ(node->GetAnimation(static_cast<unsigned short>(2)), nullptr);
    EXPECT_EQ(scene->GetAnimationKeyed(second), second);
    EXPECT_EQ(node->CreateNodeAnimation("three", 1)->GetIndex(), 3);
    // Removing from the node left the scene's entry in place, so the scene must drop it too before
    // the delete, or it would keep a dangling pointer.
    scene->RemoveAnimation(second);
    delete second;
  });
}

TEST_F(AnimationTest, FramesMoveAnimationsByTheirCappedScaledTime) {
  onVm([&] {
    KQ7::SNode* node = scene->CreateNode("n");
    const struct {
      float speed;
      float expected;
    } rows[] = {{1, 0.05f}, {0.1f, 0.02f}, {10, 0.05f}, {-1, -0.2f}};
    int i = 0;
    for (const auto& row : rows) {
      KQ7::SAnim* anim = node->CreateNodeAnimation("a" + std::to_string(i++), 10);
      anim->SetLoop(true);
      // Starting in the middle of the 10 s length keeps every step away from both ends, so looping
      // cannot change the result.
      anim->SetTimePosition(5);
      anim->SetSpeed(row.speed);
      anim->Update(frameOf(0.2f));
      EXPECT_FLOAT_EQ(anim->GetTimePosition(), 5) << "not enabled yet, speed " << row.speed;
      anim->SetEnable(true);
      anim->Update(frameOf(0.2f));
      EXPECT_NEAR(anim->GetTimePosition(), 5 + row.expected, 1e-5f) << "speed " << row.speed;
    }
    KQ7::SAnim* anim = node->GetAnimation("a0");
    anim->SetWeight(0.3f);
    // The weight must survive being disabled and enabled again.
    anim->SetEnable(false);
    anim->SetEnable(true);
    EXPECT_FLOAT_EQ(anim->GetWeight(), 0.3f);
    // Releasing an animation that no sequence drives must leave it undriven.
    anim->SetSequenceUpdated(false);
    EXPECT_FALSE(anim->IsSequenceUpdated());
    EXPECT_EQ(anim->GetAnimationTrack(0), nullptr);
  });
}

TEST_F(AnimationTest, OnlyKindsThatMakeTracksCreateThem) {
  onVm([&] {
    KQ7::SSkeleton skeleton(scene, "skeleton", nullptr, false);
    KQ7::SSkeletonAnimation anim(scene, "idle", &skeleton, 0);
    EXPECT_EQ(errorText([&] { anim.CreateAnimationTrack("arm"); }),
              "Can not create animation track named \"arm\", this animation type may not handle user creation!");
    EXPECT_EQ(anim.GetNumAnimationsTracks(), 0);
    // A skeleton animation that was never advanced already reports its end.
    EXPECT_TRUE(anim.HasEnded());
    KQ7::SSequenceAnimation* sequence = scene->CreateAnimationSequence("seq");
    KQ7::SAnimTrack* track = sequence->CreateAnimationTrack("timeline");
    // The kind of animation decides the track type. This is what makes the static_cast to
    // SSequenceAnimationTrack valid wherever a sequence creates a track in these tests.
    EXPECT_EQ(track->GetType(), KQ7::SAnimTrack::TRACK_SEQUENCE);
    EXPECT_EQ(sequence->GetAnimationTrack(0), track);
    EXPECT_EQ(sequence->GetAnimationTrack(1), nullptr);
  });
}

TEST_F(AnimationTest, ATakenSequenceNameStillCountsAndDeletedAnimationsLeaveTheirKeys) {
  onVm([&] {
    KQ7::SSequenceAnimation* first = scene->CreateAnimationSequence("seq");
    EXPECT_EQ(first->GetIndex(), 0);
    EXPECT_EQ(errorText([&] { scene->CreateAnimationSequence("seq"); }),
              "Can not add animation named \"seq\", an element with the same name already exist!");
    // The refused sequence used up a number: the first took 0, the refused one 1, so the counter
    // stands at 2 and "other" gets index 2.
    EXPECT_EQ(scene->GetSequenceCounter(), 2);
    EXPECT_EQ(scene->CreateAnimationSequence("other")->GetIndex(), 2);

    KQ7::SNode* node = scene->CreateNode("n");
    KQ7::SAnim* walk = node->CreateNodeAnimation("walk", 2);
    auto* track = static_cast<KQ7::SSequenceAnimationTrack*>(first->CreateAnimationTrack("t"));
    auto* otherTrack =
        static_cast<KQ7::SSequenceAnimationTrack*>(scene->GetAnimation("other")->CreateAnimationTrack("t"));
    // Three keys on two sequences point at the same animation, two of them on one track. Deleting
    // it must clear them all, or the keys would point at freed memory.
    track->AddKey(walk, 2, 0, 0);
    otherTrack->AddKey(walk, 1, 0, 0);
    otherTrack->AddKey(walk, 1, 0, 0);
    node->DeleteAnimation(walk);
    EXPECT_EQ(track->GetNumKeyFrames(), 0u);
    EXPECT_EQ(otherTrack->GetNumKeyFrames(), 0u);
    // With its only key gone, the sequence shrinks from 2 s back to zero.
    EXPECT_FLOAT_EQ(first->GetLength(), 0);
    scene->DeleteAnimation(first);
    EXPECT_EQ(scene->GetAnimation("seq"), nullptr);
  });
}

// Two node animations A and B played by one sequence: A for 2 s, B for 2 s fading in over 0.5 s.
class SequenceTest : public AnimationTest {
 protected:
  void SetUp() override {
    AnimationTest::SetUp();
    onVm([&] {
      KQ7::SNode* node = scene->CreateNode("n");
      a = node->CreateNodeAnimation("A", 2);
      b = node->CreateNodeAnimation("B", 2);
      // The two initial weights differ, so a weight expected below shows which animation's value
      // went into it.
      a->SetInitialWeight(0.8f);
      b->SetInitialWeight(0.6f);
      sequence = scene->CreateAnimationSequence("seq");
      track = static_cast<KQ7::SSequenceAnimationTrack*>(sequence->CreateAnimationTrack("t"));
      track->AddKey(a, 2, 0, 0);
      // The arguments after the animation are length, fade and offset. A key starts at the end of
      // the previous one, minus its fade, plus its offset: 2 - 0.5 + 0 = 1.5.
      track->AddKey(b, 2, 0.5f, 0);
      sequence->SetEnable(true);
    });
  }
  KQ7::SAnim* a = nullptr;
  KQ7::SAnim* b = nullptr;
  KQ7::SSequenceAnimation* sequence = nullptr;
  KQ7::SSequenceAnimationTrack* track = nullptr;
};

TEST_F(SequenceTest, KeysFollowTheTimeline) {
  onVm([&] {
    EXPECT_FLOAT_EQ(track->GetKeyPositionTime(0), 0);
    // B starts at 1.5 and lasts 2 s, so the track and the sequence both end at 3.5.
    EXPECT_FLOAT_EQ(track->GetKeyPositionTime(1), 1.5f);
    EXPECT_FLOAT_EQ(track->GetLength(), 3.5f);
    EXPECT_FLOAT_EQ(sequence->GetLength(), 3.5f);
    // An offset of 0.25 moves the start to 2 - 0.5 + 0.25 = 1.75 and the end to 3.75, and the
    // sequence's length follows at once.
    track->SetKey(1, 2, 0.5f, 0.25f);
    EXPECT_FLOAT_EQ(track->GetKeyPositionTime(1), 1.75f);
    EXPECT_FLOAT_EQ(track->GetLength(), 3.75f);
    EXPECT_FLOAT_EQ(sequence->GetLength(), 3.75f);
    EXPECT_TRUE(track->MoveKeyFromIndex(0, 1));
    // Moving a key onto its own index, or past the last one, is refused with false.
    EXPECT_FALSE(track->MoveKeyFromIndex(1, 1));
    EXPECT_FALSE(track->MoveKeyFromIndex(0, 2));
    EXPECT_EQ(track->GetKeyFromIndex(0)->GetAnim(), b);
    // Starts are not clamped at zero. B has no key before it now, so it begins at 0 - 0.5 + 0.25 =
    // -0.25.
    EXPECT_FLOAT_EQ(track->GetKeyPositionTime(0), -0.25f);
    EXPECT_EQ(track->GetKeyFromIndex(2), nullptr);
    // An index out of range gives 0, which is also a valid start, so the result cannot tell a
    // caller that the key is absent.
    EXPECT_FLOAT_EQ(track->GetKeyPositionTime(5), 0);

    KQ7::SScene* other = root().CreateScene("other");
    KQ7::SAnim* stranger = other->CreateNode("m")->CreateNodeAnimation("C", 1);
    // A key may only use an animation of the track's own scene. Any other is refused with null and
    // the track stays as it was.
    EXPECT_EQ(track->AddKey(stranger, 1, 0, 0), nullptr);
    EXPECT_EQ(track->GetNumKeyFrames(), 2u);
  });
}

TEST_F(SequenceTest, TheCurrentKeyFadesInOverThePreviousAndPassedKeysAreReleased) {
  onVm([&] {
    const float w = sequence->GetWeight();
    sequence->SetTimePosition(0.5f);
    EXPECT_TRUE(a->IsSequenceUpdated());
    EXPECT_TRUE(a->GetEnable());
    EXPECT_TRUE(a->GetLoop());
    EXPECT_FLOAT_EQ(a->GetTimePosition(), 0.5f);
    // A driven animation's weight is its initial weight times the sequence's.
    EXPECT_FLOAT_EQ(a->GetWeight(), 0.8f * w);
    sequence->SetTimePosition(1.75f);
    EXPECT_TRUE(b->IsSequenceUpdated());
    // At 1.75 B is 0.25 s into its key, half way through the 0.5 s fade. B therefore gets half its
    // weight and A the other half of its own.
    EXPECT_FLOAT_EQ(b->GetTimePosition(), 0.25f);
    EXPECT_FLOAT_EQ(b->GetWeight(), w * 0.6f * 0.5f);
    EXPECT_FLOAT_EQ(a->GetWeight(), 0.8f * w * 0.5f);
    EXPECT_FLOAT_EQ(a->GetTimePosition(), 0.5f);  // held while it fades out

    // 1.9 still lies in the overlap of both keys; the step to 2.1 crosses A's end at 2, where the
    // release happens.
    sequence->SetTimePosition(1.9f);
    sequence->SetTimePosition(2.1f);
    // A was put on its last frame, then released: disabled, its own loop and weight back.
    EXPECT_FLOAT_EQ(a->GetTimePosition(), 2);
    EXPECT_FALSE(a->IsSequenceUpdated());
    EXPECT_FALSE(a->GetEnable());
    EXPECT_FALSE(a->GetLoop());
    EXPECT_FLOAT_EQ(a->GetWeight(), 0.8f);
    // B is 0.6 s into its key, past its fade, so it has its full share.
    EXPECT_FLOAT_EQ(b->GetWeight(), w * 0.6f);

    // Back to the start: B's key is rewound and released, A's is current again.
    sequence->SetTimePosition(0);
    EXPECT_FALSE(b->IsSequenceUpdated());
    EXPECT_FALSE(b->GetEnable());
    EXPECT_FLOAT_EQ(b->GetTimePosition(), 0);
    EXPECT_FLOAT_EQ(b->GetWeight(), 0.6f);
    EXPECT_TRUE(a->IsSequenceUpdated());
    EXPECT_TRUE(a->GetEnable());
    EXPECT_FLOAT_EQ(a->GetTimePosition(), 0);
  });
}

TEST_F(SequenceTest, RemovingKeysWithAndWithoutRelease) {
  onVm([&] {
    sequence->SetTimePosition(0.5f);
    ASSERT_TRUE(a->IsSequenceUpdated());
    // With false, the key goes but the animation is left as the sequence had it, still driven and
    // enabled.
    track->RemoveKey(track->GetKeyFromIndex(0), false);
    EXPECT_TRUE(a->IsSequenceUpdated());
    EXPECT_TRUE(a->GetEnable());
    EXPECT_EQ(track->GetNumKeyFrames(), 1u);
    // B is first now and its fade reaches back before zero: 0 - 0.5 = -0.5.
    EXPECT_FLOAT_EQ(track->GetKeyPositionTime(0), -0.5f);
    // No key is left to release A, so the test does it by hand before giving A a new one.
    a->SetSequenceUpdated(false);

    KQ7::SSequenceAnimationKey* again = track->AddKey(a, 2, 0, 0);
    // B runs from -0.5 to 1.5, so the new key for A starts at 1.5 and is in use at 1.6.
    sequence->SetTimePosition(1.6f);
    ASSERT_TRUE(again->IsUsed());
    a->SetLoop(true);
    // Removal by index releases by default: A is disabled, rewound to 0 and has its weight back,
    // and the loop set while it was driven is dropped. A key that is simply passed leaves its
    // animation on the last frame instead.
    track->RemoveKey(track->GetNumKeyFrames() - 1);
    EXPECT_FALSE(a->IsSequenceUpdated());
    EXPECT_FALSE(a->GetEnable());
    EXPECT_FLOAT_EQ(a->GetTimePosition(), 0);
    EXPECT_FALSE(a->GetLoop());
    EXPECT_FLOAT_EQ(a->GetWeight(), 0.8f);
    // The keys are enabled first so that the bulk removal also meets keys in use.
    track->EnableTrackKeys(true);
    track->RemoveAllKeyFrames();
    EXPECT_EQ(track->GetNumKeyFrames(), 0u);
    EXPECT_FLOAT_EQ(sequence->GetLength(), 0);
  });
}

TEST_F(SequenceTest, AnAnimationDrivenByTwoKeysWaitsForBoth) {
  onVm([&] {
    auto* second = static_cast<KQ7::SSequenceAnimationTrack*>(sequence->CreateAnimationTrack("u"));
    second->AddKey(a, 3, 0, 0);
    sequence->SetTimePosition(0.5f);
    // Each key that drives the animation adds one to its counter, and the last one to let go
    // disables it. The keys end at 2 and 3: both count at 0.5, one at 2.5 and none at 3.2, though
    // the sequence itself runs on to 3.5.
    EXPECT_EQ(a->GetSequenceCounter(), 2);
    sequence->SetTimePosition(2.5f);
    EXPECT_EQ(a->GetSequenceCounter(), 1);
    EXPECT_TRUE(a->GetEnable());
    sequence->SetTimePosition(3.2f);
    EXPECT_EQ(a->GetSequenceCounter(), 0);
    EXPECT_FALSE(a->GetEnable());
  });
}

TEST_F(AnimationTest, TheFrameStepRunsSequencesFirstAndBodiesFollow) {
  onVm([&] {
    uint64_t next = 200000;
    // The clock gives the frame length in microseconds, 200000 being 0.2 s. It captures next by
    // reference, so assigning next sets the length of the following frame.
    scene->SetFrameClock([&](bool) { return next; });
    auto* node = new BodyNode(scene, "n");
    KQ7::SAnim* walk = node->CreateNodeAnimation("walk", 10);
    KQ7::SAnim* held = node->CreateNodeAnimation("held", 10);
    walk->SetEnable(true);
    held->SetEnable(true);
    held->SetPaused(true);
    KQ7::SSequenceAnimation* sequence = scene->CreateAnimationSequence("seq");
    auto* track = static_cast<KQ7::SSequenceAnimationTrack*>(sequence->CreateAnimationTrack("t"));
    KQ7::SAnim* driven = node->CreateNodeAnimation("driven", 10);
    track->AddKey(driven, 5, 0, 0);
    sequence->SetEnable(true);
    // With this set, the sequence takes the whole 0.2 s below, while walk is held to the 0.05 cap.
    sequence->SetSkipFrame(true);

    scene->GetRecastCrowdManager()->SetTileSize(32);
    scene->PreUpdate();
    EXPECT_FLOAT_EQ(walk->GetTimePosition(), 0.05f);
    EXPECT_FLOAT_EQ(held->GetTimePosition(), 0);
    EXPECT_FLOAT_EQ(sequence->GetTimePosition(), 0.2f);
    // Driven by the sequence, which ran first: its own step did not add to it.
    EXPECT_FLOAT_EQ(driven->GetTimePosition(), 0.2f);

    // A paused animation's node still moves its body along when physics is on.
    KQ7::SBody* body = node->GiveBody();
    // With walk and the sequence off, held is still enabled but paused, the case wanted here.
    walk->SetEnable(false);
    sequence->SetEnable(false);
    scene->GetPhysicsWorld()->SetPhysicWorldEnable(true);
    node->GetOgreSceneNodePointer()->setPosition(body->GetPosition() + Ogre::Vector3(0, 2, 0));
    // The position was set on the OGRE node directly, so the engine's node has to be marked dirty
    // by hand.
    node->SetDirty(true);
    // Each frame steps the navigation: the rebuild a tile size asks for is done by the next one.
    EXPECT_FALSE(scene->GetRecastCrowdManager()->IsRebuildPending());
    scene->GetRecastCrowdManager()->SetTileSize(32);
    scene->PreUpdate();
    EXPECT_EQ(body->GetPosition(), node->GetGlobalPosition());
    EXPECT_FLOAT_EQ(held->GetTimePosition(), 0);
    EXPECT_FALSE(scene->GetRecastCrowdManager()->IsRebuildPending());

    // Frames longer than the script's integers, and zero-length ones, are still steps.
    next = 5000000000ull;
    scene->PreUpdate();
    next = 0;
    scene->PreUpdate();
    scene->PostUpdate();
  });
}

}  // namespace
