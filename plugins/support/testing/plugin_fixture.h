// The in-process fixture of plugin tests: the program's machine booted with the system packages
// and one plugin (loaded by its key through the real loader), packages compiled from text, Zelm
// expressions evaluated, and the posted-event queue run until a condition holds, with the log
// captured throughout.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "machine.h"
#include "testsupport/machine_fixture.h"

class PluginTest : public ::testing::Test {
 protected:
  void TearDown() override;

  // Boots the machine with the plugin of `key` requested, as a `plugin` line of vbq.ini does.
  void boot(const char* key);
  // Compiles a package into the environment the evaluations use; 0 or the loader's code (the
  // diagnostic is in the log).
  int compile(const std::string& text);
  // Evaluates an expression of Zelm in that environment. The interpreter's report (1 for a completed
  // call); the value is then result().
  int evaluate(const std::string& expression);
  int32_t result() const { return result_; }
  // The result as an integer (fails the test for anything else) or as a string (NIL gives "nil").
  int resultInt() const;
  std::string resultString() const;
  // Runs the posted events until the condition holds, for at most `ms`; the condition's last answer.
  bool runEventsUntil(const std::function<bool()>& condition, int ms = 10000);
  // Runs whatever events are queued now, and those they queue, for `ms`.
  void runEventsFor(int ms);

  Mmachine* m = &mzelm;
  std::unique_ptr<LogCapture> log = std::make_unique<LogCapture>();

 private:
  int32_t envSlot_ = 0;
  int32_t result_ = NIL;
  int counter_ = 0;
  bool booted_ = false;
};
