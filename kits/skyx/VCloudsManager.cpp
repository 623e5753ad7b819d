// The volumetric clouds seam's calls, logged (see VCloudsManager.h).
#include "VCloudsManager.h"

#include "CallLog.h"

namespace SkyX {

void VCloudsManager::_updateWindSpeedConfig() { CallLog::call("VCloudsManager::_updateWindSpeedConfig"); }

void VCloudsManager::unregisterCamera(Ogre::Camera* camera) {
  CallLog::call("VCloudsManager::unregisterCamera", camera ? camera->getName() : std::string("null"));
}

}  // namespace SkyX
