// The base of the water's height noises (FFT, Perlin, Real): name, life cycle, the common first
// step of the GPU normal-map resources and the noise's configuration entry. Held by a module.
#pragma once

#include <OgreConfigFile.h>

#include <string>

namespace Hydrax {

class GPUNormalMapManager;

namespace Noise {

class Noise {
 public:
  Noise(const std::string& name, const bool& gpuNormalMapSupported);
  virtual ~Noise();

  virtual void create();
  virtual void remove();
  virtual bool createGPUNormalMapResources(GPUNormalMapManager* manager);
  virtual void removeGPUNormalMapResources(GPUNormalMapManager* manager);
  virtual void update(const float& timeSinceLastFrame) = 0;
  virtual void saveCfg(std::string& data);
  virtual bool loadCfg(Ogre::ConfigFile& cfgFile);
  virtual float getValue(const float& x, const float& y) = 0;

  const std::string& getName() const { return mName; }
  bool isCreated() const { return mCreated; }
  bool isGPUNormalMapSupported() const { return mGPUNormalMapSupported; }
  bool areGPUNormalMapResourcesCreated() const { return mGPUNormalMapResourcesCreated; }

 protected:
  std::string mName;
  bool mCreated;
  bool mGPUNormalMapSupported;
  bool mGPUNormalMapResourcesCreated;
};

}  // namespace Noise
}  // namespace Hydrax
