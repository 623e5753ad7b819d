// A scene's lighting (KQ7::SLightingManager) and its shadow manager (KQ7::SShadowManager); the
// scene makes and deletes the lighting manager, the technique resolver asks the shadow managers
// about shadow passes and the material wrappers keep their receiver passes in step. The shadow
// techniques arrive with the engine's post-processing subsystem: for now the manager keeps its type,
// quality and settings (the far and extrusion distances go to OGRE, where the lights read them), no
// pass is a shadow pass and no receiver pass is made.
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

  // OGRE's shadow detail bits.
  enum ShadowLightingType { SHADOW_LIGHTING_ADDITIVE = 1, SHADOW_LIGHTING_MODULATIVE = 2 };

  // Gives OGRE the first far distance (20), extrusion distance (50) and texture size (768).
  explicit SShadowManager(SScene* scene);
  virtual ~SShadowManager();

  ShadowType GetShadowType() const { return type; }
  // Both setters let the scene's lights take the new shadow distances.
  void SetShadowType(const ShadowType& newType);
  ShadowQuality GetShadowQuality() const { return quality; }
  void SetShadowQuality(ShadowQuality newQuality);
  ShadowLightingType GetLightingTechnique() const { return lightingType; }
  void SetLightingTechnique(const ShadowLightingType& type) { lightingType = type; }
  int GetTextureSize() const { return textureSize; }
  void SetTextureSize(const int& size) { textureSize = size; }
  bool GetSelfShadow() const { return selfShadow; }
  void SetSelfShadow(const bool& on) { selfShadow = on; }
  float GetShadowFadeStart() const { return fadeStart; }
  void SetShadowFadeStart(const float& fraction) { fadeStart = fraction; }
  float GetShadowFadeEnd() const { return fadeEnd; }
  void SetShadowFadeEnd(const float& fraction) { fadeEnd = fraction; }
  // The script's packed RGBA colour.
  int GetColour() const { return colour; }
  void SetColour(const int& rgba) { colour = rgba; }
  float GetShadowFarDistance() const;
  // Only a distance above 0 is taken; the technique is rebuilt for it.
  void SetShadowFarDistance(const float& distance);
  float GetShadowDirectionalLightExtrusionDistance() const;
  // 0 stands for the far distance plus 50; the technique is rebuilt for it.
  void SetShadowDirectionalLightExtrusionDistance(const float& distance);
  // The materials OGRE renders shadow casters and receivers with; null until one is set.
  Ogre::MaterialPtr GetCasterMaterial() const { return casterMaterial; }
  void SetCasterMaterial(const Ogre::MaterialPtr& material);
  Ogre::MaterialPtr GetReceiverMaterial() const { return receiverMaterial; }
  void SetReceiverMaterial(const Ogre::MaterialPtr& material);
  bool IsShadowMaterialPass(Ogre::Pass*) const { return false; }
  // The current shadow technique's receiver pass on a material technique, added or brought up to
  // date, and taken off again; with no shadow technique yet there is none to add or take off.
  void UpdateShadowMaterial(Ogre::Technique*) {}
  void CleanShadowMaterial(Ogre::Technique*) {}

 private:
  // Builds the technique anew, so that the new distances reach it and the lights.
  void rebuild();

  SScene* scene;
  ShadowType type = SHADOW_NONE;
  ShadowQuality quality = SHADOW_QUALITY_MEDIUM;
  ShadowLightingType lightingType = SHADOW_LIGHTING_MODULATIVE;
  int textureSize = 768;
  bool selfShadow = false;
  float fadeStart = 0.7f;
  float fadeEnd = 0.9f;
  int colour;
  Ogre::MaterialPtr casterMaterial;
  Ogre::MaterialPtr receiverMaterial;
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
