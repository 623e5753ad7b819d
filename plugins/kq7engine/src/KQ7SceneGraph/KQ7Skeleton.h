// The skeleton node (KQ7::SSkeleton, type 4) of an entity whose mesh has a skeleton, and its bone
// nodes (KQ7::SBone, type 5), one per OGRE bone, mirroring the bone hierarchy. A bone's transforms
// go to the OGRE bone and become its rest pose, so that skeletal animations play on top. The
// scene makes both (CreateSkeleton, CreateBone); KQ7Skeleton.cpp holds the skeleton, KQ7Bone.cpp
// the bones.
#pragma once

#include "KQ7Prerequisites.h"

#include <set>
#include <string>
#include <unordered_map>

#include "KQ7Node.h"

namespace KQ7 {

class SEntity;
class SBone;

class SSkeleton : public SNode {
 public:
  enum SkeletonAnimationMode { ANIMATION_AVERAGE = 0, ANIMATION_CUMULATIVE = 1 };
  using BoneMap = std::unordered_map<std::string, SBone*>;

  SSkeleton(SScene* scene, const std::string& name, SEntity* entity, bool shared);
  ~SSkeleton() override;

  Ogre::Vector3 GetGlobalPosition() override { return Ogre::Vector3::ZERO; }
  void SetGlobalPosition(Ogre::Vector3, bool = true, bool = true, bool = true) override {}
  Ogre::Quaternion GetGlobalOrientation() override { return Ogre::Quaternion::IDENTITY; }
  void SetGlobalOrientation(Ogre::Quaternion, bool = true, bool = true, bool = true) override {}
  Ogre::Vector3 GetGlobalScale() override { return Ogre::Vector3::UNIT_SCALE; }

  // Bone nodes, hierarchy and skeletal animations; nothing when the entity has no skeleton.
  void Initialise();
  void AddBone(SBone* bone);
  void RemoveBone(const std::string& name);
  void RemoveBone(SBone* bone);
  void _OnBoneDeletion(SBone* bone);
  SBone* GetBone(const std::string& name) const;
  SBone* GetBone(unsigned short index) const;
  BoneMap GetBones() const { return bones; }
  BoneMap GetRootBones() const { return rootBones; }
  unsigned int GetNumBones() const { return static_cast<unsigned int>(bones.size()); }
  SEntity* GetParentEntity() const { return parentEntity; }
  Ogre::SkeletonInstance* GetOgreSkeletonPointer() const;
  void SetBindingPose();
  SkeletonAnimationMode GetBlendMode() const;
  void SetBlendMode(SkeletonAnimationMode mode);
  // Lends the skeleton instance to another entity, keeping that entity's animation states.
  void ShareSkeleton(SEntity* other);
  bool IsShared() const { return shared; }
  // An entity that borrowed the skeleton lets go of it as it is deleted.
  void _RemoveSharer(SEntity* other) { sharers.erase(other); }

 private:
  std::string boneNodeName(const std::string& boneName) const;

  SEntity* parentEntity;
  Ogre::Entity* ogreEntity;
  BoneMap bones;
  BoneMap rootBones;
  std::unordered_map<unsigned short, SBone*> bonesByIndex;
  bool shared;
  // Entities given this skeleton by ShareSkeleton: they forget it when it goes.
  std::set<SEntity*> sharers;
};

class SBone : public SNode {
 public:
  SBone(SScene* scene, const std::string& name, SSkeleton* skeleton, unsigned short index);
  ~SBone() override;

  unsigned short GetNumChildren() override;
  Ogre::Matrix4 GetTransformationMatrix() override;
  Ogre::Vector3 GetPosition() override;
  void SetPosition(Ogre::Vector3 position) override;
  Ogre::Quaternion GetOrientation() override;
  void SetOrientation(Ogre::Quaternion orientation) override;
  void AddOrientation(Ogre::Quaternion orientation) override;
  Ogre::Vector3 GetScale() override;
  void SetScale(Ogre::Vector3 scale) override;
  Ogre::Vector3 GetGlobalPosition() override;
  void SetGlobalPosition(Ogre::Vector3 position, bool updateBody = true, bool updateObstacle = true,
                         bool updateCharacter = true) override;
  Ogre::Quaternion GetGlobalOrientation() override;
  void SetGlobalOrientation(Ogre::Quaternion orientation, bool updateBody = true, bool updateObstacle = true,
                            bool updateCharacter = true) override;
  Ogre::Vector3 GetGlobalScale() override;
  void SetGlobalScale(Ogre::Vector3 scale, bool updateBody = true) override;
  void StoreInitialPRS() override;
  void ResetToInitialPRS() override;
  void ResetToInitialOrientation() override;
  Ogre::Vector3 GetInitialPosition() override;
  Ogre::Quaternion GetInitialOrientation() override;
  Ogre::Vector3 GetInitialScale() override;
  void Pitch(float radians, NodeTransformSpace space) override;
  void Yaw(float radians, NodeTransformSpace space) override;
  void Roll(float radians, NodeTransformSpace space) override;
  void Rotate(Ogre::Vector3 axis, float radians, NodeTransformSpace space) override;
  using SNode::Rotate;
  void Translate(Ogre::Vector3 offset, NodeTransformSpace space) override;
  void SetInheritOrientation(bool inherit) override;
  bool GetInheritOrientation() override;
  void ResetOrientation() override;

  Ogre::Bone* GetOgreBonePointer() const;
  SSkeleton* GetSkeleton() const { return skeleton; }
  unsigned short GetIndex() const { return index; }
  void UnsetSkeleton();
  void AttachToBone(SNode* node);
  void DetachFromBone(SNode* node);
  void AttachToBone(Ogre::MovableObject* object);
  void DetachFromBone(Ogre::MovableObject* object);
  Ogre::Quaternion ConvertWorldToLocalOrientation(Ogre::Quaternion orientation);

 private:
  // Applies `edit` to the OGRE bone under manual control and makes the result its rest pose.
  template <typename Edit>
  void restPoseEdit(Edit edit, bool updateBody = true);
  // The OGRE scene node that carries the entity, brought up to date; null without one.
  Ogre::SceneNode* carrier() const;

  SSkeleton* skeleton;
  Ogre::Entity* ogreEntity;
  unsigned short index;
};

}  // namespace KQ7
