// Test fixture of the interpreter's tests: functions written as hand-made bytecode, test natives
// registered as function records, and values kept on the machine stack so the collector moves them.
#pragma once

#include <functional>
#include <vector>

#include "machine.h"
#include "natives.h"
#include "testsupport/developer_mode.h"
#include "testsupport/machine_fixture.h"
#include "vm/bytecode_stream.h"

class InterpreterTest : public MachineTest {
 protected:
  using Code = std::function<void(BytecodeStream&)>;

  // Values live in stack slots (absolute stack indexes) so that a collection updates them.
  int32_t keep(int32_t value);
  int32_t slot(int32_t index) const { return m.tapeEnd[index]; }
  // A variable record {name, value} for a global reference, kept in a slot.
  int32_t variable(int32_t value = NIL);
  void setVariable(int32_t variableSlot, int32_t value);
  // A compiled function of `args` parameters and `locals` extra locals whose global references are
  // the variables in `globals`; tail calls are rewritten as the compile driver does.
  int32_t function(int32_t args, int32_t locals, const Code& code, const std::vector<int32_t>& globals = {});
  int32_t native(NativeFunction f, int32_t args);
  // Calls the function in `functionSlot` with integer arguments; the result stays on top.
  int run(int32_t functionSlot, const std::vector<int32_t>& args = {});
  // Runs a function of no parameters made of `code`.
  int runCode(const Code& code, const std::vector<int32_t>& globals = {});
  // Switches developer mode and the record sizes that follow it.
  void setDeveloper(int on) { developer_.set(on); }

 private:
  DeveloperMode developer_;
};
