// Test fixtures: a fresh machine per test, the log captured to a temporary file, and helpers to
// build values on the stack and read them back.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "machine.h"

// Captures every log line written while it lives; restores the previous log state after.
class LogCapture {
 public:
  explicit LogCapture(uint32_t mask = 0xFFFFFFFFu);
  ~LogCapture();
  std::string text() const;
  // The messages written, in order, each without its time stamp and leading newline.
  std::vector<std::string> messages() const;
  bool contains(const std::string& message) const;

 private:
  FILE* file_;
  FILE* savedLog_;
  int savedFlag_;
  uint32_t savedMask_;
};

// Whether a message is one of the collector's own (it prints them at every collection, so at every
// allocation in the collecting pass), which a test of what else was said leaves out.
bool isCollectorMessage(const std::string& message);

class MachineTest : public ::testing::Test {
 protected:
  static constexpr int32_t TEST_TAPE_WORDS = 0x4000;
  void SetUp() override;
  void TearDown() override;

  // Pushes the ten machine globals, as machine set-up leaves them, and fixes the globals base.
  void setUpGlobals();
  // A tuple of the n topmost values (the deepest becomes field 0), replacing them on the stack.
  int32_t pushTuple(int32_t n);
  int32_t pushString(const std::string& s);
  std::string stringAt(int32_t block) const;
  int32_t top() const { return MMget(&m, 0); }
  int32_t field(int32_t ref, int32_t i) const { return MMfetch(&m, OTOP(ref), i); }

  Mmachine m{};
};

// True when the collect-on-every-allocation option is on: tests that count collections skip then.
bool gcEveryAllocation();
