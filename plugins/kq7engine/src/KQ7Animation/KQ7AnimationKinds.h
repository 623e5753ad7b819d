// The animation kinds over OGRE's animations: of a node (KQ7::SNodeAnimation, made by
// SNode::CreateNodeAnimation), of a skeleton, of vertices and of poses (KQ7::SSkeletonAnimation,
// KQ7::SVertexAnimation, KQ7::SPoseAnimation, made by entities and skeletons). Their tracks and
// the entity side arrive with the engine's animation subsystem: for now a node animation owns
// its OGRE animation and state, a skeletal animation reaches its entity's state, and the vertex
// and pose kinds hold no state.
#pragma once

#include "KQ7Anim.h"

namespace KQ7 {

class SSkeleton;

class SNodeAnimation : public SAnim {
 public:
  // Creates the scene manager's animation and animation state named `name`; OGRE's exception for
  // a name already in use leaves the constructor.
  SNodeAnimation(SScene* scene, const std::string& name, SNode* node, const unsigned short& index,
                 const float& length);
  ~SNodeAnimation() override;
  Ogre::AnimationState* _GetOgreAnimationState() override { return state; }

 private:
  Ogre::AnimationState* state = nullptr;
};

// A kind whose OGRE state belongs to an entity; `owner` is the skeleton or entity node.
class SStatelessAnimation : public SAnim {
 public:
  SStatelessAnimation(SScene* scene, const std::string& name, SNode* owner, unsigned short index, AnimType type)
      : SAnim(scene, name, owner, index, type) {}
  Ogre::AnimationState* _GetOgreAnimationState() override { return nullptr; }
};

// A skeletal animation of a skeleton node: its state is the skeleton's entity's state of that
// name, looked up at every use.
class SSkeletonAnimation : public SStatelessAnimation {
 public:
  SSkeletonAnimation(SScene* scene, const std::string& name, SSkeleton* skeleton, const unsigned short& index);
  Ogre::AnimationState* _GetOgreAnimationState() override;

 private:
  Ogre::Entity* ogreEntity;
};

class SVertexAnimation : public SStatelessAnimation {
 public:
  SVertexAnimation(SScene* scene, const std::string& name, SNode* entity, const unsigned short& index)
      : SStatelessAnimation(scene, name, entity, index, ANIM_VERTEX) {}
};

class SPoseAnimation : public SStatelessAnimation {
 public:
  SPoseAnimation(SScene* scene, const std::string& name, SNode* entity, const unsigned short& index,
                 const unsigned short& poseIndex)
      : SStatelessAnimation(scene, name, entity, index, ANIM_POSE), poseIndex(poseIndex) {}
  unsigned short GetPoseIndex() const { return poseIndex; }

 private:
  unsigned short poseIndex;
};

}  // namespace KQ7
