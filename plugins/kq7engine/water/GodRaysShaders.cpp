// The god rays' programs. A lit ray adds a tenth of blue to the water's depth map, the channel the
// underwater compositor turns into light; the depth pair writes the distance from the projector
// over its far clip distance into red, which the rays compare their own distance with.
#include "GodRaysShaders.h"

#include "WaterShaderPieces.h"

namespace Hydrax {
namespace Shaders {

namespace {

// Blue whether or not the caustics hold green: the compositor reads the rays from blue only.
const char* const kLitRay = "vec4(0.0, 0.0, 0.1, 1.0)";

const char* const kLightUniforms =
    "uniform vec3 uLightPosition;\n"
    "uniform float uLightFarClipDistance;\n";
const char* const kDistance = "saturate(length(iPosition - uLightPosition) / uLightFarClipDistance)";
const char* const kWorldPosition =
    "    vec4 wPos = mul(uWorld, position);\n"
    "    iPosition = wPos.xyz;\n";

std::vector<std::string> raysVaryings(bool objectIntersections) {
  if (!objectIntersections) return {};
  return {"vec3 iPosition", "vec4 iProjUV"};
}

const std::vector<std::string> kDepthVaryings = {"vec3 iPosition"};

}  // namespace

std::string godRaysVertexProgram(bool objectIntersections) {
  Program p = vertexProgram(raysVaryings(objectIntersections));
  p.uniforms = "uniform mat4 uWorldViewProj;\n";
  if (objectIntersections) {
    p.uniforms +=
        "uniform mat4 uWorld;\n"
        "uniform mat4 uTexViewProj;\n";
    p.body += kWorldPosition;
    p.body += "    iProjUV = mul(uTexViewProj, wPos);\n";
  }
  return text(Stage::VERTEX, p);
}

std::string godRaysFragmentProgram(bool objectIntersections) {
  Program p;
  p.varyings = raysVaryings(objectIntersections);
  if (!objectIntersections) {
    p.body = std::string("    gl_FragColor = ") + kLitRay + ";\n";
    return text(Stage::FRAGMENT, p);
  }
  p.preamble = sampler("uDepthMap", 0);
  p.uniforms = kLightUniforms;
  std::string& s = p.body;
  s = "    vec4 nProjUV = iProjUV / iProjUV.w;\n";
  s += "    float Depth = texture2D(uDepthMap, nProjUV.xy).x;\n";
  // Strictly nearer: a ray as far as the surface stored for its texel stays lit.
  s += std::string("    if (Depth < ") + kDistance + ")\n    {\n";
  s += "        gl_FragColor = vec4(0.0, 0.0, 0.0, 1.0);\n";
  s += "    }\n    else\n    {\n";
  s += std::string("        gl_FragColor = ") + kLitRay + ";\n";
  s += "    }\n";
  return text(Stage::FRAGMENT, p);
}

std::string godRaysDepthVertexProgram() {
  Program p = vertexProgram(kDepthVaryings);
  p.uniforms =
      "uniform mat4 uWorldViewProj;\n"
      "uniform mat4 uWorld;\n";
  p.body += kWorldPosition;
  return text(Stage::VERTEX, p);
}

std::string godRaysDepthFragmentProgram() {
  Program p;
  p.uniforms = kLightUniforms;
  p.varyings = kDepthVaryings;
  p.body = std::string("    float depth = ") + kDistance + ";\n";
  p.body += "    gl_FragColor = vec4(depth, 0.0, 0.0, 0.0);\n";
  return text(Stage::FRAGMENT, p);
}

}  // namespace Shaders
}  // namespace Hydrax
