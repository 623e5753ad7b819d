// The material package as scripts call it: the edge cases of its three families in one table (flag
// and index rules, NIL values, absent techniques and passes, destroyed materials, texture units out
// of range, blend factors, texture sizes, enumerations out of range), the groups and the engine-log
// line of material creation, and the program parameters of a pass with a GLSL fragment program.
#include <OgreEntity.h>
#include <OgreHighLevelGpuProgramManager.h>
#include <OgreLog.h>
#include <OgreLogManager.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <iterator>
#include <string>
#include <vector>

#include "KQ7Binders.h"
#include "KQ7BindingValues.h"
#include "KQ7Material.h"
#include "KQ7Scene.h"
#include "KQ7Texture.h"
#include "KQ7VmObjects.h"
#include "engine_fixture.h"
#include "partitions.h"
#include "plugin_kernel.h"
#include "rights.h"

namespace {

// The material's flag that no native reads back, its group, a file value made from a text, and a
// value shaped like a bitmap but marked as something else.
int testIgnoresSlicePlane(Mmachine* m) {
  const KQ7::SMaterial* material = KQ7::handleArg<KQ7::SMaterial>(m, ww->MMget(m, 0));
  ww->MMset(m, 0, material ? ITOO(material->GetIgnoreSlicePlane() ? 1 : 0) : NIL);
  return 0;
}
int testGroupOf(Mmachine* m) {
  const KQ7::SMaterial* material = KQ7::handleArg<KQ7::SMaterial>(m, ww->MMget(m, 0));
  const std::string group = material ? material->GetGroupName() : "";
  ww->MMpull(m);
  return zelm::pushString(m, group);
}
int testPath(Mmachine*) { return 0; }
int testFakeBitmap(Mmachine* m) {
  for (int32_t word : {ITOO(21), NIL, ITOO(0), NIL}) {
    if (ww->MMpush(m, word)) return -1;
  }
  return zelm::pushTuple(m, 4);
}

const NativeDefinition testRows[] = {
    {"_testIgnoresSlicePlane", 1, "fun [KQ7_MATERIAL] I", NATIVE_FUNCTION(testIgnoresSlicePlane)},
    {"_testGroupOf", 1, "fun [KQ7_MATERIAL] S", NATIVE_FUNCTION(testGroupOf)},
    {"_testPath", 1, "fun [S] P", NATIVE_FUNCTION(testPath)},
    {"_testFakeBitmap", 0, "fun [] ObjBitmap", NATIVE_FUNCTION(testFakeBitmap)},
};

// What OGRE's log receives while a test runs.
class OgreLines : public Ogre::LogListener {
 public:
  struct Line {
    std::string text;
    Ogre::LogMessageLevel level;
    bool maskDebug;
  };
  void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel level, bool maskDebug, const Ogre::String&,
                     bool&) override {
    lines.push_back({message, level, maskDebug});
  }
  std::vector<Line> lines;
};

