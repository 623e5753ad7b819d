// The animation kinds over models and nodes: tracks named after their OGRE handles, node key frames,
// pose weights, the handles of new node tracks; the sequence's own switch, clock and length; and
// animations and sequences played by the frame loop on a fixed frame time. The bar and morph
// meshes come from testdata/meshes.
#include <cmath>
#include <vector>

#include "KQ7AnimationKinds.h"
#include "KQ7Entity.h"
#include "KQ7Scene.h"
#include "KQ7SequenceAnimation.h"
#include "KQ7Skeleton.h"
#include "engine_fixture.h"
#include "test_meshes.h"

namespace {

// Tests animation tracks at two levels: by calling tracks, animations and sequences directly, and
// by stepping whole frames through the scene on a clock that gives a fixed frame time. The fixture
// builds a window, the test meshes and one scene, and its helpers supply a skinned entity and a
// node animation whose position is easy to work out from the time. Results are read twice where it
// matters, from the engine's own getters and from the OGRE object underneath, so that a getter
// echoing its setter is not enough to pass. Frame tests must set the frame time before they step
// frames, and enable an animation before its steps count.
const char* const GROUP = "M04Meshes";

class AnimationKindsTest : public EngineTest {
 protected:
  KQ7::SScene* scene = nullptr;
  KQ7::SWindow* window = nullptr;
  void SetUp() override {
    EngineTest::SetUp();
    onVm([&] {
      // The window comes before the meshes and materials because OGRE needs a render window before
      // it can create hardware buffers.
      window = makeRenderWindow(160, 120);
      openTestMeshes(GROUP);
      Ogre::MaterialPtr bar = Ogre::MaterialManager::getSingleton().create("M04/Bar", GROUP);
      bar->setLightingEnabled(false);
      bar->getTechnique(0)->getPass(0)->setCullingMode(Ogre::CULL_NONE);
      Ogre::MaterialManager::getSingleton().create("E05/Quad", GROUP);
      scene = root().CreateScene("s");
    });
  }
  // Every frame of the scene lasts `seconds`.
  void frameTime(double seconds) {
    // The clock answers in whole microseconds, so 0.05 s becomes 50000. Rounding keeps a product
    // that falls just under a whole number from losing a microsecond, and the clock holds the
    // value by copy because it is called long after this function returns.
    const uint64_t micros = static_cast<uint64_t>(std::llround(seconds * 1e6));
    scene->SetFrameClock([micros](bool) { return micros; });
  }
  // PreUpdate alone advances the animations, so nothing has to be drawn to step them.
  void frames(int count) {
    for (int i = 0; i < count; i++) scene->PreUpdate();
  }
  // A node animation of 2 s taking its node from x = 0 to x = 10.
  KQ7::SAnim* slide(KQ7::SNode* node, const std::string& name) {
    // The last key lies exactly at the animation's length, so x is 5 times the time in seconds
    // over the whole run: 0.2 s gives 1 and 1 s gives 5. The expected positions below all rest on
    // this.
    KQ7::SAnim* anim = node->CreateNodeAnimation(name, 2);
    KQ7::SAnimTrack* track = anim->CreateAnimationTrack("0");
    track->CreateKey(0, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY, Ogre::Vector3::UNIT_SCALE);
    track->CreateKey(2, Ogre::Vector3(10, 0, 0), Ogre::Quaternion::IDENTITY, Ogre::Vector3::UNIT_SCALE);
    return anim;
  }
  KQ7::SEntity* bar(const std::string& name) { return scene->CreateEntity(GROUP, name, "bar.mesh", false); }
};

// Records what the sequence hands its tracks.
class RecordingTrack : public KQ7::SAnimTrack {
 public:
  RecordingTrack(KQ7::SAnim* parent) : SAnimTrack("recording", parent, TRACK_NUMERIC) {}
  // Keeps the time as given and moves nothing, so the vector's size is the number of updates
  // received.
  void Update(float time) override { times.push_back(time); }
  std::vector<float> times;
};

// The outputs start at values that are not the neutral ones, so a call that left them untouched
// would fail. Note that the neutral scale is zero, not one.
void expectNeutral(KQ7::SAnimTrack* track, unsigned int index) {
  Ogre::Vector3 t(7, 7, 7);
  Ogre::Quaternion q(0.5f, 0.5f, 0.5f, 0.5f);
  Ogre::Vector3 s(7, 7, 7);
  track->GetKeyTransform(index, t, q, s);
  EXPECT_EQ(t, Ogre::Vector3::ZERO);
  EXPECT_EQ(q, Ogre::Quaternion::IDENTITY);
  EXPECT_EQ(s, Ogre::Vector3::ZERO);
}

TEST_F(AnimationKindsTest, ModelTracksAreNamedAfterTheirHandlesAndRefuseUserTracks) {
  onVm([&] {
    KQ7::SEntity* entity = bar("bar");
    KQ7::SSkeleton* skeleton = scene->CreateSkeleton("barSkeleton", entity, false);
    KQ7::SAnim* bend = skeleton->GetAnimation("bend");
    ASSERT_NE(bend, nullptr);
    EXPECT_EQ(bend->GetType(), KQ7::SAnim::ANIM_SKELETON);
    ASSERT_EQ(bend->GetNumAnimationsTracks(), 1);
    EXPECT_EQ(bend->GetAnimationTrack(0)->GetName(), "bend.skeletonTrack_0");
    EXPECT_EQ(bend->GetAnimationTrack(0)->GetType(), KQ7::SAnimTrack::TRACK_NODE);
    EXPECT_FLOAT_EQ(bend->GetLength(), 1);

    // An OGRE animation over node tracks of handles 0, 2 and 5.
    Ogre::SkeletonInstance* instance = skeleton->GetOgreSkeletonPointer();
    Ogre::Animation* run = instance->createAnimation("Run", 1);
    // The handles are created out of order on purpose. OGRE keeps node tracks sorted by handle, so
    // the wrappers are expected as 0, 2, 5.
    for (unsigned short handle : {5, 0, 2}) run->createNodeTrack(handle);
    // The wrapper is built from an index, and OGRE sorts animations by name, not by creation, so
    // the index has to be searched for. The search has no bound and ends only because the
    // animation was just added to this instance.
    unsigned short index = 0;
    while (instance->getAnimation(index) != run) index++;
    {
      // The inner block makes the wrapper go before the OGRE animation it refers to is removed.
      KQ7::SSkeletonAnimation anim(scene, "Run", skeleton, index);
      ASSERT_EQ(anim.GetNumAnimationsTracks(), 3);
      const char* names[] = {"Run.skeletonTrack_0", "Run.skeletonTrack_2", "Run.skeletonTrack_5"};
      for (unsigned short i = 0; i < 3; i++) EXPECT_EQ(anim.GetAnimationTrack(i)->GetName(), names[i]);
      // Keys of a model are not edited through its tracks.
      KQ7::SAnimTrack* track = anim.GetAnimationTrack(0);
      // Unlike creating a track, which raises an error further down, creating a key here is
      // ignored without one. The track stays empty, so index 0 is already past its end.
      track->CreateKey(0.5f, Ogre::Vector3::UNIT_X, Ogre::Quaternion::IDENTITY, Ogre::Vector3::UNIT_SCALE);
      EXPECT_EQ(track->GetNumKeyFrames(), 0u);
      expectNeutral(track, 0);
      // The entity has no state of that name: neutral answers.
      EXPECT_TRUE(anim.HasEnded());
      // The length is answered from the entity's state, not from the OGRE animation, which was
      // made 1 s long.
      EXPECT_FLOAT_EQ(anim.GetLength(), 0);
    }
    instance->removeAnimation("Run");

    // The morph mesh's animation is a vertex animation over its one sub-mesh (handle 1).
    KQ7::SEntity* morph = scene->CreateEntity(GROUP, "morph", "morph.mesh", false);
    KQ7::SAnim* grow = morph->GetAnimation("grow");
    ASSERT_NE(grow, nullptr);
    EXPECT_EQ(grow->GetType(), KQ7::SAnim::ANIM_VERTEX);
    ASSERT_EQ(grow->GetNumAnimationsTracks(), 1);
    // In OGRE, vertex track handle 0 stands for the shared geometry and sub-mesh i has handle i +
    // 1, so the first sub-mesh has 1.
    EXPECT_EQ(grow->GetAnimationTrack(0)->GetName(), "grow.vertexTrack_1");
    EXPECT_EQ(grow->GetAnimationTrack(0)->GetType(), KQ7::SAnimTrack::TRACK_VERTEX);
    EXPECT_EQ(grow->GetAnimationTrack(0)->GetNumKeyFrames(), 2u);
    // The count is checked after the error as well, to show that the refused call left no
    // half-made track behind.
    for (KQ7::SAnim* refusing : {grow, bend}) {
      EXPECT_EQ(errorText([&] { refusing->CreateAnimationTrack("extra"); }),
                "Can not create animation track named \"extra\", this animation type may not handle user creation!");
      EXPECT_EQ(refusing->GetNumAnimationsTracks(), 1);
    }

    // The animation the entity made for the pose "smile" (pose 0) weighs it; the file's own pose
    // animation is a vertex one.
    KQ7::SEntity* face = scene->CreateEntity(GROUP, "face", "poses.mesh", false);
    KQ7::SAnim* smile = face->GetAnimation("smile");
    ASSERT_NE(smile, nullptr);
    EXPECT_EQ(smile->GetType(), KQ7::SAnim::ANIM_POSE);
    ASSERT_EQ(smile->GetNumAnimationsTracks(), 1);
    EXPECT_EQ(smile->GetAnimationTrack(0)->GetName(), "smile.poseTrack_1");
    EXPECT_EQ(smile->GetAnimationTrack(0)->GetType(), KQ7::SAnimTrack::TRACK_POSE);
    EXPECT_FLOAT_EQ(smile->GetWeight(), 0);
    smile->SetWeight(0.6f);
    EXPECT_FLOAT_EQ(smile->GetWeight(), 0.6f);
    // The weight of a pose animation ends up as the influence of a pose reference in the mesh's
    // key frame, so it is read there too. One reference must remain after the weight is set.
    const auto& refs =
        face->GetMesh()->getAnimation("smile")->getVertexTrack(1)->getVertexPoseKeyFrame(0)->getPoseReferences();
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(refs[0].poseIndex, 0);
    EXPECT_FLOAT_EQ(refs[0].influence, 0.6f);
    EXPECT_EQ(face->GetAnimation("open")->GetAnimationTrack(0)->GetName(), "open.vertexTrack_1");
  });
}

TEST_F(AnimationKindsTest, NodeTrackKeysRoundTripAndOutOfRangeIndicesChangeNothing) {
  onVm([&] {
    KQ7::SNode* node = scene->CreateNode("n");
    KQ7::SAnim* anim = node->CreateNodeAnimation("walk", 4);
    KQ7::SAnimTrack* track = anim->CreateAnimationTrack("0");
    const Ogre::Quaternion turn(Ogre::Radian(0.5f), Ogre::Vector3::UNIT_Y);
    const struct {
      float time;
      Ogre::Vector3 translation;
      Ogre::Quaternion rotation;
      Ogre::Vector3 scale;
    } keys[] = {{0, Ogre::Vector3(1, 2, 3), Ogre::Quaternion::IDENTITY, Ogre::Vector3(1, 1, 1)},
                {1.5f, Ogre::Vector3(-4, 0, 2), turn, Ogre::Vector3(2, 0.5f, 1)}};
    for (const auto& key : keys) track->CreateKey(key.time, key.translation, key.rotation, key.scale);
    ASSERT_EQ(track->GetNumKeyFrames(), 2u);
    for (unsigned int i = 0; i < 2; i++) {
      Ogre::Vector3 t, s;
      Ogre::Quaternion q;
      track->GetKeyTransform(i, t, q, s);
      EXPECT_EQ(t, keys[i].translation) << i;
      // Translation and scale must come back exactly, but the rotation is compared as an angle,
      // which also accepts the negated quaternion for the same turn.
      EXPECT_TRUE(q.equals(keys[i].rotation, Ogre::Radian(1e-5f))) << i;
      EXPECT_EQ(s, keys[i].scale) << i;
      EXPECT_FLOAT_EQ(track->GetKeyPositionTime(i), keys[i].time);
    }
    // At the key count and past it: the neutral outputs, and no change.
    expectNeutral(track, 2);
    track->SetKeyTransform(2, Ogre::Vector3(9, 9, 9), turn, Ogre::Vector3(9, 9, 9));
    // 70000 does not fit the 16-bit index OGRE uses for key frames (cut down, it would be 4464).
    track->SetKeyTransform(70000, Ogre::Vector3(9, 9, 9), turn, Ogre::Vector3(9, 9, 9));
    EXPECT_EQ(track->GetNumKeyFrames(), 2u);
    track->SetKeyTransform(0, Ogre::Vector3(5, 5, 5), turn, Ogre::Vector3(3, 3, 3));
    Ogre::Vector3 t, s;
    Ogre::Quaternion q;
    track->GetKeyTransform(0, t, q, s);
    EXPECT_EQ(t, Ogre::Vector3(5, 5, 5));
    EXPECT_EQ(s, Ogre::Vector3(3, 3, 3));
    track->RemoveKey(0);
    EXPECT_EQ(track->GetNumKeyFrames(), 1u);
    track->RemoveAllKeyFrames();
    EXPECT_EQ(track->GetNumKeyFrames(), 0u);
  });
}

TEST_F(AnimationKindsTest, ANewNodeTrackTakesTheLowestFreeHandle) {
  onVm([&] {
    KQ7::SNode* node = scene->CreateNode("n");
    KQ7::SAnim* anim = node->CreateNodeAnimation("walk", 1);
    std::vector<KQ7::SAnimTrack*> tracks;
    for (int i = 0; i < 3; i++) tracks.push_back(anim->CreateAnimationTrack(std::to_string(i)));
    // Frees handle 1 between two that stay in use, 0 and 2.
    anim->DeleteAnimationTrack(tracks[1]);
    EXPECT_FALSE(anim->GetOgreAnimationPointer()->hasNodeTrack(1));
    // The name plays no part in the handle. With 0 and 2 taken the gap at 1 is filled first, and
    // with 0, 1 and 2 taken the next track gets 3.
    auto* refill = static_cast<KQ7::SNodeAnimationTrack*>(anim->CreateAnimationTrack("again"));
    EXPECT_EQ(refill->GetHandle(), 1);
    auto* next = static_cast<KQ7::SNodeAnimationTrack*>(anim->CreateAnimationTrack("next"));
    EXPECT_EQ(next->GetHandle(), 3);
    EXPECT_EQ(anim->GetNumAnimationsTracks(), 4);
    EXPECT_EQ(anim->GetOgreAnimationPointer()->getNumNodeTracks(), 4);
    // The animation goes with its tracks, and its OGRE animation with it; one whose OGRE animation
    // went first leaves it alone.
    node->DeleteAnimation(anim);
    EXPECT_FALSE(scene->GetOgreScenePointer()->hasAnimation("walk"));
    KQ7::SAnim* orphan = node->CreateNodeAnimation("orphan", 1);
    orphan->CreateAnimationTrack("0")->CreateKey(0, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY,
                                                 Ogre::Vector3::UNIT_SCALE);
    // Destroys the OGRE animation behind the wrapper's back. OGRE raises an error when asked to
    // destroy an animation it does not have, so the wrapper's deletion must check first.
    scene->GetOgreScenePointer()->destroyAnimation("orphan");
    node->DeleteAnimation(orphan);
    EXPECT_EQ(node->GetNumAnimations(), 0u);
  });
}

// A copy of the two-part mesh with pose animations over its two vertex data (handles 0 and 1):
// "pair" keyed on both tracks, "half" keyed on the first only.
TEST_F(AnimationKindsTest, PoseWeightsSetTheInfluencesFromTheBaseIndexAndLeaveTheStateWeight) {
  onVm([&] {
    Ogre::MeshPtr source = Ogre::MeshManager::getSingleton().load("two_parts.mesh", GROUP);
    // Works on a clone so that the added animations do not change the loaded mesh.
    Ogre::MeshPtr mesh = source->clone("pair_parts.mesh");
    for (const char* name : {"pair", "half"}) {
      Ogre::Animation* animation = mesh->createAnimation(name, 1);
      // The key frame starts with no pose references; setting the weight has to add them.
      animation->createVertexTrack(0, Ogre::VAT_POSE)->createVertexPoseKeyFrame(0);
      Ogre::VertexAnimationTrack* second = animation->createVertexTrack(1, Ogre::VAT_POSE);
      if (std::string(name) == "pair") second->createVertexPoseKeyFrame(0);
    }
    // The entity is made after the animations because OGRE sets up an entity's animation states
    // from its mesh when the entity is created.
    KQ7::SEntity* entity = scene->CreateEntity("pairs", GROUP, mesh);
    ASSERT_NE(entity->getOgreEntityPointer(), nullptr);
    // Expects the name to exist, since the loop has no other end.
    auto indexOf = [&](const std::string& name) {
      unsigned short i = 0;
      while (mesh->getAnimation(i)->getName() != name) i++;
      return i;
    };
    // Answers -1 for a pose that is not referenced, which sets it apart from one with influence 0.
    // The track must have a key frame, so this is not called for the second track of "half".
    auto influence = [&](const char* name, unsigned short handle, unsigned short pose) {
      const auto& refs =
          mesh->getAnimation(name)->getVertexTrack(handle)->getVertexPoseKeyFrame(0)->getPoseReferences();
      for (const auto& ref : refs) {
        if (ref.poseIndex == pose) return ref.influence;
      }
      return -1.0f;
    };
    Ogre::AnimationState* state = entity->getOgreEntityPointer()->getAnimationState("pair");
    const float stateWeight = state->getWeight();
    {
      // The last argument is the base pose index, to which the track's handle is added: from 4,
      // handle 0 drives pose 4 and handle 1 drives pose 5.
      KQ7::SPoseAnimation pair(scene, "pair", entity, indexOf("pair"), 4);
      EXPECT_EQ(pair.GetNumAnimationsTracks(), 2);
      EXPECT_EQ(pair.GetAnimationTrack(1)->GetName(), "pair.poseTrack_1");
      EXPECT_EQ(pair.GetAnimationTrack(1)->GetType(), KQ7::SAnimTrack::TRACK_POSE);
      EXPECT_FLOAT_EQ(pair.GetWeight(), 0);
      pair.SetWeight(0.7f);
      EXPECT_FLOAT_EQ(influence("pair", 0, 4), 0.7f);
      EXPECT_FLOAT_EQ(influence("pair", 1, 5), 0.7f);
      EXPECT_FLOAT_EQ(pair.GetWeight(), 0.7f);
      // The weight lives in the influences alone; written to the state as well, it would be
      // applied twice.
      EXPECT_FLOAT_EQ(state->getWeight(), stateWeight);
      // Enabling writes the pose weight back through the kind's own setter.
      pair.SetEnable(true);
      EXPECT_FLOAT_EQ(influence("pair", 1, 5), 0.7f);
      pair.SetEnable(false);

      KQ7::SPoseAnimation half(scene, "half", entity, indexOf("half"), 4);
      half.SetWeight(0.25f);
      EXPECT_FLOAT_EQ(influence("half", 0, 4), 0.25f);
      // The track without a key frame is passed over, and no key is made for it.
      EXPECT_EQ(mesh->getAnimation("half")->getVertexTrack(1)->getNumKeyFrames(), 0);
      EXPECT_FLOAT_EQ(half.GetWeight(), 0.25f);
    }
    // The entity goes last, after the block has destroyed the wrappers that were built on it.
    scene->DeleteNode(entity);
  });
}

TEST_F(AnimationKindsTest, TheSequencesOwnSwitchClockAndLength) {
  onVm([&] {
    KQ7::SSequenceAnimation* sequence = scene->CreateAnimationSequence("seq");
    EXPECT_FLOAT_EQ(sequence->GetLength(), 0);
    EXPECT_FLOAT_EQ(sequence->GetLastPos(), 0);
    EXPECT_FALSE(sequence->GetEnable());

    KQ7::SNode* node = scene->CreateNode("n");
    KQ7::SAnim* a = node->CreateNodeAnimation("a", 5);
    KQ7::SAnim* b = node->CreateNodeAnimation("b", 5);
    auto* first = static_cast<KQ7::SSequenceAnimationTrack*>(sequence->CreateAnimationTrack("first"));
    first->AddKey(a, 2, 0, 0);
    // A key starts its transition before the end of the one before it: 2 - 0.5 = 1.5, and with its
    // own 3 s the track ends at 4.5.
    first->AddKey(b, 3, 0.5f, 0);
    EXPECT_FLOAT_EQ(first->GetKeyPositionTime(0), 0);
    EXPECT_FLOAT_EQ(first->GetKeyPositionTime(1), 1.5f);
    EXPECT_FLOAT_EQ(sequence->GetLength(), 4.5f);

    // The longest track's length, never below 0.
    const struct {
      std::vector<float> lengths;
      float expected;
    } rows[] = {{{3, 5}, 5}, {{}, 0}, {{-1}, 0}, {{-1, -3}, 0}};
    for (const auto& row : rows) {
      KQ7::SSequenceAnimation* other = scene->CreateAnimationSequence("other");
      for (float length : row.lengths) {
        auto* track = static_cast<KQ7::SSequenceAnimationTrack*>(other->CreateAnimationTrack("t"));
        // A transition longer than the key makes the track negative.
        if (length >= 0) track->AddKey(a, length, 0, 0);
        // For a wanted length of -1 the transition is 2, so the key starts at -2 and its 1 s ends
        // at -1. For -3 it is 4, giving -4 + 1.
        if (length < 0) track->AddKey(a, 1, 1 - length, 0);
      }
      other->UpdateAnimationLength();
      EXPECT_FLOAT_EQ(other->GetLength(), row.expected) << row.lengths.size();
      scene->DeleteAnimation(other);
    }

    // The clock: the raw frame time by default, at most 0.016 s a frame without the flag.
    for (bool skip : {false, true}) {
      KQ7::SSequenceAnimation* clock = scene->CreateAnimationSequence("clock");
      clock->CreateAnimationTrack("t");
      // A 10 s key keeps the clock far from the end, so neither looping nor stopping affects the
      // result.
      static_cast<KQ7::SSequenceAnimationTrack*>(clock->GetAnimationTrack(0))->AddKey(a, 10, 0, 0);
      clock->SetSpeed(2);
      clock->SetSkipFrame(skip);
      clock->SetEnable(true);
      Ogre::FrameEvent event;
      event.timeSinceLastFrame = 0.05f;
      clock->Update(event);
      // The limit applies before the speed: 0.016 * 2 = 0.032 without the flag, 0.05 * 2 = 0.1
      // with it.
      EXPECT_NEAR(clock->GetTimePosition(), skip ? 0.1f : 0.032f, 1e-6f) << skip;
      EXPECT_FLOAT_EQ(clock->GetLastPos(), clock->GetTimePosition());
      scene->DeleteAnimation(clock);
    }

    // The given time reaches the tracks even past the end, and is the last position.
    auto* recording = new RecordingTrack(sequence);
    sequence->AddAnimationTrack(recording);
    // While the sequence is disabled, a new time is remembered as the last position but is not
    // passed to the tracks.
    sequence->SetTimePosition(1);
    EXPECT_TRUE(recording->times.empty());
    EXPECT_FLOAT_EQ(sequence->GetLastPos(), 1);
    // Enabling also lifts the pause, and by itself sends no update: the single entry recorded
    // below comes from the time set after it.
    sequence->SetEnable(true);
    EXPECT_TRUE(sequence->GetEnable());
    EXPECT_FALSE(sequence->GetPaused());
    // 7 lies past the 4.5 s length. The track and the last position get 7 as given, while the
    // sequence's own position stays inside its length.
    sequence->SetTimePosition(7);
    ASSERT_EQ(recording->times.size(), 1u);
    EXPECT_FLOAT_EQ(recording->times[0], 7);
    EXPECT_FLOAT_EQ(sequence->GetLastPos(), 7);
    EXPECT_LT(sequence->GetTimePosition(), 4.5f);
    sequence->SetEnable(false);
    EXPECT_TRUE(sequence->GetPaused());
    for (const auto& entry : scene->GetEnabledAnimations()) EXPECT_NE(entry.second, sequence);
  });
}

TEST_F(AnimationKindsTest, DisablingASequenceLetsGoOnlyOfWhatNoOtherSequenceDrives) {
  onVm([&] {
    KQ7::SNode* node = scene->CreateNode("n");
    KQ7::SAnim* shared = node->CreateNodeAnimation("shared", 5);
    KQ7::SAnim* own = node->CreateNodeAnimation("own", 5);
    KQ7::SSequenceAnimation* one = scene->CreateAnimationSequence("one");
    KQ7::SSequenceAnimation* two = scene->CreateAnimationSequence("two");
    auto* oneTrack = static_cast<KQ7::SSequenceAnimationTrack*>(one->CreateAnimationTrack("t"));
    auto* ownTrack = static_cast<KQ7::SSequenceAnimationTrack*>(one->CreateAnimationTrack("u"));
    auto* twoTrack = static_cast<KQ7::SSequenceAnimationTrack*>(two->CreateAnimationTrack("t"));
    oneTrack->AddKey(shared, 4, 0, 0);
    ownTrack->AddKey(own, 4, 0, 0);
    twoTrack->AddKey(shared, 4, 0, 0);
    for (KQ7::SSequenceAnimation* sequence : {one, two}) {
      // Time 1 lies inside the 4 s keys, so both sequences hold their animations and the shared
      // one counts 2.
      sequence->SetEnable(true);
      sequence->SetTimePosition(1);
    }
    ASSERT_EQ(shared->GetSequenceCounter(), 2);
    // The counter decides: the shared animation drops from 2 to 1 and plays on, while the other
    // reaches 0, is disabled and goes back to time 0.
    one->SetEnable(false);
    EXPECT_EQ(shared->GetSequenceCounter(), 1);
    EXPECT_TRUE(shared->GetEnable());
    EXPECT_EQ(own->GetSequenceCounter(), 0);
    EXPECT_FALSE(own->GetEnable());
    EXPECT_FLOAT_EQ(own->GetTimePosition(), 0);
    two->SetEnable(false);
    EXPECT_FALSE(shared->GetEnable());

    // A sequence never plays itself, directly or through another.
    EXPECT_EQ(oneTrack->AddKey(one, 1, 0, 0), nullptr);
    // This direction is allowed, and it is what makes the next call a loop: "one" would play
    // "two", which already plays "one".
    ASSERT_NE(twoTrack->AddKey(one, 1, 0, 0), nullptr);
    EXPECT_EQ(oneTrack->AddKey(two, 1, 0, 0), nullptr);
    EXPECT_EQ(oneTrack->GetNumKeyFrames(), 1u);
  });
}

TEST_F(AnimationKindsTest, FramesStepNodeAnimationsByTheCappedScaledFrameTime) {
  onVm([&] {
    // Ten frames each, with x at 5 per second. The step is scaled by the speed first and then held
    // to 0.05 s: a 0.05 s frame at speed 2 still advances 0.05, so ten give 0.5 s and x = 2.5.
    // With the limit taken before the speed, x would be 5.
    const struct {
      double frame;
      float speed;
      float x;
    } rows[] = {{0.02, 1, 1}, {0.02, 2, 2}, {0.1, 1, 2.5f}, {0.05, 2, 2.5f}};
    int n = 0;
    for (const auto& row : rows) {
      KQ7::SNode* node = scene->CreateNode("n" + std::to_string(n));
      KQ7::SAnim* anim = slide(node, "slide" + std::to_string(n++));
      anim->SetSpeed(row.speed);
      anim->SetEnable(true);
      frameTime(row.frame);
      frames(10);
      EXPECT_NEAR(node->GetPosition().x, row.x, 1e-4f) << row.frame << " s at speed " << row.speed;
      // Deleted so that the frames of later rows no longer step it.
      node->DeleteAnimation(anim);
    }

    frameTime(0.05);
    KQ7::SNode* looping = scene->CreateNode("looping");
    KQ7::SAnim* around = slide(looping, "around");
    around->SetInitialLoop(true);
    around->SetEnable(true);
    // 45 frames of 0.05 s make 2.25 s, which wraps past the 2 s length to 0.25 s, so x is 1.25.
    frames(45);
    EXPECT_NEAR(looping->GetPosition().x, 1.25f, 1e-3f);
    EXPECT_FALSE(around->HasEnded());

    KQ7::SNode* once = scene->CreateNode("once");
    KQ7::SAnim* stop = slide(once, "stop");
    stop->SetInitialLoop(false);
    stop->SetEnable(true);
    frames(20);
    stop->SetPaused(true);
    const float held = once->GetPosition().x;
    EXPECT_NEAR(held, 5, 1e-3f);
    frames(10);
    EXPECT_FLOAT_EQ(once->GetPosition().x, held);
    stop->SetPaused(false);
    // Resumes from 1 s, where the pause held it. 30 frames add 1.5 s, more than the 1 s left, so
    // the position stops at the last key instead of wrapping.
    frames(30);
    EXPECT_NEAR(once->GetPosition().x, 10, 1e-4f);
    EXPECT_TRUE(stop->HasEnded());
  });
}

// Two node animations of one node played by a sequence: A for 2 s, then B fading in over 0.5 s.
TEST_F(AnimationKindsTest, ASequenceCrossFadesTheOgreStatesThroughTheFrames) {
  onVm([&] {
    KQ7::SNode* node = scene->CreateNode("n");
    KQ7::SAnim* a = slide(node, "A");
    KQ7::SAnim* b = slide(node, "B");
    // With both initial weights at 1, the state weights during the fade equal the fade fractions
    // themselves.
    a->SetInitialWeight(1);
    b->SetInitialWeight(1);
    KQ7::SSequenceAnimation* sequence = scene->CreateAnimationSequence("seq");
    auto* track = static_cast<KQ7::SSequenceAnimationTrack*>(sequence->CreateAnimationTrack("t"));
    track->AddKey(a, 2, 0, 0);
    // Starts at 2 - 0.5 = 1.5 s, so the two overlap until 2 s and B runs on to 3.5 s.
    track->AddKey(b, 2, 0.5f, 0);
    sequence->SetEnable(true);
    frameTime(0.05);
    Ogre::SceneManager* manager = scene->GetOgreScenePointer();
    Ogre::AnimationState* stateA = manager->getAnimationState("A");
    Ogre::AnimationState* stateB = manager->getAnimationState("B");
    // 28 frames of 0.05 s reach 1.4 s, just short of the transition.
    frames(28);
    EXPECT_NEAR(stateA->getWeight(), 1, 1e-5f);
    EXPECT_TRUE(stateA->getEnabled());
    EXPECT_FALSE(stateB->getEnabled());
    // Through the transition, from 1.5 s to 2 s: B at f, A at 1 - f.
    for (int frame = 1; frame <= 12; frame++) {
      frames(1);
      // The time is read back instead of counted, so rounding that builds up over the frames does
      // not enter the expected weights.
      const float t = sequence->GetTimePosition();
      // The frames before the transition and those at its edges are skipped, since rounding may
      // put them on either side.
      if (t <= 1.5f || t >= 2) continue;
      // At 1.75 s, for example, the fraction is 0.5 and both weights are 0.5.
      const float f = (t - 1.5f) / 0.5f;
      EXPECT_NEAR(stateB->getWeight(), f, 1e-4f) << t;
      EXPECT_NEAR(stateA->getWeight(), 1 - f, 1e-4f) << t;
      EXPECT_TRUE(stateB->getEnabled());
      // B's own time begins at 0 where its transition begins, not where A ends.
      EXPECT_NEAR(stateB->getTimePosition(), t - 1.5f, 1e-4f);
    }
    // Goes on to about 2.5 s, past A's end and still inside B's key.
    frames(10);
    EXPECT_FALSE(stateA->getEnabled());
    EXPECT_NEAR(stateB->getWeight(), 1, 1e-5f);
  });
}

}  // namespace
