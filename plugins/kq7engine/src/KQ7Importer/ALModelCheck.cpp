// The loader's structural check of a model read raw (see ALModelCheck.h).
#include "ALModelCheck.h"

#include <assimp/scene.h>

#include <vector>

namespace KQ7 {

namespace {

// A list the scene counts must be there, and every entry of it.
template <typename T>
bool allPresent(T* const* list, unsigned int count) {
  if (count == 0) return true;
  if (!list) return false;
  for (unsigned int i = 0; i < count; i++)
    if (!list[i]) return false;
  return true;
}

}  // namespace

bool ALModelCheck::meshIsSound(const aiMesh* mesh, unsigned int materialCount) {
  const unsigned int vertices = mesh->mNumVertices;
  if (vertices > 0 && !mesh->mVertices) return false;
  if (mesh->mMaterialIndex >= materialCount) return false;
  if (mesh->mNumFaces > 0 && !mesh->mFaces) return false;
  for (unsigned int f = 0; f < mesh->mNumFaces; f++) {
    const aiFace& face = mesh->mFaces[f];
    if (face.mNumIndices == 0 || !face.mIndices) return false;
    for (unsigned int k = 0; k < face.mNumIndices; k++)
      if (face.mIndices[k] >= vertices) return false;
  }
  if (!allPresent(mesh->mBones, mesh->mNumBones)) return false;
  for (unsigned int b = 0; b < mesh->mNumBones; b++) {
    const aiBone* bone = mesh->mBones[b];
    if (bone->mNumWeights > 0 && !bone->mWeights) return false;
    for (unsigned int w = 0; w < bone->mNumWeights; w++)
      if (bone->mWeights[w].mVertexId >= vertices) return false;
  }
  return allPresent(mesh->mAnimMeshes, mesh->mNumAnimMeshes);
}

bool ALModelCheck::nodesAreSound(const aiScene* scene) {
  std::vector<const aiNode*> pending{scene->mRootNode};
  while (!pending.empty()) {
    const aiNode* node = pending.back();
    pending.pop_back();
    if (node->mNumMeshes > 0 && !node->mMeshes) return false;
    for (unsigned int i = 0; i < node->mNumMeshes; i++)
      if (node->mMeshes[i] >= scene->mNumMeshes) return false;
    if (!allPresent(node->mChildren, node->mNumChildren)) return false;
    pending.insert(pending.end(), node->mChildren, node->mChildren + node->mNumChildren);
  }
  return true;
}

bool ALModelCheck::animationsAreSound(const aiScene* scene) {
  if (!allPresent(scene->mAnimations, scene->mNumAnimations)) return false;
  for (unsigned int a = 0; a < scene->mNumAnimations; a++) {
    const aiAnimation* animation = scene->mAnimations[a];
    if (!allPresent(animation->mChannels, animation->mNumChannels) ||
        !allPresent(animation->mMeshChannels, animation->mNumMeshChannels) ||
        !allPresent(animation->mMorphMeshChannels, animation->mNumMorphMeshChannels))
      return false;
  }
  return true;
}

bool ALModelCheck::isSound(const aiScene* scene) {
  if (!scene) return false;
  if (!allPresent(scene->mMeshes, scene->mNumMeshes) || !allPresent(scene->mMaterials, scene->mNumMaterials) ||
      !allPresent(scene->mLights, scene->mNumLights) || !allPresent(scene->mCameras, scene->mNumCameras))
    return false;
  for (unsigned int i = 0; i < scene->mNumMeshes; i++)
    if (!meshIsSound(scene->mMeshes[i], scene->mNumMaterials)) return false;
  if (!animationsAreSound(scene)) return false;
  return !scene->mRootNode || nodesAreSound(scene);
}

}  // namespace KQ7
