// End-to-end tests of package loading: a test native table registered as a package, package texts
// loaded through both compiler passes, and their functions run by the interpreter.
#include "package_loader.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "environments.h"
#include "log.h"
#include "machine.h"
#include "natives.h"
#include "packages.h"
#include "record_sizes.h"
#include "settings.h"
#include "string_values.h"
#include "testsupport/developer_mode.h"
#include "testsupport/machine_fixture.h"
#include "testsupport/temp_folder.h"
#include "variables.h"
#include "vm/interpreter.h"
#include "vm/interpreter_records.h"
#include "vm/opcodes.h"

namespace {

// Raised by the `_count` native, so tests can tell whether an operand was evaluated or skipped.
// SetUp sets it back to 0.
int calls = 0;

// Counts its calls and answers its argument.
int countCall(Mmachine*) {
  // Touches nothing on the stack: the argument is left where the result is expected.
  calls++;
  return 0;
}

int addTwo(Mmachine* m) {
  // The last argument is on top. Pulling it uncovers the first, whose slot then receives the sum,
  // so two words become one.
  int32_t b = MMpull(m);
  MMset(m, 0, ITOO(OTOI(MMget(m, 0)) + OTOI(b)));
  return 0;
}

// The native package the texts are compiled against: three types, two functions with their
// argument count and signature, and a constant. `_count` has a type variable for its argument, so
// it can wrap any operand.
const NativeDefinition kNatives[] = {
    {"I", NATIVE_TYPE, nullptr, 0},
    {"S", NATIVE_TYPE, nullptr, 0},
    {"F", NATIVE_TYPE, nullptr, 0},
    {"_count", 1, "fun [u0] u0", NATIVE_FUNCTION(countCall)},
    {"_add", 2, "fun [I I] I", NATIVE_FUNCTION(addTwo)},
    {"TEN", NATIVE_CONSTANT, "I", ITOO(10)},
};

// Keeps one environment at a fixed stack position, where each successful load replaces it by a
// longer one. The helpers find functions and variables by name through that position.
class LoaderTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    calls = 0;
    // Nil is the empty environment; PKhardpak2 puts the native package in front of it in the same
    // slot.
    ASSERT_EQ(MMpush(&m, NIL), 0);
    ASSERT_EQ(PKhardpak2(&m, "natives", sizeof kNatives / sizeof kNatives[0], kNatives), 0);
    envSlot_ = m.pp;
  }
  void setDeveloper(int on) { developer_.set(on); }
  // Read from the stack on each call, because a load replaces the word and a collection may move
  // the block it refers to.
  int32_t env() const { return m.tapeEnd[envSlot_]; }
  int32_t record(const char* name) const {
    // A negative result means the name is in none of the packages, and nil stands for that.
    int32_t b = Msearchinpak(&m, env(), name);
    return b < 0 ? NIL : PTOO(b);
  }
  int32_t valueOf(const char* name) const { return field(record(name), VAR_VALUE); }

  int load(const std::string& text) {
    int k = VRK_PKloaderS(&m, text.c_str(), "test.pkg");
    // Holds for failed loads as well: the loader must leave the environment on top in both cases.
    EXPECT_EQ(m.pp, envSlot_) << text;
    return k;
  }
  // Runs the function `name` with integer arguments; the result word, or the failed run's code.
  int32_t run(const char* name, const std::vector<int32_t>& args = {}) {
    // Arguments go on first to last and the function on top of them, the layout the interpreter
    // expects.
    for (int32_t a : args) EXPECT_EQ(MMpush(&m, ITOO(a)), 0);
    EXPECT_EQ(MMpush(&m, valueOf(name)), 0);
    int k = Minterpreter(&m);
    EXPECT_EQ(k, 1) << name;
    // After a failure nothing is pulled and the code itself is returned, so a test whose run
    // should fail calls the interpreter directly instead.
    if (k != 1) return k;
    int32_t result = MMpull(&m);
    EXPECT_EQ(m.pp, envSlot_);
    return result;
  }
  // The bytes of a function's code, up to its last `ret`.
  std::vector<int> code(const char* name) const {
    int32_t block = OTOP(field(valueOf(name), FUN_CODE));
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(MMstart(&m, block));
    // The block size is in four-byte words, so the code may be followed by zero bytes as padding.
    // They are removed below; `ret` is not zero and ends the result.
    std::vector<int> out(bytes, bytes + MMsize(&m, block) * 4);
    while (!out.empty() && out.back() == 0) out.pop_back();
    return out;
  }

  int32_t envSlot_ = 0;
  DeveloperMode developer_;
};

