// Instructions per second of the interpreter's dispatch loop on hand-written bytecode: an integer
// loop (short instructions, jumps, locals) and a recursive function (calls and returns), so that
// later changes to the loop can be compared. Run: build/bench/interpreter_dispatch
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "machine.h"
#include "vm/bytecode_stream.h"
#include "vm/interpreter.h"
#include "vm/interpreter_records.h"
#include "vm/opcodes.h"

namespace {

constexpr int32_t TAPE_WORDS = 1 << 20;

// Instructions run by one iteration of the loop below, and by one call of fib.
constexpr int64_t LOOP_INSTRUCTIONS = 19;

struct Machine {
  Machine() {
    if (MMinimachine(&m, TAPE_WORDS) != 0) abort();
  }
  ~Machine() { MMfreemachine(&m); }

  // Pushes a compiled function of `args` parameters and `locals` extra locals, whose only global
  // reference is the variable record in stack slot `global` (or none).
  template <class Write>
  int32_t function(int32_t args, int32_t locals, Write write, int32_t global = 0) {
    BytecodeStream code(4096);
    write(code);
    code.optimise();
    MMpush(&m, code.save(&m));
    int32_t globals = MMmalloc(&m, global ? 1 : 0, TYPETAB);
    if (global) MMstore(&m, globals, 0, m.tapeEnd[global]);
    MMpush(&m, PTOO(globals));
    MMmakeCompiledFunction(&m, args, locals);
    return m.pp;
  }
  // A variable record {name, value} in a new slot.
  int32_t variable() {
    int32_t b = MMmallocCLR(&m, 2, TYPETAB);
    MMstore(&m, b, 0, NIL);
    MMstore(&m, b, 1, NIL);
    MMpush(&m, PTOO(b));
    return m.pp;
  }
  int32_t call(int32_t functionSlot, int32_t arg) {
    int32_t depth = m.pp;
    MMpush(&m, ITOO(arg));
    MMpush(&m, m.tapeEnd[functionSlot]);
    if (Minterpreter(&m) != 1) abort();
    int32_t r = OTOI(MMget(&m, 0));
    m.pp = depth;
    return r;
  }
  Mmachine m{};
};

// sum of ((i mod 7)^2 mod 7) for i < n; locals: n, i, sum.
void writeLoop(BytecodeStream& c) {
  uint32_t loop = c.length;
  c.writeOp(OP_GETLOC1);
  c.writeOp(OP_GETLOC0);
  c.writeOp(OP_LT);
  uint32_t toEnd = c.writeJump(OP_JUMPIFNOT);
  c.writeOp(OP_GETLOC2);
  c.writeOp(OP_GETLOC1);
  c.writeOp(OP_PUSHBYTE, 7);
  c.writeOp(OP_MOD);
  c.writeOp(OP_SQR);
  c.writeOp(OP_PUSHBYTE, 7);
  c.writeOp(OP_MOD);
  c.writeOp(OP_ADD);
  c.writeOp(OP_SETLOC2);
  c.writeOp(OP_POP);
  c.writeOp(OP_GETLOC1);
  c.writeOp(OP_INC);
  c.writeOp(OP_SETLOC1);
  c.writeOp(OP_POP);
  c.writeOp(OP_JUMP, static_cast<int32_t>(loop));
  c.backPatch(toEnd, static_cast<int32_t>(c.length));
  c.writeOp(OP_GETLOC2);
  c.writeOp(OP_RET);
}

void BM_IntegerLoop(benchmark::State& state) {
  Machine machine;
  // i and sum start at 0 rather than NIL: the loop sets them before the first test.
  int32_t loop = machine.function(1, 2, [](BytecodeStream& c) {
    c.writePushint(0);
    c.writeOp(OP_SETLOC1);
    c.writeOp(OP_SETLOC2);
    c.writeOp(OP_POP);
    writeLoop(c);
  });
  const int32_t n = static_cast<int32_t>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(machine.call(loop, n));
  state.counters["instructions/s"] =
      benchmark::Counter(static_cast<double>(LOOP_INSTRUCTIONS * n * state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_IntegerLoop)->Arg(1000000)->Unit(benchmark::kMillisecond);

// fib n = if n < 2 then n else fib (n - 1) + fib (n - 2)
void BM_RecursiveCalls(benchmark::State& state) {
  Machine machine;
  int32_t self = machine.variable();
  int32_t fib = machine.function(1, 0, [](BytecodeStream& c) {
    c.writeOp(OP_GETLOC0);
    c.writePushint(2);
    c.writeOp(OP_LT);
    uint32_t toElse = c.writeJump(OP_JUMPIFNOT);
    c.writeOp(OP_GETLOC0);
    c.writeOp(OP_RET);
    c.backPatch(toElse, static_cast<int32_t>(c.length));
    c.writeOp(OP_GETLOC0);
    c.writeOp(OP_DEC);
    c.writeOp(OP_GETGLOB0);
    c.writeOp(OP_CALL);
    c.writeOp(OP_GETLOC0);
    c.writePushint(2);
    c.writeOp(OP_SUB);
    c.writeOp(OP_GETGLOB0);
    c.writeOp(OP_CALL);
    c.writeOp(OP_ADD);
    c.writeOp(OP_RET);
  }, self);
  MMstore(&machine.m, OTOP(machine.m.tapeEnd[self]), 1, machine.m.tapeEnd[fib]);
  const int32_t n = static_cast<int32_t>(state.range(0));
  // fib n makes c(n) = c(n-1) + c(n-2) + 1 calls; the leaves run 6 instructions, the others 15.
  int64_t leaves = 0, inner = 0;
  {
    int64_t l0 = 1, i0 = 0, l1 = 1, i1 = 0;  // n = 0 and n = 1
    for (int32_t k = 2; k <= n; k++) {
      int64_t l2 = l0 + l1, i2 = i0 + i1 + 1;
      l0 = l1, i0 = i1, l1 = l2, i1 = i2;
    }
    leaves = n == 0 ? l0 : l1;
    inner = n == 0 ? i0 : i1;
  }
  for (auto _ : state) benchmark::DoNotOptimize(machine.call(fib, n));
  const double instructions = static_cast<double>(leaves * 6 + inner * 15);
  state.counters["instructions/s"] =
      benchmark::Counter(instructions * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["calls/s"] = benchmark::Counter(static_cast<double>(leaves + inner) *
                                                     static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RecursiveCalls)->Arg(25)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
