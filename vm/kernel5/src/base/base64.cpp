// Base64 buffer routines and the natives "base64_encode" and "base64_decode" (base64.h).
#include "base/base64.h"

#include <cstring>
#include <vector>

#include "base/base_support.h"

namespace {

// Codes bytes to base64 and back in two steps: bits are regrouped between 8-bit and 6-bit units in
// temporary vectors, and this table turns 6-bit values into characters or back. The routines check
// source and capacity before they write to the caller's buffer. The natives size a buffer, call
// the routine, and only then replace their argument with a new VM string. The '=' stands at index
// 64, just past the 64 real values, so padding goes through the same table.
constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
constexpr unsigned char PAD = 64;

// Rounds up to whole groups of three bytes: 3 bytes give 4 characters, 4 bytes give 8.
int encodedLength(int n) { return n <= 0 ? 0 : 4 * ((n + 2) / 3); }

// Needs s to be at least 2, because it looks at the last two characters; base64_decode calls it
// only for positive multiples of 4. "YQ==" gives 3 - 2 = 1 byte.
int decodedLength(const char* source, int s) {
  int n = s / 4 * 3;
  if (source[s - 1] == '=') n--;
  if (source[s - 2] == '=') n--;
  return n;
}

}  // namespace

int _base64_getEncodedSize(int n) {
  if (n <= 0) return 0;
  if (n < 4) return 4;
  return encodedLength(n);
}

// An upper bound that ignores padding, as it sees only the length: 8 characters give 6 even when
// they end in "==".
int _base64_getDecodedSize(int s) { return s < 5 ? 3 : s / 4 * 3; }

void _8bits26bits(unsigned char* out, const unsigned char* source, int n) {
  for (int i = 0; i < n; i++) {
    unsigned char c = source[i];
    // strchr also finds the string's closing NUL, so without the test for zero a NUL byte would
    // become 65.
    const char* at = c ? strchr(ALPHABET, c) : nullptr;
    out[i] = at ? static_cast<unsigned char>(at - ALPHABET) : c;
  }
}

void _6bits28bits(unsigned char* out, const unsigned char* source, int n) {
  // The remainder keeps the index inside the 65 characters, '=' included.
  for (int i = 0; i < n; i++) out[i] = static_cast<unsigned char>(ALPHABET[source[i] % 65]);
}

int base64_encode(char* out, int* length, const char* source, int size) {
  if (!source || size <= 0) {
    *length = 0;
    return 1;
  }
  int need = encodedLength(size);
  if (*length < need) {
    *length = need;
    return 1;
  }
  int groups = (size + 2) / 3;
  // The zeros behind the source let the last group be split like a full one.
  std::vector<unsigned char> padded(static_cast<size_t>(groups) * 3, 0);
  memcpy(padded.data(), source, static_cast<size_t>(size));
  std::vector<unsigned char> values(static_cast<size_t>(need));
  for (int g = 0; g < groups; g++) {
    const unsigned char* b = &padded[static_cast<size_t>(g) * 3];
    unsigned char* v = &values[static_cast<size_t>(g) * 4];
    // "abc" is 97, 98, 99, which splits into 24, 22, 9, 35 and so becomes "YWJj".
    v[0] = static_cast<unsigned char>(b[0] >> 2);
    v[1] = static_cast<unsigned char>(((b[0] & 3) << 4) | (b[1] >> 4));
    v[2] = static_cast<unsigned char>(((b[1] & 15) << 2) | (b[2] >> 6));
    v[3] = static_cast<unsigned char>(b[2] & 63);
  }
  int pads = groups * 3 - size;
  // Four bytes fill two groups with 2 bytes missing, so the last two of the 8 values become '='.
  for (int i = 0; i < pads; i++) values[static_cast<size_t>(need - 1 - i)] = PAD;
  _6bits28bits(reinterpret_cast<unsigned char*>(out), values.data(), need);
  *length = need;
  return 0;
}

int base64_decode(char* out, int* length, const char* source, int size) {
  if (!source || size <= 0) {
    *length = 0;
    return 1;
  }
  if (size % 4 != 0) {
    *length = 0;
    return 2;
  }
  int need = decodedLength(source, size);
  if (*length < need) {
    *length = need;
    return 1;
  }
  std::vector<unsigned char> values(static_cast<size_t>(size));
  _8bits26bits(values.data(), reinterpret_cast<const unsigned char*>(source), size);
  std::vector<unsigned char> bytes(static_cast<size_t>(size / 4 * 3));
  for (int g = 0; g < size / 4; g++) {
    const unsigned char* c = &values[static_cast<size_t>(g) * 4];
    unsigned char* b = &bytes[static_cast<size_t>(g) * 3];
    // The masks and the casts to a byte drop bits above the low six, so a pad value of 64 adds
    // only zero bits.
    b[0] = static_cast<unsigned char>((c[0] << 2) | ((c[1] >> 4) & 3));
    b[1] = static_cast<unsigned char>((c[1] << 4) | ((c[2] >> 2) & 15));
    b[2] = static_cast<unsigned char>((c[2] << 6) | (c[3] & 63));
  }
  // Whole groups were decoded aside, so the filler bytes of a padded group never reach the
  // caller's buffer.
  memcpy(out, bytes.data(), static_cast<size_t>(need));
  *length = need;
  return 0;
}

int SCbase64_encode(Mmachine* m) {
  int32_t s = MBstring(m, MMget(m, 0));
  if (s < 0 || MMsizestr(m, s) == 0) {
    MMechostr(1, "base64 encoding error : source or destination NULL\n");
    MMset(m, 0, NIL);
    return 0;
  }
  int n = encodedLength(MMsizestr(m, s));
  std::vector<char> out(static_cast<size_t>(n) + 1);
  int length = n + 1;
  base64_encode(out.data(), &length, MMstartstr(m, s), MMsizestr(m, s));
  MBdrop(m, 1);
  return Mpushstrblocn(m, out.data(), length);
}

int SCbase64_decode(Mmachine* m) {
  int32_t s = MBstring(m, MMget(m, 0));
  if (s < 0) {
    MMechostr(1, "\nbase64 decoding error : source or destination error");
    MMset(m, 0, NIL);
    return 0;
  }
  int size = MMsizestr(m, s);
  // An empty string still gets a buffer of 3 bytes; base64_decode then refuses it with code 1.
  std::vector<char> out(static_cast<size_t>(_base64_getDecodedSize(size)) + (size < 5 ? 0 : 1));
  int length = static_cast<int>(out.size());
  int rc = base64_decode(out.data(), &length, MMstartstr(m, s), size);
  if (rc != 0) {
    MMechostr(1, "\nbase64 decoding error : ");
    MMechostr(1, rc == 2 ? "the source string to decode is not a base64 string : its length must be (4*n)\n"
                         : "source or destination error\n");
    MMset(m, 0, NIL);
    return 0;
  }
  MBdrop(m, 1);
  return Mpushstrblocn(m, out.data(), length);
}