// A scene "room" in `s` with the material "m" in `mat` (one technique of one pass), which shows the
// 256 x 256 texture `tex` on its units 0 and 1; all on an unplugged channel.
class MaterialNativesTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    onVm([&] {
      window = makeRenderWindow(64, 64);
      ASSERT_NE(window, nullptr);
      ASSERT_EQ(ww->PKhardpak2(m, "testmaterial.pkg", std::size(testRows), testRows), 0);
      ASSERT_EQ(compile("typeof chn = Chn;;\n"
                        "typeof s = KQ7_SCENE;;\n"
                        "typeof mat = KQ7_MATERIAL;;\n"
                        "typeof gone = KQ7_MATERIAL;;\n"
                        "typeof tex = KQ7_TEXTURE;;\n"
                        "fun unplugged() = set chn = _openchannel nil nil nil; 0;;\n"),
                0)
          << log->text();
      ASSERT_EQ(evaluate("unplugged"), 1) << log->text();
      ASSERT_EQ(evaluate("set s = KQ7SceneCreate chn \"room\""), 1) << log->text();
      ASSERT_NE(value("set mat = KQ7MaterialCreate s \"m\" nil"), NIL) << log->text();
      ASSERT_NE(value("set gone = KQ7MaterialCreate s \"gone\" nil"), NIL);
      ASSERT_EQ(intOf("KQ7MaterialDestroy gone; 0"), 0);
      ASSERT_NE(value("set tex = KQ7TextureCreate s \"t\" nil nil 256 256"), NIL) << log->text();
      ASSERT_EQ(intOf("KQ7MaterialSetTexture mat tex 0 0 0"), 1) << log->text();
      ASSERT_EQ(intOf("KQ7MaterialSetTexture mat tex 0 0 1"), 1) << log->text();
      ASSERT_EQ(intOf("KQ7MaterialNumberOfTexturesByTechniqueAndPass mat 0 0"), 2);
    });
  }
  void TearDown() override {
    onVm([&] { evaluate("_killchannel chn"); });
    EngineTest::TearDown();
  }

  int32_t value(const std::string& expression) {
    EXPECT_EQ(evaluate(expression), 1) << expression << "\n" << log->text();
    return result();
  }
  int intOf(const std::string& expression) {
    const int32_t v = value(expression);
    EXPECT_NE(v, NIL) << expression;
    return v == NIL ? -999999 : OTOI(v);
  }
  // The answer as the table writes it: "nil", an integer, "f" and a float, or a quoted string.
  std::string answer(int32_t v) {
    if (v == NIL) return "nil";
    if (!ISREF(v)) return std::to_string(OTOI(v));
    std::string text;
    if (zelm::stringArg(m, v, text)) return "\"" + text + "\"";
    return "block";
  }
  // The lines the expression logs, after those of its compilation; the collector's and the shader
  // generator's own lines are not the native's.
  std::vector<std::string> logs(const std::string& expression, int32_t& v) {
    v = value(expression);
    const std::vector<std::string> all = log->messages();
    auto from = all.end();
    while (from != all.begin() && (from - 1)->rfind("Loading complete", 0) != 0) from--;
    std::vector<std::string> lines;
    for (auto it = from; it != all.end(); ++it) {
      const size_t start = it->find_first_not_of('\n');
      const std::string text = start == std::string::npos ? *it : it->substr(start);
      // The shader generator names each program it builds.
      if (text.rfind(">> ", 0) == 0) continue;
      if (!isCollectorMessage(text)) {
        lines.push_back(*it);
      }
    }
    return lines;
  }
  KQ7::SScene* scene() { return root().GetScene("room"); }
  KQ7::SMaterial* material() { return KQ7::handleArg<KQ7::SMaterial>(m, value("mat")); }
  // A list of [name type] tuples as "name type" lines.
  std::string parameterList(int32_t list) {
    std::string text;
    while (list != NIL) {
      const int32_t pair = ww->MMfetch(m, OTOP(list), 0);
      std::string name;
      zelm::stringArg(m, ww->MMfetch(m, OTOP(pair), 0), name);
      text += name + " " + std::to_string(OTOI(ww->MMfetch(m, OTOP(pair), 1))) + "\n";
      list = ww->MMfetch(m, OTOP(list), 1);
    }
    return text;
  }
  // The square PT_PLANE (200 wide, scaled to 1) drawn with the material `mat`, seen by an
  // orthographic camera whose window is 2 wide: the square covers the middle 32 x 32 pixels.
  void stage(const std::string& scheme = "KQ7_LEGACY") {
    Ogre::SceneManager* manager = scene()->GetOgreScenePointer();
    manager->setAmbientLight(Ogre::ColourValue::Black);
    Ogre::Camera* camera = manager->createCamera("eye");
    camera->setProjectionType(Ogre::PT_ORTHOGRAPHIC);
    camera->setNearClipDistance(1);
    camera->setFarClipDistance(10);
    camera->setOrthoWindow(2, 2);
    manager->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 0, 5))->attachObject(camera);
    Ogre::Viewport* viewport = window->GetOgreRenderWindowPointer()->addViewport(camera);
    viewport->setBackgroundColour(Ogre::ColourValue(0.25f, 0.25f, 0.25f));
    viewport->setMaterialScheme(scheme);
    Ogre::Entity* square = manager->createEntity("square", Ogre::SceneManager::PT_PLANE);
    Ogre::SceneNode* node = manager->getRootSceneNode()->createChildSceneNode();
    node->setScale(Ogre::Vector3(0.005f));
    node->attachObject(square);
    square->setMaterial(material()->getOgreMaterialPointer());
  }
  void frame() {
    for (int i = 0; i < 2; i++) root().Update();
  }
  ::testing::AssertionResult shows(int x, int y, int r, int g, int b) {
    const auto p = pixelAt(window, x, y);
    if (std::abs(p[0] - r) <= 2 && std::abs(p[1] - g) <= 2 && std::abs(p[2] - b) <= 2) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is " << int(p[0]) << " " << int(p[1]) << " "
                                         << int(p[2]);
  }

  KQ7::SWindow* window = nullptr;
  std::string floatText(const std::string& expression) {
    const int32_t v = value(expression);
    if (v == NIL) return "nil";
    char text[32];
    snprintf(text, sizeof text, "f%g", v == ITOO(0) ? 0.0f : OTOF(v));
    return text;
  }
};

struct Case {
  const char* call;
  const char* answer;
  // A text one of the lines logged holds; null: nothing logged.
  const char* line;
  // An expression read afterwards and its answer ("f" and a float for a float result).
  const char* then;
  const char* thenAnswer;
};

