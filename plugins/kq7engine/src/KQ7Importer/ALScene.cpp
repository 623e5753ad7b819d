// The imported scene: the live road over the node tree and the node predicates (see ALScene.h).
#include "ALScene.h"

#include <assimp/scene.h>

#include <OgreSkeletonManager.h>

#include <deque>
#include <utility>

#include "ALMaterial.h"
#include "ALNode.h"
#include "ALSceneLoader.h"
#include "ALStringCleaner.h"
#include "KQ7Material.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"

namespace KQ7 {

ALScene::ALScene(ALSceneLoader* loader, SScene* scene, std::string resourceGroup, const aiScene* aiScene,
                 SNode* parentNode, const std::string& sceneName, bool loaderMode)
    : mAiScene(aiScene),
      mLoader(loader),
      mSScene(scene),
      mLoaderMode(loaderMode),
      mRessourceGroup(std::move(resourceGroup)),
      mSceneName(sceneName),
      mParentNode(parentNode) {
  // "models/car.fbx" gives "models", with forward slashes on every platform. A bare file name or
  // no loader leaves the path empty, and ALNode::exportName then skips its folder test.
  if (loader) mRessourcePath = loader->getFilePath().parent_path().generic_string();
}

ALScene::~ALScene() {
  for (auto& entry : mSharedSkeletons)
    if (entry.second.skeleton) releaseSkeleton(entry.second.skeleton);
}

void ALScene::releaseSkeleton(const Ogre::SkeletonPtr& skeleton) {
  // Only unloading frees a skeleton's bones and animations, and one that no mesh took was never
  // loaded: a manual skeleton's load reads nothing (OGRE notes the missing loader, not logged) and
  // lets the last reference unload it.
  if (!skeleton->isLoaded()) {
    SRoot* root = SRoot::getSingletonPtr();
    // The former state is kept rather than assumed, so a log that was already off stays off
    // afterwards.
    const bool logging = root && root->GetLogEnable();
    if (root) root->SetLogEnable(false);
    skeleton->load();
    if (root) root->SetLogEnable(logging);
  }
  // This drops only the manager's own reference: a SkeletonPtr held elsewhere keeps the object
  // alive.
  Ogre::SkeletonManager::getSingleton().remove(skeleton->getHandle());
}

// Only the first colour set counts, and one coloured mesh marks its material for every mesh that
// shares it. With three materials and one coloured mesh using material 2, the marks are false,
// false, true.
std::vector<bool> ALScene::vertexColourMarks() const {
  std::vector<bool> marks(mAiScene->mNumMaterials, false);
  for (unsigned int i = 0; i < mAiScene->mNumMeshes; i++) {
    const aiMesh* mesh = mAiScene->mMeshes[i];
    if (mesh->mColors[0] && mesh->mMaterialIndex < marks.size()) marks[mesh->mMaterialIndex] = true;
  }
  return marks;
}

void ALScene::loadMaterials(std::vector<bool> vertexColours, std::vector<SMaterial*>& materials) {
  for (unsigned int i = 0; i < mAiScene->mNumMaterials; i++) {
    // A material beyond the end of the marks counts as one without vertex colours.
    ALMaterial worker(this, mAiScene->mMaterials[i], i < vertexColours.size() && vertexColours[i]);
    if (SMaterial* material = worker.load()) materials.push_back(material);
  }
}

bool ALScene::load(std::vector<SNode*>& nodes, std::vector<SMaterial*>& materials) {
  if (!mAiScene) return false;
  // A model without a root node counts as loaded, though nothing is made of it, its materials
  // included.
  if (!mAiScene->mRootNode) return true;
  loadMaterials(vertexColourMarks(), materials);
  for (SMaterial* material : materials) mMaterialNames.push_back(material->GetName());
  ALStringCleaner::resetUID();
  // The vectors copy pointers only; the cameras and lights stay the Assimp scene's and must
  // outlive the walk.
  std::vector<aiCamera*> cameras(mAiScene->mCameras, mAiScene->mCameras + mAiScene->mNumCameras);
  std::vector<aiLight*> lights(mAiScene->mLights, mAiScene->mLights + mAiScene->mNumLights);
  // Must come before the walk: isBone looks names up in the marked set, and with an empty set
  // every bone would become an object.
  markBones(cameras, lights);
  loadNodes(mAiScene->mRootNode, cameras, lights, nodes);
  ALStringCleaner::resetUID();
  return true;
}

// Each queue entry pairs a node with the object its children attach to. For a chain root, A, B the
// root's object and A both hang on the attach point and B hangs on A; `nodes` receives them in
// that order.
bool ALScene::loadNodes(aiNode* root, std::vector<aiCamera*> cameras, std::vector<aiLight*> lights,
                        std::vector<SNode*>& nodes) {
  SNode* attachPoint = mParentNode ? mParentNode : mSScene->GetRootNode();
  // The root's children hang beside the root's object: its transformation (an exporter's axis
  // turn or unit scale) reaches nothing below it, as the full transforms of the bones and of the
  // skinned meshes leave it out.
  if (SNode* rootObject = ALNode(root, attachPoint, this, cameras, lights).load()) nodes.push_back(rootObject);
  std::deque<std::pair<aiNode*, SNode*>> queue{{root, attachPoint}};
  while (!queue.empty()) {
    // Taken by value, since pop_front destroys the entry a reference would point to.
    const auto [node, parent] = queue.front();
    queue.pop_front();
    // Children pass this same test before they are queued, so here it decides for the root only.
    if (isBone(node) && !haveMeshInHierarchy(node)) continue;
    for (unsigned int i = 0; i < node->mNumChildren; i++) {
      aiNode* child = node->mChildren[i];
      if (isBone(child) && !haveMeshInHierarchy(child)) continue;
      SNode* object = ALNode(child, parent, this, cameras, lights).load();
      // Not queueing the child leaves out its whole subtree, which would have no object to hang
      // on.
      if (!object) continue;
      queue.emplace_back(child, object);
      nodes.push_back(object);
    }
  }
  return true;
}

// Multiplies parents on the left while climbing. For root, A, B, N the result is A * B * N, and
// with A as ancestor B * N. The node's own transformation is always in, even for the root itself;
// an ancestor that is not above the node lets the climb run through the topmost node.
aiMatrix4x4 ALScene::getFullTransform(const aiNode* node, const aiNode* ancestor) const {
  if (!node) return aiMatrix4x4();
  if (!ancestor && mAiScene) ancestor = mAiScene->mRootNode;
  aiMatrix4x4 transform = node->mTransformation;
  for (const aiNode* above = node->mParent; above && above != ancestor; above = above->mParent)
    transform = above->mTransformation * transform;
  return transform;
}

// The node's own meshes count too, so a bone that carries a mesh itself is kept.
bool ALScene::haveMeshInHierarchy(const aiNode* node) const {
  if (!node) return false;
  if (node->mNumMeshes > 0) return true;
  for (unsigned int i = 0; i < node->mNumChildren; i++)
    if (haveMeshInHierarchy(node->mChildren[i])) return true;
  return false;
}

bool ALScene::isBone(const aiNode* node) const {
  return node && mNormalBoneNames.count(ALStringCleaner::normalizeBoneName(node->mName.C_Str())) != 0;
}

// False only for a bone with no mesh at or below it; a null node answers true, as isBone is false
// for it.
bool ALScene::isSceneDependent(const aiNode* node) const { return !isBone(node) || haveMeshInHierarchy(node); }

// The map is keyed by the source path, the second argument. False means the path already had a
// name, which is left as it was and can be read with getTextureRef.
bool ALScene::addTextureRef(std::string textureName, std::string sourcePath) {
  return mTextureRefs.emplace(std::move(sourcePath), std::move(textureName)).second;
}

std::string ALScene::getTextureRef(const std::string& sourcePath) const {
  auto found = mTextureRefs.find(sourcePath);
  return found == mTextureRefs.end() ? std::string() : found->second;
}

namespace {

// `name` when it is free, else the first of `base` followed by the next identifiers that is.
template <typename Taken>
std::string freeName(std::string name, const std::string& base, Taken taken) {
  while (taken(name)) name = base + ALStringCleaner::getUID();
  return name;
}

}  // namespace

// The node count is added for the test only, not to the result: with 12 nodes in the scene "box"
// is tested as "box12" and returned as "box". The answer therefore holds only until the scene
// gains or loses a node.
std::string ALScene::freeNodeName(std::string name, const std::string& base, bool withNodeCount) const {
  if (!mSScene) return name;
  return freeName(std::move(name), base, [&](const std::string& candidate) {
    return mSScene->NodeExist(withNodeCount ? candidate + std::to_string(mSScene->GetNodeList().size()) : candidate);
  });
}

// Without a target scene there is nothing to collide with, and the name comes back unchanged.
std::string ALScene::freeAnimationName(std::string name, const std::string& base) const {
  if (!mSScene) return name;
  Ogre::SceneManager* manager = mSScene->GetOgreScenePointer();
  return freeName(std::move(name), base, [&](const std::string& candidate) { return manager->hasAnimation(candidate); });
}

}  // namespace KQ7
