// The viewport package as scripts call it: its rows, the NIL and destroyed viewports of each, the
// creation's refusals and Z-orders, the switches, the pixels that two viewports leave in a 320 x 240
// window, the conversions between world points and pixels, the statistics of one frame, the HDR
// amounts and SSAO settings, a grey-level compositor stacked and inspected, and written pictures.
#include <OgreCompositorManager.h>
#include <OgreMaterialManager.h>
#include <OgreTechnique.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "KQ7Binders.h"
#include "KQ7BindingValues.h"
#include "KQ7Camera.h"
#include "KQ7Compositor.h"
#include "KQ7Entity.h"
#include "KQ7HdrHandler.h"
#include "KQ7Material.h"
#include "KQ7Light.h"
#include "KQ7Scene.h"
#include "KQ7SsaoHandler.h"
#include "KQ7ViewPort.h"
#include "KQ7ViewportNatives.h"
#include "KQ7VmObjects.h"
#include "OgreBridge.h"
#include "engine_fixture.h"
#include "plugin_kernel.h"

namespace {

// The wording of these three lines differs only in a word or a capital, and the tests compare them
// whole, with the space and newline at the end. Which one a native logs is part of its row, so one
// spelling cannot stand in for another.
const char* const VP = "vp is NULL \n";
const char* const LOWER = "viewport is NULL \n";
const char* const UPPER = "Viewport is NULL \n";

// Two situations share this line: some SSAO natives log it for a NIL viewport, and some for a NIL
// argument on a live one, as KQ7ViewportSetSSAOTechnique vp nil does.
const char* const INVALID = "Invalid parameters!\n";

// What one native's row must say. nilLine is the message for a NIL viewport and goneLine the one
// for a viewport already destroyed; nullptr in either means that the native says nothing. The last
// row alone sets nilLevel, to 2; the others keep 16.
struct Expected {
  const char* name;
  int arity;
  const char* type;
  const char* nilLine;
  const char* goneLine;
  int nilLevel = 16;
};

// The order counts: entry i is compared with entry i of the package table, where the constants
// stand before the natives. A new constant must be put here at its place in that table, and it
// moves each native one position down.
const struct {
  const char* name;
  int value;
} CONSTANTS[] = {
    {"KQ7_SSAO_TECHNIQUE_NONE", -1},       {"KQ7_SSAO_TECHNIQUE_CRYTEK", 0},   {"KQ7_SSAO_TECHNIQUE_HEMISPHERIC", 1},
    {"KQ7_SSAO_TECHNIQUE_CREASE_SHADING", 2}, {"KQ7_SSAO_FILTER_NONE", 0},      {"KQ7_SSAO_FILTER_BOX", 1},
    {"KQ7_SSAO_FILTER_BOX_SMART", 2},      {"KQ7_SSAO_DEBUG_MODE_NONE", 0},    {"KQ7_SSAO_DEBUG_MODE_DEPTH", 1},
    {"KQ7_SSAO_DEBUG_MODE_NORMAL", 2},     {"KQ7_SSAO_DEBUG_MODE_POSITION", 3}, {"KQ7_SSAO_DEBUG_MODE_SSAO_ONLY", 4},
    {"KQ7_COMPOSITOR_PASS_CLEAR", 0},      {"KQ7_COMPOSITOR_PASS_STENCIL", 1}, {"KQ7_COMPOSITOR_PASS_RENDERSCENE", 2},
    {"KQ7_COMPOSITOR_PASS_RENDERQUAD", 3}, {"KQ7_COMPOSITOR_PASS_RENDER_CUSTOM", 4},
};

// Native i is expected at index 17 + i of the package table, after the 17 constants, so the order
// here must follow the package's. With these 64 rows that makes the 81 entries the table test asks
// for. Only the first row, the creation, has no goneLine, and the test of NIL and destroyed
// viewports uses that to skip it.
const Expected EXPECTED[] = {
    {"KQ7ViewportCreate", 8, "fun [Chn KQ7_BUFFER KQ7_OBJECT F F F F I] KQ7_VIEWPORT", nullptr, nullptr},
    {"KQ7ViewportDestroy", 1, "fun [KQ7_VIEWPORT] I", VP, VP},
    {"KQ7ViewportSetPositionSize", 5, "fun [KQ7_VIEWPORT F F F F] I", VP, VP},
    {"KQ7ViewportGetPositionSize", 1, "fun [KQ7_VIEWPORT] [F F F F]", nullptr, VP},
    {"KQ7ViewportGetPixelPositionSize", 1, "fun [KQ7_VIEWPORT] [I I I I]", nullptr, VP},
    {"KQ7ViewportResize", 3, "fun [KQ7_VIEWPORT I I] I", LOWER, VP},
    {"KQ7ViewportGetPriority", 1, "fun [KQ7_VIEWPORT] I", VP, VP},
    {"KQ7ViewportGetCamera", 1, "fun [KQ7_VIEWPORT] KQ7_OBJECT", nullptr, VP},
    {"KQ7ViewportGetTriangleCount", 1, "fun [KQ7_VIEWPORT] I", VP, VP},
    {"KQ7ViewportGetBatchCount", 1, "fun [KQ7_VIEWPORT] I", VP, VP},
    {"KQ7ViewportSetBackgroundColor", 2, "fun [KQ7_VIEWPORT I] I", nullptr, VP},
    {"KQ7ViewportGetBackgroundColor", 1, "fun [KQ7_VIEWPORT] I", nullptr, UPPER},
    {"KQ7ViewportSetClearDepth", 2, "fun [KQ7_VIEWPORT I] I", nullptr, UPPER},
    {"KQ7ViewportGetClearDepth", 1, "fun [KQ7_VIEWPORT] I", nullptr, UPPER},
    {"KQ7ViewportSetClearColor", 2, "fun [KQ7_VIEWPORT I] I", nullptr, UPPER},
    {"KQ7ViewportGetClearColor", 1, "fun [KQ7_VIEWPORT] I", nullptr, UPPER},
    {"KQ7ViewportSetSkyEnable", 2, "fun [KQ7_VIEWPORT I] I", nullptr, VP},
    {"KQ7ViewportGetSkyEnable", 1, "fun [KQ7_VIEWPORT] I", nullptr, VP},
    {"KQ7ViewportSetOverlayEnable", 2, "fun [KQ7_VIEWPORT I] I", nullptr, VP},
    {"KQ7ViewportGetOverlayEnable", 1, "fun [KQ7_VIEWPORT] I", nullptr, VP},
    {"KQ7ViewportSetShadowEnabled", 2, "fun [KQ7_VIEWPORT I] I", nullptr, VP},
    {"KQ7ViewportGetShadowEnabled", 1, "fun [KQ7_VIEWPORT] I", VP, VP},
    {"KQ7ViewportSetVisibilityMask", 2, "fun [KQ7_VIEWPORT I] I", nullptr, VP},
    {"KQ7ViewportGetVisibilityMask", 1, "fun [KQ7_VIEWPORT] I", nullptr, VP},
    {"KQ7ViewportSetVisibilityMaskIndexEnable", 3, "fun [KQ7_VIEWPORT I I] I", nullptr, VP},
    {"KQ7ViewportGetVisibilityMaskIndexEnable", 2, "fun [KQ7_VIEWPORT I] I", nullptr, VP},
    {"KQ7ViewportSetMaterialScheme", 2, "fun [KQ7_VIEWPORT S] I", nullptr, UPPER},
    {"KQ7ViewportGetMaterialScheme", 1, "fun [KQ7_VIEWPORT] S", nullptr, VP},
    {"KQ7ViewportSetDeferredEnabled", 2, "fun [KQ7_VIEWPORT I] I", nullptr, VP},
    {"KQ7ViewportSetDeferredAntiAliasingMode", 2, "fun [KQ7_VIEWPORT I] I", nullptr, VP},
    {"KQ7ViewportSetDeferredDebugMode", 2, "fun [KQ7_VIEWPORT I] I", nullptr, VP},
    {"KQ7ViewportGetDeferredEnabled", 1, "fun [KQ7_VIEWPORT] I", VP, VP},
    {"KQ7ViewportGetDeferredAntiAliasingMode", 1, "fun [KQ7_VIEWPORT] I", VP, VP},
    {"KQ7ViewportGetDeferredDebugMode", 1, "fun [KQ7_VIEWPORT] I", VP, VP},
    {"KQ7ViewportGetPixelPositionFromWorldPos", 2, "fun [KQ7_VIEWPORT [F F F]] [I I]", nullptr, VP},
    {"KQ7ViewportGetWorldPosFromPixelPosition", 4, "fun [KQ7_VIEWPORT I I F] [[F F F] [F F F]]", nullptr, VP},
    {"KQ7ViewportSetHDREnabled", 2, "fun [KQ7_VIEWPORT I] I", nullptr, VP},
    {"KQ7ViewportGetHDREnabled", 1, "fun [KQ7_VIEWPORT] I", VP, VP},
    {"KQ7ViewportSetHDRBlurAmount", 2, "fun [KQ7_VIEWPORT F] I", nullptr, VP},
    {"KQ7ViewportSetHDREffectAmount", 2, "fun [KQ7_VIEWPORT F] I", nullptr, VP},
    {"KQ7ViewportSetHDRGamma", 2, "fun [KQ7_VIEWPORT F] I", nullptr, VP},
    {"KQ7ViewportSetSSAOEnabled", 2, "fun [KQ7_VIEWPORT I] I", nullptr, VP},
    {"KQ7ViewportGetSSAOEnabled", 1, "fun [KQ7_VIEWPORT] I", VP, VP},
    {"KQ7ViewportSetSSAOTechnique", 2, "fun [KQ7_VIEWPORT I] I", INVALID, VP},
    {"KQ7ViewportGetSSAOTechnique", 1, "fun [KQ7_VIEWPORT] I", VP, VP},
    {"KQ7ViewportSetSSAOFilter", 2, "fun [KQ7_VIEWPORT I] I", "vp is NULL \n\n", VP},
    {"KQ7ViewportGetSSAOFilter", 1, "fun [KQ7_VIEWPORT] I", VP, VP},
    {"KQ7ViewportSetSSAODebugMode", 2, "fun [KQ7_VIEWPORT I] I", "KQ7_VIEWPORT is NIL\n", "vp is NULL\n"},
    {"KQ7ViewportGetSSAODebugMode", 1, "fun [KQ7_VIEWPORT] I", VP, VP},
    {"KQ7ViewportGetSSAOTechniqueParameters", 2, "fun [KQ7_VIEWPORT I] [[S [S F F F]] r1]", INVALID, VP},
    {"KQ7ViewportGetSSAOTechniqueParameterValue", 3, "fun [KQ7_VIEWPORT I S] F", INVALID, VP},
    {"KQ7ViewportSetSSAOTechniqueParameterValue", 4, "fun [KQ7_VIEWPORT I S F] I", INVALID, VP},
    {"KQ7ViewportSetSSAOTechniqueParameters", 3, "fun [KQ7_VIEWPORT I [[S F] r1]] I", INVALID, VP},
    {"KQ7ViewportAddCompositor", 3, "fun [KQ7_VIEWPORT S S] I", nullptr, VP},
    {"KQ7ViewportRemoveCompositor", 2, "fun [KQ7_VIEWPORT S] I", nullptr, VP},
    {"KQ7ViewportListEnabledCompositors", 1, "fun [KQ7_VIEWPORT] [S r1]", VP, VP},
    {"KQ7CompositorSetEnable", 3, "fun [KQ7_VIEWPORT S I] I", nullptr, VP},
    {"KQ7CompositorGetEnable", 2, "fun [KQ7_VIEWPORT S] I", nullptr, VP},
    {"KQ7CompositorGetNumTechniques", 2, "fun [KQ7_VIEWPORT S] I", nullptr, VP},
    {"KQ7CompositorGetNumTargets", 3, "fun [KQ7_VIEWPORT S I] I", nullptr, VP},
    {"KQ7CompositorGetNumPasses", 4, "fun [KQ7_VIEWPORT S I I] I", nullptr, VP},
    {"KQ7CompositorGetPassType", 5, "fun [KQ7_VIEWPORT S I I I] I", nullptr, VP},
    {"KQ7CompositorGetMaterial", 5, "fun [KQ7_VIEWPORT S I I I] KQ7_MATERIAL", nullptr, VP},
    {"KQ7ViewportWriteContent", 6, "fun [KQ7_VIEWPORT W I I I I] I", "KQ7ViewportWriteContent : viewport is NIL \n", VP,
     2},
};

// Two null pointers are equal through the first comparison. With exactly one null the answer is
// false, and the test of both pointers keeps std::string from being built from a null one.
bool sameLine(const char* a, const char* b) { return a == b || (a && b && std::string(a) == b); }

// Holds three tables against each other: the expectations above, the package's own rows and the
// definitions handed to the VM. The sizes are asserted first, because the loops index the
// package's tables by the sizes of the tables here.
TEST(ViewportPackageTableTest, TheConstantsThenTheNativesWithTheirNilAndDestroyedAnswers) {
  ASSERT_EQ(KQ7::VIEWPORT_CONSTANT_COUNT, std::size(CONSTANTS));
  ASSERT_EQ(KQ7::VIEWPORT_NATIVE_COUNT, std::size(EXPECTED));
  ASSERT_EQ(KQ7::natKQ7ViewportCount, 81u);
  for (size_t i = 0; i < std::size(CONSTANTS); i++) {
    const NativeDefinition& definition = KQ7::natKQ7Viewport[i];
    SCOPED_TRACE(CONSTANTS[i].name);
    EXPECT_STREQ(definition.name, CONSTANTS[i].name);
    EXPECT_EQ(definition.kind, NATIVE_CONSTANT);
    EXPECT_STREQ(definition.type, "I");
    // The table holds the constant as a VM word, so the plain number is encoded with ITOO before
    // it is compared.
    EXPECT_EQ(definition.value, ITOO(CONSTANTS[i].value));
  }
  for (size_t i = 0; i < std::size(EXPECTED); i++) {
    const Expected& expected = EXPECTED[i];
    const KQ7::ViewportRow& row = KQ7::viewportRow(i);
    const NativeDefinition& definition = KQ7::natKQ7Viewport[std::size(CONSTANTS) + i];
    SCOPED_TRACE(expected.name);
    EXPECT_STREQ(row.name, expected.name);
    EXPECT_EQ(row.arity, expected.arity);
    EXPECT_STREQ(row.type, expected.type);
    // Row 0 is the creation, whose first argument is a channel; the natives after it take a
    // viewport first.
    EXPECT_EQ(row.onViewport, i != 0);
    EXPECT_TRUE(sameLine(row.nilLine, expected.nilLine)) << (row.nilLine ? row.nilLine : "silent");
    EXPECT_TRUE(sameLine(row.goneLine, expected.goneLine)) << (row.goneLine ? row.goneLine : "silent");
    EXPECT_EQ(row.nilLevel, expected.nilLevel);
    EXPECT_STREQ(definition.name, expected.name);
    // The kind field does double duty: NATIVE_CONSTANT for a constant, the number of arguments for
    // a native.
    EXPECT_EQ(definition.kind, expected.arity);
    EXPECT_STREQ(definition.type, expected.type);
    EXPECT_NE(definition.value, 0);
  }
}

// The VM colour integer of an opaque colour, as a script integer (bit 30 is its sign).
int vmColour(int r, int g, int b) {
  // Red sits in bits 23 to 30, green in 15 to 22, blue in 7 to 14, and the low seven bits hold
  // 0x7E. Shifting left by one brings bit 30 to the top, and the signed shift back copies it into
  // bit 31. Full red is 0x7F80007E, which becomes -8388482; full blue is 32766. A red of 128 or
  // more thus gives a negative number, which literal() has to put in brackets.
  const uint32_t word = (static_cast<uint32_t>(r) << 23) | (g << 15) | (b << 7) | 0x7E;
  return static_cast<int32_t>(word << 1) >> 1;
}

// An integer as a Zelm literal.
std::string literal(int i) { return i < 0 ? "(" + std::to_string(i) + ")" : std::to_string(i); }

// A native receives only the machine, so testBuffer finds its window through this variable. SetUp
// fills it and TearDown clears it, so that no pointer to one test's window is left for the next.
KQ7::SWindow* testWindow = nullptr;

// The test window's buffer object, which scripts cannot make without a 2D window.
int testBuffer(Mmachine* m) { return ww->MMpush(m, KQ7::objectValueOf(m, KQ7::KQ7BUFFER, testWindow)); }
// Lets a script pass a NaN. Since each ordered comparison with NaN is false, a plain test for
// "zero or less" would let it through; the creation, the layout and the gamma are each tried with
// it.
int testNan(Mmachine* m) { return ww->MMpush(m, FTOO(std::numeric_limits<float>::quiet_NaN())); }
// A file reference holds the path on disk: the text itself stands for it.
int testFile(Mmachine*) { return 0; }

// These rows are registered like a real package. testFile takes one argument and leaves the stack
// alone, so the string it was given becomes its answer, retyped from S to W.
const NativeDefinition testRows[] = {
    {"_testViewportBuffer", 0, "fun [] KQ7_BUFFER", NATIVE_FUNCTION(testBuffer)},
    {"_testNan", 0, "fun [] F", NATIVE_FUNCTION(testNan)},
    {"_testFile", 1, "fun [S] W", NATIVE_FUNCTION(testFile)},
};

// A 320 x 240 window with its buffer object in `buf`, the scene "view" in `s` and its camera "eye"
// at (0, 0, 10), looking down -Z, with its object in `cam`; all on an unplugged channel.
class ViewportNativesTest : public EngineTest {
 protected:
  // The steps depend on each other. The window needs its buffer object before _testViewportBuffer
  // can look it up, the test rows must be registered before a script names them, the variables
  // must be compiled before they are set, and the scene and the camera's object need the open
  // channel.
  void SetUp() override {
    EngineTest::SetUp();
    onVm([&] {
      window = makeRenderWindow(320, 240);
      ASSERT_NE(window, nullptr);
      testWindow = window;
      bindBufferObject(window);
      // Takes the buffer object that bindBufferObject left off the stack; scripts reach it through
      // _testViewportBuffer instead.
      ww->MMpull(m);
      ASSERT_EQ(ww->PKhardpak2(m, "testviewport.pkg", std::size(testRows), testRows), 0);
      ASSERT_EQ(compile("typeof chn = Chn;;\n"
                        "typeof buf = KQ7_BUFFER;;\n"
                        "typeof s = KQ7_SCENE;;\n"
                        "typeof cam = KQ7_OBJECT;;\n"
                        "typeof vp = KQ7_VIEWPORT;;\n"
                        "typeof other = KQ7_VIEWPORT;;\n"
                        "var seen = 0;;\n"
                        "fun unplugged() = set chn = _openchannel nil nil nil; 0;;\n"
                        "fun full(c) = KQ7ViewportCreate chn buf c 0.0 0.0 1.0 1.0 0;;\n"),
                0)
          << log->text();
      ASSERT_EQ(evaluate("unplugged"), 1) << log->text();
      ASSERT_EQ(evaluate("set buf = _testViewportBuffer"), 1) << log->text();
      ASSERT_EQ(evaluate("set s = KQ7SceneCreate chn \"view\""), 1) << log->text();
      scene = root().GetScene("view");
      ASSERT_NE(scene, nullptr);
      camera = scene->CreateCamera("eye");
      camera->SetPosition(Ogre::Vector3(0, 0, 10));
      bindNode(camera);
      // evaluate answering 1 says only that the expression ran. The check for NIL on the next line
      // shows that the camera really has an object.
      ASSERT_EQ(evaluate("set cam = KQ7SceneGetNode s \"eye\""), 1);
      ASSERT_NE(result(), NIL);
    });
  }
  void TearDown() override {
    // The channel goes first, on the VM's thread, while the engine and the window that its objects
    // refer to still exist.
    onVm([&] { evaluate("_killchannel chn"); });
    testWindow = nullptr;
    EngineTest::TearDown();
  }

