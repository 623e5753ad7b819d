// Token edge cases in one table, then the position reports and the character reader's rules.
#include "compiler/lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/machine_fixture.h"

namespace {

// One row of the table. The test turns input into strings with readAll and compares them with
// expected, so token kinds, token texts and a closing error status are all checked by one vector
// comparison. A null message also requires that nothing was logged.
struct LexCase {
  const char* name;
  std::string input;
  int mode;
  // Tokens as "kind:text", then "status:N" when reading stops on an error.
  std::vector<std::string> expected;
  const char* message;  // the last log message, or null when none
};

// Collects tokens until the end token, an error or 100 tokens; the cap ends the loop even if a
// change to the lexer keeps it from reaching the end. The end token is not listed, so a short list
// without a status entry means the text was read through.
std::vector<std::string> readAll(Lexer& lex) {
  std::vector<std::string> out;
  for (int i = 0; i < 100; i++) {
    Token& t = lex.next();
    // Status is tested before the token, so a failed read adds its code and no token text.
    if (lex.status != 0) {
      out.push_back("status:" + std::to_string(lex.status));
      break;
    }
    if (t.kind == TK_END) break;
    out.push_back(std::to_string(t.kind) + ":" + t.text);
  }
  return out;
}

std::string repeat(char c, int n) { return std::string(static_cast<size_t>(n), c); }

const std::vector<LexCase>& cases() {
  // The size rows stand on both sides of a limit. An identifier may have 127 characters and a
  // number 126, prefix included: 0x plus 125 digits makes 127 and fails. A string body may have
  // 32766 characters; 32765 plus the two of an escape pair makes 32767 and fails. Kinds are
  // written as plain numbers, so renumbering the token kinds means editing these rows.
  static const std::vector<LexCase> table = {
      {"nested block comments", "/* a /* b */ c */ x", 0, {"4:x"}, nullptr},
      {"line comment in command mode", "a// note\nb", 1, {"4:a", "65:\n", "4:b"}, nullptr},
      {"character literal", "'a", 0, {"6:'a"}, nullptr},
      {"character literal then space", "' a", 0, {"status:-2"},
       "(!) Non-control character expected after \"'\" in character literal\n"},
      {"character literal at end", "'", 0, {"status:-2"},
       "(!) Non-control character expected after \"'\" in character literal\n"},
      {"float with exponent", "12.5e-3", 0, {"3:12.5e-3"}, nullptr},
      {"exponent only after a point", "12e3", 0, {"2:12", "4:e3"}, nullptr},
      {"point without fraction", "1.e5", 0, {"3:1.e5"}, nullptr},
      {"plus exponent refused", "1.5e+3", 0, {"status:-2"}, "(!) Exponent expected\n"},
      {"hex prefix stops at g", "0x1Fg", 0, {"2:0x1F", "4:g"}, nullptr},
      {"binary stops at 2", "0b102", 0, {"2:0b10", "2:2"}, nullptr},
      {"hex prefix has no fraction", "0x1.5", 0, {"2:0x1", "7:.", "2:5"}, nullptr},
      {"command mode reads base 16", "1a", 1, {"2:1a"}, nullptr},
      {"command mode has no fraction", "1.2", 1, {"2:1", "7:.", "2:2"}, nullptr},
      {"index mode reads a path", "t.1.2", 2, {"4:t", "7:.", "2:1", "7:.", "2:2"}, nullptr},
      {"plus-assign", "x+=1", 0, {"4:x", "56:+=", "2:1"}, nullptr},
      {"minus-assign", "x-=1", 0, {"4:x", "58:-=", "2:1"}, nullptr},
      {"times-assign", "x*=1", 0, {"4:x", "60:*=", "2:1"}, nullptr},
      {"divide-assign", "x/=1", 0, {"4:x", "62:/=", "2:1"}, nullptr},
      {"float plus-assign", "x+=.1", 0, {"4:x", "57:+=.", "2:1"}, nullptr},
      {"operators longest first", "!=.!!=<=>=->::;;", 0,
       {"31:!=.", "36:!", "9:!=", "22:<=", "24:>=", "42:->", "39:::", "51:;;"}, nullptr},
      {"slash is an operator", "a/b", 0, {"4:a", "13:/", "4:b"}, nullptr},
      {"identifier of 127", repeat('a', 127), 0, {"4:" + repeat('a', 127)}, nullptr},
      {"identifier of 128", repeat('a', 128), 0, {"status:-3"}, "(!) Identifier too large\n"},
      {"number of 126", repeat('7', 126), 0, {"2:" + repeat('7', 126)}, nullptr},
      {"number of 127", repeat('7', 127), 0, {"status:-3"}, "(!) Literal constant too large\n"},
      {"prefix counts in the budget", "0x" + repeat('f', 125), 0, {"status:-3"},
       "(!) Literal constant too large\n"},
      {"string keeps escapes", "\"a\\\"b\\n\"", 0, {"5:\"a\\\"b\\n\""}, nullptr},
      {"string line continuation", "\"a\\\nb\"", 0, {"5:\"ab\""}, nullptr},
      {"unterminated string", "\"abc", 0, {"status:-2"}, "(!) '\"' expected before end of input\n"},
      {"string at the limit", "\"" + repeat('s', 32766) + "\"", 0, {"5:\"" + repeat('s', 32766) + "\""}, nullptr},
      {"string over the limit", "\"" + repeat('s', 32767) + "\"", 0, {"status:-3"},
       "(!) String literal too large\n"},
      {"escape pair over the limit", "\"" + repeat('s', 32765) + "\\n\"", 0, {"status:-3"},
       "(!) String literal too large\n"},
      {"unterminated comment", "a /* b /* */", 0, {"4:a", "status:-5"}, "(!) '*/' expected before end of input\n"},
      {"control byte skipped", "a\x01 b", 0, {"4:a", "4:b"}, "(!) Illegal character '\\01' in input ignored\n"},
      {"high byte is illegal", "a \x80", 0, {"4:a", "status:-1"}, "(!) Illegal character '\\128'\n"},
      {"high byte after an identifier", "a\xff", 0, {"4:a", "status:-1"}, "(!) Illegal character '\\255'\n"},
  };
  return table;
}

// The parameter is a row's index, so a failing test is known by a number; the assertions add the
// row's name.
class LexerTable : public ::testing::TestWithParam<size_t> {};

TEST_P(LexerTable, ReadsTokens) {
  const LexCase& c = cases()[GetParam()];
  LogCapture log;
  // The row lives in the static table, so the text behind this pointer outlives the lexer.
  Lexer lex(c.input.c_str());
  // The constructor takes only the text, so the mode must be set before the first token is read.
  lex.mode = c.mode;
  EXPECT_EQ(readAll(lex), c.expected) << c.name;
  auto messages = log.messages();
  if (c.message) {
    // An ASSERT, because the next line calls back(), which is undefined on an empty vector.
    ASSERT_FALSE(messages.empty()) << c.name;
    EXPECT_EQ(messages.back(), c.message) << c.name;
  } else {
    EXPECT_TRUE(messages.empty()) << c.name;
  }
}

// The range excludes its end, so it covers every index of the table and a new row is picked up
// without a change here.
INSTANTIATE_TEST_SUITE_P(Cases, LexerTable, ::testing::Range<size_t>(0, cases().size()));

// Every operator of the table reads as its own kind between spaces, and at the end of the text.
TEST(Lexer, EveryOperatorReadsAsItsKind) {
  for (int i = 0; i < LEX_OPERATOR_COUNT; i++) {
    const OperatorRow& row = LEX_OPERATORS[i];
    std::string token = std::to_string(row.kind) + ":" + row.text;
    // The second input puts the operator right before the terminating NUL, so its match must not
    // depend on a following character.
    for (const std::string& input : {std::string("x ") + row.text + " y", std::string("x ") + row.text}) {
      LogCapture log;
      Lexer lex(input.c_str());
      std::vector<std::string> expected = {"4:x", token};
      if (input.back() == 'y') expected.push_back("4:y");
      EXPECT_EQ(readAll(lex), expected) << input;
    }
  }
}

// Positions are offsets from the start of the text, not columns: in the second line, c is
// character 5 of the whole text. The end position is that of the token's last character, so ab
// spans 0 to 1. Lines count from 0.
TEST(Lexer, TokensCarryTheirPositions) {
  Lexer lex("ab\n  cd e");
  Token& a = lex.next();
  EXPECT_EQ(a.line, 0);
  EXPECT_EQ(a.position, 0);
  EXPECT_EQ(a.endPosition, 1);
  Token& c = lex.next();
  EXPECT_EQ(c.line, 1);
  EXPECT_EQ(c.position, 5);
  EXPECT_EQ(c.endLine, 1);
  EXPECT_EQ(c.endPosition, 6);
}

TEST(Lexer, LookKeepsTheTokenForNext) {
  Lexer lex("a b");
  EXPECT_STREQ(lex.look().text, "a");
  EXPECT_STREQ(lex.look().text, "a");
  EXPECT_STREQ(lex.next().text, "a");
  EXPECT_STREQ(lex.next().text, "b");
  EXPECT_EQ(lex.next().kind, TK_END);
}

// A failed lexer stays failed: next() reads nothing more until the status is cleared, here by
// rewind(), which also returns to the first character.
TEST(Lexer, ErrorStopsReadingUntilRewind) {
  LogCapture log;
  Lexer lex("\"abc");
  lex.next();
  EXPECT_EQ(lex.status, -2);
  // Clearing the token first shows that the next call stores nothing in it; otherwise a leftover
  // kind could be taken for a new token.
  lex.current.nullify();
  lex.next();
  EXPECT_EQ(lex.current.kind, TK_NONE);
  lex.rewind();
  EXPECT_EQ(lex.status, 0);
  EXPECT_EQ(lex.position, 0);
}

// discardLine() clears the error and drops the line with its line feed. In command mode a line
// feed is a token of its own, so c could not come next if it were left in the text.
TEST(Lexer, DiscardLineSkipsABadCommandLine) {
  LogCapture log;
  Lexer lex("a \x80 b\nc");
  lex.mode = LEX_COMMAND;
  lex.next();
  lex.next();
  EXPECT_EQ(lex.status, -1);
  lex.discardLine();
  EXPECT_EQ(lex.status, 0);
  EXPECT_STREQ(lex.next().text, "c");
  EXPECT_EQ(lex.current.line, 1);
}

TEST(Lexer, ReadingPastTheEndStaysAtTheEnd) {
  Lexer lex("x");
  EXPECT_EQ(lex.getChar(), 'x');
  for (int i = 0; i < 4; i++) EXPECT_EQ(lex.getChar(), -1);
  EXPECT_TRUE(lex.atEnd);
  // Giving back the end marker clears atEnd, and the marker is then read again like any other
  // character.
  lex.putChar(-1);
  EXPECT_FALSE(lex.atEnd);
  EXPECT_EQ(lex.getChar(), -1);
  EXPECT_TRUE(lex.atEnd);
}

TEST(Lexer, GetPositionMarksTheToken) {
  Lexer lex("first\nsecond bad here\nthird");
  lex.next();
  lex.next();
  Token& bad = lex.next();
  // The buffer starts with text because getPosition appends to what it finds; the buffer must hold
  // a NUL-terminated string before the call.
  char buffer[256] = "prefix ";
  lex.getPosition(bad, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "prefix (!) Line #2:\nsecond ??bad here\n");
}

TEST(Lexer, GetPositionIsCutToItsBuffer) {
  Lexer lex("a_rather_long_line_of_text");
  Token& t = lex.next();
  char buffer[16] = "";
  lex.getPosition(t, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "(!) Line #1:\n??");
}

TEST(Lexer, PrintPositionLogsTheRestOfTheText) {
  LogCapture log;
  Lexer lex("one\ntwo three\nfour");
  lex.next();
  lex.next();
  Token& t = lex.next();
  lex.printPosition(t);
  // Unlike getPosition, the log starts at the token, leaving out two, and runs on past the line to
  // the end of the text, closed by a line feed.
  std::vector<std::string> expected = {"(!) Line #2:\n", "??three\nfour\n"};
  EXPECT_EQ(log.messages(), expected);
}

}  // namespace
