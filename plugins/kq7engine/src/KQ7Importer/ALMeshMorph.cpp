// The morph side of the mesh importer (see ALMesh.h): morph targets become poses of the mesh, morph
// channels of the model's animations become pose animations referring to them by name. The mesh
// is built first; generateMesh then calls processMorphTargets and processMorphAnimations.
#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "ALLog.h"
#include "ALMesh.h"
#include "ALScene.h"
#include "ALStringCleaner.h"

namespace KQ7 {

namespace {

// Turns Assimp's morph targets into OGRE poses and its morph channels into pose tracks.
// processMorphTargets makes the poses and notes each one's index by sub-mesh and name;
// processMorphAnimations then finds the sub-meshes a channel drives and builds a track for each.
// The two sides meet in morphPoseName, which must give a target the same name both times, or its
// weights would find no pose. Keys are converted to seconds, clamped and thinned out before the
// track is made.
constexpr float DEFAULT_TICKS_PER_SECOND = 25.0f;
constexpr double COINCIDENT_TIMES = 1e-12;
constexpr double WEIGHT_TOLERANCE = 1e-5;

// Pose and animation names all pass through this one cleaning, so a name made again later compares
// equal.
std::string cleanedName(const std::string& name) { return ALStringCleaner::cleanString(name, false, true, true, true); }

// Sub-meshes have vertex data of their own: OGRE's pose target for sub-mesh i is i + 1.
unsigned short poseTarget(int subMesh) { return static_cast<unsigned short>(subMesh + 1); }

// Also turns away -1, the answer of findSubMeshIndexByMeshPointer for an unknown mesh.
bool validSubMesh(const Ogre::MeshPtr& mesh, int subMesh) {
  return mesh && subMesh >= 0 && subMesh < static_cast<int>(mesh->getNumSubMeshes());
}

// One key of a channel, its time in seconds and its weights by target index. A target that is not
// listed has weight 0.
struct MorphKey {
  float time;
  std::map<unsigned int, float> weights;
};

// Keeps weights between 0 and 1: 1.4 becomes 1 and -0.2 becomes 0. The negated test also turns a
// value that is not a number into 0.
float clampedWeight(double value) {
  const float weight = static_cast<float>(value);
  if (!(weight > 0.0f)) return 0.0f;
  return weight > 1.0f ? 1.0f : weight;
}

float weightOf(const MorphKey& key, unsigned int target) {
  auto found = key.weights.find(target);
  return found == key.weights.end() ? 0.0f : found->second;
}

// Whether linear interpolation between its neighbours misses the middle key.
bool keyNeeded(const MorphKey& before, const MorphKey& key, const MorphKey& after) {
  const double span = static_cast<double>(after.time) - before.time;
  // Keys at practically the same time leave no span to divide by, so the middle one is kept.
  if (span < COINCIDENT_TIMES) return true;
  // The key's place between its neighbours: times 1, 1.5 and 3 give 0.25, so a quarter of the
  // later weight and three quarters of the earlier one are expected.
  const double r = (static_cast<double>(key.time) - before.time) / span;
  std::map<unsigned int, bool> targets;
  // Targets are gathered from all three keys, because one that is missing from a key still counts
  // there with weight 0.
  for (const MorphKey* k : {&before, &key, &after})
    for (const auto& weight : k->weights) targets[weight.first] = true;
  for (const auto& target : targets) {
    const double expected = weightOf(after, target.first) * r + weightOf(before, target.first) * (1.0 - r);
    if (std::fabs(weightOf(key, target.first) - expected) > WEIGHT_TOLERANCE) return true;
  }
  return false;
}

// Drops keys that interpolation gives back anyway. Weights 0, 0.5 and 1 at times 0, 1 and 2 lose
// the middle key; with 0.8 in the middle it stays. The first and last keys are kept, so the track
// covers the same time.
std::vector<MorphKey> reducedKeys(const std::vector<MorphKey>& keys) {
  if (keys.size() < 3) return keys;
  std::vector<MorphKey> kept{keys.front()};
  for (size_t k = 1; k + 1 < keys.size(); k++)
    if (keyNeeded(keys[k - 1], keys[k], keys[k + 1])) kept.push_back(keys[k]);
  kept.push_back(keys.back());
  return kept;
}

// A rate that is zero, negative or not a usable float falls back to the default, so the divisions
// by it later stay finite for ordinary times.
float morphTicksPerSecond(const aiAnimation* animation) {
  const float rate = static_cast<float>(animation->mTicksPerSecond);
  return animation->mTicksPerSecond > 0.0 && std::isfinite(rate) && rate > 0.0f ? rate : DEFAULT_TICKS_PER_SECOND;
}

// The duration in ticks, the channel's last key time when the file's is not a number.
float morphDurationTicks(const aiAnimation* animation, const aiMeshMorphAnim* channel) {
  const float duration = static_cast<float>(animation->mDuration);
  if (std::isfinite(duration)) return duration;
  float last = 0.0f;
  // Key times that are not finite are passed over; if none is usable, the duration is 0.
  for (unsigned int k = 0; k < channel->mNumKeys; k++) {
    const float time = static_cast<float>(channel->mKeys[k].mTime);
    if (std::isfinite(time) && time > last) last = time;
  }
  return last;
}

}  // namespace

// A target's own name wins. Otherwise the name is built from the mesh and the index: target 2 of
// an unnamed mesh at scene position 3 starts as "Mesh_3_Pose_2" before cleaning. The index must be
// below the mesh's number of targets, as it is used on the array unchecked.
std::string ALMesh::morphPoseName(const aiMesh* mesh, unsigned int index) const {
  const aiAnimMesh* target = mesh->mAnimMeshes ? mesh->mAnimMeshes[index] : nullptr;
  if (target && target->mName.length > 0) return cleanedName(target->mName.C_Str());
  std::string meshName = mesh->mName.C_Str();
  if (meshName.empty()) {
    const aiScene* scene = mScene->getAiScene();
    for (unsigned int m = 0; m < scene->mNumMeshes; m++)
      if (scene->mMeshes[m] == mesh) meshName = "Mesh_" + std::to_string(m);
  }
  return cleanedName(meshName + "_Pose_" + std::to_string(index));
}

// Pose indices run across the whole mesh, not per sub-mesh: if the first sub-mesh has two usable
// targets, its poses are 0 and 1, its neutral pose is 2, and the next sub-mesh starts at 3.
void ALMesh::processMorphTargets() {
  const aiScene* scene = mScene ? mScene->getAiScene() : nullptr;
  if (!scene || !mMesh) return;
  mHasMorphTargets = false;
  mMorphPoseIndices.clear();
  for (unsigned int i = 0; i < mNode->mNumMeshes; i++) {
    const unsigned int index = mNode->mMeshes[i];
    const aiMesh* mesh = index < scene->mNumMeshes ? scene->mMeshes[index] : nullptr;
    if (!mesh || mesh->mNumAnimMeshes == 0 || !mesh->mAnimMeshes) continue;
    mHasMorphTargets = true;
    for (unsigned int j = 0; j < mesh->mNumAnimMeshes; j++) {
      const aiAnimMesh* target = mesh->mAnimMeshes[j];
      // A target with another vertex count cannot be matched vertex by vertex and gets no pose.
      // The index j still counts it, so the names of later targets do not shift.
      if (!target || target->mNumVertices != mesh->mNumVertices) continue;
      createMorphTargetForSubMesh(mesh, target, morphPoseName(mesh, j), static_cast<int>(i));
    }
    createBasePoseForSubMesh(mesh, static_cast<int>(i));
  }
  if (mHasMorphTargets)
    ALLog::detail("Processed %d morph targets across %d submeshes for mesh: %s\n",
                  static_cast<int>(mMesh->getPoseCount()), static_cast<int>(mNode->mNumMeshes), mMesh->getName().c_str());
}

void ALMesh::createMorphTargetForSubMesh(const aiMesh* mesh, const aiAnimMesh* target, const std::string& name,
                                         int subMesh) {
  if (!mesh || !target || !validSubMesh(mMesh, subMesh)) return;
  Ogre::Pose* pose = mMesh->createPose(poseTarget(subMesh), name);
  if (!pose) {
    ALLog::failure("Failed to create pose: %s for submesh %d\n", name.c_str(), subMesh);
    return;
  }
  // createPose adds the new pose at the end of the mesh's list, so its index is the count less
  // one. Key frames refer to poses by this index.
  const int poseIndex = static_cast<int>(mMesh->getPoseCount()) - 1;
  mMorphPoseIndices[subMesh][name] = poseIndex;
  // OGRE's addVertex drops zero offsets; the pose keeps every vertex, so its offsets go straight
  // into its map. A target without positions moves nothing: its pose holds zero offsets.
  Ogre::Pose::VertexOffsetMap& offsets = pose->_getVertexOffsets();
  // processMorphTargets passes equal counts; the smaller one guards other callers against reading
  // past either array.
  const unsigned int count = std::min(mesh->mNumVertices, target->mNumVertices);
  for (unsigned int v = 0; v < count; v++) {
    const aiVector3D base = mesh->mVertices ? mesh->mVertices[v] : aiVector3D();
    const aiVector3D moved = target->mVertices ? target->mVertices[v] : base;
    const aiVector3D offset = moved - base;
    // Assimp stores a target as full positions while OGRE wants differences: a base x of 2 and a
    // target x of 5 give an offset of 3.
    offsets[v] = Ogre::Vector3(offset.x, offset.y, offset.z);
    // The moved positions widen the bounds too, so the mesh's box also holds each target at full
    // weight. This works because generateMesh sets the bounds after the poses are made.
    updateBounds(Ogre::Vector3(moved.x, moved.y, moved.z));
  }
  ALLog::detail("Created pose: %s for submesh %d, target=%d, poseIndex=%d, vertices=%d\n", name.c_str(), subMesh,
                static_cast<int>(poseTarget(subMesh)), poseIndex, static_cast<int>(target->mNumVertices));
}

void ALMesh::createBasePoseForSubMesh(const aiMesh* mesh, int subMesh) {
  if (!mesh || !validSubMesh(mMesh, subMesh)) return;
  const std::string name = cleanedName("NeutralPose" + std::to_string(subMesh));
  std::map<std::string, int>& indices = mMorphPoseIndices[subMesh];
  // The indices are cleared at the start of processMorphTargets, so the name can be present
  // through a target of that name or a repeated call.
  if (indices.count(name)) {
    ALLog::detail("Base pose already exists for submesh %d\n", subMesh);
    return;
  }
  Ogre::Pose* pose = mMesh->createPose(poseTarget(subMesh), name);
  if (!pose) {
    ALLog::failure("Failed to create base pose for submesh %d\n", subMesh);
    return;
  }
  indices[name] = static_cast<int>(mMesh->getPoseCount()) - 1;
  Ogre::Pose::VertexOffsetMap& offsets = pose->_getVertexOffsets();
  // Every vertex gets an entry, zero as it is, so that the pose covers the sub-mesh as fully as
  // the target poses do.
  for (unsigned int v = 0; v < mesh->mNumVertices; v++) offsets[v] = Ogre::Vector3::ZERO;
}

void ALMesh::processMorphAnimations() {
  const aiScene* scene = mScene ? mScene->getAiScene() : nullptr;
  // Without targets there are no poses a track could refer to.
  if (!scene || !mHasMorphTargets || !mMesh) return;
  mHasMorphAnimations = false;
  ALLog::detail("Mesh %s has %d poses total:\n", mMesh->getName().c_str(), static_cast<int>(mMesh->getPoseCount()));
  const Ogre::PoseList& poses = mMesh->getPoseList();
  for (size_t p = 0; p < poses.size(); p++)
    ALLog::detail("  Pose %d: name='%s', target=%d, vertexCount=%d\n", static_cast<int>(p), poses[p]->getName().c_str(),
                  static_cast<int>(poses[p]->getTarget()), static_cast<int>(poses[p]->getVertexOffsets().size()));
  for (unsigned int a = 0; a < scene->mNumAnimations && scene->mAnimations; a++) {
    const aiAnimation* animation = scene->mAnimations[a];
    if (!animation || !animation->mMorphMeshChannels) continue;
    for (unsigned int c = 0; c < animation->mNumMorphMeshChannels; c++) {
      const aiMeshMorphAnim* channel = animation->mMorphMeshChannels[c];
      if (!channel || channel->mNumKeys == 0 || !channel->mKeys) continue;
      const std::string name = channel->mName.C_Str();
      if (name.empty()) {
        ALLog::detail("Skipping morph animation with empty mesh name\n");
        continue;
      }
      // A channel is first taken to name a mesh, and after that the node. A mesh match therefore
      // wins when both have the same name, and then just that one sub-mesh is animated.
      auto found = mMeshByName.find(name);
      if (found == mMeshByName.end()) {
        if (!animateNodeMeshes(animation, channel))
          ALLog::detail("Could not find mesh: %s for morph animation\n", name.c_str());
        continue;
      }
      const aiMesh* mesh = found->second;
      const int subMesh = findSubMeshIndexByMeshPointer(mesh);
      if (subMesh < 0) {
        ALLog::detail("Mesh %s not found in any submesh\n", name.c_str());
      } else if (mesh->mNumAnimMeshes == 0) {
        ALLog::detail("Mesh '%s' has no morph targets\n", name.c_str());
      } else {
        ALLog::detail("Processing morph animation for mesh: %s (submesh %d) with %d keys\n", name.c_str(), subMesh,
                      static_cast<int>(channel->mNumKeys));
        // One track made is enough to set the flag; a channel that fails does not clear it.
        if (createMorphAnimationForSubMesh(mMesh, animation, channel, mesh, subMesh)) mHasMorphAnimations = true;
      }
    }
  }
  if (mHasMorphAnimations)
    ALLog::detail("Successfully processed morph animations for mesh: %s\n", mMesh->getName().c_str());
}

// glTF readers name a morph channel after the node that holds the meshes.
bool ALMesh::animateNodeMeshes(const aiAnimation* animation, const aiMeshMorphAnim* channel) {
  // Returns true once the names match, even if no track is made, so the caller logs a missing mesh
  // for a real mismatch alone.
  if (!(channel->mName == mNode->mName)) return false;
  const aiScene* scene = mScene->getAiScene();
  for (unsigned int i = 0; i < mNode->mNumMeshes; i++) {
    const unsigned int index = mNode->mMeshes[i];
    const aiMesh* mesh = index < scene->mNumMeshes ? scene->mMeshes[index] : nullptr;
    if (!mesh || mesh->mNumAnimMeshes == 0) continue;
    ALLog::detail("Processing morph animation for mesh: %s (submesh %d) with %d keys\n", channel->mName.C_Str(),
                  static_cast<int>(i), static_cast<int>(channel->mNumKeys));
    if (createMorphAnimationForSubMesh(mMesh, animation, channel, mesh, static_cast<int>(i))) mHasMorphAnimations = true;
  }
  return true;
}

// Adds the channel as one track to an animation that other channels may share, and returns false
// before any key frame is made if the input or the track is unusable.
bool ALMesh::createMorphAnimationForSubMesh(Ogre::MeshPtr mesh, const aiAnimation* animation,
                                            const aiMeshMorphAnim* channel, const aiMesh* source, int subMesh) {
  if (!animation || !channel || !source || !validSubMesh(mesh, subMesh)) return false;
  Ogre::VertexData* vertexData = mesh->getSubMesh(static_cast<unsigned short>(subMesh))->vertexData;
  if (!vertexData || channel->mNumKeys == 0 || !channel->mKeys) return false;

  std::string name = "Morph_" + std::string(animation->mName.C_Str());
  // An unnamed animation is numbered by the animations the mesh has so far: with two present it
  // becomes "MorphAnim_2".
  if (animation->mName.length == 0) name = "MorphAnim_" + std::to_string(mesh->getNumAnimations());
  name = cleanedName(name);
  const float rate = morphTicksPerSecond(animation);
  // From ticks to seconds: 100 ticks at 25 per second last 4 seconds.
  const float duration = morphDurationTicks(animation, channel) / rate;

  std::vector<MorphKey> keys;
  for (unsigned int k = 0; k < channel->mNumKeys; k++) {
    const aiMeshMorphKey& fileKey = channel->mKeys[k];
    MorphKey key;
    key.time = static_cast<float>(fileKey.mTime) / rate;
    // Brings a key past the end back to the end: with a duration of 4 seconds, a key at 4.4 moves
    // to 4. Written as a negation, the test also catches a time that is not a number.
    if (!(key.time <= duration)) key.time = duration;
    // A key without values or weights is kept with an empty map, which reads as weight 0 for each
    // target. If a target is listed twice in a key, the later weight counts.
    if (fileKey.mValues && fileKey.mWeights)
      for (unsigned int v = 0; v < fileKey.mNumValuesAndWeights; v++)
        key.weights[fileKey.mValues[v]] = clampedWeight(fileKey.mWeights[v]);
    keys.push_back(key);
  }
  keys = reducedKeys(keys);

  // Sub-meshes driven by the same named animation share one OGRE animation, each with its own
  // track. Its length is the one given by the channel that created it.
  Ogre::Animation* target = mesh->hasAnimation(name) ? mesh->getAnimation(name) : mesh->createAnimation(name, duration);
  if (!target) {
    ALLog::detail("Failed to create animation: %s\n", name.c_str());
    return false;
  }
  // OGRE refuses a second track for one target: a second channel for this mesh adds nothing.
  if (target->hasVertexTrack(poseTarget(subMesh))) {
    ALLog::detail("Skipping second morph track for submesh %d in animation %s\n", subMesh, name.c_str());
    return false;
  }
  Ogre::VertexAnimationTrack* track = target->createVertexTrack(poseTarget(subMesh), vertexData, Ogre::VAT_POSE);
  if (!track) {
    ALLog::detail("Failed to create vertex animation track for target %d\n", static_cast<int>(poseTarget(subMesh)));
    return false;
  }
  const std::map<std::string, int>& poses = mMorphPoseIndices[subMesh];
  // Weights of targets past the mesh's, or of targets that made no pose, refer to nothing.
  for (const MorphKey& key : keys) {
    // A frame is made for each key even when no weight refers to a pose, since a frame without
    // references means the unmoved shape at that time.
    Ogre::VertexPoseKeyFrame* frame = track->createVertexPoseKeyFrame(key.time);
    for (const auto& weight : key.weights) {
      // This test must come before morphPoseName, which reads the target array at that index.
      if (weight.first >= source->mNumAnimMeshes) continue;
      auto pose = poses.find(morphPoseName(source, weight.first));
      // OGRE numbers the poses a key frame refers to in 16 bits.
      if (pose != poses.end() && pose->second <= 0xFFFF)
        frame->addPoseReference(static_cast<unsigned short>(pose->second), weight.second);
    }
  }
  return true;
}

}  // namespace KQ7
