// The bone side of an imported skeleton (KQ7::ALSkeleton): OGRE bones made from Assimp nodes and
// named by their normal forms, vertex weights, binding poses and links, and the skeletal
// animations of the same bones. The mesh worker adds bones and weights; the scene's shared
// skeletons build it, link its hierarchy and import or merge animations with it.
#pragma once

#include "KQ7Prerequisites.h"

#include <assimp/matrix4x4.h>

#include <map>
#include <set>
#include <string>
#include <vector>

struct aiAnimation;
struct aiBone;
struct aiNode;
struct aiScene;

namespace KQ7 {

class ALScene;

// One bone made or adopted: the node carrying its transform and, when known, its weights.
struct ALBone {
  aiMatrix4x4 transform;
  aiNode* node = nullptr;
  aiBone* bone = nullptr;
};

class ALSkeleton {
 public:
  // The take name an online auto-rigging service writes into every export.
  static const char* const TAKE_MARKER;

  ALSkeleton() = default;
  ALSkeleton(ALScene* scene, Ogre::SkeletonPtr skeleton, aiNode* node);

  aiNode* findNodeByNormalizedName(const std::string& name) const;
  // The record whose node has the argument's normal form; a record without node when none has.
  ALBone getBoneNodeByName(std::string name) const;
  // The node of the topmost recorded bone; null without records.
  aiNode* getRootNode() const;
  // The record's binding transform relative to its bone parent, or to the mesh node (the root
  // without one) for a bone hanging from a node that is not a bone.
  aiMatrix4x4 getLocalUniformMatrix(int index, const aiScene* scene) const;
  void makeHierarchy();
  void addBone(aiNode* node, aiBone* bone, Ogre::SubMesh* subMesh);
  // Fills the records once: from the bones a filled skeleton has, else from the skinned meshes of
  // the mesh node (the imported scene's when `scene` is null).
  void build(const aiScene* scene);
  void buildBoneIndexMap(std::map<std::string, int>& map) const;

  // Animations of the imported scene that move a recorded bone, in the scene's order.
  std::vector<aiAnimation*> findConcernedAnimation() const;
  void processAnimation();
  // One OGRE animation of `name`; channels are paired with bones through `boneMap` first.
  void generateAnimation(aiAnimation* animation, const std::string& name,
                         const std::map<std::string, std::string>& boneMap, const aiScene* scene);

  const std::vector<ALBone>& getBones() const { return mBones; }

 private:
  const aiScene* sceneOr(const aiScene* scene) const;
  // Places the bone and those below it where the model has them at rest, in the mesh node's
  // space, as OGRE composes a bone below its parent (see makeHierarchy).
  void placeAtRest(Ogre::Bone* bone, const aiMatrix4x4& space);
  // The identity for a matrix that is not finite, with one line per bone.
  aiMatrix4x4 finiteOr(const aiMatrix4x4& matrix, const aiMatrix4x4& fallback, const std::string& bone) const;

  ALScene* mScene = nullptr;
  std::vector<ALBone> mBones;
  Ogre::SkeletonPtr mSkeleton;
  aiNode* mNode = nullptr;
  bool mBuilt = false;
  mutable std::set<std::string> mSingularBones;
};

}  // namespace KQ7
