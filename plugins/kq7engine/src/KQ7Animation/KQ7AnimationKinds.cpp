// The node animation's OGRE animation and state, and where a skeletal animation finds its state
// (see KQ7AnimationKinds.h).
#include "KQ7AnimationKinds.h"

#include "KQ7Entity.h"
#include "KQ7Scene.h"
#include "KQ7Skeleton.h"

namespace KQ7 {

SNodeAnimation::SNodeAnimation(SScene* scene, const std::string& name, SNode* node, const unsigned short& index,
                               const float& length)
    : SAnim(scene, name, node, index, ANIM_NODE) {
  Ogre::SceneManager* manager = scene->GetOgreScenePointer();
  SetOgreAnimation(manager->createAnimation(name, length));
  state = manager->createAnimationState(name);
}

SNodeAnimation::~SNodeAnimation() {
  Ogre::SceneManager* manager = GetParentScene()->GetOgreScenePointer();
  if (state && manager->hasAnimationState(GetName())) manager->destroyAnimationState(GetName());
  if (GetOgreAnimationPointer() && manager->hasAnimation(GetName())) manager->destroyAnimation(GetName());
  state = nullptr;
}

SSkeletonAnimation::SSkeletonAnimation(SScene* scene, const std::string& name, SSkeleton* skeleton,
                                       const unsigned short& index)
    : SStatelessAnimation(scene, name, skeleton, index, ANIM_SKELETON),
      ogreEntity(skeleton && skeleton->GetParentEntity() ? skeleton->GetParentEntity()->getOgreEntityPointer()
                                                          : nullptr) {}

Ogre::AnimationState* SSkeletonAnimation::_GetOgreAnimationState() {
  return ogreEntity && ogreEntity->hasAnimationState(GetName()) ? ogreEntity->getAnimationState(GetName()) : nullptr;
}

}  // namespace KQ7