  // Gives a node of the scene its object, on the scene's channel.
  void bindNode(KQ7::SNode* node) {
    // Evaluating "chn" puts the channel in result(), and createObject reads it from there, so no
    // other evaluation may come between the two lines. The object it leaves on the stack is then
    // dropped; scripts get it back with KQ7SceneGetNode.
    ASSERT_EQ(evaluate("chn"), 1);
    ASSERT_EQ(KQ7::createObject(m, result(), node, scene), 0);
    ww->MMpull(m);
  }
  // Returns the raw VM word, which may be NIL; the caller decodes it. A failed evaluation is
  // reported together with the log, but the test goes on with whatever result() then holds.
  int32_t value(const std::string& expression) {
    EXPECT_EQ(evaluate(expression), 1) << expression << "\n" << log->text();
    return result();
  }
  // For expressions that must answer an integer: NIL is reported as a failure of its own and
  // becomes -999999, a number no test expects, so that it is not taken for a real answer such as
  // -1.
  int intOf(const std::string& expression) {
    const int32_t v = value(expression);
    EXPECT_NE(v, NIL) << expression;
    return v == NIL ? -999999 : OTOI(v);
  }
  bool isNil(const std::string& expression) { return value(expression) == NIL; }
  // The integers of the expression's tuple, and the floats of a tuple; empty for NIL.
  std::vector<int> ints(const std::string& expression) {
    std::vector<int> out;
    const int32_t v = value(expression);
    if (v == NIL) return out;
    const int32_t block = OTOP(v);
    // The fields are decoded without a test for NIL, so this suits only tuples known to hold
    // integers; floats() does make that test.
    for (int i = 0; i < ww->MMsize(m, block); i++) out.push_back(OTOI(ww->MMfetch(m, block, i)));
    return out;
  }
  std::vector<float> floats(int32_t tuple) {
    std::vector<float> out;
    if (tuple == NIL) return out;
    const int32_t block = OTOP(tuple);
    for (int i = 0; i < ww->MMsize(m, block); i++) {
      const int32_t word = ww->MMfetch(m, block, i);
      // A NIL field becomes NaN and keeps its place, so the tuple's size stays right and a
      // comparison of that field with an expected number fails.
      out.push_back(word == NIL ? NAN : OTOF(word));
    }
    return out;
  }
  // The pointer is borrowed from the engine. It must not be used once the viewport, or the window
  // that takes its viewports with it, is gone.
  KQ7::SViewPort* viewportOf(const std::string& name) { return zelm::objectOf<KQ7::SViewPort>(m, value(name)); }
  // The messages the expression logs when it runs, after those of its compilation; the collector's
  // own lines (a collection before every allocation writes three) are not the native's.
  std::vector<std::string> logs(const std::string& expression, int32_t* answer = nullptr) {
    // Runs the expression for real, so a creation or a destroy passed to logs() has its effect,
    // and calling it twice does it twice.
    const int32_t v = value(expression);
    if (answer) *answer = v;
    const std::vector<std::string> all = log->messages();
    // Walks back from the newest message until the one before it starts with "Loading complete",
    // the end of the expression's compilation. After "Loading complete" and "vp is NULL" only the
    // second is returned. If no message starts that way, the walk ends at the first one and the
    // whole log counts.
    auto from = all.end();
    while (from != all.begin() && (from - 1)->rfind("Loading complete", 0) != 0) from--;
    std::vector<std::string> lines;
    for (auto it = from; it != all.end(); ++it) {
      const size_t start = it->find_first_not_of('\n');
      // Leading newlines are taken off for the collector test only; the line is returned with
      // them. A message of nothing but newlines gives npos, and substr would throw on that, so it
      // is used as it stands.
      const std::string text = start == std::string::npos ? *it : it->substr(start);
      if (!isCollectorMessage(text)) {
        lines.push_back(*it);
      }
    }
    return lines;
  }
  // Each channel of the pixel within 2 of the colour.
  ::testing::AssertionResult shows(int x, int y, int r, int g, int b) {
    // Reads the window as the last frame left it, so a change made by a script shows only after
    // root().Update(). Returning an AssertionResult lets a failure print the colour that was found
    // beside the one expected.
    const auto p = pixelAt(window, x, y);
    if (std::abs(p[0] - r) <= 2 && std::abs(p[1] - g) <= 2 && std::abs(p[2] - b) <= 2) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is " << int(p[0]) << " " << int(p[1]) << " "
                                         << int(p[2]) << ", not " << r << " " << g << " " << b;
  }

