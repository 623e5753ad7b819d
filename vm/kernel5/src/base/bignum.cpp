// Fixed-width big numbers: the 128-bit arithmetic, modular routines, primes and conversions on
// 16-byte buffers, called by the BigNum package's natives.
#include "base/bignum.h"

#include "base/uint128.h"

#include <sys/time.h>

#include <cstdint>
#include <cstdlib>

namespace {

// Values travel as unsigned 128-bit words in two's complement, so arithmetic wraps instead of
// overflowing, and this top bit alone marks a number as negative.
constexpr u128 SIGN_BIT = static_cast<u128>(1) << 127;
constexpr int MR_ROUNDS = 16;

// Builds the value from the most significant limb down. The cast to uint16_t matters: a negative
// short would otherwise sign-extend and overwrite the limbs already gathered.
u128 load(const short* a) {
  u128 v = 0;
  for (int i = CR_LIMBS - 1; i >= 0; i--) v = (v << 16) | static_cast<uint16_t>(a[i]);
  return v;
}

// The arithmetic and modular wrappers load their operands before calling this, so their output
// buffer may be the same as an input.
void store(u128 v, short* out) {
  for (int i = 0; i < CR_LIMBS; i++) {
    out[i] = static_cast<short>(static_cast<uint16_t>(v));
    v >>= 16;
  }
}

bool negative(u128 v) { return (v & SIGN_BIT) != 0; }
// The lowest value, -2^127, negates to itself, but read as unsigned it is 2^127, which is its
// right magnitude.
u128 magnitude(u128 v) { return negative(v) ? -v : v; }
bool positiveModulus(u128 m) { return m != 0 && !negative(m); }
// Flipping the sign bit turns signed order into unsigned order: -1 becomes 0x7fff...ffff and 0
// becomes 0x8000...0000, so -1 sorts below 0.
int signedCompare(u128 a, u128 b) {
  u128 fa = a ^ SIGN_BIT, fb = b ^ SIGN_BIT;
  return fa < fb ? -1 : (fa > fb ? 1 : 0);
}

// |a| mod m for a >= 0; m - (|a| mod m) for a < 0, so a multiple of m reduces to m when negative.
u128 modn(u128 a, u128 m) {
  if (!positiveModulus(m)) return 0;
  u128 r = magnitude(a) % m;
  // With m = 7, -3 gives 7 - 3 = 4, while -98 gives 7 - 0 = 7, so callers must accept m itself as
  // a result.
  return negative(a) ? m - r : r;
}

// Double-and-add on the reduced operands: every intermediate stays below 2m, and the comparisons
// are unsigned, so that any positive 128-bit modulus works.
u128 muln(u128 a, u128 b, u128 m) {
  if (!positiveModulus(m)) return 0;
  // For 5 * 3 mod 7, acc takes 3, y doubles to 6 and then to 12 - 7 = 5, and acc ends at 3 + 5 - 7
  // = 1. An operand reduced to m itself stays m when doubled and adds nothing to acc.
  u128 x = modn(a, m), y = modn(b, m), acc = 0;
  for (; x != 0; x >>= 1) {
    if (x & 1) {
      acc += y;
      if (acc >= m) acc -= m;
    }
    y <<= 1;
    if (y >= m) y -= m;
  }
  return acc;
}

// Square-and-multiply from the lowest exponent bit, with the exponent read as unsigned. For 3^5
// mod 7, r becomes 3, x goes 3, 2, 4, and r ends at 3 * 4 mod 7 = 5.
u128 expn(u128 a, u128 e, u128 m) {
  u128 x = modn(a, m), r = 1;
  for (; e != 0; e >>= 1) {
    if (e & 1) r = muln(r, x, m);
    x = muln(x, x, m);
  }
  return r;
}

// Divides the magnitudes and then restores the sign, so the quotient truncates toward zero: -100 /
// 7 is -14. The divisor must not be zero; CRdiv tests for it and CRinv stops its loop first.
u128 divide(u128 a, u128 b) {
  u128 q = magnitude(a) / magnitude(b);
  return negative(a) != negative(b) ? -q : q;
}

u128 gcd(u128 a, u128 b) {
  if (a == 0) return b;
  u128 x = a, y = b, result = a;
  // Euclid's loop, where result keeps the last remainder that was not zero. For 12 and 18 the
  // remainders run 12, 6, 0 and the answer is 6.
  while (x != 0) {
    result = x;
    x = modn(y, x);
    y = result;
  }
  return result;
}

u128 draw() {
  u128 v = 0;
  for (int i = 0; i < CR_LIMBS; i++) v |= static_cast<u128>(static_cast<uint16_t>(rand())) << (16 * i);
  // Clearing the two top bits keeps the draw below 2^126, so it can never read as negative.
  return v & ((static_cast<u128>(1) << 126) - 1);
}

u128 randPrimal(int bits) {
  if (bits < 2 || bits > 127) return 0;
  u128 v;
  do v = draw();
  while (v == 0 || v == 1);
  v |= 1;
  // The result is odd and has exactly the requested length, because the top bit is forced and the
  // higher ones are cut. Two bits can only give 3, and three bits give 5 or 7. Nothing here tests
  // for primality.
  u128 top = static_cast<u128>(1) << (bits - 1);
  return (v & (top - 1)) | top;
}

// One Miller-Rabin round with a random base from 1 to n - 1. For n = 13, n - 1 = 3 * 2^2, so d = 3
// and s = 2; base 2 gives 2^3 = 8, and squaring gives 64 mod 13 = 12 = n - 1, a pass.
bool millerRabinTrial(u128 n) {
  if ((n & 1) == 0 || !positiveModulus(n) || n == 1) return false;
  u128 base;
  do base = modn(draw(), n);
  while (base == 0);
  u128 d = n - 1;
  int s = 0;
  while ((d & 1) == 0) {
    d >>= 1;
    s++;
  }
  u128 x = expn(base, d, n);
  if (x == 1 || x == n - 1) return true;
  for (int i = 0; i < s; i++) {
    x = muln(x, x, n);
    // Reaching 1 without first meeting n - 1 exposes a square root of 1 other than 1 and n - 1,
    // which no prime modulus has.
    if (x == 1) return false;
    if (x == n - 1) return true;
  }
  return false;
}

}  // namespace

