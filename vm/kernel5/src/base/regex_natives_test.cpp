// Tests of the regular expression natives: results, errors, large texts and hostile patterns.
#include <regex>

#include "base/native_test_support.h"
#include "base/zelm_natives.h"

namespace {

class RegexNatives : public NativeTest {
 protected:
  // Pushes the arguments in order, so the first lies deepest, where readArgs starts, and the last
  // is on top.
  int32_t run(NativeFunction f, const std::vector<std::string>& args) {
    for (const auto& a : args) pushStr(a);
    return call(f, static_cast<int32_t>(args.size()));
  }
};

TEST_F(RegexNatives, MatchSearchReplace) {
  EXPECT_EQ(OTOI(run(MBregexMatch, {"abc", "b"})), 0);
  EXPECT_EQ(OTOI(run(MBregexMatch, {"abc", "a.c"})), 1);
  EXPECT_EQ(strs(run(MBregexSearch, {"a1b22c333", "[0-9]+"})), (std::vector<std::string>{"1", "22", "333"}));
  // No match gives an empty list, which is NIL, the same word a failed call answers.
  EXPECT_EQ(run(MBregexSearch, {"a1b22c333", "x"}), NIL);
  // A pattern that can match nothing does so before "a", before "b" and at the end of the text,
  // hence three empty strings.
  EXPECT_EQ(strs(run(MBregexSearch, {"ab", "x*"})), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(str(run(MBregexReplace, {"a1b2", "[0-9]", "[$&]"})), "a[1]b[2]");
  EXPECT_EQ(str(run(MBregexReplace, {"ab", "(a)(b)", "$2$1$$"})), "ba$");
  pushNil();
  pushStr("a");
  // The NIL text makes readArgs fail before the pattern is compiled.
  EXPECT_EQ(call(MBregexMatch, 2), NIL);
}

TEST_F(RegexNatives, Split) {
  struct {
    const char* text;
    // Empty pieces at the start and between two separators are kept, but a separator at the end of
    // the text adds none: "a,b," gives two pieces.
    std::vector<std::string> pieces;
  } cases[] = {{"a,b,,c", {"a", "b", "", "c"}}, {"a,b,", {"a", "b"}}, {",a", {"", "a"}}, {"abc", {"abc"}}};
  for (const auto& c : cases) EXPECT_EQ(strs(run(MBregexSplit, {c.text, ","})), c.pieces) << c.text;
  // The native returns before splitting an empty text, so the list has no pieces and is NIL.
  EXPECT_EQ(run(MBregexSplit, {"", ","}), NIL);
}

TEST_F(RegexNatives, BadPatternsAreLoggedWithThePattern) {
  LogCapture log(0);
  // A lone "(" passes withinGrammar, which looks at a parenthesis only when a character follows,
  // and is refused by the Boost constructor. The "a{" below is refused by withinGrammar itself.
  // Both end in the same log line.
  EXPECT_EQ(run(MBregexMatch, {"abc", "("}), NIL);
  EXPECT_EQ(run(MBregexSearch, {"abc", "("}), NIL);
  EXPECT_EQ(run(MBregexReplace, {"abc", "[", "x"}), NIL);
  EXPECT_EQ(run(MBregexSplit, {"abc", "a{"}), NIL);
  EXPECT_EQ(log.messages(), (std::vector<std::string>{"MBregexMatch: regex error: (\n", "MBregexSearch: regex error: (\n",
                                                       "MBregexReplace: regex error: [\n", "MBregexSplit: regex error: a{\n"}));
}

TEST_F(RegexNatives, LargeTextsMatchOnTheCallingThread) {
  // A whole match of many characters needs deep backtracking state; it lives on the heap.
  EXPECT_EQ(OTOI(run(MBregexMatch, {std::string(100000, 'a'), "(a|b)*"})), 1);
  EXPECT_EQ(OTOI(run(MBregexMatch, {std::string(300000, 'a'), ".*"})), 1);
  // The text has 100001 characters, and both long pieces must come back whole.
  EXPECT_EQ(strs(run(MBregexSplit, {std::string(50000, 'a') + "," + std::string(50000, 'b'), ","})),
            (std::vector<std::string>{std::string(50000, 'a'), std::string(50000, 'b')}));
}

TEST_F(RegexNatives, HostileMatchesFailWithTheirReasonAndTheMachineGoesOn) {
  std::string nested = std::string(100, '(') + "a*" + std::string(100, ')');
  // A hundred nested groups still compile and match, which sets this case apart from the 1000 open
  // ones below.
  EXPECT_EQ(OTOI(run(MBregexMatch, {std::string(500, 'a'), nested})), 1);
  LogCapture log(0);
  // The text has no "b", and the nested stars can share out 30 letters in exponentially many ways,
  // so the state budget runs out. The answer is NIL and not 0, because giving up does not prove
  // that there is no match.
  EXPECT_EQ(run(MBregexMatch, {std::string(30, 'a'), "(a*)*b"}), NIL);
  EXPECT_EQ(run(MBregexSearch, {std::string(30, 'a'), "(a*)*b"}), NIL);
  EXPECT_EQ(run(MBregexReplace, {std::string(30, 'a'), "(a*)*b", "x"}), NIL);
  EXPECT_EQ(run(MBregexSplit, {std::string(30, 'a'), "(a*)*b"}), NIL);
  // Nesting too deep to compile is a pattern error.
  std::string deep(1000, '(');
  // This fails in the compile step of guarded, so its line shows the pattern where the four before
  // show a reason.
  EXPECT_EQ(run(MBregexMatch, {"a", deep}), NIL);
  EXPECT_EQ(log.messages(), (std::vector<std::string>{"MBregexMatch: regex error: match too complex\n",
                                                       "MBregexSearch: regex error: match too complex\n",
                                                       "MBregexReplace: regex error: match too complex\n",
                                                       "MBregexSplit: regex error: match too complex\n",
                                                       "MBregexMatch: regex error: " + deep + "\n"}));
  // An ordinary match after the failures shows that they left the machine usable.
  EXPECT_EQ(OTOI(run(MBregexMatch, {"ab", "a.?b"})), 1);
}

// Patterns outside the ECMAScript grammar stay errors, though the matcher knows more.
TEST_F(RegexNatives, PatternsOutsideTheGrammarAreRefused) {
  for (const char* pattern : {"a{1", "a{x}", "{", "a{,3}", "(?<n>a)", "(?i)a", "(?>a)", "(?<=a)b", "(?#c)", "\\x4",
                              "\\u004", "(*ACCEPT)", "\\p{L}", "a\\"}) {
    // Checks the list itself: std::regex must refuse each pattern too, or it would not belong
    // here.
    EXPECT_THROW(std::regex(pattern, std::regex::ECMAScript), std::regex_error) << pattern;
    // An accepted pattern would answer 0 or 1, so NIL means refused. In "\\p{L}" the escape is
    // skipped and the "{" then fails, as no digit follows it.
    EXPECT_EQ(run(MBregexMatch, {"a", pattern}), NIL) << pattern;
  }
  // The test is for not being NIL rather than for 1, since some of these are valid but do not
  // match "a" whole, such as "a{2}".
  for (const char* pattern : {"a{2}", "a{2,}", "a{1,3}", "[{]", "\\{", "(?:a)", "(?=a)a", "(?!b)a", "\\x41", "\\u0041"})
    EXPECT_NE(run(MBregexMatch, {"a", pattern}), NIL) << pattern;
}

// The grammar and the results are those of std::regex's ECMAScript engine: every case of the table
// runs through both.
TEST_F(RegexNatives, ResultsAreThoseOfTheStandardEcmaScriptEngine) {
  struct Case {
    std::string text, pattern, format;
  };
  // The formats try the edges of expandFormat. With one group, "$1x$10$01$9" gives "bxb": $10 and
  // $9 name groups that do not exist and add nothing, and $01 is group 1. "$x" and a final "$"
  // stand for themselves.
  const std::vector<Case> cases = {
      {"ab\n", "b$", "<$&>"},        {"a\nb", "^b", "<$&>"},         {"a\nb", "a.b", "<$&>"},
      {"a\rb", "a.b", "<$&>"},       {"abcabc", "(b)(c)", "$2$1"},    {"abc", "(b)", "$1x$10$01$9"},
      {"abc", "b", "$`|$'|$$|$x|$"}, {"abc", "b", "\\n\\1&"},       {"aaa", "a*?", "-"},
      {"x1y22z", "\\d+", "[$&]"},     {"Ab aB", "[a-z]+", "_"},        {"abab", "(ab)\\1", "="},
      {"a b\tc", "\\s", ","},        {"word, other", "\\b\\w", "^"},  {"ab", "", "-"},
      {"a.b", "\\.", "!"},            {"aXbXc", "x", "-"},             {"foo.bar", "(?:o+)\\.", "#"},
      {"aaa", "a{2}", "2"},           {"caat", "c(?=a)", "C"},         {"ab12", "[^a-z]", ""},
  };
  for (const auto& c : cases) {
    std::regex re(c.pattern, std::regex::ECMAScript);
    EXPECT_EQ(OTOI(run(MBregexMatch, {c.text, c.pattern})), std::regex_match(c.text, re) ? 1 : 0) << c.pattern;
    std::vector<std::string> found;
    for (std::sregex_iterator it(c.text.begin(), c.text.end(), re), end; it != end; ++it) found.push_back(it->str());
    // Some cases match nowhere, such as "aXbXc" with "x". The native then answers NIL, which strs
    // must turn into no strings to equal the empty vector.
    EXPECT_EQ(strs(run(MBregexSearch, {c.text, c.pattern})), found) << c.pattern;
    EXPECT_EQ(str(run(MBregexReplace, {c.text, c.pattern, c.format})), std::regex_replace(c.text, re, c.format))
        << c.pattern << " " << c.format;
    std::vector<std::string> pieces;
    // Index -1 selects the text between the matches, as in MBregexSplit. No text in the table is
    // empty; the Split test covers that case.
    for (std::sregex_token_iterator it(c.text.begin(), c.text.end(), re, -1), end; it != end; ++it)
      pieces.push_back(it->str());
    EXPECT_EQ(strs(run(MBregexSplit, {c.text, c.pattern})), pieces) << c.pattern;
  }
}

}  // namespace
