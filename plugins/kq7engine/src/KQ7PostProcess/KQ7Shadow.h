// The shadow techniques a scene's shadow manager owns: the common base (KQ7::SShadow) and the
// stencil-volume technique (KQ7::SShadowStencil). Each one sets up OGRE's scene manager when made and
// undoes it when deleted; the shadow manager makes and deletes them.
#pragma once

#include "KQ7DataZelm.h"
#include "KQ7LightingManager.h"

namespace KQ7 {

class SShadow : public SData {
 public:
  SShadow(SShadowManager* manager, const std::string& name, const SShadowManager::ShadowType& type);
  // Leaves OGRE without a shadow technique; OGRE keeps its own reference to the camera set-up.
  ~SShadow() override;

  // Sets OGRE's technique again from the manager's lighting type.
  virtual void UpdateShadowTechnique() = 0;
  // The technique's receiver pass on one material technique, and taking it off again.
  virtual void UpdateShadowMaterial(Ogre::Technique*) {}
  virtual void RemoveMaterialPass(Ogre::Technique*) {}
  virtual bool IsShadowMaterialPass(Ogre::Pass*) { return false; }

  void SetCameraSetup(Ogre::ShadowCameraSetupPtr setup);
  Ogre::ShadowCameraSetupPtr GetCameraSetup() const { return cameraSetup; }
  SShadowManager::ShadowType GetShadowType() const { return shadowType; }
  SShadowManager* GetShadowManager() const { return shadowManager; }

 protected:
  SScene* scene;
  Ogre::SceneManager* ogreScene;
  SShadowManager* shadowManager;
  Ogre::ShadowCameraSetupPtr cameraSetup;
  Ogre::PixelFormat rttFormat = Ogre::PF_UNKNOWN;
  const float fadeStart = 0.6f;
  const float fadeEnd = 0.95f;
  const SShadowManager::ShadowType shadowType;
};

// OGRE draws the shadow volumes itself; a device without a hardware stencil leaves it inert.
class SShadowStencil : public SShadow {
 public:
  explicit SShadowStencil(SShadowManager* manager);
  ~SShadowStencil() override;
  void UpdateShadowTechnique() override;
};

}  // namespace KQ7
