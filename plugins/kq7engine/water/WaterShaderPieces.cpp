// The water programs' frame and shared GLSL: what the surface seen from above and from below
// compute alike, the position and the caustics that every depth-reading program uses.
#include "WaterShaderPieces.h"

namespace Hydrax {
namespace Shaders {

namespace {

const char* const kClipPosition = "    gl_Position = mul(uWorldViewProj, position);\n";

// The define must stand before the include to have any effect on it, and the precision lines apply
// to OpenGL ES alone.
const char* const kPrologue =
    "#ifdef GL_ES\n"
    "    precision highp int;\n"
    "    precision highp float;\n"
    "#endif\n"
    "#define USE_OGRE_FROM_FUTURE\n"
    "#include <OgreUnifiedShader.h>\n";

}  // namespace

// Puts the parts in the order the dialect expects: helper functions, uniforms and samplers outside
// the main function, then its parameters, then the body. The uniform block is left out when empty.
std::string text(Stage stage, const Program& program) {
  std::string s = kPrologue;
  s += program.preamble;
  if (!program.uniforms.empty()) s += "OGRE_UNIFORMS(\n" + program.uniforms + ")\n";
  s += program.samplers;
  s += "MAIN_PARAMETERS\n";
  s += program.attributes;
  const char* const direction = stage == Stage::VERTEX ? "OUT(" : "IN(";
  // The slot is the place in the list, so the vertex and fragment programs of a pair must pass the
  // same varyings in the same order. "vec2 iDistance" in third place becomes IN(vec2 iDistance,
  // TEXCOORD2) in the fragment text.
  for (size_t slot = 0; slot < program.varyings.size(); slot++) {
    s += direction + program.varyings[slot] + ", TEXCOORD" + std::to_string(slot) + ")\n";
  }
  s += "MAIN_DECLARATION\n{\n";
  s += program.body;
  s += "}\n";
  return s;
}

bool has(const HydraxComponent& components, const HydraxComponent& wanted) {
  return MaterialManager::_isComponent(components, wanted);
}

std::string sampler(const std::string& name, int unit) {
  return "SAMPLER2D(" + name + ", " + std::to_string(unit) + ");\n";
}

const char* const kPositionAttribute = "IN(vec4 position, POSITION)\n";

// The body already uses uWorldViewProj but the uniforms are left empty, so the caller has to
// declare that matrix and append its own statements.
Program vertexProgram(const std::vector<std::string>& varyings) {
  Program p;
  p.attributes = kPositionAttribute;
  p.varyings = varyings;
  p.body = kClipPosition;
  return p;
}
// An expression, not a statement: the text around it must declare a local named depth and the
// uniform uCausticsPower. With depth (0.8, 0.5) and a power of 2 the light is multiplied by 1.8.
const char* const kCausticsLight = "(1.0 + depth.y * uCausticsPower * depth.x)";

// The render-target mode adds nothing, because its normal map is read at the projected screen
// coordinates.
std::vector<std::string> surfaceVaryings(const MaterialManager::NormalMode& mode) {
  std::vector<std::string> varyings = {"vec4 iPosition", "vec4 iUvProjection"};
  if (mode == MaterialManager::NM_TEXTURE) varyings.push_back("vec2 iUvNoise");
  if (mode == MaterialManager::NM_VERTEX) varyings.push_back("vec3 iNormal");
  return varyings;
}

const char* const kSurfacePosition = "    iPosition = position;\n";

// Needs uFlip declared, and the normal or uv attribute in the modes that copy it.
std::string surfaceProjection(const MaterialManager::NormalMode& mode) {
  std::string s = kClipPosition;
  // Maps clip coordinates from [-w, w] to [0, w], leaving the division by w to the fragment
  // program, where it stays correct across a triangle. With uFlip at 1, y = w maps to 0; at -1 it
  // maps to w.
  s += "    mat4 scalemat = mtxFromRows(vec4(0.5, 0.0, 0.0, 0.5), vec4(0.0, -0.5 * uFlip, 0.0, 0.5),\n"
       "                                vec4(0.0, 0.0, 0.5, 0.5), vec4(0.0, 0.0, 0.0, 1.0));\n";
  s += "    iUvProjection = mul(scalemat, gl_Position);\n";
  if (mode == MaterialManager::NM_VERTEX) s += "    iNormal = normalize(normal);\n";
  if (mode == MaterialManager::NM_TEXTURE) s += "    iUvNoise = uv;\n";
  return s;
}

// Turns a stored colour back into a direction: 0 becomes -1, 0.5 becomes 0 and 1 becomes 1.
// surfaceNormal calls it in texture mode, so such a program must have it as its preamble.
const char* const kExpand = "vec3 expand(vec3 v)\n{\n    return (v - 0.5) * 2.0;\n}\n";

const char* const kSurfaceUniforms =
    "uniform vec3 uEyePosition;\n"
    "uniform float uFullReflectionDistance;\n"
    "uniform float uGlobalTransparency;\n"
    "uniform float uNormalDistortion;\n";

const char* const kSunUniforms =
    "uniform vec3 uSunPosition;\n"
    "uniform float uSunStrength;\n"
    "uniform float uSunArea;\n"
    "uniform vec3 uSunColor;\n";

// additionalReflection is still the squared horizontal distance here, 25 for an offset of (3, 4).
const char* const kSurfaceDistance =
    "    vec2 ProjectionCoord = iUvProjection.xy / iUvProjection.w;\n"
    "    vec3 camToSurface = iPosition.xyz - uEyePosition;\n"
    "    float additionalReflection = camToSurface.x * camToSurface.x + camToSurface.z * camToSurface.z;\n";

// Must follow kSurfaceDistance. The limit is compared with a squared distance, so 10000 means full
// reflection at 100 units. From here on camToSurface is a unit vector pointing from the surface to
// the eye.
const char* const kSurfaceView =
    "    additionalReflection = additionalReflection / uFullReflectionDistance;\n"
    "    camToSurface = normalize(-camToSurface);\n";

std::string surfaceNormal(const MaterialManager::NormalMode& mode, bool fromBelow) {
  const std::string minus = fromBelow ? "-" : "";
  if (mode == MaterialManager::NM_TEXTURE) {
    // The map keeps the upward part in its third channel, so y and z are swapped: a sample of
    // (0.5, 0.5, 1) becomes (0, 1, 0), or (0, -1, 0) from below.
    return "    vec3 pixelNormal = texture2D(uNormalMap, iUvNoise).xyz;\n"
           "    pixelNormal = " + minus + "expand(vec3(pixelNormal.x, pixelNormal.z, pixelNormal.y));\n";
  }
  if (mode == MaterialManager::NM_VERTEX) return "    vec3 pixelNormal = " + minus + "iNormal;\n";
  const std::string fromMap = "2.0 * texture2D(uNormalMap, ProjectionCoord).xyz - 1.0";
  // The brackets make the minus cover the whole expression; without them a sample of 1 would give
  // -3 instead of -1.
  return "    vec3 pixelNormal = " + (fromBelow ? "-(" + fromMap + ")" : fromMap) + ";\n";
}

std::string surfaceFresnel(const MaterialManager::NormalMode& mode, const std::string& fresnelRow) {
  const char* const toEye = mode == MaterialManager::NM_VERTEX ? "-camToSurface" : "camToSurface";
  std::string s = "    vec2 pixelNormalModified = uNormalDistortion * vec2(pixelNormal.z, pixelNormal.x);\n";
  s += std::string("    float dotProduct = saturate(dot(") + toEye + ", pixelNormal));\n";
  s += "    float fresnel = texture2D(uFresnelMap, vec2(dotProduct, " + fresnelRow + ")).x;\n";
  // Distance is added and clamped before transparency is taken off, so even far water reflects at
  // most 1 - uGlobalTransparency. For example 0.3 + 0.5 - 0.1 gives 0.7.
  s += "    fresnel = saturate(fresnel + additionalReflection);\n";
  s += "    fresnel = saturate(fresnel - uGlobalTransparency);\n";
  return s;
}

// Reflection and refraction are shifted by the same ripple in opposite directions; both need
// pixelNormalModified from surfaceFresnel.
const char* const kReflection =
    "    vec3 reflection = texture2D(uReflectionMap, ProjectionCoord + pixelNormalModified).xyz;\n";
const char* const kRefraction =
    "    vec3 refraction = texture2D(uRefractionMap, ProjectionCoord - pixelNormalModified).xyz;\n";
// The sun is a position in the same space as iPosition, not a direction.
const char* const kSurfaceToSun = "    vec3 surfaceToSun = normalize(uSunPosition - iPosition.xyz);\n";
// Expects locals named reflected and surfaceToSun. The dot product is clamped first because pow is
// undefined for a negative base; a larger uSunArea narrows the highlight.
const char* const kSunGlitter = "uSunStrength * pow(saturate(dot(reflected, surfaceToSun)), uSunArea) * uSunColor";

}  // namespace Shaders
}  // namespace Hydrax
