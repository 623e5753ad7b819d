// Text functions the kernel shares with the plugins and the configuration reader (kernel_text.h).
#include "base/kernel_text.h"

namespace {

// Control bytes, space and every byte from 0x80 up separate tokens.
bool isSeparator(char c) { return static_cast<signed char>(c) <= 32; }

}  // namespace

int Mcutting(char* text, char** tokens) {
  bool quoted = false;
  bool inToken = false;
  int count = 0;
  for (char* p = text; *p; p++) {
    if (*p == '\\' && quoted) {
      if (!inToken) {
        tokens[count++] = p;
        inToken = true;
      }
      // The escaped byte stays in the token; an escape that meets the end stops there.
      if (p[1] == 0) break;
      p++;
      if (p[1] == 0) break;
      continue;
    }
    if (*p == '"') {
      quoted = !quoted;
    } else if (isSeparator(*p) && !quoted) {
      *p = 0;
      inToken = false;
      continue;
    }
    if (!inToken) {
      tokens[count++] = p;
      inToken = true;
    }
  }
  return count;
}

char* stdGetLine(char* source, char* line, int size) {
  unsigned char* p = reinterpret_cast<unsigned char*>(source);
  while (*p && *p < 0x20) p++;
  if (!*p) return nullptr;
  int n = 0;
  while (*p >= 0x20) {
    if (n >= size) return nullptr;
    line[n++] = static_cast<char>(*p++);
  }
  if (n >= size) return nullptr;
  line[n] = 0;
  return reinterpret_cast<char*>(*p ? p + 1 : p);
}

int hexcar(int nibble) { return nibble < 10 ? nibble + '0' : nibble + 87; }

int carhex(int digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return 0;
}
