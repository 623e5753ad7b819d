// A test program that crashes on purpose, in a function whose name its stack must show; the crash
// report test runs it as CI runs a failing test and reads the closing summary.
#include <gtest/gtest.h>

namespace {

__attribute__((noinline)) void crashOnPurpose(volatile int* nowhere) { *nowhere = 1; }

TEST(CrashingTwin, EndsOnASignal) {
  volatile int* nowhere = nullptr;
  crashOnPurpose(nowhere);
}

}  // namespace
