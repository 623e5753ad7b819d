// Tests of the second pass: the code shapes of expressions and forms, read back from the function
// records of packages loaded through both passes, and the failures of the pass run on its own over
// records made by hand.
#include "compiler/codegen.h"

#include <memory>
#include <string>
#include <vector>

#include "compiler/compile_context.h"
#include "compiler/source_reader.h"
#include "environments.h"
#include "log.h"
#include "machine.h"
#include "package_loader.h"
#include "packages.h"
#include "settings.h"
#include "testsupport/machine_fixture.h"
#include "variables.h"
#include "vm/interpreter_records.h"
#include "vm/opcodes.h"

namespace {

using Bytes = std::vector<int>;

const NativeDefinition kTypes[] = {
    {"I", NATIVE_TYPE, nullptr, 0},
    {"S", NATIVE_TYPE, nullptr, 0},
    {"F", NATIVE_TYPE, nullptr, 0},
};

// The packages of one test are loaded into one environment slot, one after the other. The shape
// table calls its function f in every row, so it relies on the lookup finding the f that was
// loaded last.
class CodeShapeTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // The option is a global that outlives the test, so its value is kept here and put back in
    // TearDown.
    savedChecks_ = optionRuntimeChecks;
    optionRuntimeChecks = 0;
    ASSERT_EQ(MMpush(&m, NIL), 0);
    ASSERT_EQ(PKhardpak2(&m, "types", 3, kTypes), 0);
    envSlot_ = m.pp;
  }
  void TearDown() override {
    optionRuntimeChecks = savedChecks_;
    MachineTest::TearDown();
  }
  void load(const std::string& text) {
    // Captures the log during the load, so that a failing shape prints the compiler's own report
    // beside its text.
    LogCapture log;
    ASSERT_EQ(VRK_PKloaderS(&m, text.c_str(), "shapes"), 0) << text << log.text();
  }
  // The code of a function up to its final `ret`.
  Bytes code(const char* name) const {
    int32_t var = Msearchinpak(&m, m.tapeEnd[envSlot_], name);
    EXPECT_GE(var, 0) << name;
    // Goes from the variable's record to its function record and from there to the code block.
    // These are stored as references, and OTOP turns each into the block index that the next fetch
    // wants.
    int32_t block = OTOP(MMfetch(&m, OTOP(MMfetch(&m, var, VAR_VALUE)), FUN_CODE));
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(MMstart(&m, block));
    // MMsize counts words of four bytes, so a code of 6 bytes is read as at least 8. The zero
    // bytes at the end are then stripped, which works because the last instruction, OP_RET, is not
    // zero.
    Bytes out(bytes, bytes + MMsize(&m, block) * 4);
    while (!out.empty() && out.back() == 0) out.pop_back();
    return out;
  }

  int32_t envSlot_ = 0;
  int savedChecks_ = 0;
};

// The bytes mix opcodes with their operands. An operand takes four bytes, lowest first: 300 is 44,
// 1, 0, 0, as 44 + 1 * 256 = 300. A jump operand is an offset from the start of the function's
// code, not a distance from the jump.
struct Shape {
  const char* text;  // a package whose last function is named f
  bool checks;       // run-time checks on
  Bytes bytes;
};