  // These three are borrowed pointers. A test that deletes the camera through its object sets
  // camera to nullptr at once, so that nothing later follows it.
  KQ7::SWindow* window = nullptr;
  KQ7::SScene* scene = nullptr;
  KQ7::SCamera* camera = nullptr;
};

// Each native is called with a NIL viewport and with a destroyed one, its other arguments all nil.
// This also fixes the order of the checks: KQ7ViewportSetSSAOTechnique logs "Invalid parameters!"
// for a nil technique on a live viewport, but for a destroyed viewport the line about the viewport
// must win.
TEST_F(ViewportNativesTest, EveryNativeAnswersNilForANilOrDestroyedViewportWithItsRowsLine) {
  onVm([&] {
    // The variable keeps its object after the destroy, which is how a script comes to hold a
    // viewport that is gone.
    ASSERT_EQ(evaluate("set other = full cam"), 1);
    ASSERT_EQ(intOf("KQ7ViewportDestroy other"), 1);
    for (const Expected& row : EXPECTED) {
      if (!row.goneLine) continue;
      SCOPED_TRACE(row.name);
      std::string rest;
      for (int i = 1; i < row.arity; i++) rest += " nil";
      for (const char* viewport : {"nil", "other"}) {
        int32_t answer = 0;
        const std::vector<std::string> lines = logs(std::string(row.name) + " " + viewport + rest, &answer);
        EXPECT_EQ(answer, NIL) << viewport;
        const char* line = std::string(viewport) == "nil" ? row.nilLine : row.goneLine;
        if (line) {
          // An ASSERT and not an EXPECT, since the next line reads lines[0]. In the silent case
          // lines[0] stands only in the failure message, which is built when the expectation
          // fails, so an empty vector is not indexed.
          ASSERT_EQ(lines.size(), 1u) << viewport;
          EXPECT_EQ(lines[0], line);
        } else {
          EXPECT_TRUE(lines.empty()) << viewport << ": " << lines[0];
        }
      }
    }
  });
}

TEST_F(ViewportNativesTest, CreationRefusalsAndZOrdersThatNeverCollide) {
  onVm([&] {
    // The cases go through the arguments: the channel, the buffer, the camera, a NIL for a
    // position and for a size, then a zero width, a negative height and a NaN width. The expected
    // lines end with a newline followed by a space, and the comparison includes both.
    const struct {
      const char* call;
      const char* line;
    } refused[] = {
        {"KQ7ViewportCreate nil buf cam 0.0 0.0 1.0 1.0 0", "KQ7ViewportCreate : Channel is NIL\n "},
        {"KQ7ViewportCreate chn nil cam 0.0 0.0 1.0 1.0 0", "KQ7ViewportCreate : Buffer is NIL\n "},
        {"KQ7ViewportCreate chn buf nil 0.0 0.0 1.0 1.0 0", "KQ7ViewportCreate : Invalid parameters \n "},
        {"KQ7ViewportCreate chn buf cam nil 0.0 1.0 1.0 0", "KQ7ViewportCreate : Invalid parameters \n "},
        {"KQ7ViewportCreate chn buf cam 0.0 0.0 1.0 nil 0", "KQ7ViewportCreate : Invalid parameters \n "},
        {"KQ7ViewportCreate chn buf cam 0.0 0.0 0.0 1.0 0", "KQ7ViewportCreate : Invalid parameters \n "},
        {"KQ7ViewportCreate chn buf cam 0.0 0.0 1.0 (-.0.5) 0", "KQ7ViewportCreate : Invalid parameters \n "},
        {"KQ7ViewportCreate chn buf cam 0.0 0.0 _testNan 1.0 0", "KQ7ViewportCreate : Invalid parameters \n "},
    };
    for (const auto& row : refused) {
      int32_t answer = 0;
      const std::vector<std::string> lines = logs(row.call, &answer);
      EXPECT_EQ(answer, NIL) << row.call;
      ASSERT_EQ(lines.size(), 1u) << row.call;
      EXPECT_EQ(lines[0], row.line) << row.call;
    }
    // One check after the loop is enough: had a refused call still added its viewport to the
    // window, the list would not be empty now.
    EXPECT_TRUE(window->GetViewportList().empty());

    // A node that is no camera is refused without a word.
    KQ7::SNode* lamp = scene->CreateLight("lamp");
    bindNode(lamp);
    EXPECT_TRUE(logs("KQ7ViewportCreate chn buf (KQ7SceneGetNode s \"lamp\") 0.0 0.0 1.0 1.0 0").empty());
    EXPECT_TRUE(isNil("KQ7ViewportCreate chn buf (KQ7SceneGetNode s \"lamp\") 0.0 0.0 1.0 1.0 0"));
    EXPECT_TRUE(window->GetViewportList().empty());

    // One priority twice, and a NIL one: each viewport goes above the highest.
    ASSERT_EQ(evaluate("set vp = KQ7ViewportCreate chn buf cam 0.0 0.0 1.0 1.0 5"), 1);
    ASSERT_EQ(evaluate("set other = KQ7ViewportCreate chn buf cam 0.0 0.0 0.5 0.5 5"), 1);
    EXPECT_EQ(intOf("KQ7ViewportGetPriority vp"), 0);
    EXPECT_EQ(intOf("KQ7ViewportGetPriority other"), 1);
    KQ7::SViewPort* first = viewportOf("vp");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetParentWindow(), window);
    EXPECT_EQ(intOf("KQ7ViewportDestroy vp"), 1);
    EXPECT_EQ(window->GetViewportList().size(), 1u);
    ASSERT_EQ(evaluate("set vp = KQ7ViewportCreate chn buf cam 0.0 0.0 1.0 1.0 nil"), 1);
    EXPECT_EQ(intOf("KQ7ViewportGetPriority vp"), 2);
    EXPECT_EQ(window->GetViewportList().size(), 2u);

    // A second destroy is told, and answered NIL.
    EXPECT_EQ(intOf("KQ7ViewportDestroy other"), 1);
    int32_t answer = 0;
    EXPECT_EQ(logs("KQ7ViewportDestroy other", &answer), std::vector<std::string>{VP});
    EXPECT_EQ(answer, NIL);
    EXPECT_EQ(window->GetViewportList().size(), 1u);

    // The buffer's end takes its viewports with it.
    ww->OBJdelTH(m, KQ7::KQ7BUFFER, reinterpret_cast<intptr_t>(window));
    EXPECT_TRUE(isNil("KQ7ViewportGetPriority vp"));
  });
}

