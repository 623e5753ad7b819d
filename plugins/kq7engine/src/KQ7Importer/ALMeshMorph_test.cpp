// Morph targets and channels of hand-built meshes made into poses and pose animations on OGRE
// alone (no render system): pose names, order and offsets, the widened bounds, the key reduction,
// weights and times, animation names, channels that name their node, and channels that reach
// nothing.
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <OgreDefaultHardwareBufferManager.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "ALMesh.h"
#include "ALScene.h"
#include "ALStringCleaner.h"
#include "callback_table.h"
#include "plugin_kernel.h"
#include "testsupport/machine_fixture.h"

namespace {

// A mesh of `count` vertices along x; each target moves every vertex up by its own height.
aiMesh* morphMesh(const std::string& name, unsigned int count, const std::vector<std::pair<std::string, float>>& targets,
                  unsigned int targetVertices = 0) {
  // The only face uses vertices 0, 1 and 2, so `count` must be at least 3. All arrays come from
  // new[] because the aiMesh destructor releases them, and the mesh itself goes to the scene that
  // takes it.
  aiMesh* mesh = new aiMesh();
  mesh->mName = name;
  mesh->mNumVertices = count;
  mesh->mVertices = new aiVector3D[count];
  for (unsigned int v = 0; v < count; v++) mesh->mVertices[v] = aiVector3D(static_cast<float>(v), 0, 0);
  mesh->mNumFaces = 1;
  mesh->mFaces = new aiFace[1];
  mesh->mFaces[0].mNumIndices = 3;
  mesh->mFaces[0].mIndices = new unsigned int[3]{0, 1, 2};
  mesh->mNumAnimMeshes = static_cast<unsigned int>(targets.size());
  mesh->mAnimMeshes = targets.empty() ? nullptr : new aiAnimMesh*[targets.size()];
  for (size_t j = 0; j < targets.size(); j++) {
    aiAnimMesh* target = new aiAnimMesh();
    target->mName = targets[j].first;
    // 0 for `targetVertices` means the target has as many vertices as the mesh.
    target->mNumVertices = targetVertices ? targetVertices : count;
    target->mVertices = new aiVector3D[target->mNumVertices];
    // A target holds whole positions, not offsets: with height 2, vertex 2 lies at (2, 2, 0)
    // against (2, 0, 0) in the mesh, so the pose made of it must hold (0, 2, 0).
    for (unsigned int v = 0; v < target->mNumVertices; v++)
      target->mVertices[v] = aiVector3D(static_cast<float>(v), targets[j].second, 0);
    mesh->mAnimMeshes[j] = target;
  }
  return mesh;
}

// One key of a channel: its time in ticks and pairs of target index and weight. A key may leave a
// target out, name it twice or name one the mesh doesn't have, and the tests below use all three.
struct Key {
  double time;
  std::vector<std::pair<unsigned int, double>> weights;
};

// The name is what ties the channel to something: it may be that of a mesh or of the node holding
// the meshes.
struct MorphChannel {
  std::string name;
  std::vector<Key> keys;
};

// Copies the keys into arrays of Assimp's own kind, which the channel then owns. Nothing is
// sorted, clamped or merged here, so odd input reaches the code under test as the row wrote it.
aiMeshMorphAnim* morphChannel(const MorphChannel& source) {
  auto* channel = new aiMeshMorphAnim();
  channel->mName = source.name;
  channel->mNumKeys = static_cast<unsigned int>(source.keys.size());
  channel->mKeys = new aiMeshMorphKey[source.keys.size()];
  for (size_t k = 0; k < source.keys.size(); k++) {
    aiMeshMorphKey& key = channel->mKeys[k];
    key.mTime = source.keys[k].time;
    key.mNumValuesAndWeights = static_cast<unsigned int>(source.keys[k].weights.size());
    key.mValues = new unsigned int[key.mNumValuesAndWeights];
    key.mWeights = new double[key.mNumValuesAndWeights];
    for (unsigned int w = 0; w < key.mNumValuesAndWeights; w++) {
      key.mValues[w] = source.keys[k].weights[w].first;
      key.mWeights[w] = source.keys[k].weights[w].second;
    }
  }
  return channel;
}

// A model whose root node holds `meshes` (by index) of the scene's mesh list.
struct Model {
  // Owns all that hangs below it, meshes and animations included, so a mesh pointer may go into
  // one Model only, and the Model must outlive the ALScene and ALMesh that read it.
  std::unique_ptr<aiScene> scene = std::make_unique<aiScene>();
  Model(std::vector<aiMesh*> list, std::vector<unsigned int> nodeMeshes, const std::string& rootName = "root") {
    scene->mRootNode = new aiNode(rootName);
    // morphMesh leaves the material index at 0, so one material has to be there for it.
    scene->mNumMaterials = 1;
    scene->mMaterials = new aiMaterial*[1]{new aiMaterial()};
    scene->mNumMeshes = static_cast<unsigned int>(list.size());
    scene->mMeshes = new aiMesh*[list.size()];
    std::copy(list.begin(), list.end(), scene->mMeshes);
    // The order of these indices sets the order of the sub-meshes: {0, 1} gives mesh 0 the vertex
    // track 1 and mesh 1 the track 2.
    scene->mRootNode->mNumMeshes = static_cast<unsigned int>(nodeMeshes.size());
    scene->mRootNode->mMeshes = new unsigned int[nodeMeshes.size()];
    std::copy(nodeMeshes.begin(), nodeMeshes.end(), scene->mRootNode->mMeshes);
  }
  void animation(const std::string& name, double ticksPerSecond, double duration, const std::vector<MorphChannel>& channels) {
    auto* animation = new aiAnimation();
    animation->mName = name;
    animation->mTicksPerSecond = ticksPerSecond;
    animation->mDuration = duration;
    animation->mNumMorphMeshChannels = static_cast<unsigned int>(channels.size());
    animation->mMorphMeshChannels = new aiMeshMorphAnim*[channels.size()];
    for (size_t c = 0; c < channels.size(); c++) animation->mMorphMeshChannels[c] = morphChannel(channels[c]);
    // Adding an animation means making the pointer array anew, one entry longer. Only the old
    // array is deleted afterwards; the animations it pointed to move to the new one. On the first
    // call there is nothing to copy and the delete of null does nothing.
    aiAnimation** list = new aiAnimation*[scene->mNumAnimations + 1];
    std::copy(scene->mAnimations, scene->mAnimations + scene->mNumAnimations, list);
    list[scene->mNumAnimations++] = animation;
    delete[] scene->mAnimations;
    scene->mAnimations = list;
  }
};

std::vector<std::string> poseNames(const Ogre::MeshPtr& mesh) {
  std::vector<std::string> names;
  for (const Ogre::Pose* pose : mesh->getPoseList()) names.push_back(pose->getName());
  return names;
}

// The (time, [(pose index, weight)]) key frames of a pose track.
using Frames = std::vector<std::pair<float, std::vector<std::pair<unsigned short, float>>>>;
// Works for pose tracks only, as it asks for pose key frames. Times come out in seconds and in
// ascending order, and references in the order the key frame holds them, so the expected lists
// must follow that order.
Frames framesOf(Ogre::VertexAnimationTrack* track) {
  Frames frames;
  for (unsigned short k = 0; k < track->getNumKeyFrames(); k++) {
    auto* frame = track->getVertexPoseKeyFrame(k);
    std::vector<std::pair<unsigned short, float>> references;
    for (const Ogre::VertexPoseKeyFrame::PoseRef& ref : frame->getPoseReferences())
      references.emplace_back(ref.poseIndex, ref.influence);
    frames.emplace_back(frame->getTime(), references);
  }
  return frames;
}

class MorphTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The table must be filled before `ww` points to it, and the old pointer is kept so that
    // TearDown can put it back.
    SCinitCBm(&table_);
    saved_ = ww;
    ww = &table_;
    // Made before the Root, which would otherwise create a log manager of its own. The last
    // argument of createLog keeps the log from being written to a file.
    logs_ = std::make_unique<Ogre::LogManager>();
    logs_->createLog("morph", true, false, true);
    // Empty names mean no plugin, configuration or log file is read or written.
    root_ = std::make_unique<Ogre::Root>("", "", "");
    // Keeps vertex and index buffers in plain memory, which lets meshes be built without a render
    // system.
    buffers_ = std::make_unique<Ogre::DefaultHardwareBufferManager>();
    // Expected log lines name meshes such as root0 and Morpher0, so the numbering has to start
    // again for each test.
    ALStringCleaner::resetUID();
  }
  void TearDown() override {
    // Goes backwards through SetUp: the buffer manager first, then the Root, and the log manager
    // last since the others may still log while they go.
    buffers_.reset();
    root_.reset();
    logs_.reset();
    ww = saved_;
    ALStringCleaner::resetUID();
  }
  // Builds the root node's mesh and hands it to `check` while the worker holds it.
  void build(Model& model, const std::function<void(KQ7::ALMesh&, Ogre::MeshPtr)>& check) {
    // Both `scene` and `mesh` live only until this method returns, so `check` must not keep a
    // reference to the worker.
    KQ7::ALScene scene(nullptr, nullptr, "General", model.scene.get(), nullptr, "morph", false);
    KQ7::ALMesh mesh(model.scene->mRootNode, &scene);
    Ogre::MeshPtr built = mesh.generateMesh();
    // A failed assertion returns from this method alone: `check` isn't run, but the caller goes on
    // to its next statement.
    ASSERT_TRUE(built);
    check(mesh, built);
  }

  // `ww` points here between SetUp and TearDown.
  CBmachine table_{};
  CBmachine* saved_ = nullptr;
  std::unique_ptr<Ogre::LogManager> logs_;
  std::unique_ptr<Ogre::Root> root_;
  std::unique_ptr<Ogre::DefaultHardwareBufferManager> buffers_;
};

