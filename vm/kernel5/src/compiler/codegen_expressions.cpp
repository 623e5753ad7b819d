// Code of expressions: sequences, the operator levels, terms and literals, variable access with
// selectors, and calls of functions, constructors, commands and built-in operators. Called by the
// function step of the second pass and by the keyword forms.
#include <string>

#include "compiler/codegen.h"
#include "compiler/codegen_support.h"
#include "compiler/numbers.h"
#include "labels.h"
#include "log.h"
#include "machine.h"
#include "settings.h"
#include "string_values.h"
#include "variables.h"
#include "vm/opcodes.h"
#include "vm/vm_errors.h"

namespace {

// The readers form a ladder from loose to tight binding: PKreadp, PKreada, PKreadap, PKreada0 to
// PKreada6, then PKreadt. Most are entered with the first token of their expression current, while
// PKreadp fetches its own. Each pushes back a token it cannot use, so that the looser level sees
// it, and the code it emits leaves one word on the run-time stack. A nonzero result is an error
// and ends the compilation of the function.
constexpr char UNIT[] = "compiler/readmag2";

using Reader = int (*)(Mmachine*, Manlyz*, int32_t);

// One row of an operator table; a null text ends the table, which is where findOperator stops.
struct BinaryOperator {
  const char* text;
  Opcode opcode;
};

const BinaryOperator kComparisons[] = {
    {"==", OP_EQ},   {"!=", OP_NE},   {"<", OP_LT},    {">", OP_GT},    {"<=", OP_LE},    {">=", OP_GE},
    {"=.", OP_EQF},  {"!=.", OP_NEF}, {"<.", OP_LTF},  {">.", OP_GTF},  {"<=.", OP_LEF},  {">=.", OP_GEF},
    {nullptr, OP_NOP}};
const BinaryOperator kSums[] = {{"+", OP_ADD}, {"-", OP_SUB}, {"+.", OP_ADDF}, {"-.", OP_SUBF}, {nullptr, OP_NOP}};
const BinaryOperator kProducts[] = {
    {"*", OP_MUL}, {"/", OP_DIV}, {"*.", OP_MULF}, {"/.", OP_DIVF}, {nullptr, OP_NOP}};
const BinaryOperator kBitwise[] = {
    {"&", OP_AND}, {"|", OP_OR}, {"^", OP_EOR}, {">>", OP_SHR}, {"<<", OP_SHL}, {nullptr, OP_NOP}};
const BinaryOperator kPrefixes[] = {{"~", OP_NOT}, {"-", OP_NEG}, {"-.", OP_NEGF}, {nullptr, OP_NOP}};
const BinaryOperator kSteps[] = {{"++", OP_INC}, {"--", OP_DEC}, {"**", OP_SQR}, {nullptr, OP_NOP}};
// Runs parallel to kSteps and is indexed by the row found there, so both must keep the same order.
const Opcode kFloatSteps[] = {OP_INCF, OP_DECF, OP_SQRF};

const BinaryOperator* findOperator(const BinaryOperator* table, const Manlyz* a) {
  for (; table->text; table++) {
    if (PKis(a, table->text)) return table;
  }
  return nullptr;
}

// One left-associative level: operands of the tighter level joined by the level's operators.
int readLevel(Mmachine* m, Manlyz* a, int32_t context, const BinaryOperator* table, Reader operand) {
  // Emits operands before their operator: "a - b - c" becomes a, b, SUB, c, SUB, which groups to
  // the left.
  int k = operand(m, a, context);
  while (k == 0) {
    // Running out of tokens after a complete operand is a normal end, not an error.
    if (Mreadtok(a)) return 0;
    const BinaryOperator* op = findOperator(table, a);
    if (!op) {
      PKpushback(a);
      return 0;
    }
    if (PKnext(a, __LINE__, UNIT, "expression expected")) return MERR_SYNTAX;
    if ((k = operand(m, a, context)) == 0) k = theCode.writeOp(op->opcode);
  }
  return k;
}

// `count` argument expressions, each starting at its own first token.
int readArguments(Mmachine* m, Manlyz* a, int32_t context, int32_t count) {
  for (int32_t i = 0; i < count; i++) {
    if (PKnext(a, __LINE__, UNIT, "missing argument")) return MERR_SYNTAX;
    // An argument is a whole expression, so "f 1 + 2" with one parameter passes 3; parentheses are
    // needed to add 2 to the result instead.
    int k = PKreada(m, a, context);
    if (k) return k;
  }
  return 0;
}

int writeGlobalRead(Mmachine* m, int32_t context, const char* name) {
  int32_t ref = PKglobalref(m, context, name);
  if (ref < 0) return MERR_MEMORY;
  return theCode.writeAccessor(ACC_GLOBAL, true, ref);
}

// A call of a package-level function or command: its reference, the arguments, its value, `op`.
int writeCall(Mmachine* m, Manlyz* a, int32_t context, const std::string& name, int32_t args, Opcode op) {
  int32_t ref = PKglobalref(m, context, name.c_str());
  if (ref < 0) return MERR_MEMORY;
  // The arguments go on the stack first and the function last, so the call finds its function on
  // top.
  int k = readArguments(m, a, context, args);
  if (k == 0) k = theCode.writeAccessor(ACC_GLOBAL, true, ref);
  if (k == 0) k = theCode.writeOp(op);
  return k;
}

// The record's kind selects the code. A kind of zero or more is a function's parameter count, and
// the named kinds are handled before that test.
int readPackageName(Mmachine* m, Manlyz* a, int32_t context, const std::string& name, int32_t record) {
  int32_t kind = OTOI(MMfetch(m, record, VAR_KIND));
  // Has a meaning for the two constructor kinds alone, the cases that use it.
  int32_t ordinal = OTOI(MMfetch(m, record, VAR_VALUE));
  int k;
  switch (kind) {
    case KIND_VARIABLE:
      return PKvar(m, a, context);
    case KIND_CONSTRUCTOR:
      if ((k = theCode.writePushint(ordinal))) return k;
      if ((k = readArguments(m, a, context, 1))) return k;
      // Builds the pair of ordinal and argument. PKreadmatch relies on this layout: field 0 is
      // compared and field 1 is unpacked.
      return theCode.writeOp(OP_MKTUPLE2);
    case KIND_CONSTANT_CONSTRUCTOR:
      if ((k = theCode.writePushint(ordinal))) return k;
      // Without an argument the tuple holds just the ordinal, still in field 0, so one test in
      // PKreadmatch serves both kinds.
      return theCode.writeOp(OP_MKTUPLE1);
    case KIND_RECORD_CONSTRUCTOR:
      // The argument itself is the record, so no further code is needed.
      return readArguments(m, a, context, 1);
    case KIND_COMMAND:
      return writeCall(m, a, context, name, 1, OP_COM);
    case KIND_RUNTIME_COMMAND:
      return writeCall(m, a, context, name, 2, OP_COMV);
    default:
      if (kind >= 0) return writeCall(m, a, context, name, kind, OP_CALL);
      return merrlog(__LINE__, UNIT, MERR_SYNTAX);
  }
}

// A built-in operator: its arguments and its opcode. Without run-time checks an assertion's
// argument is not even compiled.
int readSpecial(Mmachine* m, Manlyz* a, int32_t context, const Special& special) {
  if (special.opcode != OP_ASSERT) {
    int k = readArguments(m, a, context, special.args);
    return k ? k : theCode.writeOp(static_cast<Opcode>(special.opcode));
  }
  if (optionRuntimeChecks) {
    int k = readArguments(m, a, context, special.args);
    return k ? k : theCode.writeOp(OP_ASSERT, a->lexer.current.line + 1);
  }
  // The previous state is saved because this assertion may stand inside another one that is
  // already switched off.
  const bool enabled = theCode.enabled;
  theCode.enabled = false;
  // The argument is still parsed, so its tokens are consumed and an unknown name in it still
  // fails.
  int k = readArguments(m, a, context, special.args);
  theCode.enabled = enabled;
  // Stands in for the result of the assertion, so the expression around it finds its one word.
  return k ? k : theCode.writeOp(OP_PUSHNIL);
}

}  // namespace

