// The pointer, keyboard, remote-control and line-printer natives without a display: what they
// answer for NIL and destroyed windows, the messages the remote control posts and the callbacks
// they reach, the modifier state, and the printer file in a working directory of the test's own.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "lib2d.h"
#include "lib2d_fixture.h"

namespace {

class PointerNativesTest : public Lib2DTest {};

TEST_F(PointerNativesTest, TheRemoteControlReachesTheWindowsCallbacks) {
  // Mode 1 is not RMTCTRL_RELATIVEMOVE, so 50 60 is taken as it stands and kept in lastMousePos,
  // where the clicks below find their position.
  ASSERT_EQ(evaluate("_RMTCTRL_MouseMove 50 60 1"), 1);
  EXPECT_EQ(resultInt(), 0);
  ASSERT_EQ(evaluate("_RMTCTRL_MouseClick 1; _RMTCTRL_MouseUnClick 1"), 1);
  EXPECT_EQ(resultInt(), 0);
  // The natives only post messages; the callbacks run while the events are processed, so this must
  // come before seen() is checked.
  runEventsFor(5);
  EXPECT_EQ(seen(), "cursor 50 60 0;click 50 60 1;unclick 50 60 1;");
  // A relative move adds to the kept position: 50 + 5 and 60 + 5 give 55 65, and the click follows
  // it there.
  ASSERT_EQ(evaluate("_RMTCTRL_MouseMove 5 5 RMTCTRL_RELATIVEMOVE; _RMTCTRL_MouseClick 2"), 1);
  runEventsFor(5);
  EXPECT_EQ(seen(), "cursor 55 65 0;click 55 65 2;");
  // A NIL mode is an absolute move.
  ASSERT_EQ(evaluate("_RMTCTRL_MouseMove 7 8 nil; _RMTCTRL_MouseUnClick nil"), 1);
  runEventsFor(5);
  // The nil button argument reads as 0, and the release reuses the position of the move.
  EXPECT_EQ(seen(), "cursor 7 8 0;unclick 7 8 0;");
  EXPECT_EQ(lastMousePos.x, 7);
  EXPECT_EQ(lastMousePos.y, 8);
  ASSERT_EQ(compile("fun onDouble(w, u, x, y, b) = note strcatn \"double \"::(n x)::\" \"::(n y)::\" \"::(n b)::nil;;"), 0);
  ASSERT_EQ(evaluate("_CBwinDClick win @onDouble 0; _RMTCTRL_MouseDClick 1"), 1);
  runEventsFor(5);
  EXPECT_EQ(seen(), "double 7 8 1;");
}

TEST_F(PointerNativesTest, WithoutAWindowTheRemoteControlReachesNothing) {
  // The record is emptied after the window is destroyed, so the last check covers only what the
  // remote control does.
  ASSERT_EQ(evaluate("_DSwindow win; set seen = \"\""), 1);
  ASSERT_EQ(evaluate("_RMTCTRL_MouseMove 1 2 1; _RMTCTRL_MouseDClick 1"), 1);
  EXPECT_EQ(resultInt(), 0);
  runEventsFor(5);
  EXPECT_EQ(seen(), "");
}

TEST_F(PointerNativesTest, TheWindowPointerNativesAnswerForMissingWindows) {
  // The native pops x and y and leaves the window value on the stack as its answer, hence the
  // comparison with win.
  ASSERT_EQ(evaluate("(_SETcursorPos win 10 20) == win"), 1);
  EXPECT_EQ(resultInt(), 1);
  EXPECT_EQ(lastMousePos.x, 10);
  EXPECT_EQ(lastMousePos.y, 20);
  ASSERT_EQ(evaluate("(_SHOWcursor win 0) == win"), 1);
  EXPECT_EQ(resultInt(), 1);
  ASSERT_EQ(evaluate("_SETcursorPos nil 1 2"), 1);
  EXPECT_EQ(result(), NIL);
  ASSERT_EQ(evaluate("_GETcursorPos nil"), 1);
  EXPECT_EQ(result(), NIL);
  // Both refusal messages contain "window", so finding none shows that NIL returns before the
  // lookup. The loop must stay ahead of _SHOWcursor nil, which does log such a line.
  for (const std::string& message : log->messages()) {
    EXPECT_EQ(message.find("window"), std::string::npos) << "a NIL window is answered without a message: " << message;
  }
  // A NIL window also returns before lastMousePos is written: the 1 2 above left no trace.
  EXPECT_EQ(lastMousePos.x, 10);
  ASSERT_EQ(evaluate("_SHOWcursor nil 1"), 1);
  EXPECT_EQ(result(), NIL);
  EXPECT_TRUE(log->contains("_GetShowCursor : window is NIL\n"));
  ASSERT_EQ(evaluate("_DSwindow win"), 1);
  // A destroyed window is not NIL, so it passes the first test and fails in the lookup, which
  // answers NIL with a message.
  ASSERT_EQ(evaluate("_SETcursorPos win 3 4"), 1);
  EXPECT_EQ(result(), NIL);
  ASSERT_EQ(evaluate("_GETcursorPos win"), 1);
  EXPECT_EQ(result(), NIL);
  EXPECT_TRUE(log->contains("\nGRSetCursorPos window is null"));
  EXPECT_TRUE(log->contains("\nGRGetCursorPos window is null"));
}

TEST_F(PointerNativesTest, TheKeyboardStateIsTheModifiersOfTheLastEvent) {
  // The native just reads this global, so the test sets it directly and puts it back to 0 for the
  // tests that follow.
  SysKeyState = 5;
  ASSERT_EQ(evaluate("_keybdstate"), 1);
  EXPECT_EQ(resultInt(), 5);
  SysKeyState = 0;
}

// The printer file lands in the working directory, which each test makes its own.
class LinePrinterTest : public Lib2DTest {
 protected:
  void SetUp() override {
    Lib2DTest::SetUp();
    // A writable array, because mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/lineprintXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ASSERT_NE(getcwd(saved_, sizeof saved_), nullptr);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    // The old working directory comes back first, so that the process does not stand in the
    // directory being removed.
    EXPECT_EQ(chdir(saved_), 0);
    std::system(("rm -rf '" + dir_ + "'").c_str());
    Lib2DTest::TearDown();
  }
  // A missing file and an empty one both read as "".
  static std::string printed() {
    std::ifstream in("LPT1:", std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  std::string dir_;
  char saved_[4096] = {};
};

TEST_F(LinePrinterTest, TheTextReplacesThePrinterFile) {
  ASSERT_EQ(evaluate("_lineprint \"abc\""), 1);
  EXPECT_EQ(resultString(), "abc");
  EXPECT_EQ(printed(), "abc");
  ASSERT_EQ(evaluate("_lineprintff \"de\""), 1);
  EXPECT_EQ(resultString(), "de");
  // The form feed goes to the file only; the answer is the text as given.
  EXPECT_EQ(printed(), "de\f");
  // An empty text still replaces the file: the "de" and its form feed are gone.
  ASSERT_EQ(evaluate("_lineprint \"\""), 1);
  EXPECT_EQ(resultString(), "");
  EXPECT_EQ(printed(), "");
  ASSERT_EQ(evaluate("_lineprint nil"), 1);
  EXPECT_EQ(result(), NIL);
  ASSERT_EQ(evaluate("_lineprintff nil"), 1);
  EXPECT_EQ(result(), NIL);
  EXPECT_FALSE(log->contains("Could not open the printer on port LPT1\n"));
}

// A directory in the file's place cannot be replaced: the line is logged, the text still answered.
TEST_F(LinePrinterTest, APrinterThatCannotBeWrittenIsReported) {
  ASSERT_EQ(mkdir("LPT1:", 0755), 0);
  ASSERT_EQ(evaluate("_lineprint \"abc\""), 1);
  EXPECT_EQ(resultString(), "abc");
  ASSERT_EQ(evaluate("_lineprintff \"abc\""), 1);
  EXPECT_EQ(resultString(), "abc");
  int lines = 0;
  // Each exact match adds 1, so 2 means one line for each of the two calls.
  for (const std::string& message : log->messages()) lines += message == "Could not open the printer on port LPT1\n";
  EXPECT_EQ(lines, 2);
}

}  // namespace
