// The sky's life, its update from the controller and its per-viewport placement (see SkyX.h).
#include "SkyX.h"

#include <OgreLogManager.h>
#include <OgreTechnique.h>
#include <OgreViewport.h>

#include "CallLog.h"

namespace SkyX {

// Owns the managers of one sky and drives them at two rates: update() advances time and writes
// shader constants, while preViewportUpdate() places the dome and moon just before a viewport
// draws. Both do their work only between create() and remove(). The mesh manager is created first
// and removed last, because the volumetric clouds draw its mesh and hang on its node.
const char* const SkyX::GROUP = "SkyX";
const char* const SkyX::NOISE_TEXTURE = "SkyX_Noise.png";

SkyX::SkyX(Ogre::SceneManager* sceneManager, Controller* controller)
    : sceneManager(sceneManager),
      controller(controller),
      meshManager(this),
      moonManager(this),
      atmosphereManager(this),
      vcloudsManager(this),
      cloudsManager(this) {
  CallLog::call("SkyX::SkyX", sceneManager->getName(), controller ? "controller" : "null");
}

// remove() runs in the body, while all the managers are still alive to take part. The controller
// is deleted after it, and only when its own flag gives the sky ownership.
SkyX::~SkyX() {
  remove();
  if (controller && controller->getDeleteBySkyX()) delete controller;
}

// In a scene manager named Main, "Dome" becomes "SkyX/Main/Dome", which keeps skies of differently
// named scenes apart in the shared resource group.
std::string SkyX::resourceName(const std::string& what) const {
  return "SkyX/" + sceneManager->getName() + "/" + what;
}

void SkyX::create() {
  CallLog::call("SkyX::create");
  if (created) return;
  meshManager.create();
  moonManager.create();
  created = true;
  atmosphereManager._apply();
  _updateDomeConstants();
}

void SkyX::remove() {
  if (!created) return;
  CallLog::call("SkyX::remove");
  cloudsManager._destroyLayers();
  vcloudsManager.getVClouds()->remove();
  moonManager.remove();
  meshManager.remove();
  created = false;
}

void SkyX::update(const float& seconds) {
  CallLog::call("SkyX::update", seconds);
  if (!created) return;
  // The controller moves first, so the constants written below use this step's sun.
  controller->update(seconds);
  // At the default multiplier of 0.1, two seconds add 0.2 to the offset.
  timeOffset += seconds * timeMultiplier;
  _updateDomeConstants();
  cloudsManager.update(seconds);
  vcloudsManager.getVClouds()->update(seconds);
}

void SkyX::setTimeMultiplier(const float& multiplier) {
  CallLog::call("SkyX::setTimeMultiplier", multiplier);
  timeMultiplier = multiplier;
}

void SkyX::setLightingMode(const LightingMode& mode) {
  CallLog::call("SkyX::setLightingMode", static_cast<int>(mode));
  lightingMode = mode;
  _updateDomeConstants();
}

void SkyX::setStarfieldEnabled(const bool& enabled) {
  CallLog::call("SkyX::setStarfieldEnabled", enabled ? "true" : "false");
  starfield = enabled;
  _updateDomeConstants();
}

void SkyX::_updateDomeConstants() {
  const Ogre::MaterialPtr& material = meshManager.getMaterial();
  // There is no material before create() or after remove(), so the setters may be called then;
  // their values are written at the next create().
  if (!material) return;
  Ogre::GpuProgramParametersSharedPtr params = material->getTechnique(0)->getPass(0)->getFragmentProgramParameters();
  const Ogre::Vector3 sun = controller->getSunDirection().normalisedCopy();
  params->setNamedConstant("sunDirection", sun);
  params->setNamedConstant("hdr", lightingMode == LM_HDR ? 1.0f : 0.0f);
  // Stars come out as the sun sinks below the horizon, fully from six degrees under it.
  const float below = Ogre::Math::Clamp(-sun.y / Ogre::Math::Sin(Ogre::Degree(6)), 0.0f, 1.0f);
  // With the sun three degrees below the horizon, below is about 0.5; at or above the horizon it
  // is 0.
  params->setNamedConstant("starfield", starfield ? below : 0.0f);
  params->setNamedConstant("time", timeOffset);
  atmosphereManager._updateSunlight(sun);
}

Ogre::Vector3 SkyX::_getSunColour() {
  const float height = controller->getSunDirection().normalisedCopy().y;
  const ColorGradient& gradient = vcloudsManager.getSunGradient();
  if (!gradient.isMalformed()) return gradient.getColor((height + 1) / 2);
  // The grey reaches 1 at a height of 0.15, is 0.4 on the horizon and stays at 0.05 from -0.0875
  // downward.
  return Ogre::Vector3(Ogre::Math::Clamp(height * 4 + 0.4f, 0.05f, 1.0f));
}

void SkyX::preViewportUpdate(const Ogre::RenderTargetViewportEvent& event) {
  // OGRE's render loop is no place for an exception: the sky skips this viewport.
  try {
    Ogre::Camera* camera = event.source ? event.source->getCamera() : nullptr;
    if (!created || !camera || camera->getSceneManager() != sceneManager) return;
    meshManager.updateGeometry(camera);
    moonManager.updateMoon(camera);
    // This comes after updateGeometry(), because notifyCameraRender() copies the dome node's
    // position and scale.
    if (vcloudsManager.isCreated()) vcloudsManager.getVClouds()->notifyCameraRender(camera, event.source, meshManager.getSkydomeRadius(camera));
  } catch (const std::exception& e) {
    Ogre::LogManager::getSingleton().logMessage(std::string("An exception has occurred: ") + e.what(),
                                                Ogre::LML_CRITICAL);
  }
}

}  // namespace SkyX
