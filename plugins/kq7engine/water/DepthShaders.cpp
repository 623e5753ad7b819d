// The depth programs: red holds how much water colour hides a point, falling with its depth under
// the water plane and with the length of the view ray under water; green the caustics there.
#include "DepthShaders.h"

#include "WaterShaderPieces.h"

namespace Hydrax {
namespace Shaders {

namespace {

bool caustics(const HydraxComponent& components) { return has(components, HYDRAX_COMPONENT_CAUSTICS); }

// Both vertex programs assign this to their uniforms rather than append it, so it has to come
// before the uniforms they add with +=.
const char* const kDepthTargetUniforms =
    "uniform mat4 uWorld;\n"
    "uniform mat4 uWorldViewProj;\n"
    "uniform float uPlaneYPos;\n";
const char* const kWorldPosition = "    vec3 wPos = mul(uWorld, position).xyz;\n";
const char* const kCausticsUniforms =
    "uniform float uCausticsScale;\n"
    "uniform float uCausticsEnd;\n";

// The caustics texture laid on the world's ground plane at `uv`.
std::string causticsAt(const std::string& uv) { return "texture2D(uCaustics, " + uv + " / uCausticsScale)"; }

// The vertex and the fragment program both take their varyings from here, so a pair has to be
// built with equal arguments or its interfaces no longer match. iPosition is the height over the
// water plane, negative below it; iDistance.x is the length of the ray under water, iDistance.y a
// 0 or 1 switch for the caustics.
std::vector<std::string> depthVaryings(const HydraxComponent& components, bool alphaTested) {
  std::vector<std::string> varyings = {"float iPosition", "vec2 iDistance"};
  if (alphaTested) varyings.push_back("vec2 iUv");
  if (caustics(components)) varyings.push_back("vec2 iUvWorld");
  return varyings;
}

// iPosition packs the height over the plane in x and the alpha texture's coordinates in y and z,
// so no separate uv varying is needed.
std::vector<std::string> depthTextureVaryings(const HydraxComponent& components) {
  std::vector<std::string> varyings = {"vec3 iPosition"};
  if (caustics(components)) varyings.push_back("vec2 oUvWorld");
  return varyings;
}

}  // namespace

std::string depthVertexProgram(const HydraxComponent& components, bool alphaTested) {
  Program p = vertexProgram(depthVaryings(components, alphaTested));
  p.uniforms = kDepthTargetUniforms;
  p.uniforms += "uniform float uPlanesError;\n";
  p.uniforms += "uniform vec3 uCameraPos;\n";
  if (alphaTested) p.attributes += "IN(vec2 uv, TEXCOORD0)\n";
  std::string& s = p.body;
  if (alphaTested) s += "    iUv = uv;\n";
  s += kWorldPosition;
  // Both heights are made relative to the plane before the tests against 0 below. With the camera
  // 6 above and the point 2 below, the ray is scaled by 1 - 6 / (6 + 2) = 0.25: a quarter of it
  // runs under water. With the camera 6 below and the point 2 above, the second test scales it by
  // 6 / (6 + 2) = 0.75.
  s +=
      "    vec3 wCam = uCameraPos;\n"
      "    wPos.y = wPos.y - uPlaneYPos;\n"
      "    wCam.y = wCam.y - uPlaneYPos;\n"
      "    iPosition = wPos.y;\n"
      "    iDistance.x = distance(wPos, wCam);\n"
      "    iDistance.y = 1.0;\n";
  // Only the part of the view ray under the water counts.
  s +=
      "    if (wCam.y > 0.0)\n    {\n"
      "        iDistance.x = iDistance.x * (1.0 - wCam.y / (wCam.y + abs(wPos.y)));\n"
      "    }\n";
  // Above the water, beyond the tolerance: no caustics.
  s +=
      "    if (wPos.y > uPlanesError)\n    {\n"
      "        iDistance.x = iDistance.x * abs(wCam.y) / (abs(wCam.y) + wPos.y);\n"
      "        iDistance.y = 0.0;\n"
      "    }\n";
  // Shifting wPos.y above leaves x and z untouched, so these are still world coordinates.
  if (caustics(components)) s += "    iUvWorld = wPos.xz;\n";
  return text(Stage::VERTEX, p);
}

std::string depthFragmentProgram(const HydraxComponent& components, bool alphaTested) {
  const bool withCaustics = caustics(components);
  Program p;
  p.uniforms =
      "uniform float uDepthLimit;\n"
      "uniform float uDistLimit;\n";
  if (withCaustics) p.uniforms += kCausticsUniforms;
  if (alphaTested) p.samplers = sampler("uAlpha", 0);
  // The caustics take unit 0 unless the alpha texture is there; the material's texture units have
  // to follow the same order.
  if (withCaustics) p.samplers += sampler("uCaustics", alphaTested ? 1 : 0);
  p.varyings = depthVaryings(components, alphaTested);
  std::string& s = p.body;
  if (alphaTested) {
    s += "    float alpha = texture2D(uAlpha, iUv).a;\n";
    s += "    if (alpha < 0.5)\n    {\n        discard;\n    }\n";
  }
  // With uDepthLimit 0.1, a point 4 under the plane gives 0.6, one 10 or more under it gives 0,
  // and one at or over the plane 1.
  s += "    float pixelYDepth = saturate(1.0 + iPosition * uDepthLimit);\n";
  // The stronger hiding wins: with uDistLimit 0.1, a ray of 7 under water gives 0.3, which
  // replaces the 0.6 of a shallow point.
  s += "    float pixelDepth = min(pixelYDepth, saturate(1.0 - iDistance.x * uDistLimit));\n";
  s += "    vec4 colour = vec4(pixelDepth, 0.0, 0.0, 0.0);\n";
  if (withCaustics) {
    // The fade uses pixelYDepth, not pixelDepth, so the length of the view ray does not dim the
    // caustics. With uCausticsEnd 0.5, a pixelYDepth of 0.75 gives half strength and 0.5 or less
    // gives none.
    s += "    colour.y = iDistance.y * saturate((pixelYDepth - uCausticsEnd) / (1.0 - uCausticsEnd)) *\n"
         "               " + causticsAt("iUvWorld") + ".x;\n";
  }
  s += "    gl_FragColor = colour;\n";
  return text(Stage::FRAGMENT, p);
}

std::string depthTextureVertexProgram(const HydraxComponent& components) {
  Program p = vertexProgram(depthTextureVaryings(components));
  p.uniforms = kDepthTargetUniforms;
  p.attributes += "IN(vec2 uv, TEXCOORD0)\n";
  std::string& s = p.body;
  s += kWorldPosition;
  s +=
      "    iPosition.x = wPos.y - uPlaneYPos;\n"
      "    iPosition.yz = uv;\n";
  if (caustics(components)) s += "    oUvWorld = wPos.xz;\n";
  return text(Stage::VERTEX, p);
}

// alphaChannel is pasted unchecked into the shader text as a swizzle, so anything but one
// component name breaks the program's compilation.
std::string depthTextureFragmentProgram(const HydraxComponent& components, const std::string& alphaChannel) {
  const bool withCaustics = caustics(components);
  Program p;
  p.uniforms = "uniform float uDepthLimit;\n";
  if (withCaustics) p.uniforms += kCausticsUniforms;
  p.samplers = sampler("uAlpha", 0);
  if (withCaustics) p.samplers += sampler("uCaustics", 1);
  p.varyings = depthTextureVaryings(components);
  std::string& s = p.body;
  // Height alone decides here: this pair has no camera uniform and so no term for the length of
  // the view ray.
  s = "    float pixelYDepth = saturate(iPosition.x * uDepthLimit + 1.0);\n";
  s += "    vec4 colour = vec4(pixelYDepth, 0.0, 0.0, 0.0);\n";
  if (withCaustics) s += "    colour.g = saturate(uCausticsEnd - pixelYDepth) * " + causticsAt("oUvWorld") + ".r;\n";
  s += "    colour.a = texture2D(uAlpha, iPosition.yz)." + alphaChannel + "; \n";
  s += "    gl_FragColor = colour;\n";
  return text(Stage::FRAGMENT, p);
}

// Nothing is appended to the body that vertexProgram supplies, since the colour needs no varyings.
std::string colourVertexProgram() {
  Program p = vertexProgram({});
  p.uniforms = "uniform mat4 uWorldViewProj;\n";
  return text(Stage::VERTEX, p);
}

std::string colourFragmentProgram() {
  Program p;
  p.uniforms = "uniform vec4 uColour;\n";
  p.body = "    gl_FragColor = uColour;\n";
  return text(Stage::FRAGMENT, p);
}

}  // namespace Shaders
}  // namespace Hydrax
