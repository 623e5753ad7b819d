// The GPU normal map's programs: the vertex program hands the fragment program the object-space
// position, the height textures' coordinates, the scale and the camera; the fragment program takes
// four heights around the pixel, a step that grows with distance and at grazing angles, and
// writes the normal of their two diagonals as a colour.
#include "NormalMapShaders.h"

#include <sstream>

#include "WaterShaderPieces.h"

namespace Hydrax {
namespace Shaders {

namespace {

const std::vector<std::string> kVaryings = {"vec3 iPosition", "vec4 iUV", "float iScale", "vec3 iCameraPosition",
                                            "vec3 iCameraToPixel"};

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
  Program p;
  p.uniforms =
      "uniform float uStrength;\n"
      "uniform vec3 uLODParameters;\n";
  p.samplers = samplers;
  p.varyings = kVaryings;
  std::string& s = p.body;
  s = "    float distance = length(iCameraToPixel);\n";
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
  return text(Stage::FRAGMENT, p);
}

}  // namespace

std::string normalMapVertexProgram(float texelFactor) {
  Program p = vertexProgram(kVaryings);
  p.uniforms =
      "uniform mat4 uWorldViewProj;\n"
      "uniform mat4 uWorld;\n"
      "uniform vec3 uCameraPos;\n"
      "uniform float uScale;\n";
  p.body += "    iPosition = position.xyz;\n";
  p.body += "    vec2 scaled = uScale * mul(uWorld, position).xz * " + literal(texelFactor) + ";\n";
  p.body +=
      "    iUV = vec4(scaled, 16.0 * scaled);\n"
      "    iScale = uScale;\n"
      "    iCameraPosition = uCameraPos;\n"
      "    iCameraToPixel = position.xyz - uCameraPos;\n";
  return text(Stage::VERTEX, p);
}

std::string fftNormalMapFragmentProgram(float texelFactor) {
  return fragmentProgram(texelFactor, sampler("uFFT", 0), "texture2D(uFFT, iUV.xy + @).x");
}

std::string perlinNormalMapFragmentProgram(float texelFactor) {
  return fragmentProgram(texelFactor, sampler("uNoise0", 0) + sampler("uNoise1", 1),
                         "texture2D(uNoise0, iUV.xy + @).x + texture2D(uNoise1, iUV.zw + 16.0 * (@)).x");
}

}  // namespace Shaders
}  // namespace Hydrax
