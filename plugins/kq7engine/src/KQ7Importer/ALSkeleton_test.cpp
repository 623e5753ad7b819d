// The skeleton worker and the scene's shared skeletons on hand-built Assimp scenes: bones named by
// normal form, weights, binding poses, chain tops, animations re-based and moved in place, bone
// sets compared, skeletons found by identity, and the singular and doubled cases.
#include "ALSkeleton.h"

#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <OgreDefaultHardwareBufferManager.h>
#include <OgreSkeletonManager.h>

#include <memory>

#include "ALScene.h"
#include "ALSceneLoader.h"
#include "ALStringCleaner.h"
#include "callback_table.h"
#include "plugin_kernel.h"
#include "testsupport/machine_fixture.h"

namespace {

// Assimp keeps a translation in the fourth column, so x, y and z land in a4, b4 and c4, the fields
// the binding tests read back.
aiMatrix4x4 translation(float x, float y, float z) {
  aiMatrix4x4 m;
  aiMatrix4x4::Translation(aiVector3D(x, y, z), m);
  return m;
}

// A root, a mesh node and bones below nodes of the test's choosing; one mesh whose bones the test
// adds.
struct Rig {
  // The scene owns all that is hung on it: its destructor deletes the nodes, meshes and
  // animations, so every piece here is made with plain new and none is deleted by a test.
  std::unique_ptr<aiScene> scene = std::make_unique<aiScene>();
  // Deleted by the scene once the constructor has put it in mMeshes; the pointer stays here for
  // bone(), which adds to this mesh only.
  aiMesh* mesh = new aiMesh();
  Rig() {
    scene->mRootNode = new aiNode("root");
    // Weights may name vertices 0 to 3.
    mesh->mNumVertices = 4;
    mesh->mVertices = new aiVector3D[4]{};
    scene->mNumMeshes = 1;
    scene->mMeshes = new aiMesh*[1]{mesh};
  }
  // With `meshes` set, the node refers to mesh 0, the rig's own; a node for another mesh index has
  // to be filled by hand. addChildren also sets the new node's parent, which the climb to a chain
  // top follows.
  aiNode* node(aiNode* parent, const std::string& name, const aiMatrix4x4& transform = aiMatrix4x4(), bool meshes = false) {
    aiNode* node = new aiNode(name);
    node->mTransformation = transform;
    if (meshes) {
      node->mNumMeshes = 1;
      node->mMeshes = new unsigned int[1]{0};
    }
    parent->addChildren(1, &node);
    return node;
  }
  // Appends by copying the pointer array into one a slot longer. On the first call the old array
  // is null with a count of zero, which both the copy and the delete accept.
  aiBone* bone(const std::string& name, std::vector<aiVertexWeight> weights = {}) {
    aiBone* bone = new aiBone();
    bone->mName = name;
    bone->mNumWeights = static_cast<unsigned int>(weights.size());
    // The spare entry keeps the array from having zero length for a bone without weights;
    // mNumWeights does not count it.
    bone->mWeights = new aiVertexWeight[weights.size() + 1];
    std::copy(weights.begin(), weights.end(), bone->mWeights);
    aiBone** bones = new aiBone*[mesh->mNumBones + 1];
    std::copy(mesh->mBones, mesh->mBones + mesh->mNumBones, bones);
    bones[mesh->mNumBones++] = bone;
    delete[] mesh->mBones;
    mesh->mBones = bones;
    return bone;
  }
  // Appends a channel to the rig's single animation. Only the first call creates it, so `ticks`
  // and `duration` have no effect on later calls. With the defaults a key at 10 falls at 1 second
  // and the animation lasts 20 / 10 = 2 seconds. No scaling keys are written.
  aiNodeAnim* channel(const std::string& node, std::vector<aiVectorKey> positions, std::vector<aiQuatKey> rotations = {},
                      double ticks = 10, double duration = 20) {
    if (!scene->mAnimations) {
      scene->mNumAnimations = 1;
      scene->mAnimations = new aiAnimation*[1]{new aiAnimation()};
      scene->mAnimations[0]->mTicksPerSecond = ticks;
      scene->mAnimations[0]->mDuration = duration;
    }
    aiAnimation* animation = scene->mAnimations[0];
    aiNodeAnim* channel = new aiNodeAnim();
    channel->mNodeName = node;
    channel->mNumPositionKeys = static_cast<unsigned int>(positions.size());
    channel->mPositionKeys = new aiVectorKey[positions.size() + 1];
    std::copy(positions.begin(), positions.end(), channel->mPositionKeys);
    channel->mNumRotationKeys = static_cast<unsigned int>(rotations.size());
    channel->mRotationKeys = new aiQuatKey[rotations.size() + 1];
    std::copy(rotations.begin(), rotations.end(), channel->mRotationKeys);
    aiNodeAnim** channels = new aiNodeAnim*[animation->mNumChannels + 1];
    std::copy(animation->mChannels, animation->mChannels + animation->mNumChannels, channels);
    channels[animation->mNumChannels++] = channel;
    delete[] animation->mChannels;
    animation->mChannels = channels;
    return channel;
  }
};

// Gives each test a live OGRE without a log file, and keeps the loader, the imported scene and the
// skeletons alive until TearDown. Tests call import() on a finished rig, take a skeleton from
// skeleton() and hand both to a worker. Bones have to be on the rig's mesh before import(), which
// marks the ones it finds there.
class ALSkeletonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SCinitCBm(&table_);
    // The global pointer is put back at the end of TearDown, so a test leaves the process as it
    // found it.
    saved_ = ww;
    ww = &table_;
    // Made before the root, which uses a log manager that already exists and creates its own
    // otherwise. The last argument of createLog suppresses the file.
    logs_ = std::make_unique<Ogre::LogManager>();
    logs_->createLog("skeleton", true, false, true);
    root_ = std::make_unique<Ogre::Root>("", "", "");
    ALStringCleaner::resetUID();
  }
  void TearDown() override {
    // The order matters: the scene goes before the skeletons, the skeletons while the root still
    // has its skeleton manager, and the log manager last, because the root writes to it while
    // shutting down.
    scene_.reset();
    for (const Ogre::SkeletonPtr& made : skeletons_) KQ7::ALScene::releaseSkeleton(made);
    skeletons_.clear();
    root_.reset();
    logs_.reset();
    ww = saved_;
  }
  // The imported scene of a rig, its bone names marked as the live road marks them.
  KQ7::ALScene& import(Rig& rig, unsigned int flags = 0) {
    // The scene is given a plain pointer to the loader, so the loader is held by the fixture and
    // not by this function. A second import in one test replaces both, and references to the
    // earlier scene must not be used after it.
    loader_ = std::make_unique<KQ7::ALSceneLoader>("/models/rig.fbx", "General", flags, 1.0f);
    scene_ = std::make_unique<KQ7::ALScene>(loader_.get(), nullptr, "General", rig.scene.get(), nullptr, "rig", false);
    // A bone whose name is nowhere in the tree passes a null node to setBones, as the ghost bone
    // of the build test does.
    for (unsigned int b = 0; b < rig.mesh->mNumBones; b++)
      scene_->setBones(rig.scene->mRootNode->FindNode(rig.mesh->mBones[b]->mName));
    return *scene_;
  }
  // Creates the skeleton as a manual resource, with no file behind it. The name must be new within
  // the test, since the manager refuses a second resource of the same name and group.
  Ogre::SkeletonPtr skeleton(const std::string& name) {
    skeletons_.push_back(Ogre::SkeletonManager::getSingleton().create(name, "General", true));
    return skeletons_.back();
  }

  CBmachine table_{};
  CBmachine* saved_ = nullptr;
  std::unique_ptr<Ogre::LogManager> logs_;
  std::unique_ptr<Ogre::Root> root_;
  std::unique_ptr<KQ7::ALSceneLoader> loader_;
  std::unique_ptr<KQ7::ALScene> scene_;
  std::vector<Ogre::SkeletonPtr> skeletons_;
};

