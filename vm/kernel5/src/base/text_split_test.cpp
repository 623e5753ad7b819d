// The configuration's word splitter and the echo mask's hexadecimal reader.
#include "base/text_split.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

static std::vector<std::string> split(std::string text, int capacity = 16) {
  std::vector<char*> words(static_cast<size_t>(capacity));
  text.push_back(0);
  int n = strCutting(&text[0], words.data(), capacity);
  std::vector<std::string> out;
  for (int i = 0; i < n; i++) out.emplace_back(words[static_cast<size_t>(i)]);
  return out;
}

TEST(StrCutting, SeparatorsAndEscapes) {
  using V = std::vector<std::string>;
  const struct {
    const char* text;
    V words;
  } cases[] = {
      {"", V{}},
      {"   \r\n ", V{}},
      {"port 1200", V{"port", "1200"}},
      {"  cache  ./cache\r\n", V{"cache", "./cache"}},
      {"port\t1200", V{"port\t1200"}},
      {"a\vb\fc d", V{"a\vb\fc", "d"}},
      {"dir my\\ folder", V{"dir", "my folder"}},
      {"x a\\nb", V{"x", "a\nb"}},
      {"x \\65\\066\\0677", V{"x", "ABC7"}},
      {"x \\300", V{"x", ","}},
      {"x \\q\\\\", V{"x", "q\\"}},
      {"x tail\\", V{"x", "tail"}},
  };
  for (const auto& c : cases) EXPECT_EQ(split(c.text), c.words) << c.text;
}

TEST(StrCutting, ZeroEscapeEndsTheWordText) {
  EXPECT_EQ(split("k ab\\zcd e"), (std::vector<std::string>{"k", "ab", "e"}));
}

TEST(StrCutting, StopsAtCapacity) {
  EXPECT_EQ(split("a b c d", 2), (std::vector<std::string>{"a", "b"}));
}

TEST(Myhtoi, PlainHexDigitsOnly) {
  const struct {
    const char* text;
    int value;
  } cases[] = {{"10", 16}, {"0x10", 0}, {"ff", 255}, {"FFFFFFFF", -1}, {"1g2", 1}, {"", 0}, {"-1", 0}, {" 1", 0}};
  for (const auto& c : cases) EXPECT_EQ(myhtoi(c.text), c.value) << c.text;
  EXPECT_EQ(myhtoi(nullptr), 0);
}
