// Tests of the interpreter: hand-written bytecode and registered test natives run on the machine.
#include "vm/interpreter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "log.h"
#include "native_index.h"
#include "settings.h"
#include "string_values.h"
#include "testsupport/interpreter_fixture.h"
#include "vm/interpreter_records.h"
#include "vm/opcodes.h"
#include "vm/vm_errors.h"
#include "zelm_main.h"

namespace {

int32_t recordedDepth = 0;
int calls = 0;
bool currentRestored = false;

// fun [] I: remembers the stack depth at which it runs.
int nativeDepth(Mmachine* m) {
  recordedDepth = m->pp;
  return MMpush(m, ITOO(0));
}

// fun [] I: counts its calls.
int nativeCount(Mmachine* m) { return MMpush(m, ITOO(++calls)); }

// fun [I] I
int nativeDouble(Mmachine* m) {
  MMset(m, 0, ITOO(OTOI(MMget(m, 0)) * 2));
  return 0;
}

// fun [fun [u0] u1 u0] u1: calls back into the script function with the value.
int nativeApply(Mmachine* m) {
  int32_t f = MMget(m, 1);
  MMset(m, 1, MMget(m, 0));
  MMset(m, 0, f);
  int r = Minterpreter(m);
  return r == 1 ? 0 : r;
}

// Leaves its argument and one more word.
int nativeLeavesTwo(Mmachine* m) { return MMpush(m, ITOO(0)); }

// A nested run that fails; its result is the run's code.
int nativeNestedFailure(Mmachine* m) {
  Interpreter* outer = Interpreter::current;
  MMpush(m, NIL);
  int r = Minterpreter(m);
  currentRestored = Interpreter::current == outer && outer != nullptr;
  MMset(m, 0, ITOO(r));
  return 0;
}

std::vector<std::string> lines(const LogCapture& log) { return log.messages(); }

int twiceCalls = 0;

int32_t twiceWord(int32_t w) { return w == NIL ? NIL : ITOO(OTOI(w) * 2); }

// fun [I] I, declared as the computation twiceWord: counts the calls that reach it.
int nativeTwice(Mmachine* m) {
  twiceCalls++;
  MMset(m, 0, twiceWord(MMget(m, 0)));
  return 0;
}

}  // namespace

TEST_F(InterpreterTest, CallOfNilIsAnEmptyPrototype) {
  LogCapture log(0);
  ASSERT_EQ(MMpush(&m, NIL), 0);
  EXPECT_EQ(Minterpreter(&m), -10);
  EXPECT_EQ(m.error, -10);
  EXPECT_EQ(lines(log), std::vector<std::string>{"empty prototype\n"});
  EXPECT_EQ(Interpreter::current, nullptr);
}

TEST_F(InterpreterTest, NativeCalledDirectlyLeavesItsResultInPlaceOfArgumentsAndFunction) {
  int32_t twice = native(nativeDouble, 1);
  int32_t depth = m.pp;
  EXPECT_EQ(run(twice, {21}), 1);
  EXPECT_EQ(m.pp, depth - 1);
  EXPECT_EQ(top(), ITOO(42));
}

// A native declared as a computation of its argument word is that computation on the inline call
// path, called with its function on the stack or held; the general path (developer mode, or a
// collection at every allocation) calls the native. Either way the result is the same.
TEST_F(InterpreterTest, ADeclaredWordNativeRunsAsItsComputation) {
  PKdeclareWordNative(nativeTwice, twiceWord);
  for (int developer : {0, 1}) {
    SCOPED_TRACE(developer);
    setDeveloper(developer);
    twiceCalls = 0;
    int32_t callee = variable(slot(native(nativeTwice, 1)));
    // f x = twice x + twice (x + 1) + twice nil
    int32_t f = function(1, 0, [](BytecodeStream& code) {
      code.writeOp(OP_GETLOC0);
      code.writeOp(OP_GETGLOB0);
      code.writeOp(OP_CALL);
      code.writeOp(OP_GETLOC0);
      code.writeOp(OP_PUSHINT1);
      code.writeOp(OP_ADD);
      code.writeOp(OP_GETGLOB0);
      code.writeOp(OP_CALL);
      code.writeOp(OP_ADD);
      code.writeOp(OP_PUSHNIL);
      code.writeOp(OP_GETGLOB0);
      code.writeOp(OP_CALL);
      code.writeOp(OP_MKTUPLE2);
      code.writeOp(OP_RET);
    }, {callee});
    int32_t depth = m.pp;
    EXPECT_EQ(run(f, {10}), 1);
    EXPECT_EQ(m.pp, depth - 1);
    EXPECT_EQ(MMfetch(&m, OTOP(top()), 0), ITOO(42));
    EXPECT_EQ(MMfetch(&m, OTOP(top()), 1), NIL);
    EXPECT_EQ(twiceCalls, developer || MMgcEveryAlloc ? 3 : 0);
    MMsetPP(&m, depth);
  }
}

// Closures are called in tail position (through the general call) and not (inline), with their
// arguments pushed or spread from a tuple.
TEST_F(InterpreterTest, ClosuresBindTheLastParameter) {
  int32_t pair = variable(slot(function(2, 1, [](BytecodeStream& c) {
    c.writeOp(OP_GETLOC0);
    c.writeOp(OP_GETLOC1);
    c.writeOp(OP_MKTUPLE2);
    c.writeOp(OP_RET);
  })));
  int32_t depth = m.pp;
  // Each case writes the call; the pair it returns is {first, second}.
  struct ClosureCall {
    const char* name;
    void (*write)(BytecodeStream& c);
    int32_t first, second;
  };
  const ClosureCall cases[] = {
      {"mkfun2 pair 5, called with 3",
       [](BytecodeStream& c) {
         c.writePushint(3);
         c.writeOp(OP_GETGLOB0);
         c.writePushint(5);
         c.writeOp(OP_MKFUN);
         c.writeOp(OP_CALL);
       },
       3, 5},
      {"mkfun1 (mkfun2 pair 5) 7, called with no argument",
       [](BytecodeStream& c) {
         c.writeOp(OP_GETGLOB0);
         c.writePushint(5);
         c.writeOp(OP_MKFUN);
         c.writePushint(7);
         c.writeOp(OP_MKFUN);
         c.writeOp(OP_CALL);
       },
       7, 5},
      {"exec (mkfun2 pair 5) with [9]",
       [](BytecodeStream& c) {
         c.writeOp(OP_GETGLOB0);
         c.writePushint(5);
         c.writeOp(OP_MKFUN);
         c.writePushint(9);
         c.writeOp(OP_MKTUPLE1);
         c.writeOp(OP_CALLTUPLE);
       },
       9, 5},
  };
  for (const ClosureCall& t : cases) {
    for (bool tail : {true, false}) {
      ASSERT_EQ(runCode(
                    [&](BytecodeStream& c) {
                      t.write(c);
                      if (!tail) c.writeOp(OP_NOP);
                      c.writeOp(OP_RET);
                    },
                    {pair}),
                1)
          << t.name;
      EXPECT_EQ(field(top(), 0), ITOO(t.first)) << t.name << ", tail " << tail;
      EXPECT_EQ(field(top(), 1), ITOO(t.second)) << t.name << ", tail " << tail;
      m.pp = depth;
    }
  }
  // mkfun of NIL is NIL
  ASSERT_EQ(runCode([](BytecodeStream& c) {
              c.writeOp(OP_PUSHNIL);
              c.writePushint(5);
              c.writeOp(OP_MKFUN);
              c.writeOp(OP_RET);
            }),
            1);
  EXPECT_EQ(top(), NIL);
}