// Both bone names reduce to "spine", so the second addBone brings only its weights to the bone the
// first one made. The weight of 2.0 must come through as it is, neither clamped nor scaled to a
// sum of one.
TEST_F(ALSkeletonTest, BonesAreNamedByNormalFormAndTakeTheirWeightsAsTheyAre) {
  Rig rig;
  aiNode* body = rig.node(rig.scene->mRootNode, "body", aiMatrix4x4(), true);
  // A node carrying meshes ends the bone chain: the spine hangs from a node that is not a bone.
  aiNode* armature = rig.node(rig.scene->mRootNode, "Armature", aiMatrix4x4(), true);
  aiNode* spine = rig.node(armature, "Armature|Spine", translation(0, 2, 0));
  aiNode* spine2 = rig.node(rig.scene->mRootNode, "Spine");
  aiBone* first = rig.bone("Armature|Spine", {{0, 0.25f}, {3, 0.75f}});
  aiBone* second = rig.bone("Spine", {{1, 2.0f}});
  KQ7::ALScene& scene = import(rig);
  Ogre::SkeletonPtr made = skeleton("s1");
  KQ7::ALSkeleton worker(&scene, made, body);
  // No records yet.
  EXPECT_EQ(worker.getRootNode(), nullptr);
  EXPECT_EQ(worker.getBoneNodeByName("spine").node, nullptr);
  // Linking with no records has to leave the skeleton usable for the bones added next.
  worker.makeHierarchy();

  Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().createManual("m1", "General");
  Ogre::SubMesh* subMesh = mesh->createSubMesh();
  // OGRE throws when a bone assignment is added to a submesh that uses shared vertices.
  subMesh->useSharedVertices = false;
  worker.addBone(spine, first, subMesh);
  worker.addBone(spine2, second, subMesh);
  ASSERT_EQ(made->getNumBones(), 1u);
  EXPECT_TRUE(made->hasBone("spine"));
  ASSERT_EQ(worker.getBones().size(), 1u);
  // The record keeps the node that came first, not the second one with the same normal form.
  EXPECT_EQ(worker.getBones()[0].node, spine);
  std::vector<std::pair<unsigned int, float>> weights;
  for (const auto& assignment : subMesh->getBoneAssignments())
    weights.emplace_back(assignment.second.vertexIndex, assignment.second.weight);
  std::sort(weights.begin(), weights.end());
  EXPECT_EQ(weights, (std::vector<std::pair<unsigned int, float>>{{0, 0.25f}, {1, 2.0f}, {3, 0.75f}}));
  // The argument is normalized as well, so a prefix and capitals do not hinder the lookup.
  EXPECT_EQ(worker.getBoneNodeByName("mixamorig:SPINE").node, spine);
  EXPECT_EQ(worker.findNodeByNormalizedName("spine"), spine);
  EXPECT_EQ(worker.getRootNode(), spine);

  // Under a node that is not a bone, the binding is relative to the mesh node.
  body->mTransformation = translation(1, 0, 0);
  // Links again with the mesh node moved: the spine stands at (0, 2, 0) in the root's space, and
  // the inverse of the body's (1, 0, 0) takes it to (-1, 2, 0).
  worker.makeHierarchy();
  Ogre::Bone* bone = made->getBone("spine");
  EXPECT_TRUE(bone->getPosition().positionEquals(Ogre::Vector3(-1, 2, 0), 1e-6f)) << bone->getPosition();
  // Without a mesh node, relative to the root, taken as it is.
  KQ7::ALSkeleton loose(&scene, made, nullptr);
  // With no mesh node to read, the record comes from the bone the skeleton already has.
  loose.build(rig.scene.get());
  EXPECT_EQ(loose.getBones().size(), 1u);
  // The body's shift plays no part here: the root is the identity, so the spine's own (0, 2, 0)
  // comes back unchanged.
  const aiMatrix4x4 local = loose.getLocalUniformMatrix(0, nullptr);
  EXPECT_EQ(local.b4, 2.0f);
  EXPECT_EQ(local.a4, 0.0f);
  // An index past the records yields the identity.
  EXPECT_EQ(loose.getLocalUniformMatrix(5, nullptr), aiMatrix4x4());
  // Only unloading frees a mesh's parts, and this one was never loaded.
  mesh->destroySubMesh(0);
  Ogre::MeshManager::getSingleton().remove(mesh->getHandle());
}

