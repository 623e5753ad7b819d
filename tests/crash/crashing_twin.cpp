// A test program that crashes on purpose, in a function whose name its stack must show; the crash
// report test runs it as CI runs a failing test and reads the closing summary.
#include <gtest/gtest.h>

#include <cstdint>

namespace {

__attribute__((noinline)) void crashOnPurpose(volatile int* nowhere) { *nowhere = 1; }

TEST(CrashingTwin, EndsOnASignal) {
  // An aligned address in the unmapped first page: a fault, and no null store for the undefined
  // behaviour checks to stop at first, so that the sanitizer build crashes the same way.
  volatile int* nowhere = reinterpret_cast<volatile int*>(uintptr_t{64});
  crashOnPurpose(nowhere);
}

}  // namespace
