// The source texts of the decal pass's two programs, in the engine's unified shader dialect, and
// their names. Called by the decals manager, which makes the pair once for every decal.
#pragma once

#include <string>

namespace Hydrax {
namespace Shaders {

constexpr const char* kDecalVertexProgram = "_Hydrax_Decal_VP";
constexpr const char* kDecalFragmentProgram = "_Hydrax_Decal_FP";

std::string decalVertexProgram();
std::string decalFragmentProgram();

}  // namespace Shaders
}  // namespace Hydrax