TEST_F(ViewportNativesTest, LayoutAndSwitchesReadBackAsScriptsSetThem) {
  onVm([&] {
    ASSERT_EQ(evaluate("set vp = full cam"), 1);
    KQ7::SViewPort* viewport = viewportOf("vp");
    ASSERT_NE(viewport, nullptr);

    EXPECT_EQ(intOf("KQ7ViewportSetPositionSize vp 0.25 0.5 0.5 0.25"), 1);
    const std::vector<float> rect = floats(value("KQ7ViewportGetPositionSize vp"));
    // Exact equality works here because quarters and halves have short binary forms and come
    // through the VM's float words unchanged. Values such as 0.1 would need a tolerance.
    EXPECT_EQ(rect, (std::vector<float>{0.25f, 0.5f, 0.5f, 0.25f}));
    for (const char* refused :
         {"KQ7ViewportSetPositionSize vp 0.0 0.0 nil 1.0", "KQ7ViewportSetPositionSize vp 0.0 0.0 0.0 1.0",
          "KQ7ViewportSetPositionSize vp 0.0 0.0 1.0 _testNan"}) {
      // The viewport is alive, yet a bad rectangle is logged with the line for a NULL viewport.
      // The width read after the loop is still 0.5, so a refused call has not applied part of its
      // rectangle.
      EXPECT_EQ(logs(refused), std::vector<std::string>{VP}) << refused;
    }
    EXPECT_FLOAT_EQ(viewport->GetWidth(), 0.5f);
    for (const char* refused :
         {"KQ7ViewportResize vp 0 100", "KQ7ViewportResize vp 100 (-1)", "KQ7ViewportResize vp nil 100"}) {
      int32_t answer = 0;
      EXPECT_EQ(logs(refused, &answer), std::vector<std::string>{LOWER}) << refused;
      EXPECT_EQ(answer, NIL);
    }
    EXPECT_FLOAT_EQ(viewport->GetWidth(), 0.5f);
    EXPECT_FLOAT_EQ(viewport->GetHeight(), 0.25f);
    // The pixels are turned into fractions of the 320 x 240 window: 80 / 320 = 0.25 and 120 / 240
    // = 0.5. The left edge set earlier stays at 0.25.
    EXPECT_EQ(intOf("KQ7ViewportResize vp 80 120"), 1);
    EXPECT_FLOAT_EQ(viewport->GetLeft(), 0.25f);
    EXPECT_FLOAT_EQ(viewport->GetWidth(), 0.25f);
    EXPECT_FLOAT_EQ(viewport->GetHeight(), 0.5f);

    // The rows run in order on one viewport and build on each other. Sky, overlay and the clears
    // are on for 1 only, so 2, 3 or nil reads back as 0; shadows are off for 0 only, so 2 and nil
    // read back as 1, and the rows that set 0 make each of those a real change. A mask index wraps
    // at 32: 35 becomes 3, so the mask is 1 << 3 = 8, and clearing index 3 is seen through 35.
    const struct {
      const char* set;
      const char* get;
      int answer;
    } flags[] = {
        {"KQ7ViewportSetSkyEnable vp 2", "KQ7ViewportGetSkyEnable vp", 0},
        {"KQ7ViewportSetSkyEnable vp 1", "KQ7ViewportGetSkyEnable vp", 1},
        {"KQ7ViewportSetShadowEnabled vp 0", "KQ7ViewportGetShadowEnabled vp", 0},
        {"KQ7ViewportSetShadowEnabled vp 2", "KQ7ViewportGetShadowEnabled vp", 1},
        {"KQ7ViewportSetShadowEnabled vp 0", "KQ7ViewportGetShadowEnabled vp", 0},
        {"KQ7ViewportSetShadowEnabled vp nil", "KQ7ViewportGetShadowEnabled vp", 1},
        {"KQ7ViewportSetOverlayEnable vp nil", "KQ7ViewportGetOverlayEnable vp", 0},
        {"KQ7ViewportSetOverlayEnable vp 1", "KQ7ViewportGetOverlayEnable vp", 1},
        {"KQ7ViewportSetClearDepth vp 3", "KQ7ViewportGetClearDepth vp", 0},
        {"KQ7ViewportSetClearDepth vp 1", "KQ7ViewportGetClearDepth vp", 1},
        {"KQ7ViewportSetClearColor vp 0", "KQ7ViewportGetClearColor vp", 0},
        {"KQ7ViewportSetClearColor vp 1", "KQ7ViewportGetClearColor vp", 1},
        {"KQ7ViewportSetVisibilityMask vp 0", "KQ7ViewportGetVisibilityMask vp", 0},
        {"KQ7ViewportSetVisibilityMaskIndexEnable vp 35 1", "KQ7ViewportGetVisibilityMask vp", 8},
        {"KQ7ViewportSetVisibilityMaskIndexEnable vp 35 1", "KQ7ViewportGetVisibilityMaskIndexEnable vp 3", 1},
        {"KQ7ViewportSetVisibilityMaskIndexEnable vp 3 2", "KQ7ViewportGetVisibilityMaskIndexEnable vp 35", 0},
        {"KQ7ViewportSetVisibilityMask vp nil", "KQ7ViewportGetVisibilityMask vp", -1},
        {"KQ7ViewportSetVisibilityMask vp 0", "KQ7ViewportGetVisibilityMask vp", 0},
        {"KQ7ViewportSetVisibilityMask vp (-1)", "KQ7ViewportGetVisibilityMask vp", -1},
        {"KQ7ViewportSetVisibilityMaskIndexEnable vp 31 0", "KQ7ViewportGetVisibilityMask vp", -1},
        {"KQ7ViewportSetVisibilityMaskIndexEnable vp 30 0", "KQ7ViewportGetVisibilityMask vp", 0x3FFFFFFF},
    };
    for (const auto& row : flags) {
      EXPECT_EQ(intOf(row.set), 1) << row.set;
      EXPECT_EQ(intOf(row.get), row.answer) << row.set;
    }
    // A script integer has 31 bits, so the engine's bit 31 cannot be seen from a script: with only
    // that bit cleared the mask 0x7FFFFFFF still reads as -1. Clearing bit 30 as well gives
    // 0x3FFFFFFF, which reads as a positive number. The engine's own value shows that both bits
    // are off.
    EXPECT_EQ(viewport->GetVisibilityMask(), 0x3FFFFFFFu);
    EXPECT_TRUE(isNil("KQ7ViewportSetVisibilityMaskIndexEnable vp nil 1"));
    EXPECT_TRUE(isNil("KQ7ViewportGetVisibilityMaskIndexEnable vp nil"));

    EXPECT_EQ(evaluate("KQ7ViewportGetMaterialScheme vp"), 1);
    EXPECT_EQ(resultString(), "DefaultScheme");
    EXPECT_EQ(intOf("KQ7ViewportSetMaterialScheme vp \"Glow\""), 1);
    EXPECT_EQ(evaluate("KQ7ViewportGetMaterialScheme vp"), 1);
    EXPECT_EQ(resultString(), "Glow");
    EXPECT_EQ(intOf("KQ7ViewportSetMaterialScheme vp \"\""), 1);
    EXPECT_EQ(evaluate("KQ7ViewportGetMaterialScheme vp"), 1);
    EXPECT_EQ(resultString(), "DefaultScheme");
    EXPECT_TRUE(isNil("KQ7ViewportSetMaterialScheme vp nil"));

    // Three different channel values, so that an exchange of two channels would show. A nil colour
    // afterwards is ignored silently, and the old one must still read back.
    const int teal = vmColour(0x33, 0x66, 0x99);
    EXPECT_EQ(intOf("KQ7ViewportSetBackgroundColor vp " + literal(teal)), 1);
    EXPECT_EQ(intOf("KQ7ViewportGetBackgroundColor vp"), teal);
    EXPECT_TRUE(logs("KQ7ViewportSetBackgroundColor vp nil").empty());
    EXPECT_EQ(intOf("KQ7ViewportGetBackgroundColor vp"), teal);

    // Deferred rendering is refused in an unusual way: the setters log the notice but answer 1,
    // even for a nil value, and the getters below log the same notice and answer 0. Scripts that
    // only test for NIL therefore carry on.
    for (const char* set : {"KQ7ViewportSetDeferredEnabled vp 1", "KQ7ViewportSetDeferredAntiAliasingMode vp 2",
                            "KQ7ViewportSetDeferredDebugMode vp nil"}) {
      int32_t answer = 0;
      EXPECT_EQ(logs(set, &answer), std::vector<std::string>{"Deferred mode is not available.\n"}) << set;
      EXPECT_EQ(answer, ITOO(1));
    }
    for (const char* get : {"KQ7ViewportGetDeferredEnabled vp", "KQ7ViewportGetDeferredAntiAliasingMode vp",
                            "KQ7ViewportGetDeferredDebugMode vp"}) {
      int32_t answer = 0;
      EXPECT_EQ(logs(get, &answer), std::vector<std::string>{"Deferred mode is not available.\n"}) << get;
      EXPECT_EQ(answer, ITOO(0));
    }

    // The camera's object, and NIL for a camera that has none.
    EXPECT_EQ(intOf("(KQ7ViewportGetCamera vp) == cam"), 1);
    // This camera was made by the engine and not passed to bindNode, so the viewport has a camera
    // but there is no script object to answer with.
    viewport->SetCamera(scene->CreateCamera("bare"));
    EXPECT_TRUE(isNil("KQ7ViewportGetCamera vp"));
  });
}

