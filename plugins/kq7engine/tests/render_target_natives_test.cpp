// The dynamic texture packages as scripts call them: creation of the three kinds in a scene with
// their refusals, the flags of each kind under its own reading, the sizes with the power-of-two and
// largest-size refusals, the targets answering the texture's own object, the render texture's
// compositors, and objects of other node kinds refused everywhere.
#include <iterator>
#include <string>
#include <vector>

#include "KQ7Binders.h"
#include "KQ7BindingValues.h"
#include "KQ7Camera.h"
#include "KQ7RenderTargetNodes.h"
#include "KQ7Scene.h"
#include "KQ7VmObjects.h"
#include "engine_fixture.h"
#include "plugin_kernel.h"

namespace {

// The native below is registered as a plain function pointer and can capture nothing from the
// fixture, so the window reaches it through this variable. SetUp fills it before any script runs
// and TearDown clears it.
KQ7::SWindow* targetWindow = nullptr;

// Takes no arguments, so it pulls nothing from the VM stack and only pushes the window wrapped as
// a KQ7_BUFFER. Scripts get a buffer from it without creating a window of their own.
int testBuffer(Mmachine* m) { return ww->MMpush(m, KQ7::objectValueOf(m, KQ7::KQ7BUFFER, targetWindow)); }

// The second field is the number of arguments and has to agree with the type: 0 for `fun []`.
const NativeDefinition testRows[] = {
    {"_testTargetBuffer", 0, "fun [] KQ7_BUFFER", NATIVE_FUNCTION(testBuffer)},
};

// A 160 x 120 window with a viewport `vp` of the scene `s` through its camera `cam`, a material
// `mat` of the scene, and a cube map `cube`, a reflection map `refl` and a render texture `rtt`.
class RenderTargetNativesTest : public EngineTest {
 protected:
  // Each step leans on those before it: the window is bound and the package registered before a
  // script calls `_testTargetBuffer`, and the scene comes before the camera, the camera before the
  // viewport, the viewport before the reflection map. The assertions stop at the first failure, as
  // the later expressions would only be handed NIL.
  void SetUp() override {
    EngineTest::SetUp();
    onVm([&] {
      targetWindow = makeRenderWindow(160, 120);
      ASSERT_NE(targetWindow, nullptr);
      bindBufferObject(targetWindow);
      ww->MMpull(m);
      ASSERT_EQ(ww->PKhardpak2(m, "testtargets.pkg", std::size(testRows), testRows), 0);
      // The camera and the three textures share the type KQ7_OBJECT, so the compiler accepts a
      // camera where a cube map is wanted. That leaves the refusal of a wrong kind to the native
      // at run time, which the tests below rely on.
      ASSERT_EQ(compile("typeof chn = Chn;;\n"
                        "typeof s = KQ7_SCENE;;\n"
                        "typeof cam = KQ7_OBJECT;;\n"
                        "typeof vp = KQ7_VIEWPORT;;\n"
                        "typeof mat = KQ7_MATERIAL;;\n"
                        "typeof cube = KQ7_OBJECT;;\n"
                        "typeof refl = KQ7_OBJECT;;\n"
                        "typeof rtt = KQ7_OBJECT;;\n"
                        "fun unplugged() = set chn = _openchannel nil nil nil; 0;;\n"),
                0)
          << log->text();
      // A 1 from evaluate says that the expression ran, not that its answer is other than NIL;
      // `unplugged` itself answers 0.
      ASSERT_EQ(evaluate("unplugged"), 1);
      ASSERT_EQ(evaluate("set s = KQ7SceneCreate chn \"targets\""), 1);
      ASSERT_NE(value("set cam = KQ7CameraCreate s \"eye\""), NIL) << log->text();
      ASSERT_NE(value("set vp = KQ7ViewportCreate chn _testTargetBuffer cam 0.0 0.0 1.0 1.0 0"), NIL) << log->text();
      ASSERT_NE(value("set mat = KQ7MaterialCreate s \"m\" nil"), NIL) << log->text();
      ASSERT_NE(value("set cube = KQ7DynamicCubeMapCreate s \"cube\""), NIL) << log->text();
      ASSERT_NE(value("set refl = KQ7DynamicReflectionMapCreate s vp \"refl\""), NIL) << log->text();
      ASSERT_NE(value("set rtt = KQ7RenderToTextureCreate s \"rtt\" cam"), NIL) << log->text();
    });
  }
  void TearDown() override {
    // The channel on which the scene and the viewport were made is killed while the window
    // variable is still set and before the base class takes down the rest.
    onVm([&] { evaluate("_killchannel chn"); });
    targetWindow = nullptr;
    EngineTest::TearDown();
  }
  // Returns the raw VM word, still tagged. A failed evaluation is recorded as a test failure but
  // does not stop the test.
  int32_t value(const std::string& expression) {
    EXPECT_EQ(evaluate(expression), 1) << expression << "\n" << log->text();
    return result();
  }
  // The integer answer, or -999 for NIL.
  int answer(const std::string& expression) {
    // NIL is tested before OTOI unpacks the word, so that a refusal stays distinct from the
    // integer 0.
    const int32_t v = value(expression);
    return v == NIL ? -999 : OTOI(v);
  }
};

// Must stay equal to the number that answer() gives for NIL, and no case may expect it as a real
// integer.
constexpr int NIL_ANSWER = -999;

TEST_F(RenderTargetNativesTest, CreationNodesAndRefusals) {
  onVm([&] {
    KQ7::SScene* scene = root().GetScene("targets");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetNode("cube")->GetNodeType(), KQ7::SNode::TYPE_CUBE_MAP);
    EXPECT_EQ(scene->GetNode("refl")->GetNodeType(), KQ7::SNode::TYPE_REFLECTION_MAP);
    EXPECT_EQ(scene->GetNode("rtt")->GetNodeType(), KQ7::SNode::TYPE_RENDER_TO_TEXTURE);
    // The names c2, r2 and t2 are not in use, so none of these refusals can come from a duplicate
    // name. The last row hands over a cube map where a camera is wanted.
    for (const char* refused :
         {"KQ7DynamicCubeMapCreate s nil", "KQ7DynamicCubeMapCreate nil \"c2\"",
          "KQ7DynamicReflectionMapCreate s nil \"r2\"",
          "KQ7RenderToTextureCreate s \"t2\" nil", "KQ7RenderToTextureCreate s \"t2\" cube"}) {
      EXPECT_EQ(value(refused), NIL) << refused;
    }
    // The name "eye" already belongs to the camera. The search starts at the log's present length,
    // so that only a message written by this call counts.
    const size_t from = log->text().size();
    EXPECT_EQ(value("KQ7DynamicCubeMapCreate s \"eye\""), NIL);
    EXPECT_NE(log->text().find("An exception has occurred: ", from), std::string::npos) << log->text();
  });
}

