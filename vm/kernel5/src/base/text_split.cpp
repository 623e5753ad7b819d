// Word splitting and hexadecimal reading for the configuration reader.
#include "base/text_split.h"

static bool isSeparator(char c) { return c == ' ' || c == '\r' || c == '\n'; }

static bool isDecimal(char c) { return c >= '0' && c <= '9'; }

// Decodes the escape after a backslash at `in`, writes its byte to `*out` and returns where the
// word continues.
static char* decodeEscape(char* in, char* out) {
  if (*in == 'n') {
    *out = '\n';
    return in + 1;
  }
  if (*in == 'z') {
    *out = 0;
    return in + 1;
  }
  if (isDecimal(*in)) {
    int value = 0;
    for (int n = 0; n < 3 && isDecimal(*in); n++) value = value * 10 + (*in++ - '0');
    *out = static_cast<char>(value & 0xFF);
    return in;
  }
  *out = *in;
  return in + 1;
}

int strCutting(char* text, char** words, int capacity) {
  if (!text || !words) return 0;
  int count = 0;
  char* in = text;
  while (count < capacity) {
    while (isSeparator(*in)) in++;
    if (!*in) break;
    char* out = in;
    words[count++] = out;
    // Escapes only ever shrink the word, so it is rewritten in place behind the reading position.
    while (*in && !isSeparator(*in)) {
      if (*in == '\\') {
        // A backslash that ends the text ends the word without itself.
        if (!in[1]) {
          in++;
          break;
        }
        in = decodeEscape(in + 1, out++);
      } else {
        *out++ = *in++;
      }
    }
    bool atEnd = !*in;
    *out = 0;
    if (atEnd) break;
    in++;
  }
  return count;
}

int myhtoi(const char* text) {
  if (!text) return 0;
  unsigned value = 0;
  for (;; text++) {
    char c = *text;
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      break;
    }
    value = value * 16 + digit;
  }
  return static_cast<int>(value);
}