TEST_F(CodeShapeTest, ExpressionsAndFormsWriteTheirInstructions) {
  // To check a jump by hand, count bytes from 0. In `x && 1` the jump opcode is at 2, its operand
  // at 3 to 6, OP_PUSHINT1 at 7, OP_ANDB at 8 and OP_RET at 9, so the operand is 9. In the while
  // loop the backward jump goes to 1, past the OP_PUSHNIL that gives the loop a value when its
  // body never runs.
  const Shape shapes[] = {
      {"fun f(a, b, c, x) = ++x;;", false, {OP_GETLOC3, OP_INC, OP_SETLOC3, OP_RET}},
      {"fun f(y) = ++. y;;", false, {OP_GETLOC0, OP_INCF, OP_SETLOC0, OP_RET}},
      {"fun f(x) = **x + 1;;", false, {OP_GETLOC0, OP_PUSHINT1, OP_ADD, OP_SQR, OP_SETLOC0, OP_RET}},
      {"fun g() = 1;; fun f() = @g;;", false, {OP_GETGLOB0, OP_RET}},
      {"fun f(t, i) = t.i;;", true, {OP_GETLOC0, OP_GETLOC1, OP_CHKTAB, OP_GETTAB, OP_RET}},
      {"fun f(t, i) = t.i;;", false, {OP_GETLOC0, OP_GETLOC1, OP_GETTAB, OP_RET}},
      {"struct P = [x : I, pos : I] MkP;; fun f(t) = t.2.pos;;",
       true,
       {OP_GETLOC0, OP_PUSHINT2, OP_CHKTAB, OP_GETTAB, OP_GETFIELD1, OP_RET}},
      {"fun f() = [1];;", false, {OP_PUSHINT1, OP_MKTUPLE1, OP_RET}},
      {"fun f(l) = [1 2 :: l];;", false, {OP_PUSHINT1, OP_PUSHINT2, OP_GETLOC0, OP_MKTUPLE2, OP_MKTUPLE2, OP_RET}},
      {"fun f(a, b, c) = (a; b; c);;", false, {OP_GETLOC0, OP_POP, OP_GETLOC1, OP_POP, OP_GETLOC2, OP_RET}},
      {"fun g(x) = x;; fun f(x) = g x;;", false, {OP_GETLOC0, OP_GETGLOB0, OP_TAILCALL, OP_RET}},
      {"fun f(x) = 1 + f x;;", false, {OP_PUSHINT1, OP_GETLOC0, OP_GETGLOB0, OP_CALL, OP_ADD, OP_RET}},
      {"fun f(x) = -x;;", false, {OP_GETLOC0, OP_NEG, OP_RET}},
      {"fun f() = [300 2.0];;", false, {OP_PUSHINT, 44, 1, 0, 0, OP_PUSHFLOAT, 0, 0, 0, 64, OP_MKTUPLE2, OP_RET}},
      {"fun f(x) = x && 1;;", false, {OP_GETLOC0, OP_DUP, OP_JUMPIFNOT, 9, 0, 0, 0, OP_PUSHINT1, OP_ANDB, OP_RET}},
      {"fun f(x) = while x do 1;;",
       false,
       {OP_PUSHNIL, OP_GETLOC0, OP_JUMPIFNOT, 14, 0, 0, 0, OP_POP, OP_PUSHINT1, OP_JUMP, 1, 0, 0, 0, OP_RET}},
      {"fun f(t) = mutate t <- [_ 5];;", false, {OP_GETLOC0, OP_DUP, OP_PUSHINT, 5, 0, 0, 0, OP_SETFIELD1, OP_POP, OP_RET}},
      {"fun f(g) = exec g with [1 2];;", false, {OP_GETLOC0, OP_PUSHINT1, OP_PUSHINT2, OP_MKTUPLE2, OP_CALLTUPLE, OP_RET}},
      {"fun f() = 'A;;", false, {OP_PUSHBYTE, 65, OP_RET}},
      {"fun f() = mod 7 2;;", false, {OP_PUSHINT, 7, 0, 0, 0, OP_PUSHINT2, OP_MOD, OP_RET}},
      {"fun f(x) = set x = 2;;", false, {OP_PUSHINT2, OP_SETLOC0, OP_RET}},
      {"var g = 0;; fun f() = set g -= 1;;", false, {OP_GETGLOB0, OP_PUSHINT1, OP_SUB, OP_SETGLOB0, OP_RET}},
      {"struct Q = [x : I] MkQ;; fun f(p) = set p.x *= 2;;",
       false,
       {OP_GETLOC0, OP_DUP, OP_GETFIELD0, OP_PUSHINT2, OP_MUL, OP_SETFIELD0, OP_RET}},
      {"typedef T = A | B I;; fun f(v) = match v with (A -> 1) | (B x -> x);;",
       false,
       {OP_GETLOC0,                                              // 0
        OP_DUP, OP_GETFIELD0, OP_PUSHINT0, OP_EQ,                // 1
        OP_JUMPIFNOT, 17, 0, 0, 0,                               // 5
        OP_POP, OP_PUSHINT1, OP_JUMP, 37, 0, 0, 0,               // 10
        OP_DUP, OP_GETFIELD0, OP_PUSHINT1, OP_EQ,                // 17
        OP_JUMPIFNOT, 35, 0, 0, 0,                               // 21
        OP_GETFIELD1, OP_SETLOC1, OP_POP, OP_GETLOC1,            // 26
        OP_JUMP, 37, 0, 0, 0,                                    // 30
        OP_POP, OP_PUSHNIL,                                      // 35: no branch matched
        OP_RET}},                                                // 37
  };
  for (const Shape& s : shapes) {
    // Must be set before the load, because the checks are compiled into the code: `t.i` gets an
    // OP_CHKTAB before OP_GETTAB with the option on and none with it off.
    optionRuntimeChecks = s.checks;
    load(s.text);
    EXPECT_EQ(code("f"), s.bytes) << s.text;
  }
}