// A native whose argument was bound runs with it, called directly or through a tuple, in and out
// of developer mode.
TEST_F(InterpreterTest, ANativeRunsWithItsBoundArgument) {
  const Code calls[] = {
      [](BytecodeStream& c) {
        c.writeOp(OP_GETGLOB0);
        c.writePushint(21);
        c.writeOp(OP_MKFUN);
        c.writeOp(OP_CALL);
        c.writeOp(OP_RET);
      },
      [](BytecodeStream& c) {
        c.writeOp(OP_GETGLOB0);
        c.writePushint(21);
        c.writeOp(OP_MKFUN);
        c.writeOp(OP_MKTUPLE, 0);
        c.writeOp(OP_CALLTUPLE);
        c.writeOp(OP_RET);
      },
  };
  for (int developer : {0, 1}) {
    setDeveloper(developer);
    int32_t twice = variable(slot(native(nativeDouble, 1)));
    for (const Code& code : calls) {
      ASSERT_EQ(runCode(code, {twice}), 1) << "developer " << developer;
      EXPECT_EQ(top(), ITOO(42)) << "developer " << developer;
    }
  }
}

TEST_F(InterpreterTest, CallTupleSpreadsItsFields) {
  calls = 0;
  int32_t count = variable(slot(native(nativeCount, 0)));
  int32_t pair = variable(slot(function(2, 0, [](BytecodeStream& c) {
    c.writeOp(OP_GETLOC0);
    c.writeOp(OP_GETLOC1);
    c.writeOp(OP_SUB);
    c.writeOp(OP_RET);
  })));
  int32_t depth = m.pp;
  auto spread = [](Opcode tuple) {
    return [tuple](BytecodeStream& c) {
      c.writeOp(OP_GETGLOB0);
      c.writeOp(tuple, 0);
      c.writeOp(OP_CALLTUPLE);
      c.writeOp(OP_RET);
    };
  };
  ASSERT_EQ(runCode(spread(OP_MKTUPLE), {count}), 1);
  EXPECT_EQ(top(), ITOO(1));
  m.pp = depth;
  ASSERT_EQ(runCode(spread(OP_PUSHNIL), {count}), 1);
  EXPECT_EQ(top(), NIL);
  EXPECT_EQ(calls, 1);
  m.pp = depth;
  ASSERT_EQ(runCode(
                [](BytecodeStream& c) {
                  c.writeOp(OP_GETGLOB0);
                  c.writePushint(10);
                  c.writePushint(3);
                  c.writeOp(OP_MKTUPLE2);
                  c.writeOp(OP_CALLTUPLE);
                  c.writeOp(OP_RET);
                },
                {pair}),
            1);
  EXPECT_EQ(top(), ITOO(7));
  m.pp = depth;
  // A run may start from [f tuple] as well.
  ASSERT_EQ(MMpush(&m, MMfetch(&m, OTOP(slot(pair)), 1)), 0);
  ASSERT_EQ(MMpush(&m, ITOO(20)), 0);
  ASSERT_EQ(MMpush(&m, ITOO(8)), 0);
  pushTuple(2);
  EXPECT_EQ(Minterpreter2(&m, OP_CALLTUPLE), 1);
  EXPECT_EQ(top(), ITOO(12));
  EXPECT_EQ(m.pp, depth - 1);
}

// The tuple made just before a `calltuple` gives the call the same arguments, in the same order,
// whether its fields were held or on the stack, and a function of NIL still makes the result NIL.
TEST_F(InterpreterTest, ATupleMadeForCallTupleSpreadsAsAnyTuple) {
  // f(a, b, c) = a - b * c, so that every order of the fields gives another result.
  int32_t three = variable(slot(function(3, 0, [](BytecodeStream& c) {
    c.writeOp(OP_GETLOC0);
    c.writeOp(OP_GETLOC1);
    c.writeOp(OP_GETLOC2);
    c.writeOp(OP_MUL);
    c.writeOp(OP_SUB);
    c.writeOp(OP_RET);
  })));
  int32_t twice = variable(slot(native(nativeDouble, 1)));
  int32_t two = variable(slot(function(2, 0, [](BytecodeStream& c) {
    c.writeOp(OP_GETLOC0);
    c.writeOp(OP_GETLOC1);
    c.writeOp(OP_SUB);
    c.writeOp(OP_RET);
  })));
  int32_t depth = m.pp;
  struct Spread {
    const char* name;
    void (*write)(BytecodeStream& c);
    int32_t result;
  };
  const Spread cases[] = {
      {"three fields, all on the stack",
       [](BytecodeStream& c) {
         c.writeOp(OP_GETGLOB0);
         c.writePushint(100);
         c.writePushint(3);
         c.writePushint(5);
         c.writeOp(OP_MKTUPLE, 3);
         c.writeOp(OP_CALLTUPLE);
       },
       85},
      {"two fields, the lower on the stack and the upper held",
       [](BytecodeStream& c) {
         c.writeOp(OP_GETGLOB2);
         c.writePushint(30);
         c.writeOp(OP_NOP);
         c.writePushint(9);
         c.writeOp(OP_MKTUPLE2);
         c.writeOp(OP_CALLTUPLE);
       },
       21},
      {"a native of one held field",
       [](BytecodeStream& c) {
         c.writeOp(OP_GETGLOB1);
         c.writePushint(21);
         c.writeOp(OP_MKTUPLE1);
         c.writeOp(OP_CALLTUPLE);
       },
       42},
      {"a function of NIL",
       [](BytecodeStream& c) {
         c.writeOp(OP_PUSHNIL);
         c.writePushint(1);
         c.writePushint(2);
         c.writeOp(OP_MKTUPLE2);
         c.writeOp(OP_CALLTUPLE);
       },
       -1},
  };
  for (const Spread& t : cases) {
    LogCapture log;
    ASSERT_EQ(runCode(
                  [&](BytecodeStream& c) {
                    t.write(c);
                    c.writeOp(OP_RET);
                  },
                  {three, twice, two}),
              1)
        << t.name << log.text();
    EXPECT_EQ(top(), t.result < 0 ? NIL : ITOO(t.result)) << t.name;
    m.pp = depth;
  }
}

// A return takes the top word as the result and drops every word above the caller's, whether the
// result was pushed or held, alone or above another held word.
TEST_F(InterpreterTest, AReturnLeavesOnlyItsResult) {
  struct Return {
    const char* name;
    void (*write)(BytecodeStream& c);
    int32_t result;
  };
  const Return cases[] = {
      {"a pushed result",
       [](BytecodeStream& c) {
         c.writeOp(OP_GETLOC0);
         c.writeOp(OP_NOP);
       },
       5},
      {"a held result", [](BytecodeStream& c) { c.writeOp(OP_GETLOC1); }, 7},
      {"the upper of two held words",
       [](BytecodeStream& c) {
         c.writeOp(OP_GETLOC0);
         c.writeOp(OP_GETLOC1);
       },
       7},
      {"two held words above pushed ones",
       [](BytecodeStream& c) {
         c.writeOp(OP_GETLOC1);
         c.writeOp(OP_GETLOC2);
         c.writeOp(OP_NOP);
         c.writeOp(OP_GETLOC1);
         c.writeOp(OP_GETLOC0);
       },
       5},
  };
  for (const Return& t : cases) {
    // g(a, b) with one extra local, called by a function that goes on after the call.
    int32_t g = variable(slot(function(2, 1, [&](BytecodeStream& c) {
      t.write(c);
      c.writeOp(OP_RET);
    })));
    int32_t main = function(0, 0, [](BytecodeStream& c) {
      c.writePushint(5);
      c.writePushint(7);
      c.writeOp(OP_GETGLOB0);
      c.writeOp(OP_CALL);
      c.writePushint(1000);
      c.writeOp(OP_ADD);
      c.writeOp(OP_RET);
    }, {g});
    int32_t depth = m.pp;
    ASSERT_EQ(run(main), 1) << t.name;
    EXPECT_EQ(top(), ITOO(t.result + 1000)) << t.name;
    EXPECT_EQ(m.pp, depth - 1) << t.name;
  }
}