// Compiles "a; b; c" as a, POP, b, POP, c, so the sequence has the value of its last expression.
int PKreadp(Mmachine* m, Manlyz* a, int32_t context) {
  if (Mreadtok(a)) return merrlog(__LINE__, UNIT, MERR_SYNTAX);
  for (;;) {
    int k = PKreada(m, a, context);
    if (k) return k;
    if (Mreadtok(a)) return 0;
    if (!PKis(a, ";")) {
      PKpushback(a);
      return 0;
    }
    if (Mreadtok(a)) return merrlog(__LINE__, UNIT, MERR_SYNTAX);
    // A semicolon just before a closing bracket adds nothing: "(a;)" keeps the value of a, and no
    // POP is emitted.
    if (PKis(a, ")") || PKis(a, "}")) {
      PKpushback(a);
      return 0;
    }
    if ((k = theCode.writeOp(OP_POP))) return k;
  }
}

// The pair operator groups to the right through the recursive call: "a :: b :: c" pushes a, b, c
// and then builds two pairs, the inner one first.
int PKreada(Mmachine* m, Manlyz* a, int32_t context) {
  int k = PKreadap(m, a, context);
  if (k) return k;
  if (Mreadtok(a)) return 0;
  if (!PKis(a, "::")) {
    PKpushback(a);
    return 0;
  }
  if (PKnext(a, __LINE__, UNIT, "expression expected")) return MERR_SYNTAX;
  if ((k = PKreada(m, a, context))) return k;
  return theCode.writeOp(OP_MKTUPLE2);
}

