// The window's three stereo events reach the callbacks of its KQ7_BUFFER object once per frame and
// registered viewport, in the frame's order: before the update, with the eyes drawn, and updated.
// The test makes the buffer object and sets the reflexes itself.
#include "KQ7VmObjects.h"
#include "KQ7ZELM.h"
#include "natives.h"
#include "plugin_kernel.h"
#include "stereo_fixture.h"

namespace {

KQ7::SWindow* testWindow = nullptr;

// fun [Chn] KQ7_BUFFER: the test's window held by a new object.
int CRtestBuffer(Mmachine* m) {
  ww->MMpull(m);
  if (int k = ww->MMpush(m, NIL)) return k;
  if (int k = zelm::pushPointer(m, testWindow)) return k;
  return ww->OBJcreate(m, KQ7::KQ7BUFFER, reinterpret_cast<intptr_t>(testWindow), -1, 0);
}

template <int Slot>
int CBtestBuffer(Mmachine* m) {
  return ww->OBJaddreflex(m, KQ7::KQ7BUFFER, Slot);
}

const char* const CALLBACK_TYPE = "fun [KQ7_BUFFER fun [KQ7_BUFFER u0] u1 u0] KQ7_BUFFER";
const NativeDefinition testBufferRows[] = {
    {"_CRtestBuffer", 1, "fun [Chn] KQ7_BUFFER", NATIVE_FUNCTION(CRtestBuffer)},
    {"_CBtestBefore", 3, CALLBACK_TYPE, NATIVE_FUNCTION(CBtestBuffer<2>)},
    {"_CBtestParameters", 3, CALLBACK_TYPE, NATIVE_FUNCTION(CBtestBuffer<3>)},
    {"_CBtestUpdated", 3, CALLBACK_TYPE, NATIVE_FUNCTION(CBtestBuffer<4>)},
};

class StereoEventsTest : public StereoTest {};

TEST_F(StereoEventsTest, TheThreeEventsRunInTheFramesOrderOncePerViewport) {
  onVm([&] {
    stage();
    window->CreateViewport(camera, 1, 0.5f, 0, 0.5f, 0.5f);
    testWindow = window;
    ASSERT_EQ(ww->PKhardpak2(m, "teststereo.pkg", sizeof testBufferRows / sizeof testBufferRows[0], testBufferRows),
              0);
    ASSERT_EQ(compile("var seen = \"\";;\n"
                      "typeof b = KQ7_BUFFER;;\n"
                      "fun note(o, u) = set seen = strcat seen u; 0;;\n"
                      "fun make() = set b = _CBtestUpdated (_CBtestParameters (_CBtestBefore _CRtestBuffer _channel\n"
                      "  @note \"B\") @note \"P\") @note \"U\"; 0;;\n"),
              0)
        << log->text();
    ASSERT_EQ(evaluate("make"), 1) << log->text();
    root().Update();
    ASSERT_EQ(evaluate("seen"), 1);
    EXPECT_EQ(resultString(), "");
    window->SetStereoMode(KQ7::StereoManager::ANAGLYPH_RC);
    root().Update();
    ASSERT_EQ(evaluate("seen"), 1);
    EXPECT_EQ(resultString(), "BBPPUU");
    window->SetStereoMode(KQ7::StereoManager::NONE);
    ASSERT_EQ(evaluate("set seen = \"\""), 1);
    root().Update();
    ASSERT_EQ(evaluate("seen"), 1);
    EXPECT_EQ(resultString(), "");
    testWindow = nullptr;
  });
}

}  // namespace