class TailCallTest : public InterpreterTest {
 protected:
  // loop n: if n = 0 then depth () else loop (n - 1), both calls in tail position.
  int32_t depthAfter(int32_t iterations) {
    int32_t base = m.pp;
    EXPECT_EQ(run(loop_, {iterations}), 1);
    EXPECT_EQ(m.pp, base - 1);
    m.pp = base;
    return recordedDepth;
  }
  void makeLoop() {
    int32_t self = variable();
    int32_t depth = variable(slot(native(nativeDepth, 0)));
    loop_ = function(1, 0, [](BytecodeStream& c) {
      c.writeOp(OP_GETLOC0);
      uint32_t toEnd = c.writeJump(OP_JUMPIFNOT);
      c.writeOp(OP_GETLOC0);
      c.writeOp(OP_DEC);
      c.writeOp(OP_GETGLOB0);
      c.writeOp(OP_CALL);
      c.writeOp(OP_RET);
      c.backPatch(toEnd, static_cast<int32_t>(c.length));
      c.writeOp(OP_GETGLOB1);
      c.writeOp(OP_CALL);
      c.writeOp(OP_RET);
    }, {self, depth});
    setVariable(self, slot(loop_));
  }
  int32_t loop_ = 0;
};

TEST_F(TailCallTest, AMillionTailCallsRunAtConstantDepth) {
  makeLoop();
  int32_t one = depthAfter(1);
  EXPECT_EQ(depthAfter(1000000), one);
}

TEST_F(TailCallTest, DeveloperModeKeepsEveryFrame) {
  setDeveloper(1);
  makeLoop();
  int32_t one = depthAfter(1);
  // Per level: the argument, two developer words and the six words of the frame record, less the
  // word of the function value that the frame reuses, plus the two pushes before the next call.
  EXPECT_EQ(one - depthAfter(10), 9 * 9);
}

TEST_F(InterpreterTest, TailCallToALargerFrameReturnsToTheFirstCaller) {
  int32_t five = variable(slot(function(3, 2, [](BytecodeStream& c) {
    for (Opcode op : {OP_GETLOC0, OP_GETLOC1, OP_GETLOC2, OP_GETLOC3, OP_GETLOC4}) c.writeOp(op);
    c.writeOp(OP_MKTUPLE, 5);
    c.writeOp(OP_RET);
  })));
  int32_t two = variable(slot(function(1, 1, [](BytecodeStream& c) {
    c.writePushint(10);
    c.writePushint(20);
    c.writePushint(30);
    c.writeOp(OP_GETGLOB0);
    c.writeOp(OP_CALL);
    c.writeOp(OP_RET);
  }, {five})));
  int32_t depth = m.pp;
  ASSERT_EQ(runCode(
                [](BytecodeStream& c) {
                  c.writePushint(100);
                  c.writePushint(1);
                  c.writeOp(OP_GETGLOB0);
                  c.writeOp(OP_CALL);
                  c.writeOp(OP_MKTUPLE2);
                  c.writeOp(OP_RET);
                },
                {two}),
            1);
  EXPECT_EQ(m.pp, depth - 2);
  EXPECT_EQ(field(top(), 0), ITOO(100));
  int32_t locals = field(top(), 1);
  EXPECT_EQ(MMsize(&m, OTOP(locals)), 5);
  const int32_t expected[] = {ITOO(10), ITOO(20), ITOO(30), NIL, NIL};
  for (int32_t i = 0; i < 5; i++) EXPECT_EQ(field(locals, i), expected[i]) << i;
}

namespace {

// An operand pushed by bytecode: an integer, a float, or NIL.
struct Operand {
  enum Kind { INT, FLOAT, NONE, ABSENT } kind;
  int32_t i;
  float f;
};
Operand I(int32_t v) { return {Operand::INT, v, 0}; }
Operand F(float v) { return {Operand::FLOAT, 0, v}; }
const Operand NIL_OPERAND{Operand::NONE, 0, 0};
const Operand ABSENT{Operand::ABSENT, 0, 0};

void pushOperand(BytecodeStream& c, const Operand& o) {
  if (o.kind == Operand::INT) c.writeOp(OP_PUSHINT, o.i);
  if (o.kind == Operand::FLOAT) c.writeOp(OP_PUSHFLOAT, o.f);
  if (o.kind == Operand::NONE) c.writeOp(OP_PUSHNIL);
}

struct ArithmeticCase {
  const char* name;
  Opcode op;
  Operand a, b;
  int result;      // the run's result
  int32_t word;    // the value word left, when the run completed
};

const float NaN = std::nanf("");

const ArithmeticCase arithmetic[] = {
    {"add NIL 3", OP_ADD, NIL_OPERAND, I(3), 1, NIL},
    {"add", OP_ADD, I(2), I(3), 1, ITOO(5)},
    {"eq NIL NIL", OP_EQ, NIL_OPERAND, NIL_OPERAND, 1, ITOO(1)},
    {"ne NIL 0", OP_NE, NIL_OPERAND, I(0), 1, ITOO(1)},
    {"iszero NIL", OP_ISZERO, NIL_OPERAND, ABSENT, 1, ITOO(0)},
    {"notone NIL", OP_NOTONE, NIL_OPERAND, ABSENT, 1, ITOO(1)},
    {"div truncates", OP_DIV, I(7), I(-2), 1, ITOO(-3)},
    {"mod takes the sign of a", OP_MOD, I(-7), I(2), 1, ITOO(-1)},
    {"div by 0", OP_DIV, I(1), I(0), -4, 0},
    {"mod by 0", OP_MOD, I(1), I(0), -4, 0},
    {"div of NIL by 0 is NIL", OP_DIV, NIL_OPERAND, I(0), 1, NIL},
    {"mod by NIL", OP_MOD, I(5), NIL_OPERAND, 1, NIL},
    {"div of the lowest integer by -1 wraps", OP_DIV, I(-0x40000000), I(-1), 1, ITOO(-0x40000000)},
    {"neg of the lowest integer wraps", OP_NEG, I(-0x40000000), ABSENT, 1, ITOO(-0x40000000)},
    {"mul wraps", OP_MUL, I(0x20000000), I(4), 1, 0},
    {"shl past the width", OP_SHL, I(1), I(31), 1, 0},
    {"shr is arithmetic", OP_SHR, I(-8), I(1), 1, ITOO(-4)},
    {"not", OP_NOT, I(0), ABSENT, 1, ITOO(-1)},
    {"lt", OP_LT, I(2), I(3), 1, ITOO(1)},
    {"andb", OP_ANDB, I(0), I(5), 1, ITOO(0)},
    {"sqr", OP_SQR, I(-5), ABSENT, 1, ITOO(25)},
    {"divf by 0.0", OP_DIVF, F(1.0f), F(0.0f), -4, 0},
    {"divf by -0.0", OP_DIVF, F(1.0f), F(-0.0f), -4, 0},
    {"divf", OP_DIVF, F(1.0f), F(4.0f), 1, FTOO(0.25f)},
    {"ftoi truncates", OP_FTOI, F(-2.7f), ABSENT, 1, ITOO(-2)},
    {"itof", OP_ITOF, I(3), ABSENT, 1, FTOO(3.0f)},
    {"negf", OP_NEGF, F(1.5f), ABSENT, 1, FTOO(-1.5f)},
    {"nef NaN", OP_NEF, F(NaN), F(NaN), 1, ITOO(1)},
    {"eqf NaN", OP_EQF, F(NaN), F(NaN), 1, ITOO(0)},
    {"addf NIL", OP_ADDF, F(1.0f), NIL_OPERAND, 1, NIL},
    {"sqrf", OP_SQRF, F(3.0f), ABSENT, 1, FTOO(9.0f)},
};

}  // namespace

// Each instruction runs on its operands as pushed just before it, with a `nop` between the two, and
// with a `nop` before it, and its result is used directly, or stored to a local and read back.
TEST_F(InterpreterTest, ArithmeticOnStoredWords) {
  int32_t depth = m.pp;
  for (const auto& t : arithmetic) {
    for (int apart : {0, 1, 2}) {
      for (bool stored : {false, true}) {
        LogCapture log(0);
        int r = run(function(0, 1, [&](BytecodeStream& c) {
          pushOperand(c, t.a);
          if (apart == 1) c.writeOp(OP_NOP);
          pushOperand(c, t.b);
          if (apart == 2) c.writeOp(OP_NOP);
          c.writeOp(t.op);
          if (stored) {
            c.writeOp(OP_SETLOC0);
            c.writeOp(OP_POP);
            c.writeOp(OP_PUSHINT2);
            c.writeOp(OP_POP);
            c.writeOp(OP_GETLOC0);
          }
          c.writeOp(OP_RET);
        }));
        std::string name = std::string(t.name) + ", nop at " + std::to_string(apart) + (stored ? ", stored" : "");
        EXPECT_EQ(r, t.result) << name;
        if (r == 1) {
          EXPECT_EQ(top(), t.word) << name;
        } else {
          EXPECT_EQ(lines(log), std::vector<std::string>{"division by zero error\n"}) << name;
        }
        m.pp = depth;
      }
    }
  }
}