struct Case {
  const char* body;
  // A tagged word, so an integer is written with ITOO and nil as it is.
  int32_t expected;
};

// Each case is the body of "fun f() = ...;;", run without arguments.
TEST_F(LoaderTest, ExpressionsComputeWhatTheyMean) {
  // Several cases fix how operators group: 7 / 2 * 2 is 3 * 2 = 6, 1 << 4 | 1 is 16 + 1 = 17, and
  // `_add 40 TEN - 8` takes the whole of TEN - 8 as its last argument, 40 + 2 = 42. A true left
  // side of || is returned unchanged (5), a true right side becomes 1. A `while` gives its last
  // body value, `do ... while` gives nil.
  const Case cases[] = {
      {"1 - 2 - 3", ITOO(-4)},
      {"2 * 3 + 4", ITOO(10)},
      {"0 || 7", ITOO(1)},
      {"5 || 0", ITOO(5)},
      {"0 && _count 1", ITOO(0)},
      {"3 && 4", ITOO(1)},
      {"!0 == 1", ITOO(1)},
      {"- - 5", ITOO(5)},
      {"~0", ITOO(-1)},
      {"7 / 2 * 2", ITOO(6)},
      {"1 << 4 | 1", ITOO(17)},
      {"mod 7 3", ITOO(1)},
      {"_add 40 TEN - 8", ITOO(42)},
      {"(1; 2; 3;)", ITOO(3)},
      {"{1; 2}", ITOO(2)},
      {"'a", ITOO('a')},
      {"ftoi 2.5 *. 4.0", ITOO(10)},
      {"if 2.5 >. 1.0 then 1 else 0", ITOO(1)},
      {"let [1 2] -> [a b] in a + b", ITOO(3)},
      {"let [1 [2 3] 4] -> [a [_ c] d] in a + c * d", ITOO(13)},
      {"let 5 -> x in (++x; x * 2)", ITOO(12)},
      {"let 3 -> x in (**x + 1; x)", ITOO(16)},
      {"let [1 2] -> [a b] in let 10 -> a in a + b", ITOO(12)},
      {"(if 0 then 1;)", NIL},
      {"if nil then 1 else 2", ITOO(1)},
      {"while 0 do _count 1", NIL},
      {"let 0 -> i in (while i < 5 do set i += 1)", ITOO(5)},
      {"let 0 -> i in do set i += 1 while i < 3", NIL},
      {"let [0 0] -> [i s] in for i = 0, i < 5, 1 : set s += i", ITOO(10)},
      {"let 7 -> i in for i = 0, i < 0, 1 : i", NIL},
      {"let mktab 3 0 -> t in (for t.1 = 0, t.1 < 4, 1 : t.1; t.1)", ITOO(4)},
      {"let [1 2] -> t in (mutate t <- [_ 5]; let t -> [a b] in a + b)", ITOO(6)},
      {"exec @_add with [1 2]", ITOO(3)},
      {"let mkfun2 @_add 5 -> g in exec g with [1]", ITOO(6)},
      {"sizetab mktab 4 nil", ITOO(4)},
      {"let mktab 2 1 -> t in (set t.0 = 5; set t.1 *= 3; t.0 + t.1)", ITOO(8)},
      {"let mktab 3 2 -> t in (set t.2 += 5; t.2 * 10 + t.0)", ITOO(72)},
  };
  for (const Case& c : cases) {
    LogCapture log;
    // Each round adds another package with an `f` of its own; the lookup finds the newest first,
    // so run takes the one just loaded.
    ASSERT_EQ(load(std::string("fun f() = ") + c.body + ";;"), 0) << c.body << log.text();
    EXPECT_EQ(run("f"), c.expected) << c.body;
  }
  // The two cases that mention `_count` place it after `0 &&` and in the body of `while 0`, and
  // neither may reach it.
  EXPECT_EQ(calls, 0);
}

