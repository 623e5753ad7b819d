// The shadow manager's settings (see KQ7LightingManager.h).
#include "KQ7LightingManager.h"

#include "KQ7Scene.h"

namespace KQ7 {

SShadowManager::~SShadowManager() { scene->UpdateLightsShadowParameters(); }

void SShadowManager::SetShadowType(const ShadowType& newType) {
  type = newType;
  scene->UpdateLightsShadowParameters();
}

void SShadowManager::SetShadowQuality(ShadowQuality newQuality) {
  quality = newQuality;
  scene->UpdateLightsShadowParameters();
}

SLightingManager::SLightingManager(SScene* scene) : shadowManager(new SShadowManager(scene)) {}

SLightingManager::~SLightingManager() { delete shadowManager; }

}  // namespace KQ7