// A test followed by `jumpifnot` branches as the same test followed by `nop` and `jumpifnot` does.
TEST_F(InterpreterTest, TestsBranchAsTheirResultSays) {
  const Opcode tests[] = {OP_EQ, OP_NE, OP_LT, OP_GT, OP_LE, OP_GE};
  const Operand operands[] = {I(-3), I(0), I(2), NIL_OPERAND};
  int32_t depth = m.pp;
  // apart: 0 nothing between, 1 a `nop` between the operands, 2 `nop`s between everything.
  auto branch = [&](Opcode test, const Operand& a, const Operand& b, int apart) {
    EXPECT_EQ(runCode([&](BytecodeStream& c) {
                pushOperand(c, a);
                if (apart >= 1) c.writeOp(OP_NOP);
                pushOperand(c, b);
                if (apart == 2) c.writeOp(OP_NOP);
                c.writeOp(test);
                if (apart == 2) c.writeOp(OP_NOP);
                uint32_t toElse = c.writeJump(OP_JUMPIFNOT);
                c.writePushint(1);
                c.writeOp(OP_RET);
                c.backPatch(toElse, static_cast<int32_t>(c.length));
                c.writePushint(0);
                c.writeOp(OP_RET);
              }),
              1);
    int32_t taken = top();
    m.pp = depth;
    return taken;
  };
  for (Opcode test : tests) {
    for (const Operand& a : operands) {
      for (const Operand& b : operands) {
        int32_t expected = branch(test, a, b, 2);
        EXPECT_EQ(branch(test, a, b, 0), expected) << test << " " << a.i << " " << b.i;
        EXPECT_EQ(branch(test, a, b, 1), expected) << test << " " << a.i << " " << b.i;
      }
    }
  }
  EXPECT_EQ(branch(OP_LT, I(1), I(2), 0), ITOO(1));
  EXPECT_EQ(branch(OP_LT, I(2), I(1), 0), ITOO(0));
  EXPECT_EQ(branch(OP_LT, NIL_OPERAND, I(1), 0), ITOO(1));
}

TEST_F(InterpreterTest, DivfByNaNGivesNaN) {
  ASSERT_EQ(runCode([](BytecodeStream& c) {
              c.writeOp(OP_PUSHFLOAT, 1.0f);
              c.writeOp(OP_PUSHFLOAT, NaN);
              c.writeOp(OP_DIVF);
              c.writeOp(OP_RET);
            }),
            1);
  EXPECT_NE(top(), NIL);
  EXPECT_TRUE(std::isnan(OTOF(top())));
}

namespace {

// [3-field table] at index -1, read through `chktab` when `check` is set.
BytecodeStream& readOutside(BytecodeStream& c, bool check) {
  c.writePushint(3);
  c.writePushint(0);
  c.writeOp(OP_MKTAB);
  c.writeOp(OP_PUSHINT, -1);
  if (check) c.writeOp(OP_CHKTAB);
  c.writeOp(OP_GETTAB);
  c.writeOp(OP_RET);
  return c;
}

const std::vector<std::string> outOfBounds = {"line 96 in vm/array\n",
                                              "(!) Array index (-1) is out of bounds. (Array size is 3.)\n",
                                              "syntax error\n"};

}  // namespace

TEST_F(InterpreterTest, IndexOutsideATableIsAnErrorWithChecksAndNilWithout) {
  int32_t depth = m.pp;
  {
    optionRuntimeChecks = 1;
    LogCapture log(0);
    EXPECT_EQ(runCode([](BytecodeStream& c) { readOutside(c, true); }), -2);
    EXPECT_EQ(lines(log), outOfBounds);
    EXPECT_EQ(m.error, -2);
    m.pp = depth;
  }
  {
    // Code compiled without checks still never reads outside the table.
    LogCapture log(0);
    EXPECT_EQ(runCode([](BytecodeStream& c) { readOutside(c, false); }), -2);
    EXPECT_EQ(lines(log), outOfBounds);
    m.pp = depth;
  }
  optionRuntimeChecks = 0;
  ASSERT_EQ(runCode([](BytecodeStream& c) { readOutside(c, false); }), 1);
  EXPECT_EQ(top(), NIL);
  m.pp = depth;
  // A write outside does nothing; a write inside stores.
  ASSERT_EQ(runCode([](BytecodeStream& c) {
              c.writePushint(3);
              c.writePushint(0);
              c.writeOp(OP_MKTAB);
              c.writeOp(OP_DUP);
              c.writePushint(3);
              c.writePushint(9);
              c.writeOp(OP_SETTAB);
              c.writeOp(OP_POP);
              c.writeOp(OP_DUP);
              c.writePushint(2);
              c.writePushint(8);
              c.writeOp(OP_SETTAB);
              c.writeOp(OP_POP);
              c.writeOp(OP_RET);
            }),
            1);
  ASSERT_EQ(MMsize(&m, OTOP(top())), 3);
  EXPECT_EQ(field(top(), 0), ITOO(0));
  EXPECT_EQ(field(top(), 2), ITOO(8));
}

TEST_F(InterpreterTest, TableSizes) {
  int32_t depth = m.pp;
  ASSERT_EQ(runCode([](BytecodeStream& c) {
              c.writePushint(0);
              c.writeOp(OP_PUSHNIL);
              c.writeOp(OP_MKTAB);
              c.writeOp(OP_SIZETAB);
              c.writeOp(OP_RET);
            }),
            1);
  EXPECT_EQ(top(), ITOO(0));
  m.pp = depth;
  LogCapture log(0);
  EXPECT_EQ(runCode([](BytecodeStream& c) {
              c.writeOp(OP_PUSHINT, -1);
              c.writeOp(OP_PUSHNIL);
              c.writeOp(OP_MKTAB);
              c.writeOp(OP_RET);
            }),
            -2);
  EXPECT_EQ(lines(log), (std::vector<std::string>{"line 21 in vm/array\n", "(!) Size of new array is illegal (-1)\n",
                                                  "syntax error\n"}));
}

TEST_F(InterpreterTest, Assertions) {
  int32_t depth = m.pp;
  ASSERT_EQ(runCode([](BytecodeStream& c) {
              c.writePushint(1);
              c.writeOp(OP_ASSERT, 12);
              c.writeOp(OP_RET);
            }),
            1);
  EXPECT_EQ(top(), NIL);
  m.pp = depth;
  for (auto [failing, text] : {std::pair<Opcode, const char*>{OP_PUSHINT0, "Assertion violated"},
                               std::pair<Opcode, const char*>{OP_PUSHNIL, "Null assertion"}}) {
    LogCapture log(0);
    int32_t f = function(0, 0, [failing = failing](BytecodeStream& c) {
      c.writeOp(failing);
      c.writeOp(OP_ASSERT, 12);
      c.writeOp(OP_RET);
    });
    EXPECT_EQ(run(f), -2);
    char expected[128];
    snprintf(expected, sizeof expected, "(!) Function 0x%x, line #12: %s\n", OTOP(slot(f)), text);
    EXPECT_EQ(lines(log), (std::vector<std::string>{expected, "line 54 in vm/debug\n", "syntax error\n"}));
    m.pp = depth;
  }
}

TEST_F(InterpreterTest, InternalErrorsOfLocalBlocks) {
  for (auto [op, text] : {std::pair<Opcode, const char*>{OP_ADDLOC, "Interpreter::exec(): internal error: 'addloc'\n"},
                          std::pair<Opcode, const char*>{OP_REMLOC, "Interpreter::exec(): internal error: 'remloc'\n"}}) {
    LogCapture log(0);
    EXPECT_EQ(runCode([op = op](BytecodeStream& c) { c.writeOp(op); }), -2);
    EXPECT_TRUE(log.contains(text)) << text;
  }
}