const Case CASES[] = {
    // Lighting is set, never read; the three flag rules of the whole material.
    {"KQ7MaterialIsLighting mat 1", "1", nullptr, "KQ7MaterialGetPassLighting mat 0 0", "1"},
    {"KQ7MaterialIsLighting mat 0", "1", nullptr, "KQ7MaterialGetPassLighting mat 0 0", "0"},
    {"KQ7MaterialSetReceiveShadows mat 2", "1", nullptr, "KQ7MaterialGetReceiveShadows mat", "0"},
    {"KQ7MaterialSetIgnoreSlicePlane mat 2", "1", nullptr, "_testIgnoresSlicePlane mat", "1"},
    {"KQ7MaterialSetIgnoreSlicePlane mat nil", "1", nullptr, "_testIgnoresSlicePlane mat", "0"},
    {"KQ7MaterialSetAmbient mat nil", "1", nullptr, "KQ7MaterialGetAmbientByTechAndPass mat 0 0", "0"},
    // Clamped and plain technique indexes.
    {"KQ7MaterialNumberOfPassesByTechnique mat (-1)", "1", nullptr, nullptr, nullptr},
    {"KQ7MaterialTechniqueGetNameByIndex mat (-1)", "\"0\"", nullptr, nullptr, nullptr},
    {"KQ7MaterialSetDiffuseByTechAndPass mat (-1) (-1) 0", "1", nullptr, "KQ7MaterialGetDiffuseByTechAndPass mat 0 0",
     "0"},
    {"KQ7MaterialRemoveTechnique mat (-1)", "1", nullptr, "KQ7MaterialNumberOfTechniques mat", "1"},
    {"KQ7MaterialAddPass mat (-1)", "1", nullptr, "KQ7MaterialNumberOfPassesByTechnique mat 0", "1"},
    {"KQ7MaterialSetTechniqueSchemeName mat (-1) \"x\"", "1", nullptr, nullptr, nullptr},
    {"KQ7MaterialNumberOfPassesByTechnique mat 5", "0", nullptr, nullptr, nullptr},
    {"KQ7MaterialNumberOfTexturesByTechniqueAndPass mat 0 5", "0", nullptr, nullptr, nullptr},
    {"KQ7MaterialAddPass mat 5", "1", nullptr, "KQ7MaterialNumberOfPassesByTechnique mat 0", "1"},
    {"KQ7MaterialPassGetNameByIndex mat 0 5", "nil", nullptr, nullptr, nullptr},
    // Names that nothing has.
    {"KQ7MaterialTechniqueGetIndexByName mat \"none\"", "-1", nullptr, nullptr, nullptr},
    {"KQ7MaterialPassGetIndexByName mat 0 \"none\"", "-1", nullptr, nullptr, nullptr},
    {"KQ7MaterialTextureUnitGetIndexByName mat 0 0 \"none\"", "-1", nullptr, nullptr, nullptr},
    {"KQ7MaterialTextureUnitGetIndexByType mat 0 0 KQ7_MAP_NORMAL", "nil", nullptr, nullptr, nullptr},
    // A destroyed material: silent or logged as each native says.
    {"KQ7MaterialGetName gone", "nil", nullptr, nullptr, nullptr},
    {"KQ7MaterialSetDiffuse gone 0", "nil", "material==NULL\n", nullptr, nullptr},
    {"KQ7MaterialNumberOfTexturesByTechniqueAndPass gone 0 0", "nil",
     "KQ7MaterialNumberOfTexturesByTechniqueAndPass material==NULL\n", nullptr, nullptr},
    {"KQ7MaterialSetPassDepthCheckEnabled gone 0 0 1", "nil", nullptr, nullptr, nullptr},
    {"KQ7MaterialSetTexture mat nil nil 0 0", "nil", nullptr, nullptr, nullptr},
    // Script files of a material that no script declared.
    {"KQ7MaterialGetScriptPath mat", "nil", nullptr, nullptr, nullptr},
    {"KQ7MaterialCountInScript _testPath \"\"", "nil", nullptr, nullptr, nullptr},
    {"KQ7MaterialCountInScript _testPath \"/nowhere/x.material\"", "0", nullptr, nullptr, nullptr},
    {"KQ7MaterialRewriteScript _testPath \"\"", "nil", nullptr, nullptr, nullptr},
    // Blend factors: NIL is 1, above 1 is 1, below 0 stays.
    {"KQ7MaterialSetTextureBlendFactor mat 0 0 0 2.5", "1", nullptr, "KQ7MaterialGetTextureBlendFactor mat 0 0 0",
     "f1"},
    {"KQ7MaterialSetTextureBlendFactor mat 0 0 0 (-.0.5)", "1", nullptr, "KQ7MaterialGetTextureBlendFactor mat 0 0 0",
     "f-0.5"},
    {"KQ7MaterialSetTextureBlendFactor mat 0 0 0 nil", "1", nullptr, "KQ7MaterialGetTextureBlendFactor mat 0 0 0",
     "f1"},
    {"KQ7MaterialSetTextureBlendFactor mat 0 0 9 0.5", "1", nullptr, "KQ7MaterialGetTextureBlendFactor mat 0 0 9",
     "f1"},
    // Units out of range, plain indexes.
    {"KQ7MaterialSetTextureUScroll mat 0 0 7 0.5", "nil", "An exception has occurred: Texture unit not found on material.",
     nullptr, nullptr},
    {"KQ7MaterialSetTextureUScroll mat 0 0 (-1) 0.5", "nil",
     "An exception has occurred: Texture unit not found on material.", nullptr, nullptr},
    {"KQ7MaterialSetTextureUScroll mat 0 0 1 0.5", "1", nullptr, "KQ7MaterialGetTextureUScroll mat 0 0 1", "f0.5"},
    {"KQ7MaterialTextureUnitGetNameByIndex mat 0 0 9", "\"\"", nullptr, nullptr, nullptr},
    {"KQ7MaterialGetTexture mat 0 0 9", "nil", nullptr, nullptr, nullptr},
    // Textures: sizes, names, bitmaps.
    {"KQ7TextureCreate s \"t2\" nil nil 0 256", "nil", "KQ7TextureCreate : Texture creation failed ! bad texture size\n",
     nullptr, nullptr},
    {"KQ7TextureCreate s \"t3\" nil nil 16385 1", "nil",
     "KQ7TextureCreate : Texture creation failed ! bad texture size\n", nullptr, nullptr},
    {"KQ7TextureCreate s \"t\" nil nil 8 8", "nil", "KQ7TextureCreate : Texture creation failed ! > t", nullptr,
     nullptr},
    {"KQ7TextureGetName KQ7GetSceneTexture s nil \"t\"", "\"t\"", nullptr, nullptr, nullptr},
    {"KQ7TextureGetName KQ7MaterialGetTexture mat (-1) 0 1", "\"t\"", nullptr, nullptr, nullptr},
    {"KQ7TextureBlit tex _testFakeBitmap", "nil", nullptr, nullptr, nullptr},
    {"KQ7TextureBlit nil _testFakeBitmap", "nil", "tex==NIL\n", nullptr, nullptr},
    {"KQ7TextureBlit tex nil", "nil", "objBmp==NIL\n", nullptr, nullptr},
    {"KQ7TextureBlitAlpha tex nil", "nil", "alphaBitmap==NIL\n", nullptr, nullptr},
    // Render state: NIL keeps, the value is cut to 8 bits, the flag rules, enumerations refused.
    {"KQ7MaterialSetPassAlphaRejection mat 0 0 nil 300 nil", "1", nullptr,
     "KQ7MaterialGetPassAlphaRejectionValue mat 0 0", "44"},
    {"KQ7MaterialSetPassAlphaRejection mat 0 0 nil nil nil", "1", nullptr,
     "KQ7MaterialGetPassAlphaRejectionFunction mat 0 0", "1"},
    {"KQ7MaterialSetPassDepthCheckEnabled mat 0 0 2", "1", nullptr, "KQ7MaterialGetPassDepthCheckEnabled mat 0 0", "0"},
    {"KQ7MaterialSetPassDepthCheckEnabled mat 0 0 nil", "nil", nullptr, "KQ7MaterialGetPassDepthCheckEnabled mat 0 0",
     "0"},
    {"KQ7MaterialSetPassColourWriteEnabled mat 0 0 0", "1", nullptr, "KQ7MaterialGetPassColourWriteEnabled mat 0 0",
     "0"},
    {"KQ7MaterialSetPassColourWriteEnabled mat 0 0 2", "1", nullptr, "KQ7MaterialGetPassColourWriteEnabled mat 0 0",
     "1"},
    {"KQ7MaterialSetPassCullingEnable mat 0 0 (-1)", "1", nullptr, "KQ7MaterialGetPassCullingEnable mat 0 0", "0"},
    {"KQ7MaterialSetPassCullingEnable mat 0 0 2", "1", nullptr, "KQ7MaterialGetPassCullingEnable mat 0 0", "1"},
    {"KQ7MaterialSetPassLighting mat 0 0 nil", "1", nullptr, "KQ7MaterialGetPassLighting mat 0 0", "0"},
    {"KQ7MaterialSetPassPolygonMode mat 0 0 nil", "1", nullptr, "KQ7MaterialGetPassPolygonMode mat 0 0", "3"},
    {"KQ7MaterialSetPassPointSize mat 0 0 nil", "1", nullptr, "KQ7MaterialGetPassPointSize mat 0 0", "f1"},
    {"KQ7MaterialGetPassDepthCheckEnabled mat 0 (-1)", "nil", nullptr, nullptr, nullptr},
    {"KQ7MaterialSetPassSceneBlending mat 0 0 KQ7_SCENE_BLEND_FACTOR_ONE KQ7_SCENE_BLEND_FACTOR_ONE nil nil", "1",
     nullptr, "KQ7MaterialGetPassDestBlendFactor mat 0 0", "0"},
    {"KQ7MaterialSetPassSceneBlending mat 0 0 nil nil KQ7_SCENE_BLEND_FACTOR_ZERO nil", "1", nullptr,
     "KQ7MaterialGetPassSourceBlendFactorAlpha mat 0 0", "1"},
    {"KQ7MaterialSetPassSceneBlending mat 0 0 12 nil nil nil", "nil", "An exception has occurred: blend factor out of range: 12",
     "KQ7MaterialGetPassSourceBlendFactor mat 0 0", "0"},
    {"KQ7MaterialSetPassDepthFunction mat 0 0 8", "nil", "An exception has occurred: compare function out of range: 8",
     "KQ7MaterialGetPassDepthFunction mat 0 0", "3"},
    {"KQ7MaterialSetPassSceneBlendingOperation mat 0 0 5 nil", "nil",
     "An exception has occurred: blend operation out of range: 5", nullptr, nullptr},
    {"KQ7MaterialSetPassPolygonMode mat 0 0 0", "nil", "An exception has occurred: polygon mode out of range: 0",
     "KQ7MaterialGetPassPolygonMode mat 0 0", "3"},
    {"KQ7MaterialSetPassVertexProgramAutoParameter mat 0 0 \"x\" 136 nil", "nil",
     "An exception has occurred: automatic constant out of range: 136", nullptr, nullptr},
    {"KQ7MaterialSetPassVertexProgramParameter mat 0 0 \"x\" \"1\"", "nil", nullptr, nullptr, nullptr},
};

