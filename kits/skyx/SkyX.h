// The sky kit's root (SkyX::SkyX): one sky per scene manager, its dome, atmosphere, starfield and
// moon, advanced by update() from its controller and placed around the camera of every viewport of
// the render targets it listens to. The engine's sky makes one while it is enabled.
#pragma once

#include <memory>
#include <string>

#include <OgreRenderTargetListener.h>
#include <OgreSceneManager.h>

#include "AtmosphereManager.h"
#include "CloudsManager.h"
#include "Controller.h"
#include "MeshManager.h"
#include "MoonManager.h"
#include "VCloudsManager.h"

namespace SkyX {

class SkyX : public Ogre::RenderTargetListener {
 public:
  enum LightingMode { LM_LDR = 0, LM_HDR = 1 };
  // The resource group of the kit's media, programs and materials.
  static const char* const GROUP;
  // The cloud layers' tileable noise, drawn at build time into the kit's media.
  static const char* const NOISE_TEXTURE;

  SkyX(Ogre::SceneManager* sceneManager, Controller* controller);
  ~SkyX() override;

  // Builds the dome, its programs and the moon in the scene; again after remove().
  void create();
  // Takes everything create() made out of the scene and the resource managers.
  void remove();
  bool isCreated() const { return created; }
  // Reads the controller and moves the sky's time on by seconds times the time multiplier.
  void update(const float& seconds);

  void setTimeMultiplier(const float& multiplier);
  float getTimeMultiplier() const { return timeMultiplier; }
  float _getTimeOffset() const { return timeOffset; }
  // Low dynamic range writes 1 - exp(-exposure * colour); high dynamic range the colour itself.
  void setLightingMode(const LightingMode& mode);
  LightingMode getLightingMode() const { return lightingMode; }
  void setStarfieldEnabled(const bool& enabled);
  bool isStarfieldEnabled() const { return starfield; }

  Ogre::SceneManager* getSceneManager() const { return sceneManager; }
  Controller* getController() const { return controller; }
  MeshManager* getMeshManager() { return &meshManager; }
  MoonManager* getMoonManager() { return &moonManager; }
  AtmosphereManager* getAtmosphereManager() { return &atmosphereManager; }
  VCloudsManager* getVCloudsManager() { return &vcloudsManager; }
  CloudsManager* getCloudsManager() { return &cloudsManager; }
  // The prefix of every object and resource of this sky: its scene manager's name.
  std::string resourceName(const std::string& what) const;

  // Places the dome and the moon around the viewport's camera when it shows this sky's scene.
  void preViewportUpdate(const Ogre::RenderTargetViewportEvent& event) override;

  // Writes the sun, the starfield and the lighting mode into the dome material.
  void _updateDomeConstants();
  // The colour the clouds take from the sun: the volumetric clouds' sun gradient at
  // (sun height + 1) / 2 when it is well formed, else white dimming toward the night.
  Ogre::Vector3 _getSunColour();

 private:
  Ogre::SceneManager* sceneManager;
  Controller* controller;
  MeshManager meshManager;
  MoonManager moonManager;
  AtmosphereManager atmosphereManager;
  VCloudsManager vcloudsManager;
  CloudsManager cloudsManager;
  bool created = false;
  float timeMultiplier = 0.1f;
  float timeOffset = 0.0f;
  LightingMode lightingMode = LM_LDR;
  bool starfield = true;
};

}  // namespace SkyX
