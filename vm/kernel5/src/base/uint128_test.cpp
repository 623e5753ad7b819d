// The 128-bit class of builds without a 128-bit type computes what the compiler's type computes.
#include "base/uint128.h"

#include <gtest/gtest.h>

#include <random>

namespace {

#ifdef __SIZEOF_INT128__
using Native = unsigned __int128;

U128 asClass(Native v) { return (U128(static_cast<uint64_t>(v >> 64)) << 64) | U128(static_cast<uint64_t>(v)); }
bool same(U128 a, Native b) { return a == asClass(b); }

TEST(U128Test, EveryOperationAgreesWithTheNativeType) {
  std::mt19937_64 rng(7);
  const Native edges[] = {0, 1, 2, ~Native(0), Native(1) << 64, (Native(1) << 64) - 1, Native(1) << 127};
  auto value = [&](int i) -> Native {
    if (i < 7) return edges[i];
    Native v = (Native(rng()) << 64) | rng();
    return i % 3 == 0 ? v >> (rng() % 128) : v;
  };
  for (int i = 0; i < 3000; i++) {
    Native a = value(i % 50 < 7 ? i % 50 : 50), b = value((i / 7) % 50 < 7 ? (i / 7) % 50 : 50);
    U128 x = asClass(a), y = asClass(b);
    int n = static_cast<int>(rng() % 128);
    EXPECT_TRUE(same(x + y, a + b));
    EXPECT_TRUE(same(x - y, a - b));
    EXPECT_TRUE(same(x * y, a * b));
    EXPECT_TRUE(same(-x, -a));
    EXPECT_TRUE(same(~x, ~a));
    EXPECT_TRUE(same(x ^ y, a ^ b));
    EXPECT_TRUE(same(x << n, a << n));
    EXPECT_TRUE(same(x >> n, a >> n));
    if (b != 0) {
      EXPECT_TRUE(same(x / y, a / b));
      EXPECT_TRUE(same(x % y, a % b));
    }
    EXPECT_EQ(x < y, a < b);
    EXPECT_EQ(x >= y, a >= b);
    EXPECT_EQ(static_cast<uint16_t>(x), static_cast<uint16_t>(a));
  }
  EXPECT_TRUE(same(U128(-1), Native(-1)));
  EXPECT_TRUE(same(U128(10u) * 10 + 7u, Native(107)));
}
#endif

TEST(U128Test, SmallValuesBehaveAsIntegers) {
  U128 v = 1;
  v <<= 100;
  EXPECT_EQ((v >> 100), U128(1));
  EXPECT_EQ(U128(1000) / U128(7), U128(142));
  EXPECT_EQ(U128(1000) % U128(7), U128(6));
  EXPECT_TRUE(static_cast<bool>(U128(1) << 127));
  EXPECT_FALSE(static_cast<bool>(U128(0)));
  EXPECT_EQ(U128(0) - U128(1), ~U128(0));
}

}  // namespace
