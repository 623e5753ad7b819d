// A scene's lighting (KQ7::SLightingManager) and its shadow manager (KQ7::SShadowManager), which
// holds the shadow settings, gives them to OGRE and owns at most one shadow technique. The scene makes
// and deletes the lighting manager, the technique resolver asks the shadow managers about shadow
// passes and the material wrappers keep their receiver passes in step.
#pragma once

#include "KQ7Prerequisites.h"

namespace KQ7 {

class SScene;
class SShadow;

class SShadowManager {
 public:
  // 5 and above select no technique.
  enum ShadowType {
    SHADOW_NONE = 0,
    SHADOW_STENCIL = 1,
    SHADOW_LISPSM = 2,
    SHADOW_CSM = 3,
    SHADOW_PSSM = 4,
  };
  // A shadow texture's edge in texels.
  enum ShadowQuality { VERYLOW = 256, LOW = 512, MEDIUM = 768, HIGH = 1024, VERYHIGH = 2048 };
  // OGRE's shadow detail bits.
  enum ShadowLightingType { ADDITIVE = 1, MODULATIVE = 2 };

  // Gives OGRE the first far distance (20), extrusion distance (50) and texture size (768).
  explicit SShadowManager(SScene* scene);
  ~SShadowManager();
  SShadowManager(const SShadowManager&) = delete;
  SShadowManager& operator=(const SShadowManager&) = delete;

  SScene* GetParentScene() const { return scene; }
  // The current technique, null without one.
  SShadow* GetShadowTechnique() const { return technique; }

  ShadowType GetShadowType() const;
  // The old technique goes before the new one is made; the lights take the new distances.
  void SetShadowType(const ShadowType& newType);
  ShadowQuality GetShadowQuality() const { return quality; }
  void SetShadowQuality(ShadowQuality newQuality);
  ShadowLightingType GetLightingTechnique() const { return lightingType; }
  void SetLightingTechnique(const ShadowLightingType& type);
  int GetTextureSize() const { return textureSize; }
  // Only sizes OGRE can make, 1 to 16384, are taken.
  void SetTextureSize(const int& size);
  bool GetSelfShadow() const;
  void SetSelfShadow(const bool& on);
  float GetShadowFadeStart() const { return fadeStart; }
  void SetShadowFadeStart(const float& fraction);
  float GetShadowFadeEnd() const { return fadeEnd; }
  void SetShadowFadeEnd(const float& fraction);
  // The script's packed RGBA colour, OGRE's shadow colour.
  int GetColour() const;
  void SetColour(const int& rgba);
  float GetShadowFarDistance() const;
  // Only a distance above 0 is taken; the technique is rebuilt for it.
  void SetShadowFarDistance(const float& distance);
  float GetShadowDirectionalLightExtrusionDistance() const;
  // 0 stands for the far distance plus 50; the technique is rebuilt for it.
  void SetShadowDirectionalLightExtrusionDistance(const float& distance);
  // The materials a script gave OGRE for shadow casters and receivers; null until one is set.
  Ogre::MaterialPtr GetCasterMaterial() const { return casterMaterial; }
  void SetCasterMaterial(const Ogre::MaterialPtr& material);
  Ogre::MaterialPtr GetReceiverMaterial() const { return receiverMaterial; }
  void SetReceiverMaterial(const Ogre::MaterialPtr& material);

  // The current technique's receiver pass on a material technique, added or brought up to date,
  // taken off again, and recognised; without a technique there is none.
  void UpdateShadowMaterial(Ogre::Technique* ogreTechnique);
  void CleanShadowMaterial(Ogre::Technique* ogreTechnique);
  bool IsShadowMaterialPass(Ogre::Pass* pass) const;

 private:
  friend class SShadow;
  // Builds the technique anew, so that the new settings reach it and the lights.
  void rebuild();
  // The technique of that type when the system can run it, null otherwise.
  SShadow* makeTechnique(ShadowType type);

  SScene* scene;
  Ogre::SceneManager* ogreScene;
  int textureSize = 768;
  float fadeStart = 0.7f;
  float fadeEnd = 0.9f;
  ShadowLightingType lightingType = MODULATIVE;
  SShadow* technique = nullptr;
  // The technique being made: its receiver passes are already its own while it decorates the
  // materials, whose reloads may have their shaders generated on the spot.
  SShadow* building = nullptr;
  ShadowQuality quality = MEDIUM;
  Ogre::MaterialPtr casterMaterial;
  Ogre::MaterialPtr receiverMaterial;
};

class SLightingManager {
 public:
  explicit SLightingManager(SScene* scene);
  // Resets once more, then deletes the shadow manager.
  ~SLightingManager();
  SLightingManager(const SLightingManager&) = delete;
  SLightingManager& operator=(const SLightingManager&) = delete;

  SScene* GetParentScene() const { return scene; }
  SShadowManager* GetShadowManager() const { return shadowManager; }
  void Reset() { shadowManager->SetShadowType(SShadowManager::SHADOW_NONE); }

 private:
  SScene* scene;
  Ogre::SceneManager* ogreScene;
  SShadowManager* shadowManager;
};

}  // namespace KQ7
