// The shadow-map techniques' camera set-ups, which OGRE asks for each shadow camera inside its
// shadow-texture update: cascades with texel-snapped orthographic cameras (KQ7::StableCSMShadowCameraSetup),
// and OGRE's light-space perspective fit over a clipped main camera, whole (KQ7::StableLISPSMShadowCameraSetup)
// or split by distance (KQ7::StablePSSMShadowCameraSetup). None lets an exception out: a failed
// computation falls back to OGRE's focused fit and is logged once per set-up.
#pragma once

#include <OgreShadowCameraSetupLiSPSM.h>
#include <OgreShadowCameraSetupPSSM.h>

#include "KQ7Prerequisites.h"

namespace KQ7 {

class CSMGpuConstants;

class StableCSMShadowCameraSetup : public Ogre::LiSPSMShadowCameraSetup {
 public:
  StableCSMShadowCameraSetup(Ogre::SceneManager* sm, CSMGpuConstants* constants);
  ~StableCSMShadowCameraSetup() override;

  // Practical split scheme between a logarithmic and a uniform one, over twice the far distance
  // shared among the cascades; throws for fewer than 2 cascades.
  void calculateSplitPoints(unsigned int cascadeCount, float firstSplitDist, float farDist, float lambda);
  // Throws for fewer than 3 points (2 splits).
  void setSplitPoints(const std::vector<float>& points);
  const std::vector<float>& getSplitPoints() const { return splitPoints; }
  unsigned int getSplitCount() const { return splitCount; }
  void setSplitPadding(float padding) { splitPadding = padding; }
  float getSplitPadding() const { return splitPadding; }
  unsigned int getCurrentCascade() const { return currentCascade; }

  void getShadowCamera(const Ogre::SceneManager* sm, const Ogre::Camera* cam, const Ogre::Viewport* vp,
                       const Ogre::Light* light, Ogre::Camera* texCam, size_t iteration) const override;
  // The stable cascade between the two distances; a light that is not directional gets only the
  // constants update.
  void getShadowCameraForCascade(const Ogre::SceneManager* sm, const Ogre::Camera* cam, const Ogre::Viewport* vp,
                                 const Ogre::Light* light, Ogre::Camera* texCam, unsigned int cascade,
                                 float nearSplit, float farSplit) const;

 private:
  unsigned int splitCount = 0;
  std::vector<float> splitPoints;
  float splitPadding = 1.0f;
  mutable unsigned int currentCascade = 0;
  CSMGpuConstants* constants;
  mutable bool failureLogged = false;
};

class StableLISPSMShadowCameraSetup : public Ogre::LiSPSMShadowCameraSetup {
 public:
  StableLISPSMShadowCameraSetup();
  ~StableLISPSMShadowCameraSetup() override;
  void getShadowCamera(const Ogre::SceneManager* sm, const Ogre::Camera* cam, const Ogre::Viewport* vp,
                       const Ogre::Light* light, Ogre::Camera* texCam, size_t iteration) const override;

 private:
  mutable bool failureLogged = false;
};

class StablePSSMShadowCameraSetup : public Ogre::PSSMShadowCameraSetup {
 public:
  StablePSSMShadowCameraSetup();
  ~StablePSSMShadowCameraSetup() override;
  void getShadowCamera(const Ogre::SceneManager* sm, const Ogre::Camera* cam, const Ogre::Viewport* vp,
                       const Ogre::Light* light, Ogre::Camera* texCam, size_t iteration) const override;

 private:
  mutable bool failureLogged = false;
};

}  // namespace KQ7