TEST_F(MorphTest, TargetsBecomePosesOfOffsetsThenTheNeutralPoseAndWidenTheBounds) {
  LogCapture log;
  Model model({morphMesh("Face", 3, {{"Smile", 2.0f}, {"Bl ink!", -5.0f}})}, {0});
  build(model, [&](KQ7::ALMesh& worker, Ogre::MeshPtr mesh) {
    EXPECT_TRUE(worker.hasMorphTargets());
    EXPECT_FALSE(worker.hasMorphAnimations());
    // Cleaning turns the space into an underscore and drops the exclamation mark. The neutral pose
    // comes after the targets of its sub-mesh and takes a pose index too, which shifts the poses
    // of any later sub-mesh.
    ASSERT_EQ(poseNames(mesh), (std::vector<std::string>{"Smile", "Bl_ink", "NeutralPose0"}));
    for (const Ogre::Pose* pose : mesh->getPoseList()) {
      // OGRE keeps target 0 for shared geometry, so sub-mesh 0 is target 1.
      EXPECT_EQ(pose->getTarget(), 1) << pose->getName();
      EXPECT_EQ(pose->getVertexOffsets().size(), 3u) << pose->getName();
    }
    EXPECT_EQ(mesh->getPose(0)->getVertexOffsets().at(2), Ogre::Vector3(0, 2, 0));
    EXPECT_EQ(mesh->getPose(1)->getVertexOffsets().at(0), Ogre::Vector3(0, -5, 0));
    EXPECT_EQ(mesh->getPose(2)->getVertexOffsets().at(1), Ogre::Vector3::ZERO);
    // The mesh alone spans x from 0 to 2 at y = 0. Smile lifts it to y = 2 and the other target
    // lowers it to y = -5, so the box must reach both.
    EXPECT_EQ(mesh->getBounds().getMinimum(), Ogre::Vector3(0, -5, 0));
    EXPECT_EQ(mesh->getBounds().getMaximum(), Ogre::Vector3(2, 2, 0));
  });
  // The count of 3 is the two targets plus the neutral pose.
  EXPECT_TRUE(log.contains("Processed 3 morph targets across 1 submeshes for mesh: root0\n")) << log.text();
  EXPECT_TRUE(log.contains("Created pose: Bl_ink for submesh 0, target=1, poseIndex=1, vertices=3\n")) << log.text();
}