// The weights name only Spine and Head, yet the climb from them ends at Hips and the walk down
// from there also records LeftLeg, which no vertex uses.
TEST_F(ALSkeletonTest, BuildClimbsToChainTopsWalksBonesBreadthFirstAndRunsOnce) {
  Rig rig;
  aiNode* body = rig.node(rig.scene->mRootNode, "body", aiMatrix4x4(), true);
  aiNode* hips = rig.node(rig.scene->mRootNode, "Hips", translation(0, 1, 0));
  aiNode* spine = rig.node(hips, "Spine", translation(0, 1, 0));
  aiNode* legL = rig.node(hips, "LeftLeg", translation(0.5f, -1, 0));
  aiNode* head = rig.node(spine, "Head", translation(0, 1, 0));
  // Carries a mesh, so the walk below Head must not record it as a bone.
  rig.node(head, "hat", aiMatrix4x4(), true);
  rig.bone("Spine", {{0, 1}});
  rig.bone("Head", {{1, 1}});
  // A bone carrying meshes has no chain top; a bone missing from the tree is passed over.
  rig.bone("body");
  rig.bone("ghost");
  KQ7::ALScene& scene = import(rig);
  KQ7::ALSkeleton worker(&scene, skeleton("s2"), body);
  worker.build(nullptr);
  std::vector<std::string> order;
  for (const KQ7::ALBone& record : worker.getBones()) order.push_back(record.node->mName.C_Str());
  // Breadth first puts both children of Hips before Head; a depth-first walk would list Head ahead
  // of LeftLeg.
  EXPECT_EQ(order, (std::vector<std::string>{"Hips", "Spine", "LeftLeg", "Head"}));
  // Calling build again must not double the four records.
  worker.build(nullptr);
  EXPECT_EQ(worker.getBones().size(), 4u);
  worker.makeHierarchy();
  EXPECT_EQ(worker.getRootNode(), hips);
  EXPECT_EQ(Ogre::SkeletonManager::getSingleton().getByName("s2")->getBone("leftleg")->getParent()->getName(), "hips");
  EXPECT_TRUE(legL);

  // A root bone with no parent at all is its own chain top.
  Rig bare;
  aiNode* mesh = bare.node(bare.scene->mRootNode, "mesh", aiMatrix4x4(), true);
  // Kept out of the tree until the import is done, and then added without a parent link.
  aiNode* top = new aiNode("Top");
  bare.bone("Top");
  KQ7::ALScene& other = import(bare);
  bare.scene->mRootNode->addChildren(1, &top);
  // The root still lists the node as a child, so FindNode reaches it, but the climb finds no
  // parent to go on to.
  top->mParent = nullptr;
  KQ7::ALSkeleton lone(&other, skeleton("s3"), mesh);
  lone.build(nullptr);
  // Restores the link, so that the tree is consistent again for the rest of the test.
  top->mParent = bare.scene->mRootNode;
  ASSERT_EQ(lone.getBones().size(), 1u);
  EXPECT_EQ(lone.getBones()[0].node, top);

  // Without a mesh node, or with one without meshes, nothing is built.
  KQ7::ALSkeleton none(&other, skeleton("s4"), nullptr);
  none.build(nullptr);
  // Child 1 is Top, a node without meshes.
  KQ7::ALSkeleton empty(&other, skeleton("s5"), bare.scene->mRootNode->mChildren[1]);
  LogCapture log;
  empty.build(nullptr);
  EXPECT_TRUE(none.getBones().empty());
  EXPECT_TRUE(empty.getBones().empty());
  EXPECT_TRUE(log.contains("ALSkeleton::build() - Cannot build skeleton from mesh: node has no meshes")) << log.text();
}

