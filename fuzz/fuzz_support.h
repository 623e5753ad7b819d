// What the fuzz targets share: the log formatted into /dev/null at every level, and a fresh machine
// per input with helpers that run a string native on it. Included by every fuzz/<target>/target.cpp.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "log.h"
#include "machine.h"
#include "string_values.h"

namespace fuzz {

// Every message is formatted, so that a bad format argument shows, but none is kept.
inline void quietLog() {
  static FILE* sink = fopen("/dev/null", "w");
  flog = sink;
  flaglog = 1;
  MaskEcho = 0xFFFFFFFFu;
}

// Stops the run on a broken promise of the code under test: libFuzzer keeps the input.
inline void check(bool ok, const char* what) {
  if (ok) return;
  fprintf(stderr, "fuzz check failed: %s\n", what);
  abort();
}

class Machine {
 public:
  explicit Machine(int32_t words = 0x4000) { check(MMinimachine(&m, words) == 0, "machine set-up"); }
  ~Machine() { MMfreemachine(&m); }
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Runs a native that replaces the string on top of the stack by its result; the result's bytes,
  // or false when it answered NIL. The stack is as before afterwards.
  bool runOnString(int (*native)(Mmachine*), const std::string& in, std::string& out) {
    int32_t pp = MMgetPP(&m);
    check(Mpushstrblocn(&m, in.data(), static_cast<int32_t>(in.size())) == 0, "push the argument");
    int k = native(&m);
    check(MMgetPP(&m) == pp - 1, "the native leaves one result");
    int32_t result = MMpull(&m);
    if (k != 0 || result == NIL) return false;
    check(ISREF(result), "a string result");
    int32_t b = OTOP(result);
    int32_t n = MMsizestr(&m, b);
    check(n >= 0 && n <= (MMsize(&m, b) - 1) * 4, "the string length fits its block");
    out.assign(MMstartstr(&m, b), static_cast<size_t>(n));
    return true;
  }

  Mmachine m{};
};

}  // namespace fuzz
