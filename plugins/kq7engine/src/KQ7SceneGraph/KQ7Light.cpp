// The light node's OGRE light and shadow distances (see KQ7Light.h).
#include "KQ7Light.h"

#include "KQ7Scene.h"

namespace KQ7 {

SLight::SLight(SScene* scene, const std::string& name)
    : SNode(scene, name, TYPE_LIGHT), light(scene->GetOgreScenePointer()->createLight(name)) {
  GetOgreSceneNodePointer()->attachObject(light);
  SetMovableObject(light);
}

SLight::~SLight() {
  light->detachFromParent();
  GetParentScene()->GetOgreScenePointer()->destroyLight(light);
}

void SLight::UpdateShadowFarDistance(const float& distance) {
  if (ownShadowFarDistance == 0) light->setShadowFarDistance(distance);
}

void SLight::UpdateShadowFarClipDistance(const float& distance) {
  light->setShadowNearClipDistance(0.1f);
  light->setShadowFarClipDistance(distance);
}

void SLight::SetShadowFarDistance(const float& distance) {
  ownShadowFarDistance = distance;
  light->setShadowFarDistance(distance);
}

}  // namespace KQ7
