// The shadow manager's settings and the life of its technique (see KQ7LightingManager.h).
#include "KQ7LightingManager.h"

#include "KQ7ConversionTools.h"
#include "KQ7Scene.h"
#include "KQ7Shadow.h"
#include "KQ7ShadowMaps.h"

namespace KQ7 {

namespace {

// Keeps a scene's shadow settings, passes them on to OGRE's scene manager and swaps the one shadow
// technique that may exist. A type change runs through SetShadowType, which deletes the old
// technique, has makeTechnique find and construct the new one from a table, and then refreshes the
// lights. Quality, far distance and extrusion distance end in rebuild, which goes to no shadows
// and back so that a fresh technique meets the new values. While a technique's constructor runs,
// the technique pointer is still null, so pass queries fall back on the building pointer that
// SShadow's constructor sets.
bool alwaysRuns() { return true; }

// A constructor has no address, so each instance of this template wraps one as a plain function
// for the table; the caller owns the result.
template <class Technique>
SShadow* make(SShadowManager* manager) {
  return new Technique(manager);
}

struct TechniqueRow {
  SShadowManager::ShadowType type;
  bool (*compatible)();
  SShadow* (*construct)(SShadowManager*);
};

// The techniques the manager can make; a type without a row behaves as one the system cannot run.
const TechniqueRow TECHNIQUES[] = {
    {SShadowManager::SHADOW_STENCIL, alwaysRuns, make<SShadowStencil>},
    {SShadowManager::SHADOW_LISPSM, SShadowLiSPSM::CheckSystemCompatibility, make<SShadowLiSPSM>},
    {SShadowManager::SHADOW_CSM, SShadowCSM::CheckSystemCompatibility, make<SShadowCSM>},
    {SShadowManager::SHADOW_PSSM, SShadowPSSM::CheckSystemCompatibility, make<SShadowPSSM>},
};

// Also keeps the cast to unsigned short in SetTextureSize exact: unchecked, 70000 would wrap to
// 4464.
const int MAX_TEXTURE_SIZE = 16384;

}  // namespace

SShadowManager::SShadowManager(SScene* scene) : scene(scene), ogreScene(scene->GetOgreScenePointer()) {
  ogreScene->setShadowFarDistance(20.0f);
  ogreScene->setShadowTextureSize(static_cast<unsigned short>(textureSize));
  ogreScene->setShadowDirectionalLightExtrusionDistance(50.0f);
}

SShadowManager::~SShadowManager() {
  if (technique) {
    delete technique;
    // Cleared before the lights are refreshed, so a query for the type during that call gets
    // SHADOW_NONE instead of touching a deleted object.
    technique = nullptr;
    ogreScene->setShadowTechnique(Ogre::SHADOWTYPE_NONE);
  }
  scene->UpdateLightsShadowParameters();
  ogreScene->setShadowTechnique(Ogre::SHADOWTYPE_NONE);
}

// Read from the live technique, not from the last request: a type the system could not run reads
// back as SHADOW_NONE.
SShadowManager::ShadowType SShadowManager::GetShadowType() const {
  return technique ? technique->GetShadowType() : SHADOW_NONE;
}

void SShadowManager::SetShadowType(const ShadowType& newType) {
  if (technique) {
    // Asking for the current type refreshes the lights but does not rebuild, which is why rebuild
    // has to pass through SHADOW_NONE.
    if (technique->GetShadowType() == newType) {
      scene->UpdateLightsShadowParameters();
      return;
    }
    // Must come before makeTechnique: SShadow's destructor sets OGRE's technique to none and would
    // switch off a successor that was already set up.
    delete technique;
    technique = nullptr;
  } else if (newType == SHADOW_NONE) {
    scene->UpdateLightsShadowParameters();
    return;
  }
  if (newType == SHADOW_NONE) {
    ogreScene->setShadowTechnique(Ogre::SHADOWTYPE_NONE);
  } else {
    technique = makeTechnique(newType);
  }
  scene->UpdateLightsShadowParameters();
}

SShadow* SShadowManager::makeTechnique(ShadowType type) {
  for (const TechniqueRow& row : TECHNIQUES) {
    if (row.type != type) continue;
    SShadow* made = row.compatible() ? row.construct(this) : nullptr;
    building = nullptr;
    return made;
  }
  return nullptr;
}

void SShadowManager::SetShadowQuality(ShadowQuality newQuality) {
  if (newQuality == quality) return;
  quality = newQuality;
  rebuild();
}

void SShadowManager::SetLightingTechnique(const ShadowLightingType& type) {
  if (type == lightingType) return;
  lightingType = type;
  // Changed in place, without a rebuild; with no technique the value just waits for the next one
  // made.
  if (technique) technique->UpdateShadowTechnique();
}

void SShadowManager::SetTextureSize(const int& size) {
  if (size < 1 || size > MAX_TEXTURE_SIZE) return;
  ogreScene->setShadowTextureSize(static_cast<unsigned short>(size));
  textureSize = size;
}

bool SShadowManager::GetSelfShadow() const { return ogreScene->getShadowTextureSelfShadow(); }

void SShadowManager::SetSelfShadow(const bool& on) { ogreScene->setShadowTextureSelfShadow(on); }

void SShadowManager::SetShadowFadeStart(const float& fraction) {
  fadeStart = fraction;
  ogreScene->setShadowTextureFadeStart(fraction);
}

void SShadowManager::SetShadowFadeEnd(const float& fraction) {
  fadeEnd = fraction;
  ogreScene->setShadowTextureFadeEnd(fraction);
}

int SShadowManager::GetColour() const { return ConversionTools::OgreToZelmColorRGBA(ogreScene->getShadowColour()); }

void SShadowManager::SetColour(const int& rgba) {
  ogreScene->setShadowColour(ConversionTools::ZelmToOgreColorRGBA(rgba));
}

float SShadowManager::GetShadowFarDistance() const { return ogreScene->getShadowFarDistance(); }

void SShadowManager::SetShadowFarDistance(const float& distance) {
  // Written as a negation so that NaN is refused along with zero and negative values.
  if (!(distance > 0)) return;
  ogreScene->setShadowFarDistance(distance);
  rebuild();
}

float SShadowManager::GetShadowDirectionalLightExtrusionDistance() const {
  return ogreScene->getShadowDirectionalLightExtrusionDistance();
}

void SShadowManager::SetShadowDirectionalLightExtrusionDistance(const float& distance) {
  // The sum is taken once, at this call: a far distance of 20 gives 70, and a later change of far
  // distance does not move it.
  ogreScene->setShadowDirectionalLightExtrusionDistance(distance == 0 ? ogreScene->getShadowFarDistance() + 50.0f
                                                                      : distance);
  rebuild();
}

void SShadowManager::SetCasterMaterial(const Ogre::MaterialPtr& material) {
  ogreScene->setShadowTextureCasterMaterial(material);
  casterMaterial = material;
}

void SShadowManager::SetReceiverMaterial(const Ogre::MaterialPtr& material) {
  ogreScene->setShadowTextureReceiverMaterial(material);
  receiverMaterial = material;
}

void SShadowManager::UpdateShadowMaterial(Ogre::Technique* ogreTechnique) {
  if (technique) technique->UpdateShadowMaterial(ogreTechnique);
}

void SShadowManager::CleanShadowMaterial(Ogre::Technique* ogreTechnique) {
  if (technique) technique->RemoveMaterialPass(ogreTechnique);
}

bool SShadowManager::IsShadowMaterialPass(Ogre::Pass* pass) const {
  // SetShadowType clears the technique before it makes another, so the building pointer is reached
  // exactly while a constructor runs.
  SShadow* current = technique ? technique : building;
  return current && current->IsShadowMaterialPass(pass);
}

void SShadowManager::rebuild() {
  // Read first, because after the next line the type would be SHADOW_NONE; without a technique
  // both calls only refresh the lights.
  const ShadowType current = GetShadowType();
  SetShadowType(SHADOW_NONE);
  SetShadowType(current);
}

SLightingManager::SLightingManager(SScene* scene)
    : scene(scene), ogreScene(scene->GetOgreScenePointer()), shadowManager(new SShadowManager(scene)) {}

SLightingManager::~SLightingManager() {
  // Tears the technique down while the shadow manager is still whole and reachable.
  Reset();
  delete shadowManager;
}

}  // namespace KQ7
