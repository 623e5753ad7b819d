// The node animation's OGRE animation and state (see KQ7AnimationKinds.h).
#include "KQ7AnimationKinds.h"

#include "KQ7Scene.h"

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

}  // namespace KQ7
