// Tests of the 128-bit big-number routines: the edge cases of the arithmetic and conversions, and
// the modular routines and primes checked against python3's own integers.
#include "base/bignum.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct N {
  short l[CR_LIMBS];
};

N num(const std::string& dec) {
  N n;
  EXPECT_EQ(CRfromDec(dec.c_str(), n.l), 0) << dec;
  return n;
}

std::string dec(const N& n) {
  char text[CR_DEC_TEXT];
  CRtoDec(n.l, text);
  return text;
}

std::string hex(const N& n) {
  char text[CR_HEX_TEXT];
  CRtoAsc(text, n.l);
  return text;
}

const std::string MAX = "170141183460469231731687303715884105727";   // 2^127 - 1
const std::string MIN = "-170141183460469231731687303715884105728";  // -2^127

using Binary = void (*)(const short*, const short*, short*);

struct BinaryCase {
  const char* name;
  Binary op;
  std::string a, b, expected;
};

TEST(BigNumArithmetic, BinaryOperationsWrapAndTruncate) {
  const BinaryCase cases[] = {
      {"add", CRadd, MAX, "1", MIN},
      {"add", CRadd, "-5", "3", "-2"},
      {"sub", CRsub, MIN, "1", MAX},
      {"mul", CRmul, "18446744073709551616", "18446744073709551616", "0"},
      {"mul", CRmul, "-3", "5", "-15"},
      {"mul", CRmul, "-3", "-5", "15"},
      {"mul", CRmul, "12345678901234567", "98765432109876543", "1219326311370217861743636654061881"},
      {"modn", CRmodn, "100", "7", "2"},
      {"modn", CRmodn, "7", "100", "7"},
      {"modn", CRmodn, "-100", "7", "5"},
      {"modn", CRmodn, "-98", "7", "7"},
      {"modn", CRmodn, "0", "7", "0"},
      {"modn", CRmodn, "12345678901234567890", "1000003", "974966"},
      {"modn", CRmodn, "32768", "3", "2"},
      {"modn", CRmodn, MIN, "3", "1"},
      {"modn", CRmodn, "100", "0", "0"},
      {"modn", CRmodn, "100", "-7", "0"},
      {"pgcd", CRpgcd, "0", "12", "12"},
      {"pgcd", CRpgcd, "84", "36", "12"},
      {"pgcd", CRpgcd, "3", "-6", "3"},
      {"inv", CRinv, "3", "7", "5"},
      {"inv", CRinv, "-3", "7", "5"},
      {"inv", CRinv, "3", "0", "1"},
      {"xor", CRxor, "12", "10", "6"},
  };
  for (const BinaryCase& c : cases) {
    N a = num(c.a), b = num(c.b), out;
    c.op(a.l, b.l, out.l);
    EXPECT_EQ(dec(out), c.expected) << c.name << "(" << c.a << ", " << c.b << ")";
    EXPECT_EQ(dec(a), c.a) << "first operand changed";
    EXPECT_EQ(dec(b), c.b) << "second operand changed";
  }
}

TEST(BigNumArithmetic, SameBufferAsInputAndOutput) {
  N a = num("-3");
  CRmul(a.l, a.l, a.l);
  EXPECT_EQ(dec(a), "9");
  N x = num("-98"), m = num("7");
  CRmodn(x.l, m.l, x.l);
  EXPECT_EQ(dec(x), "7");
  N y = num("10");
  CRmuln(y.l, y.l, m.l, y.l);
  EXPECT_EQ(dec(y), "2");
}

TEST(BigNumArithmetic, NegationAndShifts) {
  N out;
  N min = num(MIN);
  CRneg(min.l, out.l);
  EXPECT_EQ(dec(out), MIN);
  N minusTwo = num("-2");
  CRsar(minusTwo.l, out.l);
  EXPECT_EQ(dec(out), "-1");
  CRshr(minusTwo.l, out.l);
  EXPECT_EQ(dec(out), MAX);
  N max = num(MAX);
  CRshl(max.l, out.l);
  EXPECT_EQ(dec(out), "-2");
}

