// The depth programs: red holds how much water colour hides a point, falling with its depth under
// the water plane and with the length of the view ray under water; green the caustics there.
#include "DepthShaders.h"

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

bool caustics(const HydraxComponent& components) {
  return MaterialManager::_isComponent(components, HYDRAX_COMPONENT_CAUSTICS);
}

}  // namespace

std::string depthVertexProgram(const HydraxComponent& components, bool alphaTested) {
  const bool withCaustics = caustics(components);
  std::string s = kPrologue;
  s += "OGRE_UNIFORMS(\n";
  s += "uniform mat4 uWorld;\n";
  s += "uniform mat4 uWorldViewProj;\n";
  s += "uniform float uPlaneYPos;\n";
  s += "uniform float uPlanesError;\n";
  s += "uniform vec3 uCameraPos;\n";
  s += ")\n";
  s += "MAIN_PARAMETERS\n";
  s += "IN(vec4 position, POSITION)\n";
  if (alphaTested) s += "IN(vec2 uv, TEXCOORD0)\n";
  s += "OUT(float iPosition, TEXCOORD0)\n";
  s += "OUT(vec2 iDistance, TEXCOORD1)\n";
  if (alphaTested) s += "OUT(vec2 iUv, TEXCOORD2)\n";
  if (withCaustics) s += alphaTested ? "OUT(vec2 iUvWorld, TEXCOORD3)\n" : "OUT(vec2 iUvWorld, TEXCOORD2)\n";
  s += "MAIN_DECLARATION\n{\n";
  s += "    gl_Position = mul(uWorldViewProj, position);\n";
  if (alphaTested) s += "    iUv = uv;\n";
  s += "    vec3 wPos = mul(uWorld, position).xyz;\n";
  s += "    vec3 wCam = uCameraPos;\n";
  s += "    wPos.y = wPos.y - uPlaneYPos;\n";
  s += "    wCam.y = wCam.y - uPlaneYPos;\n";
  s += "    iPosition = wPos.y;\n";
  s += "    iDistance.x = distance(wPos, wCam);\n";
  s += "    iDistance.y = 1.0;\n";
  // Only the part of the view ray under the water counts.
  s += "    if (wCam.y > 0.0)\n    {\n";
  s += "        iDistance.x = iDistance.x * (1.0 - wCam.y / (wCam.y + abs(wPos.y)));\n";
  s += "    }\n";
  // Above the water, beyond the tolerance: no caustics.
  s += "    if (wPos.y > uPlanesError)\n    {\n";
  s += "        iDistance.x = iDistance.x * abs(wCam.y) / (abs(wCam.y) + wPos.y);\n";
  s += "        iDistance.y = 0.0;\n";
  s += "    }\n";
  if (withCaustics) s += "    iUvWorld = wPos.xz;\n";
  s += "}\n";
  return s;
}

std::string depthFragmentProgram(const HydraxComponent& components, bool alphaTested) {
  const bool withCaustics = caustics(components);
  std::string s = kPrologue;
  s += "OGRE_UNIFORMS(\n";
  s += "uniform float uDepthLimit;\n";
  s += "uniform float uDistLimit;\n";
  if (withCaustics) {
    s += "uniform float uCausticsScale;\n";
    s += "uniform float uCausticsEnd;\n";
  }
  s += ")\n";
  if (alphaTested) s += "SAMPLER2D(uAlpha, 0);\n";
  if (withCaustics) s += alphaTested ? "SAMPLER2D(uCaustics, 1);\n" : "SAMPLER2D(uCaustics, 0);\n";
  s += "MAIN_PARAMETERS\n";
  s += "IN(float iPosition, TEXCOORD0)\n";
  s += "IN(vec2 iDistance, TEXCOORD1)\n";
  if (alphaTested) s += "IN(vec2 iUv, TEXCOORD2)\n";
  if (withCaustics) s += alphaTested ? "IN(vec2 iUvWorld, TEXCOORD3)\n" : "IN(vec2 iUvWorld, TEXCOORD2)\n";
  s += "MAIN_DECLARATION\n{\n";
  if (alphaTested) {
    s += "    float alpha = texture2D(uAlpha, iUv).a;\n";
    s += "    if (alpha < 0.5)\n    {\n        discard;\n    }\n";
  }
  s += "    float pixelYDepth = saturate(1.0 + iPosition * uDepthLimit);\n";
  s += "    float pixelDepth = min(pixelYDepth, saturate(1.0 - iDistance.x * uDistLimit));\n";
  s += "    vec4 colour = vec4(pixelDepth, 0.0, 0.0, 0.0);\n";
  if (withCaustics) {
    s += "    colour.y = iDistance.y * saturate((pixelYDepth - uCausticsEnd) / (1.0 - uCausticsEnd)) *\n"
         "               texture2D(uCaustics, iUvWorld / uCausticsScale).x;\n";
  }
  s += "    gl_FragColor = colour;\n";
  s += "}\n";
  return s;
}

