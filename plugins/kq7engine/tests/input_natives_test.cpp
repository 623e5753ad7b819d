// The input natives of "KQ7Zelm.pkg" over a buffer onto a picked sphere: every injection reaches
// the widget covering the buffer through the widget manager with its values, mouse input moves the position
// all windows pick under after rendering, a press or release picks at once (column 0 too), and
// the picking switches map script values to the window's selector.
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KQ7Camera.h"
#include "KQ7Entity.h"
#include "KQ7Binders.h"
#include "KQ7Natives.h"
#include "KQ7Scene.h"
#include "KQ7SubEntitySelectorBuffer.h"
#include "KQ7VmObjects.h"
#include "KQ7ViewPort.h"
#include "KQ7Widgets.h"
#include "KQ7ZELM.h"
#include "engine_fixture.h"
#include "test_widget.h"

namespace {

class InputNativesTest : public EngineTest {
 protected:
  // A 160 x 120 buffer onto a sphere of radius 1 at x -2.5, which reaches the leftmost column; its
  // VM object stays at the stack's top between calls.
  void buildScene() {
    window = makeRenderWindow(160, 120);
    window->SetSelectorEnable(false);
    scene = root().CreateScene("input");
    left = scene->CreateEntity("left", KQ7::SEntity::PREFAB_SPHERE);
    left->SetPosition(Ogre::Vector3(-2.5f, 0, 0));
    left->SetScale(Ogre::Vector3(0.02f));
    KQ7::SCamera* camera = scene->CreateCamera("eye");
    camera->SetPosition(Ogre::Vector3(0, 0, 5));
    KQ7::SViewPort* viewport = window->CreateViewport(camera, 0, 0, 0, 1, 1);
    factory = std::make_unique<TestWidgetFactory>();
    widgets().AddWidgetFactory(factory.get());
    cover = static_cast<TestWidget*>(
        widgets().CreateWidget(scene, "cover", 0, 0, 160, 120, viewport, 0, TestWidget::TYPE));
    cover->journal = &got;
    root().Update();
    bindBufferObject(window);
  }
  KQ7::SWidgetManager& widgets() const { return KQ7::SWidgetManager::getSingleton(); }
  std::vector<std::string> taken() {
    std::vector<std::string> out;
    out.swap(got);
    return out;
  }
  int32_t call(int (*native)(Mmachine*), std::initializer_list<int32_t> args, bool nilBuffer = false) {
    return callOnBuffer(native, args, nilBuffer);
  }
  void TearDown() override {
    KQ7::iLastMousePos = -1;
    onVm([&] {
      if (!cover) return;
      widgets().DeleteWidget(cover);
      widgets().RemoveWidgetFactory(factory.get());
    });
    EngineTest::TearDown();
  }

