// The number conversions: prefixes, signs, whole-text results and the float exponent rule.
#include "compiler/numbers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// whole is the expected return value; value is checked even when whole is false, since the
// conversions store what they read up to the first unfit character.
struct IntCase {
  const char* text;
  bool whole;
  int32_t value;
};

TEST(Numbers, A2iReadsPrefixesAndSigns) {
  const IntCase rows[] = {
      {"42", true, 42},       {"-42", true, -42},      {"+7", true, 7},         {"0x1F", true, 31},
      {"-0x10", true, -16},   {"0b101", true, 5},      {"0o17", true, 15},      {"0B11", true, 3},
      {"12ab", false, 12},    {"0x", true, 0},         {"", false, 0},          {"4294967297", true, 1},
      {"0b102", false, 2},
  };
  for (const IntCase& r : rows) {
    // No row expects 99, so a conversion that returned without storing a value would fail here,
    // the empty text included.
    int32_t v = 99;
    EXPECT_EQ(a2i(r.text, &v), r.whole) << r.text;
    EXPECT_EQ(v, r.value) << r.text;
  }
  int32_t v = 5;
  EXPECT_FALSE(a2i(nullptr, &v));
  EXPECT_EQ(v, 0);
}

TEST(Numbers, A2i10AndH2iTakeNoPrefix) {
  int32_t v;
  // Without prefixes the reading stops at the x, so only the leading 0 is taken.
  EXPECT_FALSE(a2i10("0x10", &v));
  EXPECT_EQ(v, 0);
  EXPECT_TRUE(a2i10("-123", &v));
  EXPECT_EQ(v, -123);
  EXPECT_TRUE(h2i("ffFF", &v));
  EXPECT_EQ(v, 0xffff);
  EXPECT_FALSE(h2i("-1", &v));
  EXPECT_EQ(v, 0);
  EXPECT_TRUE(h2i("ffffffff", &v));
  EXPECT_EQ(v, -1);
}

// Either a point or a comma starts the fraction, and an exponent counts only after it and only on
// a nonzero value; the false rows with an e show both conditions.
TEST(Numbers, A2fReadsFractionsAndExponentsAfterAPoint) {
  struct Row {
    const char* text;
    bool whole;
    float value;
  } rows[] = {
      {"1.5", true, 1.5f},     {"-2,25", true, -2.25f},  {"1.5e3", true, 1500.0f}, {"1.5e-1", true, 0.15f},
      {"1.5E+2", true, 150.0f}, {"1.e", true, 1.0f},      {"12e3", false, 12.0f},   {"0.0e5", false, 0.0f},
      {"7", true, 7.0f},       {"x", false, 0.0f},
  };
  for (const Row& r : rows) {
    float v = 99;
    EXPECT_EQ(a2f(r.text, &v), r.whole) << r.text;
    EXPECT_FLOAT_EQ(v, r.value) << r.text;
  }
}

TEST(Numbers, BackToText) {
  char buffer[NUMBER_TEXT_SIZE];
  i2a(-17, buffer);
  EXPECT_STREQ(buffer, "-17");
  EXPECT_EQ(i2h(-1, buffer), 8);
  EXPECT_STREQ(buffer, "ffffffff");
  f2a(1.5f, buffer);
  EXPECT_STREQ(buffer, "1.500000");
  // Close to the largest float, this gives nearly the longest text; the result is still 1 because
  // f2a does not return a length.
  EXPECT_EQ(f2a(-3.4e38f, buffer), 1);
  EXPECT_LT(std::strlen(buffer), sizeof buffer);
}

TEST(Numbers, IntegerTextIsThatOfPrintf) {
  // Every digit count, on both sides of each power of ten, and the ends of the range.
  std::vector<int32_t> values = {0, 12345, -987654, 2147483647, -2147483647 - 1};
  // p is 64 bits wide because the last step takes it to 10^10, beyond int32_t, before the loop
  // ends.
  for (int64_t p = 10; p <= 1000000000; p *= 10) {
    // Around 100 this gives 99, 100 and 101, where the digit count changes.
    for (int64_t v : {p - 1, p, p + 1}) {
      values.push_back(static_cast<int32_t>(v));
      values.push_back(static_cast<int32_t>(-v));
    }
  }
  for (int32_t v : values) {
    char buffer[NUMBER_TEXT_SIZE], expected[NUMBER_TEXT_SIZE];
    std::snprintf(expected, sizeof expected, "%d", v);
    EXPECT_EQ(i2a(v, buffer), static_cast<int>(std::strlen(expected)));
    EXPECT_STREQ(buffer, expected);
  }
}

TEST(Numbers, CharacterClasses) {
  EXPECT_TRUE(isDigit('f', 16));
  EXPECT_FALSE(isDigit('8', 8));
  EXPECT_FALSE(isDigit('a', 10));
  EXPECT_TRUE(isBaseSpecifier('X'));
  EXPECT_FALSE(isBaseSpecifier('d'));
  int specials = 0;
  // Starts at 0 so that a NUL wrongly matched by strchr would raise the count to 24.
  for (int c = 0; c < 256; c++) specials += isSpecial(c);
  EXPECT_EQ(specials, 23);
}

}  // namespace