TEST_F(ViewportNativesTest, TwoViewportsShowTheirBackgroundsInTheirRectangles) {
  onVm([&] {
    // A second camera at the same place, so that each viewport shows its own; one camera shared by
    // two viewports has a separate test.
    KQ7::SCamera* side = scene->CreateCamera("side");
    side->SetPosition(Ogre::Vector3(0, 0, 10));
    bindNode(side);
    ASSERT_EQ(evaluate("set vp = KQ7ViewportCreate chn buf cam 0.0 0.0 0.5 1.0 0"), 1);
    ASSERT_EQ(evaluate("set other = KQ7ViewportCreate chn buf (KQ7SceneGetNode s \"side\") 0.5 0.0 0.5 1.0 1"), 1);
    const int red = vmColour(255, 0, 0), blue = vmColour(0, 0, 255), green = vmColour(0, 255, 0);
    EXPECT_EQ(intOf("KQ7ViewportSetBackgroundColor vp " + literal(red)), 1);
    EXPECT_EQ(intOf("KQ7ViewportSetBackgroundColor other " + literal(blue)), 1);
    root().Update();
    EXPECT_EQ(ints("KQ7ViewportGetPixelPositionSize vp"), (std::vector<int>{0, 0, 160, 240}));
    EXPECT_EQ(ints("KQ7ViewportGetPixelPositionSize other"), (std::vector<int>{160, 0, 160, 240}));
    // The samples take in the corners and both sides of the seam: column 159 is the last of the
    // left half and 160 the first of the right, so a rectangle one pixel off would fail.
    for (int y : {0, 120, 239}) {
      for (int x : {0, 80, 159}) EXPECT_TRUE(shows(x, y, 255, 0, 0));
      for (int x : {160, 240, 319}) EXPECT_TRUE(shows(x, y, 0, 0, 255));
    }

    // Without its colour cleared the viewport keeps what the last frames left there.
    EXPECT_EQ(intOf("KQ7ViewportSetBackgroundColor vp " + literal(green)), 1);
    EXPECT_EQ(intOf("KQ7ViewportSetClearColor vp 0"), 1);
    root().Update();
    // Green was already set as the background, so red here can only be left over from the earlier
    // frame. With the clear switched on again the same setting shows at once.
    EXPECT_TRUE(shows(80, 120, 255, 0, 0));
    EXPECT_EQ(intOf("KQ7ViewportSetClearColor vp 1"), 1);
    root().Update();
    EXPECT_TRUE(shows(80, 120, 0, 255, 0));

    // Moved to the top half, over a viewport that stands for the window's own clear.
    ASSERT_EQ(evaluate("KQ7ViewportDestroy other"), 1);
    ASSERT_EQ(evaluate("set other = KQ7ViewportCreate chn buf (KQ7SceneGetNode s \"side\") 0.0 0.0 1.0 1.0 0"), 1);
    EXPECT_EQ(intOf("KQ7ViewportSetBackgroundColor other 0"), 1);
    // The viewport is made again to get above the other one. The full-window viewport took
    // priority 1 because this one still held 0; destroyed and created anew, this one gets 2. Had
    // it kept 0, the black viewport would cover it.
    ASSERT_EQ(evaluate("KQ7ViewportDestroy vp"), 1);
    ASSERT_EQ(evaluate("set vp = KQ7ViewportCreate chn buf cam 0.0 0.0 0.5 1.0 0"), 1);
    EXPECT_EQ(intOf("KQ7ViewportSetBackgroundColor vp " + literal(red)), 1);
    // A height of 0.5 is 120 of the 240 rows, so row 119 is the last red one and row 120 the first
    // black one.
    EXPECT_EQ(intOf("KQ7ViewportSetPositionSize vp 0.0 0.0 1.0 0.5"), 1);
    root().Update();
    EXPECT_EQ(ints("KQ7ViewportGetPixelPositionSize vp"), (std::vector<int>{0, 0, 320, 120}));
    for (int x : {0, 160, 319}) {
      EXPECT_TRUE(shows(x, 0, 255, 0, 0));
      EXPECT_TRUE(shows(x, 119, 255, 0, 0));
      EXPECT_TRUE(shows(x, 120, 0, 0, 0));
      EXPECT_TRUE(shows(x, 239, 0, 0, 0));
    }
  });
}

// A float as a Zelm literal.
std::string literal(float f) {
  char text[64];
  // The sign is taken off first because the language negates a float with its own operator: -0.5
  // becomes "(-.0.500000)". Six decimals keep a coordinate to within half a millionth, far less
  // than the one pixel the tests allow.
  snprintf(text, sizeof text, "%.6f", static_cast<double>(std::fabs(f)));
  return f < 0 ? std::string("(-.") + text + ")" : std::string(text);
}

// Checks both directions against each other: a pixel is turned into a world point, and that point
// must lead back to the same pixel within one.
TEST_F(ViewportNativesTest, WorldPointsAndPixelsConvertBothWays) {
  onVm([&] {
    ASSERT_EQ(evaluate("set vp = full cam"), 1);
    root().Update();
    // The camera stands at (0, 0, 10) looking down -Z, so the origin falls in the middle of the
    // window, at (160, 120). In the cases below, z = 20 is behind the camera and z = 10 is the
    // camera's own position; neither has a pixel.
    const std::vector<int> centre = ints("KQ7ViewportGetPixelPositionFromWorldPos vp [0.0 0.0 0.0]");
    ASSERT_EQ(centre.size(), 2u);
    EXPECT_NEAR(centre[0], 160, 1);
    EXPECT_NEAR(centre[1], 120, 1);
    EXPECT_TRUE(isNil("KQ7ViewportGetPixelPositionFromWorldPos vp [0.0 0.0 20.0]"));
    EXPECT_TRUE(isNil("KQ7ViewportGetPixelPositionFromWorldPos vp [0.0 0.0 10.0]"));
    EXPECT_TRUE(isNil("KQ7ViewportGetPixelPositionFromWorldPos vp [0.0 nil 0.0]"));
    EXPECT_TRUE(isNil("KQ7ViewportGetPixelPositionFromWorldPos vp nil"));
    // Far outside the view: no pixel.
    EXPECT_TRUE(isNil("KQ7ViewportGetPixelPositionFromWorldPos vp [100.0 0.0 0.0]"));

    // Inside the rectangle: an edge pixel's point may round to just outside it.
    for (int x : {2, 80, 160, 240, 317}) {
      for (int y : {2, 80, 160, 237}) {
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
        const int32_t answer = value("KQ7ViewportGetWorldPosFromPixelPosition vp " + std::to_string(x) + " " +
                                     std::to_string(y) + " 10.0");
        ASSERT_NE(answer, NIL);
        // The answer is a pair of tuples: the point in field 0 and the direction in field 1. The
        // direction must have length 1, so a script can scale it by a distance directly.
        const std::vector<float> point = floats(ww->MMfetch(m, OTOP(answer), 0));
        const std::vector<float> direction = floats(ww->MMfetch(m, OTOP(answer), 1));
        ASSERT_EQ(point.size(), 3u);
        ASSERT_EQ(direction.size(), 3u);
        EXPECT_NEAR(Ogre::Vector3(direction[0], direction[1], direction[2]).length(), 1.0f, 1e-5f);
        const std::vector<int> pixel = ints("KQ7ViewportGetPixelPositionFromWorldPos vp [" + literal(point[0]) + " " +
                                            literal(point[1]) + " " + literal(point[2]) + "]");
        ASSERT_EQ(pixel.size(), 2u);
        EXPECT_NEAR(pixel[0], x, 1);
        EXPECT_NEAR(pixel[1], y, 1);
      }
    }
    EXPECT_TRUE(isNil("KQ7ViewportGetWorldPosFromPixelPosition vp nil 10 1.0"));
    // Only the pixel has to be given: a NIL x is refused, while a NIL last argument still yields a
    // point and a direction.
    EXPECT_NE(value("KQ7ViewportGetWorldPosFromPixelPosition vp 10 10 nil"), NIL);

    // The camera's end leaves the viewport without one.
    ww->OBJdelTH(m, KQ7::KQ7OBJTYPE, reinterpret_cast<intptr_t>(static_cast<KQ7::SNode*>(camera)));
    camera = nullptr;
    int32_t answer = 0;
    const std::vector<std::string> lines = logs("KQ7ViewportGetWorldPosFromPixelPosition vp 10 10 1.0", &answer);
    EXPECT_EQ(answer, NIL);
    ASSERT_EQ(lines.size(), 1u);
    // The text is compared as the native logs it, wording included. The opposite conversion has no
    // message for the same situation and just answers NIL.
    EXPECT_EQ(lines[0], "KQ7ViewportGetWorldPosFromPixelPosition : There is now active camera on viewport\n");
    EXPECT_TRUE(logs("KQ7ViewportGetPixelPositionFromWorldPos vp [0.0 0.0 0.0]", &answer).empty());
    EXPECT_EQ(answer, NIL);
    EXPECT_TRUE(isNil("KQ7ViewportGetCamera vp"));
  });
}

TEST_F(ViewportNativesTest, OneFrameOfOneBoxCountsItsTrianglesAndBatch) {
  onVm([&] {
    KQ7::SEntity* box = scene->CreateEntity("box", KQ7::SEntity::PREFAB_CUBE);
    box->SetScale(Ogre::Vector3(0.02f, 0.02f, 0.02f));
    ASSERT_EQ(evaluate("set vp = full cam"), 1);
    // Before the first frame nothing has been counted. After it the cube gives 6 faces of 2
    // triangles, 12 in all, drawn in one batch.
    EXPECT_EQ(intOf("KQ7ViewportGetTriangleCount vp"), 0);
    root().Update();
    EXPECT_EQ(intOf("KQ7ViewportGetTriangleCount vp"), 12);
    EXPECT_EQ(intOf("KQ7ViewportGetBatchCount vp"), 1);
  });
}

