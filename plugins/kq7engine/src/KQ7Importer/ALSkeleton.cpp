// The bone side of the skeleton worker: records, bones, weights, binding poses (see ALSkeleton.h).
#include "ALSkeleton.h"

#include <assimp/scene.h>

#include <cmath>
#include <deque>

#include "ALLog.h"
#include "ALScene.h"
#include "ALStringCleaner.h"

namespace KQ7 {

namespace {

// Skeleton bones are named by this form, so lookups in the skeleton must go through it too.
std::string normalName(const aiNode* node) { return ALStringCleaner::normalizeBoneName(node->mName.C_Str()); }

bool finite(const aiMatrix4x4& m) {
  for (unsigned int r = 0; r < 4; r++)
    for (unsigned int c = 0; c < 4; c++)
      if (!std::isfinite(m[r][c])) return false;
  return true;
}

// Decomposed, its rotation normalised, and composed again.
aiMatrix4x4 uniform(const aiMatrix4x4& m) {
  aiVector3D scaling, translation;
  aiQuaternion rotation;
  m.Decompose(scaling, rotation, translation);
  const float length = std::sqrt(rotation.w * rotation.w + rotation.x * rotation.x + rotation.y * rotation.y +
                                 rotation.z * rotation.z);
  if (length != 0) rotation.Normalize();
  return aiMatrix4x4(scaling, rotation, translation);
}

}  // namespace

ALSkeleton::ALSkeleton(ALScene* scene, Ogre::SkeletonPtr skeleton, aiNode* node)
    : mScene(scene), mSkeleton(std::move(skeleton)), mNode(node) {}

// A null argument means the scene of the ALScene; the result is null when there is neither.
const aiScene* ALSkeleton::sceneOr(const aiScene* scene) const {
  return scene ? scene : (mScene ? mScene->getAiScene() : nullptr);
}

// Stands between a degenerate transform and the skeleton: Assimp's Inverse() fills the matrix with
// NaN when the determinant is zero. The set of names limits the log to one line per bone, however
// often it is asked for.
aiMatrix4x4 ALSkeleton::finiteOr(const aiMatrix4x4& matrix, const aiMatrix4x4& fallback, const std::string& bone) const {
  if (finite(matrix)) return matrix;
  if (mSingularBones.insert(bone).second) ALLog::detail("ALSkeleton : singular transform for bone %s\n", bone.c_str());
  return fallback;
}

// Expects a name that is already normalised. It searches the ALScene's own scene, even when
// build() was given another one. Children are pushed last to first, so the stack visits them in
// their stored order and the first match in depth-first order wins.
aiNode* ALSkeleton::findNodeByNormalizedName(const std::string& name) const {
  const aiScene* scene = sceneOr(nullptr);
  if (!scene || !scene->mRootNode) return nullptr;
  std::vector<aiNode*> stack{scene->mRootNode};
  while (!stack.empty()) {
    aiNode* node = stack.back();
    stack.pop_back();
    if (normalName(node) == name) return node;
    for (unsigned int i = node->mNumChildren; i > 0; i--)
      if (node->mChildren[i - 1] != node) stack.push_back(node->mChildren[i - 1]);
  }
  return nullptr;
}

// Normalises the name itself, unlike findNodeByNormalizedName. It returns a copy, and an empty
// record if nothing matches, so callers test the node.
ALBone ALSkeleton::getBoneNodeByName(std::string name) const {
  const std::string wanted = ALStringCleaner::normalizeBoneName(name);
  for (const ALBone& record : mBones)
    if (record.node && normalName(record.node) == wanted) return record;
  return ALBone();
}

// Finds the first recorded node with no recorded node above it. The climb goes on through
// unrecorded nodes up to the scene root, so a gap in the chain does not make a lower bone look
// like a root. If none qualifies, the first record's node is returned, or null without records.
aiNode* ALSkeleton::getRootNode() const {
  const aiScene* scene = sceneOr(nullptr);
  const aiNode* root = scene ? scene->mRootNode : nullptr;
  auto isRecorded = [&](const aiNode* node) {
    for (const ALBone& record : mBones)
      if (record.node == node) return true;
    return false;
  };
  for (const ALBone& record : mBones) {
    if (!record.node) continue;
    bool below = false;
    for (const aiNode* above = record.node->mParent; above && above != root && !below; above = above->mParent)
      below = isRecorded(above);
    if (!below) return record.node;
  }
  return mBones.empty() ? nullptr : mBones.front().node;
}

// Expresses a bone relative to its parent if that is a bone, else to the mesh node, else to the
// scene root. With no rotation or scale, a bone at x = 5 under a parent at x = 2 gives x = 3. An
// index out of range or a record without a node gives the identity.
aiMatrix4x4 ALSkeleton::getLocalUniformMatrix(int index, const aiScene* scene) const {
  scene = sceneOr(scene);
  if (index < 0 || index >= static_cast<int>(mBones.size()) || !scene) return aiMatrix4x4();
  const aiNode* node = mBones[index].node;
  if (!node) return aiMatrix4x4();
  const aiNode* root = scene->mRootNode;
  const aiNode* reference = root;
  if (node->mParent && mScene->isBone(node->mParent)) {
    reference = node->mParent;
  } else if (mNode) {
    reference = mNode;
  }
  const aiMatrix4x4 full = mScene->getFullTransform(node, root);
  if (reference == root) return finiteOr(full, aiMatrix4x4(), node->mName.C_Str());
  // Not const, because Inverse() changes the matrix it is called on.
  aiMatrix4x4 parent = mScene->getFullTransform(reference, root);
  return finiteOr(uniform(parent.Inverse() * full), aiMatrix4x4(), node->mName.C_Str());
}

// Needs the records of build(). A first pass gives each bone its local transform and attaches its
// children; a second, from the root bones down, corrects positions and orientations, which needs
// the finished parent links.
void ALSkeleton::makeHierarchy() {
  const aiScene* scene = sceneOr(nullptr);
  const aiNode* root = scene ? scene->mRootNode : nullptr;
  for (size_t i = 0; i < mBones.size() && mSkeleton; i++) {
    aiNode* node = mBones[i].node;
    if (!node || node == root) continue;
    const std::string name = normalName(node);
    if (!mSkeleton->hasBone(name)) continue;
    Ogre::Bone* bone = mSkeleton->getBone(name);
    const aiMatrix4x4 local = getLocalUniformMatrix(static_cast<int>(i), nullptr);
    mBones[i].transform = local;
    aiVector3D scaling, translation;
    aiQuaternion rotation;
    local.Decompose(scaling, rotation, translation);
    bone->setPosition(translation.x, translation.y, translation.z);
    bone->setScale(scaling.x, scaling.y, scaling.z);
    bone->setOrientation(rotation.w, rotation.x, rotation.y, rotation.z);
    bone->setBindingPose();
    bone->setInitialState();
    for (unsigned int c = 0; c < node->mNumChildren; c++) {
      aiNode* child = node->mChildren[c];
      if (child == node) {
        ALLog::detail("Warning: Bone %s references itself as child, skipping.", node->mName.C_Str());
        continue;
      }
      const std::string childName = normalName(child);
      // Only children that are marked as bones and exist in the skeleton are attached; getBone()
      // would throw for an unknown name.
      if (!mScene->isBone(child) || !mSkeleton->hasBone(childName)) continue;
      try {
        bone->addChild(mSkeleton->getBone(childName));
      } catch (const Ogre::Exception&) {
        // The child already hangs from another bone and stays there.
      }
    }
  }
  // OGRE refuses to derive the roots of a skeleton without bones.
  if (!mSkeleton || mSkeleton->getNumBones() == 0) return;
  // OGRE scales a bone's children along their own axes, and a skeleton placed in a mesh node
  // scaled unevenly would drift from the model's rest pose down every turned chain: each bone is
  // placed where the model has it, and the pose bound again.
  aiMatrix4x4 space;
  // Brings the scene's transforms into the mesh node's space. It stays the identity when there is
  // no mesh node or when that node is the root.
  if (mNode && mNode != root) space = mScene->getFullTransform(mNode, root).Inverse();
  for (Ogre::Bone* bone : mSkeleton->getRootBones()) placeAtRest(bone, space);
  mSkeleton->setBindingPose();
}

// Sets the bone from its full transform in the model, then does the same for its children. Parents
// must come first, as a child's local values are worked out from the parent's derived ones. A bone
// without a record or with a non-finite transform keeps its pose, and its children are still
// placed. The scale is left as makeHierarchy() set it.
void ALSkeleton::placeAtRest(Ogre::Bone* bone, const aiMatrix4x4& space) {
  const ALBone record = getBoneNodeByName(bone->getName());
  const aiScene* scene = sceneOr(nullptr);
  const aiMatrix4x4 rest =
      record.node ? space * mScene->getFullTransform(record.node, scene->mRootNode) : aiMatrix4x4();
  if (record.node && finite(rest)) {
    aiVector3D scaling, translation;
    aiQuaternion rotation;
    rest.Decompose(scaling, rotation, translation);
    const Ogre::Vector3 position(translation.x, translation.y, translation.z);
    Ogre::Quaternion orientation(rotation.w, rotation.x, rotation.y, rotation.z);
    orientation.normalise();
    if (Ogre::Node* parent = bone->getParent()) {
      const Ogre::Quaternion unturn = parent->_getDerivedOrientation().Inverse();
      const Ogre::Vector3 parentScale = parent->_getDerivedScale();
      // Undoes OGRE's derivation in reverse order: translation, rotation, then scale. For an
      // unturned parent at y = 10 with scale 2 and a bone meant to be at y = 16, the difference of
      // 6 becomes a local 3. An axis with zero scale is left undivided.
      Ogre::Vector3 local = unturn * (position - parent->_getDerivedPosition());
      for (int axis = 0; axis < 3; axis++)
        if (parentScale[axis] != 0) local[axis] /= parentScale[axis];
      bone->setPosition(local);
      bone->setOrientation(unturn * orientation);
    } else {
      bone->setPosition(position);
      bone->setOrientation(orientation);
    }
  }
  for (Ogre::Node* child : bone->getChildren()) placeAtRest(static_cast<Ogre::Bone*>(child), space);
}

// A record is added only along with a new bone, so nodes whose names normalise alike share one
// bone and one record. Weights are assigned only when both the bone and the submesh are given;
// build() passes no submesh and so creates bones alone.
void ALSkeleton::addBone(aiNode* node, aiBone* bone, Ogre::SubMesh* subMesh) {
  if (!node || !mSkeleton) return;
  const std::string name = normalName(node);
  Ogre::Bone* target = nullptr;
  if (mSkeleton->hasBone(name)) {
    target = mSkeleton->getBone(name);
  } else {
    target = mSkeleton->createBone(name);
    mBones.push_back(ALBone{aiMatrix4x4(), node, bone});
  }
  if (!bone || !subMesh) return;
  for (unsigned int w = 0; w < bone->mNumWeights; w++) {
    const aiVertexWeight& weight = bone->mWeights[w];
    subMesh->addBoneAssignment(Ogre::VertexBoneAssignment{weight.mVertexId, target->getHandle(), weight.mWeight});
  }
}

// Runs once, in one of two ways. A skeleton that already has bones is only linked: each bone is
// matched to a node by name, and one without a node gets no record. An empty skeleton gets its
// bones from the skins of the mesh node. The error returns leave mBuilt false, so a later call is
// not turned away.
void ALSkeleton::build(const aiScene* scene) {
  if (mBuilt || !mSkeleton) return;
  scene = sceneOr(scene);
  if (mSkeleton->getNumBones() > 0) {
    for (Ogre::Bone* bone : mSkeleton->getBones()) {
      aiNode* node = findNodeByNormalizedName(bone->getName());
      if (!node) continue;
      aiBone* weights = nullptr;
      // The weights are looked up in the scene passed in, whereas the node comes from the
      // ALScene's scene. They stay null when the mesh node is null or no mesh has a bone of that
      // name.
      for (unsigned int m = 0; mNode && scene && m < mNode->mNumMeshes && !weights; m++) {
        if (mNode->mMeshes[m] >= scene->mNumMeshes) continue;
        const aiMesh* mesh = scene->mMeshes[mNode->mMeshes[m]];
        for (unsigned int b = 0; mesh && b < mesh->mNumBones && !weights; b++)
          if (ALStringCleaner::normalizeBoneName(mesh->mBones[b]->mName.C_Str()) == bone->getName()) weights = mesh->mBones[b];
      }
      mBones.push_back(ALBone{aiMatrix4x4(), node, weights});
    }
    mBuilt = true;
    return;
  }
  if (!mNode) {
    ALLog::failure("ALSkeleton::build() - Cannot build skeleton from mesh: mNode is null");
    return;
  }
  if (mNode->mNumMeshes == 0) {
    ALLog::failure("ALSkeleton::build() - Cannot build skeleton from mesh: node has no meshes");
    return;
  }
  aiNode* root = scene ? scene->mRootNode : nullptr;
  for (unsigned int m = 0; root && m < mNode->mNumMeshes; m++) {
    if (mNode->mMeshes[m] >= scene->mNumMeshes || !scene->mMeshes[mNode->mMeshes[m]]) continue;
    const aiMesh* mesh = scene->mMeshes[mNode->mMeshes[m]];
    for (unsigned int b = 0; b < mesh->mNumBones; b++) {
      aiBone* bone = mesh->mBones[b];
      aiNode* current = root->FindNode(bone->mName);
      aiNode* top = nullptr;
      // The same climb as ALScene::setBones(): up to the last mesh-free node below the root. A
      // skin bone without a node, or whose node holds meshes, is skipped.
      while (current && current->mNumMeshes == 0 && current != root) {
        top = current;
        current = current->mParent;
      }
      if (!top) continue;
      addBone(top, bone, nullptr);
      std::deque<aiNode*> queue{top};
      while (!queue.empty()) {
        aiNode* node = queue.front();
        queue.pop_front();
        for (unsigned int c = 0; c < node->mNumChildren; c++) {
          aiNode* child = node->mChildren[c];
          // Descends only through nodes marked as bones, so the bone names of the ALScene must be
          // filled before this runs.
          if (!child || child == node || !mScene->isBone(child) || child->mNumMeshes > 0 || child == root) continue;
          addBone(child, nullptr, nullptr);
          queue.push_back(child);
        }
      }
    }
  }
  mBuilt = true;
}

// Replaces the map's content with positions in mBones, the same indexes getLocalUniformMatrix()
// takes. addBone() appends, so bones added later get no entry here but leave the existing indexes
// right.
void ALSkeleton::buildBoneIndexMap(std::map<std::string, int>& map) const {
  map.clear();
  for (size_t i = 0; i < mBones.size(); i++)
    if (mBones[i].node) map[normalName(mBones[i].node)] = static_cast<int>(i);
}

}  // namespace KQ7