TEST_F(MorphTest, UnnamedTargetsOfAnUnnamedMeshTakeItsIndexInTheScene) {
  // Three meshes without targets come first so that the unnamed one has index 3 in the scene but
  // is sub-mesh 0 of the node. The expected names show both: Mesh_3 uses the scene's index,
  // NeutralPose0 the sub-mesh's.
  std::vector<aiMesh*> meshes;
  for (int m = 0; m < 3; m++) meshes.push_back(morphMesh("plain" + std::to_string(m), 3, {}));
  meshes.push_back(morphMesh("", 3, {{"", 1.0f}, {"", 2.0f}}));
  Model model(meshes, {3});
  build(model, [&](KQ7::ALMesh&, Ogre::MeshPtr mesh) {
    EXPECT_EQ(poseNames(mesh), (std::vector<std::string>{"Mesh_3_Pose_0", "Mesh_3_Pose_1", "NeutralPose0"}));
  });
}

TEST_F(MorphTest, ATargetOfAnotherVertexCountAndAnIndexPastTheTargetsReferToNothing) {
  aiMesh* mesh = morphMesh("Face", 3, {{"Good", 1.0f}, {"Short", 1.0f}});
  // Only the count changes; the array still has its three entries.
  mesh->mAnimMeshes[1]->mNumVertices = 2;
  Model model({mesh}, {0});
  // The first key weighs target 0, the short target 1 and a target 7 that doesn't exist. Only the
  // pair for target 0 may be left, so the frame at 0 s is {0, 0.5}.
  model.animation("Talk", 1, 1, {{"Face", {{0, {{0, 0.5}, {1, 0.5}, {7, 0.5}}}, {1, {{0, 1.0}, {1, 1.0}}}}}});
  build(model, [&](KQ7::ALMesh& worker, Ogre::MeshPtr mesh) {
    EXPECT_EQ(poseNames(mesh), (std::vector<std::string>{"Good", "NeutralPose0"}));
    ASSERT_TRUE(worker.hasMorphAnimations());
    ASSERT_TRUE(mesh->hasAnimation("Morph_Talk"));
    EXPECT_EQ(framesOf(mesh->getAnimation("Morph_Talk")->getVertexTrack(1)),
              (Frames{{0.0f, {{0, 0.5f}}}, {1.0f, {{0, 1.0f}}}}));
  });
}

