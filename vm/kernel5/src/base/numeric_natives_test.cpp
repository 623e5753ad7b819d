// Tests of the numeric natives: integer texts, float words, rounding texts and the generator.
#include <cmath>
#include <cstring>

#include "base/native_test_support.h"
#include "base/zelm_natives.h"
#include "native_index.h"

namespace {

class NumericNatives : public NativeTest {
 protected:
  std::string text1(NativeFunction f, float x) {
    pushFloat(x);
    return str(call(f, 1));
  }
  int32_t float1(NativeFunction f, float x) {
    pushFloat(x);
    return call(f, 1);
  }
  int32_t float2(NativeFunction f, float x, float y) {
    pushFloat(x);
    pushFloat(y);
    return call(f, 2);
  }
};

TEST_F(NumericNatives, IntegerTexts) {
  pushInt(-1);
  EXPECT_EQ(str(call(MBitoh, 1)), "ffffffff");
  pushInt(-5);
  EXPECT_EQ(str(call(MBitoa, 1)), "-5");
  struct {
    NativeFunction f;
    const char* text;
    int32_t value;
  } cases[] = {{MBhtoi, "0x1F", 31}, {MBhtoi, "1f", 31}, {MBhtoi, "12g4", 18}, {MBhtoi, "0X", 0},
               {MBatoi, "-42abc", -42}, {MBatoi, "abc", 0},  {MBatoi, "+7", 7}};
  for (const auto& c : cases) {
    pushStr(c.text);
    EXPECT_EQ(OTOI(call(c.f, 1)), c.value) << c.text;
  }
  pushNil();
  EXPECT_EQ(call(MBatoi, 1), NIL);
}

TEST_F(NumericNatives, AtofReadsCommaFractionsAndNilFails) {
  pushStr("2,5");
  EXPECT_EQ(call(MBatof, 1), FTOO(2.5f));
  pushStr("-1.5e2x");
  EXPECT_EQ(call(MBatof, 1), FTOO(-150.0f));
  // As in number literals, an exponent counts only after a decimal point.
  pushStr("12e3");
  EXPECT_EQ(call(MBatof, 1), FTOO(12.0f));
  pushNil();
  EXPECT_EQ(call(MBatof, 1), NIL);
}

TEST_F(NumericNatives, IntegerHelpers) {
  pushInt(3);
  pushInt(-4);
  EXPECT_EQ(OTOI(call(MBmax, 2)), 3);
  pushInt(3);
  pushInt(-4);
  EXPECT_EQ(OTOI(call(MBmin, 2)), -4);
  pushNil();
  pushInt(1);
  EXPECT_EQ(call(MBmax, 2), NIL);
  pushInt(-7);
  EXPECT_EQ(OTOI(call(MBabs, 1)), 7);
  pushWord(static_cast<int32_t>(0x80000000u));
  EXPECT_EQ(bits(call(MBabs, 1)), 0x80000000u);
}

TEST_F(NumericNatives, RoundHalfAwayFromZero) {
  pushFloat(2.5f);
  pushInt(0);
  EXPECT_EQ(call(MBround, 2), FTOO(3.0f));
  pushFloat(-2.5f);
  pushInt(0);
  EXPECT_EQ(call(MBround, 2), FTOO(-3.0f));
  pushFloat(1.23456789f);
  pushInt(6);
  EXPECT_EQ(call(MBround, 2), FTOO(1.23456789f));
  pushFloat(1234.0f);
  pushInt(-2);
  EXPECT_EQ(call(MBround, 2), FTOO(1200.0f));
  pushFloat(0.125f);  // exact in a float word
  pushNil();          // NIL decimals count as 0
  EXPECT_EQ(call(MBround, 2), 0);
  pushNil();
  pushInt(2);
  EXPECT_EQ(call(MBround, 2), NIL);
}

TEST_F(NumericNatives, FixedDecimalTexts) {
  EXPECT_EQ(text1(MBftoa, 0.0f), "0.000000");
  EXPECT_EQ(text1(MBftoa1d, 0.0f), "0.0");
  EXPECT_EQ(text1(MBftoa3d, 1.0f), "1.000");
  EXPECT_EQ(text1(MBftoa2d, 2.375f), "2.38");  // exact in a float word: a true half rounds up
  EXPECT_EQ(text1(MBftoa2d, -0.125f), "-0.13");
  // 2.345 loses its lowest bit in a float word (2.3449998), which rounds down.
  EXPECT_EQ(text1(MBftoa2d, 2.345f), "2.34");
  EXPECT_EQ(text1(MBftoa5d, 1.5f), "1.50000");
  // A scaled value beyond 2^31 comes out through the 32-bit integer as its smallest value.
  EXPECT_EQ(text1(MBftoa1d, 1e9f), "-214748368.0");  // -2147483648 / 10 as a float
  pushNil();
  EXPECT_EQ(call(MBftoa2d, 1), NIL);
}

TEST_F(NumericNatives, FloatWordRules) {
  EXPECT_EQ(float1(MBsqrt, -1.0f), NIL);
  EXPECT_EQ(bits(float1(MBlog, 0.0f)), bits(FTOO(-INFINITY)));
  EXPECT_EQ(float1(MBlog, -1.0f), NIL);
  EXPECT_EQ(float1(MBexp, 0.0f), FTOO(1.0f));
  EXPECT_EQ(float1(MBcos, 0.0f), FTOO(1.0f));
  EXPECT_EQ(bits(float1(MBacos, 0.0f)), 0x3FC90FDAu);
  EXPECT_EQ(float1(MBsin, 0.0f), 0);
  EXPECT_EQ(float1(MBabsf, -2.0f), FTOO(2.0f));
  EXPECT_EQ(float1(MBsqr, -3.0f), FTOO(9.0f));
  EXPECT_EQ(float2(MBpow, 0.0f, 0.0f), FTOO(1.0f));
  EXPECT_EQ(float2(MBpow, 2.0f, 10.0f), FTOO(1024.0f));
  EXPECT_EQ(float2(MBrootn, 27.0f, 3.0f), FTOO(powf(27.0f, 1.0f / 3.0f)));
  EXPECT_EQ(float2(MBatan2, 0.0f, 1.0f), FTOO(atan2f(1.0f, 0.0f)));
  EXPECT_EQ(float2(MBatan2, 0.0f, 0.0f), 0);
  EXPECT_EQ(float2(MBmaxf, -1.0f, 0.0f), 0);
  EXPECT_EQ(float2(MBminf, -1.0f, 0.0f), FTOO(-1.0f));
  EXPECT_EQ(float2(MBmodf, 7.0f, 2.0f), FTOO(1.0f));
  EXPECT_EQ(float2(MBmodf, 7.0f, 0.0f), NIL);
  // A NaN word counts as 0.
  pushWord(FTOO(NAN));
  EXPECT_EQ(call(MBcos, 1), FTOO(1.0f));
  pushNil();
  pushFloat(1.0f);
  EXPECT_EQ(call(MBpow, 2), NIL);
  EXPECT_EQ(call(MBPIf, 0), static_cast<int32_t>(0x40490FDCu));
  EXPECT_EQ(call(MBEf, 0), static_cast<int32_t>(0x402DF854u));
}

// The interpreter runs the declared computation in place of the native: both answer the same word
// for every argument, NIL, zeros, NaN, infinities and values outside a function's domain included.
TEST_F(NumericNatives, FloatFunctionsAnswerAsTheirNatives) {
  MBdeclareFloatFunctions();
  const NativeFunction natives[] = {MBabsf, MBsqr, MBsqrt, MBexp,  MBlog,  MBlog10,
                                    MBcos,  MBsin, MBtan,  MBacos, MBasin, MBatan};
  const int32_t words[] = {NIL,           0,           FTOO(-0.0f),     FTOO(NAN),       FTOO(INFINITY),
                           FTOO(-INFINITY), FTOO(1.0f), FTOO(-1.0f), FTOO(0.5f), FTOO(-3.25f), FTOO(1e30f),
                           FTOO(1e-30f), FTOO(100.0f), ITOO(7)};
  for (NativeFunction f : natives) {
    WordFunction word = PKwordAt(PKregisterNative(f));
    ASSERT_NE(word, nullptr);
    for (int32_t w : words) {
      pushWord(w);
      EXPECT_EQ(word(w), call(f, 1)) << w;
    }
  }
  // Natives that do more than compute are called.
  EXPECT_EQ(PKwordAt(PKregisterNative(MBpow)), nullptr);
  EXPECT_EQ(PKwordAt(PKregisterNative(MBftoa)), nullptr);
}

// The generator as the package defines it: MT19937 seeded from one word, with the normalisation of
// the first word, drawn through buckets over 1 to 32767.
class ReferenceGenerator {
 public:
  explicit ReferenceGenerator(uint32_t s) {
    x_[0] = s;
    for (uint32_t i = 1; i < 624; i++) x_[i] = 1812433253u * (x_[i - 1] ^ (x_[i - 1] >> 30)) + i;
    uint32_t y = x_[396] ^ x_[623];
    y = (y & 0x80000000u) ? ((y ^ 0x9908B0DFu) << 1) | 1u : y << 1;
    x_[0] = (x_[0] & 0x80000000u) | (y & 0x7FFFFFFFu);
    bool allZero = true;
    for (uint32_t v : x_) allZero = allZero && v == 0;
    if (allZero) x_[0] = 0x80000000u;
    index_ = 624;
  }
  int32_t draw() {
    const uint32_t range = 32766;
    uint32_t bucket = 0xFFFFFFFFu / (range + 1);
    if (0xFFFFFFFFu % (range + 1) == range) bucket++;
    for (;;) {
      uint32_t y = next() / bucket;
      if (y <= range) return static_cast<int32_t>(1 + y);
    }
  }