TEST_F(InterpreterTest, NativeStackBalanceIsCheckedInDeveloperMode) {
  int32_t loose = native(nativeLeavesTwo, 1);
  int32_t depth = m.pp;
  EXPECT_EQ(run(loose, {4}), 1);
  m.pp = depth;
  setDeveloper(1);
  loose = native(nativeLeavesTwo, 1);
  depth = m.pp;
  LogCapture log(0);
  EXPECT_EQ(run(loose, {4}), -3);
  std::vector<std::string> got = lines(log);
  ASSERT_GE(got.size(), 6u);
  EXPECT_EQ(got[0], "(!) Package '', function '': Native function unbehaved!\n");
  char sp[64];
  snprintf(sp, sizeof sp, "  sp = %x (expected at %x)\n", depth - 2, depth - 1);
  EXPECT_EQ(got[1], sp);
  EXPECT_EQ(got[5], "return error (wrong bytecode)\n");
}

TEST_F(InterpreterTest, NativeCallsBackIntoAScriptThatCallsANative) {
  int32_t twice = variable(slot(native(nativeDouble, 1)));
  int32_t apply = variable(slot(native(nativeApply, 2)));
  int32_t plusOne = variable(slot(function(1, 0, [](BytecodeStream& c) {
    c.writeOp(OP_GETLOC0);
    c.writeOp(OP_GETGLOB0);
    c.writeOp(OP_CALL);
    c.writeOp(OP_INC);
    c.writeOp(OP_RET);
  }, {twice})));
  int32_t depth = m.pp;
  ASSERT_EQ(runCode(
                [](BytecodeStream& c) {
                  c.writeOp(OP_GETGLOB1);
                  c.writePushint(20);
                  c.writeOp(OP_GETGLOB0);
                  c.writeOp(OP_CALL);
                  c.writePushint(1000);
                  c.writeOp(OP_ADD);
                  c.writeOp(OP_RET);
                },
                {apply, plusOne}),
            1);
  EXPECT_EQ(top(), ITOO(1041));
  // The function of the run is kept in a slot, then its result comes on top.
  EXPECT_EQ(m.pp, depth - 2);
}

TEST_F(InterpreterTest, AFailedNestedRunRestoresTheCurrentInterpreter) {
  currentRestored = false;
  int32_t nested = variable(slot(native(nativeNestedFailure, 0)));
  LogCapture log(0);
  ASSERT_EQ(runCode(
                [](BytecodeStream& c) {
                  c.writeOp(OP_GETGLOB0);
                  c.writeOp(OP_CALL);
                  c.writeOp(OP_INC);
                  c.writeOp(OP_RET);
                },
                {nested}),
            1);
  EXPECT_EQ(top(), ITOO(-9));
  EXPECT_TRUE(currentRestored);
  EXPECT_EQ(Interpreter::current, nullptr);
}

TEST_F(InterpreterTest, ForgedNativeRecordsAreRefused) {
  calls = 0;
  native(nativeCount, 0);
  int32_t forged = native(nativeDouble, 1);
  int32_t depth = m.pp;
  for (int32_t index : {PKnativeCount() - 2, PKnativeCount() + 5, -1}) {
    MMstore(&m, OTOP(slot(forged)), FUN_GLOBALS, ITOO(index));
    EXPECT_EQ(run(forged, {1}), -3) << index;
    m.pp = depth;
  }
  EXPECT_EQ(calls, 0);
}

TEST_F(InterpreterTest, GlobalsAreSharedThroughTheirVariables) {
  int32_t shared = variable(ITOO(1));
  int32_t reader = variable(slot(function(0, 0, [](BytecodeStream& c) {
    c.writeOp(OP_GETGLOB0);
    c.writeOp(OP_RET);
  }, {shared})));
  ASSERT_EQ(runCode(
                [](BytecodeStream& c) {
                  c.writePushint(9);
                  c.writeOp(OP_SETGLOB0);
                  c.writeOp(OP_POP);
                  c.writeOp(OP_GETGLOB1);
                  c.writeOp(OP_CALL);
                  c.writeOp(OP_RET);
                },
                {shared, reader}),
            1);
  EXPECT_EQ(top(), ITOO(9));
  EXPECT_EQ(field(slot(shared), 1), ITOO(9));
}

// A tuple taken apart as `let t -> [x y]` compiles: fields read and stored from a copy of the tuple,
// with a field beyond the tuple read as NIL, all while earlier words are still held.
TEST_F(InterpreterTest, FieldsReadAndStoredFromACopy) {
  int32_t f = function(1, 3, [](BytecodeStream& c) {
    c.writePushint(40);
    c.writeOp(OP_GETLOC0);
    c.writeOp(OP_DUP);
    c.writeOp(OP_GETFIELD0);
    c.writeOp(OP_SETLOC1);
    c.writeOp(OP_POP);
    c.writeOp(OP_DUP);
    c.writeOp(OP_GETFIELD1);
    c.writeOp(OP_SETLOC2);
    c.writeOp(OP_POP);
    c.writeOp(OP_GETFIELD5);
    c.writeOp(OP_SETLOC3);
    c.writeOp(OP_POP);
    c.writeOp(OP_GETLOC1);
    c.writeOp(OP_GETLOC2);
    c.writeOp(OP_SUB);
    c.writeOp(OP_ADD);
    c.writeOp(OP_GETLOC3);
    c.writeOp(OP_MKTUPLE2);
    c.writeOp(OP_RET);
  });
  ASSERT_EQ(MMpush(&m, ITOO(9)), 0);
  ASSERT_EQ(MMpush(&m, ITOO(4)), 0);
  pushTuple(2);
  ASSERT_EQ(MMpush(&m, slot(f)), 0);
  ASSERT_EQ(Minterpreter(&m), 1);
  EXPECT_EQ(field(top(), 0), ITOO(45));
  EXPECT_EQ(field(top(), 1), NIL);
}

TEST_F(InterpreterTest, StringsLocalsAndStackInstructions) {
  int32_t depth = m.pp;
  ASSERT_EQ(runCode([](BytecodeStream& c) {
              c.writeOp(OP_PUSHSTR, "hello");
              c.writeOp(OP_RET);
            }),
            1);
  EXPECT_EQ(stringAt(OTOP(top())), "hello");
  m.pp = depth;
  // f a b = (b, a, swap2 ...) with a local written by setloc
  int32_t f = function(2, 1, [](BytecodeStream& c) {
    c.writeOp(OP_GETLOC1);
    c.writeOp(OP_SETLOC2);
    c.writeOp(OP_POP);
    c.writeOp(OP_GETLOC0);
    c.writeOp(OP_GETLOC2);
    c.writeOp(OP_SWAP);
    c.writePushint(7);
    c.writeOp(OP_SWAP2);
    c.writeByte(200);
    c.writeOp(OP_MKTUPLE, 3);
    c.writeOp(OP_RET);
  });
  ASSERT_EQ(run(f, {1, 2}), 1);
  EXPECT_EQ(field(top(), 0), ITOO(7));
  EXPECT_EQ(field(top(), 1), ITOO(1));
  EXPECT_EQ(field(top(), 2), ITOO(2));
}

TEST_F(InterpreterTest, LongLoopsPassTheLifeTestBetweenSlices) {
  // n iterations of seven instructions each: three slices.
  int32_t countdown = function(1, 0, [](BytecodeStream& c) {
    uint32_t loop = c.length;
    c.writeOp(OP_GETLOC0);
    uint32_t toEnd = c.writeJump(OP_JUMPIFNOT);
    c.writeOp(OP_GETLOC0);
    c.writeOp(OP_DEC);
    c.writeOp(OP_SETLOC0);
    c.writeOp(OP_POP);
    c.writeOp(OP_JUMP, static_cast<int32_t>(loop));
    c.backPatch(toEnd, static_cast<int32_t>(c.length));
    c.writePushint(7);
    c.writeOp(OP_RET);
  });
  EXPECT_EQ(run(countdown, {400000}), 1);
  EXPECT_EQ(top(), ITOO(7));
  // A machine asked to close stops the loop at its next life test.
  ZelmQuit = 1;
  LogCapture log;
  int r = run(countdown, {2000000000});
  ZelmQuit = 0;
  EXPECT_EQ(r, MERR_CLOSEDMACHINE);
  EXPECT_TRUE(log.contains("Script stopped: the machine is closing\n")) << log.text();
}