// Each row is a channel on Hips, whose rest and binding are both the identity, so without flags
// the expected translations are simply the key positions. Each row gets its own rig, scene and
// skeleton.
TEST_F(ALSkeletonTest, KeyFramesMergeTheChannelsTimesAndMoveRootsInPlaceUnderTheFlags) {
  const aiQuaternion quarter(aiVector3D(0, 1, 0), static_cast<float>(M_PI / 2));
  // Key times are in ticks at 10 a second, while `times` holds the expected seconds.
  struct Row {
    const char* what;
    unsigned int flags;
    std::vector<aiVectorKey> positions;
    std::vector<aiQuatKey> rotations;
    std::vector<float> times;
    std::vector<Ogre::Vector3> translations;
  };
  // For the walk in place the drift is (2, 4) in x and z over 20 ticks; at tick 10 half of it is
  // removed, so (1, 1, 2) becomes (0, 1, 0), height kept. Under both flags the middle key (3, 1,
  // 3) is left at (2, 1, 1) by the drift and then cleared to (0, 1, 0). A single key spans no
  // time, so no drift is removed. The rotation at tick 5 adds a frame of its own, with a position
  // halfway between its neighbours.
  const Row rows[] = {
      {"one position key at 0", 0, {{0, {1, 2, 3}}}, {}, {0}, {{1, 2, 3}}},
      {"a rotation between positions", 0, {{0, {0, 0, 0}}, {10, {1, 0, 0}}, {20, {2, 0, 0}}}, {{5, quarter}},
       {0, 0.5f, 1, 2}, {{0, 0, 0}, {0.5f, 0, 0}, {1, 0, 0}, {2, 0, 0}}},
      {"a walk in place", 0x4000, {{0, {0, 1, 0}}, {10, {1, 1, 2}}, {20, {2, 1, 4}}}, {}, {0, 1, 2},
       {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}}},
      {"a walk with its drift kept but no horizontal move", 0x2000, {{0, {0, 1, 0}}, {20, {2, 1, 4}}}, {}, {0, 2},
       {{0, 1, 0}, {0, 1, 0}}},
      {"both flags", 0x6000, {{0, {0, 1, 0}}, {10, {3, 1, 3}}, {20, {2, 1, 4}}}, {}, {0, 1, 2},
       {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}}},
      {"a single key in place", 0x4000, {{0, {2, 1, 4}}}, {}, {0}, {{2, 1, 4}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Rig rig;
    aiNode* body = rig.node(rig.scene->mRootNode, "body", aiMatrix4x4(), true);
    aiNode* hips = rig.node(rig.scene->mRootNode, "Hips");
    rig.bone("Hips", {{0, 1}});
    rig.channel("Hips", row.positions, row.rotations);
    // A channel on a camera only moves no bone.
    rig.channel("camera", {{0, {0, 0, 0}}});
    // The node exists, so the channel is passed over because it belongs to no bone and not because
    // its node cannot be found.
    rig.node(rig.scene->mRootNode, "camera");
    KQ7::ALScene& scene = import(rig, row.flags);
    // The row's index makes the name unique, as the skeletons of all rows stay in the manager
    // until TearDown.
    Ogre::SkeletonPtr made = skeleton(std::string("walk") + std::to_string(&row - rows));
    KQ7::ALSkeleton worker(&scene, made, body);
    worker.build(nullptr);
    worker.makeHierarchy();
    // One animation with two channels, listed once.
    ASSERT_EQ(worker.findConcernedAnimation().size(), 1u);
    worker.processAnimation();
    ASSERT_EQ(made->getNumAnimations(), 1u);
    Ogre::Animation* animation = made->getAnimation(0);
    // The empty Assimp name is the identifier alone.
    EXPECT_EQ(animation->getName().find_first_not_of("0123456789"), std::string::npos) << animation->getName();
    EXPECT_FLOAT_EQ(animation->getLength(), 2.0f);
    ASSERT_TRUE(animation->hasNodeTrack(made->getBone("hips")->getHandle()));
    Ogre::NodeAnimationTrack* track = animation->getNodeTrack(made->getBone("hips")->getHandle());
    ASSERT_EQ(track->getNumKeyFrames(), row.times.size());
    for (unsigned short k = 0; k < track->getNumKeyFrames(); k++) {
      Ogre::TransformKeyFrame* key = track->getNodeKeyFrame(k);
      EXPECT_FLOAT_EQ(key->getTime(), row.times[k]) << k;
      EXPECT_TRUE(key->getTranslate().positionEquals(row.translations[k], 1e-5f)) << k << " " << key->getTranslate();
      EXPECT_TRUE(key->getScale().positionEquals(Ogre::Vector3::UNIT_SCALE, 1e-6f)) << k;
      // A lone rotation key holds for the whole channel, including the frame at 0 that comes
      // before it.
      const Ogre::Quaternion expected = row.rotations.empty() ? Ogre::Quaternion::IDENTITY
                                                              : Ogre::Quaternion(quarter.w, quarter.x, quarter.y, quarter.z);
      // Compares component by component, so the same turn with all signs reversed would fail.
      EXPECT_LT((key->getRotation() - expected).Norm(), 1e-6f) << k << " " << key->getRotation();
    }
    EXPECT_TRUE(hips);
  }
}