TEST_F(CodeShapeTest, AStringLiteralIsDecodedIntoItsBytes) {
  // C++ turns each double backslash into one, so the compiler reads the escapes \n, \65 and \z.
  // They become the bytes 10, 65 (a decimal code) and 0. With the a and the full stop that makes
  // the length 5, and the zero byte in the middle shows that the length, not a NUL, ends the
  // string.
  load("fun f() = \"a\\n\\65\\z.\";;");
  EXPECT_EQ(code("f"), (Bytes{OP_PUSHSTR, 5, 0, 0, 0, 'a', 10, 65, 0, '.', OP_RET}));
}

// The second pass over records made by hand, as if the first pass had passed texts it refuses.
class SecondPassTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_EQ(MMpush(&m, NIL), 0);
    // The stack grows towards lower indexes. The slot just pushed is the environment, at context_
    // - 1, and the three pushes below make the slots at -2, -3 and -4. The developer slot at -5 is
    // not made.
    context_ = m.pp + 1;
    for (int i = 0; i < 3; i++) ASSERT_EQ(MMpush(&m, NIL), 0);
  }
  // For a function these tests pass its number of parameters as the kind: 2 for f(a, b), 0 for
  // f(). Maddvar puts the new record at the head of the list, which is why the value is stored
  // through the slot's head right after.
  void declare(const char* name, int32_t kind, int32_t value) {
    ASSERT_EQ(Maddvar(&m, context_ + CTX_PACKAGE_VARS, name, kind), 0);
    MMstore(&m, OTOP(m.tapeEnd[context_ + CTX_PACKAGE_VARS]), VAR_VALUE, value);
  }
  int compile(const std::string& text) {
    // A new analyser for each text keeps an earlier message from being taken for this one's. It is
    // a member so that message() can still read it after the compile has returned.
    a_.reset(new Manlyz);
    EXPECT_EQ(VRK_MopenpackS(a_.get(), text.c_str()), 0);
    return PKcompile(&m, a_.get(), context_);
  }
  std::string message() const { return a_->message; }

  int32_t context_ = 0;
  std::unique_ptr<Manlyz> a_;
};

