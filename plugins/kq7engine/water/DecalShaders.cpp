// The decal pass's programs: the vertex program carries the surface point into the projector's
// image space, the fragment program samples the decal there and fades it by the transparency.
#include "DecalShaders.h"

#include "WaterShaderPieces.h"

namespace Hydrax {
namespace Shaders {

namespace {

const std::vector<std::string> kVaryings = {"vec4 iUvProjection"};

}  // namespace

std::string decalVertexProgram() {
  // The same clip position as the water's own pass, so that both give the surface the same depth.
  Program p = vertexProgram(kVaryings);
  p.uniforms =
      "uniform mat4 uWorldViewProj;\n"
      "uniform mat4 uWorld;\n"
      "uniform mat4 uTextureViewProj;\n";
  p.body += "    iUvProjection = mul(uTextureViewProj, mul(uWorld, position));\n";
  return text(Stage::VERTEX, p);
}

std::string decalFragmentProgram() {
  Program p;
  p.uniforms = "uniform float uTransparency;\n";
  p.samplers = sampler("uDecalMap", 0);
  p.varyings = kVaryings;
  // The projector covers its window only: outside it the clamped texture's border would smear
  // over the whole surface.
  p.body =
      "    vec2 uv = iUvProjection.xy / iUvProjection.w;\n"
      "    vec2 inside = step(vec2(0.0, 0.0), uv) * step(uv, vec2(1.0, 1.0));\n"
      "    vec4 decal = texture2D(uDecalMap, uv);\n"
      "    gl_FragColor = vec4(decal.xyz, decal.w * uTransparency * inside.x * inside.y);\n";
  return text(Stage::FRAGMENT, p);
}

}  // namespace Shaders
}  // namespace Hydrax
