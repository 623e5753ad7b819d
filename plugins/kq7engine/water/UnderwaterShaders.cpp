// The surface seen from below: refraction of what lies above, the underwater scene's reflection
// or the water colour, mixed by the Fresnel lookup, fogged towards the water colour, sun glitter.
#include "UnderwaterShaders.h"

#include "WaterShaderPieces.h"

namespace Hydrax {
namespace Shaders {

namespace {

// The view distance and the camera's depth, after the normal mode's own slot.
std::vector<std::string> underwaterVaryings(const MaterialManager::NormalMode& mode) {
  // Both programs take their list from here, since text() numbers the slots by position. The
  // distance lands in TEXCOORD2 with the render-target normal map and in TEXCOORD3 in the texture
  // and vertex modes, which add a varying of their own.
  std::vector<std::string> varyings = surfaceVaryings(mode);
  varyings.push_back("vec2 iDistance");
  return varyings;
}

}  // namespace

int underwaterReflectionUnit(const HydraxComponent& components, const MaterialManager::NormalMode& mode) {
  if (!has(components, HYDRAX_COMPONENT_UNDERWATER_REFLECTIONS)) return -1;
  // Units 0 and 1 hold the refraction and Fresnel maps. Unit 2 is the normal map except in vertex
  // mode, where the reflection moves down into it.
  return mode == MaterialManager::NM_VERTEX ? 2 : 3;
}

int underwaterDepthReflectionUnit(const HydraxComponent& components, const MaterialManager::NormalMode& mode) {
  const int reflection = underwaterReflectionUnit(components, mode);
  // The depth reflection only tints the reflection, so without a reflection map it has no unit
  // even when depth is on. In texture mode with both, the units are 3 and 4.
  if (reflection < 0 || !has(components, HYDRAX_COMPONENT_DEPTH)) return -1;
  return reflection + 1;
}

// The component set does not change this text; only the normal mode does.
std::string underwaterVertexProgram(const HydraxComponent&, const MaterialManager::NormalMode& mode) {
  Program p;
  p.uniforms =
      "uniform mat4 uWorldViewProj;\n"
      "uniform mat4 uWorldView;\n"
      "uniform mat4 uWorld;\n"
      "uniform vec3 uCameraPos;\n"
      "uniform float uFlip;\n";
  p.attributes = kPositionAttribute;
  if (mode == MaterialManager::NM_TEXTURE) p.attributes += "IN(vec2 uv, TEXCOORD0)\n";
  if (mode == MaterialManager::NM_VERTEX) p.attributes += "IN(vec3 normal, NORMAL)\n";
  p.varyings = underwaterVaryings(mode);
  p.body = kSurfacePosition;
  p.body += surfaceProjection(mode);
  p.body +=
      "    vec4 mwPos = mul(uWorldView, position);\n"
      "    iDistance.x = abs(mwPos.z);\n"
      "    iDistance.y = -mul(uWorld, vec4(uCameraPos, 1.0)).y;\n";
  return text(Stage::VERTEX, p);
}

std::string underwaterFragmentProgram(const HydraxComponent& components, const MaterialManager::NormalMode& mode) {
  const bool sun = has(components, HYDRAX_COMPONENT_SUN);
  const bool caustics = has(components, HYDRAX_COMPONENT_CAUSTICS);
  const int reflectionUnit = underwaterReflectionUnit(components, mode);
  const int depthReflectionUnit = underwaterDepthReflectionUnit(components, mode);
  const bool reflections = reflectionUnit >= 0;
  Program p;
  if (mode == MaterialManager::NM_TEXTURE) p.preamble = kExpand;
  p.uniforms = kSurfaceUniforms;
  p.uniforms +=
      "uniform float uDistLimit;\n"
      "uniform vec3 uWaterColor;\n";
  if (sun) {
    p.uniforms += kSunUniforms;
    p.uniforms += "uniform float uDepthLimit;\n";
  }
  if (caustics && reflections) p.uniforms += "uniform float uCausticsPower;\n";
  p.samplers = sampler("uRefractionMap", 0) + sampler("uFresnelMap", 1);
  if (mode != MaterialManager::NM_VERTEX) p.samplers += sampler("uNormalMap", 2);
  if (reflections) p.samplers += sampler("uReflectionMap", reflectionUnit);
  if (depthReflectionUnit >= 0) p.samplers += sampler("uDepthReflectionMap", depthReflectionUnit);
  p.varyings = underwaterVaryings(mode);
  std::string& s = p.body;
  // The pieces share local names, so their order is fixed: the distance piece declares
  // camToSurface and ProjectionCoord, the view piece normalizes, the normal piece gives
  // pixelNormal, and the Fresnel piece derives pixelNormalModified, which both map lookups then
  // read.
  s = kSurfaceDistance;
  s += kSurfaceView;
  s += surfaceNormal(mode, true);
  s += surfaceFresnel(mode, "0.0");
  s += kRefraction;
  s += reflections ? kReflection : "    vec3 reflection = uWaterColor;\n";
  if (depthReflectionUnit >= 0) {
    if (caustics) {
      // The local must be called depth, because kCausticsLight refers to it by that name. Its x
      // also weighs the mix below: 0 gives plain water colour, 1 the full reflection.
      s += "    vec2 depth = texture2D(uDepthReflectionMap, ProjectionCoord + pixelNormalModified).xy;\n";
      s += std::string("    reflection = reflection * ") + kCausticsLight + ";\n";
      s += "    reflection = mix(uWaterColor, reflection, depth.x);\n";
    } else {
      s += "    reflection = mix(uWaterColor, reflection,\n"
           "                     texture2D(uDepthReflectionMap, ProjectionCoord + pixelNormalModified).r);\n";
    }
  }
  s += "    vec4 colour = vec4(mix(refraction, reflection, fresnel), 1.0);\n";
  // Linear fog: with uDistLimit at 0.01, a point 30 units away keeps 0.7 of its colour, and from
  // 100 units on only the water colour is left.
  s += "    float distance = saturate(1.0 - iDistance.x * uDistLimit);\n";
  s += "    colour.xyz = mix(uWaterColor, colour.xyz, distance);\n";
  s += "    colour.xyz = mix(colour.xyz, uWaterColor, uGlobalTransparency);\n";
  if (sun) {
    s += "    vec3 reflected = normalize(reflect(camToSurface, pixelNormal));\n";
    s += kSurfaceToSun;
    // For a flat surface, reflecting the direction to the eye keeps x and z and flips y. Negating
    // the sun's x and z to match makes the dot product that of the line of sight with the sun's
    // direction, so the glitter peaks where one looks towards the sun.
    s += "    surfaceToSun.xz = -surfaceToSun.xz;\n";
    s += std::string("    vec3 sunlight = ") + kSunGlitter + ";\n";
    // Reuses the fog variable, so it must come after the fog mix. With uDepthLimit at 0.02, a
    // camera 10 units deep keeps 0.8 of the glitter, and at 50 none.
    s += "    distance = saturate(1.0 - iDistance.y * uDepthLimit);\n";
    s += "    colour.xyz += distance * sunlight * saturate(1.0 - additionalReflection);\n";
  }
  s += "    gl_FragColor = colour;\n";
  return text(Stage::FRAGMENT, p);
}

}  // namespace Shaders
}  // namespace Hydrax
