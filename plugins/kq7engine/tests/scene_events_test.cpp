// The scene's frame events reach the callbacks of its KQ7_SCENE object in the frame's order with
// the frame's values, and a callback may delete its own scene or another one mid-frame. The scene
// natives of the bindings come later: the test makes the objects and sets the reflexes itself.
#include "KQ7Scene.h"
#include "KQ7SceneEvents.h"
#include "KQ7VmObjects.h"
#include "KQ7ZELM.h"
#include "engine_fixture.h"
#include "natives.h"
#include "plugin_kernel.h"

namespace {

// fun [Chn S] KQ7_SCENE: a new scene of that name held by a new object.
int CRtestScene(Mmachine* m) {
  int32_t name = ww->MMpull(m);
  ww->MMpull(m);
  KQ7::SScene* scene = KQ7::SRoot::getSingleton().CreateScene(ww->MMstartstr(m, OTOP(name)));
  if (int k = zelm::pushPointer(m, scene)) return k;
  return ww->OBJcreate(m, KQ7::KQ7SCENETYPE, reinterpret_cast<intptr_t>(scene), 0, 0);
}

template <int Slot>
int CBtestScene(Mmachine* m) {
  return ww->OBJaddreflex(m, KQ7::KQ7SCENETYPE, Slot);
}

// fun [S] I: deletes the scene of that name.
int DStestScene(Mmachine* m) {
  int32_t name = ww->MMget(m, 0);
  KQ7::SRoot& root = KQ7::SRoot::getSingleton();
  KQ7::SScene* scene = root.GetScene(ww->MMstartstr(m, OTOP(name)));
  if (scene) root.DeleteScene(scene);
  ww->MMset(m, 0, scene ? ITOO(1) : NIL);
  return 0;
}

const char* const CALLBACK_TYPE = "fun [KQ7_SCENE fun [KQ7_SCENE u0 I] u1 u0] KQ7_SCENE";
const NativeDefinition testSceneRows[] = {
    {"_CRtestScene", 2, "fun [Chn S] KQ7_SCENE", NATIVE_FUNCTION(CRtestScene)},
    {"_CBtestScenePre", 3, CALLBACK_TYPE, NATIVE_FUNCTION(CBtestScene<0>)},
    {"_CBtestScenePre2", 3, CALLBACK_TYPE, NATIVE_FUNCTION(CBtestScene<1>)},
    {"_CBtestScenePost", 3, CALLBACK_TYPE, NATIVE_FUNCTION(CBtestScene<2>)},
    {"_CBtestScenePhysic", 3, CALLBACK_TYPE, NATIVE_FUNCTION(CBtestScene<3>)},
    {"_DStestScene", 1, "fun [S] I", NATIVE_FUNCTION(DStestScene)},
};

class SceneEventsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    onVm([&] {
      ASSERT_EQ(ww->PKhardpak2(m, "testscene.pkg", sizeof testSceneRows / sizeof testSceneRows[0], testSceneRows), 0);
      ASSERT_EQ(compile("var seen = \"\";;\n"
                        "var doomed = \"\";;\n"
                        "typeof s = KQ7_SCENE;;\n"
                        "typeof t = KQ7_SCENE;;\n"
                        "fun note(o, u, v) =\n"
                        "  set seen = strcat seen strcat u strcat \":\" strcat itoa v \" \";\n"
                        "  if (!strcmp u \"0\") && (strcmp doomed \"\") then (_DStestScene doomed; set doomed = \"\"; 0) else 0;;\n"
                        "fun listen(o, n) = _CBtestScenePre _CBtestScenePre2 _CBtestScenePost _CBtestScenePhysic o\n"
                        "  @note strcat n \"3\" @note strcat n \"2\" @note strcat n \"1\" @note strcat n \"0\";;\n"
                        "fun make() = set s = listen _CRtestScene _channel \"s\" \"\";\n"
                        "  set t = listen _CRtestScene _channel \"t\" \"t\"; 0;;\n"),
                0)
          << log->text();
      ASSERT_EQ(evaluate("make"), 1) << log->text();
    });
  }
  std::string seen() {
    EXPECT_EQ(evaluate("seen"), 1);
    return resultString();
  }
};

TEST_F(SceneEventsTest, EventsRunInTheFrameOrderWithTheFramesValues) {
  onVm([&] {
    KQ7::SScene* scene = root().GetScene("s");
    ASSERT_NE(scene, nullptr);
    uint64_t pre = 1500, post = 0;
    scene->SetFrameClock([&](bool isPost) { return isPost ? post : pre; });
    scene->PreUpdate();
    scene->PostUpdate();
    EXPECT_EQ(seen(), "0:1500 3:1500 1:1500 2:1 ");
    ASSERT_EQ(evaluate("set seen = \"\""), 1);
    pre = post = 3000000000ull;
    scene->PreUpdate();
    scene->PostUpdate();
    EXPECT_EQ(seen(), "0:100 3:100 1:100 2:100 ");
  });
}

TEST_F(SceneEventsTest, ACallbackDeletesItsOwnSceneOrAnotherDuringAFrame) {
  onVm([&] {
    KQ7::SWindow* window = makeRenderWindow(32, 32);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(evaluate("set doomed = \"s\""), 1);
    root().Update();
    EXPECT_EQ(root().GetScene("s"), nullptr);
    EXPECT_NE(root().GetScene("t"), nullptr);
    // The scene stopped after the callback that asked; the other ran its whole frame.
    const std::string first = seen();
    SCOPED_TRACE(first);
    EXPECT_NE(first.find(" 0:"), std::string::npos);
    for (const char* later : {" 3:", " 1:", " 2:"}) EXPECT_EQ(first.find(later), std::string::npos) << later;
    EXPECT_NE(first.find("t3:"), std::string::npos);
    EXPECT_NE(first.find("t2:"), std::string::npos);

    ASSERT_EQ(evaluate("set seen = \"\""), 1);
    ASSERT_EQ(evaluate("set doomed = \"t\"; set s = listen _CRtestScene _channel \"s\" \"\"; 0"), 1);
    root().Update();
    EXPECT_EQ(root().GetScene("t"), nullptr);
    EXPECT_NE(root().GetScene("s"), nullptr);
    root().Update();
    EXPECT_EQ(root().GetSceneList().size(), 1u);
    root().DeleteRenderWindow(window);
  });
}

}  // namespace
