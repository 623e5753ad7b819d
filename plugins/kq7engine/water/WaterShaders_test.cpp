// The generated texts of the water surface's programs: the declarations, registers, slots and
// statements each component set and normal mode writes, and the slots both programs agree on.
#include "WaterShaders.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

namespace {

using Hydrax::HydraxComponent;
using Hydrax::MaterialManager;
namespace Shaders = Hydrax::Shaders;

// The built-in | on this enum yields an integer, which does not convert back by itself; the cast
// lets the tests pass a combined set as a HydraxComponent.
HydraxComponent operator|(HydraxComponent a, HydraxComponent b) {
  return static_cast<HydraxComponent>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}

// A plain substring search, so the punctuation in a searched part matters: "uWorld;" does not
// match "uWorldViewProj;".
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The search resumes one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
  return n;
}

// The lines of `text` that open with `prefix`, without it.
std::set<std::string> linesAfter(const std::string& text, const std::string& prefix) {
  // A set drops the order of the lines and merges equal ones, so comparing two results tells which
  // declarations differ, not where they stand.
  std::set<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // rfind from position 0 can match at the start of the line only; an indented line or one with
    // the prefix further in is passed over.
    if (line.rfind(prefix, 0) == 0) lines.insert(line.substr(prefix.size()));
  }
  return lines;
}

const MaterialManager::NormalMode kModes[] = {MaterialManager::NM_TEXTURE, MaterialManager::NM_VERTEX,
                                              MaterialManager::NM_RTT};

TEST(WaterSurfaceTextsTest, NoComponentsInVertexModeDeclareTheBaseOnlyAndMixByTheFresnel) {
  const std::string fp = Shaders::waterFragmentProgram(Hydrax::HYDRAX_COMPONENTS_NONE, MaterialManager::NM_VERTEX);
  // The count closes the list: with exactly four uniforms, and the four named below all present,
  // no component's uniform can have slipped in. The sampler count further down does the same for
  // the three maps.
  EXPECT_EQ(count(fp, "uniform "), 4u) << fp;
  for (const char* line : {"uniform vec3 uEyePosition;", "uniform float uFullReflectionDistance;",
                           "uniform float uGlobalTransparency;", "uniform float uNormalDistortion;",
                           "SAMPLER2D(uReflectionMap, 0);", "SAMPLER2D(uRefractionMap, 1);",
                           "SAMPLER2D(uFresnelMap, 2);", "IN(vec3 iNormal, TEXCOORD2)",
                           "vec4 colour = vec4(mix(refraction, reflection, fresnel), 1.0);", "gl_FragColor = colour;"}) {
    EXPECT_TRUE(has(fp, line)) << line << "\n" << fp;
  }
  EXPECT_EQ(count(fp, "SAMPLER2D("), 3u) << fp;
  // The sun, foam and smoothing steps are the ones that change colour.xyz, so its absence shows
  // that none of them was written.
  EXPECT_FALSE(has(fp, "colour.xyz")) << fp;
  EXPECT_FALSE(has(fp, "expand")) << fp;
  EXPECT_TRUE(has(fp, "#define USE_OGRE_FROM_FUTURE\n#include <OgreUnifiedShader.h>\n"));
}

TEST(WaterSurfaceTextsTest, FoamsWorldPositionTakesTheSlotAfterTheModesOwn) {
  struct Case {
    MaterialManager::NormalMode mode;
    const char* slot;
  };
  // TEXCOORD0 and 1 are taken in each mode. NM_RTT adds no varying of its own, so the foam gets
  // slot 2; the other two modes use slot 2 themselves and push the foam to 3.
  for (const Case& c : {Case{MaterialManager::NM_RTT, "TEXCOORD2"}, Case{MaterialManager::NM_TEXTURE, "TEXCOORD3"},
                        Case{MaterialManager::NM_VERTEX, "TEXCOORD3"}}) {
    const std::string vp = Shaders::waterVertexProgram(Hydrax::HYDRAX_COMPONENT_FOAM, c.mode);
    const std::string fp = Shaders::waterFragmentProgram(Hydrax::HYDRAX_COMPONENT_FOAM, c.mode);
    EXPECT_TRUE(has(vp, std::string("OUT(vec4 iWorldPosition, ") + c.slot + ")")) << c.mode << "\n" << vp;
    EXPECT_TRUE(has(fp, std::string("IN(vec4 iWorldPosition, ") + c.slot + ")")) << c.mode << "\n" << fp;
    EXPECT_TRUE(has(vp, "uniform mat4 uWorld;")) << c.mode;
    // The world matrix serves the foam's position alone, so without foam it must not be declared.
    EXPECT_FALSE(has(Shaders::waterVertexProgram(Hydrax::HYDRAX_COMPONENTS_NONE, c.mode), "uWorld;")) << c.mode;
  }
}

