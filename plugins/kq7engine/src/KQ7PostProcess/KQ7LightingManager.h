// A scene's lighting (KQ7::SLightingManager) and its shadow manager (KQ7::SShadowManager); the
// scene makes and deletes the lighting manager, the technique resolver asks the shadow managers
// about shadow passes and the material wrappers keep their receiver passes in step. The shadow
// techniques arrive with the engine's post-processing subsystem: for now the manager keeps its type
// and quality, no pass is a shadow pass and no receiver pass is made.
#pragma once

#include "KQ7Prerequisites.h"

namespace KQ7 {

class SScene;

class SShadowManager {
 public:
  enum ShadowType {
    SHADOW_NONE = 0,
    SHADOW_STENCIL = 1,
    SHADOW_LISPSM = 2,
    SHADOW_CSM = 3,
    SHADOW_PSSM = 4,
  };
  enum ShadowQuality {
    SHADOW_QUALITY_LOW = 256,
    SHADOW_QUALITY_MEDIUM = 512,
    SHADOW_QUALITY_HIGH = 768,
    SHADOW_QUALITY_VERY_HIGH = 1024,
    SHADOW_QUALITY_ULTRA = 2048,
  };

  explicit SShadowManager(SScene* scene) : scene(scene) {}
  virtual ~SShadowManager();

  ShadowType GetShadowType() const { return type; }
  // Both setters let the scene's lights take the new shadow distances.
  void SetShadowType(const ShadowType& newType);
  ShadowQuality GetShadowQuality() const { return quality; }
  void SetShadowQuality(ShadowQuality newQuality);
  bool IsShadowMaterialPass(Ogre::Pass*) const { return false; }
  // The current shadow technique's receiver pass on a material technique, added or brought up to
  // date, and taken off again; with no shadow technique yet there is none to add or take off.
  void UpdateShadowMaterial(Ogre::Technique*) {}
  void CleanShadowMaterial(Ogre::Technique*) {}

 private:
  SScene* scene;
  ShadowType type = SHADOW_NONE;
  ShadowQuality quality = SHADOW_QUALITY_MEDIUM;
};

class SLightingManager {
 public:
  explicit SLightingManager(SScene* scene);
  virtual ~SLightingManager();

  void Reset() { shadowManager->SetShadowType(SShadowManager::SHADOW_NONE); }
  SShadowManager* GetShadowManager() const { return shadowManager; }

 private:
  SShadowManager* shadowManager;
};

}  // namespace KQ7
