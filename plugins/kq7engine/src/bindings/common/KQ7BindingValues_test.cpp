// The binding packages' float and flag rules, value word by value word.
#include "KQ7BindingValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const float NaN = std::numeric_limits<float>::quiet_NaN();

// The fallback of 7 beside NaN and zero words shows that it stands in for NIL alone: those words
// must read as 0, not 7.
TEST(BindingValuesTest, FloatArgumentsReadNanAndBothZerosAsPlusZeroAndNilAsTheDefault) {
  const struct {
    int32_t word;
    float fallback, read;
  } cases[] = {
      {NIL, 7.0f, 7.0f},           {FTOO(NaN), 7.0f, 0.0f},       {FTOO(-0.0f), 7.0f, 0.0f},
      {FTOO(0.0f), 7.0f, 0.0f},    {ITOO(0), 7.0f, 0.0f},         {FTOO(1.5f), 7.0f, 1.5f},
      {FTOO(-2.25f), 0.0f, -2.25f}, {FTOO(INFINITY), 0.0f, INFINITY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    const float read = KQ7::readFloat(c.word, c.fallback);
    EXPECT_EQ(read, c.read);
    // EXPECT_EQ takes -0.0 and 0.0 as equal, so the sign of a zero needs this separate check.
    EXPECT_FALSE(std::signbit(read) && read == 0.0f);
  }
}

TEST(BindingValuesTest, FloatAnswersWriteZeroAsTheIntegerAndNanAsNil) {
  EXPECT_EQ(KQ7::floatAnswer(0.0f), ITOO(0));
  EXPECT_EQ(KQ7::floatAnswer(-0.0f), ITOO(0));
  EXPECT_EQ(KQ7::floatAnswer(NaN), NIL);
  // One third has its lowest bit set as a float, and the word clears it, so the value comes back
  // slightly smaller and is compared with a tolerance.
  const int32_t word = KQ7::floatAnswer(1.0f / 3.0f);
  EXPECT_EQ(word & 1, 0);
  EXPECT_NEAR(OTOF(word), 1.0f / 3.0f, 1e-6f);
  // -4.0 has that bit clear already and must come back exactly.
  EXPECT_EQ(OTOF(KQ7::floatAnswer(-4.0f)), -4.0f);
}

TEST(BindingValuesTest, TheThreeFlagRules) {
  const struct {
    int32_t word;
    bool one, nonZero, positive;
  } cases[] = {
      {NIL, false, false, false},      {ITOO(0), false, false, false}, {ITOO(1), true, true, true},
      {ITOO(2), false, true, true},    {ITOO(-1), false, true, false}, {ITOO(-5), false, true, false},
  };
  // The words 2 and -1 tell the rules apart: 2 fails only flagIsOne, and -1 passes only
  // flagNonZero.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(KQ7::flagIsOne(c.word), c.one);
    EXPECT_EQ(KQ7::flagNonZero(c.word), c.nonZero);
    EXPECT_EQ(KQ7::flagPositive(c.word), c.positive);
  }
  EXPECT_EQ(KQ7::flagAnswer(true), ITOO(1));
  EXPECT_EQ(KQ7::flagAnswer(false), ITOO(0));
}

TEST(BindingValuesTest, IntegerArgumentsReadNilAsMinusOneUnlessADefaultIsGiven) {
  EXPECT_EQ(KQ7::intArg(NIL), -1);
  EXPECT_EQ(KQ7::intArg(NIL, 0), 0);
  EXPECT_EQ(KQ7::intArg(ITOO(3)), 3);
  // A given negative number must come through as itself, not be taken for a missing argument and
  // replaced by the default 0.
  EXPECT_EQ(KQ7::intArg(ITOO(-7), 0), -7);
  EXPECT_EQ(KQ7::intArg(ITOO(0)), 0);
}

}  // namespace