TEST(BigNumArithmetic, DivisionTruncatesTowardZero) {
  const struct {
    std::string a, b, q;
  } cases[] = {{"100", "7", "14"},   {"-100", "7", "-14"}, {"100", "-7", "-14"}, {"-100", "-7", "14"},
               {"7", "100", "0"},    {"-7", "2", "-3"},    {"7", "-2", "-3"},    {MAX, "1", MAX},
               {MIN, "1", MIN},      {MIN, "-1", MIN},     {MIN, MIN, "1"},      {MAX, MIN, "0"}};
  for (const auto& c : cases) {
    N a = num(c.a), b = num(c.b), q;
    ASSERT_EQ(CRdiv(a.l, b.l, q.l), 0);
    EXPECT_EQ(dec(q), c.q) << c.a << " / " << c.b;
  }
  N a = num("5"), zero = num("0"), q = num("42");
  EXPECT_EQ(CRdiv(a.l, zero.l, q.l), 1);
  EXPECT_EQ(dec(q), "42");
}

TEST(BigNumArithmetic, Comparisons) {
  N minusOne = num("-1"), one = num("1"), zero = num("0"), max = num(MAX), min = num(MIN);
  EXPECT_EQ(CRcmp(minusOne.l, one.l), -1);
  EXPECT_EQ(CRcmp(one.l, minusOne.l), 1);
  EXPECT_EQ(CRcmp(one.l, one.l), 0);
  EXPECT_EQ(CRcmp(min.l, max.l), -1);
  EXPECT_EQ(CRgu(one.l, minusOne.l), 1);
  EXPECT_EQ(CRgu(minusOne.l, one.l), 0);
  EXPECT_EQ(CRe(max.l, max.l), 1);
  // CRg and CRl look at the sign of the wrapped difference, which differs from the order here.
  EXPECT_EQ(CRg(max.l, minusOne.l), 0);
  EXPECT_EQ(CRl(minusOne.l, max.l), 0);
  EXPECT_EQ(CRg(one.l, zero.l), 1);
  EXPECT_EQ(CRl(zero.l, one.l), 1);
  EXPECT_EQ(CRisone(one.l), 1);
  EXPECT_EQ(CRisminusone(minusOne.l), 1);
  EXPECT_EQ(CRnotnull(zero.l), 0);
  EXPECT_EQ(CRpositif(zero.l), 1);
  EXPECT_EQ(CRpositif(minusOne.l), 0);
  EXPECT_EQ(CRestpair(zero.l), 1);
  EXPECT_EQ(CRestpair(minusOne.l), 0);
}

TEST(BigNumConversions, IntegersAndText) {
  N n;
  CRfromInt(-1, n.l);
  EXPECT_EQ(dec(n), "4294967295");
  EXPECT_EQ(CRtoInt(n.l), -1);
  EXPECT_EQ(dec(num("0")), "0");
  EXPECT_EQ(dec(num("-1")), "-1");
  EXPECT_EQ(dec(num(MIN)), MIN);
  EXPECT_EQ(dec(num("")), "0");
  EXPECT_EQ(dec(num("-")), "0");
  EXPECT_EQ(CRfromDec("12x4", n.l), 1);
  EXPECT_EQ(dec(n), "12");
  EXPECT_EQ(CRfromDec("1-2", n.l), 1);
  EXPECT_EQ(dec(num("340282366920938463463374607431768211457")), "1");  // 2^128 + 1 wraps

  EXPECT_EQ(hex(num("-1")), std::string(32, 'f'));
  EXPECT_EQ(hex(num("0")), "0");
  EXPECT_EQ(hex(num("3054")), "bee");
  char text[CR_HEX_TEXT];
  N big = num(MIN);
  EXPECT_EQ(CRtoAsc(text, big.l), text + 32);
  EXPECT_EQ(CRfromAsc(std::string(32, 'f').c_str(), n.l), 0);
  EXPECT_EQ(dec(n), "-1");
  EXPECT_EQ(CRfromAsc("BeE", n.l), 0);
  EXPECT_EQ(dec(n), "3054");
  EXPECT_EQ(CRfromAsc("", n.l), 0);
  EXPECT_EQ(dec(n), "0");
  EXPECT_EQ(CRfromAsc(std::string(33, '1').c_str(), n.l), -1);
  EXPECT_EQ(CRfromAsc("1g", n.l), -1);
}