// Both logical operators share one level and group to the left, so "a || b && c" means "(a || b)
// && c".
int PKreadap(Mmachine* m, Manlyz* a, int32_t context) {
  int k = PKreada0(m, a, context);
  while (k == 0) {
    if (Mreadtok(a)) return 0;
    const bool both = PKis(a, "&&");
    if (!both && !PKis(a, "||")) {
      PKpushback(a);
      return 0;
    }
    // The jump uses up the copy and the original stays as the result if the right side is skipped.
    // With 0 on the left of "&&", the jump is taken, the right side does not run and 0 remains.
    theCode.writeOp(OP_DUP);
    // Inverts the test for "||", so that a true left side is the one that skips.
    if (!both) theCode.writeOp(OP_NON);
    uint32_t skip = theCode.writeJump(OP_JUMPIFNOT);
    if (PKnext(a, __LINE__, UNIT, "expression expected")) return MERR_SYNTAX;
    if ((k = PKreada0(m, a, context))) return k;
    k = theCode.writeOp(both ? OP_ANDB : OP_ORB);
    // Lands after the combining opcode, which needs both operands and must not run when the right
    // one was skipped.
    PKlandhere(skip);
  }
  return k;
}

// Compiles a read of the variable, the step, and a write back. The write leaves its value on the
// stack, so "++x" with x at 4 stores 5 and yields 5.
int PKreada0(Mmachine* m, Manlyz* a, int32_t context) {
  const BinaryOperator* step = findOperator(kSteps, a);
  if (!step) return PKreada1(m, a, context);
  Opcode op = step->opcode;
  if (PKnext(a, __LINE__, UNIT, "missing element")) return MERR_SYNTAX;
  // A dot after the operator selects the float opcode from the same row.
  if (PKis(a, ".")) {
    op = kFloatSteps[step - kSteps];
    if (PKnext(a, __LINE__, UNIT, "missing element")) return MERR_SYNTAX;
  }
  // Taken before the operand is read, because reading it moves the current token on.
  const std::string name = a->tokenText;
  int k = PKreada1(m, a, context);
  if (k) return k;
  Accessor target = ACC_LOCAL;
  int32_t index = PKlocal(m, context, name.c_str());
  if (index < 0) {
    target = ACC_GLOBAL;
    // The read compiled just above has already entered a global name in this list, so its
    // reference is searched for and not created.
    index = Msearchlabel(m, MMgetbase(m, context, CTX_SECOND_PASS), name.c_str());
  }
  if (index < 0) {
    MMechostr(0, "PKreada0 variable '%s' not found\n", name.c_str());
    return merrlog(__LINE__, UNIT, MERR_LINK);
  }
  if ((k = theCode.writeOp(op))) return k;
  if ((k = theCode.writeAccessor(target, false, index))) {
    MMechostr(0, "PKreada0 variable '%s' n: writing error : %d\n", name.c_str(), k);
    return k;
  }
  return 0;
}