TEST_F(SecondPassTest, FailuresReportTheirCodeAndMessage) {
  // The texts below count on just these two records. That is why `fun h()` fails although its
  // syntax is right, and why g is reported as unknown inside f.
  declare("f", 2, ITOO(1));
  declare("x", KIND_VARIABLE, ITOO(0));
  struct Failure {
    const char* text;
    int code;
    const char* message;
  } failures[] = {
      {"bogus x;;", -2, "unknown bogus"},
      {"fun", -2, "name of function expected"},
      {"fun f(a, a) = a;;", -2, ""},
      {"fun f(a b) = a;;", -2, ", or ) expected"},
      {"fun f(1) = 1;;", -2, "variable expected"},
      {"fun f a = 1;;", -2, "(arguments) expected"},
      {"fun f(a, b) == a;;", -2, "= expected"},
      {"fun f(a, b) = a b;;", -2, ";; expected"},
      {"fun f(a, b) = g a;;", -6, "'g' unknown\n"},
      {"fun f(a, b) = ];;", -2, "term expected"},
      {"fun f(a, b) = (a;;", -2, ") expected"},
      {"fun h() = 1;;", -2, ""},
      {"var x = 1 + 2;;", -2, ";; expected"},
      {"var x = y;;", -2, "component of variable expected"},
      {"var x = [1 2", -2, "missing element"},
      {"var x = - 1.5;;", -2, ""},
      {"fun f(a, b) = set 1 = 2;;", -2, "CC > variable expected after 'set'"},
      {"fun f(a, b) = set a ! 2;;", -2, "CC > bad operator. Only =, +=, -=, *=, /=, +=., -=., *=., /=. are supported"},
      {"fun f(a, b) = if a then b)", -2, "CC > else expected"},
      {"fun f(a, b) = let a -> 1 in a;;", -2, "element expected 1"},
      {"fun f(a, b) = cases 1: case 1: 2; endcases;;", -2, "CC > missing cases expression"},
      {"fun f(a, b) = cases a: 1;;", -2, "CC > cases : bad construction"},
      {"fun f(a, b) = for 1 = 0, 1, 1 : 1;;", -2, "CC > variable name expected to initialize"},
      {"fun f(a, b) = match a with (Z -> 1);;", -2, "constructor expected"},
  };
  for (const Failure& f : failures) {
    // A compile that fails may return with values still pushed. Putting pp back gives the next
    // text the same stack, with the context slots where context_ expects them.
    int32_t pp = m.pp;
    EXPECT_EQ(compile(f.text), f.code) << f.text;
    EXPECT_EQ(message(), f.message) << f.text;
    m.pp = pp;
  }
}

TEST_F(SecondPassTest, ACodeBufferOverflowFailsTheFunction) {
  declare("f", 0, ITOO(1));
  std::string body;
  // Each `1;` asks for a push and a pop, two bytes, so the body would need about 140000 bytes of
  // code.
  for (int i = 0; i < 70000; i++) body += "1;";
  LogCapture log;
  // Running out of code space gives -1, unlike the -2 of a syntax error, and its report is looked
  // for in the log rather than in the analyser's message.
  EXPECT_EQ(compile("fun f() = " + body + "2;;"), -1);
  EXPECT_TRUE(log.text().find("The temporary bytecode pool is not sufficiently") != std::string::npos);
}

TEST_F(SecondPassTest, AFunctionSeesOnlyTheRecordsItsCheckSaw) {
  // g of the earlier package is what f used when it was checked; the later g of this package
  // must not capture f's reference.
  m.pp = context_ - 1;
  const NativeDefinition earlier[] = {{"g", NATIVE_CONSTANT, "I", ITOO(1)}};
  ASSERT_EQ(PKhardpak2(&m, "earlier", 1, earlier), 0);
  // Makes the three slots below the environment again, empty, so that the offsets from context_
  // hold as in SetUp.
  for (int i = 0; i < 3; i++) ASSERT_EQ(MMpush(&m, NIL), 0);
  declare("f", 0, ITOO(1));
  declare("g", KIND_VARIABLE, ITOO(0));
  ASSERT_EQ(compile("fun f() = g;; var g = 5;;"), 0) << message();
  // g was declared last and heads the list, so f is the record after it.
  int32_t f = MMfetch(&m, OTOP(m.tapeEnd[context_ + CTX_PACKAGE_VARS]), VAR_NEXT);
  int32_t refs = MMfetch(&m, OTOP(MMfetch(&m, OTOP(f), VAR_VALUE)), FUN_GLOBALS);
  int32_t earlierG = Msearchinpak(&m, m.tapeEnd[context_ + CTX_ENVIRONMENT], "g");
  // The reference must be the earlier package's record itself. Comparing values would not show
  // which g was taken.
  EXPECT_EQ(MMfetch(&m, OTOP(refs), 0), PTOO(earlierG));
  // The later g is still compiled, into its own record: its value goes from 0 to 5.
  EXPECT_EQ(MMfetch(&m, OTOP(m.tapeEnd[context_ + CTX_PACKAGE_VARS]), VAR_VALUE), ITOO(5));
}

}  // namespace