TEST_F(LoaderTest, TheRightOperandOfAnOrIsNotEvaluatedAfterATrueLeft) {
  ASSERT_EQ(load("fun f(x) = 2 || _count x;; fun g(x) = 0 || _count x;; fun h(x) = nil && _count x;;"), 0);
  // The true left side is the result, unchanged, and the call on the right is skipped.
  EXPECT_EQ(run("f", {3}), ITOO(2));
  EXPECT_EQ(calls, 0);
  // The right side runs and gives 3, which || turns into 1.
  EXPECT_EQ(run("g", {3}), ITOO(1));
  EXPECT_EQ(calls, 1);
  // Nil does not count as false, so && goes on to call `_count`, yet the result of the whole is
  // nil.
  EXPECT_EQ(run("h", {3}), NIL);
  EXPECT_EQ(calls, 2);
}

TEST_F(LoaderTest, AConstantFunctionIsPushintOneAndRet) {
  ASSERT_EQ(load("fun f() = 1;;"), 0);
  int32_t f = valueOf("f");
  // 78 pushes the integer 1 and 11 returns; the numbers are written out to fix the byte values
  // themselves.
  EXPECT_EQ(code("f"), (std::vector<int>{78, 11}));
  EXPECT_EQ(field(f, FUN_ARGS), ITOO(0));
  EXPECT_EQ(field(f, FUN_LOCALS), ITOO(0));
  // Nil and not an empty block: the function refers to no global and has no bound arguments.
  EXPECT_EQ(field(f, FUN_GLOBALS), NIL);
  EXPECT_EQ(field(f, FUN_BOUND), NIL);
}

TEST_F(LoaderTest, CodeShapesOfAssignmentsAndPatterns) {
  // Set before loading, because the compiler emits the OP_CHKTAB expected in `g` while runtime
  // checks are on.
  optionRuntimeChecks = 1;
  ASSERT_EQ(load("fun f(x) = set x += 1;; fun g(t, i) = set t.i = 0;; "
                 "fun h(v) = let v -> [a _ [b c]] in a;; fun k() = [];; fun s() = \"a\\n\\65\";;"),
            0);
  EXPECT_EQ(code("f"), (std::vector<int>{OP_GETLOC0, OP_PUSHINT1, OP_ADD, OP_SETLOC0, OP_RET}));
  EXPECT_EQ(code("g"), (std::vector<int>{OP_GETLOC0, OP_GETLOC1, OP_CHKTAB, OP_PUSHINT0, OP_SETTAB, OP_RET}));
  // Each named part is fetched from a copy of the tuple and stored, and the rest is dropped. Field
  // 1 of the outer tuple is `_`, so no code reads it. The argument is local 0, so a, b and c
  // become 1, 2 and 3.
  EXPECT_EQ(code("h"), (std::vector<int>{OP_GETLOC0, OP_DUP, OP_GETFIELD0, OP_SETLOC1, OP_POP, OP_DUP, OP_GETFIELD2,
                                         OP_DUP, OP_GETFIELD0, OP_SETLOC2, OP_POP, OP_DUP, OP_GETFIELD1, OP_SETLOC3,
                                         OP_POP, OP_POP, OP_POP, OP_GETLOC1, OP_RET}));
  EXPECT_EQ(code("k"), (std::vector<int>{OP_MKTUPLE, 0, OP_RET}));
  // The length 3 takes four bytes, low byte first. `\n` becomes byte 10, and `\65` is read as
  // decimal 65.
  EXPECT_EQ(code("s"), (std::vector<int>{OP_PUSHSTR, 3, 0, 0, 0, 'a', 10, 65, OP_RET}));
  EXPECT_EQ(field(valueOf("h"), FUN_LOCALS), ITOO(3));
}

