// The directive language of sprintf and printf, interpreted here character by character: script
// text never reaches a C format function as the format. Called by the system package's natives.
#include "sys_printf.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "log.h"
#include "machine.h"
#include "string_values.h"
#include "sys_values.h"

const NativeDefinition SCprintfNatives[SC_PRINTF_NATIVE_COUNT] = {
    {"sprintf", 2, "fun [S u0] S", NATIVE_FUNCTION(SCsprintf)},
    {"printf", 3, "fun [S u0 I] S", NATIVE_FUNCTION(SCprintf)},
};

namespace {

constexpr const char* DIRECTIVE_LETTERS = "sdiNnxXhHfFeEgGocpb.";
constexpr const char* CONVERSION_LETTERS = "sdiNnxXhHfFeEgGocpb";
constexpr int NO_PRECISION = -1;

bool isIn(const char* set, char c) { return c != 0 && std::strchr(set, c) != nullptr; }

// One piece printed by the C library from a fixed format of ours.
template <typename... Args>
std::string printed(const char* format, Args... args) {
  char buffer[512];
  int n = std::snprintf(buffer, sizeof buffer, format, args...);
  if (n < 0) return std::string();
  if (static_cast<size_t>(n) < sizeof buffer) return std::string(buffer, static_cast<size_t>(n));
  std::string big(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(&big[0], big.size(), format, args...);
  big.resize(static_cast<size_t>(n));
  return big;
}

// A float field: NaN and zero print as 0.
double floatOf(int32_t word) {
  float f = OTOF(word);
  if (std::isnan(f) || f == 0.0f) return 0.0;
  return f;
}

// The six-decimal form without its trailing zeros (and without its point when nothing is left).
std::string trimmedDecimals(const std::string& text) {
  size_t point = text.find('.');
  if (point == std::string::npos) return text;
  size_t end = text.size();
  while (end > point + 1 && text[end - 1] == '0') end--;
  if (end == point + 1) end = point;
  return text.substr(0, end);
}

std::string fixedPoint(double v, int precision) {
  if (precision != NO_PRECISION) return printed("%.*f", precision, v);
  return trimmedDecimals(printed("%.6f", v));
}

std::string exponentForm(double v, int precision, bool upper) {
  if (precision != NO_PRECISION) return printed(upper ? "%.*E" : "%.*e", precision, v);
  std::string text = printed(upper ? "%.6E" : "%.6e", v);
  size_t e = text.find(upper ? 'E' : 'e');
  if (e == std::string::npos) return text;
  return trimmedDecimals(text.substr(0, e)) + text.substr(e);
}

// Integer part in hexadecimal, a point, the six decimals read as a number in hexadecimal.
std::string hexFloat(double v, int precision, bool upper) {
  double whole = std::trunc(v);
  int32_t integer = whole >= 2147483647.0 ? INT32_MAX : whole <= -2147483648.0 ? INT32_MIN : static_cast<int32_t>(whole);
  std::string fixed = printed("%.6f", v);
  size_t point = fixed.find('.');
  unsigned long decimals = point == std::string::npos ? 0 : std::strtoul(fixed.c_str() + point + 1, nullptr, 10);
  std::string out = printed(upper ? "%X" : "%x", static_cast<unsigned>(integer)) + ".";
  int digits = precision == NO_PRECISION ? 1 : precision;
  return out + printed(upper ? "%.*lX" : "%.*lx", digits, decimals);
}

std::string binaryDigits(int32_t n) {
  if (n < 0) return printed("%d", n % 2);
  if (n == 0) return "0";
  std::string out;
  for (uint32_t u = static_cast<uint32_t>(n); u; u >>= 1) out += (u & 1) ? '1' : '0';
  return out;
}

// The text of one conversion, or false when the field can't be shown by it (the directive is
// then copied as text, as for a NIL field).
bool convert(const Mmachine* m, char letter, int precision, int32_t field, std::string& out) {
  int32_t n = OTOI(field);
  bool withPrecision = precision != NO_PRECISION;
  switch (letter) {
    case 'd':
    case 'i':
      out = withPrecision ? printed("%.*d", precision, n) : printed("%d", n);
      return true;
    case 's': {
      int32_t length = 0;
      const char* bytes = SCstringBytes(m, field, &length);
      if (!bytes) return false;
      size_t shown = strnlen(bytes, static_cast<size_t>(length));
      if (withPrecision && shown > static_cast<size_t>(precision)) shown = static_cast<size_t>(precision);
      out.assign(bytes, shown);
      return true;
    }
    case 'c':
      out.assign(1, static_cast<char>(n));
      return true;
    case 'b':
      out = binaryDigits(n);
      return true;
    case 'o':
      out = withPrecision ? printed("%.*o", precision, static_cast<unsigned>(n)) : printed("%o", static_cast<unsigned>(n));
      return true;
    case 'x':
    case 'X': {
      const char* f = letter == 'x' ? (withPrecision ? "%.*x" : "%x") : (withPrecision ? "%.*X" : "%X");
      out = withPrecision ? printed(f, precision, static_cast<unsigned>(n)) : printed(f, static_cast<unsigned>(n));
      return true;
    }
    case 'n':
    case 'N':
      out = printed(letter == 'n' ? "%.*e" : "%.*E", withPrecision ? precision : 6, static_cast<double>(n));
      return true;
    case 'f':
    case 'F':
      out = fixedPoint(floatOf(field), precision);
      return true;
    case 'e':
    case 'E':
      out = exponentForm(floatOf(field), precision, letter == 'E');
      return true;
    case 'g':
    case 'G': {
      double v = floatOf(field);
      const char* f = letter == 'g' ? (withPrecision ? "%.*g" : "%g") : (withPrecision ? "%.*G" : "%G");
      out = withPrecision ? printed(f, precision, v) : printed(f, v);
      return true;
    }
    case 'h':
    case 'H':
      out = hexFloat(floatOf(field), precision, letter == 'H');
      return true;
    case 'p': {
      if (!ISREF(field) || OTOP(field) >= m->heapTop) return false;
      out = printed("%p", MMreadPointer(m, OTOP(field)));
      return true;
    }
  }
  return false;
}

// The values a directive may take: the fields of a tuple, or the value itself when it is none.
std::vector<int32_t> valuesOf(const Mmachine* m, int32_t tuple) {
  std::vector<int32_t> values;
  int32_t size = SCtupleSize(m, tuple);
  if (size < 0) {
    values.push_back(tuple);
    return values;
  }
  const int32_t* fields = MMstart(m, OTOP(tuple));
  values.assign(fields, fields + size);
  return values;
}

}  // namespace

std::string SCformat(const Mmachine* m, const std::string& format, int32_t tuple) {
  std::vector<int32_t> values = valuesOf(m, tuple);
  size_t next = 0;
  std::string out;
  const size_t length = format.size();
  size_t i = 0;
  while (i < length) {
    char c = format[i];
    if (c != '%' || i + 1 >= length || !isIn(DIRECTIVE_LETTERS, format[i + 1])) {
      out += c;
      i++;
      continue;
    }
    // i is the "%"; `end` is one past the directive, `rest` where its text after the "%" starts.
    int precision = NO_PRECISION;
    char letter = format[i + 1];
    size_t end = i + 2;
    if (letter == '.') {
      if (length - i - 1 < 3) {
        out += c;
        i++;
        continue;
      }
      char digit = format[i + 2];
      bool hasDigit = digit >= '0' && digit <= '9';
      precision = hasDigit ? digit - '0' : 0;
      letter = format[hasDigit ? i + 3 : i + 2];
      end = hasDigit ? i + 4 : i + 3;
      if (!isIn(CONVERSION_LETTERS, letter)) {
        out.append(format, hasDigit ? i + 2 : i + 1, end - (hasDigit ? i + 2 : i + 1));
        i = end;
        continue;
      }
    }
    std::string directive = format.substr(i, end - i);
    std::string piece;
    if (next >= values.size()) {
      MMechostr(1, "WARNING ! Zelm_sprintf : size tuple is too short, converter is ignored !\n");
      out += directive;
    } else {
      int32_t field = values[next++];
      if (field != NIL && convert(m, letter, precision, field, piece)) {
        out += piece;
      } else {
        out += directive;
      }
    }
    i = end;
  }
  if (next < values.size()) {
    MMechostr(1, "WARNING ! Zelm_sprintf : size tuple is too large, element(s) are ignored !\n");
  }
  return out;
}

int zelm_sprintf(const char* format, Mmachine* m, int32_t tuple, int level) {
  std::string text = SCformat(m, format, tuple);
  if (Mpushstrblocn(m, text.data(), static_cast<int32_t>(text.size()))) return -1;
  if (level != -1) MMputs(level, text.c_str());
  return 0;
}

namespace {

// Stack on entry: format, tuple. Leaves the result in place of both. `level` -1 writes nothing.
int formatNative(Mmachine* m, int level, const char* nilFormatMessage) {
  std::string format;
  bool isString = SCreadString(m, MMget(m, 1), format);
  int32_t tuple = MMget(m, 0);
  if (!isString) {
    MMechostr(16, "%s", nilFormatMessage);
    if (level != -1) MMechostr(level, "NIL\n");
    m->pp++;
    MMset(m, 0, NIL);
    return 0;
  }
  if (tuple == NIL) {
    if (level != -1) MMechostr(level, "%s", format.c_str());
    if (Mpushstrblocn(m, format.data(), static_cast<int32_t>(format.size()))) return -1;
  } else if (zelm_sprintf(format.c_str(), m, tuple, level)) {
    // The tuple stayed on the stack, under the text, while the text was built and pushed.
    return -1;
  }
  int32_t result = MMget(m, 0);
  m->pp += 2;
  MMset(m, 0, result);
  return 0;
}

}  // namespace

int SCsprintf(Mmachine* m) {
  MMechostr(16, "ZELMsprintf : entering\n");
  return formatNative(m, -1, "ZELMsprintf error : format is nil\n");
}

int SCprintf(Mmachine* m) {
  MMechostr(16, "ZELMprintf : entering\n");
  int level = OTOI(MMpull(m));
  return formatNative(m, level, "ZELMprintf error : format is nil\n");
}
