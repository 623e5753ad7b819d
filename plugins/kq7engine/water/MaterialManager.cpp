// The material manager's seam: it keeps what it was asked for and builds nothing yet.
#include "MaterialManager.h"

namespace Hydrax {

MaterialManager::MaterialManager(Hydrax* hydrax)
    : mCreated(false), mCompositorsEnable{false}, mComponents(HYDRAX_COMPONENTS_NONE), mNormalMode(NM_VERTEX),
      mHydrax(hydrax) {}

bool MaterialManager::createMaterials(const HydraxComponent& components, const NormalMode& normalMode) {
  mComponents = components;
  mNormalMode = normalMode;
  return true;
}

void MaterialManager::removeMaterials() {
  for (Ogre::MaterialPtr& material : mMaterials) material.reset();
  mCreated = false;
}

void MaterialManager::reload(const MaterialType&) {}

void MaterialManager::setCompositorEnable(const CompositorType& type, const bool& enable) {
  mCompositorsEnable[type] = enable;
}

void MaterialManager::addCompositor(Ogre::Viewport*) {}

void MaterialManager::removeCompositor(Ogre::Viewport*) {}

void MaterialManager::setGpuProgramParameter(const GpuProgram&, const MaterialType&, const std::string&, const float&) {
}

void MaterialManager::setGpuProgramParameter(const GpuProgram&, const MaterialType&, const std::string&,
                                             const Ogre::Vector2&) {}

void MaterialManager::setGpuProgramParameter(const GpuProgram&, const MaterialType&, const std::string&,
                                             const Ogre::Vector3&) {}

}  // namespace Hydrax
