// Tests of the regular expression natives, including inputs too large for the calling stack.
#include "base/native_test_support.h"
#include "base/zelm_natives.h"

namespace {

class RegexNatives : public NativeTest {
 protected:
  int32_t run(NativeFunction f, const std::vector<std::string>& args) {
    for (const auto& a : args) pushStr(a);
    return call(f, static_cast<int32_t>(args.size()));
  }
};

TEST_F(RegexNatives, MatchSearchReplace) {
  EXPECT_EQ(OTOI(run(MBregexMatch, {"abc", "b"})), 0);
  EXPECT_EQ(OTOI(run(MBregexMatch, {"abc", "a.c"})), 1);
  EXPECT_EQ(strs(run(MBregexSearch, {"a1b22c333", "[0-9]+"})), (std::vector<std::string>{"1", "22", "333"}));
  EXPECT_EQ(run(MBregexSearch, {"a1b22c333", "x"}), NIL);
  EXPECT_EQ(strs(run(MBregexSearch, {"ab", "x*"})), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(str(run(MBregexReplace, {"a1b2", "[0-9]", "[$&]"})), "a[1]b[2]");
  EXPECT_EQ(str(run(MBregexReplace, {"ab", "(a)(b)", "$2$1$$"})), "ba$");
  pushNil();
  pushStr("a");
  EXPECT_EQ(call(MBregexMatch, 2), NIL);
}

TEST_F(RegexNatives, Split) {
  struct {
    const char* text;
    std::vector<std::string> pieces;
  } cases[] = {{"a,b,,c", {"a", "b", "", "c"}}, {"a,b,", {"a", "b"}}, {",a", {"", "a"}}, {"abc", {"abc"}}};
  for (const auto& c : cases) EXPECT_EQ(strs(run(MBregexSplit, {c.text, ","})), c.pieces) << c.text;
  EXPECT_EQ(run(MBregexSplit, {"", ","}), NIL);
}

TEST_F(RegexNatives, BadPatternsAreLoggedWithThePattern) {
  LogCapture log(0);
  EXPECT_EQ(run(MBregexMatch, {"abc", "("}), NIL);
  EXPECT_EQ(run(MBregexSearch, {"abc", "("}), NIL);
  EXPECT_EQ(run(MBregexReplace, {"abc", "[", "x"}), NIL);
  EXPECT_EQ(run(MBregexSplit, {"abc", "a{"}), NIL);
  EXPECT_EQ(log.messages(), (std::vector<std::string>{"MBregexMatch: regex error: (\n", "MBregexSearch: regex error: (\n",
                                                       "MBregexReplace: regex error: [\n", "MBregexSplit: regex error: a{\n"}));
}

TEST_F(RegexNatives, LargeTextsRunOnTheirOwnStackOrAreRefused) {
  // A whole match of 100000 characters recurses deeper than a usual thread stack allows.
  std::string text(100000, 'a');
  EXPECT_EQ(OTOI(run(MBregexMatch, {text, "(a|b)*"})), 1);
  LogCapture log(0);
  EXPECT_EQ(run(MBregexMatch, {std::string(300000, 'a'), ".*"}), NIL);
  EXPECT_EQ(log.messages(), (std::vector<std::string>{"MBregexMatch: regex error: text or pattern too large\n"}));
}

}  // namespace