// Negation applies to a whole comparison: "!a == b" means "!(a == b)".
int PKreada1(Mmachine* m, Manlyz* a, int32_t context) {
  if (!PKis(a, "!")) return PKreada2(m, a, context);
  if (PKnext(a, __LINE__, UNIT, "missing element")) return MERR_SYNTAX;
  int k = PKreada1(m, a, context);
  return k ? k : theCode.writeOp(OP_NON);
}

// Comparisons bind loosest of these four levels, then sums, products and bitwise operators. "1 + 2
// * 3" gives 7, while "2 * 3 & 1" is "2 * (3 & 1)" and gives 2.
int PKreada2(Mmachine* m, Manlyz* a, int32_t context) { return readLevel(m, a, context, kComparisons, PKreada3); }
int PKreada3(Mmachine* m, Manlyz* a, int32_t context) { return readLevel(m, a, context, kSums, PKreada4); }
int PKreada4(Mmachine* m, Manlyz* a, int32_t context) { return readLevel(m, a, context, kProducts, PKreada5); }
int PKreada5(Mmachine* m, Manlyz* a, int32_t context) { return readLevel(m, a, context, kBitwise, PKreada6); }

// Prefixes nest through recursion and bind tighter than the binary levels, so "-a * b" negates a
// before multiplying.
int PKreada6(Mmachine* m, Manlyz* a, int32_t context) {
  const BinaryOperator* prefix = findOperator(kPrefixes, a);
  if (!prefix) return PKreadt(m, a, context);
  if (PKnext(a, __LINE__, UNIT, "missing element")) return MERR_SYNTAX;
  int k = PKreada6(m, a, context);
  return k ? k : theCode.writeOp(prefix->opcode);
}

int PKreadt(Mmachine* m, Manlyz* a, int32_t context) {
  const int kind = PKkind(a);
  if (kind == TK_INTEGER) {
    int32_t v;
    a2i(a->tokenText, &v);
    return theCode.writePushint(v);
  }
  if (kind == TK_FLOAT) {
    float f;
    a2f(a->tokenText, &f);
    return theCode.writePushfloat(f);
  }
  // The cast keeps bytes above 127 positive in the operand.
  if (a->tokenText[0] == '\'') return theCode.writeOp(OP_PUSHBYTE, static_cast<unsigned char>(a->tokenText[1]));
  // Has to be tested before the identifier case, which would look the word up as a name.
  if (PKis(a, "nil")) return theCode.writeOp(OP_PUSHNIL);
  if (a->tokenText[0] == '"') return PKpushstring(m, a, context);
  if (PKis(a, "(") || PKis(a, "{")) {
    // Remembered because PKreadp moves past the opening bracket, and the closing one must be of
    // the same sort.
    const bool brace = PKis(a, "{");
    int k = PKreadp(m, a, context);
    if (k) return k;
    return brace ? PKexpect(a, "}", __LINE__, UNIT, "} expected") : PKexpect(a, ")", __LINE__, UNIT, ") expected");
  }
  if (PKis(a, "@")) return PKpushfun(m, a, context);
  if (PKis(a, "[")) return PKreadtab(m, a, context);
  if (kind == TK_IDENT) return PKreadlab(m, a, context);
  return PKfail(a, __LINE__, UNIT, "term expected");
}

// Elements follow each other without a separator, and each extends as far as an expression can:
// "[a - b]" has one element, "[a b]" two. "[]" builds an empty tuple.
int PKreadtab(Mmachine* m, Manlyz* a, int32_t context) {
  int32_t n = 0;
  for (;;) {
    if (PKnext(a, __LINE__, UNIT, "missing element")) return MERR_SYNTAX;
    if (PKis(a, "]")) return theCode.writeNewtuple(n);
    int k = PKreada(m, a, context);
    if (k) return k;
    n++;
  }
}