TEST_F(RenderTargetNativesTest, FlagsSizesAndTargetsOfEachKind) {
  onVm([&] {
    // Each target answers the texture's own object; a texture is shown only once it has one.
    EXPECT_EQ(answer("(KQ7DynamicCubeMapSetTargetMaterial cube mat 0 0 0) == cube"), 1) << log->text();
    // The last index differs for each kind (0, 1, 2), so the three textures do not compete for one
    // place in the shared material.
    EXPECT_EQ(answer("(KQ7DynamicReflectionMapSetTargetMaterial refl mat 0 0 1) == refl"), 1) << log->text();
    EXPECT_EQ(answer("(KQ7RenderToTextureSetTargetMaterial rtt mat 0 0 2) == rtt"), 1) << log->text();
    EXPECT_EQ(value("KQ7RenderToTextureSetTargetMaterial rtt mat 0 0 nil"), NIL);
    EXPECT_EQ(value("KQ7RenderToTextureSetTargetMaterial cam mat 0 0 0"), NIL);
    EXPECT_EQ(value("KQ7DynamicCubeMapSetTargetMaterial cube nil 0 0 0"), NIL);
    // The rows run in order on the same objects, and each getter reads what the rows before it
    // left. The cube map is enabled with 1, refuses -1 and nil and so still reads 1, then accepts
    // -2 as off and reads 0. The render texture differs: it accepts -1 as off. For the revert flag
    // nil means off and is no refusal.
    const struct {
      const char* call;
      int answer;
    } cases[] = {
        {"KQ7DynamicCubeMapSetEnable cube 1", 1},
        {"KQ7DynamicCubeMapGetEnable cube", 1},
        {"KQ7DynamicCubeMapSetEnable cube (-1)", NIL_ANSWER},
        {"KQ7DynamicCubeMapSetEnable cube nil", NIL_ANSWER},
        {"KQ7DynamicCubeMapGetEnable cube", 1},
        {"KQ7DynamicCubeMapSetEnable cube (-2)", 1},
        {"KQ7DynamicCubeMapGetEnable cube", 0},
        {"KQ7DynamicCubeMapSetAutoUpdate cube 3", 1},
        {"KQ7DynamicCubeMapGetAutoUpdate cube", 1},
        {"KQ7DynamicCubeMapUpdate cube", 1},
        {"KQ7DynamicCubeMapSetTextureSize cube 256", 1},
        {"KQ7DynamicCubeMapGetTextureSize cube", 256},
        {"KQ7DynamicCubeMapSetTextureSize cube nil", NIL_ANSWER},
        {"KQ7DynamicReflectionMapSetEnable refl (-1)", NIL_ANSWER},
        {"KQ7DynamicReflectionMapSetEnable refl 0", 1},
        {"KQ7DynamicReflectionMapGetEnable refl", 0},
        {"KQ7DynamicReflectionMapSetRevertClipPlane refl 1", 1},
        {"KQ7DynamicReflectionMapGetRevertClipPlane refl", 1},
        {"KQ7DynamicReflectionMapSetRevertClipPlane refl nil", 1},
        {"KQ7DynamicReflectionMapGetRevertClipPlane refl", 0},
        {"KQ7DynamicReflectionMapSetTextureSize refl 128", 1},
        {"KQ7DynamicReflectionMapGetTextureSize refl", 128},
        {"KQ7RenderToTextureSetEnable rtt 1", 1},
        {"KQ7RenderToTextureSetEnable rtt (-1)", 1},
        {"KQ7RenderToTextureGetEnable rtt", 0},
        {"KQ7RenderToTextureSetEnable rtt nil", NIL_ANSWER},
        {"KQ7RenderToTextureSetAutoUpdate rtt 0", 1},
        {"KQ7RenderToTextureGetAutoUpdate rtt", 0},
        {"KQ7RenderToTextureUpdate rtt", 1},
        {"KQ7RenderToTextureSetTextureSize rtt 64", 1},
        {"KQ7RenderToTextureGetTextureSize rtt", 64},
        {"KQ7RenderToTextureSetMaterialScheme rtt nil", 1},
        {"KQ7RenderToTextureAddCompositor rtt nil nil", NIL_ANSWER},
        {"KQ7RenderToTextureRemoveCompositor rtt \"Nothing\"", 1},
        {"KQ7RenderToTextureCompositorSetEnable rtt \"Nothing\" 1", NIL_ANSWER},
        {"KQ7RenderToTextureCompositorGetEnable rtt \"Nothing\"", 0},
        {"KQ7RenderToTextureCompositorGetEnable rtt nil", NIL_ANSWER},
        // Camera objects are no dynamic textures.
        {"KQ7DynamicCubeMapGetEnable cam", NIL_ANSWER},
        {"KQ7DynamicReflectionMapGetTextureSize cam", NIL_ANSWER},
        {"KQ7RenderToTextureUpdate cam", NIL_ANSWER},
        {"KQ7DynamicCubeMapGetTextureSize rtt", NIL_ANSWER},
        {"KQ7RenderToTextureGetEnable cube", NIL_ANSWER},
    };
    for (const auto& c : cases) EXPECT_EQ(answer(c.call), c.answer) << c.call;

    // 8192 is itself a power of two (2^13) and is refused with the same message as 300. Zero has a
    // row because a bare n & (n - 1) test would let it through.
    const struct {
      const char* call;
      const char* message;
    } sizes[] = {
        {"KQ7DynamicCubeMapSetTextureSize cube 300", "Cube map texture size must be a power of 2 number!"},
        {"KQ7DynamicCubeMapSetTextureSize cube 8192", "Cube map texture size must be a power of 2 number!"},
        {"KQ7DynamicReflectionMapSetTextureSize refl 100", "Reflection map texture size must be a power of 2 number!"},
        {"KQ7RenderToTextureSetTextureSize rtt 0", "Render to texture size must be a power of 2 number!"},
    };
    for (const auto& c : sizes) {
      // Taken afresh for each row: the two cube map rows expect the same message, and the first
      // one's text would otherwise satisfy the second.
      const size_t from = log->text().size();
      EXPECT_EQ(value(c.call), NIL) << c.call;
      EXPECT_NE(log->text().find(std::string("An exception has occurred: ") + c.message, from), std::string::npos)
          << c.call << "\n" << log->text();
    }
    // The 256 set by the table of cases has outlived the refused 300 and 8192.
    EXPECT_EQ(answer("KQ7DynamicCubeMapGetTextureSize cube"), 256);

  });
}

}  // namespace
