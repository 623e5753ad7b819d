// Number conversions and character tests; none of them allocates, so any code may call them.
#include "compiler/numbers.h"

#include <cmath>
#include <cstdio>
#include <cstring>

static int digitValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  // Larger than any base in use, so isDigit refuses every other character, the terminating NUL
  // included.
  return 99;
}

bool isDigit(int c, int base) { return digitValue(c) < base; }

// Zero is excluded first because strchr also finds the terminating NUL of its string.
bool isBaseSpecifier(int c) { return c != 0 && std::strchr("boxBOX", c) != nullptr; }

bool isSpecial(int c) { return c > 0 && c < 128 && std::strchr("!&()*+,-./:;<=>@[]^{|}~", c) != nullptr; }

// Any character other than b or o gives 16, so callers test isBaseSpecifier first.
int baseOfSpecifier(int c) {
  switch (c) {
    case 'b': case 'B': return 2;
    case 'o': case 'O': return 8;
    default: return 16;
  }
}

// Accumulates digits of `base` from *p with 32-bit wrap-around; leaves *p on the first other character.
static uint32_t readDigits(const char** p, int base) {
  // Unsigned, so overflow wraps by definition: 4294967297 is 2^32 + 1 and gives 1.
  uint32_t acc = 0;
  while (isDigit(static_cast<unsigned char>(**p), base)) {
    acc = acc * static_cast<uint32_t>(base) + static_cast<uint32_t>(digitValue(static_cast<unsigned char>(**p)));
    (*p)++;
  }
  return acc;
}

static bool readSigned(const char* text, int32_t* value, bool prefixes) {
  *value = 0;
  if (!text || !*text) return false;
  const char* p = text;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int base = 10;
  // The prefix is looked for after the sign, so -0x10 gives -16. Reading p[1] stays within the
  // text because p[0] is not the NUL.
  if (prefixes && p[0] == '0' && isBaseSpecifier(static_cast<unsigned char>(p[1]))) {
    base = baseOfSpecifier(p[1]);
    p += 2;
  }
  uint32_t acc = readDigits(&p, base);
  *value = static_cast<int32_t>(negative ? 0u - acc : acc);
  // Leftover characters make the result false while the value read so far stays: 0b102 stores 2
  // and stops at the last digit.
  return *p == 0;
}

bool a2i(const char* text, int32_t* value) { return readSigned(text, value, true); }

bool a2i10(const char* text, int32_t* value) { return readSigned(text, value, false); }

// Takes neither sign nor prefix; eight digits fill the whole word, so ffffffff gives -1.
bool h2i(const char* text, int32_t* value) {
  *value = 0;
  if (!text || !*text) return false;
  const char* p = text;
  *value = static_cast<int32_t>(readDigits(&p, 16));
  return *p == 0;
}

// Continues from f, so the fraction extends the integer part: for 12.5, f goes from 12 to 125 and
// divisor becomes 10.
static double readDecimal(const char** p, double f, double* divisor) {
  while (**p >= '0' && **p <= '9') {
    f = f * 10 + (**p - '0');
    if (divisor) *divisor *= 10;
    (*p)++;
  }
  return f;
}

bool a2f(const char* text, float* value) {
  *value = 0;
  if (!text || !*text) return false;
  const char* p = text;
  double sign = 1;
  if (*p == '+' || *p == '-') sign = *p++ == '-' ? -1 : 1;
  double f = readDecimal(&p, 0, nullptr);
  double result = f;
  bool point = false;
  if (*p == '.' || *p == ',') {
    point = true;
    p++;
    double divisor = 1;
    f = readDecimal(&p, f, &divisor);
    result = f / divisor;
  }
  // Without a point, or with a zero value, the e is left unread and the text does not count as
  // whole: 12e3 gives 12 and false.
  if (point && result != 0 && (*p == 'e' || *p == 'E')) {
    p++;
    bool down = false;
    if (*p == '+' || *p == '-') down = *p++ == '-';
    // No digits after the e read as exponent 0, so 1.e is a whole number.
    double exponent = readDecimal(&p, 0, nullptr);
    double scale = std::pow(10.0, exponent);
    result = down ? result / scale : result * scale;
  }
  *value = static_cast<float>(result * sign);
  return *p == 0;
}

// The same text as "%d", written by hand, two digits at a time: itoa runs in the loops of
// string-building scripts, where a formatted print costs many times the digits themselves.
int i2a(int32_t n, char* buffer) {
  static const char pairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  static const uint32_t powers[] = {10u, 100u, 1000u, 10000u, 100000u, 1000000u, 10000000u, 100000000u, 1000000000u};
  // Negating as unsigned also works for the lowest integer, whose magnitude 2147483648 does not
  // fit int32_t.
  uint32_t u = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  int digits = 1;
  while (digits < 10 && u >= powers[digits - 1]) digits++;
  char* p = buffer;
  if (n < 0) *p++ = '-';
  char* end = p + digits;
  *end = 0;
  // Fills the text from the right: 12345 writes 45, then 23, and leaves 1 for the single digit
  // below.
  while (u >= 100) {
    uint32_t pair = u % 100;
    u /= 100;
    end -= 2;
    std::memcpy(end, pairs + 2 * pair, 2);
  }
  if (u >= 10) {
    std::memcpy(end - 2, pairs + 2 * u, 2);
  } else {
    end[-1] = static_cast<char>('0' + u);
  }
  // The length counts the sign but not the NUL, so -17 gives 3.
  return static_cast<int>(p + digits - buffer);
}

int i2h(int32_t n, char* buffer) {
  // The cast prints negative numbers as their 32-bit pattern: -1 becomes ffffffff.
  return std::snprintf(buffer, NUMBER_TEXT_SIZE, "%x", static_cast<unsigned>(n));
}

int f2a(float x, char* buffer) {
  // The longest float text has a sign, 39 digits, a point and 6 decimals, 47 characters in all, so
  // it is not cut.
  std::snprintf(buffer, NUMBER_TEXT_SIZE, "%f", static_cast<double>(x));
  return 1;
}