TEST_F(ViewportNativesTest, AViewportDestroyedInAFrameAnswersNilAtOnceAndGoesAfterTheFrame) {
  onVm([&] {
    // The callback destroys the viewport in the middle of a frame and asks for its priority in the
    // same call. It leaves its finding in seen: 1 if the answer was NIL, 2 if the viewport still
    // answered, and 0, the starting value, if the callback did not run at all.
    ASSERT_EQ(compile("fun doom(o, u, t) = KQ7ViewportDestroy vp;\n"
                      "  set seen = if (KQ7ViewportGetPriority vp) == nil then 1 else 2; 0;;\n"),
              0)
        << log->text();
    ASSERT_EQ(evaluate("set vp = full cam"), 1);
    ASSERT_EQ(evaluate("KQ7CbScenePreRender s @doom 0"), 1);
    root().Update();
    EXPECT_EQ(intOf("seen"), 1);
    // The check waits until Update has returned: by then the viewport must have left the window's
    // list, while scripts were already told NIL during the frame.
    EXPECT_TRUE(window->GetViewportList().empty());
    EXPECT_TRUE(isNil("KQ7ViewportGetPriority vp"));
  });
}

TEST_F(ViewportNativesTest, ACameraShownByTwoViewportsLeavesBothWhenItGoes) {
  onVm([&] {
    ASSERT_EQ(evaluate("set vp = KQ7ViewportCreate chn buf cam 0.0 0.0 0.5 1.0 0"), 1);
    ASSERT_EQ(evaluate("set other = KQ7ViewportCreate chn buf cam 0.5 0.0 0.5 1.0 0"), 1);
    root().Update();
    EXPECT_EQ(intOf("(KQ7ViewportGetCamera vp) == cam"), 1);
    EXPECT_EQ(intOf("(KQ7ViewportGetCamera other) == cam"), 1);
    // The first viewport lets the camera go; the second still shows it.
    ASSERT_EQ(evaluate("KQ7ViewportDestroy vp"), 1);
    // The camera holds one current viewport although two show it. When the first is destroyed, the
    // camera must point to the one that remains and not to the one that is gone.
    EXPECT_EQ(camera->getCurrentViewPort(), viewportOf("other"));
    ASSERT_EQ(evaluate("set vp = KQ7ViewportCreate chn buf cam 0.0 0.0 0.5 1.0 0"), 1);
    ww->OBJdelTH(m, KQ7::KQ7OBJTYPE, reinterpret_cast<intptr_t>(static_cast<KQ7::SNode*>(camera)));
    camera = nullptr;
    for (const char* viewport : {"vp", "other"}) {
      // The viewports outlive their camera, so both the engine's pointer and the one inside the
      // Ogre viewport must be cleared. The frame drawn next would otherwise follow a pointer to a
      // deleted camera.
      EXPECT_EQ(viewportOf(viewport)->GetCamera(), nullptr) << viewport;
      EXPECT_EQ(viewportOf(viewport)->GetOgreViewPortPointer()->getCamera(), nullptr) << viewport;
    }
    root().Update();
    EXPECT_TRUE(isNil("KQ7ViewportGetCamera vp"));
  });
}

TEST_F(ViewportNativesTest, HdrAmountsAreClampedAndSharedAndSsaoSettingsGoThroughTheHandler) {
  onVm([&] {
    ASSERT_EQ(evaluate("set vp = full cam"), 1);
    ASSERT_EQ(evaluate("set other = full cam"), 1);
    KQ7::SViewPort* viewport = viewportOf("vp");
    ASSERT_NE(viewport->GetHDRhandler(), nullptr);
    ASSERT_NE(viewport->GetSSAOhandler(), nullptr);
    // The amounts are static members of the handler, so calls on either viewport write the same
    // three numbers. Blur 1.5 is held to 1 and nil counts as 0; a negative effect or gamma becomes
    // 0, and so does a NaN gamma. Gamma is not held to 1: 3.5 is stored as it is.
    const struct {
      const char* call;
      const float* amount;
      float stored;
    } amounts[] = {
        {"KQ7ViewportSetHDRBlurAmount vp 1.5", &KQ7::SHdrHandler::mBlurAmount, 1.0f},
        {"KQ7ViewportSetHDRBlurAmount vp nil", &KQ7::SHdrHandler::mBlurAmount, 0.0f},
        {"KQ7ViewportSetHDRBlurAmount other 0.25", &KQ7::SHdrHandler::mBlurAmount, 0.25f},
        {"KQ7ViewportSetHDREffectAmount vp (0.0 -. 0.5)", &KQ7::SHdrHandler::mEffectAmount, 0.0f},
        {"KQ7ViewportSetHDREffectAmount other 0.75", &KQ7::SHdrHandler::mEffectAmount, 0.75f},
        {"KQ7ViewportSetHDRGamma vp (0.0 -. 2.0)", &KQ7::SHdrHandler::mGamma, 0.0f},
        {"KQ7ViewportSetHDRGamma other 3.5", &KQ7::SHdrHandler::mGamma, 3.5f},
        {"KQ7ViewportSetHDRGamma vp (_testNan)", &KQ7::SHdrHandler::mGamma, 0.0f},
    };
    for (const auto& c : amounts) {
      EXPECT_EQ(intOf(c.call), 1) << c.call;
      EXPECT_FLOAT_EQ(*c.amount, c.stored) << c.call;
    }
    EXPECT_EQ(intOf("KQ7ViewportSetHDREnabled vp 1"), 1);
    // The script's answer is compared with the viewport's own state and not with 1, so the test
    // does not insist that HDR could be switched on. Setting 2 must then read back as 0.
    EXPECT_EQ(intOf("KQ7ViewportGetHDREnabled vp"), viewport->GetHDREnable() ? 1 : 0);
    EXPECT_EQ(intOf("KQ7ViewportSetHDREnabled vp 2"), 1);
    EXPECT_EQ(intOf("KQ7ViewportGetHDREnabled vp"), 0);

    // The one-rule: 2 is off.
    EXPECT_EQ(intOf("KQ7ViewportSetSSAOEnabled vp 1"), 1);
    EXPECT_EQ(intOf("KQ7ViewportGetSSAOEnabled vp"), 1);
    EXPECT_EQ(intOf("KQ7ViewportSetSSAOEnabled vp 2"), 1);
    EXPECT_EQ(intOf("KQ7ViewportGetSSAOEnabled vp"), 0);

    // The rows run in order and share the handler's state, so a getter after a refused setter
    // shows that the old value stayed: technique 7 is refused and the technique is still 1. NIL is
    // treated unevenly: it resets the filter and the debug mode to 0 but is refused as a
    // technique. A value of 2.0 for cEdgeHighlight is refused and 0.5 is taken, which the checks
    // after the loop rely on.
    const struct {
      const char* call;
      const char* line;
      int answer;  // -1 for NIL
    } settings[] = {
        {"KQ7ViewportSetSSAOTechnique vp KQ7_SSAO_TECHNIQUE_HEMISPHERIC", nullptr, 1},
        {"KQ7ViewportGetSSAOTechnique vp", nullptr, 1},
        {"KQ7ViewportSetSSAOTechnique vp nil", INVALID, -1},
        {"KQ7ViewportSetSSAOTechnique vp 7", "Invalid SSAO technique!\n", -1},
        {"KQ7ViewportGetSSAOTechnique vp", nullptr, 1},
        {"KQ7ViewportSetSSAOFilter vp KQ7_SSAO_FILTER_BOX_SMART", nullptr, 1},
        {"KQ7ViewportGetSSAOFilter vp", nullptr, 2},
        {"KQ7ViewportSetSSAOFilter vp (-1)", "Invalid SSAO filter!\n", -1},
        {"KQ7ViewportSetSSAOFilter vp nil", nullptr, 1},
        {"KQ7ViewportGetSSAOFilter vp", nullptr, 0},
        {"KQ7ViewportSetSSAODebugMode vp KQ7_SSAO_DEBUG_MODE_SSAO_ONLY", nullptr, 1},
        {"KQ7ViewportGetSSAODebugMode vp", nullptr, 4},
        {"KQ7ViewportSetSSAODebugMode vp 5", "Invalid SSAO debug mode!\n", -1},
        {"KQ7ViewportSetSSAODebugMode vp nil", nullptr, 1},
        {"KQ7ViewportGetSSAODebugMode vp", nullptr, 0},
        {"KQ7ViewportGetSSAOTechniqueParameters vp KQ7_SSAO_TECHNIQUE_NONE", "Error while getting SSAO parameters!\n",
         -1},
        {"KQ7ViewportGetSSAOTechniqueParameters vp nil", INVALID, -1},
        {"KQ7ViewportGetSSAOTechniqueParameterValue vp KQ7_SSAO_TECHNIQUE_CRYTEK nil", INVALID, -1},
        {"KQ7ViewportGetSSAOTechniqueParameterValue vp KQ7_SSAO_TECHNIQUE_CRYTEK \"none\"",
         "Error while getting SSAO parameter!\n", -1},
        {"KQ7ViewportSetSSAOTechniqueParameterValue vp KQ7_SSAO_TECHNIQUE_CRYTEK \"cEdgeHighlight\" 2.0",
         "Error while setting SSAO parameter!\n", -1},
        {"KQ7ViewportSetSSAOTechniqueParameterValue vp KQ7_SSAO_TECHNIQUE_CRYTEK \"cEdgeHighlight\" 0.5", nullptr, 1},
        {"KQ7ViewportSetSSAOTechniqueParameters vp KQ7_SSAO_TECHNIQUE_NONE nil",
         "Error while setting SSAO parameters!\n", -1},
    };
    // The handler's errors log themselves before the native's line.
    for (const auto& c : settings) {
      int32_t answer = 0;
      const std::vector<std::string> lines = logs(c.call, &answer);
      EXPECT_EQ(answer, c.answer < 0 ? NIL : ITOO(c.answer)) << c.call;
      if (c.line) {
        ASSERT_FALSE(lines.empty()) << c.call;
        // Only the last line is compared, since the handler may have logged its own error first.
        // An accepted call must log nothing at all.
        EXPECT_EQ(lines.back(), c.line) << c.call;
      } else {
        EXPECT_TRUE(lines.empty()) << c.call << ": " << lines[0];
      }
    }
    KQ7::SSsaoHandler* ssao = viewport->GetSSAOhandler();
    const auto crytek = KQ7::SSsaoHandler::SSAO_TECHNIQUE_CRYTEK;
    EXPECT_FLOAT_EQ(ssao->GetTechniqueParameterValue(crytek, "cEdgeHighlight"), 0.5f);
    // Compared as VM words: floatAnswer encodes the expected number the way an answer is encoded,
    // so nothing needs to be decoded or rounded.
    EXPECT_EQ(value("KQ7ViewportGetSSAOTechniqueParameterValue vp KQ7_SSAO_TECHNIQUE_CRYTEK \"cEdgeHighlight\""),
              KQ7::floatAnswer(0.5f));

    // [name [text min max value]] in name order, as the handler keeps them.
    const KQ7::SSsaoHandler::SsaoParameters kept = ssao->GetTechniqueParameters(crytek);
    int32_t list = value("KQ7ViewportGetSSAOTechniqueParameters vp KQ7_SSAO_TECHNIQUE_CRYTEK");
    // A VM list is a chain of pairs, with the element in field 0 and the rest in field 1, and NIL
    // ends it. The walk goes through the handler's map and the list in step: a list that is too
    // short stops at the assertion, and one that is too long fails the check for NIL after the
    // loop.
    for (const auto& entry : kept) {
      ASSERT_NE(list, NIL) << entry.first;
      const int32_t element = ww->MMfetch(m, OTOP(list), 0);
      std::string name, text;
      ASSERT_TRUE(zelm::stringArg(m, KQ7::fieldOf(m, element, 0), name));
      EXPECT_EQ(name, entry.first);
      const int32_t record = KQ7::fieldOf(m, element, 1);
      ASSERT_TRUE(zelm::stringArg(m, KQ7::fieldOf(m, record, 0), text));
      EXPECT_EQ(text, entry.second.text);
      EXPECT_EQ(KQ7::fieldOf(m, record, 1), KQ7::floatAnswer(entry.second.minimum)) << name;
      EXPECT_EQ(KQ7::fieldOf(m, record, 2), KQ7::floatAnswer(entry.second.maximum)) << name;
      EXPECT_EQ(KQ7::fieldOf(m, record, 3), KQ7::floatAnswer(entry.second.value)) << name;
      list = ww->MMfetch(m, OTOP(list), 1);
    }
    EXPECT_EQ(list, NIL);

    // The first of two equal names wins, a value out of range and NIL elements are passed over.
    const float offsetScale = ssao->GetTechniqueParameterValue(crytek, "cOffsetScale");
    EXPECT_EQ(intOf("KQ7ViewportSetSSAOTechniqueParameters vp KQ7_SSAO_TECHNIQUE_CRYTEK "
                    "[[\"cEdgeHighlight\" 0.25] [[\"cEdgeHighlight\" 0.75] [nil [[nil 0.1] "
                    "[[\"cOffsetScale\" 1000000.0] nil]]]]]"),
              1);
    EXPECT_FLOAT_EQ(ssao->GetTechniqueParameterValue(crytek, "cEdgeHighlight"), 0.25f);
    EXPECT_FLOAT_EQ(ssao->GetTechniqueParameterValue(crytek, "cOffsetScale"), offsetScale);
  });
}