// An animation merged from another file of the same rig: its keys move the turned hips along the
// parent's x, as the file has them, from the binding the imported skeleton has.
TEST_F(ALSkeletonTest, AMergedAnimationMovesATurnedBoneAlongItsParentsAxes) {
  const aiQuaternion quarter(aiVector3D(0, 0, 1), static_cast<float>(M_PI / 2));
  // At rest the hips are turned a quarter about z and stand at (0, 1, 0).
  const aiMatrix4x4 rest(aiVector3D(1, 1, 1), quarter, aiVector3D(0, 1, 0));
  Rig rig;
  aiNode* body = rig.node(rig.scene->mRootNode, "body", aiMatrix4x4(), true);
  rig.node(rig.scene->mRootNode, "Hips", rest);
  rig.bone("Hips", {{0, 1}});
  KQ7::ALScene& scene = import(rig);
  Ogre::SkeletonPtr made = skeleton("merged");
  KQ7::ALSkeleton worker(&scene, made, body);
  worker.build(nullptr);
  worker.makeHierarchy();

  // A second scene that is never imported; generateAnimation recognizes a merge by its scene
  // differing from the imported one.
  Rig file;
  aiNode* fileBody = file.node(file.scene->mRootNode, "body", aiMatrix4x4(), true);
  file.node(file.scene->mRootNode, "Hips", rest);
  file.bone("Hips", {{0, 1}});
  // Less the file's rest translation (0, 1, 0), the keys become moves of (0, 0, 0) and (1, 0, 0).
  file.channel("Hips", {{0, {0, 1, 0}}, {10, {1, 1, 0}}}, {{0, quarter}});
  // Works on the skeleton the first worker filled and linked, so the bone's pose is already in
  // place and makeHierarchy is not called again.
  KQ7::ALSkeleton merger(&scene, made, fileBody);
  merger.build(file.scene.get());
  // With an empty bone map the channel is paired by the normal form of its own name.
  merger.generateAnimation(file.scene->mAnimations[0], "walk", {}, file.scene.get());
  ASSERT_TRUE(made->hasAnimation("walk"));
  Ogre::NodeAnimationTrack* track = made->getAnimation("walk")->getNodeTrack(made->getBone("hips")->getHandle());
  ASSERT_EQ(track->getNumKeyFrames(), 2u);
  EXPECT_TRUE(track->getNodeKeyFrame(0)->getTranslate().positionEquals(Ogre::Vector3::ZERO, 1e-6f))
      << track->getNodeKeyFrame(0)->getTranslate();
  EXPECT_TRUE(track->getNodeKeyFrame(1)->getTranslate().positionEquals(Ogre::Vector3(1, 0, 0), 1e-6f))
      << track->getNodeKeyFrame(1)->getTranslate();
  // One second is tick 10, the second key. OGRE adds its move to the binding position, (0, 1, 0) +
  // (1, 0, 0) = (1, 1, 0), while the key's rotation is the identity and leaves the quarter turn of
  // the binding.
  made->getAnimation("walk")->apply(made.get(), 1.0f);
  Ogre::Bone* hips = made->getBone("hips");
  EXPECT_TRUE(hips->_getDerivedPosition().positionEquals(Ogre::Vector3(1, 1, 0), 1e-5f)) << hips->_getDerivedPosition();
  EXPECT_LT((hips->_getDerivedOrientation() - Ogre::Quaternion(quarter.w, quarter.x, quarter.y, quarter.z)).Norm(), 1e-5f);
}

