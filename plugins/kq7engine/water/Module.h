// The base of the water's geometry modules: the grid's name, its owned noise, what it asks of the
// mesh and its normal mode; the noise switch and the module's configuration entry. Held by the
// water object, which creates, updates and removes it.
#pragma once

#include <OgreCamera.h>
#include <OgreConfigFile.h>
#include <OgreVector.h>

#include <string>

#include "MaterialManager.h"
#include "Mesh.h"
#include "Noise.h"

namespace Hydrax {

class GPUNormalMapManager;

namespace Module {

class Module {
 public:
  Module(const std::string& name, Noise::Noise* noise, const Mesh::Options& meshOptions,
         const MaterialManager::NormalMode& normalMode);
  virtual ~Module();
  // The module owns its noise: a copy would delete it twice.
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  virtual void create();
  virtual void remove();
  virtual void update(const float& timeSinceLastFrame, const Ogre::Camera* camera);
  virtual void saveCfg(std::string& data);
  virtual bool loadCfg(Ogre::ConfigFile& cfgFile);
  // The base leaves building the grid's geometry to the water mesh.
  virtual bool _createGeometry(Mesh* mesh) const;
  virtual float getHeigth(const Ogre::Vector2& position);

  // Replaces the noise; a created module creates the new one and gives it GPU normal-map
  // resources in normal mode 2, and asks it to release them otherwise.
  void setNoise(Noise::Noise* noise, GPUNormalMapManager* manager, const bool& deleteOldNoise = true);

  const std::string& getName() const { return mName; }
  Noise::Noise* getNoise() const { return mNoise; }
  const Mesh::Options& getMeshOptions() const { return mMeshOptions; }
  const MaterialManager::NormalMode& getNormalMode() const { return mNormalMode; }
  bool isCreated() const { return mCreated; }

 protected:
  std::string mName;
  Noise::Noise* mNoise;
  Mesh::Options mMeshOptions;
  MaterialManager::NormalMode mNormalMode;
  bool mCreated;
};

// The simple grid's mesh vertex type and name suffix for a normal mode.
int _SG_getVertexTypeFromNormalMode(const MaterialManager::NormalMode& normalMode);
std::string _SG_getNormalModeString(const MaterialManager::NormalMode& normalMode);

}  // namespace Module
}  // namespace Hydrax
