// The source texts of the programs of the water surface seen from below, in the engine's unified
// shader dialect, for a component set and a normal mode. Called by the material manager.
#pragma once

#include <string>

#include "HydraxComponent.h"
#include "MaterialManager.h"

namespace Hydrax {
namespace Shaders {

std::string underwaterVertexProgram(const HydraxComponent& components, const MaterialManager::NormalMode& mode);
std::string underwaterFragmentProgram(const HydraxComponent& components, const MaterialManager::NormalMode& mode);
// The units of the underwater material's reflection maps: -1 when the map is not used.
int underwaterReflectionUnit(const HydraxComponent& components, const MaterialManager::NormalMode& mode);
int underwaterDepthReflectionUnit(const HydraxComponent& components, const MaterialManager::NormalMode& mode);

}  // namespace Shaders
}  // namespace Hydrax