TEST_F(ALSkeletonTest, SingularTransformsAndDoubledChannelsLeaveOneSoundTrackAndTheirLines) {
  Rig rig;
  aiNode* body = rig.node(rig.scene->mRootNode, "body", aiMatrix4x4(), true);
  aiMatrix4x4 flat;
  // With no extent along y the matrix has a zero determinant and no finite inverse, so the hips'
  // binding relative to the body cannot be computed.
  flat.b2 = 0;
  body->mTransformation = flat;
  aiNode* hips = rig.node(rig.scene->mRootNode, "Hips", translation(0, 1, 0));
  // Shares the normal form "hips" with the real bone. The node is needed because a channel without
  // one is dropped before the check for a doubled track.
  rig.node(rig.scene->mRootNode, "rig:Hips");
  rig.bone("Hips", {{0, 1}});
  rig.channel("Hips", {{0, {0, 3, 0}}});
  rig.channel("rig:Hips", {{0, {5, 5, 5}}});
  KQ7::ALScene& scene = import(rig);
  Ogre::SkeletonPtr made = skeleton("flat");
  KQ7::ALSkeleton worker(&scene, made, body);
  worker.build(nullptr);
  LogCapture log;
  worker.makeHierarchy();
  // The identity stands in for the binding that was not finite.
  EXPECT_EQ(worker.getBones()[0].transform, aiMatrix4x4());
  EXPECT_TRUE(made->getBone("hips")->getPosition().positionEquals(Ogre::Vector3::ZERO)) << made->getBone("hips")->getPosition();
  worker.processAnimation();
  const std::vector<std::string> lines = log.messages();
  // Counted rather than just looked for, since a bone is to be reported once.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "ALSkeleton : singular transform for bone Hips\n"), 1) << log.text();
  EXPECT_TRUE(log.contains("ALSkeleton : channel rig:Hips skipped, bone hips already animated\n")) << log.text();
  ASSERT_EQ(made->getNumAnimations(), 1u);
  Ogre::Animation* animation = made->getAnimation(0);
  ASSERT_EQ(animation->getNumNodeTracks(), 1u);
  // With an identity binding the key is taken relative to the node's rest: the inverse of (0, 1,
  // 0) applied to (0, 3, 0) gives (0, 2, 0). The skipped channel's (5, 5, 5) leaves no trace.
  EXPECT_TRUE(animation->getNodeTrack(made->getBone("hips")->getHandle())->getNodeKeyFrame(0)->getTranslate().positionEquals(
      Ogre::Vector3(0, 2, 0)));
  EXPECT_TRUE(hips);
}

