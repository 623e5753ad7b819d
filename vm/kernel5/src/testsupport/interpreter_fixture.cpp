// The interpreter tests' fixture: hand-written functions, registered test natives and slots.
#include "testsupport/interpreter_fixture.h"

#include "vm/interpreter.h"
#include "vm/interpreter_records.h"

// Builds functions, natives and variables for interpreter tests and runs them. Each builder leaves
// its value on the machine stack and returns that absolute index, so tests hold slots, not words
// that a collection could make stale. A slot is valid only while its stack entry stays in place.
int32_t InterpreterTest::keep(int32_t value) {
  EXPECT_EQ(MMpush(&m, value), 0);
  return m.pp;
}

int32_t InterpreterTest::variable(int32_t value) {
  // The value goes on the stack first, so that the push of the name cannot leave it stale.
  EXPECT_EQ(MMpush(&m, value), 0);
  EXPECT_EQ(MMpush(&m, NIL), 0);
  // Swaps the two words, so that the tuple becomes {NIL, value} with the value in field 1, where
  // setVariable stores.
  MMset(&m, 0, MMget(&m, 1));
  MMset(&m, 1, NIL);
  pushTuple(2);
  return m.pp;
}

void InterpreterTest::setVariable(int32_t variableSlot, int32_t value) {
  MMstore(&m, OTOP(slot(variableSlot)), 1, value);
}

int32_t InterpreterTest::function(int32_t args, int32_t locals, const Code& code,
                                  const std::vector<int32_t>& globals) {
  BytecodeStream stream(4096);
  code(stream);
  stream.optimise();
  int32_t block = stream.save(&m);
  EXPECT_GE(block, 0);
  // The block goes on the stack before the globals tuple is allocated, which keeps it reachable.
  EXPECT_EQ(MMpush(&m, block), 0);
  for (int32_t g : globals) EXPECT_EQ(MMpush(&m, slot(g)), 0);
  pushTuple(static_cast<int32_t>(globals.size()));
  EXPECT_EQ(MMmakeCompiledFunction(&m, args, locals), 0);
  return m.pp;
}

int32_t InterpreterTest::native(NativeFunction f, int32_t args) {
  EXPECT_EQ(MMpushNativeFunction(&m, f, args), 0);
  return m.pp;
}

int InterpreterTest::run(int32_t functionSlot, const std::vector<int32_t>& args) {
  for (int32_t a : args) EXPECT_EQ(MMpush(&m, ITOO(a)), 0);
  // The function goes on top of its arguments, where the interpreter is started.
  EXPECT_EQ(MMpush(&m, slot(functionSlot)), 0);
  return Minterpreter(&m);
}

int InterpreterTest::runCode(const Code& code, const std::vector<int32_t>& globals) {
  return run(function(0, 0, code, globals));
}