TEST_F(LoaderTest, AssertionsCompileOnlyWithRuntimeChecks) {
  optionRuntimeChecks = 0;
  ASSERT_EQ(load("fun f(x) = assert (_count x);;"), 0);
  // With checks off the whole assertion shrinks to a nil, so its argument is not evaluated and
  // `_count` is not called.
  EXPECT_EQ(code("f"), (std::vector<int>{OP_PUSHNIL, OP_RET}));
  EXPECT_EQ(run("f", {1}), NIL);
  EXPECT_EQ(calls, 0);
  // The option matters while a text is compiled; `g`, loaded after the change, keeps its check and
  // calls `_count` once.
  optionRuntimeChecks = 1;
  ASSERT_EQ(load("fun g(x) = assert (_count x);;"), 0);
  EXPECT_EQ(run("g", {1}), NIL);
  EXPECT_EQ(calls, 1);
}

TEST_F(LoaderTest, AFailedAssertionNamesTheLineOfItsArgument) {
  optionRuntimeChecks = 1;
  setDeveloper(1);
  ASSERT_EQ(load("fun f(x) = (\n  assert\n x == 1;\n 2);;"), 0);
  EXPECT_EQ(run("f", {1}), ITOO(2));
  LogCapture log;
  // Pushed by hand, since run would report the failure expected here as a test error.
  ASSERT_EQ(MMpush(&m, ITOO(0)), 0);
  ASSERT_EQ(MMpush(&m, valueOf("f")), 0);
  EXPECT_EQ(Minterpreter(&m), -2);
  char expected[128];
  snprintf(expected, sizeof expected, "(!) Package 'test.pkg', line #3, function 'f' (0x%x): Assertion violated\n",
           static_cast<unsigned>(OTOP(valueOf("f"))));
  EXPECT_TRUE(log.contains(expected)) << log.text();
}

TEST_F(LoaderTest, RecursionClosuresAndMutualRecursionThroughProto) {
  // The argument of a call reaches over the subtraction: `fact n - 1` is fact (n - 1). The `proto`
  // line lets `even` call `odd` before its definition.
  ASSERT_EQ(load("fun fact(n) = if n <= 1 then 1 else n * fact n - 1;;"
                 "proto odd = fun [I] I;;"
                 "fun even(n) = if n == 0 then 1 else odd n - 1;;"
                 "fun odd(n) = if n == 0 then 0 else even n - 1;;"
                 "fun adder(a, b) = a + b;;"
                 "fun curried(a) = mkfun2 @adder a;;"
                 "fun apply(f, x) = exec f with [x];;"
                 "fun count(n) = if n == 0 then 0 else count n - 1;;"),
            0);
  EXPECT_EQ(run("fact", {5}), ITOO(120));
  EXPECT_EQ(run("even", {10}), ITOO(1));
  EXPECT_EQ(run("odd", {7}), ITOO(1));
  EXPECT_EQ(run("even", {7}), ITOO(0));
  // `curried` returns a function with 12 bound, and the result stays on the stack as the first
  // argument of `apply`. With 30 pushed as the second, `adder` gets 12 and 30 and gives 42.
  ASSERT_EQ(MMpush(&m, ITOO(12)), 0);
  ASSERT_EQ(MMpush(&m, valueOf("curried")), 0);
  ASSERT_EQ(Minterpreter(&m), 1);
  ASSERT_EQ(MMpush(&m, ITOO(30)), 0);
  ASSERT_EQ(MMpush(&m, valueOf("apply")), 0);
  ASSERT_EQ(Minterpreter(&m), 1);
  EXPECT_EQ(MMpull(&m), ITOO(42));
  // A tail call of itself runs in constant stack.
  EXPECT_EQ(run("count", {100000}), ITOO(0));
}

