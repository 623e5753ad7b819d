// The water surface's programs: projective reflection and refraction mixed by a Fresnel lookup,
// with the depth, sun, foam, smoothing and caustics terms of the components asked for.
#include "WaterShaders.h"

#include "WaterShaderPieces.h"

namespace Hydrax {
namespace Shaders {

namespace {

// The foam, laid on in world units, takes the slot after the normal mode's own.
std::vector<std::string> waterVaryings(const HydraxComponent& components, const MaterialManager::NormalMode& mode) {
  // Both programs take their list from here, so the foam's slot moves in step on the two sides
  // when the mode adds a varying of its own.
  std::vector<std::string> varyings = surfaceVaryings(mode);
  if (has(components, HYDRAX_COMPONENT_FOAM)) varyings.push_back("vec4 iWorldPosition");
  return varyings;
}

}  // namespace

// Units 0 to 2 hold the reflection, refraction and Fresnel maps, and 3 the normal map except in
// NM_VERTEX, which has none. The depth map takes the next free unit: 3 in NM_VERTEX, otherwise 4.
int depthMapUnit(const HydraxComponent& components, const MaterialManager::NormalMode& mode) {
  if (!has(components, HYDRAX_COMPONENT_DEPTH)) return -1;
  return mode == MaterialManager::NM_VERTEX ? 3 : 4;
}

// The foam map follows the depth map, or takes its place when depth is off. In NM_TEXTURE that
// gives 5 with depth and 4 without; in NM_VERTEX, 4 and 3.
int foamMapUnit(const HydraxComponent& components, const MaterialManager::NormalMode& mode) {
  if (!has(components, HYDRAX_COMPONENT_FOAM)) return -1;
  const int depthUnit = mode == MaterialManager::NM_VERTEX ? 3 : 4;
  return has(components, HYDRAX_COMPONENT_DEPTH) ? depthUnit + 1 : depthUnit;
}

std::string waterVertexProgram(const HydraxComponent& components, const MaterialManager::NormalMode& mode) {
  const bool foam = has(components, HYDRAX_COMPONENT_FOAM);
  Program p;
  if (foam) p.uniforms += "uniform mat4 uWorld;\n";
  p.uniforms += "uniform mat4 uWorldViewProj;\n";
  p.uniforms += "uniform float uFlip;\n";
  p.attributes = kPositionAttribute;
  // NM_RTT falls in the second branch: like NM_VERTEX, it takes a vertex normal and no texture
  // coordinates.
  p.attributes += mode == MaterialManager::NM_TEXTURE ? "IN(vec2 uv, TEXCOORD0)\n" : "IN(vec3 normal, NORMAL)\n";
  p.varyings = waterVaryings(components, mode);
  p.body = kSurfacePosition;
  if (foam) p.body += "    iWorldPosition = mul(uWorld, position);\n";
  p.body += surfaceProjection(mode);
  return text(Stage::VERTEX, p);
}

std::string waterFragmentProgram(const HydraxComponent& components, const MaterialManager::NormalMode& mode) {
  const bool sun = has(components, HYDRAX_COMPONENT_SUN);
  const bool foam = has(components, HYDRAX_COMPONENT_FOAM);
  const bool depth = has(components, HYDRAX_COMPONENT_DEPTH);
  const bool smooth = has(components, HYDRAX_COMPONENT_SMOOTH);
  const bool caustics = has(components, HYDRAX_COMPONENT_CAUSTICS);
  Program p;
  if (mode == MaterialManager::NM_TEXTURE) p.preamble = kExpand;
  p.uniforms = kSurfaceUniforms;
  if (depth) p.uniforms += "uniform vec3 uWaterColor;\n";
  if (smooth) p.uniforms += "uniform float uSmoothPower;\n";
  if (sun) p.uniforms += kSunUniforms;
  if (foam) {
    p.uniforms +=
        "uniform float uFoamRange;\n"
        "uniform float uFoamMaxDistance;\n"
        "uniform float uFoamScale;\n"
        "uniform float uFoamStart;\n"
        "uniform float uFoamTransparency;\n";
  }
  if (caustics) p.uniforms += "uniform float uCausticsPower;\n";
  p.samplers = sampler("uReflectionMap", 0) + sampler("uRefractionMap", 1) + sampler("uFresnelMap", 2);
  if (mode != MaterialManager::NM_VERTEX) p.samplers += sampler("uNormalMap", 3);
  if (depth) p.samplers += sampler("uDepthMap", depthMapUnit(components, mode));
  if (foam) p.samplers += sampler("uFoamMap", foamMapUnit(components, mode));
  p.varyings = waterVaryings(components, mode);
  std::string& s = p.body;
  s = kSurfaceDistance;
  // This must stand between the two pieces: additionalReflection still holds the squared distance
  // here, and kSurfaceView overwrites it. The foam thus fades with the square: a squared distance
  // of 2500 against a uFoamMaxDistance of 10000 leaves 0.75.
  if (foam) s += "    float foamVisibility = 1.0 - saturate(additionalReflection / uFoamMaxDistance);\n";
  s += kSurfaceView;
  s += surfaceNormal(mode, false);
  s += surfaceFresnel(mode, "0.5");
  s += kReflection;
  s += kRefraction;
  if (depth) {
    if (caustics) {
      s += "    vec2 depth = texture2D(uDepthMap, ProjectionCoord - pixelNormalModified).xy;\n";
      // The brightening comes before the mix with uWaterColor, so the water colour covers the
      // caustics as well where depth.x is low.
      s += std::string("    refraction = refraction * ") + kCausticsLight + ";\n";
    } else {
      // Green is replaced by 0 and depth stays a vec2, so the mix below reads depth.x in both
      // cases.
      s += "    vec2 depth = vec2(texture2D(uDepthMap, ProjectionCoord - pixelNormalModified).r, 0.0);\n";
    }
    // A red of 1 keeps the refraction as it is; 0 gives uWaterColor alone.
    s += "    refraction = mix(uWaterColor, refraction, depth.x);\n";
  }
  s += "    vec4 colour = vec4(mix(refraction, reflection, fresnel), 1.0);\n";
  if (sun) {
    // camToSurface points to the eye, while reflect wants the incoming ray, hence the minus sign.
    s += "    vec3 reflected = normalize(reflect(-camToSurface, pixelNormal));\n";
    s += kSurfaceToSun;
    s += std::string("    colour.xyz += ") + kSunGlitter + ";\n";
  }
  if (foam) {
    // Foam grows with the height of the object-space position. A height of 2, a range of 4 and a
    // visibility of 0.5 give an hmap of 0.25; with uFoamStart at 0.2, 0.05 is left to scale by
    // uFoamTransparency. Heights below the start saturate to 0 and get no foam. It is mixed in
    // after the sun, so it whitens the glitter too.
    s +=
        "    float hmap = iPosition.y / uFoamRange * foamVisibility;\n"
        "    vec2 foamTex = iWorldPosition.xz * uFoamScale + pixelNormalModified;\n"
        "    float foam = texture2D(uFoamMap, foamTex).r;\n"
        "    float foamTransparency = saturate(hmap - uFoamStart) * uFoamTransparency;\n"
        "    colour.xyz = mix(colour.xyz, vec3_splat(1.0), foamTransparency * foam);\n";
  }
  if (smooth) {
    // This runs last so that sun and foam fade out together with the rest. Both lookups use the
    // undistorted ProjectionCoord. A depth red of 1 shows the plain refraction; 0.9 with a
    // uSmoothPower of 5 shows half of each.
    s += "    colour.xyz = mix(texture2D(uRefractionMap, ProjectionCoord).xyz, colour.xyz,\n"
         "                     saturate((1.0 - texture2D(uDepthMap, ProjectionCoord).r) * uSmoothPower));\n";
  }
  s += "    gl_FragColor = colour;\n";
  return text(Stage::FRAGMENT, p);
}

}  // namespace Shaders
}  // namespace Hydrax
