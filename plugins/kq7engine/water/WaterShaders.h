// The source texts of the water surface's two programs, in the engine's unified shader dialect,
// written for a component set and a normal mode. Called by the material manager.
#pragma once

#include <string>

#include "HydraxComponent.h"
#include "MaterialManager.h"

namespace Hydrax {
namespace Shaders {

std::string waterVertexProgram(const HydraxComponent& components, const MaterialManager::NormalMode& mode);
std::string waterFragmentProgram(const HydraxComponent& components, const MaterialManager::NormalMode& mode);
// The texture units of the water material's optional maps: -1 when the map is not used.
int depthMapUnit(const HydraxComponent& components, const MaterialManager::NormalMode& mode);
int foamMapUnit(const HydraxComponent& components, const MaterialManager::NormalMode& mode);

}  // namespace Shaders
}  // namespace Hydrax
