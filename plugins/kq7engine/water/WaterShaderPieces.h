// The pieces the water's programs are assembled from, in the engine's unified shader dialect: the
// frame every program shares and the GLSL that more than one program uses. Called by *Shaders.cpp.
#pragma once

#include <string>
#include <vector>

#include "HydraxComponent.h"
#include "MaterialManager.h"

namespace Hydrax {
namespace Shaders {

// One program's parts; the frame writes them in the order the dialect wants.
struct Program {
  std::string preamble;   // before the uniform block: helper functions, or declarations kept there
  std::string uniforms;   // "uniform ...;" lines; none leaves the uniform block out
  std::string samplers;
  std::string attributes;  // the vertex program's inputs
  // What the vertex program writes and the fragment program reads, in TEXCOORD order from 0: a
  // pair that builds one list cannot disagree on a slot.
  std::vector<std::string> varyings;
  std::string body;  // the statements of main
};

enum class Stage { VERTEX, FRAGMENT };

std::string text(Stage stage, const Program& program);

bool has(const HydraxComponent& components, const HydraxComponent& wanted);
std::string sampler(const std::string& name, int unit);

extern const char* const kPositionAttribute;
// A vertex program that takes the object-space position and starts by putting it in clip space.
Program vertexProgram(const std::vector<std::string>& varyings);
// How much brighter the caustics make a point: `depth` holds the depth map's red and green.
extern const char* const kCausticsLight;

// The water surface, seen from above (the water's programs) or from below (the underwater ones).
// The varyings up to the normal mode's own; a program's next one takes the following slot.
std::vector<std::string> surfaceVaryings(const MaterialManager::NormalMode& mode);
extern const char* const kSurfacePosition;
// Clip position, projective coordinates and the normal mode's own varying.
std::string surfaceProjection(const MaterialManager::NormalMode& mode);
extern const char* const kExpand;
extern const char* const kSurfaceUniforms;
extern const char* const kSunUniforms;
// The squared horizontal distance from the eye in `additionalReflection`; kSurfaceView turns it
// into the reflection added with distance and `camToSurface` into the direction to the eye.
extern const char* const kSurfaceDistance;
extern const char* const kSurfaceView;
// `pixelNormal` as the normal mode gives it; from below it points down.
std::string surfaceNormal(const MaterialManager::NormalMode& mode, bool fromBelow);
// The distortion of the lookups and the Fresnel factor, read from row `fresnelRow` of its map.
std::string surfaceFresnel(const MaterialManager::NormalMode& mode, const std::string& fresnelRow);
extern const char* const kReflection;
extern const char* const kRefraction;
extern const char* const kSurfaceToSun;
extern const char* const kSunGlitter;

}  // namespace Shaders
}  // namespace Hydrax
