// The volumetric clouds' life and wind speed (see VCloudsManager.h).
#include "VCloudsManager.h"

#include "CallLog.h"
#include "SkyX.h"

namespace SkyX {

// Like the other calls here that take a value, it logs the argument before acting on it, so the
// line is in the log even if the work behind it fails.
void VCloudsManager::create(const float& radius) {
  CallLog::call("VCloudsManager::create", radius);
  vclouds.create(radius);
}

void VCloudsManager::remove() {
  CallLog::call("VCloudsManager::remove");
  vclouds.remove();
}

void VCloudsManager::setAutoupdate(const bool& on) {
  CallLog::call("VCloudsManager::setAutoupdate", on ? "true" : "false");
  autoupdate = on;
}

// Only stores the speed: the clouds keep their old one until _updateWindSpeedConfig runs, and the
// same holds for setAutoupdate.
void VCloudsManager::setWindSpeed(const float& speed) {
  CallLog::call("VCloudsManager::setWindSpeed", speed);
  windSpeed = speed;
}

void VCloudsManager::setSunGradient(const ColorGradient& gradient) {
  CallLog::call("VCloudsManager::setSunGradient", gradient.getFrames().size(),
                gradient.isMalformed() ? "malformed" : "wellformed");
  sunGradient = gradient;
}

void VCloudsManager::_updateWindSpeedConfig() {
  CallLog::call("VCloudsManager::_updateWindSpeedConfig");
  // With the default 800 and a time multiplier of 0.1 the clouds get 80; with autoupdate off they
  // get 800 and skyx is not read.
  vclouds.setWindSpeed(autoupdate ? windSpeed * skyx->getTimeMultiplier() : windSpeed);
}

void VCloudsManager::unregisterCamera(Ogre::Camera* camera) {
  // A null camera is logged as "null", since getName() needs an object; the pointer itself is
  // passed on unchanged.
  CallLog::call("VCloudsManager::unregisterCamera", camera ? camera->getName() : std::string("null"));
  vclouds.unregisterCamera(camera);
}

}  // namespace SkyX