void CRnul(short* out) { store(0, out); }
void CRcopy(const short* src, short* dst) { store(load(src), dst); }
void CRadd(const short* a, const short* b, short* out) { store(load(a) + load(b), out); }
void CRsub(const short* a, const short* b, short* out) { store(load(a) - load(b), out); }
void CRneg(const short* a, short* out) { store(-load(a), out); }
void CRxor(const short* a, const short* b, short* out) { store(load(a) ^ load(b), out); }
void CRshl(const short* a, short* out) { store(load(a) << 1, out); }
void CRshr(const short* a, short* out) { store(load(a) >> 1, out); }
// Putting the old sign bit back makes this a signed halving, where CRshr shifts in a zero: -4
// becomes -2 here.
void CRsar(const short* a, short* out) { store((load(a) >> 1) | (load(a) & SIGN_BIT), out); }

void CRmul(const short* a, const short* b, short* out) {
  u128 x = load(a), y = load(b);
  u128 p = magnitude(x) * magnitude(y);
  store(negative(x) != negative(y) ? -p : p, out);
}

int CRdiv(const short* a, const short* b, short* out) {
  u128 y = load(b);
  // A zero divisor returns 1 and leaves the output buffer unwritten.
  if (y == 0) return 1;
  store(divide(load(a), y), out);
  return 0;
}

void CRmodn(const short* a, const short* m, short* out) { store(modn(load(a), load(m)), out); }

void CRmuln(const short* a, const short* b, const short* m, short* out) {
  store(muln(load(a), load(b), load(m)), out);
}