// A grey-level compositor "Grey": the chain's input drawn over into "scene", a cleared spare copy
// of its luminance in "spare", and an output quad that draws the scene's luminance.
void defineGreyCompositor() {
  const std::string group = "KQ7/Internal";
  // Compositors are kept by a manager shared by the whole process, and Ogre throws when a name is
  // created twice in a group. A second call therefore leaves at once, before it creates the
  // program or the material again.
  if (Ogre::CompositorManager::getSingleton().getByName("Grey", group)) return;
  Ogre::GpuProgram* program = OgreBridge::CreateGpuProgram("ViewportNativesTest/grey_fp", group, "glsl", false);
  // Sampler 0 is the only input. It reads the material's single texture unit, which each quad
  // fills through setInput(0, "scene").
  program->setSource(
      "#define USE_OGRE_FROM_FUTURE\n#include <OgreUnifiedShader.h>\nSAMPLER2D(scene, 0);\n"
      "MAIN_PARAMETERS\nIN(vec2 uv, TEXCOORD0)\nMAIN_DECLARATION\n{\n"
      "vec3 c = texture2D(scene, uv).rgb;\ngl_FragColor = vec4(vec3(dot(c, vec3(0.299, 0.587, 0.114))), 1.0);\n}\n");
  Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().create("ViewportNativesTest/grey", group);
  Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
  // The quad must cover its target whatever the depth buffer holds.
  pass->setDepthCheckEnabled(false);
  // The vertex program is one of the engine's own, looked up by name, so the engine's internal
  // resources must be loaded before this runs.
  pass->setVertexProgram("KQ7/Internal/Hdr/Quad_vp");
  pass->setFragmentProgram("ViewportNativesTest/grey_fp");
  // The unit is given no texture here, because the compositor supplies it for each quad. Clamping
  // keeps samples at the border from wrapping round to the opposite edge.
  pass->createTextureUnitState()->setTextureAddressingMode(Ogre::TextureUnitState::TAM_CLAMP);
  material->load();
  Ogre::CompositorPtr compositor = Ogre::CompositorManager::getSingleton().create("Grey", group);
  Ogre::CompositionTechnique* technique = compositor->createTechnique();
  // Both textures have to be defined before a target or an input names them.
  technique->createTextureDefinition("scene")->formatList.push_back(Ogre::PF_BYTE_RGBA);
  technique->createTextureDefinition("spare")->formatList.push_back(Ogre::PF_BYTE_RGBA);
  Ogre::CompositionTargetPass* scene = technique->createTargetPass();
  scene->setOutputName("scene");
  scene->setInputMode(Ogre::CompositionTargetPass::IM_PREVIOUS);
  scene->createPass(Ogre::CompositionPass::PT_RENDERSCENE);
  Ogre::CompositionTargetPass* spare = technique->createTargetPass();
  spare->setOutputName("spare");
  spare->setInputMode(Ogre::CompositionTargetPass::IM_NONE);
  spare->createPass(Ogre::CompositionPass::PT_CLEAR);
  // Both quads read "scene", so the target that fills it is created before these two. The spare
  // target already has its clear as pass 0, which makes its quad pass 1; the inspection test
  // counts on this order.
  for (Ogre::CompositionTargetPass* target : {spare, technique->getOutputTargetPass()}) {
    Ogre::CompositionPass* quad = target->createPass(Ogre::CompositionPass::PT_RENDERQUAD);
    quad->setMaterial(material);
    quad->setInput(0, "scene");
  }
  // The output starts from nothing, as the quad covers it whole.
  technique->getOutputTargetPass()->setInputMode(Ogre::CompositionTargetPass::IM_NONE);
}

