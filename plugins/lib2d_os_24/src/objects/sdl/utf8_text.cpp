// UTF-8 reading and Latin-1 conversion for SDL (see utf8_text.h).
#include "utf8_text.h"

namespace {

constexpr uint32_t NO_CODEPOINT = 0xFFFFFFFFu;

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the UTF-8 sequence at `s` (at most `left` bytes), or 0 when it is malformed:
// a bad lead byte, a missing continuation, an overlong form, a surrogate or a value above U+10FFFF.
size_t validSequence(const unsigned char* s, size_t left) {
  unsigned char c = s[0];
  if (c < 0x80) return 1;
  size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
  if (n == 0 || c > 0xF4 || n > left) return 0;
  for (size_t i = 1; i < n; i++) {
    if (!continuation(s[i])) return 0;
  }
  if (n == 3 && ((c == 0xE0 && s[1] < 0xA0) || (c == 0xED && s[1] >= 0xA0))) return 0;
  if (n == 4 && ((c == 0xF0 && s[1] < 0x90) || (c == 0xF4 && s[1] >= 0x90))) return 0;
  return n;
}

}  // namespace

uint32_t utf8ToCodepoint(const char* text) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  if (!s || !s[0]) return NO_CODEPOINT;
  unsigned char c = s[0];
  if (c < 0x80) return c;
  int extra;
  uint32_t code;
  if ((c & 0xE0) == 0xC0) {
    extra = 1;
    code = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2;
    code = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3;
    code = c & 0x07;
  } else {
    return NO_CODEPOINT;
  }
  for (int i = 1; i <= extra; i++) {
    // A NUL ends the text and is no continuation byte, so the loop never reads past it.
    if (!continuation(s[i])) return NO_CODEPOINT;
    code = (code << 6) | (s[i] & 0x3F);
  }
  return code;
}

std::string textForSdl(const std::string& bytes) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(bytes.data());
  bool valid = true;
  for (size_t i = 0; i < bytes.size() && valid;) {
    size_t n = validSequence(s + i, bytes.size() - i);
    valid = n > 0;
    i += n;
  }
  if (valid) return bytes;
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}
