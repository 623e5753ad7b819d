// The window natives without a display: the record behind the window value, the lookups of NIL
// and destroyed windows, the rows that only test their window and the placeholders.
#include "lib2d.h"
#include "lib2d/window_record.h"
#include "lib2d_fixture.h"
#include "service.h"

namespace {

// Script calls run through the fixture's `evaluate`, and the tests then check the value left
// behind, the text logged and the raw record behind the script variable `win`. `record` fetches
// that record, so its words can be compared before and after a call. A test that needs a fresh
// window destroys `win` first, because creation hands back a live window instead of making
// another.
class WindowNativesTest : public Lib2DTest {
 protected:
  // Evaluating `win` replaces the last result, so read `result()` before calling this. The pointer
  // leads into the machine's memory, where blocks may move: fetch it again after an evaluation.
  // The checks are EXPECTs because GoogleTest's ASSERT macros need a void function.
  const int32_t* record() {
    EXPECT_EQ(evaluate("win"), 1);
    int32_t block = lib2d::windowRecordBlock(m, result());
    EXPECT_GE(block, 0);
    return block < 0 ? nullptr : lib2d::windowRecord(m, block);
  }
};

TEST_F(WindowNativesTest, TheRecordHoldsTheStyleTheWindowAndItsReservedWords) {
  const int32_t* r = record();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r[lib2d::WINREC_STYLE], 0);
  // The position comes with the first move event.
  EXPECT_EQ(r[lib2d::WINREC_X], 0);
  EXPECT_EQ(r[lib2d::WINREC_Y], 0);
  EXPECT_EQ(lib2d::readRecordPointer(r, lib2d::WINREC_WINDOW), hLastWindow);
  // The six reserved words are 16, 16, 1920, 1080, 0, 0, so offset 3 is 1080 and offset 5 is the
  // last one.
  EXPECT_EQ(r[lib2d::WINREC_RESERVED], 16);
  EXPECT_EQ(r[lib2d::WINREC_RESERVED + 3], 1080);
  EXPECT_EQ(r[lib2d::WINREC_RESERVED + 5], 0);
  EXPECT_EQ(lib2d::WINDOW_RECORD_WORDS, sizeof(void*) == 8 ? 29 : 27);
}

TEST_F(WindowNativesTest, HidingAndMinimizingMarkTheRecordsStyle) {
  ASSERT_EQ(evaluate("_SHOWwindow win 4"), 1);
  EXPECT_EQ(record()[lib2d::WINREC_STYLE], 0x2000);
  ASSERT_EQ(evaluate("_SHOWwindow win 1"), 1);
  // The bits add up: 0x2000 from the call before, plus 0x1 for minimizing, gives 0x2001.
  EXPECT_EQ(record()[lib2d::WINREC_STYLE], 0x2001);
  ASSERT_EQ(evaluate("(_SHOWwindow win 9) == win"), 1);
  EXPECT_EQ(resultInt(), 1);
  // A NIL flag is logged but still answers the window, unlike the NIL arguments in
  // NilWindowsAndArgumentsAnswerNil.
  ASSERT_EQ(evaluate("(_SHOWwindow win nil) == win"), 1);
  EXPECT_EQ(resultInt(), 1);
  EXPECT_TRUE(log->contains("_SHOWwindow : flag is NIL\n"));
}

TEST_F(WindowNativesTest, ANilStyleIsStoredAsMinusOne) {
  ASSERT_EQ(evaluate("_DSwindow win; open nil"), 1);
  EXPECT_EQ(record()[lib2d::WINREC_STYLE], -1);
  // The record's -1 is not merged into the flags: -1 | 0x2000000 would still be -1, so a NIL style
  // gives the layered bit alone.
  EXPECT_EQ(hLastWindow->getZelmWindowFlags(), 0x2000000);
}

TEST_F(WindowNativesTest, ADestroyedWindowIsGoneFromItsRecordAndEveryLookup) {
  ASSERT_EQ(evaluate("_DSwindow win"), 1);
  EXPECT_EQ(resultInt(), 0);
  EXPECT_EQ(hLastWindow, nullptr);
  const int32_t* r = record();
  EXPECT_EQ(lib2d::readRecordPointer(r, lib2d::WINREC_WINDOW), nullptr);
  EXPECT_EQ(lib2d::readRecordPointer(r, lib2d::WINREC_SDL_WINDOW), nullptr);
  // The script still holds the window value after the destruction; the cleared pointer in its
  // record is what makes these calls answer NIL.
  for (const char* call : {"_GETwindowSizePosition win", "_SETwindowName win \"x\"", "_SIZEwindow win 1 2 3 4",
                           "_SHOWwindow win 5", "_SETwindowStyle win 0", "_MVwindow win 1 2", "_ENwindow win 1"}) {
    ASSERT_EQ(evaluate(call), 1) << call;
    EXPECT_EQ(result(), NIL) << call;
  }
  ASSERT_EQ(evaluate("win"), 1);
  // The log names the window by its block index, so the expected text is built from the value
  // itself.
  int32_t block = OTOP(result());
  EXPECT_TRUE(log->contains("getWindowHandle : window doesn't exist: " + std::to_string(block) + "\n")) << log->text();
  // Destroying twice is allowed: the lookup finds no window, nothing is deleted and the answer is
  // 0 again.
  ASSERT_EQ(evaluate("_DSwindow win"), 1);
  EXPECT_EQ(resultInt(), 0);
}