std::string depthTextureVertexProgram(const HydraxComponent& components) {
  const bool withCaustics = caustics(components);
  std::string s = kPrologue;
  s += "OGRE_UNIFORMS(\n";
  s += "uniform mat4 uWorld;\n";
  s += "uniform mat4 uWorldViewProj;\n";
  s += "uniform float uPlaneYPos;\n";
  s += ")\n";
  s += "MAIN_PARAMETERS\n";
  s += "IN(vec4 position, POSITION)\n";
  s += "IN(vec2 uv, TEXCOORD0)\n";
  s += "OUT(vec3 iPosition, TEXCOORD0)\n";
  if (withCaustics) s += "OUT(vec2 oUvWorld, TEXCOORD1)\n";
  s += "MAIN_DECLARATION\n{\n";
  s += "    gl_Position = mul(uWorldViewProj, position);\n";
  s += "    vec3 wPos = mul(uWorld, position).xyz;\n";
  s += "    iPosition.x = wPos.y - uPlaneYPos;\n";
  s += "    iPosition.yz = uv;\n";
  if (withCaustics) s += "    oUvWorld = wPos.xz;\n";
  s += "}\n";
  return s;
}

std::string depthTextureFragmentProgram(const HydraxComponent& components, const std::string& alphaChannel) {
  const bool withCaustics = caustics(components);
  std::string s = kPrologue;
  s += "OGRE_UNIFORMS(\n";
  s += "uniform float uDepthLimit;\n";
  if (withCaustics) {
    s += "uniform float uCausticsScale;\n";
    s += "uniform float uCausticsEnd;\n";
  }
  s += ")\n";
  s += "SAMPLER2D(uAlpha, 0);\n";
  if (withCaustics) s += "SAMPLER2D(uCaustics, 1);\n";
  s += "MAIN_PARAMETERS\n";
  s += "IN(vec3 iPosition, TEXCOORD0)\n";
  if (withCaustics) s += "IN(vec2 oUvWorld, TEXCOORD1)\n";
  s += "MAIN_DECLARATION\n{\n";
  s += "    float pixelYDepth = saturate(iPosition.x * uDepthLimit + 1.0);\n";
  s += "    vec4 colour = vec4(pixelYDepth, 0.0, 0.0, 0.0);\n";
  if (withCaustics) {
    s += "    colour.g = saturate(uCausticsEnd - pixelYDepth) * texture2D(uCaustics, oUvWorld / uCausticsScale).r;\n";
  }
  s += "    colour.a = texture2D(uAlpha, iPosition.yz)." + alphaChannel + "; \n";
  s += "    gl_FragColor = colour;\n";
  s += "}\n";
  return s;
}

std::string colourVertexProgram() {
  std::string s = kPrologue;
  s += "OGRE_UNIFORMS(\n";
  s += "uniform mat4 uWorldViewProj;\n";
  s += ")\n";
  s += "MAIN_PARAMETERS\n";
  s += "IN(vec4 position, POSITION)\n";
  s += "MAIN_DECLARATION\n{\n";
  s += "    gl_Position = mul(uWorldViewProj, position);\n";
  s += "}\n";
  return s;
}

std::string colourFragmentProgram() {
  std::string s = kPrologue;
  s += "OGRE_UNIFORMS(\n";
  s += "uniform vec4 uColour;\n";
  s += ")\n";
  s += "MAIN_PARAMETERS\n";
  s += "MAIN_DECLARATION\n{\n";
  s += "    gl_FragColor = uColour;\n";
  s += "}\n";
  return s;
}

}  // namespace Shaders
}  // namespace Hydrax
