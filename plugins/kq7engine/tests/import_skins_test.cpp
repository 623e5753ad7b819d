// Skinned models imported live: the bones, weights and animation of glTF's simple skin against
// Assimp's numbers, its drawn silhouette at rest and bent against one skinned on the CPU and drawn
// by ImageMagick; the FBX and X samples' skeletons and animations, bones at rest away from their
// parents posed as Assimp's animated nodes, roots kept in place, and the shared skeleton of a
// model whose three meshes hang on one rig.
#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ALSceneLoader.h"
#include "ALStringCleaner.h"
#include "KQ7Anim.h"
#include "KQ7Entity.h"
#include "KQ7Scene.h"
#include "KQ7Skeleton.h"
#include "KQ7Window.h"
#include "imported_model_fixture.h"

namespace {

// Each test loads a model through the engine into entities and reads the same file again with
// ALSceneLoader::readFile, whose aiScene supplies the expected numbers. The small functions below
// work those out on the CPU, interpolating a channel's keys at a time in ticks and multiplying
// node matrices down from just below the root, and the tests hold OGRE's bones, tracks, vertices
// or pictures against the results. Assimp's times are in ticks and OGRE's in seconds, so rateOf
// stands between the two wherever they meet. The test bodies run as lambdas inside onVm, so a
// failed ASSERT leaves the lambda.
const char* const GROUP = "ImportedSkins";
const std::string MODELS = "/usr/share/assimp/models/";
const std::string SIMPLE_SKIN = MODELS + "glTF2/simple_skin/simple_skin.gltf";
// The fixture's window, the view's proportions and the reference drawings all rest on this size:
// 160 by 120 has the 4:3 shape of the 8 by 6 view, so a unit is as many pixels across as down.
const int WIDTH = 160;
const int HEIGHT = 120;
// The camera looks through a window of 8 by 6 units: 20 pixels a unit.
const float VIEW_W = 8;
const float VIEW_H = 6;

// The channel's position or scale at `ticks` as Assimp interpolates it between its keys.
aiVector3D vectorAt(const aiVectorKey* keys, unsigned int count, double ticks, const aiVector3D& none) {
  // With no keys the caller's fallback stands; this must come first, as keys[0] is read next.
  if (count == 0) return none;
  // Times before the first key hold its value, as times after the last key hold the last one's.
  if (ticks <= keys[0].mTime) return keys[0].mValue;
  for (unsigned int k = 0; k + 1 < count; k++) {
    if (ticks < keys[k + 1].mTime) {
      // Keys at 0 and 10 ticks with a time of 2.5 give r = 0.25, a quarter of the way to the
      // second value. The divisor cannot be zero: here the time is at or past key k and before key
      // k + 1, so the two times differ. The keys must be in ascending order.
      const float r = static_cast<float>((ticks - keys[k].mTime) / (keys[k + 1].mTime - keys[k].mTime));
      return keys[k].mValue + r * (keys[k + 1].mValue - keys[k].mValue);
    }
  }
  return keys[count - 1].mValue;
}

// The node's local transformation at `ticks`: its channel's keys where it has one, else its own.
aiMatrix4x4 localAt(const aiNode* node, const aiAnimation* animation, double ticks) {
  for (unsigned int c = 0; c < animation->mNumChannels; c++) {
    const aiNodeAnim* channel = animation->mChannels[c];
    // Channels are tied to nodes by name alone; the first that matches decides.
    if (channel->mNodeName != node->mName) continue;
    aiVector3D scaling, translation;
    aiQuaternion turn;
    // The node's own matrix is split so that a channel lacking keys for scale, turn or position
    // keeps the node's value for that part, not an identity.
    node->mTransformation.Decompose(scaling, turn, translation);
    return aiMatrix4x4(vectorAt(channel->mScalingKeys, channel->mNumScalingKeys, ticks, scaling),
                       channel->mNumRotationKeys ? rotationAt(channel, ticks) : turn,
                       vectorAt(channel->mPositionKeys, channel->mNumPositionKeys, ticks, translation));
  }
  return node->mTransformation;
}

// The node's transformation below the root, with `animated`'s own replaced by `local`.
aiMatrix4x4 poseOf(const aiNode* node, const aiNode* root, const aiNode* animated, const aiMatrix4x4& local) {
  aiMatrix4x4 full;
  // Walking up from the node, each parent is multiplied on the left: for C below B below the root
  // the result is B * C. The root's own matrix is left out, and a null node gives the identity.
  for (const aiNode* n = node; n && n != root; n = n->mParent) full = (n == animated ? local : n->mTransformation) * full;
  return full;
}

// Vertex weights per bone handle of every sub-mesh.
std::map<unsigned short, int> weightsPerBone(const Ogre::MeshPtr& mesh) {
  std::map<unsigned short, int> counts;
  // Counts assignments, not the sum of their weights, so a vertex held by two bones counts once
  // for each. Only the sub-meshes' own lists are read, not the one a mesh keeps for shared
  // geometry.
  for (Ogre::SubMesh* subMesh : mesh->getSubMeshes())
    for (const auto& assignment : subMesh->getBoneAssignments()) counts[assignment.second.boneIndex]++;
  return counts;
}

// Gives the fixture this file's group and picture size, and narrows the loaded nodes to those that
// are entities.
class ImportSkinsTest : public ImportedModelTest {
 protected:
  ImportSkinsTest() : ImportedModelTest(GROUP, WIDTH, HEIGHT) {}
  // Nodes of other kinds fail the cast and are dropped; the entities keep the order in which
  // loadNodes gives them.
  std::vector<KQ7::SEntity*> loadEntities(const std::string& path, unsigned int flags = 0) {
    std::vector<KQ7::SEntity*> entities;
    for (KQ7::SNode* node : loadNodes(path, flags))
      if (auto* entity = dynamic_cast<KQ7::SEntity*>(node)) entities.push_back(entity);
    return entities;
  }
};

TEST_F(ImportSkinsTest, TheSimpleSkinBendsAsAssimpsKeysAndWeightsSay) {
  // Checks go from the static data (bones, weights, tracks) to the posed bone over time, and last
  // to the drawn pixels, so the first failure shows which stage is off.
  onVm([&] {
    const std::vector<KQ7::SEntity*> entities = loadEntities(SIMPLE_SKIN);
    ASSERT_EQ(entities.size(), 1u);
    KQ7::SEntity* strip = entities[0];
    Ogre::MeshPtr mesh = strip->GetMesh();
    ASSERT_TRUE(mesh->hasSkeleton());
    Ogre::SkeletonPtr skeleton = mesh->getSkeleton();
    ASSERT_TRUE(skeleton);
    std::set<std::string> names;
    for (Ogre::Bone* bone : skeleton->getBones()) names.insert(bone->getName());
    EXPECT_EQ(names, (std::set<std::string>{"nodes[1]", "nodes[2]"}));
    const std::map<unsigned short, int> weights = weightsPerBone(mesh);
    // Handles are looked up by name, so the order in which the bones were created does not matter.
    // Comparing whole maps also rejects weights on a third bone.
    EXPECT_EQ(weights, (std::map<unsigned short, int>{{skeleton->getBone("nodes[1]")->getHandle(), 8},
                                                      {skeleton->getBone("nodes[2]")->getHandle(), 8}}));
    ASSERT_EQ(skeleton->getNumAnimations(), 1u);
    Ogre::Animation* made = skeleton->getAnimation(0);
    // Only the bone that has a channel gets a track; the other stays at its binding pose.
    EXPECT_EQ(made->getNumNodeTracks(), 1u);
    EXPECT_TRUE(made->hasNodeTrack(skeleton->getBone("nodes[2]")->getHandle()));

    KQ7::ALSceneLoader reference(scene, SIMPLE_SKIN, GROUP, 0, 1.0f);
    const aiScene* model = reference.readFile();
    ASSERT_TRUE(model && model->mNumAnimations == 1 && model->mMeshes[0]->mNumBones == 2);
    const aiNodeAnim* channel = model->mAnimations[0]->mChannels[0];
    ASSERT_EQ(channel->mNumRotationKeys, 12u);
    const double rate = rateOf(model->mAnimations[0]);
    // Ticks divided by ticks per second give the length in seconds that OGRE keeps.
    EXPECT_NEAR(made->getLength(), model->mAnimations[0]->mDuration / rate, 1e-5);

    // The scene's frames of 20 ms move the animation on; the camera must see the entity for OGRE
    // to pose its skeleton.
    Ogre::SceneManager* manager = scene->GetOgreScenePointer();
    Ogre::Camera* camera = manager->createCamera("eye");
    camera->setProjectionType(Ogre::PT_ORTHOGRAPHIC);
    camera->setOrthoWindow(VIEW_W, VIEW_H);
    camera->setNearClipDistance(0.1f);
    KQ7::SNode* eye = scene->CreateNode("eyeNode");
    eye->GetOgreSceneNodePointer()->attachObject(camera);
    // At height 1 the eye puts the point y = 1 on the picture's middle row. The reference drawing
    // takes this in through the camera's view matrix.
    eye->SetPosition(Ogre::Vector3(0, 1, 10));
    Ogre::Viewport* viewport = window->GetOgreRenderWindowPointer()->addViewport(camera);
    viewport->setBackgroundColour(Ogre::ColourValue::Black);
    // Unlit and drawn from both sides, the strip is plain white on black whichever way its faces
    // turn, and so can be compared with a filled polygon.
    Ogre::MaterialPtr white = Ogre::MaterialManager::getSingleton().create("Skins/White", GROUP);
    white->setLightingEnabled(false);
    white->getTechnique(0)->getPass(0)->setCullingMode(Ogre::CULL_NONE);
    strip->getOgreEntityPointer()->setMaterial(white);

    KQ7::SSkeleton* engineSkeleton = scene->CreateSkeleton("stripSkeleton", strip, false);
    ASSERT_TRUE(engineSkeleton);
    KQ7::SAnim* animation = engineSkeleton->GetAnimation(made->getName());
    ASSERT_TRUE(animation);
    ASSERT_EQ(animation->GetType(), KQ7::SAnim::ANIM_SKELETON);
    animation->SetLoop(true);
    animation->SetEnable(true);
    // Taken from the entity's own skeleton instance, which the animation poses, and not from the
    // mesh's shared skeleton, which stays as loaded.
    Ogre::Bone* bent = strip->getOgreEntityPointer()->getSkeleton()->getBone("nodes[2]");
    for (int sample = 0; sample < 5; sample++) {
      // The updates add up: 1, 8, 15, 22 and 29 of them, so the samples fall after 1, 9, 24, 46
      // and 75 updates.
      for (int f = 0; f <= sample * 7; f++) root().Update();
      // The time is read back from the animation instead of being counted from the updates, so the
      // expected turn stays right when the loop wraps round.
      const double seconds = animation->GetTimePosition();
      EXPECT_TRUE(sameTurn(bent->getOrientation(), rotationAt(channel, seconds * rate), 1e-4)) << "at " << seconds << " s";
    }

    // Drawn at rest and bent a quarter turn, each against the strip skinned here.
    const aiMesh* source = model->mMeshes[0];
    const aiNode* rootNode = model->mRootNode;
    const aiNode* animated = rootNode->FindNode(channel->mNodeName);
    ASSERT_TRUE(animated);
    // Takes the strip's points to camera space, so the reference sees them from the same place as
    // the drawn entity.
    const Ogre::Affine3 view = camera->getViewMatrix() * strip->GetOgreSceneNodePointer()->_getFullTransform();
    // Paused, the animation keeps the time set for each picture instead of moving on with the
    // frames.
    animation->SetPaused(true);
    std::vector<std::string> pictures;
    for (const double seconds : {0.0, 1.0}) {
      animation->SetTimePosition(static_cast<float>(seconds));
      // Tenths of a second keep the names apart: 0.0 gives simple_skin_0 and 1.0 gives
      // simple_skin_10.
      const std::string name = "simple_skin_" + std::to_string(static_cast<int>(seconds * 10));
      pictures.push_back(picture(name));
      aiVector3D scaling, translation;
      aiQuaternion turn;
      animated->mTransformation.Decompose(scaling, turn, translation);
      // Only the turn comes from the keys; scale and position are the node's own.
      const aiMatrix4x4 local(scaling, rotationAt(channel, seconds * rate), translation);
      std::vector<aiVector3D> skinned(source->mNumVertices, aiVector3D(0, 0, 0));
      for (unsigned int b = 0; b < source->mNumBones; b++) {
        const aiBone* bone = source->mBones[b];
        // The offset matrix takes a vertex from the mesh's space to the bone's at binding, and the
        // bone's pose takes it from there to the space below the root. Each bone then adds its
        // weighted share, so the sums must start at zero.
        const aiMatrix4x4 pose = poseOf(rootNode->FindNode(bone->mName), rootNode, animated, local) * bone->mOffsetMatrix;
        for (unsigned int w = 0; w < bone->mNumWeights; w++)
          skinned[bone->mWeights[w].mVertexId] += bone->mWeights[w].mWeight * (pose * source->mVertices[bone->mWeights[w].mVertexId]);
      }
      std::ostringstream command;
      // +antialias turns smoothing off, so edge pixels are fully black or white.
      command << "convert -size " << WIDTH << "x" << HEIGHT << " xc:black +antialias -fill white";
      for (unsigned int f = 0; f < source->mNumFaces; f++) {
        command << " -draw 'polygon";
        for (unsigned int i = 0; i < source->mFaces[f].mNumIndices; i++) {
          const aiVector3D& q = skinned[source->mFaces[f].mIndices[i]];
          const Ogre::Vector3 p = view * Ogre::Vector3(q.x, q.y, q.z);
          // At 20 pixels a unit, the point (1, 1) in camera space lands on x = 20 + 80 - 0.5 =
          // 99.5 and y = 60 - 20 - 0.5 = 39.5. Y is subtracted because image rows run downwards,
          // and the half pixel is taken off because ImageMagick puts pixel centres at whole
          // coordinates.
          command << " " << p.x / VIEW_W * WIDTH + WIDTH / 2.0f - 0.5f << "," << HEIGHT / 2.0f - p.y / VIEW_H * HEIGHT - 0.5f;
        }
        command << "'";
      }
      const std::string silhouette = ::testing::TempDir() + name + ".reference.png";
      command << " '" << silhouette << "'";
      ASSERT_EQ(std::system(command.str().c_str()), 0) << command.str();
      EXPECT_TRUE(framesMatch(pictures.back(), silhouette, FrameTolerance{2.0, 1.0})) << name;
    }
    // compare writes its count of differing pixels to stderr, hence the redirection. More than 192
    // of the 19200 pixels must differ, which shows that the two poses are really different and
    // that the matches above are not of one pose drawn twice.
    const std::string differing = shellOutput("compare -metric AE '" + pictures[0] + "' '" + pictures[1] + "' null: 2>&1");
    EXPECT_GT(std::atof(differing.c_str()), WIDTH * HEIGHT / 100.0) << differing;
  });
}

TEST_F(ImportSkinsTest, FbxAndXSamplesGetTheirBonesWeightsAndAnimations) {
  onVm([&] {
    const std::string fbx = MODELS + "FBX/animation_with_skeleton.fbx";
    const std::vector<KQ7::SEntity*> entities = loadEntities(fbx);
    KQ7::ALSceneLoader reference(scene, fbx, GROUP, 0, 1.0f);
    const aiScene* model = reference.readFile();
    ASSERT_TRUE(model);
    std::set<std::string> assimpBones;
    for (unsigned int m = 0; m < model->mNumMeshes; m++)
      for (unsigned int b = 0; b < model->mMeshes[m]->mNumBones; b++)
        assimpBones.insert(ALStringCleaner::normalizeBoneName(model->mMeshes[m]->mBones[b]->mName.C_Str()));
    EXPECT_EQ(assimpBones.size(), 13u);
    std::set<Ogre::Skeleton*> skeletons;
    std::set<std::string> weighted;
    for (KQ7::SEntity* entity : entities) {
      Ogre::SkeletonPtr skeleton = entity->GetMesh()->getSkeleton();
      if (!skeleton) continue;
      skeletons.insert(skeleton.get());
      // Collects the bones that carry at least one weight. The skeleton may have more bones than
      // these, so below it is only asked to contain Assimp's, while the weighted ones must equal
      // them exactly.
      for (const auto& count : weightsPerBone(entity->GetMesh())) weighted.insert(skeleton->getBone(count.first)->getName());
      for (const std::string& name : assimpBones) EXPECT_TRUE(skeleton->hasBone(name)) << name;
    }
    // One pointer in the set means that at least one entity is skinned and that all skinned ones
    // use the same skeleton.
    ASSERT_EQ(skeletons.size(), 1u);
    EXPECT_EQ(weighted, assimpBones);
    EXPECT_EQ((*skeletons.begin())->getNumAnimations(), 1u);

    const struct {
      const char* file;
      unsigned short animations;
    } rows[] = {{"FBX/huesitos.fbx", 1}, {"X/Testwuson.X", 3}};
    for (const auto& row : rows) {
      unsigned short animations = 0;
      // Entities without a skeleton add nothing, so a file that lost its skinning leaves the count
      // at 0 and fails.
      for (KQ7::SEntity* entity : loadEntities(MODELS + row.file))
        if (Ogre::SkeletonPtr skeleton = entity->GetMesh()->getSkeleton()) animations = std::max(animations, skeleton->getNumAnimations());
      EXPECT_EQ(animations, row.animations) << row.file;
    }
  });
}

TEST_F(ImportSkinsTest, BonesAtRestAwayFromTheirParentsMoveAsAssimpsAnimatedNodesDo) {
  onVm([&] {
    // OGRE's optimisation joins runs of keys within 1e-3 of each other, which the longer take of
    // the second model holds.
    const struct {
      const char* file;
      float tolerance;
    } rows[] = {{"X/anim_test.x", 1e-4f}, {"X/BCN_Epileptic.X", 1e-3f}};
    for (const auto& row : rows) {
      const std::string file = row.file;
      SCOPED_TRACE(file);
      Ogre::SkeletonPtr skeleton;
      for (KQ7::SEntity* entity : loadEntities(MODELS + file))
        if (entity->GetMesh()->getSkeleton()) skeleton = entity->GetMesh()->getSkeleton();
      ASSERT_TRUE(skeleton && skeleton->getNumAnimations() > 0);
      KQ7::ALSceneLoader reference(scene, MODELS + file, GROUP, 0, 1.0f);
      const aiScene* model = reference.readFile();
      ASSERT_TRUE(model && model->mNumAnimations > 0);
      const aiAnimation* source = model->mAnimations[0];
      Ogre::Animation* made = skeleton->getAnimation(0);
      // The skeleton's space is the skinned mesh's node.
      const aiNode* meshNode = nullptr;
      std::vector<const aiNode*> queue{model->mRootNode};
      // Breadth first, by index, because the queue grows while it is read and an iterator would
      // not survive push_back. The search ends at the first node holding a mesh with bones.
      for (size_t i = 0; i < queue.size() && !meshNode; i++) {
        for (unsigned int m = 0; m < queue[i]->mNumMeshes && !meshNode; m++)
          if (model->mMeshes[queue[i]->mMeshes[m]]->mNumBones > 0) meshNode = queue[i];
        for (unsigned int c = 0; c < queue[i]->mNumChildren; c++) queue.push_back(queue[i]->mChildren[c]);
      }
      ASSERT_TRUE(meshNode);
      // A negative time stands for rest and uses the nodes' own matrices; otherwise every node on
      // the way up is taken at that time, so animated parents carry their children along.
      auto fullAt = [&](const aiNode* node, double ticks) {
        aiMatrix4x4 full;
        for (const aiNode* n = node; n && n != model->mRootNode; n = n->mParent)
          full = (ticks < 0 ? n->mTransformation : localAt(n, source, ticks)) * full;
        return full;
      };
      // The inverse takes points from below the root into the mesh node's space. It is taken at
      // rest once, so it stays the same for all sampled times.
      const aiMatrix4x4 space = fullAt(meshNode, -1).Inverse();
      // Starts as the whole animation and is narrowed to the stretch that all the tracks share:
      // with tracks over 0 to 40 and 5 to 30 in an animation of 50 ticks, 5 to 30 remains.
      double first = 0, last = source->mDuration;
      std::vector<std::pair<const aiNode*, Ogre::Bone*>> animated;
      int awayFromParent = 0;
      for (unsigned int c = 0; c < source->mNumChannels; c++) {
        const aiNodeAnim* channel = source->mChannels[c];
        const std::string name = ALStringCleaner::normalizeBoneName(channel->mNodeName.C_Str());
        const aiNode* node = model->mRootNode->FindNode(channel->mNodeName);
        // A channel may move a node that is not a bone; there is then nothing in the skeleton to
        // compare.
        if (!node || !skeleton->hasBone(name)) continue;
        animated.emplace_back(node, skeleton->getBone(name));
        aiVector3D scaling, translation;
        aiQuaternion turn;
        node->mTransformation.Decompose(scaling, turn, translation);
        // Counts bones that rest at a distance from their parents. At least one is required below,
        // as a rig without any would not exercise what this test is about.
        if (translation.Length() > 0.1f) awayFromParent++;
        // Past its last key OGRE turns a track back towards its first: the times sampled lie
        // within every track that has more than one.
        std::vector<double> times;
        for (unsigned int k = 0; k < channel->mNumPositionKeys; k++) times.push_back(channel->mPositionKeys[k].mTime);
        for (unsigned int k = 0; k < channel->mNumRotationKeys; k++) times.push_back(channel->mRotationKeys[k].mTime);
        for (unsigned int k = 0; k < channel->mNumScalingKeys; k++) times.push_back(channel->mScalingKeys[k].mTime);
        ASSERT_FALSE(times.empty());
        // Keys all at one time hold a single pose, so such a track does not limit the range;
        // counting it would shrink the range to one point.
        if (*std::min_element(times.begin(), times.end()) == *std::max_element(times.begin(), times.end())) continue;
        first = std::max(first, *std::min_element(times.begin(), times.end()));
        last = std::min(last, *std::max_element(times.begin(), times.end()));
      }
      ASSERT_GT(awayFromParent, 0);
      ASSERT_LT(first, last);
      // At rest, then at key times and between them.
      for (const double share : {-1.0, 0.0, 0.37, 0.5, 0.81, 1.0}) {
        // With a range of 5 to 30 ticks, a share of 0.5 gives 17.5. The share of -1 gives -1
        // ticks, the mark for rest.
        const double ticks = share < 0 ? -1 : first + share * (last - first);
        // apply adds the keys' offsets to the pose the bones already have, so without this reset
        // each sample would pile up on the one before.
        skeleton->reset(true);
        if (ticks >= 0) made->apply(skeleton.get(), static_cast<float>(ticks / rateOf(source)));
        for (const auto& entry : animated) {
          aiVector3D scaling, translation;
          aiQuaternion turn;
          (space * fullAt(entry.first, ticks)).Decompose(scaling, turn, translation);
          // Derived values combine the bone with all its parents, as the expected matrix does, so
          // an error in a parent shows in its children too.
          const Ogre::Vector3 position = entry.second->_getDerivedPosition();
          EXPECT_TRUE(position.positionEquals(Ogre::Vector3(translation.x, translation.y, translation.z), row.tolerance))
              << entry.second->getName() << " at " << ticks << ": " << position << " expected (" << translation.x << ", "
              << translation.y << ", " << translation.z << ")";
          EXPECT_TRUE(sameTurn(entry.second->_getDerivedOrientation(), turn.Normalize(), row.tolerance))
              << entry.second->getName() << " at " << ticks;
        }
      }
    }
  });
}

// At rest each skinned vertex is where its bones put it, its weights taken as shares of their sum
// (the files' weights do not always sum to 1), and each bone is where the model has its node,
// also below a mesh node scaled unevenly (the second file's).
TEST_F(ImportSkinsTest, AtRestVerticesAndBonesAreWhereTheModelHasThem) {
  onVm([&] {
    for (const char* file : {"FBX/huesitos.fbx", "FBX/animation_with_skeleton.fbx"}) {
      SCOPED_TRACE(file);
      const std::vector<KQ7::SEntity*> entities = loadEntities(MODELS + file);
      ASSERT_EQ(entities.size(), 1u);
      KQ7::ALSceneLoader reference(scene, MODELS + file, GROUP, 0, 1.0f);
      const aiScene* model = reference.readFile();
      ASSERT_TRUE(model);
      const aiNode* root = model->mRootNode;
      const aiNode* meshNode = nullptr;
      std::vector<const aiNode*> queue{root};
      // Runs through the whole tree without stopping, as the full list of nodes is needed again to
      // find the bones' nodes by name.
      for (size_t i = 0; i < queue.size(); i++) {
        if (queue[i]->mNumMeshes > 0) meshNode = queue[i];
        for (unsigned int c = 0; c < queue[i]->mNumChildren; c++) queue.push_back(queue[i]->mChildren[c]);
      }
      ASSERT_TRUE(meshNode && meshNode->mNumMeshes == 1);
      // Matrix from a node up to, but not including, the root, all at rest. The pointer is the
      // lambda's own copy, so walking it upwards leaves the caller's alone.
      auto full = [&](const aiNode* node) {
        aiMatrix4x4 m;
        for (; node && node != root; node = node->mParent) m = node->mTransformation * m;
        return m;
      };
      KQ7::SEntity* entity = entities[0];
      // Brings the derived transforms up to date from the parent downwards before the entity's is
      // read; no frame has been drawn here to do it.
      parent->GetOgreSceneNodePointer()->_update(true, true);
      const Ogre::Affine3 world = entity->GetOgreSceneNodePointer()->_getFullTransform();
      double size = 0, vertexError = 0, boneError = 0;

      const aiMesh* source = model->mMeshes[meshNode->mMeshes[0]];
      std::vector<aiVector3D> skinned(source->mNumVertices, aiVector3D(0, 0, 0));
      std::vector<float> sums(source->mNumVertices, 0.0f);
      // The first pass adds up each vertex's weights and the second divides by that sum, which is
      // complete only once every bone has been seen. Weights of 0.6 and 0.2 sum to 0.8 and count
      // as 0.75 and 0.25.
      for (int pass = 0; pass < 2; pass++) {
        for (unsigned int b = 0; b < source->mNumBones; b++) {
          const aiBone* bone = source->mBones[b];
          const aiMatrix4x4 pose = full(root->FindNode(bone->mName)) * bone->mOffsetMatrix;
          for (unsigned int w = 0; w < bone->mNumWeights; w++) {
            const aiVertexWeight& weight = bone->mWeights[w];
            if (pass == 0) sums[weight.mVertexId] += weight.mWeight;
            if (pass == 1) skinned[weight.mVertexId] += weight.mWeight / sums[weight.mVertexId] * (pose * source->mVertices[weight.mVertexId]);
          }
        }
      }
      Ogre::VertexData* data = entity->GetMesh()->getSubMesh(0)->vertexData;
      const Ogre::VertexElement* element = data->vertexDeclaration->findElementBySemantic(Ogre::VES_POSITION);
      Ogre::HardwareVertexBufferSharedPtr buffer = data->vertexBufferBinding->getBuffer(element->getSource());
      const auto* bytes = static_cast<const unsigned char*>(buffer->lock(Ogre::HardwareBuffer::HBL_READ_ONLY));
      ASSERT_EQ(data->vertexCount, skinned.size());
      for (size_t v = 0; v < data->vertexCount; v++) {
        // The buffer may interleave positions with other elements, so a vertex is found by its
        // stride and the element's offset: with a stride of 32 and an offset of 0, vertex 3 starts
        // at byte 96.
        const auto* at = reinterpret_cast<const float*>(bytes + v * buffer->getVertexSize() + element->getOffset());
        const Ogre::Vector3 expected(skinned[v].x, skinned[v].y, skinned[v].z);
        // Imported vertices are compared in world space by index, so the import must keep Assimp's
        // order as well as its count. Only the largest distance is kept.
        vertexError = std::max(vertexError, static_cast<double>((world * Ogre::Vector3(at[0], at[1], at[2]) - expected).length()));
        // The farthest vertex from the origin gives the model's scale, and the tolerance follows
        // it: at a size of 200 an error has to stay below 0.002.
        size = std::max(size, static_cast<double>(expected.length()));
      }
      buffer->unlock();

      Ogre::SkeletonInstance* skeleton = entity->getOgreEntityPointer()->getSkeleton();
      // Returns the bones to their binding pose before their derived positions are read.
      skeleton->reset(true);
      for (Ogre::Bone* bone : skeleton->getBones()) {
        // The first node of its normal form (an end node shares it: "Bone.006_end").
        const aiNode* node = nullptr;
        for (const aiNode* candidate : queue)
          if (!node && ALStringCleaner::normalizeBoneName(candidate->mName.C_Str()) == bone->getName()) node = candidate;
        if (!node) continue;
        const aiMatrix4x4 rest = full(node);
        // The fourth column of Assimp's matrix is its translation, the place of the node's origin.
        const Ogre::Vector3 expected(rest.a4, rest.b4, rest.c4);
        boneError = std::max(boneError, static_cast<double>((world * bone->_getDerivedPosition() - expected).length()));
      }
      EXPECT_LT(vertexError, size * 1e-5) << "model size " << size;
      EXPECT_LT(boneError, size * 1e-5) << "model size " << size;
    }
  });
}

TEST_F(ImportSkinsTest, TheRootBonesOfARigKeepTheirBindingsHorizontalPlaceUnderTheFlag) {
  onVm([&] {
    // The X rig's root walks; under the flag it stays where its binding puts it.
    for (const unsigned int flags : {0u, 0x2000u}) {
      SCOPED_TRACE(flags);
      Ogre::SkeletonPtr skeleton;
      for (KQ7::SEntity* entity : loadEntities(MODELS + "X/BCN_Epileptic.X", flags))
        if (entity->GetMesh()->getSkeleton()) skeleton = entity->GetMesh()->getSkeleton();
      ASSERT_TRUE(skeleton && skeleton->getNumAnimations() == 1);
      Ogre::Animation* animation = skeleton->getAnimation(0);
      EXPECT_GT(animation->getNumNodeTracks(), 0u);
      for (const auto& track : animation->_getNodeTrackList()) {
        Ogre::Bone* bone = skeleton->getBone(track.first);
        // The conditions in the loop's head limit the key checks to root bones under the flag. A
        // key's translation is an offset from the binding pose, so x and z of exactly 0 mean the
        // binding's place; y is left free for vertical movement.
        for (unsigned short k = 0; flags && !bone->getParent() && k < track.second->getNumKeyFrames(); k++) {
          const Ogre::Vector3 t = track.second->getNodeKeyFrame(k)->getTranslate();
          EXPECT_EQ(t.x, 0.0f) << bone->getName() << " key " << k;
          EXPECT_EQ(t.z, 0.0f) << bone->getName() << " key " << k;
        }
      }
      float drift = 0;
      // Looks at the applied pose as well as at the keys, at four times from start to end, and
      // keeps the largest distance in x or z from the binding position over all root bones.
      for (const float share : {0.0f, 0.3f, 0.7f, 1.0f}) {
        skeleton->reset(true);
        animation->apply(skeleton.get(), share * animation->getLength());
        for (Ogre::Bone* bone : skeleton->getRootBones())
          drift = std::max({drift, std::fabs(bone->getPosition().x - bone->getInitialPosition().x),
                            std::fabs(bone->getPosition().z - bone->getInitialPosition().z)});
      }
      if (flags) {
        EXPECT_EQ(drift, 0.0f);
      } else {
        EXPECT_GT(drift, 0.01f);
      }
    }
  });
}

TEST_F(ImportSkinsTest, TheThreeMeshesOfOneRigShareOneSkeleton) {
  onVm([&] {
    const std::vector<KQ7::SEntity*> entities = loadEntities(MODELS + "X/BCN_Epileptic.X");
    // Held as pointers, so separate skeletons with equal contents would count as several.
    std::set<Ogre::Skeleton*> skeletons;
    int skinned = 0;
    for (KQ7::SEntity* entity : entities) {
      if (!entity->GetMesh()->getSkeleton()) continue;
      skinned++;
      skeletons.insert(entity->GetMesh()->getSkeleton().get());
    }
    // Counted apart from the set: one pointer alone could also come from a single skinned mesh.
    EXPECT_EQ(skinned, 3);
    ASSERT_EQ(skeletons.size(), 1u);
    const std::string name = (*skeletons.begin())->getName();
    EXPECT_NE(name.find("_SharedSkeleton"), std::string::npos) << name;
    // The log line shows that the shared path made this skeleton and that it counted three meshes.
    EXPECT_TRUE(logged("Creating SHARED skeleton: " + name + " for 3 meshes"));
  });
}

}  // namespace
