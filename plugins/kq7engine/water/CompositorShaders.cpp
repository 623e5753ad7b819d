// The underwater compositor's programs: a full-screen quad whose corners give the screen's
// texture coordinates and, with god rays, the far-plane point behind each pixel.
#include "CompositorShaders.h"

#include "MaterialManager.h"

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

std::string compositorVertexProgram(const HydraxComponent& components) {
  const bool godRays = has(components, HYDRAX_COMPONENT_UNDERWATER_GODRAYS);
  std::string s = kPrologue;
  s += "OGRE_UNIFORMS(\n";
  s += "uniform mat4 uWorldViewProj;\n";
  if (godRays) {
    s += "uniform vec3 uCorner0;\n";
    s += "uniform vec3 uCorner01;\n";
    s += "uniform vec3 uCorner02;\n";
  }
  s += ")\n";
  s += "MAIN_PARAMETERS\n";
  s += "IN(vec4 position, POSITION)\n";
  s += "OUT(vec3 iPosition, TEXCOORD0)\n";
  s += "OUT(vec2 iUV, TEXCOORD1)\n";
  s += "MAIN_DECLARATION\n{\n";
  s += "    gl_Position = mul(uWorldViewProj, position);\n";
  s += "    iPosition = position.xyz;\n";
  // The quad's corners snapped to +-1; v runs downwards on the screen.
  s += "    iPosition.xy = sign(iPosition.xy);\n";
  s += "    iUV = (vec2(iPosition.x, -iPosition.y) + 1.0) * 0.5;\n";
  if (godRays) s += "    iPosition = uCorner0 + uCorner01 * iUV.x + uCorner02 * iUV.y;\n";
  s += "}\n";
  return s;
}

std::string compositorFragmentProgram(const HydraxComponent& components) {
  const bool depth = has(components, HYDRAX_COMPONENT_DEPTH);
  const bool caustics = has(components, HYDRAX_COMPONENT_CAUSTICS);
  const bool godRays = has(components, HYDRAX_COMPONENT_UNDERWATER_GODRAYS);
  std::string s = kPrologue;
  s += "OGRE_UNIFORMS(\n";
  if (caustics) s += "uniform float uCausticsPower;\n";
  if (godRays) {
    s += "uniform vec3 uSunColor;\n";
    s += "uniform vec3 uLightDirection;\n";
    s += "uniform float uIntensity;\n";
    s += "uniform vec3 uHGg;\n";
    s += "uniform vec3 uCameraPos;\n";
  }
  if (depth) s += "uniform vec3 uWaterColor;\n";
  s += "uniform float uTime;\n";
  s += ")\n";
  s += "SAMPLER2D(uOriginalMap, 0);\n";
  s += "SAMPLER2D(uDistortMap, 1);\n";
  if (depth) s += "SAMPLER2D(uDepthMap, 2);\n";
  s += "MAIN_PARAMETERS\n";
  s += "IN(vec3 iPosition, TEXCOORD0)\n";
  s += "IN(vec2 iUV, TEXCOORD1)\n";
  s += "MAIN_DECLARATION\n{\n";
  s += "    vec2 distortUV = (texture2D(uDistortMap, vec2(iUV.x + uTime, iUV.y + uTime)).xy - 0.5) / 200.0;\n";
  // Less distortion near the camera and where the caustics are strong.
  if (depth) s += "    distortUV = distortUV * (1.0 - texture2D(uDepthMap, iUV).xy);\n";
  s += "    vec2 nUV = iUV + distortUV;\n";
  if (!depth) {
    s += "    vec4 colour = texture2D(uOriginalMap, nUV);\n";
  } else {
    s += "    vec2 depth = texture2D(uDepthMap, nUV).xy;\n";
    if (caustics) {
      s += "    vec4 colour = vec4(mix(uWaterColor, texture2D(uOriginalMap, nUV).xyz *\n"
           "                           (1.0 + depth.y * uCausticsPower * depth.x), depth.x), 1.0);\n";
    } else {
      s += "    vec4 colour = vec4(mix(uWaterColor, texture2D(uOriginalMap, nUV).xyz, texture2D(uDepthMap, nUV).r),\n"
           "                       1.0);\n";
    }
    if (godRays) {
      s += "    vec3 view = normalize(iPosition - uCameraPos);\n";
      s += "    float cosine = dot(view, -uLightDirection);\n";
      s += "    float den = inversesqrt(uHGg.y - uHGg.z * cosine);\n";
      s += "    float phase = uHGg.x * den * den * den;\n";
      s += "    colour.xyz += pow(1.0 - texture2D(uDepthMap, nUV).z * uSunColor, vec3(phase, phase, phase)) *\n"
           "                  uIntensity;\n";
    }
  }
  s += "    gl_FragColor = colour;\n";
  s += "}\n";
  return s;
}

}  // namespace Shaders
}  // namespace Hydrax