TEST_F(InterpreterTest, KEchoLogsTheThreeTopWords) {
  LogCapture log(0);
  ASSERT_EQ(runCode([](BytecodeStream& c) {
              c.writePushint(3);
              c.writePushint(2);
              c.writePushint(1);
              c.writeOp(OP_KECHO);
              c.writeOp(OP_RET);
            }),
            1);
  EXPECT_TRUE(log.contains("kEcho : 1 2 3 !!!\n"));
}

TEST_F(InterpreterTest, CommandOpcodeBuildsACommand) {
  int32_t b = MMmalloc(&m, 2, TYPEBUF);
  ASSERT_GE(b, 0);
  memcpy(MMstart(&m, b), "ping\0\0\0", 8);
  int32_t prototype = variable(slot(keep(PTOO(b))));
  ASSERT_EQ(runCode(
                [](BytecodeStream& c) {
                  c.writeOp(OP_MKTUPLE, 0);
                  c.writeOp(OP_GETGLOB0);
                  c.writeOp(OP_COM);
                  c.writeOp(OP_RET);
                },
                {prototype}),
            1);
  EXPECT_EQ(memcmp(MMstart(&m, OTOP(top())), "\x05\x00ping\x00", 7), 0);
}

namespace {

bool registersFound[4];
int32_t registersBp[3];

// Records what the call stack registers give 0, 1 and 2 frames up, and for no interpreter.
int nativeRegisters(Mmachine* m) {
  for (int n = 0; n < 3; n++) {
    int32_t fp = 0;
    registersFound[n] = Interpreter::getCallStackRegisters(Interpreter::current, n, &registersBp[n], &fp);
  }
  int32_t bp = 0, fp = 0;
  registersFound[3] = Interpreter::getCallStackRegisters(nullptr, 0, &bp, &fp);
  return MMpush(m, ITOO(0));
}

}  // namespace

class DeveloperTest : public InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    setDeveloper(1);
  }
  // Gives the function in the slot a variable record named `name` in a package named `package`.
  void name(int32_t functionSlot, const char* package, const char* name) {
    ASSERT_EQ(Mpushstring(&m, package), 0);
    pushTuple(1);
    int32_t packageRecord = m.pp;
    ASSERT_EQ(Mpushstring(&m, name), 0);
    for (int i = 1; i < 5; i++) ASSERT_EQ(MMpush(&m, NIL), 0);
    ASSERT_EQ(MMpush(&m, slot(packageRecord)), 0);
    pushTuple(6);
    MMstore(&m, OTOP(slot(functionSlot)), FUN_VARIABLE, top());
  }
};

TEST_F(DeveloperTest, MessagesNameTheFunctionAndListTheCallStack) {
  int32_t f = function(0, 0, [](BytecodeStream& c) {
    c.writeOp(OP_PUSHINT0);
    c.writeOp(OP_ASSERT, 3);
    c.writeOp(OP_RET);
  });
  name(f, "P", "f");
  int32_t callee = variable(slot(f));
  int32_t main = function(0, 0, [](BytecodeStream& c) {
    c.writeOp(OP_GETGLOB0);
    c.writeOp(OP_CALL);
    c.writeOp(OP_POP);
    c.writeOp(OP_PUSHNIL);
    c.writeOp(OP_RET);
  }, {callee});
  name(main, "P", "main");
  LogCapture log;
  EXPECT_EQ(run(main), -2);
  char assertion[128];
  snprintf(assertion, sizeof assertion, "(!) Package 'P', line #3, function 'f' (0x%x): Assertion violated\n",
           OTOP(slot(f)));
  // The verbose level also carries the collector's lines when it runs on every allocation.
  std::vector<std::string> got = lines(log);
  got.erase(got.begin(), std::find(got.begin(), got.end(), assertion));
  EXPECT_EQ(got, (std::vector<std::string>{assertion, "line 54 in vm/debug\n", "syntax error\n", "[0] P#f\n",
                                           "[1] P#main\n"}));
}

TEST_F(DeveloperTest, AReturnAboveExtraWordsIsMisbehaved) {
  int32_t f = function(0, 0, [](BytecodeStream& c) {
    c.writePushint(1);
    c.writePushint(2);
    c.writeOp(OP_RET);
  });
  int32_t depth = m.pp;
  LogCapture log(0);
  EXPECT_EQ(run(f), -3);
  // The function lies at depth - 1; no extra locals, two developer words, six frame words.
  int32_t bp = depth - 1 - 7;
  char sp[64];
  snprintf(sp, sizeof sp, "  sp = %x (expected at %x)\n", bp - 2, bp - 1);
  EXPECT_EQ(lines(log), (std::vector<std::string>{"(!) Interpreter::exec(): Misbehaved function call\n", sp,
                                                  "return error (wrong bytecode)\n"}));
}

TEST_F(InterpreterTest, NullNativeLeavesNil) {
  for (int developer : {0, 1}) {
    setDeveloper(developer);
    int32_t empty = native(nullptr, 2);
    int32_t depth = m.pp;
    LogCapture log(0);
    EXPECT_EQ(run(empty, {1, 2}), 1);
    EXPECT_EQ(m.pp, depth - 1);
    EXPECT_EQ(top(), NIL);
    std::vector<std::string> expected;
    if (developer) expected.push_back("(!) Warning: Package '', function '': Native function is null\n");
    EXPECT_EQ(lines(log), expected);
  }
}

TEST_F(InterpreterTest, CallStackRegistersClimbTheFrames) {
  int32_t probe = variable(slot(native(nativeRegisters, 0)));
  int32_t inner = variable(slot(function(0, 0, [](BytecodeStream& c) {
    c.writeOp(OP_GETGLOB0);
    c.writeOp(OP_CALL);
    c.writeOp(OP_INC);
    c.writeOp(OP_RET);
  }, {probe})));
  ASSERT_EQ(runCode(
                [](BytecodeStream& c) {
                  c.writeOp(OP_GETGLOB0);
                  c.writeOp(OP_CALL);
                  c.writeOp(OP_INC);
                  c.writeOp(OP_RET);
                },
                {inner}),
            1);
  EXPECT_EQ(top(), ITOO(2));
  EXPECT_TRUE(registersFound[0]);
  EXPECT_TRUE(registersFound[1]);
  EXPECT_FALSE(registersFound[2]);
  EXPECT_FALSE(registersFound[3]);
  EXPECT_GT(registersBp[1], registersBp[0]);
  EXPECT_EQ(registersBp[2], 0);
}