TEST_F(MorphTest, ChannelKeysBecomeReducedClampedPoseKeyFramesInSeconds) {
  // Keys are given in ticks and target indices, expected frames in seconds and pose indices. In
  // the middle of 0 and 1 a weight of 0.5 is what interpolation gives, so that key goes, while 0.9
  // stays. With a weight missing at tick 1, target 1 counts as 0 there, not the 0.1 between 0.2
  // and 0, so the key stays too.
  struct Row {
    const char* what;
    // With 2 ticks per second a duration of 4 lasts 2 s, so a key at tick 10, which would fall at
    // 5 s, is moved to 2 s. With 0 ticks per second, 25 is used: tick 25 falls at 1 s and a
    // duration of 50 lasts 2 s.
    double ticksPerSecond, duration;
    std::vector<Key> keys;
    Frames expected;
  } rows[] = {
      {"a linear middle key goes", 1, 2, {{0, {{0, 0}}}, {1, {{0, 0.5}}}, {2, {{0, 1}}}}, {{0, {{0, 0}}}, {2, {{0, 1}}}}},
      {"a bent middle key stays",
       1,
       2,
       {{0, {{0, 0}}}, {1, {{0, 0.9}}}, {2, {{0, 1}}}},
       {{0, {{0, 0}}}, {1, {{0, 0.9f}}}, {2, {{0, 1}}}}},
      {"a missing weight counts as 0",
       1,
       2,
       {{0, {{0, 0}, {1, 0.2}}}, {1, {{0, 0.5}}}, {2, {{0, 1}, {1, 0}}}},
       {{0, {{0, 0}, {1, 0.2f}}}, {1, {{0, 0.5f}}}, {2, {{0, 1}, {1, 0}}}}},
      {"weights are clamped", 1, 2, {{0, {{0, 1.5}}}, {2, {{0, -0.2}, {1, 0.25}}}}, {{0, {{0, 1}}}, {2, {{0, 0}, {1, 0.25f}}}}},
      {"0 ticks per second reads as 25", 0, 50, {{0, {{0, 1}}}, {25, {{0, 0}}}}, {{0, {{0, 1}}}, {1, {{0, 0}}}}},
      {"a key past the duration is put at it", 2, 4, {{0, {{0, 1}}}, {10, {{0, 0}}}}, {{0, {{0, 1}}}, {2, {{0, 0}}}}},
      {"a target met twice keeps its last weight", 1, 1, {{0, {{0, 0.1}, {0, 0.7}}}, {1, {{0, 0}}}}, {{0, {{0, 0.7f}}}, {1, {{0, 0}}}}},
  };
  for (const Row& row : rows) {
    Model model({morphMesh("Face", 3, {{"Smile", 1.0f}, {"Blink", 2.0f}})}, {0});
    model.animation("Talk", row.ticksPerSecond, row.duration, {{"Face", row.keys}});
    build(model, [&](KQ7::ALMesh&, Ogre::MeshPtr mesh) {
      ASSERT_TRUE(mesh->hasAnimation("Morph_Talk")) << row.what;
      Ogre::Animation* animation = mesh->getAnimation("Morph_Talk");
      EXPECT_FLOAT_EQ(animation->getLength(), static_cast<float>(row.duration / (row.ticksPerSecond > 0 ? row.ticksPerSecond : 25)))
          << row.what;
      // Asserted first because OGRE throws when asked for a track that isn't there.
      ASSERT_TRUE(animation->hasVertexTrack(1)) << row.what;
      EXPECT_EQ(animation->getVertexTrack(1)->getAnimationType(), Ogre::VAT_POSE) << row.what;
      EXPECT_EQ(framesOf(animation->getVertexTrack(1)), row.expected) << row.what;
    });
  }
}