TEST_F(ALSkeletonTest, BoneSetsAreCompatibleByTheirRootOrMoreThanHalfInCommon) {
  Rig rig;
  aiNode* a = rig.node(rig.scene->mRootNode, "a");
  aiNode* b = rig.node(rig.scene->mRootNode, "b");
  for (int i = 0; i < 10; i++) rig.node(a, "a" + std::to_string(i));
  for (int i = 0; i < 4; i++) rig.node(b, "b" + std::to_string(i));
  KQ7::ALScene& scene = import(rig);
  // The parent "a" and nine of its ten children.
  std::set<std::string> ten{"a", "a0", "a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8"};
  EXPECT_EQ(scene.findRootBone(ten), "a");
  EXPECT_EQ(scene.findRootBone({}), "");
  // Names that are not in the tree fall back to the first in the set's order.
  EXPECT_EQ(scene.findRootBone({"x", "y"}), "x");
  // Two of four in common is exactly half, which is not enough.
  EXPECT_FALSE(scene.areBoneSetsCompatible(ten, {"a0", "a1", "b0", "b1"}));
  // Three of four is enough, although it is only three of the ten in the larger set.
  EXPECT_TRUE(scene.areBoneSetsCompatible(ten, {"a0", "a1", "a2", "b1"}));
  EXPECT_FALSE(scene.areBoneSetsCompatible(ten, {}));
  // Two empty sets share the same empty root name and still do not match.
  EXPECT_FALSE(scene.areBoneSetsCompatible({}, {}));
}