TEST_F(LoaderTest, GlobalsAreReadAndWrittenThroughTheirRecords) {
  // `typeof h` announces the variable, so `seth` can assign it although its value is given further
  // down.
  ASSERT_EQ(load("var g = 1;; typeof h = I;;"
                 "fun bump(n) = (set g += n; g);;"
                 "fun twice() = (bump 1) + g;;"
                 "fun seth() = set h = 9;;"
                 "var h = 2;;"),
            0);
  EXPECT_EQ(valueOf("g"), ITOO(1));
  EXPECT_EQ(run("bump", {41}), ITOO(42));
  EXPECT_EQ(valueOf("g"), ITOO(42));
  // `bump 1` runs first and raises g from 42 to 43; g is read after that, so the sum is 43 + 43 =
  // 86.
  EXPECT_EQ(run("twice"), ITOO(86));
  EXPECT_EQ(valueOf("h"), ITOO(2));
  EXPECT_EQ(run("seth"), ITOO(9));
  EXPECT_EQ(valueOf("h"), ITOO(9));
  // twice reads g twice and calls bump once: bump got the first reference, g the second.
  int32_t refs = field(valueOf("twice"), FUN_GLOBALS);
  ASSERT_EQ(MMsize(&m, OTOP(refs)), 2);
  EXPECT_EQ(field(refs, 0), record("bump"));
  EXPECT_EQ(field(refs, 1), record("g"));
}

TEST_F(LoaderTest, ConstantsOfVariables) {
  LogCapture log;
  ASSERT_EQ(load("var v = -3;; typeof w = [I S [F S]];; var w = [1 \"a\" [2.5 nil]];; var l = 1 :: 2 :: nil;; var z = -. 0.0;;"
                 "var c = 'x;; var p = (4);; var e = [];; var f = -. 1.5;;"),
            0) << log.text();
  EXPECT_EQ(valueOf("v"), ITOO(-3));
  int32_t w = valueOf("w");
  // A tuple constant is a block with one word per element, and a nested tuple is a reference to a
  // block of its own.
  ASSERT_EQ(MMsize(&m, OTOP(w)), 3);
  EXPECT_EQ(field(w, 0), ITOO(1));
  EXPECT_EQ(stringAt(OTOP(field(w, 1))), "a");
  EXPECT_EQ(field(field(w, 2), 0), FTOO(2.5f));
  EXPECT_EQ(field(field(w, 2), 1), NIL);
  int32_t l = valueOf("l");
  // A list is a chain of two-word cells, head and tail, that ends in nil: 1, then 2, then nil.
  EXPECT_EQ(field(l, 0), ITOO(1));
  EXPECT_EQ(field(field(l, 1), 0), ITOO(2));
  EXPECT_EQ(field(field(l, 1), 1), NIL);
  // Negating a float zero gives the plain word 0.
  EXPECT_EQ(valueOf("z"), 0);
  EXPECT_EQ(valueOf("c"), ITOO('x'));
  EXPECT_EQ(valueOf("p"), ITOO(4));
  // The empty tuple is a block of size 0, which is not the same as nil.
  EXPECT_EQ(MMsize(&m, OTOP(valueOf("e"))), 0);
  EXPECT_EQ(valueOf("f"), FTOO(-1.5f));
}

TEST_F(LoaderTest, SumTypesRecordsAndMatch) {
  ASSERT_EQ(load("typedef Shape = Dot | Square I | Rect [I I] | Other;;"
                 "struct P = [x : I, y : I] MkP;;"
                 "fun area(s) = match s with (Dot -> 0) | (Square a -> a * a) | (Rect [w h] -> w * h);;"
                 "fun any(s) = match s with (Dot -> 1) | (_ -> 2);;"
                 "fun px(p) = p.x * 10 + p.y;;"
                 "fun mk(a) = MkP [a a + 1];;"
                 "fun movex(p) = (set p.x += 5; p.x);;"
                 "fun t1() = area Square 4;; fun t2() = area Rect [2 3];; fun t3() = area Dot;;"
                 "fun t4() = area Other;; fun t5() = any Other;; fun t6() = px mk 3;; fun t7() = movex mk 1;;"),
            0);
  // Constructors are numbered from 0 in the order they are declared: Dot 0, Square 1.
  EXPECT_EQ(valueOf("Square"), ITOO(1));
  EXPECT_EQ(run("t1"), ITOO(16));
  EXPECT_EQ(run("t2"), ITOO(6));
  EXPECT_EQ(run("t3"), ITOO(0));
  // `area` has no arm for Other, and a match without a fitting arm gives nil; `any` catches it
  // with `_`.
  EXPECT_EQ(run("t4"), NIL);
  EXPECT_EQ(run("t5"), ITOO(2));
  // mk 3 builds [3 4], and 3 * 10 + 4 is 34.
  EXPECT_EQ(run("t6"), ITOO(34));
  // The field starts at 1 and the assignment through the record adds 5.
  EXPECT_EQ(run("t7"), ITOO(6));
}

