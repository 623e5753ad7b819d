// Command scripts: argument literals and their types, resolution failures, several lines, and the
// script natives with the channel they run in.
#include "channels_test_fixture.h"

using chantest::calls;

namespace {
using Calls = std::vector<std::string>;
}  // namespace

TEST_F(ChannelTest, LinesCallTheirFunctionsWithLiteralArguments) {
  openFakeChannel(-16384);
  struct Case {
    const char* text;
    Calls expected;
    const char* message;  // a message the run must log, or null
  } cases[] = {
      {"__f 10", {"f 16"}, nullptr},
      {"__f 0x10", {"f 16"}, nullptr},
      {"__f abz", {"f 171"}, nullptr},
      {"__g \"x\\zy\" 1", {std::string("g \"x\0y\" 1", 9)}, nullptr},
      {"__u nil\n__u NIL\n__u 5\n__u \"s\"", {"u nil", "u nil", "u 5", "u \"s\""}, nullptr},
      {"__t nil", {"t nil"}, "(!) Warning: Function expects an argument of unsupported type\n"},
      {"__t 1", {}, "(!) Argument #1 should be of type '[', not 'I'\n"},
      {"__f 0 0", {}, "(!) Function expects 1 argument(s)\n"},
      {"__f", {}, "(!) Function expects 1 argument(s)\n"},
      {"__g 1 2", {}, "(!) Argument #1 should be of type 'S', not 'I'\n"},
      {"__f +", {}, "(!) Only integer and string literals are valid in commands\n"},
      {"__h 1", {}, "(!) Function '__h' is not defined in channel environment\n"},
      {"__v", {}, "(!) '__v' is not a function\n"},
      {"12", {}, "(!) Function call was skipped since it could not be resolved\n"},
      {"__h\n\n__f 1\n__f\n__f 2", {"f 1", "f 2"}, nullptr},
  };
  for (const Case& c : cases) {
    calls.clear();
    int32_t pp = m.pp;
    LogCapture log;
    EXPECT_EQ(SCexeccomm(&m, c.text), 0) << c.text;
    EXPECT_EQ(m.pp, pp) << c.text;
    EXPECT_EQ(calls, c.expected) << c.text;
    if (c.message) {
      EXPECT_TRUE(log.contains(c.message)) << c.text << "\n" << log.text();
    }
  }
}

TEST_F(ChannelTest, AnInterpreterErrorStopsTheRun) {
  openFakeChannel(-16384);
  EXPECT_EQ(SCexeccomm(&m, "__f 1\n__fail\n__f 2"), MERR_DIVISION);
  EXPECT_EQ(calls, (Calls{"f 1", "fail"}));
}

TEST_F(ChannelTest, WithoutACurrentChannelNothingRuns) {
  LogCapture log;
  EXPECT_EQ(SCexeccomm(&m, "__f 1"), MERR_SYNTAX);
  EXPECT_TRUE(log.contains("(!) Environment is null\n"));
  EXPECT_TRUE(calls.empty());
}

TEST_F(ChannelTest, ScriptNativesRunInTheirChannelAndRestoreTheCurrentOne) {
  int32_t current = openFakeChannel(-16384);
  int32_t target = openFakeChannel(-16385);
  SCsetcurrent(&m, slot(current));
  struct Case {
    NativeFunction native;
    const char* text;  // null for NIL
    bool withChannel;
    int32_t result;
    Calls expected;
  } cases[] = {
      {SCscript, "__f 1\n__f 2", false, ITOO(0), {"f 1", "f 2"}},
      {SCscript, nullptr, false, ITOO(0), {}},
      {SCscriptc, "__f 3", true, ITOO(0), {"f 3"}},
      {SCscriptc, "__", true, ITOO(0), {}},
      {SCscriptc, nullptr, true, ITOO(0), {}},
      {SCscriptc2, "__f 10", true, ITOO(16), {"f 16"}},
      {SCscriptc2, "__f 1\n__f 2", true, ITOO(2), {"f 1", "f 2"}},
      {SCscriptc2, "__h", true, NIL, {}},
      {SCscriptc2, "__", true, NIL, {}},
      {SCscriptc2, nullptr, true, NIL, {}},
  };
  for (const Case& c : cases) {
    calls.clear();
    int32_t pp = m.pp;
    if (c.withChannel) {
      ASSERT_EQ(MMpush(&m, slot(target)), 0);
    }
    if (c.text) {
      pushString(c.text);
    } else {
      ASSERT_EQ(MMpush(&m, NIL), 0);
    }
    if (c.native == SCscriptc2) {
      ASSERT_EQ(MMpush(&m, ITOO(99)), 0);
    }
    EXPECT_EQ(c.native(&m), 0) << (c.text ? c.text : "NIL");
    EXPECT_EQ(m.pp, pp - 1);
    EXPECT_EQ(top(), c.result) << (c.text ? c.text : "NIL");
    EXPECT_EQ(calls, c.expected);
    EXPECT_EQ(SCcurrent(&m), slot(current));
    m.pp = pp;
  }
}

TEST_F(ChannelTest, ScriptAnswersTheRunsErrorAndScriptc2AnswersZero) {
  openFakeChannel(-16384);
  pushString("__fail");
  EXPECT_EQ(SCscript(&m), MERR_DIVISION);
  m.pp++;
  int32_t pp = m.pp;
  ASSERT_EQ(MMpush(&m, SCcurrent(&m)), 0);
  pushString("__fail");
  ASSERT_EQ(MMpush(&m, NIL), 0);
  EXPECT_EQ(SCscriptc2(&m), 0);
  EXPECT_EQ(top(), NIL);
  EXPECT_EQ(m.pp, pp - 1);
}
