// Numeric natives of the "Zelm" package: integer helpers, number texts, float functions and the
// pseudo-random generator. Registered through the package table (zelm_package.cpp).
#include <boost/random/mersenne_twister.hpp>
#include <boost/random/uniform_int_distribution.hpp>
#include <cmath>
#include <cstring>
#include <ctime>

#include "base/base_support.h"
#include "base/zelm_natives.h"
#include "compiler/numbers.h"
#include "native_index.h"

namespace {

// A float argument: false for NIL; zero (either sign) and NaN read as 0. (One test tells both:
// only they have no magnitude above 0.)
bool readFloat(int32_t w, float* f) {
  // NIL returns before *f is written, so a caller must test the result before it uses the float.
  if (w == NIL) return false;
  float x = OTOF(w);
  *f = std::fabs(x) > 0.0f ? x : 0.0f;
  return true;
}

// The way back from a float to a word. Zero of either sign becomes the word 0 and NaN becomes NIL,
// while infinity passes the magnitude test and is kept: the log of 0 stays minus infinity, but the
// square root of -1 answers NIL.
int32_t floatWord(float r) {
  if (__builtin_expect(std::fabs(r) > 0.0f, 1)) return FTOO(r);
  return std::isnan(r) ? NIL : 0;
}

using Unary = float (*)(float);
using Binary = float (*)(float, float);

// The word a float function of one argument answers: NIL for NIL. The interpreter runs it in
// place of the native's call (PKdeclareWordNative).
template <Unary F>
int32_t floatOfWord(int32_t w) {
  float x;
  return readFloat(w, &x) ? floatWord(F(x)) : NIL;
}

// Answers through the same floatOfWord that MBdeclareFloatFunctions registers, so the native and
// its word function cannot disagree on an argument.
template <Unary F>
int unaryFloat(Mmachine* m, const char* fn) {
  MMset(m, 0, floatOfWord<F>(MMget(m, 0)));
  return MB_DONE(m, fn);
}

float square(float x) { return x * x; }

int binaryFloat(Mmachine* m, Binary f, const char* fn) {
  float x, y;
  // The deeper argument is x and the top one y. The single & reads both even when the first is
  // NIL; f runs only when neither is.
  bool ok = readFloat(MMget(m, 1), &x) & readFloat(MMget(m, 0), &y);
  MBresult(m, 2, ok ? floatWord(f(x, y)) : NIL);
  return MB_DONE(m, fn);
}

int constantFloat(Mmachine* m, uint32_t bits, const char* fn) {
  // The bits are pushed as the finished word, without FTOO. There is no argument to overwrite, so
  // the stack grows by one and the push can fail.
  if (MMpush(m, static_cast<int32_t>(bits)) != 0) return MB_NOMEM(m, fn);
  return MB_DONE(m, fn);
}

// Rounds half away from zero at `decimals` decimals, through a 32-bit integer as the scripts
// have always seen it: a scaled value outside that range becomes -2147483648.
float roundDecimals(float x, int32_t decimals) {
  // Negative decimals round to tens or hundreds: 1234 at -2 scales by 0.01 to 12.34, becomes 12.84
  // with the half added, is cut to 12, and 12 / 0.01 gives 1200.
  double scale = std::pow(10.0, decimals);
  double s = static_cast<double>(x) * scale;
  double t = x >= 0 ? s + 0.5 : s - 0.5;
  // The range is tested before the cast because casting a double that does not fit an int32_t is
  // undefined. The cast drops the fraction, so 2147483647.9 still fits. At one decimal 1e9 scales
  // to 1e10, becomes INT32_MIN and ends as about -214748364.8.
  int32_t i = (t > -2147483649.0 && t < 2147483648.0) ? static_cast<int32_t>(t) : INT32_MIN;
  return static_cast<float>(static_cast<double>(i) / scale);
}

int ftoaDecimals(Mmachine* m, int decimals, const char* fn) {
  float x;
  if (!readFloat(MMget(m, 0), &x)) return MB_DONE(m, fn);
  char text[NUMBER_TEXT_SIZE];
  // Passing through an integer also loses the sign of a value that rounds to zero: -0.001 at 2
  // decimals becomes 0, so its text has no minus sign.
  f2a(x == 0.0f ? 0.0f : roundDecimals(x, decimals), text);
  // The cut relies on f2a writing six decimals: at 2, "2.380000" loses its last four characters.
  // Rounding has to come first, since cutting the text of 2.375 would leave 2.37.
  text[strlen(text) - (6 - decimals)] = 0;
  return MBreplaceByText(m, text, fn);
}

// The text `write` makes of the integer on top (it returns the text's length), in its place; NIL
// stays NIL.
int integerText(Mmachine* m, int (*write)(int32_t, char*), const char* fn) {
  int32_t a = MMget(m, 0);
  if (a == NIL) return MB_DONE(m, fn);
  char text[NUMBER_TEXT_SIZE];
  // The digits go to a local buffer first because the VM string is allocated at its exact length,
  // which is known only once they are written.
  size_t n = static_cast<size_t>(write(OTOI(a), text));
  int32_t r = MBallocString(m, static_cast<int64_t>(n));
  if (r < 0) return MB_NOMEM(m, fn);
  MBcopyBytes(MMstartstr(m, r), text, n);
  MBresult(m, 1, PTOO(r));
  return MB_DONE(m, fn);
}

// One engine serves both MBrand and MBsrand. It is built at the first call and seeded from the
// clock, which holds until MBsrand gives it a seed.
boost::random::mt19937& generator() {
  static boost::random::mt19937 engine(static_cast<uint32_t>(time(nullptr)));
  return engine;
}

}  // namespace