TEST_F(MaterialNativesTest, TheEdgeCasesOfTheThreeFamilies) {
  onVm([&] {
    for (const Case& c : CASES) {
      SCOPED_TRACE(c.call);
      int32_t v = NIL;
      const std::vector<std::string> lines = logs(c.call, v);
      EXPECT_EQ(answer(v), c.answer);
      if (c.line) {
        bool found = false;
        for (const std::string& line : lines) found = found || line.find(c.line) != std::string::npos;
        EXPECT_TRUE(found) << ::testing::PrintToString(lines);
      } else {
        EXPECT_TRUE(lines.empty()) << ::testing::PrintToString(lines);
      }
      if (c.then) {
        const std::string then = std::string(c.thenAnswer).rfind('f', 0) == 0 ? floatText(c.then) : answer(value(c.then));
        EXPECT_EQ(then, c.thenAnswer) << c.then;
      }
    }
  });
}

TEST_F(MaterialNativesTest, GroupsOfNewMaterialsAndTheEngineLogLineOfATakenName) {
  onVm([&] {
    OgreLines ogre;
    Ogre::LogManager::getSingleton().getDefaultLog()->addListener(&ogre);
    EXPECT_EQ(answer(value("_testGroupOf mat")), "\"roomGeneral\"");
    EXPECT_EQ(answer(value("_testGroupOf KQ7MaterialCreate s \"internal\" \"KQ7/Internal\"")), "\"KQ7/Internal\"");
    EXPECT_TRUE(ogre.lines.empty());
    EXPECT_EQ(value("KQ7MaterialCreate s \"m\" nil"), NIL);
    EXPECT_EQ(value("KQ7MaterialCreate s \"n\" \"NoSuchGroup\""), NIL);
    Ogre::LogManager::getSingleton().getDefaultLog()->removeListener(&ogre);
    int refusals = 0;
    for (const OgreLines::Line& line : ogre.lines) {
      if (line.text != "Can't Create Material! ") continue;
      refusals++;
      EXPECT_EQ(line.level, Ogre::LML_CRITICAL);
      EXPECT_TRUE(line.maskDebug);
    }
    EXPECT_EQ(refusals, 2);
    EXPECT_EQ(value("KQ7MaterialCreate nil \"x\" nil"), NIL);
    EXPECT_EQ(value("KQ7MaterialCreate s nil nil"), NIL);
  });
}

