// The statistics and debug-overlay natives of "KQ7Zelm.pkg" over a buffer that shows the
// benchmark's spheres through an engine camera and viewport: counts and frame rates after frames,
// the overlay's defaults and its text in a frame, and NIL for what is missing or gone.
#include <OgreOverlay.h>
#include <OgreOverlayContainer.h>
#include <OgreTextAreaOverlayElement.h>

#include <cmath>
#include <initializer_list>

#include "KQ7Camera.h"
#include "KQ7Entity.h"
#include "KQ7Natives.h"
#include "KQ7Scene.h"
#include "KQ7VmObjects.h"
#include "KQ7ViewPort.h"
#include "bench_scene.h"
#include "engine_fixture.h"
#include "value_builders.h"

namespace {

class StatsNativesTest : public EngineTest {
 protected:
  // The reference scene in a 320 x 240 buffer, drawn by an engine camera on an engine viewport.
  void buildScene() {
    window = makeRenderWindow(320, 240);
    scene = root().CreateScene("stats");
    int spheres = 0;
    BenchScene bench = fillBenchScene(
        scene->GetOgreScenePointer(), *window->GetOgreRenderWindowPointer(),
        [&](const Ogre::Vector3& position, const Ogre::Vector3& scale, const Ogre::MaterialPtr& material) {
          KQ7::SEntity* sphere = scene->CreateEntity("sphere" + std::to_string(spheres++), KQ7::SEntity::PREFAB_SPHERE);
          sphere->getOgreEntityPointer()->setMaterial(material);
          sphere->SetPosition(position);
          sphere->SetScale(scale);
        });
    // The scene's own ambient colour is the one its sun gives back at every recomputation.
    scene->SetAmbientLight(scene->GetOgreScenePointer()->getAmbientLight());
    window->GetOgreRenderWindowPointer()->removeAllViewports();
    scene->GetOgreScenePointer()->destroyCamera(bench.camera);
    KQ7::SCamera* camera = scene->CreateCamera("StatsCamera");
    camera->SetPosition(Ogre::Vector3(0, 0, 5));
    viewport = window->CreateViewport(camera, 0, 0, 0, 1, 1);
    viewport->GetOgreViewPortPointer()->setBackgroundColour(Ogre::ColourValue(0.2f, 0.3f, 0.4f));
  }
  // The buffer's and the viewport's VM objects, on the stack at depths 1 and 0 from here on.
  void bindObjects() {
    ASSERT_EQ(ww->MMpush(m, NIL), 0);
    ASSERT_EQ(zelm::pushPointer(m, window), 0);
    ASSERT_EQ(ww->OBJcreate(m, KQ7::KQ7BUFFER, reinterpret_cast<intptr_t>(window), -1, 0), 0);
    ASSERT_EQ(ww->MMpush(m, NIL), 0);
    ASSERT_EQ(zelm::pushPointer(m, viewport), 0);
    ASSERT_EQ(ww->OBJcreate(m, KQ7::KQ7VPTYPE, reinterpret_cast<intptr_t>(viewport), -1, 0), 0);
  }
  // The native's result for these arguments; a value argument of BUFFER or VIEWPORT stands for the
  // object bound above (read at call time, as a collection may move it).
  int32_t call(int (*native)(Mmachine*), std::initializer_list<int32_t> args) {
    int pushed = 0;
    for (int32_t arg : args) {
      const int32_t value = arg == BUFFER ? ww->MMget(m, 1 + pushed) : arg == VIEWPORT ? ww->MMget(m, pushed) : arg;
      EXPECT_EQ(ww->MMpush(m, value), 0);
      pushed++;
    }
    EXPECT_EQ(native(m), 0);
    return ww->MMpull(m);
  }
  // Makes a pair tuple on the stack's top for a call's argument; popped by the caller.
  int32_t pair(int a, int b) {
    const int32_t block = ww->MMmalloc(m, 2, 1);
    EXPECT_GE(block, 0);
    ww->MMstore(m, block, 0, ITOO(a));
    ww->MMstore(m, block, 1, ITOO(b));
    return PTOO(block);
  }

