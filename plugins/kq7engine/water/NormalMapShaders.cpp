// The GPU normal map's programs: the vertex program hands the fragment program the object-space
// position, the height textures' coordinates, the scale and the camera; the fragment program takes
// four heights around the pixel, a step that grows with distance and at grazing angles, and
// writes the normal of their two diagonals as a colour.
#include "NormalMapShaders.h"

#include <sstream>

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

// A float literal GLSL reads back exactly (1 / a power of two has few digits).
std::string literal(float value) {
  std::ostringstream text;
  text.precision(9);
  text << std::showpoint << value;
  return text.str();
}

// The fragment program around its height lookup: `height` is an expression of the offset `o`.
std::string fragmentProgram(float texelFactor, const std::string& samplers, const std::string& height) {
  const std::string factor = literal(texelFactor);
  std::string s = kPrologue;
  s += "OGRE_UNIFORMS(\n";
  s += "uniform float uStrength;\n";
  s += "uniform vec3 uLODParameters;\n";
  s += ")\n";
  s += samplers;
  s += "MAIN_PARAMETERS\n";
  s += "IN(vec3 iPosition, TEXCOORD0)\n";
  s += "IN(vec4 iUV, TEXCOORD1)\n";
  s += "IN(float iScale, TEXCOORD2)\n";
  s += "IN(vec3 iCameraPosition, TEXCOORD3)\n";
  s += "IN(vec3 iCameraToPixel, TEXCOORD4)\n";
  s += "MAIN_DECLARATION\n{\n";
  s += "    float distance = length(iCameraToPixel);\n";
  s += "    float attenuation = saturate(distance / uLODParameters.z);\n";
  s += "    float d = (uLODParameters.x + (uLODParameters.y - uLODParameters.x) * attenuation) * iScale;\n";
  s += "    d = d / abs(normalize(iCameraToPixel).y);\n";
  s += "    vec2 dx = vec2(d * " + factor + ", 0.0);\n";
  s += "    vec2 dy = vec2(0.0, d * " + factor + ");\n";
  s += "    float relief = uStrength * (1.0 - attenuation);\n";
  auto at = [&height](const std::string& o) {
    std::string expression = height;
    for (size_t k = expression.find('@'); k != std::string::npos; k = expression.find('@', k + o.size())) {
      expression.replace(k, 1, o);
    }
    return "(" + expression + ") * relief";
  };
  s += "    vec3 right = vec3(iPosition.x + d, " + at("dx") + ", iPosition.z);\n";
  s += "    vec3 left = vec3(iPosition.x - d, " + at("-dx") + ", iPosition.z);\n";
  s += "    vec3 front = vec3(iPosition.x, " + at("dy") + ", iPosition.z + d);\n";
  s += "    vec3 back = vec3(iPosition.x, " + at("-dy") + ", iPosition.z - d);\n";
  s += "    vec3 normal = normalize(cross(right - left, front - back));\n";
  s += "    gl_FragColor = vec4(saturate(1.0 - (0.5 + 0.5 * normal)), 1.0);\n";
  s += "}\n";
  return s;
}

}  // namespace

std::string normalMapVertexProgram(float texelFactor) {
  std::string s = kPrologue;
  s += "OGRE_UNIFORMS(\n";
  s += "uniform mat4 uWorldViewProj;\n";
  s += "uniform mat4 uWorld;\n";
  s += "uniform vec3 uCameraPos;\n";
  s += "uniform float uScale;\n";
  s += ")\n";
  s += "MAIN_PARAMETERS\n";
  s += "IN(vec4 position, POSITION)\n";
  s += "OUT(vec3 iPosition, TEXCOORD0)\n";
  s += "OUT(vec4 iUV, TEXCOORD1)\n";
  s += "OUT(float iScale, TEXCOORD2)\n";
  s += "OUT(vec3 iCameraPosition, TEXCOORD3)\n";
  s += "OUT(vec3 iCameraToPixel, TEXCOORD4)\n";
  s += "MAIN_DECLARATION\n{\n";
  s += "    gl_Position = mul(uWorldViewProj, position);\n";
  s += "    iPosition = position.xyz;\n";
  s += "    vec2 scaled = uScale * mul(uWorld, position).xz * " + literal(texelFactor) + ";\n";
  s += "    iUV = vec4(scaled, 16.0 * scaled);\n";
  s += "    iScale = uScale;\n";
  s += "    iCameraPosition = uCameraPos;\n";
  s += "    iCameraToPixel = position.xyz - uCameraPos;\n";
  s += "}\n";
  return s;
}

std::string fftNormalMapFragmentProgram(float texelFactor) {
  return fragmentProgram(texelFactor, "SAMPLER2D(uFFT, 0);\n", "texture2D(uFFT, iUV.xy + @).x");
}

std::string perlinNormalMapFragmentProgram(float texelFactor) {
  return fragmentProgram(texelFactor, "SAMPLER2D(uNoise0, 0);\nSAMPLER2D(uNoise1, 1);\n",
                         "texture2D(uNoise0, iUV.xy + @).x + texture2D(uNoise1, iUV.zw + 16.0 * (@)).x");
}

}  // namespace Shaders
}  // namespace Hydrax