TEST_F(MaterialNativesTest, ADestroyedMaterialAndTextureAnswerNil) {
  onVm([&] {
    ASSERT_NE(value("set gone = KQ7MaterialCreate s \"later\" nil"), NIL);
    EXPECT_EQ(answer(value("KQ7MaterialGetName gone")), "\"later\"");
    ASSERT_NE(value("KQ7MaterialDestroy gone"), NIL);
    EXPECT_EQ(value("KQ7MaterialGetName gone"), NIL);
    EXPECT_EQ(scene()->GetMaterial("roomGeneral", "later", false), nullptr);
    int32_t v = NIL;
    ASSERT_NE(value("KQ7TextureDestroy tex"), NIL);
    EXPECT_EQ(value("KQ7TextureGetName tex"), NIL);
    const std::vector<std::string> lines = logs("KQ7MaterialSetTexture mat tex 0 0 0", v);
    EXPECT_EQ(v, NIL);
    EXPECT_EQ(lines, std::vector<std::string>{"texture==NULL\n"});
  });
}

// A pass with GLSL programs of its own: the fragment program's constants listed by name whatever
// their order of declaration, set from texts (NIL answered all the same), the vertex program's
// matrix bound to OGRE's automatic constant.
TEST_F(MaterialNativesTest, TheConstantsOfAPassProgramsAreListedAndSetByName) {
  onVm([&] {
    Ogre::HighLevelGpuProgramManager& programs = Ogre::HighLevelGpuProgramManager::getSingleton();
    Ogre::HighLevelGpuProgramPtr vp = programs.createProgram("quadVp", "roomGeneral", "glsl", Ogre::GPT_VERTEX_PROGRAM);
    vp->setSource("#version 150\nin vec4 vertex;\nuniform mat4 wvp;\nvoid main() { gl_Position = wvp * vertex; }\n");
    Ogre::HighLevelGpuProgramPtr fp =
        programs.createProgram("quadFp", "roomGeneral", "glsl", Ogre::GPT_FRAGMENT_PROGRAM);
    fp->setSource("#version 150\nuniform vec4 b_colour;\nuniform float a_scale;\nout vec4 c;\n"
                  "void main() { c = b_colour * a_scale; }\n");
    Ogre::Pass* pass = material()->GetTechnique(0)->GetPass(0)->GetOgrePassPointer();
    pass->setVertexProgram("quadVp");
    pass->setFragmentProgram("quadFp");
    stage();
    EXPECT_EQ(parameterList(value("KQ7MaterialGetPassFragmentProgramParameters mat 0 0")), "a_scale 1\nb_colour 4\n");
    EXPECT_EQ(parameterList(value("KQ7MaterialGetPassVertexProgramParameters mat 0 0")), "wvp 13\n");
    const std::string matrix = std::to_string(Ogre::GpuProgramParameters::ACT_WORLDVIEWPROJ_MATRIX);
    EXPECT_EQ(value("KQ7MaterialSetPassVertexProgramAutoParameter mat 0 0 \"wvp\" " + matrix + " nil"), NIL);
    EXPECT_EQ(value("KQ7MaterialSetPassFragmentProgramParameter mat 0 0 \"b_colour\" \"1 0 0 1\""), NIL);
    EXPECT_EQ(value("KQ7MaterialSetPassFragmentProgramParameter mat 0 0 \"a_scale\" \"1\""), NIL);
    EXPECT_EQ(value("KQ7MaterialSetPassFragmentProgramParameter mat 0 0 \"none\" \"1\""), NIL);
    frame();
    EXPECT_TRUE(shows(32, 32, 255, 0, 0));
    EXPECT_TRUE(shows(20, 20, 255, 0, 0));
    EXPECT_TRUE(shows(4, 4, 64, 64, 64));
    // A pass index that finds nothing.
    EXPECT_EQ(value("KQ7MaterialGetPassFragmentProgramParameters mat 0 1"), NIL);
  });
}