TEST(BigNumConversions, RawBytes) {
  N n;
  CRfromString("\x01\x02\x03\x04", n.l, 3);
  EXPECT_EQ(dec(n), std::to_string(0x030201));
  CRfromString("01234567890123456", n.l, 17);
  EXPECT_EQ(dec(n), "0");
  CRfromString("abc", n.l, 0);
  EXPECT_EQ(dec(n), "0");

  char bytes[CR_BYTES + 1];
  int length = -1;
  N v = num(std::to_string(0x0a0b0c));
  CRtoString(bytes, v.l, &length);
  EXPECT_EQ(length, 3);
  EXPECT_EQ(std::string(bytes, 4), std::string("\x0c\x0b\x0a\0", 4));
  N zero = num("0");
  CRtoString(bytes, zero.l, &length);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(bytes[0], 0);
  N minusOne = num("-1");
  CRtoStringn(bytes, minusOne.l, 2);
  EXPECT_EQ(std::string(bytes, 3), std::string("\xff\xff\0", 3));
  CRtoStringn(bytes, minusOne.l, 40);
  EXPECT_EQ(bytes[CR_BYTES], 0);
}

TEST(BigNumPrimes, FixedSmallCases) {
  N out;
  EXPECT_EQ(CRfindPrimal(out.l, 1), 0);
  EXPECT_EQ(dec(out), "1");
  EXPECT_EQ(CRfindPrimal(out.l, 2), 0);
  EXPECT_EQ(dec(out), "3");
  EXPECT_EQ(CRfindPrimal(out.l, 3), 0);
  EXPECT_EQ(dec(out), "5");
  EXPECT_EQ(CRfindPrimal(out.l, 0), 1);
  EXPECT_EQ(CRfindPrimal(out.l, 128), 1);
  for (const char* n : {"0", "1", "-7", "2", "100"}) EXPECT_EQ(CRmillerRabin(num(n).l), 0) << n;

  N e = num("0"), a = num("123"), m = num("1000");
  CRexpn(a.l, e.l, m.l, out.l);
  EXPECT_EQ(dec(out), "1");

  for (int bits = 2; bits <= 127; bits += 25) {
    CRrandPrimal(out.l, bits);
    EXPECT_EQ(out.l[0] & 1, 1);
    N high = num("1");
    for (int i = 1; i < bits; i++) CRshl(high.l, high.l);
    EXPECT_EQ(CRgu(out.l, high.l), 1) << bits;
    CRshl(high.l, high.l);
    if (bits < 127) {
      EXPECT_EQ(CRcmp(out.l, high.l), -1) << bits;
    }
  }
  CRrandPrimal(out.l, 128);
  EXPECT_EQ(dec(out), "0");
  N limit = num("85070591730234615865843651857942052864");  // 2^126
  for (int i = 0; i < 100; i++) {
    CRrand(out.l);
    ASSERT_EQ(CRpositif(out.l), 1);
    ASSERT_EQ(CRcmp(out.l, limit.l), -1);
  }
}

// python3 answers one line per request: "E a e m" pow(a, e mod 2^128, m), "M a b m" a*b mod m,
// "I a m" the inverse of a mod m or 0, "P n" 1 for a probable prime.
const char* PYTHON_CHECK = R"(
import sys, random
def prime(n):
    if n < 2: return 0
    for p in (2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37):
        if n % p == 0: return 1 if n == p else 0
    d, s = n - 1, 0
    while d % 2 == 0: d, s = d // 2, s + 1
    for _ in range(40):
        x = pow(random.randrange(2, n - 1), d, n)
        if x in (1, n - 1): continue
        for _ in range(s - 1):
            x = x * x % n
            if x == n - 1: break
        else: return 0
    return 1
for line in sys.stdin:
    f = line.split()
    v = [int(x, 0) for x in f[1:]]
    if f[0] == 'E': r = pow(v[0], v[1] % 2**128, v[2])
    elif f[0] == 'M': r = v[0] * v[1] % v[2]
    elif f[0] == 'I': r = pow(v[0], -1, v[1]) if __import__('math').gcd(v[0], v[1]) == 1 else 0
    else: r = prime(v[0])
    print(r)
)";

