// The skeleton node: its bone registry, the bone nodes and skeletal animations it makes, and the
// lending of its skeleton instance to another entity (see KQ7Skeleton.h).
#include "KQ7Skeleton.h"

#include <algorithm>

#include "ALStringCleaner.h"
#include "KQ7AnimationKinds.h"
#include "KQ7Entity.h"
#include "KQ7Scene.h"

namespace KQ7 {

SSkeleton::SSkeleton(SScene* scene, const std::string& name, SEntity* entity, bool shared)
    : SNode(scene, name, TYPE_SKELETON),
      parentEntity(entity),
      ogreEntity(entity ? entity->getOgreEntityPointer() : nullptr),
      shared(shared) {}

SSkeleton::~SSkeleton() {
  // RemoveBone erases from the map, which would break a loop over it. The copy also keeps each
  // name alive while RemoveBone uses it. The bone nodes are unlinked here, not deleted.
  const BoneMap copy = bones;
  for (const auto& entry : copy) RemoveBone(entry.first);
  // Entities holding this skeleton are told, so that none deletes or reads it later.
  if (parentEntity && parentEntity->GetSkeleton() == this) parentEntity->_SetSkeleton(nullptr);
  for (SEntity* sharer : sharers) {
    // A sharer may have been given another skeleton since, which must stay. Sharers have to leave
    // through _RemoveSharer before they die, or this loop would read a deleted entity.
    if (sharer->GetSkeleton() == this) sharer->_SetSkeleton(nullptr);
  }
  parentEntity = nullptr;
}

Ogre::SkeletonInstance* SSkeleton::GetOgreSkeletonPointer() const {
  return ogreEntity ? ogreEntity->getSkeleton() : nullptr;
}

std::string SSkeleton::boneNodeName(const std::string& boneName) const {
  // Bone "Head" of entity "Guard" becomes "Guard.Head". A shared skeleton uses the name of the
  // entity's parent node instead, or "scene" without one, and only that prefix goes through
  // cleanString.
  if (!shared) return parentEntity->GetName() + "." + boneName;
  SNode* above = parentEntity->GetParentSceneNode();
  return ALStringCleaner::cleanString(above ? above->GetName() : "scene", true, true, true, true) + "." + boneName;
}

void SSkeleton::Initialise() {
  Ogre::SkeletonInstance* instance = GetOgreSkeletonPointer();
  // Past this point the entity exists, since an instance can only come from one; boneNodeName
  // relies on that.
  if (!instance) return;
  SScene* scene = GetParentScene();
  const unsigned short count = instance->getNumBones();
  // All bones are made before any is attached, so the second loop finds a parent whatever its
  // place in the order.
  for (unsigned short i = 0; i < count; i++) {
    AddBone(scene->CreateBone(boneNodeName(instance->getBone(i)->getName()), this, i));
  }
  rootBones.clear();
  for (unsigned short i = 0; i < count; i++) {
    SBone* bone = GetBone(i);
    if (!bone) continue;
    Ogre::Node* parent = instance->getBone(i)->getParent();
    if (parent) {
      // The parent is looked up by its OGRE handle, which works because each bone node was
      // registered under the index of its OGRE bone.
      if (SBone* above = GetBone(static_cast<Ogre::Bone*>(parent)->getHandle())) bone->AttachToParent(above);
    } else {
      bone->AttachToParent(this);
      rootBones[bone->GetName()] = bone;
    }
  }
  for (unsigned short k = 0; k < instance->getNumAnimations(); k++) {
    auto* animation = new SSkeletonAnimation(scene, instance->getAnimation(k)->getName(), this, k);
    try {
      AddAnimation(animation);
    } catch (...) {
      // AddAnimation may have thrown before or after registering. The comparison removes only this
      // animation, not an earlier one of the same name, and avoids leaving a deleted pointer
      // behind.
      if (SNode::GetAnimation(animation->GetName()) == animation) RemoveAnimation(animation->GetName());
      delete animation;
      throw;
    }
  }
  // With a single bone or none, the entity's bounds don't follow the skeleton.
  ogreEntity->setUpdateBoundingBoxFromSkeleton(count > 1);
  Ogre::Mesh* mesh = ogreEntity->getMesh().get();
  // OGRE pads the bone positions by this radius to get the bounds, so a radius of 0 could leave
  // them flat. The value is set on the mesh and so reaches all entities that use it.
  mesh->_setBoneBoundingRadius(std::max(0.1f, mesh->getBoneBoundingRadius()));
  // Comes last, so an exception above leaves the entity without a link to a half-built skeleton.
  parentEntity->_SetSkeleton(this);
}

void SSkeleton::AddBone(SBone* bone) {
  const std::string& name = bone->GetName();
  if (bones.count(name)) {
    OGRE_EXCEPT(Ogre::Exception::ERR_DUPLICATE_ITEM,
                "Can not add bone named \"" + name + "\", an element with the same name already exist!",
                "SSkeleton::AddBone");
  }
  bones[name] = bone;
  // If the index is already taken, emplace keeps the earlier bone, so the lookup by index may hold
  // a different bone from the one by name.
  bonesByIndex.emplace(bone->GetIndex(), bone);
}

void SSkeleton::RemoveBone(const std::string& name) {
  auto it = bones.find(name);
  if (it == bones.end()) {
    OGRE_EXCEPT(Ogre::Exception::ERR_ITEM_NOT_FOUND, "Can not remove Bone named \"" + name + "\", element not found!",
                "SSkeleton::RemoveBone");
  }
  SBone* bone = it->second;
  // The name is used again below, so it must not be a reference to the key erased here.
  bones.erase(it);
  auto byIndex = bonesByIndex.find(bone->GetIndex());
  // Another bone may hold this index, and its entry has to stay.
  if (byIndex != bonesByIndex.end() && byIndex->second == bone) bonesByIndex.erase(byIndex);
  auto root = rootBones.find(name);
  if (root != rootBones.end() && root->second == bone) rootBones.erase(root);
  bone->UnsetSkeleton();
}

void SSkeleton::RemoveBone(SBone* bone) { RemoveBone(bone->GetName()); }

void SSkeleton::_OnBoneDeletion(SBone* bone) {
  auto it = bones.find(bone->GetName());
  // A bone already removed, or whose name now belongs to another, is passed over; RemoveBone would
  // throw for the first and unlink the wrong bone for the second.
  if (it != bones.end() && it->second == bone) RemoveBone(bone->GetName());
}

SBone* SSkeleton::GetBone(const std::string& name) const {
  auto it = bones.find(name);
  return it == bones.end() ? nullptr : it->second;
}

SBone* SSkeleton::GetBone(unsigned short index) const {
  auto it = bonesByIndex.find(index);
  return it == bonesByIndex.end() ? nullptr : it->second;
}

void SSkeleton::SetBindingPose() {
  if (Ogre::SkeletonInstance* instance = GetOgreSkeletonPointer()) instance->setBindingPose();
}

SSkeleton::SkeletonAnimationMode SSkeleton::GetBlendMode() const {
  Ogre::SkeletonInstance* instance = GetOgreSkeletonPointer();
  // Without an instance the answer is ANIMATION_AVERAGE.
  return instance && instance->getBlendMode() == Ogre::ANIMBLEND_CUMULATIVE ? ANIMATION_CUMULATIVE : ANIMATION_AVERAGE;
}

void SSkeleton::SetBlendMode(SkeletonAnimationMode mode) {
  if (Ogre::SkeletonInstance* instance = GetOgreSkeletonPointer()) {
    instance->setBlendMode(mode == ANIMATION_CUMULATIVE ? Ogre::ANIMBLEND_CUMULATIVE : Ogre::ANIMBLEND_AVERAGE);
  }
}

void SSkeleton::ShareSkeleton(SEntity* other) {
  Ogre::Entity* target = other ? other->getOgreEntityPointer() : nullptr;
  if (!ogreEntity || !target || !GetOgreSkeletonPointer()) return;
  // The receiver's states as they stand: sharing gives it the lender's state set.
  Ogre::AnimationStateSet before;
  if (const Ogre::AnimationStateSet* states = target->getAllAnimationStates()) {
    for (const auto& entry : states->getAnimationStates()) {
      const Ogre::AnimationState* state = entry.second;
      if (!before.hasAnimationState(state->getAnimationName())) {
        before.createAnimationState(state->getAnimationName(), state->getTimePosition(), state->getLength(),
                                    state->getWeight(), state->getEnabled());
      }
      // Copies what the creation call doesn't take, such as the loop flag.
      before.getAnimationState(state->getAnimationName())->copyStateFrom(*state);
    }
  }
  // OGRE throws if the two meshes don't use the same skeleton. The sharer is recorded only further
  // down, so a refusal leaves this object unchanged.
  target->shareSkeletonInstanceWith(ogreEntity);
  Ogre::AnimationStateSet* now = target->getAllAnimationStates();
  if (now) {
    // Both entities now use one set, so the receiver's values win for both: if "Walk" stood at 2.0
    // s in the lender and 0.5 s in the receiver, it ends at 0.5 s. Lender states the receiver
    // lacked stay as they are.
    for (const auto& entry : before.getAnimationStates()) {
      const Ogre::AnimationState* old = entry.second;
      const std::string& name = old->getAnimationName();
      if (!now->hasAnimationState(name)) {
        now->createAnimationState(name, old->getTimePosition(), old->getLength(), old->getWeight(), old->getEnabled());
      }
      now->getAnimationState(name)->copyStateFrom(*old);
    }
    now->_notifyDirty();
  }
  const unsigned short count = GetOgreSkeletonPointer()->getNumBones();
  target->setUpdateBoundingBoxFromSkeleton(count > 1);
  // The receiver's mesh takes the lender's radius, with the same lower limit as in Initialise.
  target->getMesh()->_setBoneBoundingRadius(std::max(0.1f, ogreEntity->getMesh()->getBoneBoundingRadius()));
  shared = true;
  // A set, so lending twice to one entity records it once. The destructor uses it to clear the
  // link made on the next line.
  sharers.insert(other);
  other->_SetSkeleton(this);
}

}  // namespace KQ7
