// The decal pass's programs: the vertex program carries the surface point into the projector's
// image space, the fragment program samples the decal there and fades it by the transparency.
#include "DecalShaders.h"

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

}  // namespace

std::string decalVertexProgram() {
  std::string s = kPrologue;
  s += "OGRE_UNIFORMS(\n";
  s += "uniform mat4 uWorldViewProj;\n";
  s += "uniform mat4 uWorld;\n";
  s += "uniform mat4 uTextureViewProj;\n";
  s += ")\n";
  s += "MAIN_PARAMETERS\n";
  s += "IN(vec4 position, POSITION)\n";
  s += "OUT(vec4 iUvProjection, TEXCOORD0)\n";
  s += "MAIN_DECLARATION\n{\n";
  // The same expression as the water's own pass, so that both give the surface the same depth.
  s += "    gl_Position = mul(uWorldViewProj, position);\n";
  s += "    iUvProjection = mul(uTextureViewProj, mul(uWorld, position));\n";
  s += "}\n";
  return s;
}

std::string decalFragmentProgram() {
  std::string s = kPrologue;
  s += "OGRE_UNIFORMS(\n";
  s += "uniform float uTransparency;\n";
  s += ")\n";
  s += "SAMPLER2D(uDecalMap, 0);\n";
  s += "MAIN_PARAMETERS\n";
  s += "IN(vec4 iUvProjection, TEXCOORD0)\n";
  s += "MAIN_DECLARATION\n{\n";
  s += "    vec2 uv = iUvProjection.xy / iUvProjection.w;\n";
  // The projector covers its window only: outside it the clamped texture's border would smear
  // over the whole surface.
  s += "    vec2 inside = step(vec2(0.0, 0.0), uv) * step(uv, vec2(1.0, 1.0));\n";
  s += "    vec4 decal = texture2D(uDecalMap, uv);\n";
  s += "    gl_FragColor = vec4(decal.xyz, decal.w * uTransparency * inside.x * inside.y);\n";
  s += "}\n";
  return s;
}

}  // namespace Shaders
}  // namespace Hydrax
