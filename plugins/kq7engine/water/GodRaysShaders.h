// The source texts of the god rays' programs in the engine's unified shader dialect: the rays
// themselves, lit or, with object intersections, cut by the projector's depth map, and the pair
// that draws the scene's distance from the projector into that map. Called by the god-rays manager.
#pragma once

#include <string>

namespace Hydrax {
namespace Shaders {

std::string godRaysVertexProgram(bool objectIntersections);
std::string godRaysFragmentProgram(bool objectIntersections);
std::string godRaysDepthVertexProgram();
std::string godRaysDepthFragmentProgram();

}  // namespace Shaders
}  // namespace Hydrax