TEST_F(InterpreterTest, RunsThroughCollectionsAndTapeGrowth) {
  // build n: the list (n, (n - 1, ... (1, NIL))); sum l: head + sum tail, recursing deeper than the
  // tape is long, so the tape grows and the blocks move while frames are live.
  int32_t build = variable(slot(function(1, 1, [](BytecodeStream& c) {
    c.writeOp(OP_PUSHNIL);
    c.writeOp(OP_SETLOC1);
    c.writeOp(OP_POP);
    uint32_t loop = c.length;
    c.writeOp(OP_GETLOC0);
    uint32_t toEnd = c.writeJump(OP_JUMPIFNOT);
    c.writeOp(OP_GETLOC0);
    c.writeOp(OP_GETLOC1);
    c.writeOp(OP_MKTUPLE2);
    c.writeOp(OP_SETLOC1);
    c.writeOp(OP_POP);
    c.writeOp(OP_GETLOC0);
    c.writeOp(OP_DEC);
    c.writeOp(OP_SETLOC0);
    c.writeOp(OP_POP);
    c.writeOp(OP_JUMP, static_cast<int32_t>(loop));
    c.backPatch(toEnd, static_cast<int32_t>(c.length));
    c.writeOp(OP_GETLOC1);
    c.writeOp(OP_RET);
  })));
  int32_t sum = variable();
  setVariable(sum, slot(function(1, 0, [](BytecodeStream& c) {
    c.writeOp(OP_GETLOC0);
    c.writeOp(OP_PUSHNIL);
    c.writeOp(OP_EQ);
    uint32_t toElse = c.writeJump(OP_JUMPIFNOT);
    c.writeOp(OP_PUSHINT0);
    c.writeOp(OP_RET);
    c.backPatch(toElse, static_cast<int32_t>(c.length));
    c.writeOp(OP_GETLOC0);
    c.writeOp(OP_GETFIELD0);
    c.writeOp(OP_GETLOC0);
    c.writeOp(OP_GETFIELD1);
    c.writeOp(OP_GETGLOB0);
    c.writeOp(OP_CALL);
    c.writeOp(OP_ADD);
    c.writeOp(OP_RET);
  }, {sum})));
  int32_t main = function(1, 0, [](BytecodeStream& c) {
    c.writeOp(OP_GETLOC0);
    c.writeOp(OP_GETGLOB0);
    c.writeOp(OP_CALL);
    c.writeOp(OP_GETGLOB1);
    c.writeOp(OP_CALL);
    c.writeOp(OP_RET);
  }, {build, sum});
  const int32_t n = 3000;
  int32_t tape = m.tapeSize;
  ASSERT_EQ(run(main, {n}), 1);
  EXPECT_EQ(top(), ITOO(n * (n + 1) / 2));
  EXPECT_GT(m.tapeSize, tape);
}