std::vector<std::string> askPython(const std::string& requests) {
  char path[] = "/tmp/bignum_test_XXXXXX";
  int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, requests.data(), requests.size()), static_cast<ssize_t>(requests.size()));
  close(fd);
  std::string command = "python3 -c \"$ZELM_PY\" < " + std::string(path);
  setenv("ZELM_PY", PYTHON_CHECK, 1);
  std::vector<std::string> lines;
  FILE* p = popen(command.c_str(), "r");
  EXPECT_NE(p, nullptr);
  if (p) {
    char line[128];
    while (fgets(line, sizeof line, p)) {
      std::string s(line);
      if (!s.empty() && s.back() == '\n') s.pop_back();
      lines.push_back(s);
    }
    EXPECT_EQ(pclose(p), 0);
  }
  unlink(path);
  return lines;
}

class Random128 {
 public:
  // A number of a random bit length up to `maxBits`, so that small and large values both occur.
  N below(int maxBits, bool maySign) {
    int bits = std::uniform_int_distribution<int>(1, maxBits)(gen_);
    N n;
    uint64_t lo = gen_(), hi = gen_();
    if (bits < 64) lo &= (uint64_t{1} << bits) - 1;
    if (bits <= 64) hi = 0;
    else if (bits < 128) hi &= (uint64_t{1} << (bits - 64)) - 1;
    for (int i = 0; i < 4; i++) n.l[i] = static_cast<short>(lo >> (16 * i));
    for (int i = 0; i < 4; i++) n.l[4 + i] = static_cast<short>(hi >> (16 * i));
    if (maySign && (gen_() & 1)) CRneg(n.l, n.l);
    return n;
  }
  N modulus() {
    N m = below(126, false), two = num("2");
    if (CRcmp(m.l, two.l) < 0) CRadd(m.l, two.l, m.l);
    return m;
  }

 private:
  std::mt19937_64 gen_{20261221};
};

TEST(BigNumAgainstPython, ModularArithmeticAndPrimality) {
  Random128 rnd;
  std::ostringstream requests;
  std::vector<std::string> ours;
  for (int i = 0; i < 300; i++) {
    N a = rnd.below(128, true), e = rnd.below(128, true), m = rnd.modulus(), out;
    CRexpn(a.l, e.l, m.l, out.l);
    requests << "E " << dec(a) << " 0x" << hex(e) << " " << dec(m) << "\n";
    ours.push_back(dec(out));
    N b = rnd.below(128, true);
    CRmuln(a.l, b.l, m.l, out.l);
    requests << "M " << dec(a) << " " << dec(b) << " " << dec(m) << "\n";
    ours.push_back(dec(out));
    N x = rnd.below(126, false);
    CRinv(x.l, m.l, out.l);
    CRmodn(out.l, m.l, out.l);  // a coefficient equal to m is the inverse 0's twin
    N g;
    CRpgcd(x.l, m.l, g.l);
    requests << "I " << dec(x) << " " << dec(m) << "\n";
    ours.push_back(CRisone(g.l) ? (CRe(out.l, m.l) ? "0" : dec(out)) : "0");
  }
  // Odd candidates of every size, the primes CRfindPrimal returns, and known pseudoprimes.
  std::vector<N> candidates;
  for (int i = 0; i < 300; i++) {
    N n = rnd.below(126, false);
    n.l[0] |= 1;
    candidates.push_back(n);
  }
  for (int bits = 2; bits <= 127; bits += 5) {
    N p;
    ASSERT_EQ(CRfindPrimal(p.l, bits), 0);
    candidates.push_back(p);
    N three = num("3"), r, pm1, one = num("1");
    CRsub(p.l, one.l, pm1.l);
    CRmodn(pm1.l, three.l, r.l);
    EXPECT_NE(dec(r), "0") << "p = 1 mod 3 for " << dec(p);
  }
  for (const char* n : {"561", "2047", "3215031751", "3825123056546413051", "318665857834031151167461"})
    candidates.push_back(num(n));
  for (const N& n : candidates) {
    int passed = 0;
    while (passed < 16 && CRmillerRabin(n.l)) passed++;
    requests << "P " << dec(n) << "\n";
    ours.push_back(passed == 16 ? "1" : "0");
  }
  std::vector<std::string> theirs = askPython(requests.str());
  ASSERT_EQ(theirs.size(), ours.size()) << "python3 did not answer every request";
  std::istringstream asked(requests.str());
  std::string request;
  for (size_t i = 0; i < ours.size(); i++) {
    std::getline(asked, request);
    EXPECT_EQ(ours[i], theirs[i]) << request;
  }
}

}  // namespace