  static constexpr int32_t BUFFER = -101;
  static constexpr int32_t VIEWPORT = -103;
  KQ7::SWindow* window = nullptr;
  KQ7::SScene* scene = nullptr;
  KQ7::SViewPort* viewport = nullptr;
};

TEST_F(StatsNativesTest, TheStatisticsOfTheReferenceSceneAfterTenFrames) {
  onVm([&] {
    buildScene();
    bindObjects();
    for (int i = 0; i < 10; i++) root().Update();
    const int32_t triangles = call(KQ7::KQ7BufferGetTriangleCount, {BUFFER});
    const int32_t batches = call(KQ7::KQ7BufferGetBatchCount, {BUFFER});
    ASSERT_NE(triangles, NIL);
    ASSERT_NE(batches, NIL);
    EXPECT_EQ(OTOI(triangles), static_cast<int>(viewport->GetNumRenderedFaces()));
    EXPECT_EQ(OTOI(batches), static_cast<int>(viewport->GetNumRenderedBatches()));
    // A hundred spheres of many faces each, one batch at least apiece.
    EXPECT_GT(OTOI(triangles), 100 * 20);
    EXPECT_GE(OTOI(batches), 100);
    const std::pair<int (*)(Mmachine*), float> floats[] = {
        {KQ7::KQ7BufferGetAverageFPS, window->GetAverageFPS()},
        {KQ7::KQ7BufferGetBestFPS, window->GetBestFPS()},
        {KQ7::KQ7BufferGetWorstFPS, window->GetWorstFPS()},
        {KQ7::KQ7BufferGetBestFrametime, window->GetBestFrameTime()},
        {KQ7::KQ7BufferGetWorstFrametime, window->GetWorstFrameTime()}};
    // OGRE measures its rates over whole seconds: ten frames may leave them 0, never NaN or negative.
    for (const auto& [native, expected] : floats) {
      const int32_t value = call(native, {BUFFER});
      ASSERT_NE(value, NIL);
      EXPECT_TRUE(std::isfinite(OTOF(value)));
      EXPECT_GE(OTOF(value), 0.0f);
      EXPECT_NEAR(OTOF(value), expected, std::fabs(expected) * 1e-5f + 1e-6f);
    }

    // A NIL buffer, and the buffer once destroyed, answer NIL for every statistic.
    ww->OBJdelTM(m, KQ7::KQ7VPTYPE, ww->MMget(m, 0));
    ww->OBJdelTM(m, KQ7::KQ7BUFFER, ww->MMget(m, 1));
    for (auto native : {KQ7::KQ7BufferGetAverageFPS, KQ7::KQ7BufferGetBestFPS, KQ7::KQ7BufferGetWorstFPS,
                        KQ7::KQ7BufferGetBestFrametime, KQ7::KQ7BufferGetWorstFrametime,
                        KQ7::KQ7BufferGetTriangleCount, KQ7::KQ7BufferGetBatchCount}) {
      EXPECT_EQ(call(native, {NIL}), NIL);
      EXPECT_EQ(call(native, {BUFFER}), NIL);
    }
    EXPECT_TRUE(logged("KQ7BufferGetWorstFrametime: the buffer is NIL or destroyed"));
    root().DeleteScene(scene);
  });
}

TEST_F(StatsNativesTest, TheDebugOverlayTakesItsDefaultsAndShowsItsText) {
  onVm([&] {
    buildScene();
    bindObjects();
    ASSERT_TRUE(scene->HasDebugOverlay());
    Ogre::TextAreaOverlayElement* text = scene->GetDebugTextArea();
    // NIL position and size: the panel at (0, 0), 300 by 200.
    EXPECT_EQ(call(KQ7::KQ7DebugDisplayProperties, {NIL, NIL, NIL, ITOO(-1), NIL, NIL, ITOO(20)}), ITOO(1));
    EXPECT_EQ(text->getParent()->getLeft(), 0.0f);
    EXPECT_EQ(text->getParent()->getTop(), 0.0f);
    EXPECT_EQ(text->getWidth(), 300.0f);
    EXPECT_EQ(text->getHeight(), 200.0f);
    EXPECT_EQ(text->getCharHeight(), 20.0f);
    // Given ones: the position and size of the tuples.
    const int32_t position = pair(12, 8);
    ASSERT_EQ(ww->MMpush(m, position), 0);
    const int32_t size = pair(200, 40);
    ASSERT_EQ(ww->MMpush(m, size), 0);
    // The two tuples sit above the viewport and buffer now; the call reads them from the stack.
    ASSERT_EQ(ww->MMpush(m, NIL), 0);
    ASSERT_EQ(ww->MMpush(m, ww->MMget(m, 3)), 0);
    ASSERT_EQ(ww->MMpush(m, NIL), 0);
    ASSERT_EQ(ww->MMpush(m, ITOO(-1)), 0);
    ASSERT_EQ(ww->MMpush(m, ww->MMget(m, 5)), 0);
    ASSERT_EQ(ww->MMpush(m, ww->MMget(m, 5)), 0);
    ASSERT_EQ(ww->MMpush(m, ITOO(16)), 0);
    ASSERT_EQ(KQ7::KQ7DebugDisplayProperties(m), 0);
    EXPECT_EQ(ww->MMpull(m), ITOO(1));
    ww->MMpull(m);
    ww->MMpull(m);
    EXPECT_EQ(text->getParent()->getLeft(), 12.0f);
    EXPECT_EQ(text->getParent()->getTop(), 8.0f);
    EXPECT_EQ(text->getWidth(), 200.0f);
    EXPECT_EQ(text->getHeight(), 40.0f);

    // The text needs a viewport and a text.
    EXPECT_EQ(call(KQ7::KQ7DebugSetText, {VIEWPORT, NIL}), NIL);
    EXPECT_EQ(call(KQ7::KQ7DebugSetText, {NIL, NIL}), NIL);
    EXPECT_TRUE(logged("KQ7DebugSetText: a valid viewport and a text are needed"));
    ASSERT_EQ(ww->MMpush(m, ww->MMget(m, 0)), 0);
    ASSERT_EQ(zelm::pushString(m, "KQ7 stats"), 0);
    ASSERT_EQ(KQ7::KQ7DebugSetText(m), 0);
    EXPECT_EQ(ww->MMpull(m), ITOO(1));
    EXPECT_EQ(text->getCaption(), "KQ7 stats");

    // Only the value 1 switches the overlay on; the getter follows.
    for (const auto& [state, on] : {std::pair{ITOO(1), true}, std::pair{ITOO(0), false}, std::pair{ITOO(2), false},
                                    std::pair{NIL, false}, std::pair{ITOO(1), true}}) {
      EXPECT_EQ(call(KQ7::KQ7DebugSetEnable, {VIEWPORT, state}), ITOO(1));
      EXPECT_EQ(call(KQ7::KQ7DebugGetEnable, {VIEWPORT}), ITOO(on ? 1 : 0));
      EXPECT_EQ(scene->GetDebugOverlay()->isVisible(), on);
    }
    for (int i = 0; i < 2; i++) root().Update();
    EXPECT_TRUE(frameMatches(window, "e06_debug_text"));

    EXPECT_EQ(call(KQ7::KQ7DebugSetEnable, {NIL, ITOO(1)}), NIL);
    EXPECT_EQ(call(KQ7::KQ7DebugGetEnable, {NIL}), NIL);
    // A deleted viewport's object answers NIL too.
    ww->OBJdelTM(m, KQ7::KQ7VPTYPE, ww->MMget(m, 0));
    EXPECT_EQ(call(KQ7::KQ7DebugGetEnable, {VIEWPORT}), NIL);
    EXPECT_TRUE(logged("KQ7DebugGetEnable: a valid viewport is needed"));
    ww->OBJdelTM(m, KQ7::KQ7BUFFER, ww->MMget(m, 1));
    root().DeleteScene(scene);
  });
}

}  // namespace