// The first mesh weights Spine and the second Head, so they have no weighted bone in common; what
// joins them is the chain top Hips. The third mesh names a bone that has no node and gets a
// skeleton of its own.
TEST_F(ALSkeletonTest, MeshesOnOneRootShareASkeletonFoundByIdentityAndBuiltOnce) {
  Rig rig;
  aiMesh* second = new aiMesh();
  second->mNumVertices = 1;
  second->mVertices = new aiVector3D[1]{};
  second->mNumBones = 1;
  second->mBones = new aiBone*[1]{new aiBone()};
  second->mBones[0]->mName = "Head";
  aiMesh* lonely = new aiMesh();
  lonely->mNumVertices = 1;
  lonely->mVertices = new aiVector3D[1]{};
  lonely->mNumBones = 1;
  lonely->mBones = new aiBone*[1]{new aiBone()};
  lonely->mBones[0]->mName = "missing";
  rig.scene->mNumMeshes = 3;
  // Only the pointer array is replaced; the rig's mesh goes into the new one, and the scene
  // deletes all three.
  delete[] rig.scene->mMeshes;
  rig.scene->mMeshes = new aiMesh*[3]{rig.mesh, second, lonely};
  aiNode* body = rig.node(rig.scene->mRootNode, "body", aiMatrix4x4(), true);
  aiNode* face = rig.node(rig.scene->mRootNode, "face");
  face->mNumMeshes = 1;
  face->mMeshes = new unsigned int[1]{1};
  aiNode* odd = rig.node(rig.scene->mRootNode, "odd");
  odd->mNumMeshes = 1;
  odd->mMeshes = new unsigned int[1]{2};
  aiNode* hips = rig.node(rig.scene->mRootNode, "Hips");
  rig.node(rig.node(hips, "Spine"), "Head");
  rig.bone("Spine");
  rig.channel("Spine", {{0, {0, 0, 0}}});
  KQ7::ALScene& scene = import(rig);
  // import() marks the bones of the rig's own mesh only, so the second mesh's bone is marked here.
  scene.setBones(rig.scene->mRootNode->FindNode("Head"));
  LogCapture log;
  Ogre::SkeletonPtr shared = scene.getOrCreateSharedSkeleton(body, "body0");
  ASSERT_TRUE(shared);
  EXPECT_EQ(shared->getName(), "Hips_SharedSkeleton0");
  EXPECT_TRUE(log.contains("Creating SHARED skeleton: Hips_SharedSkeleton0 for 2 meshes")) << log.text();
  scene.processAnimationsForSkeleton(shared, body);
  // Hips, Spine and Head, though the body's mesh weights Spine alone.
  EXPECT_EQ(shared->getNumBones(), 3u);
  EXPECT_EQ(shared->getNumAnimations(), 1u);
  EXPECT_EQ(scene.getOrCreateSharedSkeleton(face, "face1"), shared);
  // Processing the shared skeleton again for the other mesh must not import the animation twice.
  scene.processAnimationsForSkeleton(shared, face);
  EXPECT_EQ(shared->getNumAnimations(), 1u);
  // Bones missing from the tree still make a bone set and a skeleton of the mesh's own; a name
  // the manager holds takes the next identifier.
  skeleton("odd2");
  Ogre::SkeletonPtr own = scene.getOrCreateSharedSkeleton(odd, "odd2");
  ASSERT_TRUE(own);
  EXPECT_NE(own, shared);
  // A search allowed to match only at position 0, which makes it a test for the prefix.
  EXPECT_EQ(own->getName().rfind("odd2", 0), 0u);
  EXPECT_NE(own->getName(), "odd2");
  EXPECT_TRUE(log.contains("Creating MESH-SPECIFIC skeleton: odd2")) << log.text();
  // Looks for the line again past its first occurrence: the shared skeleton is announced once,
  // although two meshes asked for it.
  EXPECT_EQ(log.text().find("for 2 meshes", log.text().find("for 2 meshes") + 1), std::string::npos);
  // The shared one and the odd mesh's own; the skeleton that only occupies the name "odd2" was
  // made directly in the manager and is not among them.
  EXPECT_EQ(scene.getSharedSkeletons().size(), 2u);
}

}  // namespace