TEST_F(InterpreterTest, PairsTakeTheirFieldsInOrderFromTheStackAndTheHeldWords) {
  // The same pair instruction with both fields on the stack, the upper one held, and both held;
  // a word left below must stay there.
  const struct {
    const char* what;
    std::vector<Opcode> ops;
    int32_t first, second, below;
  } cases[] = {
      {"both on the stack", {OP_PUSHINT0, OP_PUSHINT1, OP_PUSHINT2, OP_SWAP, OP_MKTUPLE2}, 2, 1, 0},
      {"the upper held", {OP_PUSHINT0, OP_PUSHINT2, OP_PUSHINT1, OP_SWAP, OP_PUSHINT0, OP_MKTUPLE2}, 2, 0, 1},
      {"both held", {OP_PUSHINT0, OP_PUSHINT1, OP_PUSHINT2, OP_MKTUPLE2}, 1, 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int32_t depth = m.pp;
    ASSERT_EQ(runCode([&](BytecodeStream& code) {
      for (Opcode op : c.ops) code.writeOp(op);
      code.writeOp(OP_SWAP);
      code.writeOp(OP_MKTUPLE2);
      code.writeOp(OP_RET);
    }), 1);
    int32_t outer = top();
    ASSERT_TRUE(MMisTuple(&m, outer));
    EXPECT_EQ(MMfetch(&m, OTOP(outer), 1), ITOO(c.below));
    int32_t pair = MMfetch(&m, OTOP(outer), 0);
    ASSERT_TRUE(MMisTuple(&m, pair));
    ASSERT_EQ(MMsize(&m, OTOP(pair)), 2);
    EXPECT_EQ(MMfetch(&m, OTOP(pair), 0), ITOO(c.first));
    EXPECT_EQ(MMfetch(&m, OTOP(pair), 1), ITOO(c.second));
    MMsetPP(&m, depth);
  }
}

namespace {

// fun [u0] u0, each leaving its argument: a collection (which moves the blocks made after a dropped
// one), a growth of the tape, both, or neither.
int nativeCollects(Mmachine* m) { return MMgc(m); }
int nativeGrowsTheTape(Mmachine* m) { return MMnewSizeTape(m, m->tapeSize); }
int nativeCollectsAndGrows(Mmachine* m) { return MMgc(m) ? -1 : MMnewSizeTape(m, m->tapeSize); }
int nativeLeavesAll(Mmachine*) { return 0; }

}  // namespace

TEST_F(InterpreterTest, AfterANativeTheCallerFindsItsLocalsGlobalsAndCode) {
  // f t = (native t).0 + t.1 + g, its code, locals and globals read again after the native moved them.
  const struct {
    const char* what;
    NativeFunction native;
  } cases[] = {{"collects", nativeCollects},
               {"grows the tape", nativeGrowsTheTape},
               {"collects and grows", nativeCollectsAndGrows},
               {"leaves all", nativeLeavesAll}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int32_t depth = m.pp;
    ASSERT_GE(MMmalloc(&m, 4096, TYPEBUF), 0);
    int32_t callee = variable(slot(native(c.native, 1)));
    int32_t g = variable(ITOO(100));
    int32_t f = function(1, 0, [](BytecodeStream& code) {
      code.writeOp(OP_GETLOC0);
      code.writeOp(OP_GETGLOB0);
      code.writeOp(OP_CALL);
      code.writeOp(OP_GETFIELD0);
      code.writeOp(OP_GETLOC0);
      code.writeOp(OP_GETFIELD1);
      code.writeOp(OP_ADD);
      code.writeOp(OP_GETGLOB1);
      code.writeOp(OP_ADD);
      code.writeOp(OP_RET);
    }, {callee, g});
    ASSERT_EQ(MMpush(&m, ITOO(7)), 0);
    ASSERT_EQ(MMpush(&m, ITOO(35)), 0);
    pushTuple(2);
    ASSERT_EQ(MMpush(&m, slot(f)), 0);
    int32_t tape = m.tapeSize;
    ASSERT_EQ(Minterpreter(&m), 1);
    EXPECT_EQ(top(), ITOO(142));
    if (c.native == nativeGrowsTheTape || c.native == nativeCollectsAndGrows) {
      EXPECT_GT(m.tapeSize, tape);
    }
    MMsetPP(&m, depth);
  }
}

// A word that is neither NIL nor a function value fails every call path as a call of NIL does, with
// a line naming it, and the next run goes on. The paths are the inline and general ones (developer
// mode takes the general paths), the tail call, the spread of a tuple (inline, and from a run's
// start), the binding of a closure and a native's call back into the machine.
TEST_F(InterpreterTest, CallsOfValuesThatAreNotFunctionsFail) {
  using Writer = void (*)(BytecodeStream& c);
  struct Path {
    const char* name;
    Writer write;  // the code of a function of no parameters whose global 0 holds the value
    int runs;      // runs that fail: a native's failed call back fails its caller's run too
  };
  const Path paths[] = {
      {"call", [](BytecodeStream& c) {
         c.writePushint(7);
         c.writeOp(OP_GETGLOB0);
         c.writeOp(OP_CALL);
         c.writeOp(OP_NOP);
       },
       1},
      {"tailcall", [](BytecodeStream& c) {
         c.writePushint(7);
         c.writeOp(OP_GETGLOB0);
         c.writeOp(OP_CALL);
       },
       1},
      {"calltuple", [](BytecodeStream& c) {
         c.writeOp(OP_GETGLOB0);
         c.writePushint(7);
         c.writeOp(OP_MKTUPLE1);
         c.writeOp(OP_CALLTUPLE);
       },
       1},
      {"calltuple of no argument", [](BytecodeStream& c) {
         c.writeOp(OP_GETGLOB0);
         c.writeOp(OP_MKTUPLE, 0);
         c.writeOp(OP_CALLTUPLE);
       },
       1},
      {"mkfun", [](BytecodeStream& c) {
         c.writeOp(OP_GETGLOB0);
         c.writePushint(7);
         c.writeOp(OP_MKFUN);
       },
       1},
      {"a native's call back", [](BytecodeStream& c) {
         c.writeOp(OP_GETGLOB0);
         c.writePushint(7);
         c.writeOp(OP_GETGLOB1);
         c.writeOp(OP_CALL);
         c.writeOp(OP_NOP);
       },
       2},
  };
  for (int developer : {0, 1}) {
    setDeveloper(developer);
    int32_t depth = m.pp;
    int32_t one = function(0, 0, [](BytecodeStream& c) {
      c.writeOp(OP_PUSHINT1);
      c.writeOp(OP_RET);
    });
    int32_t apply = variable(slot(native(nativeApply, 2)));
    // The integer whose block index is that of a function record: read as a block, it is one.
    pushString("text");
    int32_t text = m.pp;
    ASSERT_EQ(MMpush(&m, ITOO(1)), 0);
    ASSERT_EQ(MMpush(&m, ITOO(2)), 0);
    pushTuple(2);
    int32_t tuple = m.pp;
    const int32_t values[] = {keep(ITOO(0)), keep(ITOO(5)), keep(FTOO(1.5f)), keep(slot(one) - 1), text, tuple};
    for (int32_t valueSlot : values) {
      int32_t callee = variable(slot(valueSlot));
      int32_t value = slot(valueSlot);
      for (const Path& p : paths) {
        std::string where = std::string(p.name) + ", value " + std::to_string(value) + ", developer " +
                            std::to_string(developer);
        int32_t before = m.pp;
        LogCapture log(2);
        m.error = 0;
        char line[80];
        snprintf(line, sizeof line, "(!) Call of a value that is not a function (0x%x)\n",
                 MMfetch(&m, OTOP(slot(callee)), 1));
        std::vector<std::string> expected{line};
        expected.insert(expected.end(), p.runs, "empty prototype\n");
        EXPECT_EQ(runCode(
                      [&](BytecodeStream& c) {
                        p.write(c);
                        c.writeOp(OP_RET);
                      },
                      {callee, apply}),
                  -10)
            << where;
        EXPECT_EQ(m.error, -10) << where;
        EXPECT_EQ(lines(log), expected) << where;
        m.pp = before;
        EXPECT_EQ(run(one), 1) << where;
        EXPECT_EQ(top(), ITOO(1)) << where;
        m.pp = before;
      }
      // At the start of a run, with the arguments pushed or in a tuple.
      LogCapture log(2);
      int32_t before = m.pp;
      ASSERT_EQ(MMpush(&m, ITOO(7)), 0);
      ASSERT_EQ(MMpush(&m, MMfetch(&m, OTOP(slot(callee)), 1)), 0);
      EXPECT_EQ(Minterpreter(&m), -10);
      m.pp = before;
      ASSERT_EQ(MMpush(&m, MMfetch(&m, OTOP(slot(callee)), 1)), 0);
      ASSERT_EQ(MMpush(&m, ITOO(7)), 0);
      pushTuple(1);
      EXPECT_EQ(Minterpreter2(&m, OP_CALLTUPLE), -10);
      EXPECT_EQ(log.messages().size(), 4u);
      m.pp = before;
    }
    m.pp = depth;
  }
}

// The arguments of `calltuple` that are no tuple of values (a word a native put in their place) are
// not spread: the answer is NIL, as for NIL, and nothing is called.
TEST_F(InterpreterTest, CallTupleOfWhatIsNoTupleCallsNothing) {
  calls = 0;
  int32_t count = variable(slot(native(nativeCount, 0)));
  pushString("abc");
  int32_t text = m.pp;
  for (int32_t argumentsSlot : {keep(ITOO(3)), text}) {
    int32_t depth = m.pp;
    int32_t given = variable(slot(argumentsSlot));
    LogCapture log(2);
    ASSERT_EQ(runCode(
                  [](BytecodeStream& c) {
                    c.writeOp(OP_GETGLOB0);
                    c.writeOp(OP_GETGLOB1);
                    c.writeOp(OP_CALLTUPLE);
                    c.writeOp(OP_RET);
                  },
                  {count, given}),
              1);
    EXPECT_EQ(top(), NIL);
    char line[80];
    snprintf(line, sizeof line, "(!) Arguments of a call that are not a tuple (0x%x)\n", slot(argumentsSlot));
    EXPECT_EQ(lines(log), std::vector<std::string>{line});
    m.pp = depth;
  }
  EXPECT_EQ(calls, 0);
}

// A word that a native put where a tuple or a table was expected (an integer that would read as a
// block index inside or far beyond the tape, a float, a string, a function record) has no fields:
// reads give NIL, writes store nothing and give the stored value, and with run-time checks the
// bound check fails as for a table of no fields. Any block still has a size, a word that is no
// block has none.
TEST_F(InterpreterTest, FieldsOfWordsThatAreNoTuples) {
  struct Access {
    const char* name;
    Code code;   // follows the read of global 0, and leaves what the run gives
    bool sized;  // sizetab: the block's size rather than NIL for a block
  };
  const Access accesses[] = {
      {"getfield0", [](BytecodeStream& c) { c.writeOp(OP_GETFIELD0); }, false},
      {"getfield 3", [](BytecodeStream& c) { c.writeOp(OP_GETFIELD, 3); }, false},
      {"setfield0", [](BytecodeStream& c) {
         c.writePushint(9);
         c.writeOp(OP_SETFIELD0);
       },
       false},
      {"setfield 2", [](BytecodeStream& c) {
         c.writePushint(9);
         c.writeOp(OP_SETFIELD, 2);
       },
       false},
      {"gettab", [](BytecodeStream& c) {
         c.writePushint(1);
         c.writeOp(OP_GETTAB);
       },
       false},
      {"settab", [](BytecodeStream& c) {
         c.writePushint(1);
         c.writePushint(9);
         c.writeOp(OP_SETTAB);
       },
       false},
      {"sizetab", [](BytecodeStream& c) { c.writeOp(OP_SIZETAB); }, true},
  };
  pushString("text");
  int32_t text = m.pp;
  int32_t function = native(nativeCount, 0);
  const int32_t values[] = {keep(ITOO(0)),          keep(ITOO(5)),    keep(ITOO(0x3FFFFFFF)), keep(ITOO(-7)),
                            keep(ITOO(m.tapeSize)), keep(FTOO(1.5f)), text,                   function};
  // The words of the value's block, as they are now.
  auto wordsOf = [&](int32_t valueSlot) {
    if (!ISREF(slot(valueSlot))) return std::vector<int32_t>();
    const int32_t* start = MMstart(&m, OTOP(slot(valueSlot)));
    return std::vector<int32_t>(start, start + MMsize(&m, OTOP(slot(valueSlot))));
  };
  for (int32_t valueSlot : values) {
    int32_t global = variable(slot(valueSlot));
    bool block = ISREF(slot(valueSlot));
    std::vector<int32_t> words = wordsOf(valueSlot);
    for (const Access& a : accesses) {
      std::string where = std::string(a.name) + ", value " + std::to_string(slot(valueSlot));
      int32_t depth = m.pp;
      ASSERT_EQ(runCode(
                    [&](BytecodeStream& c) {
                      c.writeOp(OP_GETGLOB0);
                      a.code(c);
                      c.writeOp(OP_RET);
                    },
                    {global}),
                1)
          << where;
      int32_t expected = std::string(a.name).rfind("set", 0) == 0 ? ITOO(9) : NIL;
      if (a.sized && block) expected = ITOO(MMsize(&m, OTOP(slot(valueSlot))));
      EXPECT_EQ(top(), expected) << where;
      EXPECT_EQ(wordsOf(valueSlot), words) << where;
      m.pp = depth;
    }
    optionRuntimeChecks = 1;
    LogCapture log(0);
    int32_t depth = m.pp;
    EXPECT_EQ(runCode(
                  [](BytecodeStream& c) {
                    c.writeOp(OP_GETGLOB0);
                    c.writePushint(0);
                    c.writeOp(OP_CHKTAB);
                    c.writeOp(OP_GETTAB);
                    c.writeOp(OP_RET);
                  },
                  {global}),
              -2);
    EXPECT_EQ(lines(log), (std::vector<std::string>{"line 96 in vm/array\n",
                                                    "(!) Array index (0) is out of bounds. (Array size is 0.)\n",
                                                    "syntax error\n"}));
    optionRuntimeChecks = 0;
    m.pp = depth;
  }
  EXPECT_EQ(run(function), 1);
}