// The natives' render state as it draws: self-illumination on an unlit square, added blending,
// wireframe, culling of a square seen from behind.
TEST_F(MaterialNativesTest, RenderStateSetByTheNativesIsWhatIsDrawn) {
  onVm([&] {
    ASSERT_EQ(intOf("KQ7MaterialSetTexture mat nil 0 0 1"), 1);
    ASSERT_EQ(intOf("KQ7MaterialSetTexture mat nil 0 0 0"), 1);
    ASSERT_EQ(intOf("KQ7MaterialNumberOfTexturesByTechniqueAndPass mat 0 0"), 0);
    stage();
    const auto colour = [](int r, int g, int b) {
      const uint32_t word = (static_cast<uint32_t>(r) << 23) | (g << 15) | (b << 7) | 0x7E;
      return std::to_string(static_cast<int32_t>(word << 1) >> 1);
    };
    const auto literal = [](const std::string& i) { return i[0] == '-' ? "(" + i + ")" : i; };
    ASSERT_EQ(intOf("KQ7MaterialSetDiffuse mat 0"), 1);
    ASSERT_EQ(intOf("KQ7MaterialSetAmbient mat 0"), 1);
    ASSERT_EQ(intOf("KQ7MaterialSetSpecular mat 0"), 1);
    ASSERT_EQ(intOf("KQ7MaterialSetSelfIllumination mat " + literal(colour(255, 0, 0))), 1);
    frame();
    EXPECT_TRUE(shows(32, 32, 255, 0, 0));
    EXPECT_TRUE(shows(16, 16, 255, 0, 0));
    EXPECT_TRUE(shows(47, 47, 255, 0, 0));
    EXPECT_TRUE(shows(15, 32, 64, 64, 64));
    EXPECT_TRUE(shows(48, 32, 64, 64, 64));

    // Half grey added to the quarter-grey background.
    ASSERT_EQ(intOf("KQ7MaterialSetSelfIlluminationByTechAndPass mat 0 0 " + literal(colour(128, 128, 128))), 1);
    ASSERT_EQ(intOf("KQ7MaterialSetPassSceneBlending mat 0 0 KQ7_SCENE_BLEND_FACTOR_ONE KQ7_SCENE_BLEND_FACTOR_ONE nil nil"), 1);
    frame();
    EXPECT_TRUE(shows(32, 32, 192, 192, 192));
    ASSERT_EQ(intOf("KQ7MaterialSetPassSceneBlending mat 0 0 KQ7_SCENE_BLEND_FACTOR_ONE KQ7_SCENE_BLEND_FACTOR_ZERO nil nil"), 1);

    // Wireframe: the inside shows the background.
    ASSERT_EQ(intOf("KQ7MaterialSetPassPolygonMode mat 0 0 KQ7_POLYGONMODE_WIREFRAME"), 1);
    frame();
    EXPECT_TRUE(shows(32, 24, 64, 64, 64));
    ASSERT_EQ(intOf("KQ7MaterialSetPassPolygonMode mat 0 0 KQ7_POLYGONMODE_SOLID"), 1);

    // Seen from behind: gone while culled, drawn once culling is off.
    scene()->GetOgreScenePointer()->getEntity("square")->getParentSceneNode()->yaw(Ogre::Degree(180));
    ASSERT_EQ(intOf("KQ7MaterialSetPassCullingEnable mat 0 0 1"), 1);
    frame();
    EXPECT_TRUE(shows(32, 32, 64, 64, 64));
    ASSERT_EQ(intOf("KQ7MaterialSetPassCullingEnable mat 0 0 0"), 1);
    frame();
    EXPECT_TRUE(shows(32, 32, 128, 128, 128));
  });
}

