// The source texts of the underwater compositor's programs, in the engine's unified shader
// dialect: the finished frame drawn again, distorted, tinted by depth, lit by caustics and rays.
// Called by the material manager.
#pragma once

#include <string>

#include "HydraxComponent.h"

namespace Hydrax {
namespace Shaders {

std::string compositorVertexProgram(const HydraxComponent& components);
std::string compositorFragmentProgram(const HydraxComponent& components);

}  // namespace Shaders
}  // namespace Hydrax