// A case runs when it matches or when the case before it ran without a break; the default runs
// unless a break was met. The form's value is that of the last body that ran, nil when none did.
TEST_F(LoaderTest, CasesFallThroughUntilABreak) {
  ASSERT_EQ(load("fun c(x) = let 0 -> n in (cases x: case 1: set n += 1; case 2: set n += 10; break "
                 "case 3: set n += 100; endcases; n);;"
                 "fun v(x) = cases x: case 1: 11; case 2: 22; break case 3: 33; default: 44; endcases;;"
                 "fun w(x) = cases x: case 1: 11; break case 2: 22; endcases;;"
                 "fun z(x) = cases x: case 1: 1; case 2: 2; endcases;;"),
            0);
  // Case 1 matches and runs on into case 2, which ends in a break: 1 + 10 = 11, and case 3 is left
  // out.
  EXPECT_EQ(run("c", {1}), ITOO(11));
  EXPECT_EQ(run("c", {2}), ITOO(10));
  EXPECT_EQ(run("c", {3}), ITOO(100));
  EXPECT_EQ(run("c", {4}), ITOO(0));
  EXPECT_EQ(run("v", {1}), ITOO(22));
  // Case 3 has no break, so its 33 is replaced by the default's 44.
  EXPECT_EQ(run("v", {3}), ITOO(44));
  EXPECT_EQ(run("v", {9}), ITOO(44));
  EXPECT_EQ(run("w", {1}), ITOO(11));
  EXPECT_EQ(run("w", {2}), ITOO(22));
  EXPECT_EQ(run("w", {3}), NIL);
  // Case 1 matches, but case 2 runs after it and its 2 is the value that remains.
  EXPECT_EQ(run("z", {1}), ITOO(2));
  EXPECT_EQ(run("z", {5}), NIL);
}

TEST_F(LoaderTest, ForLeavesTheBodyValueAndStepsTheControlTarget) {
  ASSERT_EQ(load("fun sum(n) = let [0 0] -> [i s] in (for i = 1, i <= n, 1 : set s += i; s);;"
                 "fun last(n) = let 0 -> i in for i = 0, i < n, 2 : i * 100;;"
                 "fun steps(n) = let 0 -> i in (for i = 0, i < n, 3 : nil; i);;"
                 "var gi = 7;; fun glob() = for gi = 0, gi < 3, 1 : gi * 2;;"
                 "struct C = [k : I, n : I] MkC;;"
                 "fun fld() = let MkC [5 9] -> c in (for c.n = 0, c.n < 3, 1 : c.k; c.n * 10 + c.k);;"),
            0);
  EXPECT_EQ(run("sum", {10}), ITOO(55));
  // i takes 0, 2 and 4; the body value of the last round, 4 * 100, is the value of the loop.
  EXPECT_EQ(run("last", {5}), ITOO(400));
  EXPECT_EQ(run("last", {0}), NIL);
  // i goes 0, 3, 6, 9 and stops at 12, the first value that fails the test; it keeps that value
  // after the loop.
  EXPECT_EQ(run("steps", {10}), ITOO(12));
  EXPECT_EQ(run("glob"), ITOO(4));
  // The control target may be a global: its own record was stepped to 3, while the last body value
  // came from gi = 2.
  EXPECT_EQ(valueOf("gi"), ITOO(3));
  // A record field serves as control target too: c.n ends at 3 and c.k is still 5, so 3 * 10 + 5 =
  // 35.
  EXPECT_EQ(run("fld"), ITOO(35));
}

TEST_F(LoaderTest, AMissingFileIsNotFound) {
  LogCapture log;
  // The code for a text that cannot be opened; the environment stays on top of the stack.
  EXPECT_EQ(PKloader(&m, "/nonexistent/dir/none.pkg", "none"), -5);
  EXPECT_TRUE(log.contains("/nonexistent/dir/none.pkg : cannot be found\n")) << log.text();
  EXPECT_EQ(m.pp, envSlot_);
}