int MBmax(Mmachine* m) {
  int32_t a = MMget(m, 1), b = MMget(m, 0);
  MBresult(m, 2, (a == NIL || b == NIL) ? NIL : ITOO(OTOI(a) > OTOI(b) ? OTOI(a) : OTOI(b)));
  return MB_DONE(m, "MBmax");
}

int MBmin(Mmachine* m) {
  int32_t a = MMget(m, 1), b = MMget(m, 0);
  MBresult(m, 2, (a == NIL || b == NIL) ? NIL : ITOO(OTOI(a) < OTOI(b) ? OTOI(a) : OTOI(b)));
  return MB_DONE(m, "MBmin");
}

int MBabs(Mmachine* m) {
  int32_t a = MMget(m, 0);
  // Negates the tagged word without unpacking it. Unsigned arithmetic keeps the smallest word
  // defined: 0x80000000 has no positive counterpart and answers itself.
  if (a != NIL && a < 0) MMset(m, 0, static_cast<int32_t>(0u - static_cast<uint32_t>(a)));
  return MB_DONE(m, "MBabs");
}

int MBitoa(Mmachine* m) { return integerText(m, i2a, "MBitoa"); }
int MBitoh(Mmachine* m) { return integerText(m, i2h, "MBitoh"); }

int MBatoi(Mmachine* m) {
  int32_t s = MBstring(m, MMget(m, 0));
  if (s < 0) {
    MMset(m, 0, NIL);
    return MB_DONE(m, "MBatoi");
  }
  // The value read stands even when other bytes follow the digits.
  int32_t value;
  a2i10(MMstartstr(m, s), &value);
  MMset(m, 0, ITOO(value));
  return MB_DONE(m, "MBatoi");
}

int MBhtoi(Mmachine* m) {
  int32_t s = MBstring(m, MMget(m, 0));
  if (s < 0) {
    MMset(m, 0, NIL);
    return MB_DONE(m, "MBhtoi");
  }
  const char* t = MMstartstr(m, s);
  // t[1] is read only when t[0] is '0', so an empty string is not read past its NUL. After "0X" no
  // digit is left and the value is 0.
  if (t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) t += 2;
  int32_t value;
  h2i(t, &value);
  MMset(m, 0, ITOO(value));
  return MB_DONE(m, "MBhtoi");
}

int MBatof(Mmachine* m) {
  int32_t s = MBstring(m, MMget(m, 0));
  if (s < 0) {
    // NIL is an error here, where MBatoi and MBhtoi answer a plain NIL. The argument is dropped
    // before MB_NIL reports it.
    MBdrop(m, 1);
    return MB_NIL(m, MB_ERR_NIL, "MBatof");
  }
  float value;
  a2f(MMstartstr(m, s), &value);
  MMset(m, 0, floatWord(value));
  return MB_DONE(m, "MBatof");
}

int MBround(Mmachine* m) {
  float x;
  int32_t wx = MMget(m, 1), wn = MMget(m, 0);
  int32_t n = wn == NIL ? 0 : OTOI(wn);
  if (!readFloat(wx, &x)) {
    MBresult(m, 2, NIL);
  } else {
    // From six decimals on, the argument's own word is answered and roundDecimals is not run, so a
    // large value keeps clear of its 32-bit range.
    MBresult(m, 2, n >= 6 ? wx : floatWord(roundDecimals(x, n)));
  }
  return MB_DONE(m, "MBround");
}