  KQ7::SWindow* window = nullptr;
  KQ7::SScene* scene = nullptr;
  KQ7::SEntity* left = nullptr;
  std::unique_ptr<TestWidgetFactory> factory;
  TestWidget* cover = nullptr;
  std::vector<std::string> got;
};

TEST_F(InputNativesTest, InjectionsReachTheWidgetWithTheirValues) {
  onVm([&] {
    buildScene();
    struct Case {
      int (*native)(Mmachine*);
      std::vector<int32_t> args;
      const char* got;
    };
    const Case cases[] = {
        {KQ7::KQ7BufferInjectMouseMove, {ITOO(10), ITOO(20), ITOO(1)}, "got move cover 10 20 1"},
        {KQ7::KQ7BufferInjectMouseMove, {ITOO(11), ITOO(21), NIL}, "got move cover 11 21 0"},
        {KQ7::KQ7BufferInjectMouseClick, {ITOO(12), ITOO(22), ITOO(2)}, "got down cover 12 22 2"},
        {KQ7::KQ7BufferInjectMouseUnClick, {ITOO(13), ITOO(23), NIL}, "got up cover 13 23 0"},
        {KQ7::KQ7BufferInjectMouseWheel, {ITOO(14), ITOO(24), ITOO(-120)}, "got wheel cover 14 24 -120"},
        {KQ7::KQ7BufferInjectMouseWheel, {ITOO(15), ITOO(25), NIL}, "got wheel cover 15 25 0"},
        {KQ7::KQ7BufferInjectTouchAdd, {ITOO(7), ITOO(30), ITOO(40)}, "got touchAdd cover 30 40 7"},
        {KQ7::KQ7BufferInjectTouchAdd, {NIL, ITOO(31), ITOO(41)}, "got touchAdd cover 31 41 0"},
        {KQ7::KQ7BufferInjectTouchRemove, {ITOO(7)}, "got touchRemove cover 7"},
        {KQ7::KQ7BufferInjectTouchRemove, {NIL}, "got touchRemove cover 0"},
        {KQ7::KQ7BufferInjectTouchAdd, {ITOO(8), ITOO(5), ITOO(6)}, "got touchAdd cover 5 6 8"},
        {KQ7::KQ7BufferInjectTouchUpdate, {ITOO(8), ITOO(1), ITOO(2), ITOO(3), ITOO(4)},
         "got touchUpdate cover 1 2 3 4 8"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.got);
      const int32_t buffer = ww->MMget(m, 0);
      ASSERT_EQ(ww->MMpush(m, buffer), 0);
      for (int32_t arg : c.args) ASSERT_EQ(ww->MMpush(m, arg), 0);
      ASSERT_EQ(c.native(m), 0);
      EXPECT_EQ(ww->MMpull(m), ww->MMget(m, 0));
      EXPECT_EQ(taken(), std::vector<std::string>{c.got});
    }
    // Touch input leaves the remembered mouse position where the last wheel put it.
    EXPECT_EQ(KQ7::iLastMousePos, (int64_t{25} << 32) | 15);
    // A NIL buffer answers NIL and injects nothing.
    EXPECT_EQ(call(KQ7::KQ7BufferInjectMouseMove, {ITOO(1), ITOO(2), ITOO(0)}, true), NIL);
    EXPECT_EQ(call(KQ7::KQ7BufferInjectTouchRemove, {ITOO(3)}, true), NIL);
    EXPECT_EQ(taken(), std::vector<std::string>{});
    EXPECT_EQ(KQ7::iLastMousePos, (int64_t{25} << 32) | 15);
    EXPECT_TRUE(logged("KQ7BufferInjectTouchRemove: the buffer is NIL or destroyed"));
    root().DeleteScene(scene);
  });
}

TEST_F(InputNativesTest, APressPicksAtOnceAndAMoveOnlyAfterRendering) {
  onVm([&] {
    buildScene();
    // A move over the sphere at column 0 picks nothing until the window renders.
    EXPECT_NE(call(KQ7::KQ7BufferInjectMouseMove, {ITOO(0), ITOO(60), NIL}), NIL);
    EXPECT_EQ(KQ7::iLastMousePos, int64_t{60} << 32);
    EXPECT_EQ(window->GetLastRayCast().entity, nullptr);
    root().Update();
    EXPECT_EQ(window->GetLastRayCast().entity, left);
    // A press in empty space picks there at once, a release at column 0 picks the sphere again.
    EXPECT_NE(call(KQ7::KQ7BufferInjectMouseClick, {ITOO(150), ITOO(10), ITOO(1)}), NIL);
    EXPECT_EQ(window->GetLastRayCast().entity, nullptr);
    EXPECT_NE(call(KQ7::KQ7BufferInjectMouseUnClick, {ITOO(0), ITOO(60), ITOO(1)}), NIL);
    EXPECT_EQ(window->GetLastRayCast().entity, left);
    EXPECT_EQ(taken().back(), "got up cover 0 60 1");
    // The position of one buffer is the one every window picks under: a second window onto the
    // same view picks the sphere after rendering without any input of its own.
    KQ7::SWindow* second = makeRenderWindow(160, 120);
    second->SetSelectorEnable(false);
    KQ7::SCamera* other = scene->CreateCamera("other");
    other->SetPosition(Ogre::Vector3(0, 0, 5));
    second->CreateViewport(other, 0, 0, 0, 1, 1);
    EXPECT_EQ(second->GetLastRayCast().entity, nullptr);
    root().Update();
    EXPECT_EQ(second->GetLastRayCast().entity, left);
    root().DeleteScene(scene);
  });
}

TEST_F(InputNativesTest, APostRenderReflexReadsThisFramesPick) {
  onVm([&] {
    // The reflex reports whether it found a pick as the end of touch 1 or 0, which leaves the mouse
    // position alone.
    ASSERT_EQ(compile("fun onPost(b, u) = KQ7BufferInjectTouchRemove b "
                      "(if (KQ7BufferGetLastMouseInfos b) == nil then 0 else 1); 0;;\n"),
              0)
        << log->text();
    ASSERT_EQ(evaluate("@onPost"), 1) << log->text();
    buildScene();
    ASSERT_EQ(ww->MMpush(m, ww->MMget(m, 0)), 0);
    ASSERT_EQ(ww->MMpush(m, ww->MMget(m, 2)), 0);
    ASSERT_EQ(ww->MMpush(m, NIL), 0);
    ASSERT_EQ(KQ7::KQ7CbBufferPostRender(m), 0);
    ww->MMpull(m);
    // Over the sphere, then over nothing, then over it again: each frame's reflex sees the pick
    // of that frame.
    const std::pair<int, int> frames[] = {{0, 1}, {150, 0}, {1, 1}};
    for (const auto& [x, seen] : frames) {
      EXPECT_NE(call(KQ7::KQ7BufferInjectMouseMove, {ITOO(x), ITOO(60), NIL}), NIL);
      for (int touch : {0, 1}) widgets().InjectTouchAdd(window, 5, 5, touch);
      taken();
      root().Update();
      EXPECT_EQ(taken(), std::vector<std::string>{"got touchRemove cover " + std::to_string(seen)}) << x;
    }
    root().DeleteScene(scene);
  });
}

TEST_F(InputNativesTest, PickingSwitchesTakeScriptValues) {
  onVm([&] {
    buildScene();
    Ogre::PixelFormat format;
    if (!root().GetRttPixelFormat(format, true, false)) GTEST_SKIP() << "no render-target format for picking";
    const std::pair<int32_t, bool> switches[] = {{ITOO(1), true}, {ITOO(0), false}, {ITOO(5), true},
                                                 {NIL, false},    {ITOO(-1), false}};
    for (const auto& [state, on] : switches) {
      EXPECT_EQ(call(KQ7::KQ7BufferEnableAdvancedRayCast, {state}), ww->MMget(m, 0));
      EXPECT_EQ(window->GetSelectorBuffer() != nullptr, on) << OTOI(state);
    }
    const std::pair<int32_t, KQ7::SWindow::SelectorMode> modes[] = {
        {ITOO(1), KQ7::SWindow::SELECTOR_ENTITY_RAY}, {ITOO(3), KQ7::SWindow::SELECTOR_DEPTH},
        {ITOO(2), KQ7::SWindow::SELECTOR_TRIANGLE},   {ITOO(-1), KQ7::SWindow::SELECTOR_DEPTH},
        {ITOO(2), KQ7::SWindow::SELECTOR_TRIANGLE},   {NIL, KQ7::SWindow::SELECTOR_DEPTH}};
    for (const auto& [given, mode] : modes) {
      EXPECT_EQ(call(KQ7::KQ7BufferSetAdvancedRayCastMode, {given}), ww->MMget(m, 0));
      EXPECT_EQ(window->GetSelectorMode(), mode);
    }
    EXPECT_EQ(call(KQ7::KQ7BufferEnableAdvancedRayCast, {ITOO(1)}, true), NIL);
    EXPECT_EQ(call(KQ7::KQ7BufferSetAdvancedRayCastMode, {ITOO(1)}, true), NIL);
    EXPECT_EQ(window->GetSelectorMode(), KQ7::SWindow::SELECTOR_DEPTH);
    root().DeleteScene(scene);
  });
}

TEST_F(InputNativesTest, TheLastMouseInfosNameTheBoundObjectsOfThePick) {
  onVm([&] {
    buildScene();
    EXPECT_EQ(call(KQ7::KQ7BufferGetLastMouseInfos, {}), NIL);
    EXPECT_EQ(call(KQ7::KQ7BufferGetLastMouseInfos, {}, true), NIL);
    KQ7::SViewPort* viewport = window->GetViewport(0, 60);
    // The scene's, the viewport's and the entity's objects sit above the buffer from here on.
    ASSERT_EQ(ww->MMpush(m, ITOO(77)), 0);
    ASSERT_EQ(zelm::pushPointer(m, scene), 0);
    ASSERT_EQ(ww->OBJcreate(m, KQ7::KQ7SCENETYPE, reinterpret_cast<intptr_t>(scene), -1, 0), 0);
    ASSERT_EQ(ww->MMpush(m, NIL), 0);
    ASSERT_EQ(zelm::pushPointer(m, viewport), 0);
    ASSERT_EQ(ww->OBJcreate(m, KQ7::KQ7VPTYPE, reinterpret_cast<intptr_t>(viewport), -1, 0), 0);
    ASSERT_EQ(KQ7::createObject(m, NIL, left, scene), 0);
    window->RayCast(0, 60);
    ASSERT_EQ(window->GetLastRayCast().entity, left);
    ASSERT_EQ(ww->MMpush(m, ww->MMget(m, 3)), 0);
    ASSERT_EQ(KQ7::KQ7BufferGetLastMouseInfos(m), 0);
    const int32_t infos = ww->MMget(m, 0);
    ASSERT_TRUE(ISREF(infos));
    ASSERT_EQ(ww->MMsize(m, OTOP(infos)), 9);
    auto field = [&](int32_t tuple, int i) { return ww->MMfetch(m, OTOP(tuple), i); };
    EXPECT_EQ(field(infos, 0), ww->MMget(m, 3));
    EXPECT_EQ(field(infos, 1), ww->MMget(m, 2));
    EXPECT_EQ(field(infos, 2), ww->MMget(m, 1));
    EXPECT_EQ(field(infos, 3), NIL);
    EXPECT_EQ(field(infos, 4), ITOO(0));
    const int32_t triangle = field(infos, 5);
    ASSERT_EQ(ww->MMsize(m, OTOP(triangle)), 3);
    EXPECT_EQ(field(triangle, 0), ITOO(0));
    EXPECT_EQ(ww->MMsize(m, OTOP(field(triangle, 1))), 3);
    EXPECT_EQ(ww->MMsize(m, OTOP(field(field(triangle, 1), 2))), 3);
    EXPECT_EQ(ww->MMsize(m, OTOP(field(field(triangle, 2), 0))), 2);
    const KQ7::SRaycastResult& hit = window->GetLastRayCast();
    for (int i = 0; i < 3; i++) EXPECT_FLOAT_EQ(OTOF(field(field(infos, 6), i)), hit.position[i]);
    EXPECT_EQ(ww->MMsize(m, OTOP(field(infos, 7))), 2);
    EXPECT_FLOAT_EQ(OTOF(field(infos, 8)), hit.distance);
    EXPECT_GT(OTOF(field(infos, 8)), 0.0f);
    ww->MMpull(m);
    root().DeleteScene(scene);
  });
}

}  // namespace