TEST_F(LoaderTest, APackageFileLoads) {
  TempFolder dir;
  std::string path = dir.path() + "/p.pkg";
  FILE* f = fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs("fun f(a) = a * 3;;\n", f);
  fclose(f);
  // Kept to show that the new environment is a cell linked in front of the old one, not a changed
  // copy of it.
  int32_t before = env();
  LogCapture log;
  ASSERT_EQ(PKloader(&m, path.c_str(), "p"), 0);
  EXPECT_TRUE(log.contains("\nLoading " + path + " ...\n")) << log.text();
  EXPECT_TRUE(log.contains("typechecking\n"));
  EXPECT_TRUE(log.contains("Generating bytecodes for 'f'...\n"));
  EXPECT_TRUE(log.contains("Loading complete\n\n"));
  EXPECT_EQ(field(env(), ENV_NEXT), before);
  // The package is named by the third argument, not by the path of the file.
  EXPECT_TRUE(Mnameis(&m, field(field(env(), ENV_PACKAGE), PAK_NAME), "p"));
  EXPECT_EQ(run("f", {5}), ITOO(15));
}

TEST_F(LoaderTest, AFailingPackageFileIsReportedWithItsPositionAndError) {
  TempFolder dir;
  std::string path = dir.path() + "/bad.pkg";
  dir.write("bad.pkg", "fun f() = 1;;\nfun g() = f +;;\n");
  LogCapture log;
  EXPECT_EQ(PKloader(&m, path.c_str(), "bad"), -2);
  EXPECT_EQ(m.pp, envSlot_);
  // A package enters the environment as a whole, so the function compiled before the error is not
  // visible either.
  EXPECT_EQ(Msearchinpak(&m, env(), "f"), -1);
  EXPECT_TRUE(log.contains("File : " + path + "\n")) << log.text();
  EXPECT_NE(log.text().find("(!) Line #2:"), std::string::npos) << log.text();
  EXPECT_TRUE(log.contains("term expected\n")) << log.text();
  EXPECT_TRUE(log.contains("syntax error\n")) << log.text();
}

// A name of a plugin that the machine did not start is reported in one line that names the plugin
// line starting it, in place of the position echo, the unknown name and the error code; in each of
// the places a name is read: a type, a call, a function value.
TEST_F(LoaderTest, ANameOfAPluginNotStartedIsOneLineNamingItsPluginLine) {
  TempFolder dir;
  // Each text with the tail of its report; the head, "File : " and the path, is added when
  // comparing. The line number is that of the name itself, as with the call on the second line of
  // its function.
  const struct {
    const char* text;
    const char* report;
  } cases[] = {
      {"fun f() = 1;;\ntypeof b = KQ7_BUFFER;;\n",
       ", line 2 : KQ7_BUFFER belongs to package KQ7Zelm.pkg of plugin kq7engine, which is not started: "
       "add the line \"plugin kq7engine\" to vbq.ini\n"},
      {"fun f() =\n  KQ7SceneCreate _channel \"main\";;\n",
       ", line 2 : KQ7SceneCreate belongs to package KQ7Scene.pkg of plugin kq7engine, which is not started: "
       "add the line \"plugin kq7engine\" to vbq.ini\n"},
      {"fun f() = @_CRwindow;;\n",
       ", line 1 : _CRwindow belongs to package window.pkg of plugin vuviz2a24, which is not started: "
       "add the line \"plugin vuviz2a24\" to vbq.ini\n"},
  };
  for (const auto& c : cases) {
    dir.write("app.pkg", c.text);
    const std::string path = dir.path() + "/app.pkg";
    LogCapture log;
    // A code of its own, different from the -2 of a syntax error.
    EXPECT_EQ(PKloader(&m, path.c_str(), "app"), -6) << c.text;
    EXPECT_EQ(m.pp, envSlot_);
    const std::vector<std::string> lines = log.messages();
    // Exactly one log message must equal the whole report, which rules out a report split over
    // several messages.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "File : " + path + c.report), 1) << log.text();
    // Fragments of the usual several-line report, none of which may appear beside the single line.
    for (const char* noise : {"weak type", "unknown", "??", "link error", "(!) Line"}) {
      EXPECT_EQ(log.text().find(noise), std::string::npos) << noise << " in " << log.text();
    }
  }
}