int MBftoa(Mmachine* m) {
  float x;
  if (!readFloat(MMget(m, 0), &x)) return MB_DONE(m, "MBftoa");
  char text[NUMBER_TEXT_SIZE];
  f2a(x, text);
  return MBreplaceByText(m, text, "MBftoa");
}

int MBftoa5d(Mmachine* m) { return ftoaDecimals(m, 5, "MBftoa5d"); }
int MBftoa4d(Mmachine* m) { return ftoaDecimals(m, 4, "MBftoa4d"); }
int MBftoa3d(Mmachine* m) { return ftoaDecimals(m, 3, "MBftoa3d"); }
int MBftoa2d(Mmachine* m) { return ftoaDecimals(m, 2, "MBftoa2d"); }
int MBftoa1d(Mmachine* m) { return ftoaDecimals(m, 1, "MBftoa1d"); }

// The natives of one float argument, each with its function.
#define ZELM_FLOAT_FUNCTIONS(X)                                                                    \
  X(MBabsf, fabsf) X(MBsqr, square) X(MBsqrt, sqrtf) X(MBexp, expf) X(MBlog, logf) X(MBlog10, log10f) \
  X(MBcos, cosf) X(MBsin, sinf) X(MBtan, tanf) X(MBacos, acosf) X(MBasin, asinf) X(MBatan, atanf)
#define FLOAT_FUNCTION_NATIVE(native, f) \
  int native(Mmachine* m) { return unaryFloat<f>(m, #native); }
ZELM_FLOAT_FUNCTIONS(FLOAT_FUNCTION_NATIVE)
#undef FLOAT_FUNCTION_NATIVE

void MBdeclareFloatFunctions() {
// Expands the list that also defined the natives, so a function added there gets both its native
// and its word function.
#define DECLARE_FLOAT_FUNCTION(native, f) PKdeclareWordNative(native, floatOfWord<f>);
  ZELM_FLOAT_FUNCTIONS(DECLARE_FLOAT_FUNCTION)
#undef DECLARE_FLOAT_FUNCTION
}

int MBpow(Mmachine* m) {
  return binaryFloat(m, [](float x, float y) { return y == 0.0f ? 1.0f : powf(x, y); }, "MBpow");
}
// Raises x to 1 / y. A root of 0 takes infinity as the exponent instead of dividing by zero. A
// negative x under a fractional exponent gives NaN, so the third root of -8 answers NIL.
int MBrootn(Mmachine* m) {
  return binaryFloat(
      m, [](float x, float y) { return powf(x, y == 0.0f ? HUGE_VALF : 1.0f / y); }, "MBrootn");
}
int MBatan2(Mmachine* m) {
  // The first argument is the abscissa and the second the ordinate, the reverse of atan2f: 0 and 1
  // give a quarter turn.
  return binaryFloat(m, [](float x, float y) { return atan2f(y, x); }, "MBatan2");
}
int MBmaxf(Mmachine* m) {
  return binaryFloat(m, [](float x, float y) { return x > y ? x : y; }, "MBmaxf");
}
int MBminf(Mmachine* m) {
  return binaryFloat(m, [](float x, float y) { return x < y ? x : y; }, "MBminf");
}
int MBmodf(Mmachine* m) {
  return binaryFloat(
      m,
      [](float x, float y) {
        // The NaN for a divisor of 0 becomes NIL in floatWord. Otherwise the result takes the sign
        // of x: -7 and 2 give -1.
        return y == 0.0f ? NAN : static_cast<float>(fmod(static_cast<double>(x), static_cast<double>(y)));
      },
      "MBmodf");
}

int MBPIf(Mmachine* m) { return constantFloat(m, 0x40490FDCu, "MBPIf"); }
int MBEf(Mmachine* m) { return constantFloat(m, 0x402DF854u, "MBEf"); }

int MBrand(Mmachine* m) {
  // Both bounds are included, so 0 is never drawn. The distribution is made anew for each draw;
  // the sequence lives in generator() alone.
  boost::random::uniform_int_distribution<int32_t> draw(1, 32767);
  if (MMpush(m, ITOO(draw(generator()))) != 0) return MB_NOMEM(m, "MBrand");
  return MB_DONE(m, "MBrand");
}

int MBsrand(Mmachine* m) {
  int32_t s = MMget(m, 0);
  // NIL leaves the sequence where it is and stays as the answer; a real seed restarts it and
  // answers 0.
  if (s == NIL) return MB_DONE(m, "MBsrand");
  generator().seed(static_cast<uint32_t>(OTOI(s)));
  MMset(m, 0, ITOO(0));
  return MB_DONE(m, "MBsrand");
}