TEST_F(MorphTest, AnimationsAreNamedPerChannelWhenUnnamedAndSharedWhenNamed) {
  const std::vector<Key> keys{{0, {{0, 0}}}, {1, {{0, 1}}}};
  const struct {
    std::string animation;
    std::vector<std::string> names;
    // Vertex tracks in each animation: the two channels get one animation each when it is unnamed,
    // and share a single one when it is named.
    size_t tracks;
  } rows[] = {{"", {"MorphAnim_0", "MorphAnim_1"}, 1}, {"Wave all", {"Morph_Wave_all"}, 2}};
  for (const auto& row : rows) {
    Model model({morphMesh("Left", 3, {{"L", 1.0f}}), morphMesh("Right", 3, {{"R", 1.0f}})}, {0, 1});
    model.animation(row.animation, 1, 1, {{"Left", keys}, {"Right", keys}});
    build(model, [&](KQ7::ALMesh&, Ogre::MeshPtr mesh) {
      ASSERT_EQ(mesh->getNumAnimations(), row.names.size()) << row.animation;
      for (size_t a = 0; a < row.names.size(); a++) {
        EXPECT_EQ(mesh->getAnimation(static_cast<unsigned short>(a))->getName(), row.names[a]);
        EXPECT_EQ(mesh->getAnimation(static_cast<unsigned short>(a))->getNumVertexTracks(), row.tracks);
      }
      // Each sub-mesh's track refers to its own pose.
      const unsigned short last = static_cast<unsigned short>(row.names.size() - 1);
      // In both rows the last animation holds the track of the second sub-mesh. Its pose index is
      // 2, as L is 0 and the neutral pose of the first sub-mesh is 1.
      EXPECT_EQ(framesOf(mesh->getAnimation(last)->getVertexTrack(2)), (Frames{{0, {{2, 0}}}, {1, {{2, 1}}}}));
    });
  }
}

TEST_F(MorphTest, AChannelNamingTheNodeAnimatesItsMeshesWithTargetsOnceEach) {
  LogCapture log;
  const std::vector<Key> keys{{0, {{0, 0}}}, {1, {{0, 1}}}};
  Model model({morphMesh("A", 3, {{"a", 1.0f}}), morphMesh("B", 3, {}), morphMesh("C", 3, {{"c", 1.0f}})}, {0, 1, 2},
              "Morpher");
  // The first channel names the node and so reaches A and C, which have targets. The other four
  // add nothing: A already has its track, one name is empty, one matches nothing, and B has no
  // targets.
  model.animation("Go", 1, 1, {{"Morpher", keys}, {"A", keys}, {"", keys}, {"Nobody", keys}, {"B", keys}});
  build(model, [&](KQ7::ALMesh& worker, Ogre::MeshPtr mesh) {
    EXPECT_TRUE(worker.hasMorphAnimations());
    ASSERT_EQ(mesh->getNumAnimations(), 1u);
    Ogre::Animation* animation = mesh->getAnimation("Morph_Go");
    EXPECT_EQ(animation->getNumVertexTracks(), 2u);
    EXPECT_TRUE(animation->hasVertexTrack(1));
    EXPECT_TRUE(animation->hasVertexTrack(3));
    // Pose 2 is target c, after a and one neutral pose, so B, without targets, adds no pose. Its
    // place still counts for the track numbers, which makes C track 3 and not 2.
    EXPECT_EQ(framesOf(animation->getVertexTrack(3)), (Frames{{0, {{2, 0}}}, {1, {{2, 1}}}}));
  });
  for (const char* line : {"Skipping second morph track for submesh 0 in animation Morph_Go\n",
                           "Skipping morph animation with empty mesh name\n",
                           "Could not find mesh: Nobody for morph animation\n", "Mesh 'B' has no morph targets\n",
                           "Successfully processed morph animations for mesh: Morpher0\n"})
    EXPECT_TRUE(log.contains(line)) << line << log.text();
}

}  // namespace
