// The underwater compositor's programs: a full-screen quad whose corners give the screen's
// texture coordinates and, with god rays, the far-plane point behind each pixel.
#include "CompositorShaders.h"

#include "WaterShaderPieces.h"

namespace Hydrax {
namespace Shaders {

namespace {

// Builds the source text of two matching programs, adding uniforms, samplers and steps according
// to the components that are on. Both use this one list of varyings, which keeps their interface
// equal. With god rays the vertex program puts a far-plane point into iPosition, and the fragment
// program takes its view direction from it, so both must be built from the same components.
// Caustics and rays reach the colour only together with depth, because they are mixed in the depth
// branch.
const std::vector<std::string> kVaryings = {"vec3 iPosition", "vec2 iUV"};

}  // namespace

std::string compositorVertexProgram(const HydraxComponent& components) {
  const bool godRays = has(components, HYDRAX_COMPONENT_UNDERWATER_GODRAYS);
  Program p = vertexProgram(kVaryings);
  p.uniforms = "uniform mat4 uWorldViewProj;\n";
  if (godRays) {
    p.uniforms +=
        "uniform vec3 uCorner0;\n"
        "uniform vec3 uCorner01;\n"
        "uniform vec3 uCorner02;\n";
  }
  // The quad's corners snapped to +-1; v runs downwards on the screen.
  p.body +=
      "    iPosition = position.xyz;\n"
      "    iPosition.xy = sign(iPosition.xy);\n"
      "    iUV = (vec2(iPosition.x, -iPosition.y) + 1.0) * 0.5;\n";
  // Must follow the iUV line, which still needs the snapped corner in iPosition. At iUV (0, 0) the
  // result is uCorner0; at (1, 1) both edge vectors are added to it.
  if (godRays) p.body += "    iPosition = uCorner0 + uCorner01 * iUV.x + uCorner02 * iUV.y;\n";
  return text(Stage::VERTEX, p);
}

std::string compositorFragmentProgram(const HydraxComponent& components) {
  const bool depth = has(components, HYDRAX_COMPONENT_DEPTH);
  const bool caustics = has(components, HYDRAX_COMPONENT_CAUSTICS);
  const bool godRays = has(components, HYDRAX_COMPONENT_UNDERWATER_GODRAYS);
  Program p;
  if (caustics) p.uniforms += "uniform float uCausticsPower;\n";
  if (godRays) {
    p.uniforms +=
        "uniform vec3 uSunColor;\n"
        "uniform vec3 uLightDirection;\n"
        "uniform float uIntensity;\n"
        "uniform vec3 uHGg;\n"
        "uniform vec3 uCameraPos;\n";
  }
  if (depth) p.uniforms += "uniform vec3 uWaterColor;\n";
  p.uniforms += "uniform float uTime;\n";
  p.samplers = sampler("uOriginalMap", 0) + sampler("uDistortMap", 1);
  // Unit 2 is declared only with depth, so whatever binds the textures has to follow the same
  // condition.
  if (depth) p.samplers += sampler("uDepthMap", 2);
  p.varyings = kVaryings;
  std::string& s = p.body;
  // A texel of 0.5 means no shift; the extremes 0 and 1 give -0.0025 and 0.0025 of the screen.
  // Adding uTime to both coordinates makes the pattern drift.
  s = "    vec2 distortUV = (texture2D(uDistortMap, vec2(iUV.x + uTime, iUV.y + uTime)).xy - 0.5) / 200.0;\n";
  // Less distortion near the camera and where the caustics are strong.
  if (depth) s += "    distortUV = distortUV * (1.0 - texture2D(uDepthMap, iUV).xy);\n";
  s += "    vec2 nUV = iUV + distortUV;\n";
  if (!depth) {
    s += "    vec4 colour = texture2D(uOriginalMap, nUV);\n";
  } else {
    s += "    vec2 depth = texture2D(uDepthMap, nUV).xy;\n";
    // A depth.x of 1 keeps the lit scene and 0 gives pure water colour.
    if (caustics) {
      s += std::string("    vec4 colour = vec4(mix(uWaterColor, texture2D(uOriginalMap, nUV).xyz *\n"
                       "                           ") + kCausticsLight + ", depth.x), 1.0);\n";
    } else {
      s += "    vec4 colour = vec4(mix(uWaterColor, texture2D(uOriginalMap, nUV).xyz, texture2D(uDepthMap, nUV).r),\n"
           "                       1.0);\n";
    }
    if (godRays) {
      // The cosine is 1 when looking straight against the light. The phase equals uHGg.x divided
      // by the 1.5th power of (uHGg.y - uHGg.z * cosine), computed as the cube of an inverse
      // square root.
      s +=
          "    vec3 view = normalize(iPosition - uCameraPos);\n"
          "    float cosine = dot(view, -uLightDirection);\n"
          "    float den = inversesqrt(uHGg.y - uHGg.z * cosine);\n"
          "    float phase = uHGg.x * den * den * den;\n"
          "    colour.xyz += pow(1.0 - texture2D(uDepthMap, nUV).z * uSunColor, vec3(phase, phase, phase)) *\n"
          "                  uIntensity;\n";
    }
  }
  s += "    gl_FragColor = colour;\n";
  return text(Stage::FRAGMENT, p);
}

}  // namespace Shaders
}  // namespace Hydrax