TEST(WaterSurfaceTextsTest, WithoutCausticsTheDepthMapIsReadForItsRedOnly) {
  const HydraxComponent depth = Hydrax::HYDRAX_COMPONENT_DEPTH;
  for (MaterialManager::NormalMode mode : kModes) {
    const std::string plain = Shaders::waterFragmentProgram(depth, mode);
    EXPECT_TRUE(has(plain, "texture2D(uDepthMap, ProjectionCoord - pixelNormalModified).r")) << plain;
    // The caustics term is what reads depth.y, so neither it nor its power may appear when the
    // component is off.
    EXPECT_FALSE(has(plain, "depth.y")) << plain;
    EXPECT_FALSE(has(plain, "uCausticsPower")) << plain;
    EXPECT_TRUE(has(plain, "refraction = mix(uWaterColor, refraction, depth.x);")) << plain;
    const std::string caustics = Shaders::waterFragmentProgram(depth | Hydrax::HYDRAX_COMPONENT_CAUSTICS, mode);
    EXPECT_TRUE(has(caustics, "texture2D(uDepthMap, ProjectionCoord - pixelNormalModified).xy")) << caustics;
    // The factor is written out in full because its last term matters: it fades the caustics by
    // the red as well. A green of 0.5, a power of 2 and a red of 0.8 brighten by 1.8, a red of 0
    // not at all.
    EXPECT_TRUE(has(caustics, "refraction = refraction * (1.0 + depth.y * uCausticsPower * depth.x);")) << caustics;
  }
}

TEST(WaterSurfaceTextsTest, TheOptionalMapsRegistersFollowTheNormalMapAndEachOther) {
  struct Case {
    HydraxComponent components;
    MaterialManager::NormalMode mode;
    int depthRegister, foamRegister;
  };
  const HydraxComponent both = Hydrax::HYDRAX_COMPONENT_DEPTH | Hydrax::HYDRAX_COMPONENT_FOAM;
  // NM_TEXTURE and NM_RTT give the same numbers because both keep the normal map at 3. The
  // foam-only cases show the foam moving down into the unit the depth map would have had.
  for (const Case& c : {Case{both, MaterialManager::NM_TEXTURE, 4, 5}, Case{both, MaterialManager::NM_RTT, 4, 5},
                        Case{both, MaterialManager::NM_VERTEX, 3, 4},
                        Case{Hydrax::HYDRAX_COMPONENT_FOAM, MaterialManager::NM_VERTEX, -1, 3},
                        Case{Hydrax::HYDRAX_COMPONENT_FOAM, MaterialManager::NM_TEXTURE, -1, 4}}) {
    const std::string fp = Shaders::waterFragmentProgram(c.components, c.mode);
    const std::string where = "components " + std::to_string(c.components) + " mode " + std::to_string(c.mode);
    EXPECT_EQ(Shaders::depthMapUnit(c.components, c.mode), c.depthRegister) << where;
    EXPECT_EQ(Shaders::foamMapUnit(c.components, c.mode), c.foamRegister) << where;
    // Presence is compared with the expected unit, so one line covers both outcomes: for -1 the
    // sampler must be missing. Every case has foam, so the foam check below needs no such
    // condition.
    EXPECT_EQ(has(fp, "SAMPLER2D(uDepthMap, " + std::to_string(c.depthRegister) + ");"), c.depthRegister >= 0)
        << where << "\n" << fp;
    EXPECT_TRUE(has(fp, "SAMPLER2D(uFoamMap, " + std::to_string(c.foamRegister) + ");")) << where << "\n" << fp;
    EXPECT_EQ(has(fp, "SAMPLER2D(uNormalMap, 3);"), c.mode != MaterialManager::NM_VERTEX) << where;
  }
}

TEST(WaterSurfaceTextsTest, WhatTheVertexProgramWritesIsWhatTheFragmentProgramReads) {
  // No components, foam alone for the extra varying, and all five together, to show that the
  // others do not disturb the slots.
  const HydraxComponent sets[] = {Hydrax::HYDRAX_COMPONENTS_NONE, Hydrax::HYDRAX_COMPONENT_FOAM,
                                  Hydrax::HYDRAX_COMPONENT_SUN | Hydrax::HYDRAX_COMPONENT_FOAM |
                                      Hydrax::HYDRAX_COMPONENT_DEPTH | Hydrax::HYDRAX_COMPONENT_SMOOTH |
                                      Hydrax::HYDRAX_COMPONENT_CAUSTICS};
  for (MaterialManager::NormalMode mode : kModes) {
    for (HydraxComponent set : sets) {
      // What remains of each line is type, name and slot, as in "vec4 iWorldPosition, TEXCOORD2)",
      // so a mismatch in any of the three fails. The vertex program's attributes also open with
      // "IN(", but its text is searched for "OUT(" only.
      const std::set<std::string> written = linesAfter(Shaders::waterVertexProgram(set, mode), "OUT(");
      const std::set<std::string> read = linesAfter(Shaders::waterFragmentProgram(set, mode), "IN(");
      EXPECT_EQ(written, read) << "components " << set << " mode " << mode;
      std::set<std::string> slots;
      // Equal lists could still share a slot. Cutting each line down to its slot makes two
      // varyings on TEXCOORD2 fall together, leaving fewer slots than lines.
      for (const std::string& line : written) slots.insert(line.substr(line.find(", ")));
      EXPECT_EQ(slots.size(), written.size()) << "a slot taken twice: components " << set << " mode " << mode;
    }
  }
}

}  // namespace
