// The surface seen from below: refraction of what lies above, the underwater scene's reflection
// or the water colour, mixed by the Fresnel lookup, fogged towards the water colour, sun glitter.
#include "UnderwaterShaders.h"

namespace Hydrax {
namespace Shaders {

namespace {

const char* const kPrologue =
    "#ifdef GL_ES\n"
    "    precision highp int;\n"
    "    precision highp float;\n"
    "#endif\n"
    "#define USE_OGRE_FROM_FUTURE\n"
    "#include <OgreUnifiedShader.h>\n";

bool has(const HydraxComponent& components, const HydraxComponent& wanted) {
  return MaterialManager::_isComponent(components, wanted);
}

const char* distanceSlot(const MaterialManager::NormalMode& mode) {
  return mode == MaterialManager::NM_RTT ? "TEXCOORD2" : "TEXCOORD3";
}

}  // namespace

int underwaterReflectionUnit(const HydraxComponent& components, const MaterialManager::NormalMode& mode) {
  if (!has(components, HYDRAX_COMPONENT_UNDERWATER_REFLECTIONS)) return -1;
  return mode == MaterialManager::NM_VERTEX ? 2 : 3;
}

int underwaterDepthReflectionUnit(const HydraxComponent& components, const MaterialManager::NormalMode& mode) {
  const int reflection = underwaterReflectionUnit(components, mode);
  if (reflection < 0 || !has(components, HYDRAX_COMPONENT_DEPTH)) return -1;
  return reflection + 1;
}

std::string underwaterVertexProgram(const HydraxComponent&, const MaterialManager::NormalMode& mode) {
  std::string s = kPrologue;
  s += "OGRE_UNIFORMS(\n";
  s += "uniform mat4 uWorldViewProj;\n";
  s += "uniform mat4 uWorldView;\n";
  s += "uniform mat4 uWorld;\n";
  s += "uniform vec3 uCameraPos;\n";
  s += "uniform float uFlip;\n";
  s += ")\n";
  s += "MAIN_PARAMETERS\n";
  s += "IN(vec4 position, POSITION)\n";
  if (mode == MaterialManager::NM_TEXTURE) s += "IN(vec2 uv, TEXCOORD0)\n";
  if (mode == MaterialManager::NM_VERTEX) s += "IN(vec3 normal, NORMAL)\n";
  s += "OUT(vec4 iPosition, TEXCOORD0)\n";
  s += "OUT(vec4 iUvProjection, TEXCOORD1)\n";
  if (mode == MaterialManager::NM_TEXTURE) s += "OUT(vec2 iUvNoise, TEXCOORD2)\n";
  if (mode == MaterialManager::NM_VERTEX) s += "OUT(vec3 iNormal, TEXCOORD2)\n";
  s += std::string("OUT(vec2 iDistance, ") + distanceSlot(mode) + ")\n";
  s += "MAIN_DECLARATION\n{\n";
  s += "    iPosition = position;\n";
  s += "    gl_Position = mul(uWorldViewProj, position);\n";
  s += "    mat4 scalemat = mtxFromRows(vec4(0.5, 0.0, 0.0, 0.5), vec4(0.0, -0.5 * uFlip, 0.0, 0.5),\n"
       "                                vec4(0.0, 0.0, 0.5, 0.5), vec4(0.0, 0.0, 0.0, 1.0));\n";
  s += "    iUvProjection = mul(scalemat, gl_Position);\n";
  if (mode == MaterialManager::NM_VERTEX) s += "    iNormal = normalize(normal);\n";
  if (mode == MaterialManager::NM_TEXTURE) s += "    iUvNoise = uv;\n";
  s += "    vec4 mwPos = mul(uWorldView, position);\n";
  s += "    iDistance.x = abs(mwPos.z);\n";
  s += "    iDistance.y = -mul(uWorld, vec4(uCameraPos, 1.0)).y;\n";
  s += "}\n";
  return s;
}

std::string underwaterFragmentProgram(const HydraxComponent& components, const MaterialManager::NormalMode& mode) {
  const bool sun = has(components, HYDRAX_COMPONENT_SUN);
  const bool caustics = has(components, HYDRAX_COMPONENT_CAUSTICS);
  const int reflectionUnit = underwaterReflectionUnit(components, mode);
  const int depthReflectionUnit = underwaterDepthReflectionUnit(components, mode);
  const bool reflections = reflectionUnit >= 0;
  std::string s = kPrologue;
  if (mode == MaterialManager::NM_TEXTURE) s += "vec3 expand(vec3 v)\n{\n    return (v - 0.5) * 2.0;\n}\n";
  s += "OGRE_UNIFORMS(\n";
  s += "uniform vec3 uEyePosition;\n";
  s += "uniform float uFullReflectionDistance;\n";
  s += "uniform float uGlobalTransparency;\n";
  s += "uniform float uNormalDistortion;\n";
  s += "uniform float uDistLimit;\n";
  s += "uniform vec3 uWaterColor;\n";
  if (sun) {
    s += "uniform vec3 uSunPosition;\n";
    s += "uniform float uSunStrength;\n";
    s += "uniform float uSunArea;\n";
    s += "uniform vec3 uSunColor;\n";
    s += "uniform float uDepthLimit;\n";
  }
  if (caustics && reflections) s += "uniform float uCausticsPower;\n";
  s += ")\n";
  s += "SAMPLER2D(uRefractionMap, 0);\n";
  s += "SAMPLER2D(uFresnelMap, 1);\n";
  if (mode != MaterialManager::NM_VERTEX) s += "SAMPLER2D(uNormalMap, 2);\n";
  if (reflections) s += "SAMPLER2D(uReflectionMap, " + std::to_string(reflectionUnit) + ");\n";
  if (depthReflectionUnit >= 0) s += "SAMPLER2D(uDepthReflectionMap, " + std::to_string(depthReflectionUnit) + ");\n";
  s += "MAIN_PARAMETERS\n";
  s += "IN(vec4 iPosition, TEXCOORD0)\n";
  s += "IN(vec4 iUvProjection, TEXCOORD1)\n";
  if (mode == MaterialManager::NM_TEXTURE) s += "IN(vec2 iUvNoise, TEXCOORD2)\n";
  if (mode == MaterialManager::NM_VERTEX) s += "IN(vec3 iNormal, TEXCOORD2)\n";
  s += std::string("IN(vec2 iDistance, ") + distanceSlot(mode) + ")\n";
  s += "MAIN_DECLARATION\n{\n";
  s += "    vec2 ProjectionCoord = iUvProjection.xy / iUvProjection.w;\n";
  s += "    vec3 camToSurface = iPosition.xyz - uEyePosition;\n";
  s += "    float additionalReflection = (camToSurface.x * camToSurface.x + camToSurface.z * camToSurface.z) /\n"
       "                                 uFullReflectionDistance;\n";
  s += "    camToSurface = normalize(-camToSurface);\n";
  if (mode == MaterialManager::NM_TEXTURE) {
    s += "    vec3 pixelNormal = texture2D(uNormalMap, iUvNoise).xyz;\n";
    s += "    pixelNormal = -expand(vec3(pixelNormal.x, pixelNormal.z, pixelNormal.y));\n";
  } else if (mode == MaterialManager::NM_VERTEX) {
    s += "    vec3 pixelNormal = -iNormal;\n";
  } else {
    s += "    vec3 pixelNormal = -(2.0 * texture2D(uNormalMap, ProjectionCoord).xyz - 1.0);\n";
  }
  s += "    vec2 pixelNormalModified = uNormalDistortion * vec2(pixelNormal.z, pixelNormal.x);\n";
  s += mode == MaterialManager::NM_VERTEX ? "    float dotProduct = saturate(dot(-camToSurface, pixelNormal));\n"
                                          : "    float dotProduct = saturate(dot(camToSurface, pixelNormal));\n";
  s += "    float fresnel = texture2D(uFresnelMap, vec2(dotProduct, 0.0)).x;\n";
  s += "    fresnel = saturate(fresnel + additionalReflection);\n";
  s += "    fresnel = saturate(fresnel - uGlobalTransparency);\n";
  s += "    vec3 refraction = texture2D(uRefractionMap, ProjectionCoord - pixelNormalModified).xyz;\n";
  if (reflections) {
    s += "    vec3 reflection = texture2D(uReflectionMap, ProjectionCoord + pixelNormalModified).xyz;\n";
  } else {
    s += "    vec3 reflection = uWaterColor;\n";
  }
  if (depthReflectionUnit >= 0) {
    if (caustics) {
      s += "    vec2 depth = texture2D(uDepthReflectionMap, ProjectionCoord + pixelNormalModified).xy;\n";
      s += "    reflection = reflection * (1.0 + depth.y * uCausticsPower * depth.x);\n";
      s += "    reflection = mix(uWaterColor, reflection, depth.x);\n";
    } else {
      s += "    reflection = mix(uWaterColor, reflection,\n"
           "                     texture2D(uDepthReflectionMap, ProjectionCoord + pixelNormalModified).r);\n";
    }
  }
  s += "    vec4 colour = vec4(mix(refraction, reflection, fresnel), 1.0);\n";
  s += "    float distance = saturate(1.0 - iDistance.x * uDistLimit);\n";
  s += "    colour.xyz = mix(uWaterColor, colour.xyz, distance);\n";
  s += "    colour.xyz = mix(colour.xyz, uWaterColor, uGlobalTransparency);\n";
  if (sun) {
    s += "    vec3 reflected = normalize(reflect(camToSurface, pixelNormal));\n";
    s += "    vec3 surfaceToSun = normalize(uSunPosition - iPosition.xyz);\n";
    s += "    surfaceToSun.xz = -surfaceToSun.xz;\n";
    s += "    vec3 sunlight = uSunStrength * pow(saturate(dot(reflected, surfaceToSun)), uSunArea) * uSunColor;\n";
    s += "    distance = saturate(1.0 - iDistance.y * uDepthLimit);\n";
    s += "    colour.xyz += distance * sunlight * saturate(1.0 - additionalReflection);\n";
  }
  s += "    gl_FragColor = colour;\n";
  s += "}\n";
  return s;
}

}  // namespace Shaders
}  // namespace Hydrax
