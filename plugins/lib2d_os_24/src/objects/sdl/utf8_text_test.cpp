// Reading the first character of SDL's text input, and making script texts UTF-8 for SDL.
#include "utf8_text.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf8TextTest, TheFirstCharacterOfAText) {
  const struct {
    const char* text;
    uint32_t code;
  } rows[] = {
      {"", 0xFFFFFFFFu},          {"a", 'a'},                    {"abc", 'a'},
      {"\xC3\xA9", 0xE9},         {"\xE2\x82\xAC", 0x20AC},      {"\xF0\x9F\x98\x80", 0x1F600},
      {"\xC3", 0xFFFFFFFFu},      {"\xE2\x82", 0xFFFFFFFFu},     {"\xF0\x9F\x98", 0xFFFFFFFFu},
      {"\x80", 0xFFFFFFFFu},      {"\xFF", 0xFFFFFFFFu},         {"\xC3" "a", 0xFFFFFFFFu},
      {"\xC0\x80", 0},            {"\xE0\x80\xAF", 0x2F},  // overlong forms are read as they come
  };
  for (const auto& row : rows) EXPECT_EQ(utf8ToCodepoint(row.text), row.code) << row.text;
  EXPECT_EQ(utf8ToCodepoint(nullptr), 0xFFFFFFFFu);
}

TEST(Utf8TextTest, ValidUtf8PassesAndAnythingElseIsReadAsLatin1) {
  EXPECT_EQ(textForSdl(""), "");
  EXPECT_EQ(textForSdl("plain"), "plain");
  EXPECT_EQ(textForSdl("\xC3\xA9t\xC3\xA9"), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(textForSdl("\xE9t\xE9"), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(textForSdl("\xE9"), "\xC3\xA9");
  EXPECT_EQ(textForSdl("\xFF"), "\xC3\xBF");
  // Overlong and surrogate forms are no UTF-8: each byte is a Latin-1 character.
  EXPECT_EQ(textForSdl("\xC0\xAF"), "\xC3\x80\xC2\xAF");
  EXPECT_EQ(textForSdl("\xED\xA0\x80"), "\xC3\xAD\xC2\xA0\xC2\x80");
}

}  // namespace
