// The water surface's programs: projective reflection and refraction mixed by a Fresnel lookup,
// with the depth, sun, foam, smoothing and caustics terms of the components asked for.
#include "WaterShaders.h"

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

}  // namespace

int depthMapUnit(const HydraxComponent& components, const MaterialManager::NormalMode& mode) {
  if (!has(components, HYDRAX_COMPONENT_DEPTH)) return -1;
  return mode == MaterialManager::NM_VERTEX ? 3 : 4;
}

int foamMapUnit(const HydraxComponent& components, const MaterialManager::NormalMode& mode) {
  if (!has(components, HYDRAX_COMPONENT_FOAM)) return -1;
  const int depthUnit = mode == MaterialManager::NM_VERTEX ? 3 : 4;
  return has(components, HYDRAX_COMPONENT_DEPTH) ? depthUnit + 1 : depthUnit;
}

std::string waterVertexProgram(const HydraxComponent& components, const MaterialManager::NormalMode& mode) {
  const bool foam = has(components, HYDRAX_COMPONENT_FOAM);
  std::string s = kPrologue;
  s += "OGRE_UNIFORMS(\n";
  if (foam) s += "uniform mat4 uWorld;\n";
  s += "uniform mat4 uWorldViewProj;\n";
  s += "uniform float uFlip;\n";
  s += ")\n";
  s += "MAIN_PARAMETERS\n";
  s += "IN(vec4 position, POSITION)\n";
  if (mode == MaterialManager::NM_TEXTURE) {
    s += "IN(vec2 uv, TEXCOORD0)\n";
  } else {
    s += "IN(vec3 normal, NORMAL)\n";
  }
  s += "OUT(vec4 iPosition, TEXCOORD0)\n";
  s += "OUT(vec4 iUvProjection, TEXCOORD1)\n";
  if (mode == MaterialManager::NM_TEXTURE) s += "OUT(vec2 iUvNoise, TEXCOORD2)\n";
  if (mode == MaterialManager::NM_VERTEX) s += "OUT(vec3 iNormal, TEXCOORD2)\n";
  if (foam) s += mode == MaterialManager::NM_RTT ? "OUT(vec4 iWorldPosition, TEXCOORD2)\n" : "OUT(vec4 iWorldPosition, TEXCOORD3)\n";
  s += "MAIN_DECLARATION\n{\n";
  s += "    iPosition = position;\n";
  if (foam) s += "    iWorldPosition = mul(uWorld, position);\n";
  s += "    gl_Position = mul(uWorldViewProj, position);\n";
  s += "    mat4 scalemat = mtxFromRows(vec4(0.5, 0.0, 0.0, 0.5), vec4(0.0, -0.5 * uFlip, 0.0, 0.5),\n"
       "                                vec4(0.0, 0.0, 0.5, 0.5), vec4(0.0, 0.0, 0.0, 1.0));\n";
  s += "    iUvProjection = mul(scalemat, gl_Position);\n";
  if (mode == MaterialManager::NM_VERTEX) s += "    iNormal = normalize(normal);\n";
  if (mode == MaterialManager::NM_TEXTURE) s += "    iUvNoise = uv;\n";
  s += "}\n";
  return s;
}

