// The animation kinds over OGRE's animations and their tracks: of a node (KQ7::SNodeAnimation,
// made by SNode::CreateNodeAnimation), of a skeleton, of vertices and of poses
// (KQ7::SSkeletonAnimation, KQ7::SVertexAnimation, KQ7::SPoseAnimation, made by skeletons and
// entities from what the model holds).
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
  // A node track on the lowest handle no track holds, so that removing any track frees its handle.
  SAnimTrack* CreateAnimationTrackImpl(const std::string& name) override;
  Ogre::AnimationState* _GetOgreAnimationState() override { return state; }

 private:
  Ogre::AnimationState* state = nullptr;
};

// A kind whose OGRE animation belongs to a model and whose state is its entity's state of the
// animation's name, looked up at every use (null when the entity has none).
class SModelAnimation : public SAnim {
 public:
  SModelAnimation(SScene* scene, const std::string& name, SNode* owner, unsigned short index, AnimType type,
                  Ogre::Entity* entity);
  Ogre::AnimationState* _GetOgreAnimationState() override;

 protected:
  Ogre::Entity* GetOgreEntity() const { return ogreEntity; }
  // One track per vertex track of the OGRE animation, in handle order, named <name><suffix><handle>.
  template <typename Track>
  void addVertexTracks(const char* suffix);

 private:
  Ogre::Entity* ogreEntity;
};

// A skeletal animation of a skeleton node, over the skeleton instance's animation `index`.
class SSkeletonAnimation : public SModelAnimation {
 public:
  SSkeletonAnimation(SScene* scene, const std::string& name, SSkeleton* skeleton, const unsigned short& index);
};

// A morph or pose animation of an entity, over the mesh's animation `index`.
class SVertexAnimation : public SModelAnimation {
 public:
  SVertexAnimation(SScene* scene, const std::string& name, SNode* entity, const unsigned short& index);
};

// A pose animation the entity made for a pose without animation: its weight is the influence it
// gives the poses from `poseIndex` on, one per track, not the state's weight.
class SPoseAnimation : public SModelAnimation {
 public:
  SPoseAnimation(SScene* scene, const std::string& name, SNode* entity, const unsigned short& index,
                 const unsigned short& poseIndex);
  void SetWeight(float weight) override;
  float GetWeight() override { return poseWeight; }
  unsigned short GetPoseIndex() const { return poseIndex; }

 private:
  unsigned short poseIndex;
  float poseWeight = 0.0f;
};

// The track a node animation creates in its OGRE animation, for the animation's scene node, and
// destroys with itself.
class SNodeAnimationTrack : public SAnimTrack {
 public:
  SNodeAnimationTrack(const std::string& name, SNodeAnimation* animation, unsigned short handle);
  ~SNodeAnimationTrack() override;
  void CreateKey(float time, Ogre::Vector3 position, Ogre::Quaternion orientation, Ogre::Vector3 scale) override;
  void SetKeyTransform(unsigned int index, Ogre::Vector3 position, Ogre::Quaternion orientation,
                       Ogre::Vector3 scale) override;
  void GetKeyTransform(unsigned int index, Ogre::Vector3& position, Ogre::Quaternion& orientation,
                       Ogre::Vector3& scale) override;
  void RemoveAllKeyFrames() override;
  unsigned short GetHandle() const { return handle; }

 private:
  Ogre::NodeAnimationTrack* nodeTrack() const {
    return static_cast<Ogre::NodeAnimationTrack*>(GetOgreAnimationTrackPointer());
  }
  unsigned short handle;
};

// Tracks over what a model holds: the OGRE track of that handle, left to its skeleton or mesh.
class SSkeletonAnimationTrack : public SAnimTrack {
 public:
  SSkeletonAnimationTrack(const std::string& name, SAnim* animation, unsigned short handle);
};

class SVertexAnimationTrack : public SAnimTrack {
 public:
  SVertexAnimationTrack(const std::string& name, SAnim* animation, unsigned short handle);
};

class SPoseAnimationTrack : public SAnimTrack {
 public:
  SPoseAnimationTrack(const std::string& name, SAnim* animation, unsigned short handle);
};

}  // namespace KQ7
