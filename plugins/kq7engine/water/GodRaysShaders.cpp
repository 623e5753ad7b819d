// The god rays' programs. A lit ray adds a tenth of blue to the water's depth map, the channel the
// underwater compositor turns into light; the depth pair writes the distance from the projector
// over its far clip distance into red, which the rays compare their own distance with.
#include "GodRaysShaders.h"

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

// Blue whether or not the caustics hold green: the compositor reads the rays from blue only.
const char* const kLitRay = "vec4(0.0, 0.0, 0.1, 1.0)";

const char* const kDistance = "saturate(length(iPosition - uLightPosition) / uLightFarClipDistance)";

}  // namespace

std::string godRaysVertexProgram(bool objectIntersections) {
  std::string s = kPrologue;
  s += "OGRE_UNIFORMS(\n";
  s += "uniform mat4 uWorldViewProj;\n";
  if (objectIntersections) {
    s += "uniform mat4 uWorld;\n";
    s += "uniform mat4 uTexViewProj;\n";
  }
  s += ")\n";
  s += "MAIN_PARAMETERS\n";
  s += "IN(vec4 position, POSITION)\n";
  if (objectIntersections) {
    s += "OUT(vec3 iPosition, TEXCOORD0)\n";
    s += "OUT(vec4 iProjUV, TEXCOORD1)\n";
  }
  s += "MAIN_DECLARATION\n{\n";
  s += "    gl_Position = mul(uWorldViewProj, position);\n";
  if (objectIntersections) {
    s += "    vec4 wPos = mul(uWorld, position);\n";
    s += "    iPosition = wPos.xyz;\n";
    s += "    iProjUV = mul(uTexViewProj, wPos);\n";
  }
  s += "}\n";
  return s;
}

std::string godRaysFragmentProgram(bool objectIntersections) {
  std::string s = kPrologue;
  if (objectIntersections) {
    s += "SAMPLER2D(uDepthMap, 0);\n";
    s += "OGRE_UNIFORMS(\n";
    s += "uniform vec3 uLightPosition;\n";
    s += "uniform float uLightFarClipDistance;\n";
    s += ")\n";
  }
  s += "MAIN_PARAMETERS\n";
  if (objectIntersections) {
    s += "IN(vec3 iPosition, TEXCOORD0)\n";
    s += "IN(vec4 iProjUV, TEXCOORD1)\n";
  }
  s += "MAIN_DECLARATION\n{\n";
  if (objectIntersections) {
    s += "    vec4 nProjUV = iProjUV / iProjUV.w;\n";
    s += "    float Depth = texture2D(uDepthMap, nProjUV.xy).x;\n";
    // Strictly nearer: a ray as far as the surface stored for its texel stays lit.
    s += std::string("    if (Depth < ") + kDistance + ")\n    {\n";
    s += "        gl_FragColor = vec4(0.0, 0.0, 0.0, 1.0);\n";
    s += "    }\n    else\n    {\n";
    s += std::string("        gl_FragColor = ") + kLitRay + ";\n";
    s += "    }\n";
  } else {
    s += std::string("    gl_FragColor = ") + kLitRay + ";\n";
  }
  s += "}\n";
  return s;
}

std::string godRaysDepthVertexProgram() {
  std::string s = kPrologue;
  s += "OGRE_UNIFORMS(\n";
  s += "uniform mat4 uWorldViewProj;\n";
  s += "uniform mat4 uWorld;\n";
  s += ")\n";
  s += "MAIN_PARAMETERS\n";
  s += "IN(vec4 position, POSITION)\n";
  s += "OUT(vec3 iPosition, TEXCOORD0)\n";
  s += "MAIN_DECLARATION\n{\n";
  s += "    gl_Position = mul(uWorldViewProj, position);\n";
  s += "    vec4 wPos = mul(uWorld, position);\n";
  s += "    iPosition = wPos.xyz;\n";
  s += "}\n";
  return s;
}

std::string godRaysDepthFragmentProgram() {
  std::string s = kPrologue;
  s += "OGRE_UNIFORMS(\n";
  s += "uniform vec3 uLightPosition;\n";
  s += "uniform float uLightFarClipDistance;\n";
  s += ")\n";
  s += "MAIN_PARAMETERS\n";
  s += "IN(vec3 iPosition, TEXCOORD0)\n";
  s += "MAIN_DECLARATION\n{\n";
  s += std::string("    float depth = ") + kDistance + ";\n";
  s += "    gl_FragColor = vec4(depth, 0.0, 0.0, 0.0);\n";
  s += "}\n";
  return s;
}

}  // namespace Shaders
}  // namespace Hydrax