std::string waterFragmentProgram(const HydraxComponent& components, const MaterialManager::NormalMode& mode) {
  const bool sun = has(components, HYDRAX_COMPONENT_SUN);
  const bool foam = has(components, HYDRAX_COMPONENT_FOAM);
  const bool depth = has(components, HYDRAX_COMPONENT_DEPTH);
  const bool smooth = has(components, HYDRAX_COMPONENT_SMOOTH);
  const bool caustics = has(components, HYDRAX_COMPONENT_CAUSTICS);
  std::string s = kPrologue;
  if (mode == MaterialManager::NM_TEXTURE) s += "vec3 expand(vec3 v)\n{\n    return (v - 0.5) * 2.0;\n}\n";
  s += "OGRE_UNIFORMS(\n";
  s += "uniform vec3 uEyePosition;\n";
  s += "uniform float uFullReflectionDistance;\n";
  s += "uniform float uGlobalTransparency;\n";
  s += "uniform float uNormalDistortion;\n";
  if (depth) s += "uniform vec3 uWaterColor;\n";
  if (smooth) s += "uniform float uSmoothPower;\n";
  if (sun) {
    s += "uniform vec3 uSunPosition;\n";
    s += "uniform float uSunStrength;\n";
    s += "uniform float uSunArea;\n";
    s += "uniform vec3 uSunColor;\n";
  }
  if (foam) {
    s += "uniform float uFoamRange;\n";
    s += "uniform float uFoamMaxDistance;\n";
    s += "uniform float uFoamScale;\n";
    s += "uniform float uFoamStart;\n";
    s += "uniform float uFoamTransparency;\n";
  }
  if (caustics) s += "uniform float uCausticsPower;\n";
  s += ")\n";
  s += "SAMPLER2D(uReflectionMap, 0);\n";
  s += "SAMPLER2D(uRefractionMap, 1);\n";
  s += "SAMPLER2D(uFresnelMap, 2);\n";
  if (mode != MaterialManager::NM_VERTEX) s += "SAMPLER2D(uNormalMap, 3);\n";
  if (depth) s += "SAMPLER2D(uDepthMap, " + std::to_string(depthMapUnit(components, mode)) + ");\n";
  if (foam) s += "SAMPLER2D(uFoamMap, " + std::to_string(foamMapUnit(components, mode)) + ");\n";
  s += "MAIN_PARAMETERS\n";
  s += "IN(vec4 iPosition, TEXCOORD0)\n";
  s += "IN(vec4 iUvProjection, TEXCOORD1)\n";
  if (mode == MaterialManager::NM_TEXTURE) s += "IN(vec2 iUvNoise, TEXCOORD2)\n";
  if (mode == MaterialManager::NM_VERTEX) s += "IN(vec3 iNormal, TEXCOORD2)\n";
  if (foam) s += mode == MaterialManager::NM_RTT ? "IN(vec4 iWorldPosition, TEXCOORD2)\n" : "IN(vec4 iWorldPosition, TEXCOORD3)\n";
  s += "MAIN_DECLARATION\n{\n";
  s += "    vec2 ProjectionCoord = iUvProjection.xy / iUvProjection.w;\n";
  s += "    vec3 camToSurface = iPosition.xyz - uEyePosition;\n";
  s += "    float additionalReflection = camToSurface.x * camToSurface.x + camToSurface.z * camToSurface.z;\n";
  if (foam) s += "    float foamVisibility = 1.0 - saturate(additionalReflection / uFoamMaxDistance);\n";
  s += "    additionalReflection = additionalReflection / uFullReflectionDistance;\n";
  s += "    camToSurface = normalize(-camToSurface);\n";
  if (mode == MaterialManager::NM_TEXTURE) {
    s += "    vec3 pixelNormal = texture2D(uNormalMap, iUvNoise).xyz;\n";
    s += "    pixelNormal = expand(vec3(pixelNormal.x, pixelNormal.z, pixelNormal.y));\n";
  } else if (mode == MaterialManager::NM_VERTEX) {
    s += "    vec3 pixelNormal = iNormal;\n";
  } else {
    s += "    vec3 pixelNormal = 2.0 * texture2D(uNormalMap, ProjectionCoord).xyz - 1.0;\n";
  }
  s += "    vec2 pixelNormalModified = uNormalDistortion * vec2(pixelNormal.z, pixelNormal.x);\n";
  s += mode == MaterialManager::NM_VERTEX ? "    float dotProduct = saturate(dot(-camToSurface, pixelNormal));\n"
                                          : "    float dotProduct = saturate(dot(camToSurface, pixelNormal));\n";
  s += "    float fresnel = texture2D(uFresnelMap, vec2(dotProduct, 0.5)).x;\n";
  s += "    fresnel = saturate(fresnel + additionalReflection);\n";
  s += "    fresnel = saturate(fresnel - uGlobalTransparency);\n";
  s += "    vec3 reflection = texture2D(uReflectionMap, ProjectionCoord + pixelNormalModified).xyz;\n";
  s += "    vec3 refraction = texture2D(uRefractionMap, ProjectionCoord - pixelNormalModified).xyz;\n";
  if (depth) {
    if (caustics) {
      s += "    vec2 depth = texture2D(uDepthMap, ProjectionCoord - pixelNormalModified).xy;\n";
      s += "    refraction = refraction * (1.0 + depth.y * uCausticsPower * depth.x);\n";
    } else {
      s += "    vec2 depth = vec2(texture2D(uDepthMap, ProjectionCoord - pixelNormalModified).r, 0.0);\n";
    }
    s += "    refraction = mix(uWaterColor, refraction, depth.x);\n";
  }
  s += "    vec4 colour = vec4(mix(refraction, reflection, fresnel), 1.0);\n";
  if (sun) {
    s += "    vec3 reflected = normalize(reflect(-camToSurface, pixelNormal));\n";
    s += "    vec3 surfaceToSun = normalize(uSunPosition - iPosition.xyz);\n";
    s += "    colour.xyz += uSunStrength * pow(saturate(dot(reflected, surfaceToSun)), uSunArea) * uSunColor;\n";
  }
  if (foam) {
    s += "    float hmap = iPosition.y / uFoamRange * foamVisibility;\n";
    s += "    vec2 foamTex = iWorldPosition.xz * uFoamScale + pixelNormalModified;\n";
    s += "    float foam = texture2D(uFoamMap, foamTex).r;\n";
    s += "    float foamTransparency = saturate(hmap - uFoamStart) * uFoamTransparency;\n";
    s += "    colour.xyz = mix(colour.xyz, vec3_splat(1.0), foamTransparency * foam);\n";
  }
  if (smooth) {
    s += "    colour.xyz = mix(texture2D(uRefractionMap, ProjectionCoord).xyz, colour.xyz,\n"
         "                     saturate((1.0 - texture2D(uDepthMap, ProjectionCoord).r) * uSmoothPower));\n";
  }
  s += "    gl_FragColor = colour;\n";
  s += "}\n";
  return s;
}

}  // namespace Shaders
}  // namespace Hydrax
