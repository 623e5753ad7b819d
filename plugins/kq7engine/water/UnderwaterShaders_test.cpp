// The generated texts of the depth, depth-texture, underwater and compositor programs: which
// declarations, registers and statements each component set and normal mode writes.
#include "UnderwaterShaders.h"

#include <gtest/gtest.h>

#include <string>

#include "CompositorShaders.h"
#include "DepthShaders.h"

namespace {

using Hydrax::HydraxComponent;
using Hydrax::MaterialManager;
namespace Shaders = Hydrax::Shaders;

// The built-in operator on these flags yields an integer, which does not convert back to the
// enumeration, so the result is cast to be passed on as a component set.
HydraxComponent operator|(HydraxComponent a, HydraxComponent b) {
  return static_cast<HydraxComponent>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}

// Searches a generated text; it is unrelated to the component test of the same name in the Shaders
// namespace.
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A part with present false must be missing from the text, which is how a sampler or uniform left
// in by mistake is caught.
struct Expect {
  const char* part;
  bool present;
};

void check(const std::string& text, std::initializer_list<Expect> expects, const std::string& where) {
  // EXPECT rather than ASSERT, so one run reports every wrong part, each with the whole text
  // beside it.
  for (const Expect& e : expects) EXPECT_EQ(has(text, e.part), e.present) << where << ": " << e.part << "\n" << text;
}

// Caustics are tested together with depth, because they are written by the depth programs.
const HydraxComponent kCaustics = Hydrax::HYDRAX_COMPONENT_DEPTH | Hydrax::HYDRAX_COMPONENT_CAUSTICS;

TEST(WaterDepthTextsTest, CausticsAloneAddTheSamplerTheirUniformsAndTheWorldUv) {
  const std::string plain = Shaders::depthFragmentProgram(Hydrax::HYDRAX_COMPONENT_DEPTH, false);
  // The plain depth program reads no texture at all, so even the bare word SAMPLER2D must be
  // absent.
  check(plain, {{"SAMPLER2D", false}, {"uCausticsScale", false}, {"uCausticsEnd", false}, {"colour.y", false}},
        "depth");
  check(Shaders::depthFragmentProgram(kCaustics, false),
        {{"SAMPLER2D(uCaustics, 0);", true}, {"uniform float uCausticsEnd;", true},
         {"IN(vec2 iUvWorld, TEXCOORD2)", true}},
        "depth with caustics");
  // The vertex side must write the world coordinates to the same slot, TEXCOORD2, that the
  // fragment side above reads; a mismatch would only show when the programs are linked.
  check(Shaders::depthVertexProgram(kCaustics, false), {{"OUT(vec2 iUvWorld, TEXCOORD2)", true}}, "depth VP");
  // The transparent pair: only the alpha sampler without caustics, caustics behind it.
  check(Shaders::depthFragmentProgram(Hydrax::HYDRAX_COMPONENT_DEPTH, true),
        {{"SAMPLER2D(uAlpha, 0);", true}, {"uCaustics", false}, {"if (alpha < 0.5)", true}, {"discard;", true}},
        "transparent depth");
  // The alpha map takes unit 0 here, so the caustics move from unit 0 to 1 and their coordinates
  // from TEXCOORD2 to TEXCOORD3.
  check(Shaders::depthFragmentProgram(kCaustics, true),
        {{"SAMPLER2D(uCaustics, 1);", true}, {"IN(vec2 iUvWorld, TEXCOORD3)", true}}, "transparent with caustics");
  // Only the caustics change the depth texts.
  EXPECT_EQ(Shaders::depthFragmentProgram(kCaustics | Hydrax::HYDRAX_COMPONENT_SUN | Hydrax::HYDRAX_COMPONENT_FOAM, true),
            Shaders::depthFragmentProgram(kCaustics, true));
}

TEST(WaterDepthTextsTest, DepthTexturePairsWriteTheirChannelAndCausticsOnlyWhenAsked) {
  // The second argument is the channel letter placed after the alpha lookup, so "a" and "w" must
  // each appear literally.
  const std::string alphaA = Shaders::depthTextureFragmentProgram(Hydrax::HYDRAX_COMPONENT_DEPTH, "a");
  const std::string alphaW = Shaders::depthTextureFragmentProgram(Hydrax::HYDRAX_COMPONENT_DEPTH, "w");
  EXPECT_TRUE(has(alphaA, "colour.a = texture2D(uAlpha, iPosition.yz).a; "));
  EXPECT_TRUE(has(alphaW, "colour.a = texture2D(uAlpha, iPosition.yz).w; "));
  check(alphaA, {{"uCaustics", false}, {"SAMPLER2D(uAlpha, 0);", true}}, "depth texture");
  // Caustics go to the green channel, beside the alpha that is read from the channel asked for.
  check(Shaders::depthTextureFragmentProgram(kCaustics, "r"),
        {{"SAMPLER2D(uCaustics, 1);", true}, {"uniform float uCausticsScale;", true},
         {"colour.g = saturate(uCausticsEnd - pixelYDepth)", true}},
        "depth texture with caustics");
  // The varying exists only with caustics; the plain program must not mention it.
  check(Shaders::depthTextureVertexProgram(kCaustics), {{"OUT(vec2 oUvWorld, TEXCOORD1)", true}}, "VP");
  check(Shaders::depthTextureVertexProgram(Hydrax::HYDRAX_COMPONENT_DEPTH), {{"oUvWorld", false}}, "VP plain");
}

TEST(WaterUnderwaterTextsTest, SamplersAndSlotsFollowTheComponentsAndTheNormalMode) {
  const HydraxComponent under = Hydrax::HYDRAX_COMPONENT_UNDERWATER;
  const HydraxComponent reflections = under | Hydrax::HYDRAX_COMPONENT_UNDERWATER_REFLECTIONS;
  // Depth reflection needs both flags, so this set is the smallest that uses every map of the
  // underwater material.
  const HydraxComponent deep = reflections | Hydrax::HYDRAX_COMPONENT_DEPTH;
  struct Case {
    HydraxComponent components;
    MaterialManager::NormalMode mode;
    std::initializer_list<Expect> expects;
  };
  // The render-target mode has no varying of its own, hence TEXCOORD2 for the distance, while the
  // texture mode's noise coordinates push it to TEXCOORD3. Vertex mode has no normal map, so its
  // reflection maps sit one unit lower, at 2 and 3 instead of 3 and 4. The sets with depth or
  // caustics but no reflections check that neither brings in its sampler or uniform alone.
  const Case cases[] = {
      {under,
       MaterialManager::NM_RTT,
       {{"SAMPLER2D(uRefractionMap, 0);", true},
        {"SAMPLER2D(uFresnelMap, 1);", true},
        {"SAMPLER2D(uNormalMap, 2);", true},
        {"vec3 reflection = uWaterColor;", true},
        {"uSunPosition", false},
        {"IN(vec2 iDistance, TEXCOORD2)", true}}},
      {deep,
       MaterialManager::NM_VERTEX,
       {{"SAMPLER2D(uReflectionMap, 2);", true}, {"SAMPLER2D(uDepthReflectionMap, 3);", true}, {"uNormalMap", false}}},
      {deep,
       MaterialManager::NM_TEXTURE,
       {{"SAMPLER2D(uReflectionMap, 3);", true},
        {"SAMPLER2D(uDepthReflectionMap, 4);", true},
        {"IN(vec2 iDistance, TEXCOORD3)", true}}},
      {under | Hydrax::HYDRAX_COMPONENT_DEPTH, MaterialManager::NM_VERTEX, {{"uDepthReflectionMap", false}}},
      {under | kCaustics, MaterialManager::NM_VERTEX, {{"uCausticsPower", false}}},
      {deep | kCaustics, MaterialManager::NM_VERTEX, {{"uniform float uCausticsPower;", true}}},
      {under | Hydrax::HYDRAX_COMPONENT_SUN, MaterialManager::NM_VERTEX, {{"uniform float uDepthLimit;", true}}},
  };
  for (const Case& c : cases) {
    // The component bits and the mode are printed as numbers to tell which row failed.
    check(Shaders::underwaterFragmentProgram(c.components, c.mode), c.expects,
          std::to_string(c.components) + " mode " + std::to_string(c.mode));
  }
}

TEST(WaterCompositorTextsTest, DepthTintsCausticsLightAndGodRaysUseTheCorners) {
  const HydraxComponent under = Hydrax::HYDRAX_COMPONENT_UNDERWATER;
  // God rays are tested with depth and sun on, as the expected texts read both the depth map and
  // the sun colour.
  const HydraxComponent rays = under | Hydrax::HYDRAX_COMPONENT_DEPTH | Hydrax::HYDRAX_COMPONENT_SUN |
                               Hydrax::HYDRAX_COMPONENT_UNDERWATER_GODRAYS;
  // Without depth the original image is read unchanged by any tint, yet the time uniform is still
  // declared.
  check(Shaders::compositorFragmentProgram(under),
        {{"uDepthMap", false}, {"uWaterColor", false}, {"vec4 colour = texture2D(uOriginalMap, nUV);", true},
         {"uniform float uTime;", true}},
        "without depth");
  // The expected expression is character for character the shared kCausticsLight, so editing that
  // piece means editing this line.
  check(Shaders::compositorFragmentProgram(under | kCaustics),
        {{"uniform float uCausticsPower;", true}, {"SAMPLER2D(uDepthMap, 2);", true},
         {"(1.0 + depth.y * uCausticsPower * depth.x)", true}},
        "caustics");
  // The rays are read from the depth map's third channel; its first two serve depth and caustics.
  check(Shaders::compositorFragmentProgram(rays),
        {{"inversesqrt(uHGg.y - uHGg.z * cosine)", true}, {"texture2D(uDepthMap, nUV).z * uSunColor", true}},
        "god rays");
  // Without rays the vertex program needs no corner uniforms and takes the signs of the position
  // instead; with them it interpolates a point from one corner and two edges.
  check(Shaders::compositorVertexProgram(under), {{"uCorner0", false}, {"iPosition.xy = sign(iPosition.xy);", true}},
        "VP");
  check(Shaders::compositorVertexProgram(rays),
        {{"iPosition = uCorner0 + uCorner01 * iUV.x + uCorner02 * iUV.y;", true}}, "VP with rays");
}

}  // namespace