 private:
  uint32_t next() {
    if (index_ >= 624) {
      for (int i = 0; i < 624; i++) {
        uint32_t y = (x_[i] & 0x80000000u) | (x_[(i + 1) % 624] & 0x7FFFFFFFu);
        x_[i] = x_[(i + 397) % 624] ^ (y >> 1) ^ ((y & 1u) ? 0x9908B0DFu : 0u);
      }
      index_ = 0;
    }
    uint32_t y = x_[index_++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
  }
  uint32_t x_[624];
  int index_;
};

TEST_F(NumericNatives, RandFollowsTheSeededMersenneTwister) {
  for (int32_t seed : {5489, 0, -1, 123456}) {
    pushInt(seed);
    EXPECT_EQ(call(MBsrand, 1), 0);
    ReferenceGenerator reference(static_cast<uint32_t>(seed));
    for (int i = 0; i < 1500; i++) {
      int32_t r = OTOI(call(MBrand, 0));
      ASSERT_EQ(r, reference.draw()) << "seed " << seed << " draw " << i;
      m.pp++;
    }
  }
  // The first MT19937 output for the classic seed 5489 is 3499211612, in bucket 26696.
  pushInt(5489);
  call(MBsrand, 1);
  EXPECT_EQ(OTOI(call(MBrand, 0)), 26697);
  pushNil();
  EXPECT_EQ(call(MBsrand, 1), NIL);
}

}  // namespace
