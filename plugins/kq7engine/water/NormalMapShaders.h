// The source texts of the GPU normal map's two programs, in the engine's unified shader dialect:
// the FFT noise's (one height texture) and the Perlin noise's (two packs, the second sixteen times
// finer). Called by the noises when they make their normal-map material.
#pragma once

#include <string>

namespace Hydrax {
namespace Shaders {

// `texelFactor` turns scaled world units into texture coordinates: 1 / the height texture's side.
std::string normalMapVertexProgram(float texelFactor);
std::string fftNormalMapFragmentProgram(float texelFactor);
std::string perlinNormalMapFragmentProgram(float texelFactor);

}  // namespace Shaders
}  // namespace Hydrax
