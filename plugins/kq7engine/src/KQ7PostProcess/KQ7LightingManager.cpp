// The shadow manager's settings (see KQ7LightingManager.h).
#include "KQ7LightingManager.h"

#include "KQ7ConversionTools.h"
#include "KQ7Scene.h"

namespace KQ7 {

SShadowManager::SShadowManager(SScene* scene) : scene(scene) {
  Ogre::SceneManager* manager = scene->GetOgreScenePointer();
  manager->setShadowFarDistance(20.0f);
  manager->setShadowTextureSize(static_cast<unsigned short>(textureSize));
  manager->setShadowDirectionalLightExtrusionDistance(50.0f);
  colour = ConversionTools::OgreToZelmColorRGBA(manager->getShadowColour());
}

SShadowManager::~SShadowManager() { scene->UpdateLightsShadowParameters(); }

void SShadowManager::SetShadowType(const ShadowType& newType) {
  type = newType;
  scene->UpdateLightsShadowParameters();
}

void SShadowManager::SetShadowQuality(ShadowQuality newQuality) {
  quality = newQuality;
  scene->UpdateLightsShadowParameters();
}

float SShadowManager::GetShadowFarDistance() const { return scene->GetOgreScenePointer()->getShadowFarDistance(); }

void SShadowManager::SetShadowFarDistance(const float& distance) {
  if (!(distance > 0)) return;
  scene->GetOgreScenePointer()->setShadowFarDistance(distance);
  rebuild();
}

float SShadowManager::GetShadowDirectionalLightExtrusionDistance() const {
  return scene->GetOgreScenePointer()->getShadowDirectionalLightExtrusionDistance();
}

void SShadowManager::SetShadowDirectionalLightExtrusionDistance(const float& distance) {
  Ogre::SceneManager* manager = scene->GetOgreScenePointer();
  manager->setShadowDirectionalLightExtrusionDistance(distance == 0 ? manager->getShadowFarDistance() + 50.0f
                                                                    : distance);
  rebuild();
}

void SShadowManager::SetCasterMaterial(const Ogre::MaterialPtr& material) {
  scene->GetOgreScenePointer()->setShadowTextureCasterMaterial(material);
  casterMaterial = material;
}

void SShadowManager::SetReceiverMaterial(const Ogre::MaterialPtr& material) {
  scene->GetOgreScenePointer()->setShadowTextureReceiverMaterial(material);
  receiverMaterial = material;
}

void SShadowManager::rebuild() {
  const ShadowType current = type;
  SetShadowType(SHADOW_NONE);
  SetShadowType(current);
}

SLightingManager::SLightingManager(SScene* scene) : shadowManager(new SShadowManager(scene)) {}

SLightingManager::~SLightingManager() { delete shadowManager; }

}  // namespace KQ7
