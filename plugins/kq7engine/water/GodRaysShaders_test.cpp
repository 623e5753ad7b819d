// The generated texts of the god rays' programs: what object intersections add, the blue of a lit
// ray, the strict depth comparison and the depth pair's distance over the far clip distance.
#include "GodRaysShaders.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace Shaders = Hydrax::Shaders;

// Checks the generated program texts by searching for fragments, without compiling them or
// starting OGRE. Each test builds a vertex and fragment pair and looks for lines that must be
// there and, where a variant leaves something out, for names that must not. The searches depend on
// exact spacing and line ends, so a change in how the texts are laid out can fail a test although
// the program means the same.
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(GodRaysTextsTest, WithoutIntersectionsTheRaysAreOneBlueWithoutUniforms) {
  const std::string vertex = Shaders::godRaysVertexProgram(false);
  const std::string fragment = Shaders::godRaysFragmentProgram(false);
  EXPECT_TRUE(has(vertex, "uniform mat4 uWorldViewProj;\n")) << vertex;
  EXPECT_TRUE(has(vertex, "gl_Position = mul(uWorldViewProj, position);")) << vertex;
  // These names belong to the depth map lookup. A leftover one would ask for a constant that the
  // manager does not set for this variant.
  for (const char* part : {"uWorld;", "uTexViewProj", "OUT(", "iProjUV"}) EXPECT_FALSE(has(vertex, part)) << part;
  for (const char* part : {"OGRE_UNIFORMS", "SAMPLER2D", "IN(", "uDepthMap"}) EXPECT_FALSE(has(fragment, part)) << part;
  EXPECT_TRUE(has(fragment, "gl_FragColor = vec4(0.0, 0.0, 0.1, 1.0);")) << fragment;
  for (const std::string& text : {vertex, fragment}) {
    // Searching backwards from position 0 can match only at the very start, so this demands that
    // the text begin with the precision block and the include.
    EXPECT_EQ(text.rfind("#ifdef GL_ES\n    precision highp int;\n    precision highp float;\n#endif\n"
                         "#define USE_OGRE_FROM_FUTURE\n#include <OgreUnifiedShader.h>\n",
                         0),
              0u);
    EXPECT_TRUE(has(text, "MAIN_PARAMETERS\n")) << text;
    EXPECT_TRUE(has(text, "MAIN_DECLARATION\n{\n")) << text;
  }
}

TEST(GodRaysTextsTest, WithIntersectionsARayNearerThanTheStoredDepthIsLit) {
  const std::string vertex = Shaders::godRaysVertexProgram(true);
  const std::string fragment = Shaders::godRaysFragmentProgram(true);
  // The varyings' order fixes their semantics: iPosition takes TEXCOORD0 and iProjUV TEXCOORD1,
  // and the fragment test expects the same pairs on its side.
  for (const char* part : {"uniform mat4 uWorld;\n", "uniform mat4 uTexViewProj;\n", "OUT(vec3 iPosition, TEXCOORD0)\n",
                           "OUT(vec4 iProjUV, TEXCOORD1)\n", "iProjUV = mul(uTexViewProj, wPos);"}) {
    EXPECT_TRUE(has(vertex, part)) << part << "\n" << vertex;
  }
  // The sampler comes before the uniform block.
  ASSERT_TRUE(has(fragment, "SAMPLER2D(uDepthMap, 0);\n")) << fragment;
  EXPECT_LT(fragment.find("SAMPLER2D(uDepthMap, 0);"), fragment.find("OGRE_UNIFORMS("));
  for (const char* part : {"uniform vec3 uLightPosition;\n", "uniform float uLightFarClipDistance;\n",
                           "IN(vec3 iPosition, TEXCOORD0)\n", "IN(vec4 iProjUV, TEXCOORD1)\n",
                           "vec4 nProjUV = iProjUV / iProjUV.w;",
                           "if (Depth < saturate(length(iPosition - uLightPosition) / uLightFarClipDistance))",
                           "gl_FragColor = vec4(0.0, 0.0, 0.0, 1.0);", "gl_FragColor = vec4(0.0, 0.0, 0.1, 1.0);"}) {
    EXPECT_TRUE(has(fragment, part)) << part << "\n" << fragment;
  }
  // An inclusive comparison would darken rays over empty texels, where the cleared map holds 1 and
  // a distance beyond the far clip is clamped to 1.
  EXPECT_FALSE(has(fragment, "<=")) << fragment;
}

TEST(GodRaysTextsTest, TheDepthPairWritesTheDistanceFromTheProjectorInRed) {
  const std::string vertex = Shaders::godRaysDepthVertexProgram();
  const std::string fragment = Shaders::godRaysDepthFragmentProgram();
  for (const char* part : {"uniform mat4 uWorldViewProj;\n", "uniform mat4 uWorld;\n",
                           "OUT(vec3 iPosition, TEXCOORD0)\n", "iPosition = wPos.xyz;"}) {
    EXPECT_TRUE(has(vertex, part)) << part << "\n" << vertex;
  }
  // The distance expression has to be the same as in the rays' fragment program, or the two depths
  // could not be compared.
  for (const char* part : {"uniform vec3 uLightPosition;\n", "uniform float uLightFarClipDistance;\n",
                           "IN(vec3 iPosition, TEXCOORD0)\n",
                           "float depth = saturate(length(iPosition - uLightPosition) / uLightFarClipDistance);",
                           "gl_FragColor = vec4(depth, 0.0, 0.0, 0.0);"}) {
    EXPECT_TRUE(has(fragment, part)) << part << "\n" << fragment;
  }
  // This pair fills the map and must not read it.
  EXPECT_FALSE(has(fragment, "SAMPLER2D")) << fragment;
}

}  // namespace