// Material scripts written by the natives into a partition of the test's own, read back by OGRE's
// compiler in a process of its own.
class MaterialFilesTest : public MaterialNativesTest {
 protected:
  void SetUp() override {
    MaterialNativesTest::SetUp();
    folder = ::testing::TempDir() + "material_natives_partition";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder + "/cache");
    std::filesystem::create_directories(folder + "/A/locked");
    onVm([&] {
      for (int i = 0; i < ipart; i++) saved.push_back({namepart[i], parampart[i], typepart[i]});
      SPdesallocpackdir();
      SPregistPart((folder + "/cache/").c_str(), "0", 0);
      SPregistPart(a().c_str(), "0", 2);
      SPinitpack();
      savedRights = ZelmRights;
      ZelmRights |= W_RIGHT;
    });
  }
  void TearDown() override {
    chmod((folder + "/A/locked").c_str(), 0755);
    onVm([&] {
      ZelmRights = savedRights;
      SPdesallocpackdir();
      for (const auto& entry : saved) SPregistPart(std::get<0>(entry).c_str(), std::get<1>(entry).c_str(), std::get<2>(entry));
      SPinitpack();
    });
    MaterialNativesTest::TearDown();
    std::filesystem::remove_all(folder);
  }
  std::string a() const { return folder + "/A/"; }
  static std::string read(const std::string& path) {
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
  }
  static std::string readBack(const std::string& file) {
    std::string output;
    FILE* pipe = popen((std::string(KQ7_MATERIAL_READER) + " '" + file + "'").c_str(), "r");
    if (!pipe) return "cannot run the reader";
    std::array<char, 512> chunk;
    while (fgets(chunk.data(), static_cast<int>(chunk.size()), pipe)) output += chunk.data();
    return pclose(pipe) == 0 ? output : output + "reader failed";
  }
  // The native's call on a file value of the path, and whether it logged the exception line.
  int32_t onFile(const std::string& call, const std::string& path, bool& refused) {
    int32_t v = NIL;
    const std::vector<std::string> lines = logs(call + " _testPath \"" + path + "\"", v);
    refused = false;
    for (const std::string& line : lines) refused = refused || line.rfind("An exception has occurred: ", 0) == 0;
    return v;
  }

  std::string folder;
  std::vector<std::tuple<std::string, std::string, int>> saved;
  uint32_t savedRights = 0;
};

