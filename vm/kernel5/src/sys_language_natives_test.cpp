// Tests of the language helper natives: lookups, execch and the debug prints.
#include "sys_language_natives.h"

#include <functional>

#include "log.h"
#include "sys_values.h"
#include "testsupport/interpreter_fixture.h"

namespace {

class LanguageNativesTest : public InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    setUpGlobals();
  }
  // Pushes a list whose elements `pushElement(i)` pushes, first element first in the list.
  void pushList(int count, const std::function<void(int)>& pushElement) {
    MMpush(&m, NIL);
    for (int i = count; i-- > 0;) {
      pushElement(i);
      int32_t element = MMget(&m, 0);
      MMset(&m, 0, MMget(&m, 1));
      MMset(&m, 1, element);
      pushTuple(2);
    }
  }
  // ((1 "a") (2 "b")) or, with strings, (("a" 1) (NIL 2) ("b" 3)).
  void pushIntPairs() {
    pushList(2, [&](int i) {
      MMpush(&m, ITOO(i + 1));
      pushString(i == 0 ? "a" : "b");
      pushTuple(2);
    });
  }
  void pushStringPairs() {
    pushList(4, [&](int i) {
      if (i == 2) {
        MMpush(&m, NIL);
        return;
      }
      if (i == 1) {
        MMpush(&m, NIL);
      } else {
        pushString(i == 0 ? "a" : "b");
      }
      MMpush(&m, ITOO(i + 1));
      pushTuple(2);
    });
  }
  int32_t call(int (*native)(Mmachine*)) {
    EXPECT_EQ(native(&m), 0);
    return MMpull(&m);
  }
  std::string text(int32_t w) {
    std::string s;
    SCreadString(&m, w, s);
    return s;
  }
};

TEST_F(LanguageNativesTest, SwitchComparesWords) {
  pushIntPairs();
  MMpush(&m, ITOO(2));
  EXPECT_EQ(text(call(SCswitch)), "b");
  pushIntPairs();
  MMpush(&m, ITOO(3));
  EXPECT_EQ(call(SCswitch), NIL);
  MMpush(&m, NIL);
  MMpush(&m, ITOO(3));
  EXPECT_EQ(call(SCswitch), NIL);
}

TEST_F(LanguageNativesTest, SwitchOnStrings) {
  struct Case {
    int (*native)(Mmachine*);
    const char* key;  // null for NIL
    int32_t expected;
  } cases[] = {
      {SCswitchstr, "A", NIL},      {SCswitchstri, "A", ITOO(1)}, {SCswitchstr, "a", ITOO(1)},
      {SCswitchstr, nullptr, ITOO(2)}, {SCswitchstri, "B", ITOO(4)}, {SCswitchstr, "ab", NIL},
  };
  for (const auto& c : cases) {
    pushStringPairs();
    if (c.key) {
      pushString(c.key);
    } else {
      MMpush(&m, NIL);
    }
    EXPECT_EQ(call(c.native), c.expected) << (c.key ? c.key : "NIL");
  }
}

int channelDuringCall(Mmachine* mm) {
  MMset(mm, 0, MMgetglobal(mm, 0));
  return 0;
}
int failingCall(Mmachine*) { return -5; }

TEST_F(LanguageNativesTest, ExecchRunsAsTheChannelAndRestoresTheCurrentOne) {
  MMsetglobal(&m, 0, ITOO(111));
  int32_t seen = native(channelDuringCall, 1);
  int32_t fails = native(failingCall, 1);
  for (int32_t f : {seen, fails}) {
    pushString("channel");
    MMpush(&m, slot(f));
    MMpush(&m, ITOO(0));
    pushTuple(1);
    int32_t depth = m.pp + 2;
    LogCapture log;
    ASSERT_EQ(SCexecch(&m), 0);
    EXPECT_EQ(m.pp, depth);
    EXPECT_EQ(MMgetglobal(&m, 0), ITOO(111));
    EXPECT_EQ(m.error, 0);
    int32_t result = MMpull(&m);
    if (f == seen) {
      EXPECT_EQ(text(result), "channel");
    } else {
      EXPECT_EQ(result, NIL);
    }
  }
  MMpush(&m, NIL);
  MMpush(&m, slot(seen));
  MMpush(&m, NIL);
  EXPECT_EQ(call(SCexecch), NIL);
}

TEST_F(LanguageNativesTest, DebugPrintsWriteTheValueAndLeaveIt) {
  // Only the prints themselves: the collector's traces are filtered out.
  LogCapture log(0);
  auto printed = [&](const std::function<void()>& push, int (*native)(Mmachine*)) {
    size_t before = log.text().size();
    push();
    int32_t argument = MMget(&m, 0);
    int32_t result = call(native);
    EXPECT_EQ(result, argument);
    return log.text().substr(before);
  };
  auto integer = [&](int32_t n) { return [&, n] { MMpush(&m, ITOO(n)); }; };
  EXPECT_EQ(printed(integer(5), SCfooId), "5\n");
  EXPECT_EQ(printed(integer(1073741823), SCfooId), "1073741823\n");
  EXPECT_EQ(printed(integer(255), SCfooI), "ff\n");
  EXPECT_EQ(printed([&] { MMpush(&m, NIL); }, SCfooId), "NIL\n");
  EXPECT_EQ(printed([&] { pushString("hi"); }, SCfooS), "hi\n");
  EXPECT_EQ(printed([&] { MMpush(&m, FTOO(1.5f)); }, SCfooF), "1.500000\n");
  EXPECT_EQ(printed([&] { MMpush(&m, FTOO(0.0f)); }, SCfooF), "0.000000\n");
  EXPECT_EQ(printed([&] { pushList(2, [&](int i) { pushString(i ? "y" : "x"); }); }, SCfooSList), "x:y:NIL\n");
  EXPECT_EQ(printed([&] { pushList(2, [&](int i) { MMpush(&m, i ? NIL : ITOO(-3)); }); }, SCfooIdList),
            "-3:NIL:NIL\n");
  EXPECT_EQ(printed([&] { pushList(1, [&](int) { MMpush(&m, ITOO(16)); }); }, SCfooIList), "10:NIL\n");
  EXPECT_EQ(printed([&] { MMpush(&m, NIL); }, SCfooFList), "NIL\n");
  auto table = [&] {
    MMpush(&m, ITOO(3));
    MMpush(&m, ITOO(-1));
    pushTuple(2);
  };
  EXPECT_EQ(printed(table, SCfooIdTab), "3:-1:\n");
  EXPECT_EQ(printed(table, SCfooITab), "6:fffffffe:\n");
  EXPECT_EQ(printed([&] { MMpush(&m, NIL); }, SCfooSTab), "\n");
  EXPECT_EQ(printed(
                [&] {
                  pushString("s");
                  MMpush(&m, NIL);
                  pushTuple(2);
                },
                SCfooSTab),
            "s:NIL:\n");

  MMpush(&m, FTOO(2.25f));
  MMpush(&m, ITOO(1));
  size_t before = log.text().size();
  EXPECT_EQ(call(SCfooFn), FTOO(2.25f));
  EXPECT_EQ(log.text().substr(before), "2.2\n");
}

TEST_F(LanguageNativesTest, StarterScriptIsTheBootScript) {
  ASSERT_EQ(SCstarterScript(&m), 0);
  std::string script = text(MMpull(&m));
  EXPECT_EQ(script.rfind("_load \"locked/lib/stdlib.pkg\"\n", 0), 0u);
  EXPECT_EQ(script.substr(script.size() - 9), "main 4b0\n");
}

}  // namespace
