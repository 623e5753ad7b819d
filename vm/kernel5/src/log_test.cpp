// The log line format, the level filter and the natives' failure helper.
#include "log.h"

#include <regex>
#include <string>

#include "machine.h"
#include "testsupport/machine_fixture.h"

namespace {

// Captures what the log writes and compares it with the expected text, covering the stamp and
// newline rule, the level mask, the on switch, a missing file and the length limit. The last tests
// turn to the failure helper, which needs a machine for its stack, and to the cleared error
// record.
const std::string STAMP = "[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}";

TEST(Log, LineGetsLeadingNewlineUnlessMessageEndsALine) {
  struct Case {
    const char* message;
    bool leadingNewline;
  } cases[] = {
      {"typechecking\n", true},  // second-to-last character is 'g'
      {"ab\n", true},
      {"done\n\n", false},
      {"x\r\n", false},
      {"one\r\n", false},
      {"a\nbc", true},
      {"\n\n", true},            // two characters are not "longer than two"
      {"plain", true},
      {"", true},
  };
  for (const auto& c : cases) {
    // A fresh capture for each case keeps its text down to one message, so the pattern can be
    // anchored at the start.
    LogCapture log;
    MMechostr(0, "%s", c.message);
    std::string text = log.text();
    std::string expected = std::string(c.leadingNewline ? "\n" : "") + STAMP + " : ";
    std::smatch match;
    ASSERT_TRUE(std::regex_search(text, match, std::regex("^" + expected))) << "message: " << c.message;
    EXPECT_EQ(text.substr(static_cast<size_t>(match.length())), c.message);
  }
}

TEST(Log, LevelsZeroAndTwoPassAnyMask) {
  LogCapture log(0);
  MMechostr(2, "error\n");
  MMechostr(0, "notice\n");
  MMechostr(8, "verbose\n");
  MMechostr(16, "detail\n");
  EXPECT_EQ(log.messages(), (std::vector<std::string>{"error\n", "notice\n"}));
}

TEST(Log, OtherLevelsPassWhenSharingABitWithTheMask) {
  LogCapture log(16);
  MMechostr(8, "verbose\n");
  MMechostr(16, "detail\n");
  // 24 is 16 + 8 and shares bit 16 with the mask, so it passes; 8 and 1 share no bit with it.
  MMechostr(24, "both\n");
  MMechostr(1, "progress\n");
  EXPECT_EQ(log.messages(), (std::vector<std::string>{"detail\n", "both\n"}));
}

TEST(Log, MessagesAreDroppedWhileLoggingIsOffButPutsStillWrites) {
  LogCapture log;
  flaglog = 0;
  MMechostr(2, "lost\n");
  MMputs(0, "kept");
  flaglog = 1;
  EXPECT_EQ(log.text(), "kept");
}

TEST(Log, NothingIsWrittenWithoutALogFile) {
  LogCapture log;
  FILE* open = flog;
  // With the file taken away, both writers have to stop at their null test.
  flog = nullptr;
  MMechostr(2, "lost\n");
  MMputs(0, "lost too");
  flog = open;
  EXPECT_EQ(log.text(), "");
}

TEST(Log, LongMessagesAreCutToTheBuffer) {
  LogCapture log;
  std::string big(100000, 'x');
  MMechostr(0, "%s", big.c_str());
  std::string text = log.text();
  EXPECT_LT(text.size(), static_cast<size_t>(MM_LOG_BUFFER));
  // The message is cut to 65534 characters, and the stamp then pushes its tail out of the line,
  // which is cut to 65534 as well: below 65535 and above 65471.
  EXPECT_GT(text.size(), static_cast<size_t>(MM_LOG_BUFFER - 64));
}

TEST(Log, PutsWritesTheTextAsItIs) {
  LogCapture log;
  MMputs(8, "raw text");
  EXPECT_EQ(log.text(), "raw text");
}

class ErrSet : public MachineTest {};

TEST_F(ErrSet, ModesPushOverwriteOrOnlyReturn) {
  ASSERT_EQ(MMpush(&m, ITOO(5)), 0);
  int32_t pp = m.pp;
  EXPECT_EQ(_scErrSet(&m, 1, 10, "f.cpp", "fn", 2, 0, 0), 0);
  EXPECT_EQ(m.pp, pp);
  EXPECT_EQ(_scErrSet(&m, 1, 10, "f.cpp", "fn", 2, 2, 7), 7);
  EXPECT_EQ(m.pp, pp);
  EXPECT_EQ(top(), NIL);
  EXPECT_EQ(_scErrSet(&m, 1, 10, "f.cpp", "fn", 2, 1, 0), 0);
  // The stack grows down, so one pushed word lowers pp by one.
  EXPECT_EQ(m.pp, pp - 1);
  EXPECT_EQ(top(), NIL);
  // Mode 0 doesn't touch the machine, so a null one is accepted and the result comes back
  // unchanged.
  EXPECT_EQ(_scErrSet(nullptr, 1, 10, "f.cpp", "fn", 2, 0, 3), 3);
}

TEST(ErrRecord, LastErrorAlwaysReadsAsZero) {
  _scErrReset();
  EXPECT_EQ(_scErrGetLast(), 0);
  EXPECT_EQ(scErrLast.line, 0);
  EXPECT_STREQ(scErrLast.file, "");
  EXPECT_STREQ(scErrLast.function, "");
}

}  // namespace