TEST_F(ViewportNativesTest, AGreyCompositorIsAddedOnceListedWhenEnabledInspectedAndRemoved) {
  onVm([&] {
    ASSERT_EQ(evaluate("set vp = full cam"), 1);
    KQ7::SViewPort* viewport = viewportOf("vp");
    defineGreyCompositor();
    const int orange = vmColour(255, 128, 0);
    EXPECT_EQ(intOf("KQ7ViewportSetBackgroundColor vp " + literal(orange)), 1);
    // A frame without the compositor, to prove that the orange is there before it is turned grey.
    root().Update();
    EXPECT_TRUE(shows(160, 120, 255, 128, 0));

    EXPECT_EQ(intOf("KQ7ViewportAddCompositor vp \"Grey\" nil"), 1);
    KQ7::SCompositor* grey = viewport->GetCompositor("Grey");
    ASSERT_NE(grey, nullptr);
    // A second add of the same name answers 1 as well but creates nothing: the list still has one
    // entry, and it is the same object as before.
    EXPECT_EQ(intOf("KQ7ViewportAddCompositor vp \"Grey\" \"other\""), 1);
    EXPECT_EQ(viewport->GetCompositorList().size(), 1u);
    EXPECT_EQ(viewport->GetCompositor("Grey"), grey);
    EXPECT_TRUE(isNil("KQ7ViewportAddCompositor vp nil nil"));

    // Switched off explicitly, so the test does not depend on the state in which adding leaves the
    // compositor. With none enabled the list is empty, which is NIL.
    EXPECT_EQ(intOf("KQ7CompositorSetEnable vp \"Grey\" 0"), 1);
    EXPECT_EQ(intOf("KQ7CompositorGetEnable vp \"Grey\""), 0);
    EXPECT_TRUE(isNil("KQ7ViewportListEnabledCompositors vp"));
    EXPECT_EQ(intOf("KQ7CompositorSetEnable vp \"Grey\" 1"), 1);
    EXPECT_EQ(intOf("KQ7CompositorGetEnable vp \"Grey\""), 1);
    const int32_t listed = value("KQ7ViewportListEnabledCompositors vp");
    ASSERT_NE(listed, NIL);
    std::string first;
    EXPECT_TRUE(zelm::stringArg(m, ww->MMfetch(m, OTOP(listed), 0), first));
    EXPECT_EQ(first, "Grey");
    EXPECT_EQ(ww->MMfetch(m, OTOP(listed), 1), NIL);
    EXPECT_TRUE(isNil("KQ7CompositorSetEnable vp \"Grey\" nil"));
    EXPECT_TRUE(isNil("KQ7CompositorSetEnable vp \"Nothing\" 1"));
    // An unknown name is treated differently by the two natives: setting it answers NIL, asking
    // for it answers 0.
    EXPECT_EQ(intOf("KQ7CompositorGetEnable vp \"Nothing\""), 0);

    root().Update();
    const auto p = pixelAt(window, 160, 120);
    EXPECT_LE(std::abs(p[0] - p[1]), 2);
    EXPECT_LE(std::abs(p[1] - p[2]), 2);
    // Orange is (255, 128, 0), so the grey is 0.299 * 255 + 0.587 * 128, about 151.4; blue adds
    // nothing. The tolerance of 3 leaves room for rounding on the way through two textures.
    EXPECT_NEAR(p[0], 0.299 * 255 + 0.587 * 128, 3);

    // The indices are technique, target and pass, in the order defineGreyCompositor creates them.
    // Target 0 is "scene" with one scene pass, and target 1 is "spare" with a clear (0) and a quad
    // (3). The output target is not counted, so there are 2 targets and index 2 answers NIL, as do
    // a negative index and a NIL one.
    const struct {
      const char* call;
      int answer;  // -1 for NIL
    } tree[] = {
        {"KQ7CompositorGetNumTechniques vp \"Grey\"", 1},
        {"KQ7CompositorGetNumTechniques vp \"Nothing\"", -1},
        {"KQ7CompositorGetNumTargets vp \"Grey\" 0", 2},
        {"KQ7CompositorGetNumTargets vp \"Grey\" 1", -1},
        {"KQ7CompositorGetNumTargets vp \"Grey\" nil", -1},
        {"KQ7CompositorGetNumPasses vp \"Grey\" 0 0", 1},
        {"KQ7CompositorGetNumPasses vp \"Grey\" 0 1", 2},
        {"KQ7CompositorGetNumPasses vp \"Grey\" 0 2", -1},
        {"KQ7CompositorGetNumPasses vp \"Grey\" 0 (-1)", -1},
        {"KQ7CompositorGetPassType vp \"Grey\" 0 0 0", 2},
        {"KQ7CompositorGetPassType vp \"Grey\" 0 0 1", -1},
        {"KQ7CompositorGetPassType vp \"Grey\" 0 1 0", 0},
        {"KQ7CompositorGetPassType vp \"Grey\" 0 1 1", 3},
        {"KQ7CompositorGetPassType vp \"Grey\" 1 0 0", -1},
        // A quad material that is no engine material has no object; a pass of another type has none.
        {"KQ7CompositorGetMaterial vp \"Grey\" 0 1 1", -1},
        {"KQ7CompositorGetMaterial vp \"Grey\" 0 1 0", -1},
        {"KQ7CompositorGetMaterial vp \"Nothing\" 0 1 1", -1},
    };
    for (const auto& c : tree) {
      const int32_t answer = value(c.call);
      EXPECT_EQ(answer, c.answer < 0 ? NIL : ITOO(c.answer)) << c.call;
    }

    // Removing a name that was not added still answers 1, so the answer does not tell whether
    // there was anything to remove.
    EXPECT_EQ(intOf("KQ7ViewportRemoveCompositor vp \"Nothing\""), 1);
    EXPECT_EQ(intOf("KQ7ViewportRemoveCompositor vp \"Grey\""), 1);
    EXPECT_EQ(viewport->GetCompositor("Grey"), nullptr);
    EXPECT_TRUE(isNil("KQ7CompositorGetNumTechniques vp \"Grey\""));
    root().Update();
    EXPECT_TRUE(shows(160, 120, 255, 128, 0));
  });
}

// The counterpart of the grey test: there the quad's material was made directly in Ogre and has no
// script object, here it belongs to an engine material, so the native must answer the very object
// that the script got when it created it.
TEST_F(ViewportNativesTest, ARenderQuadOfAnEngineMaterialAnswersThatMaterialsObject) {
  onVm([&] {
    ASSERT_EQ(compile("typeof mat = KQ7_MATERIAL;;\n"), 0) << log->text();
    ASSERT_EQ(evaluate("set vp = full cam"), 1);
    ASSERT_NE(value("set mat = KQ7MaterialCreate s \"quad\" nil"), NIL) << log->text();
    auto* material = KQ7::handleArg<KQ7::SMaterial>(m, value("mat"));
    ASSERT_NE(material, nullptr);
    Ogre::CompositorPtr compositor = Ogre::CompositorManager::getSingleton().create("Quad", "KQ7/Internal");
    Ogre::CompositionTechnique* technique = compositor->createTechnique();
    technique->createTextureDefinition("out")->formatList.push_back(Ogre::PF_BYTE_RGBA);
    Ogre::CompositionTargetPass* target = technique->createTargetPass();
    target->setOutputName("out");
    target->setInputMode(Ogre::CompositionTargetPass::IM_NONE);
    target->createPass(Ogre::CompositionPass::PT_RENDERQUAD)->setMaterial(material->getOgreMaterialPointer());
    // The output just passes the chain's input on, so the extra target does not alter the picture.
    technique->getOutputTargetPass()->setInputMode(Ogre::CompositionTargetPass::IM_PREVIOUS);
    EXPECT_EQ(intOf("KQ7ViewportAddCompositor vp \"Quad\" nil"), 1) << log->text();
    EXPECT_EQ(intOf("KQ7CompositorGetPassType vp \"Quad\" 0 0 0"), 3);
    EXPECT_EQ(intOf("(KQ7CompositorGetMaterial vp \"Quad\" 0 0 0) == mat"), 1);
    // Taken off the viewport before it is removed from the shared manager, so that the viewport's
    // chain does not keep using a compositor the manager has given up, and no other test meets the
    // name "Quad".
    EXPECT_EQ(intOf("KQ7ViewportRemoveCompositor vp \"Quad\""), 1);
    Ogre::CompositorManager::getSingleton().remove(compositor);
  });
}

// The width and height a PNG file's header declares; 0 x 0 for a file that is no PNG.
std::pair<unsigned, unsigned> pngSize(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  unsigned char header[24] = {};
  // 24 bytes reach to the end of the height: an 8-byte signature, the length and name of the first
  // chunk, then the width at 16 and the height at 20. A missing or shorter file fails the read and
  // gives 0 x 0.
  if (!file.read(reinterpret_cast<char*>(header), sizeof header) || header[1] != 'P' || header[2] != 'N') return {0, 0};
  auto word = [&](int at) {
    // PNG numbers are stored with the high byte first, so the bytes 0, 0, 1, 244 make 256 + 244 =
    // 500.
    return (unsigned(header[at]) << 24) | (unsigned(header[at + 1]) << 16) | (unsigned(header[at + 2]) << 8) |
           header[at + 3];
  };
  return {word(16), word(20)};
}

std::string contentsOf(const std::string& path) {
  // A file that cannot be opened gives an empty string, so check that there is a picture before
  // indexing into the result.
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST_F(ViewportNativesTest, PicturesAreWrittenAtTheirSizeAndBadSizesOrWritersChangeNothing) {
  onVm([&] {
    ASSERT_EQ(evaluate("set vp = full cam"), 1);
    const std::string folder = userFolder();
    const std::string shot = folder + "/shot.png", kept = folder + "/kept.xyz";
    // The size asked for is larger than the 320 x 240 window in both directions, so the picture
    // cannot be a plain copy of the window's pixels.
    EXPECT_EQ(intOf("KQ7ViewportWriteContent vp (_testFile \"" + shot + "\") 500 350 0 0"), 1) << log->text();
    EXPECT_EQ(pngSize(shot), std::make_pair(500u, 350u));
    // Colour type 6 is RGBA: the transparent picture has its alpha channel.
    EXPECT_EQ(static_cast<unsigned char>(contentsOf(shot)[25]), 2);
    EXPECT_EQ(intOf("KQ7ViewportWriteContent vp (_testFile \"" + shot + "\") 40 30 (-1) 1"), 1) << log->text();
    EXPECT_EQ(pngSize(shot), std::make_pair(40u, 30u));
    EXPECT_EQ(static_cast<unsigned char>(contentsOf(shot)[25]), 6);

    // The bytes are kept so that the refused calls, which all name this existing file, can be
    // shown to have neither emptied nor rewritten it.
    const std::string before = contentsOf(shot);
    // A NIL width is reported as 0, the same as a real zero. The last row has one side at 16384
    // and the other only one pixel more, and that is already refused.
    const struct {
      const char* size;
      const char* line;
    } refused[] = {
        {"0 30", "KQ7ViewportWriteContent : bad size 0 x 30\n"},
        {"nil 30", "KQ7ViewportWriteContent : bad size 0 x 30\n"},
        {"40 (-3)", "KQ7ViewportWriteContent : bad size 40 x -3\n"},
        {"20000 20000", "KQ7ViewportWriteContent : bad size 20000 x 20000\n"},
        {"16384 16385", "KQ7ViewportWriteContent : bad size 16384 x 16385\n"},
    };
    for (const auto& c : refused) {
      int32_t answer = 0;
      EXPECT_EQ(logs("KQ7ViewportWriteContent vp (_testFile \"" + shot + "\") " + c.size + " 0 0", &answer),
                std::vector<std::string>{c.line});
      EXPECT_EQ(answer, NIL) << c.size;
    }
    EXPECT_EQ(contentsOf(shot), before);
    int32_t answer = 0;
    EXPECT_EQ(logs("KQ7ViewportWriteContent vp nil 40 30 0 0", &answer),
              std::vector<std::string>{"KQ7ViewportWriteContent : file path is NIL \n"});
    EXPECT_EQ(answer, NIL);

    // A file without writer is refused and an existing one stays as it was.
    { std::ofstream(kept, std::ios::binary) << "kept"; }
    const std::vector<std::string> lines =
        logs("KQ7ViewportWriteContent vp (_testFile \"" + kept + "\") 40 30 0 0", &answer);
    EXPECT_EQ(answer, NIL);
    ASSERT_EQ(lines.size(), 1u);
    // Only the start of the line is compared, because the rest gives the reason for the failure
    // and its wording is not the test's concern.
    EXPECT_EQ(lines[0].rfind("KQ7ViewportWriteContent failed :", 0), 0u) << lines[0];
    EXPECT_EQ(contentsOf(kept), "kept");
  });
}

}  // namespace