TEST_F(WindowNativesTest, NilWindowsAndArgumentsAnswerNil) {
  const char* calls[] = {"_GETwindowSizePosition nil", "_SETwindowName nil \"x\"", "_SETwindowName win nil",
                         "_SETwindowIcon win nil",      "_ENwindow win nil",       "_SETfocus nil",
                         "_MOUSEMOVEwindow nil nil 1 2 3", "_CBwinSize nil @onSize 0", "_GETmonitorInfos nil"};
  for (const char* call : calls) {
    ASSERT_EQ(evaluate(call), 1) << call;
    EXPECT_EQ(result(), NIL) << call;
  }
  EXPECT_TRUE(log->contains("getWindowHandle : window is NIL\n"));
  EXPECT_TRUE(log->contains("_MouseMoveWindow : window is NIL\n"));
  EXPECT_TRUE(log->contains("_CBwinSize : Window is NIL\n"));
  // `_DSwindow` differs from the calls above: it answers 0 for NIL too.
  ASSERT_EQ(evaluate("_DSwindow nil"), 1);
  EXPECT_EQ(resultInt(), 0);
}

TEST_F(WindowNativesTest, RowsThatOnlyTestTheirWindowAnswerIt) {
  for (const char* call : {"_SETfocus win", "_PAINTwindow win", "_TOPwindow win", "_TOPMOSTwindow win 1 1",
                           "_CLRwindow win", "_MVwindow win 5 5", "_ENwindow win 0", "_SETwindowParent win win",
                           "_MOUSEMOVEwindow win win 1 2 3"}) {
    // The comparison is made in the script, so 1 means the call answered the very same window
    // value.
    ASSERT_EQ(evaluate(std::string("(") + call + ") == win"), 1) << call;
    EXPECT_EQ(resultInt(), 1) << call;
  }
  // A NIL parent still answers the window, and the logged text starts with MoveWindow, not with
  // the native's name.
  ASSERT_EQ(evaluate("(_SETwindowParent win nil) == win"), 1);
  EXPECT_TRUE(log->contains("MoveWindow : the object isn't a window\n"));
  ASSERT_EQ(evaluate("_SETwindowParent nil win"), 1);
  EXPECT_TRUE(log->contains("SetWindowParent : Window object is NIL\n"));
}

TEST_F(WindowNativesTest, PlaceholdersWarnOncePerCallAndAnswerNil) {
  for (int i = 0; i < 2; i++) {
    ASSERT_EQ(evaluate("_PAINTline win 1 2 3 4 5 6 7"), 1);
    EXPECT_EQ(result(), NIL);
  }
  // Messages are counted because `contains` could not tell one warning from two.
  int warnings = 0;
  for (const std::string& line : log->messages()) {
    if (line.find("warning: GRDrawLine is not defined for current platform yet.\n") != std::string::npos) warnings++;
  }
  EXPECT_EQ(warnings, 2);
  for (const char* call : {"_TXTout win nil 1 2 3 4 \"t\"", "_SETwindowTransparency win 1 2 3",
                           "_SIMULATEwindowTransparency win 1", "_GETclipBoardData", "_FULLSCREENwindow win 1 1"}) {
    ASSERT_EQ(evaluate(call), 1) << call;
    EXPECT_EQ(result(), NIL) << call;
  }
  // These three are checked through their sum, which must be the number 0, not the NIL of the
  // placeholders above.
  ASSERT_EQ(evaluate("_IsSoftKeyboardVisible + _GetSoftKeyboardHeight + _ShowSoftKeyboard nil"), 1);
  EXPECT_EQ(resultInt(), 0);
}

TEST_F(WindowNativesTest, ASecondWindowIsTheFirstAndAScrollWindowIsItTwice) {
  ASSERT_EQ(evaluate("(_CRwindow _openchannel nil \"\" nil nil 1 2 3 4 0 \"x\") == win"), 1);
  EXPECT_EQ(resultInt(), 1);
  EXPECT_TRUE(log->contains(
      "Window already set, on mobile/embedded only one window is allowed, the existing window is returned\n"));
  ASSERT_EQ(evaluate("let _CRscrollWindow chn nil 0 0 10 10 20 20 0 \"s\" -> [a b] in a == win && b == win"), 1);
  EXPECT_EQ(resultInt(), 1);
  // A window is still open here, yet the answer is NIL: the channel is tested before the existing
  // window is looked for.
  ASSERT_EQ(evaluate("_CRwindow nil nil 1 2 3 4 0 \"x\""), 1);
  EXPECT_EQ(result(), NIL);
  EXPECT_TRUE(log->contains("_CRwindow : channel is NIL\n"));
}

TEST_F(WindowNativesTest, TheServiceReleasesEventCopiesWithThePluginLoaded) {
  // The event and its SDL-allocated file name are handed over and not freed here. The test has no
  // expectation, so it fails only if handling the events crashes or a memory checker objects.
  auto* e = new SDL_Event{};
  e->type = SDL_DROPFILE;
  e->drop.file = SDL_strdup("/tmp/x");
  ZelmService::GetInstance()->HandleWindowEvents(e);
  ZelmService::GetInstance()->PostWindowEvent(new SDL_Event{});
}

}  // namespace