void CRexpn(const short* a, const short* e, const short* m, short* out) {
  store(expn(load(a), load(e), load(m)), out);
}

void CRinv(const short* a, const short* m, short* out) {
  u128 mod = load(m);
  // Extended Euclid that tracks only the coefficient of a, keeping oldT * |a| congruent to oldR
  // modulo mod. For 3 and 7, oldT runs 1, 0, 1, 5, and 3 * 5 = 15 leaves 1. The result is an
  // inverse only when the two numbers share no factor.
  u128 oldR = magnitude(load(a)), r = mod, oldT = 1, t = 0;
  while (r != 0) {
    u128 q = divide(oldR, r);
    u128 nextT = modn(oldT - muln(q, t, mod), mod);
    oldT = t;
    t = nextT;
    u128 nextR = modn(oldR, r);
    oldR = r;
    r = nextR;
  }
  store(oldT, out);
}

void CRpgcd(const short* a, const short* b, short* out) { store(gcd(load(a), load(b)), out); }

int CRcmp(const short* a, const short* b) { return signedCompare(load(a), load(b)); }
int CRe(const short* a, const short* b) { return load(a) == load(b); }
// Equal numbers satisfy both this and CRl, since a zero difference is not negative.
int CRg(const short* a, const short* b) { return !negative(load(a) - load(b)); }
int CRl(const short* a, const short* b) { return !negative(load(b) - load(a)); }
int CRgu(const short* a, const short* b) { return signedCompare(load(a), load(b)) >= 0; }
int CRisone(const short* a) { return load(a) == 1; }
int CRisminusone(const short* a) { return load(a) == ~static_cast<u128>(0); }
int CRnotnull(const short* a) { return load(a) != 0; }
int CRpositif(const short* a) { return !negative(load(a)); }
int CRestpair(const short* a) { return (a[0] & 1) == 0; }

// Going through uint32_t avoids sign extension, so -1 is stored as 4294967295; CRtoInt takes the
// low 32 bits and gets -1 back.
void CRfromInt(int v, short* out) { store(static_cast<uint32_t>(v), out); }
int CRtoInt(const short* a) { return static_cast<int>(static_cast<uint32_t>(load(a))); }

// Returns 0 on success and 1 at the first bad character, with the digits read so far stored
// unsigned. An empty text or a lone minus reads as 0, and longer values wrap modulo 2^128.
int CRfromDec(const char* text, short* out) {
  u128 v = 0;
  bool minus = text[0] == '-';
  for (const char* p = minus ? text + 1 : text; *p; p++) {
    if (*p < '0' || *p > '9') {
      store(v, out);
      return 1;
    }
    v = v * 10 + static_cast<unsigned>(*p - '0');
  }
  store(minus ? -v : v, out);
  return 0;
}

// Multiplies a decimal number, units digit first, by 4 in place and adds carry; what spills past
// the last digit is returned.
int CRmul4(char* digits, int carry) {
  for (int i = 0; i < CR_DEC_DIGITS; i++) {
    int d = digits[i] * 4 + carry;
    digits[i] = static_cast<char>(d % 10);
    carry = d / 10;
  }
  return carry;
}

void CRtoDec(const short* a, char* text) {
  u128 v = load(a);
  char* p = text;
  if (negative(v)) *p++ = '-';
  v = magnitude(v);
  char digits[CR_DEC_DIGITS] = {};
  // Two passes multiply by 16, and the second also adds the next hex digit. For 0x2a, 2 becomes 8
  // and then 8 * 4 + 10 = 42.
  for (int shift = 124; shift >= 0; shift -= 4) {
    CRmul4(digits, 0);
    CRmul4(digits, static_cast<int>((v >> shift) & 0xf));
  }
  int top = CR_DEC_DIGITS - 1;
  while (top > 0 && digits[top] == 0) top--;
  for (int i = top; i >= 0; i--) *p++ = static_cast<char>('0' + digits[i]);
  *p = 0;
}

