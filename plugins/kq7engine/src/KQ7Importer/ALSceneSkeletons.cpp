// The imported scene's skeletons: which nodes are bones, which bones a mesh node uses, one
// skeleton per group of meshes sharing a root bone, their animations and their files (see
// ALScene.h). The live road, the conversion and the mesh worker call these.
#include <assimp/scene.h>

#include <OgreSkeletonManager.h>
#include <OgreSkeletonSerializer.h>

#include <deque>

#include "ALLog.h"
#include "ALScene.h"
#include "ALSkeleton.h"
#include "ALStringCleaner.h"
#include "plugin_files.h"

namespace KQ7 {

namespace {

// Keeps the raw and the normalised names in step: a bone recorded in one set must be in the other.
void insertBone(std::set<std::string>& names, std::set<std::string>& normal, const aiNode* node) {
  names.insert(node->mName.C_Str());
  normal.insert(ALStringCleaner::normalizeBoneName(node->mName.C_Str()));
}

}  // namespace

// Climbs from the node to its highest ancestor below the scene root without passing a node that
// holds meshes, then records the mesh-free nodes under it. For root > Armature > Hips > Spine,
// starting at Spine makes Armature the top, so it becomes a bone as well. A null node, the root or
// a node with meshes records nothing.
void ALScene::setBones(aiNode* node) {
  const aiNode* root = mAiScene ? mAiScene->mRootNode : nullptr;
  aiNode* top = nullptr;
  for (aiNode* current = node; current && current->mNumMeshes == 0 && current != root; current = current->mParent)
    top = current;
  if (!top) return;
  insertBone(mBoneNames, mNormalBoneNames, top);
  std::deque<aiNode*> queue{top};
  while (!queue.empty()) {
    aiNode* current = queue.front();
    queue.pop_front();
    for (unsigned int c = 0; c < current->mNumChildren; c++) {
      aiNode* child = current->mChildren[c];
      if (!child || child == current || child->mNumMeshes > 0 || child == root) continue;
      // A name already recorded ends its branch. Skin bones of one armature share the same top, so
      // later calls look at its direct children and stop instead of walking the whole tree again.
      if (!mBoneNames.insert(child->mName.C_Str()).second) continue;
      mNormalBoneNames.insert(ALStringCleaner::normalizeBoneName(child->mName.C_Str()));
      queue.push_back(child);
    }
  }
}

// Fills the bone names that collectBoneHierarchy and collectBonesForNode read, so it must run
// before them. The scene must be set, as it is not tested here.
void ALScene::markBones(const std::vector<aiCamera*>& cameras, const std::vector<aiLight*>& lights) {
  // A light or a camera that also moves a skin stays the object it is.
  std::set<std::string> objects;
  for (const aiLight* light : lights) objects.insert(light->mName.C_Str());
  for (const aiCamera* camera : cameras) objects.insert(camera->mName.C_Str());
  for (unsigned int m = 0; m < mAiScene->mNumMeshes; m++) {
    const aiMesh* mesh = mAiScene->mMeshes[m];
    for (unsigned int b = 0; mesh && b < mesh->mNumBones; b++)
      if (!objects.count(mesh->mBones[b]->mName.C_Str())) setBones(mAiScene->mRootNode->FindNode(mesh->mBones[b]->mName));
  }
}

// A node that is no bone is left out but still descended through, so bones hanging below it are
// found.
void ALScene::collectBoneHierarchy(aiNode* node, std::set<std::string>& bones) const {
  if (!node) return;
  if (mBoneNames.count(node->mName.C_Str())) bones.insert(node->mName.C_Str());
  for (unsigned int c = 0; c < node->mNumChildren; c++)
    if (node->mChildren[c] != node) collectBoneHierarchy(node->mChildren[c], bones);
}

// Gathers, for each bone that skins the node's meshes, its own name, its recorded ancestors below
// the root and its recorded descendants. In Hips > Spine > Head with a LeftLeg also under Hips, a
// skin using Spine alone gives Hips, Spine and Head, not LeftLeg. A skin bone without a node still
// adds its name. The result is empty for a node without skin.
std::set<std::string> ALScene::collectBonesForNode(aiNode* node) const {
  std::set<std::string> bones;
  const aiNode* root = mAiScene ? mAiScene->mRootNode : nullptr;
  for (unsigned int m = 0; node && root && m < node->mNumMeshes; m++) {
    if (node->mMeshes[m] >= mAiScene->mNumMeshes || !mAiScene->mMeshes[node->mMeshes[m]]) continue;
    const aiMesh* mesh = mAiScene->mMeshes[node->mMeshes[m]];
    for (unsigned int b = 0; b < mesh->mNumBones; b++) {
      bones.insert(mesh->mBones[b]->mName.C_Str());
      aiNode* found = mAiScene->mRootNode->FindNode(mesh->mBones[b]->mName);
      if (!found) continue;
      for (const aiNode* up = found; up && up != root; up = up->mParent)
        if (mBoneNames.count(up->mName.C_Str())) bones.insert(up->mName.C_Str());
      collectBoneHierarchy(found, bones);
    }
  }
  return bones;
}

// Returns the first name, in the set's sorted order, whose node has no parent in the set. For
// {Arm, Hips} with Arm under Hips, Arm is passed over and Hips returned. If no name qualifies, the
// first one stands in, so only an empty set gives an empty string.
std::string ALScene::findRootBone(const std::set<std::string>& bones) const {
  if (bones.empty()) return "";
  const aiNode* root = mAiScene ? mAiScene->mRootNode : nullptr;
  for (const std::string& name : bones) {
    const aiNode* node = root ? root->FindNode(name.c_str()) : nullptr;
    if (!node) continue;
    if (!node->mParent || !bones.count(node->mParent->mName.C_Str())) return name;
  }
  return *bones.begin();
}

// Two sets match when they have the same root bone, or else when more than half of the smaller one
// is shared: 3 names of 4 are enough, 2 of 4 are not. Empty sets leave first, which also keeps the
// division from having a zero divisor.
bool ALScene::areBoneSetsCompatible(const std::set<std::string>& a, const std::set<std::string>& b) const {
  if (a.empty() || b.empty()) return false;
  const std::set<std::string>& smaller = a.size() <= b.size() ? a : b;
  const std::set<std::string>& larger = a.size() <= b.size() ? b : a;
  size_t common = 0;
  for (const std::string& name : smaller) common += larger.count(name);
  const std::string rootA = findRootBone(a), rootB = findRootBone(b);
  if (!rootA.empty() && rootA == rootB) return true;
  return static_cast<float>(common) / static_cast<float>(smaller.size()) > 0.5f;
}

// Reuses the first compatible record, or creates an empty skeleton and its record; the bones
// themselves are made later by ALSkeleton::build(). A node without skin gets a null pointer.
Ogre::SkeletonPtr ALScene::getOrCreateSharedSkeleton(aiNode* node, std::string meshName) {
  const std::set<std::string> bones = collectBonesForNode(node);
  if (bones.empty()) return Ogre::SkeletonPtr();
  for (auto& entry : mSharedSkeletons) {
    if (!areBoneSetsCompatible(bones, entry.second.bones)) continue;
    // The record grows to the union, so the next mesh is compared with the bones of all the meshes
    // joined so far.
    entry.second.bones.insert(bones.begin(), bones.end());
    return entry.second.skeleton;
  }
  const std::string root = findRootBone(bones);
  // Counts the other skinned nodes with the same root bone, which decides between a shared name
  // and the mesh's own. The node itself is left out, hence the count + 1 in the log: two others
  // mean 3 meshes. The scene needs no test, since bones were found in it.
  int count = 0;
  std::deque<aiNode*> queue{mAiScene->mRootNode};
  while (!queue.empty()) {
    aiNode* current = queue.front();
    queue.pop_front();
    if (!current) continue;
    for (unsigned int c = 0; c < current->mNumChildren; c++)
      if (current->mChildren[c] != current) queue.push_back(current->mChildren[c]);
    if (current == node) continue;
    bool skinned = false;
    for (unsigned int m = 0; m < current->mNumMeshes && !skinned; m++)
      skinned = current->mMeshes[m] < mAiScene->mNumMeshes && mAiScene->mMeshes[current->mMeshes[m]] &&
                mAiScene->mMeshes[current->mMeshes[m]]->mNumBones > 0;
    if (!skinned) continue;
    const std::string other = findRootBone(collectBonesForNode(current));
    if (!root.empty() && other == root) count++;
  }
  Ogre::SkeletonManager& manager = Ogre::SkeletonManager::getSingleton();
  // The base is kept without an identifier, so each retry below replaces the last identifier
  // instead of adding to it.
  std::string name, base;
  if (count > 0) {
    base = ALStringCleaner::cleanString(root + "_SharedSkeleton", false, true, true, true);
    name = base + ALStringCleaner::getUID();
    ALLog::detail("Creating SHARED skeleton: %s for %d meshes", name.c_str(), count + 1);
  } else {
    base = meshName;
    name = meshName;
    ALLog::detail("Creating MESH-SPECIFIC skeleton: %s", meshName.c_str());
  }
  // Another import still alive in this process, or a mesh named like the skeleton, may hold the
  // name: the skeleton then takes the next free identifier.
  while (manager.resourceExists(name, mRessourceGroup) || mSharedSkeletons.count(name))
    name = base + ALStringCleaner::getUID();
  // The last argument marks the resource as manual: OGRE expects its content from code, not from a
  // file of that name.
  Ogre::SkeletonPtr skeleton = manager.create(name, mRessourceGroup, true);
  mSharedSkeletons[name] = SharedSkeletonInfo{skeleton, name, bones, false, node};
  return skeleton;
}

// Works once per skeleton, so the first mesh node to arrive is the one whose space the bones are
// placed in. build() must come first because makeHierarchy() goes through the records it fills.
// The flag is raised after the last step, so an exception leaves the skeleton unprocessed. A
// skeleton without a record is ignored.
void ALScene::processAnimationsForSkeleton(Ogre::SkeletonPtr skeleton, aiNode* node) {
  for (auto& entry : mSharedSkeletons) {
    SharedSkeletonInfo& record = entry.second;
    if (record.skeleton != skeleton) continue;
    if (record.animationsProcessed) return;
    ALSkeleton worker(this, skeleton, node);
    worker.build(nullptr);
    worker.makeHierarchy();
    worker.processAnimation();
    record.animationsProcessed = true;
    return;
  }
}

// Goes on after a failure so that the other skeletons are still written, and returns false if one
// failed.
bool ALScene::exportAllSkeletons(const std::filesystem::path& outputDirectory) {
  bool written = true;
  for (const auto& entry : mSharedSkeletons) {
    const SharedSkeletonInfo& record = entry.second;
    if (!record.skeleton || mExportedSkeletons.count(record.name)) continue;
    const std::string path = (outputDirectory / "meshes" / (record.name + ".skeleton")).generic_string();
    zelm::AtomicFile file(path);
    if (file.temporaryPath().empty()) {
      ALLog::failure("Failed to export skeleton %s: %s", record.name.c_str(), file.error().c_str());
      reportWriteFailure(path, file.error());
      written = false;
      continue;
    }
    try {
      // The serializer is given the temporary path; the skeleton counts as written only after
      // commit() succeeds.
      Ogre::SkeletonSerializer().exportSkeleton(record.skeleton.get(), file.temporaryPath(), Ogre::SKELETON_VERSION_LATEST,
                                                Ogre::Serializer::ENDIAN_NATIVE);
    } catch (const Ogre::Exception& error) {
      ALLog::failure("Failed to export skeleton %s: %s", record.name.c_str(), error.getFullDescription().c_str());
      reportWriteFailure(path, error.getDescription());
      written = false;
      continue;
    }
    if (!file.commit()) {
      reportWriteFailure(path, file.error());
      written = false;
      continue;
    }
    // Recorded last, so another call skips what was written and tries the failed ones again.
    mExportedSkeletons.insert(record.name);
  }
  return written;
}

}  // namespace KQ7
