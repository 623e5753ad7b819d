// The source texts of the depth programs that draw the scene into the water's depth target, for
// opaque objects, alpha-tested ones and cut-out textures, and the one-colour pair of the simple
// colour materials, in the engine's unified shader dialect. Called by the material manager.
#pragma once

#include <string>

#include "HydraxComponent.h"

namespace Hydrax {
namespace Shaders {

// Alpha-tested adds the uv input and the alpha texture at unit 0; caustics follow it.
std::string depthVertexProgram(const HydraxComponent& components, bool alphaTested);
std::string depthFragmentProgram(const HydraxComponent& components, bool alphaTested);
// The depth-texture pair for a surface cut out by one channel of its texture ("x" to "w" or "r"
// to "a"): the channel becomes the alpha that blends the depth into the target.
std::string depthTextureVertexProgram(const HydraxComponent& components);
std::string depthTextureFragmentProgram(const HydraxComponent& components, const std::string& alphaChannel);
// A program pair that draws one colour, for the simple colour materials.
std::string colourVertexProgram();
std::string colourFragmentProgram();

}  // namespace Shaders
}  // namespace Hydrax