// Takes at most 32 hex digits of either case, last digit lowest, with no sign: 32 f's read as -1.
// A longer text returns -1 and leaves zero in out.
int CRfromAsc(const char* text, short* out) {
  store(0, out);
  int length = 0;
  while (text[length]) {
    if (++length > 32) return -1;
  }
  u128 v = 0;
  for (int i = length - 1, shift = 0; i >= 0; i--, shift += 4) {
    char c = text[i];
    unsigned digit;
    if (c >= '0' && c <= '9')
      digit = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f')
      digit = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      digit = static_cast<unsigned>(c - 'A' + 10);
    else {
      store(v, out);
      return -1;
    }
    v |= static_cast<u128>(digit) << shift;
  }
  store(v, out);
  return 0;
}

// Writes the raw two's complement bits without leading zeros and returns the address of the NUL,
// from which the caller gets the length.
char* CRtoAsc(char* text, const short* a) {
  static const char HEX[] = "0123456789abcdef";
  u128 v = load(a);
  int shift = 124;
  while (shift > 0 && ((v >> shift) & 0xf) == 0) shift -= 4;
  char* p = text;
  for (; shift >= 0; shift -= 4) *p++ = HEX[static_cast<int>((v >> shift) & 0xf)];
  *p = 0;
  return p;
}

// The first byte is the lowest, so bytes 01 02 give 0x201. A length outside 1 to 16 stores zero.
void CRfromString(const char* bytes, short* out, int length) {
  u128 v = 0;
  if (length > 0 && length <= CR_BYTES) {
    for (int i = length - 1; i >= 0; i--) v = (v << 8) | static_cast<unsigned char>(bytes[i]);
  }
  store(v, out);
}

static void writeBytes(char* bytes, u128 v) {
  for (int i = 0; i < CR_BYTES; i++) bytes[i] = static_cast<char>(static_cast<unsigned char>(v >> (8 * i)));
}

void CRtoString(char* bytes, const short* a, int* length) {
  u128 v = load(a);
  writeBytes(bytes, v);
  int n = 0;
  // The length ends after the highest nonzero byte, so zero bytes at the end of a source string
  // are not recovered. It can reach 16, and the NUL then needs a 17th byte.
  for (int i = 0; i < CR_BYTES; i++)
    if (bytes[i]) n = i + 1;
  *length = n;
  bytes[n] = 0;
}

// The NUL goes at the given length, held within the 17-byte buffer the callers provide.
void CRtoStringn(char* bytes, const short* a, int length) {
  writeBytes(bytes, load(a));
  bytes[length < 0 ? 0 : (length > CR_BYTES ? CR_BYTES : length)] = 0;
}

void CRrand(short* out) { store(draw(), out); }

void CRtime(short* out) {
  timeval tv;
  gettimeofday(&tv, nullptr);
  // Unsigned arithmetic keeps the microsecond clock modulo 2^32, so the value wraps about every 71
  // minutes.
  uint32_t us = static_cast<uint32_t>(tv.tv_sec) * 1000000u + static_cast<uint32_t>(tv.tv_usec);
  store(us, out);
}

void CRrandPrimal(short* out, int bits) { store(randPrimal(bits), out); }

int CRmillerRabin(const short* n) { return millerRabinTrial(load(n)); }

int CRfindPrimal(short* out, int bits) {
  if (bits == 1) {
    store(1, out);
    return 0;
  }
  if (bits < 2 || bits > 127) return 1;
  for (;;) {
    u128 p = randPrimal(bits);
    // Keeps only candidates where p - 1 is not divisible by 3, so that 3 has an inverse modulo p -
    // 1. Among three-bit numbers 7 is refused (6 = 2 * 3) and 5 is kept.
    if (gcd(p - 1, 3) != 1) continue;
    int passed = 0;
    while (passed < MR_ROUNDS && millerRabinTrial(p)) passed++;
    if (passed == MR_ROUNDS) {
      store(p, out);
      return 0;
    }
  }
}