TEST_F(LoaderTest, AFailingPackageLeavesTheEnvironmentAsItWas) {
  const char* texts[] = {
      "fun f() = 1;; fun g() = h 1;;",    // unknown name
      "fun f() = 1 + \"a\";;",            // type mismatch
      "fun f(a, a) = a;;",                // repeated parameter
      "var x = 1 + 2;;",                  // not a constant
      "fun f() = 1;; bogus g;;",          // unknown declaration
  };
  for (const char* text : texts) {
    int32_t before = env();
    LogCapture log;
    EXPECT_LT(load(text), 0) << text;
    // The environment word is the very same one, so nothing was put in front of it.
    EXPECT_EQ(env(), before) << text;
    EXPECT_TRUE(log.contains("file : test.pkg\n")) << text << log.text();
  }
  // Four of the five texts define an `f`, and none of them may have left it behind.
  EXPECT_EQ(Msearchinpak(&m, env(), "f"), -1);
}

TEST_F(LoaderTest, DeveloperModeRecordsNameTheirFunctionAndPackage) {
  // Has to come before the load, because the larger function record is built when the function is
  // compiled.
  setDeveloper(1);
  ASSERT_EQ(load("fun f(a) = a + 1;;"), 0);
  int32_t f = valueOf("f");
  ASSERT_EQ(MMsize(&m, OTOP(f)), SIZEPROG);
  // Refers back to the variable record of the function, through which its name can be found.
  EXPECT_EQ(field(f, FUN_VARIABLE), record("f"));
  EXPECT_EQ(field(f, FUN_DEBUG), ITOO(0));
  EXPECT_EQ(field(f, FUN_DEBUG + 1), NIL);
  FunctionNames names = MMfunctionNames(&m, f);
  EXPECT_STREQ(names.package, "test.pkg");
  EXPECT_STREQ(names.name, "f");
  EXPECT_EQ(run("f", {1}), ITOO(2));
}

TEST_F(LoaderTest, ATestChecksAndLeavesNoTrace) {
  char message[512];
  int32_t before = env();
  // The text is correct and defines a type and a function, yet the environment stays the same and
  // `f` cannot be found.
  EXPECT_EQ(PKtestS(&m, "typedef T = A | B;; fun f() = 1;;", "t.pkg", message, sizeof message), 0);
  EXPECT_EQ(env(), before);
  EXPECT_EQ(m.pp, envSlot_);
  EXPECT_EQ(Msearchinpak(&m, env(), "f"), -1);
  EXPECT_LT(PKtestS(&m, "fun f() = g;;", "t.pkg", message, sizeof message), 0);
  EXPECT_EQ(m.pp, envSlot_);
  // rfind with position 0 looks at the start alone, so this asks whether the diagnostic begins
  // with the package name.
  EXPECT_EQ(std::string(message).rfind("File : t.pkg\n", 0), 0u) << message;
  EXPECT_EQ(PKtest(&m, "/nonexistent/t.pkg", "t", message, sizeof message), -5);
}

TEST_F(LoaderTest, LaterPackagesSeeAndShadowEarlierOnes) {
  ASSERT_EQ(load("fun f() = 1;; fun g() = f + 1;;"), 0);
  // Calls the loader directly to give the second package another name than the one the load helper
  // uses.
  ASSERT_EQ(VRK_PKloaderS(&m, "fun f() = 10;; fun h() = f + g;;", "second"), 0);
  // `h` sees the newer f, 10, and the g of the first package, which gives 2.
  EXPECT_EQ(run("h"), ITOO(12));
  // `g` was bound to the record of the older `f` when it was compiled, so the later definition
  // does not change it: 1 + 1.
  EXPECT_EQ(run("g"), ITOO(2));
}

}  // namespace
