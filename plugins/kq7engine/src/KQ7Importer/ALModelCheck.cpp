// The loader's structural check of a model read raw (see ALModelCheck.h).
#include "ALModelCheck.h"

#include <assimp/scene.h>

#include <unordered_set>
#include <utility>
#include <vector>

namespace KQ7 {

namespace {

// A list the scene counts must be there, and every entry of it.
template <typename T>
bool allPresent(T* const* list, unsigned int count) {
  // An empty list may be null, so the count is looked at before the pointer.
  if (count == 0) return true;
  if (!list) return false;
  for (unsigned int i = 0; i < count; i++)
    if (!list[i]) return false;
  return true;
}

}  // namespace

// The entries of the scene's mesh list must be known to be there before this is called. With no
// materials every mesh fails, since even index 0 is not below 0.
bool ALModelCheck::meshIsSound(const aiMesh* mesh, unsigned int materialCount) {
  const unsigned int vertices = mesh->mNumVertices;
  if (vertices > 0 && !mesh->mVertices) return false;
  if (mesh->mMaterialIndex >= materialCount) return false;
  if (mesh->mNumFaces > 0 && !mesh->mFaces) return false;
  for (unsigned int f = 0; f < mesh->mNumFaces; f++) {
    const aiFace& face = mesh->mFaces[f];
    if (face.mNumIndices == 0 || !face.mIndices) return false;
    // Indices count from 0: with 3 vertices, 2 passes and 3 fails. A mesh without vertices can't
    // have a face at all, as any index fails.
    for (unsigned int k = 0; k < face.mNumIndices; k++)
      if (face.mIndices[k] >= vertices) return false;
  }
  // Comes before the loop, which reads each bone through its pointer.
  if (!allPresent(mesh->mBones, mesh->mNumBones)) return false;
  for (unsigned int b = 0; b < mesh->mNumBones; b++) {
    const aiBone* bone = mesh->mBones[b];
    if (bone->mNumWeights > 0 && !bone->mWeights) return false;
    for (unsigned int w = 0; w < bone->mNumWeights; w++)
      if (bone->mWeights[w].mVertexId >= vertices) return false;
  }
  return allPresent(mesh->mAnimMeshes, mesh->mNumAnimMeshes);
}

// Walks with its own stack instead of recursion, so deep nesting doesn't use up the call stack. It
// doesn't remember nodes it has met and would not end on a loop, so the scene must have passed
// isTree.
bool ALModelCheck::nodesAreSound(const aiScene* scene) {
  std::vector<const aiNode*> pending{scene->mRootNode};
  while (!pending.empty()) {
    const aiNode* node = pending.back();
    pending.pop_back();
    if (node->mNumMeshes > 0 && !node->mMeshes) return false;
    for (unsigned int i = 0; i < node->mNumMeshes; i++)
      if (node->mMeshes[i] >= scene->mNumMeshes) return false;
    // Checked before the children are pushed, so that no null node is ever taken from the stack.
    if (!allPresent(node->mChildren, node->mNumChildren)) return false;
    pending.insert(pending.end(), node->mChildren, node->mChildren + node->mNumChildren);
  }
  return true;
}

// Mesh and morph channels only have to be there; node channels must also have position, rotation
// and scaling keys.
bool ALModelCheck::animationsAreSound(const aiScene* scene) {
  if (!allPresent(scene->mAnimations, scene->mNumAnimations)) return false;
  for (unsigned int a = 0; a < scene->mNumAnimations; a++) {
    const aiAnimation* animation = scene->mAnimations[a];
    if (!allPresent(animation->mChannels, animation->mNumChannels) ||
        !allPresent(animation->mMeshChannels, animation->mNumMeshChannels) ||
        !allPresent(animation->mMorphMeshChannels, animation->mNumMorphMeshChannels))
      return false;
    // Assimp's steps assert that every channel has keys of each kind, which its reading gives
    // only to channels of nodes it finds.
    for (unsigned int c = 0; c < animation->mNumChannels; c++) {
      const aiNodeAnim* channel = animation->mChannels[c];
      if (channel->mNumPositionKeys == 0 || channel->mNumRotationKeys == 0 || channel->mNumScalingKeys == 0 ||
          !channel->mPositionKeys || !channel->mRotationKeys || !channel->mScalingKeys)
        return false;
    }
  }
  return true;
}

// Reads meshes, faces, bones and channels without testing for null, so it needs a scene that
// isSound has accepted.
uint64_t ALModelCheck::sizeOf(const aiScene* scene) {
  uint64_t bytes = 0;
  for (unsigned int i = 0; i < scene->mNumMeshes; i++) {
    const aiMesh* mesh = scene->mMeshes[i];
    // Counts the per-vertex arrays: 1 for the positions, plus 1 for each other array present.
    unsigned int channels = 1 + (mesh->mNormals != nullptr) + (mesh->mTangents != nullptr) +
                            (mesh->mBitangents != nullptr) + mesh->GetNumColorChannels() + mesh->GetNumUVChannels();
    // Each array is taken at the size of its widest element, a colour of four floats. For 1000
    // vertices with normals and one set of texture coordinates that is 1000 * 3 * 16 = 48000
    // bytes. The cast comes first so that the product is worked out in 64 bits.
    bytes += uint64_t(mesh->mNumVertices) * (channels + mesh->mNumAnimMeshes) * sizeof(aiColor4D);
    for (unsigned int f = 0; f < mesh->mNumFaces; f++)
      bytes += sizeof(aiFace) + uint64_t(mesh->mFaces[f].mNumIndices) * sizeof(unsigned int);
    for (unsigned int b = 0; b < mesh->mNumBones; b++)
      bytes += sizeof(aiBone) + uint64_t(mesh->mBones[b]->mNumWeights) * sizeof(aiVertexWeight);
  }
  for (unsigned int a = 0; a < scene->mNumAnimations; a++) {
    const aiAnimation* animation = scene->mAnimations[a];
    for (unsigned int c = 0; c < animation->mNumChannels; c++) {
      const aiNodeAnim* channel = animation->mChannels[c];
      bytes += sizeof(aiNodeAnim) + uint64_t(channel->mNumPositionKeys + channel->mNumScalingKeys) * sizeof(aiVectorKey) +
               uint64_t(channel->mNumRotationKeys) * sizeof(aiQuatKey);
    }
  }
  return bytes;
}

// Can be run on a scene not yet checked: a missing scene or root passes, and null child lists and
// children are skipped. The scene is const, but its nodes are not, and one link may be cleared
// below.
bool ALModelCheck::isTree(const aiScene* scene, unsigned int maxDepth, std::string& reason) {
  if (!scene || !scene->mRootNode) return true;
  // The root is in the set from the start, so a link back to it is caught as well.
  std::unordered_set<const aiNode*> met{scene->mRootNode};
  std::vector<std::pair<aiNode*, unsigned int>> pending{{scene->mRootNode, 1}};
  while (!pending.empty()) {
    const auto [node, depth] = pending.back();
    pending.pop_back();
    // The root has depth 1: with a limit of 2 its children pass and a grandchild, at 3, fails.
    if (depth > maxDepth) {
      reason = "its nodes nest deeper than modelmaxdepth (" + std::to_string(maxDepth) + ")";
      return false;
    }
    if (!node->mChildren) continue;
    for (unsigned int i = 0; i < node->mNumChildren; i++) {
      aiNode* child = node->mChildren[i];
      if (!child) continue;
      if (!met.insert(child).second) {
        // A node deletes its children when it is destroyed, so a child left under two parents
        // would be deleted twice.
        node->mChildren[i] = nullptr;
        reason = "a node of it hangs twice in its tree";
        return false;
      }
      pending.emplace_back(child, depth + 1);
    }
  }
  return true;
}

// Follows mesh and child pointers unchecked, so isTree and isSound must have passed before.
bool ALModelCheck::fitsIn(const aiScene* scene, uint64_t maxBytes, std::string& reason) {
  uint64_t vertices = 0, nodes = 0;
  for (unsigned int i = 0; i < scene->mNumMeshes; i++) vertices += scene->mMeshes[i]->mNumVertices;
  std::vector<const aiNode*> pending;
  if (scene->mRootNode) pending.push_back(scene->mRootNode);
  while (!pending.empty()) {
    const aiNode* node = pending.back();
    pending.pop_back();
    nodes++;
    pending.insert(pending.end(), node->mChildren, node->mChildren + node->mNumChildren);
  }
  // The steps add normals, tangents and texture coordinates, and several copy a mesh whole while
  // they work on it; the engine's buffers take about as much again.
  const uint64_t needed = 2 * (sizeOf(scene) + vertices * 4 * sizeof(aiVector3D)) + nodes * sizeof(aiNode);
  if (needed <= maxBytes) return true;
  reason = "its reading would take more than modelmaxbytes (" + std::to_string(maxBytes) + " bytes)";
  return false;
}

bool ALModelCheck::isSound(const aiScene* scene) {
  if (!scene) return false;
  // The lists come first because the steps after them read meshes and animations through these
  // pointers.
  if (!allPresent(scene->mMeshes, scene->mNumMeshes) || !allPresent(scene->mMaterials, scene->mNumMaterials) ||
      !allPresent(scene->mLights, scene->mNumLights) || !allPresent(scene->mCameras, scene->mNumCameras))
    return false;
  for (unsigned int i = 0; i < scene->mNumMeshes; i++)
    if (!meshIsSound(scene->mMeshes[i], scene->mNumMaterials)) return false;
  if (!animationsAreSound(scene)) return false;
  // A scene without a root node is accepted, while a null scene is not.
  return !scene->mRootNode || nodesAreSound(scene);
}

}  // namespace KQ7