TEST_F(MaterialFilesTest, AnEditedMaterialIsExportedRewrittenAndRefusedOutsideThePartitions) {
  onVm([&] {
    ASSERT_EQ(intOf("KQ7MaterialSetTexture mat nil 0 0 1"), 1);
    ASSERT_EQ(intOf("KQ7MaterialSetTexture mat nil 0 0 0"), 1);
    ASSERT_EQ(intOf("KQ7MaterialAddTechnique mat"), 1);
    ASSERT_EQ(intOf("KQ7MaterialSetTechniqueSchemeName mat 1 \"Low\""), 1);
    ASSERT_EQ(intOf("KQ7MaterialAddPass mat 1"), 1);
    ASSERT_EQ(intOf("KQ7MaterialSetAmbient mat 0"), 1);
    ASSERT_EQ(intOf("KQ7MaterialSetDiffuseByTechAndPass mat 0 0 " + std::to_string(int32_t(0xFF << 15 | 0x7E))), 1);
    // An internal technique of the engine's stays out of the file.
    material()->getOgreMaterialPointer()->createTechnique()->setSchemeName("KQ7/Internal/Test");
    const std::string script = a() + "mat/m.material";
    bool refused = true;
    EXPECT_EQ(answer(onFile("KQ7MaterialExport mat", script, refused)), "1");
    EXPECT_FALSE(refused);
    ASSERT_TRUE(std::filesystem::exists(script));
    EXPECT_EQ(read(script).find("KQ7/Internal"), std::string::npos) << read(script);
    // Alpha is kept in 6 bits: 126 of 127 at most.
    EXPECT_EQ(readBack(script),
              "material m\n"
              " technique '' scheme Default\n"
              "  pass ambient 0 0 0 0 diffuse 0 1 0 0.992126\n"
              " technique '' scheme Low\n"
              "  pass ambient 0 0 0 0 diffuse 1 1 1 1\n");
    EXPECT_EQ(answer(value("KQ7MaterialGetScriptPath mat")), "\"" + script + "\"");
    EXPECT_EQ(answer(onFile("KQ7MaterialCountInScript", script, refused)), "1");

    // Rewritten from the live material after an edit.
    ASSERT_EQ(intOf("KQ7MaterialSetDiffuseByTechAndPass mat 0 0 " + std::to_string(int32_t(0xFF << 7 | 0x7E))), 1);
    EXPECT_EQ(answer(onFile("KQ7MaterialRewriteScript", script, refused)), "1");
    EXPECT_NE(readBack(script).find("pass ambient 0 0 0 0 diffuse 0 0 1 0.992126"), std::string::npos) << readBack(script);

    // Outside every partition, and into a folder that cannot be written: refused, nothing changed.
    const std::string outside = ::testing::TempDir() + "material_natives_outside.material";
    EXPECT_EQ(onFile("KQ7MaterialExport mat", outside, refused), NIL);
    EXPECT_TRUE(refused);
    EXPECT_FALSE(std::filesystem::exists(outside));
    const std::string locked = a() + "locked/m.material";
    std::ofstream(locked) << "material old\n{\n}\n";
    // The superuser writes into read-only folders: a write cut short by the file size limit stands
    // in for the refused one there.
    chmod((folder + "/A/locked").c_str(), 0555);
    rlimit limit{}, small{};
    if (geteuid() == 0) {
      signal(SIGXFSZ, SIG_IGN);
      getrlimit(RLIMIT_FSIZE, &limit);
      small = limit;
      small.rlim_cur = 16;
      setrlimit(RLIMIT_FSIZE, &small);
    }
    const int32_t answered = onFile("KQ7MaterialExport mat", locked, refused);
    if (geteuid() == 0) {
      setrlimit(RLIMIT_FSIZE, &limit);
      signal(SIGXFSZ, SIG_DFL);
    }
    EXPECT_EQ(answered, NIL);
    EXPECT_TRUE(refused);
    EXPECT_EQ(read(locked), "material old\n{\n}\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder + "/A/locked"), {}), 1);
    EXPECT_EQ(onFile("KQ7MaterialRewriteScript", a() + "mat/nothing.material", refused), NIL);
    EXPECT_TRUE(refused);
  });
}

// A texture destroyed while units show it: the units go blank, so that the shader generator, which
// loads the material when it lets its technique go, reloads nothing through the texture's wrapper.
TEST_F(MaterialNativesTest, ATextureDestroyedWhileShownLeavesBlankUnits) {
  onVm([&] {
    stage("ShaderGeneratorDefaultScheme");
    frame();
    ASSERT_NE(value("KQ7MaterialGetTexture mat 0 0 0"), NIL);
    ASSERT_NE(value("KQ7TextureDestroy tex"), NIL);
    EXPECT_EQ(value("KQ7MaterialGetTexture mat 0 0 0"), NIL);
    EXPECT_EQ(value("KQ7MaterialGetTexture mat 0 0 1"), NIL);
    frame();
    ASSERT_NE(value("KQ7MaterialDestroy mat"), NIL);
    EXPECT_EQ(value("KQ7MaterialGetName mat"), NIL);
    frame();
  });
}

// A texture made from a file inside a partition: found through the path relative to it.
TEST_F(MaterialFilesTest, ATextureFileInsideAPartitionIsCreatedFromItsRelativePath) {
  std::filesystem::create_directories(a() + "pictures");
  ASSERT_EQ(std::system(("convert -size 8x4 xc:red '" + a() + "pictures/red.png'").c_str()), 0);
  onVm([&] {
    // A scene made after the partition: its default group finds the partition's files.
    ASSERT_NE(value("set s = KQ7SceneCreate chn \"files\""), NIL);
    const int32_t made = value("KQ7TextureCreate s \"red\" _testPath \"" + a() + "pictures/red.png\" nil nil nil");
    ASSERT_NE(made, NIL) << log->text();
    KQ7::STexture* texture = KQ7::handleArg<KQ7::STexture>(m, made);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getOgreTexturePointer()->getWidth(), 8u);
    EXPECT_EQ(texture->getOgreTexturePointer()->getName(), "pictures/red.png");
    EXPECT_EQ(answer(value("KQ7TextureGetName KQ7GetSceneTexture s nil \"red\"")), "\"red\"");
    int32_t v = NIL;
    const std::vector<std::string> lines =
        logs("KQ7TextureCreate s \"absent\" _testPath \"" + a() + "pictures/absent.png\" nil nil nil", v);
    EXPECT_EQ(v, NIL);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "KQ7TextureCreate : Texture creation failed ! > absent"), lines.end())
        << ::testing::PrintToString(lines);
  });
}

// A texture file in no partition: one in a user folder is reached through a location of its own,
// one outside them all is refused with its reason, and no location is added for it.
TEST_F(MaterialFilesTest, ATextureFileOutsideThePartitionsIsRefusedAndOneInAUserFolderIsMade) {
  std::filesystem::create_directories(folder + "/outside");
  std::filesystem::create_directories(userFolder());
  for (const std::string& file : {folder + "/outside/blue.png", userFolder() + "/blue.png"}) {
    ASSERT_EQ(std::system(("convert -size 4x2 xc:blue '" + file + "'").c_str()), 0);
  }
  onVm([&] {
    ASSERT_NE(value("set s = KQ7SceneCreate chn \"files\""), NIL);
    int32_t v = NIL;
    const std::string outside = folder + "/outside/blue.png";
    const std::vector<std::string> lines =
        logs("KQ7TextureCreate s \"out\" _testPath \"" + outside + "\" nil nil nil", v);
    EXPECT_EQ(v, NIL);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "KQ7TextureCreate : " + outside + " : outside the partitions\n"),
              lines.end())
        << ::testing::PrintToString(lines);
    EXPECT_FALSE(Ogre::ResourceGroupManager::getSingleton().resourceLocationExists(outside, "filesGeneral"));
    const int32_t made = value("KQ7TextureCreate s \"user\" _testPath \"" + userFolder() + "/blue.png\" nil nil nil");
    ASSERT_NE(made, NIL) << log->text();
    KQ7::STexture* texture = KQ7::handleArg<KQ7::STexture>(m, made);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getOgreTexturePointer()->getWidth(), 4u);
  });
}

}  // namespace
