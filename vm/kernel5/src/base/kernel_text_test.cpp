// Tests of the kernel's text functions: both tokenisers, the line reader and the hexadecimal digits.
#include "base/kernel_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text_split.h"

namespace {

std::vector<std::string> cut(std::string text, bool escaped) {
  text.push_back(0);
  char* tokens[32];
  int n = escaped ? strCutting(&text[0], tokens, 32) : Mcutting(&text[0], tokens);
  return std::vector<std::string>(tokens, tokens + n);
}

TEST(KernelText, McuttingKeepsQuotedTokens) {
  EXPECT_EQ(cut("say \"hello world\" x", false), (std::vector<std::string>{"say", "\"hello world\"", "x"}));
  EXPECT_EQ(cut("a\xc3\xa9" "b", false), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(cut("\"a\\\" b\" c", false), (std::vector<std::string>{"\"a\\\" b\"", "c"}));
  EXPECT_EQ(cut("  \t ", false), std::vector<std::string>{});
  EXPECT_EQ(cut("\"open \\", false), (std::vector<std::string>{"\"open \\"}));
}

TEST(KernelText, StrCuttingDecodesEscapes) {
  EXPECT_EQ(cut("a\\065b", true), (std::vector<std::string>{"aAb"}));
  EXPECT_EQ(cut("key  value\r\n", true), (std::vector<std::string>{"key", "value"}));
  EXPECT_EQ(cut("x\\ny", true), (std::vector<std::string>{"x\ny"}));
  EXPECT_EQ(cut("a\\ b\\4x\\", true), (std::vector<std::string>{"a b\x04x"}));
  EXPECT_EQ(cut("", true), std::vector<std::string>{});
  EXPECT_EQ(myhtoi("1fz"), 31);
}

TEST(KernelText, StdGetLine) {
  char text[] = "\r\nab\ncd";
  char line[8];
  char* next = stdGetLine(text, line, 8);
  ASSERT_NE(next, nullptr);
  EXPECT_STREQ(line, "ab");
  EXPECT_STREQ(next, "cd");
  next = stdGetLine(next, line, 8);
  ASSERT_NE(next, nullptr);
  EXPECT_STREQ(line, "cd");
  EXPECT_EQ(*next, 0);
  EXPECT_EQ(stdGetLine(next, line, 8), nullptr);
  char four[] = "abcd\n";
  EXPECT_EQ(stdGetLine(four, line, 4), nullptr);
}

TEST(KernelText, HexDigits) {
  EXPECT_EQ(hexcar(11), 'b');
  EXPECT_EQ(hexcar(9), '9');
  EXPECT_EQ(carhex('B'), 11);
  EXPECT_EQ(carhex('g'), 0);
}

}  // namespace
