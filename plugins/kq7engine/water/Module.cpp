// The modules' shared behaviour; grid modules call these first and add their geometry.
#include "Module.h"

#include "HydraxLog.h"

namespace Hydrax {
namespace Module {

Module::Module(const std::string& name, Noise::Noise* noise, const Mesh::Options& meshOptions,
               const MaterialManager::NormalMode& normalMode)
    : mName(name), mNoise(noise), mMeshOptions(meshOptions), mNormalMode(normalMode), mCreated(false) {}

// Deletes the noise whether or not the module was created or removed before; a null noise is fine.
Module::~Module() { delete mNoise; }

void Module::create() {
  if (mNoise) mNoise->create();
  mCreated = true;
}

void Module::remove() {
  if (mNoise) mNoise->remove();
  mCreated = false;
}

void Module::update(const float& timeSinceLastFrame, const Ogre::Camera*) {
  if (mNoise) mNoise->update(timeSinceLastFrame);
}

// Appends to the text, so entries of other objects already in it stay. loadCfg looks for the same
// key.
void Module::saveCfg(std::string& data) { data += "#Module options\nModule=" + mName + "\n\n"; }

// Another module's name and a missing entry both return false with the same log line.
bool Module::loadCfg(Ogre::ConfigFile& cfgFile) {
  if (cfgFile.getSetting("Module") == mName) {
    logMessage(mName + " options entry found.");
    return true;
  }
  logMessage("Error (Module::loadCfg):\t" + mName + " options entry can not be found.");
  return false;
}

// False makes Mesh::create build its default grid.
bool Module::_createGeometry(Mesh*) const { return false; }

float Module::getHeigth(const Ogre::Vector2&) { return -1; }

// With deleteOldNoise false the old noise passes to the caller, who must delete it. A null noise
// leaves the module without one, which the other methods allow for.
void Module::setNoise(Noise::Noise* noise, GPUNormalMapManager* manager, const bool& deleteOldNoise) {
  // Handing the module the noise it holds keeps that noise: deleting it would leave the module
  // pointing at freed memory.
  if (deleteOldNoise && mNoise && mNoise != noise) delete mNoise;
  mNoise = noise;
  if (!mNoise) return;
  // The new noise is not created here; the module's own create does that later.
  if (!mCreated) {
    mNoise->removeGPUNormalMapResources(manager);
    return;
  }
  // A noise that arrives created is not created a second time.
  if (!mNoise->isCreated()) mNoise->create();
  if (mNormalMode == MaterialManager::NM_RTT) {
    if (!mNoise->createGPUNormalMapResources(manager)) {
      logMessage(mNoise->getName() + " doesn't support GPU Normal map generation");
    }
    return;
  }
  mNoise->removeGPUNormalMapResources(manager);
}

// Type 1 carries normals in each vertex, type 3 only position and texture coordinates.
int _SG_getVertexTypeFromNormalMode(const MaterialManager::NormalMode& normalMode) {
  return normalMode == MaterialManager::NM_VERTEX ? 1 : 3;
}

std::string _SG_getNormalModeString(const MaterialManager::NormalMode& normalMode) {
  return normalMode == MaterialManager::NM_VERTEX ? "Vertex" : "Rtt";
}

}  // namespace Module
}  // namespace Hydrax