int PKpushstring(Mmachine* m, Manlyz* a, int32_t) {
  if (a->tokenText[0] != '"') return merrlog(__LINE__, UNIT, MERR_SYNTAX);
  // The literal is decoded by the same reader as string values, then copied byte for byte.
  int k = Mpushstrtok(m, a->tokenText);
  if (k) return k;
  // The decoded string stays on the stack while it is copied and is dropped afterwards, also when
  // writing failed.
  int32_t block = OTOP(MMget(m, 0));
  const int32_t n = MMsizestr(m, block);
  theCode.writeByte(OP_PUSHSTR);
  // Reserves the length, patched once the bytes are out: "abc" becomes the opcode, the count 3 and
  // three bytes.
  uint32_t count = theCode.writeInt32(0);
  for (int32_t i = 0; i < n && theCode.error == 0; i++) theCode.writeByte(static_cast<uint8_t>(MMstartstr(m, block)[i]));
  theCode.backPatch(count, n);
  MMpull(m);
  return theCode.error;
}

// Pushes the function without calling it; locals are not consulted, so the name after "@" is taken
// as a global.
int PKpushfun(Mmachine* m, Manlyz* a, int32_t context) {
  if (Mreadtok(a)) return merrlog(__LINE__, UNIT, MERR_SYNTAX);
  return writeGlobalRead(m, context, a->tokenText);
}

// Stops short of the last access and returns it in kind and index, so the caller can emit a read
// or a write. Containers on the way are already read: for "p.x.y" the code reads p and then field
// x, and field y is returned.
int PKprepvar(Mmachine* m, Manlyz* a, int32_t context, Accessor* kind, int32_t* index) {
  *kind = ACC_LOCAL;
  *index = PKlocal(m, context, a->tokenText);
  if (*index < 0) {
    *kind = ACC_GLOBAL;
    if ((*index = PKglobalref(m, context, a->tokenText)) < 0) return MERR_MEMORY;
  }
  for (;;) {
    if (Mreadtok(a)) return 0;
    if (!PKis(a, ".")) {
      PKpushback(a);
      return 0;
    }
    a->lexer.mode = LEX_INDEX;
    int got = Mreadtok(a);
    // Restored before the result is tested, so a failed read does not leave the lexer in index
    // mode.
    a->lexer.mode = LEX_SOURCE;
    if (got) return PKfail(a, __LINE__, UNIT, "missing term");
    int k = theCode.writeAccessor(*kind, true, *index);
    if (k) return k;
    int32_t field = -1;
    // A local hides a field of the same name: with a local x, "p.x" is an element access indexed
    // by x.
    if (PKkind(a) == TK_IDENT && PKlocal(m, context, a->tokenText) < 0) field = PKfindglobal(m, context, a->tokenText);
    if (field >= 0 && MMfetch(m, field, VAR_KIND) == ITOO(KIND_FIELD)) {
      *kind = ACC_FIELD;
      *index = OTOI(MMfetch(m, field, VAR_VALUE));
      continue;
    }
    // The index is a single term, so a sum needs parentheses, as in "t.(i + 1)". A variable used
    // as index takes the selectors after it: "t.i.j" indexes t by "i.j".
    if ((k = PKreadt(m, a, context))) return k;
    if (optionRuntimeChecks && (k = theCode.writeOp(OP_CHKTAB))) return k;
    *kind = ACC_ELEMENT;
  }
}

int PKvar(Mmachine* m, Manlyz* a, int32_t context) {
  Accessor kind;
  int32_t index;
  int k = PKprepvar(m, a, context, &kind, &index);
  return k ? k : theCode.writeAccessor(kind, true, index);
}

// Names resolve in a fixed order: keyword form, local, package name, built-in operator. An earlier
// kind hides a later one, so a variable named like a keyword cannot be read.
int PKreadlab(Mmachine* m, Manlyz* a, int32_t context) {
  int k = PKreadform(m, a, context);
  // A result of 1 means that the word is no keyword; zero or a negative value is the form's own
  // outcome.
  if (k <= 0) return k;
  const std::string name = a->tokenText;
  if (PKlocal(m, context, name.c_str()) >= 0) return PKvar(m, a, context);
  int32_t record = PKfindglobal(m, context, name.c_str());
  if (record >= 0) return readPackageName(m, a, context, name, record);
  int special = Mismagstd(name.c_str());
  if (special >= 0) return readSpecial(m, a, context, specials[special]);
  PKfail(a, __LINE__, UNIT, "'%s' unknown\n", name.c_str());
  return MERR_LINK;
}
