// The source texts of the depth programs that draw the scene into the water's depth target, for
// opaque objects and for alpha-tested ones, in the engine's unified shader dialect. Called by the
// material manager.
#pragma once

#include <string>

#include "HydraxComponent.h"

namespace Hydrax {
namespace Shaders {

// Alpha-tested adds the uv input and the alpha texture at unit 0; caustics follow it.
std::string depthVertexProgram(const HydraxComponent& components, bool alphaTested);
std::string depthFragmentProgram(const HydraxComponent& components, bool alphaTested);

}  // namespace Shaders
}  // namespace Hydrax
