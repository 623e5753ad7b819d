// The noises' shared behaviour; derived noises call these first and add their own work.
#include "Noise.h"

#include "GPUNormalMapManager.h"
#include "HydraxLog.h"

namespace Hydrax {
namespace Noise {

Noise::Noise(const std::string& name, const bool& gpuNormalMapSupported)
    : mName(name), mCreated(false), mGPUNormalMapSupported(gpuNormalMapSupported),
      mGPUNormalMapResourcesCreated(false) {}

Noise::~Noise() {}

void Noise::create() { mCreated = true; }

void Noise::remove() { mCreated = false; }

bool Noise::createGPUNormalMapResources(GPUNormalMapManager* manager) {
  if (!mGPUNormalMapSupported) return false;
  if (mGPUNormalMapResourcesCreated) removeGPUNormalMapResources(manager);
  mGPUNormalMapResourcesCreated = true;
  // The manager must hold no textures or material of an earlier noise.
  if (manager) manager->remove();
  return true;
}

void Noise::removeGPUNormalMapResources(GPUNormalMapManager* manager) {
  if (!mGPUNormalMapSupported || !mGPUNormalMapResourcesCreated) return;
  mGPUNormalMapResourcesCreated = false;
  if (manager) manager->remove();
}

void Noise::saveCfg(std::string& data) { data += "#Noise options\nNoise=" + mName + "\n\n"; }

bool Noise::loadCfg(Ogre::ConfigFile& cfgFile) {
  if (cfgFile.getSetting("Noise") == mName) {
    logMessage(mName + " options entry found.");
    return true;
  }
  logMessage("Error (Noise::loadCfg):\t" + mName + " options entry can not be found.");
  return false;
}

}  // namespace Noise
}  // namespace Hydrax
