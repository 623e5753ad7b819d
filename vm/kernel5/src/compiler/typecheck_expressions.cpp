// Typing of sequences, the expression levels from "::" down to the prefix operators, and terms:
// literals, bracketed sequences, tuples and "@" names. The declaration handlers call TCreadp.
#include <string>

#include "compiler/typecheck_internal.h"
#include "compiler/types.h"
#include "variables.h"
#include "vm/vm_errors.h"

// Types expressions by recursive descent while reading them, without building a tree. TCreadp
// reads a sequence, TCreada the right-nested "::", and the levels below go from "&&" down to
// TCreadt, which reads one term. Apart from TCreadp, a reader expects its first token to be
// current already. On success it leaves one type on the stack, and operators are applied to the
// types of their operands by signature. A token that does not continue an expression is pushed
// back for the caller.
static const char* const UNIT = TC_UNIT_EXPRESSIONS;
static const char INT2_INT[] = "fun [I I] I";
static const char FLOAT2_FLOAT[] = "fun [F F] F";
static const char FLOAT2_INT[] = "fun [F F] I";
// The repeated u0 makes both operands share one type, whatever it is; the result is I, as for the
// other comparisons.
static const char ANY2_INT[] = "fun [u0 u0] I";
static const char INT_INT[] = "fun [I] I";
static const char FLOAT_FLOAT[] = "fun [F] F";
static const char LIST_CELL[] = "fun [u0 [u0 r1]] [u0 r1]";

struct Operator {
  const char* text;
  const char* signature;
};

using LevelReader = int (*)(Mmachine*, Manlyz*, int32_t);

// A two-operand level: its operators, the next tighter level and the position reported when the
// text ends after an operator.
struct Level {
  const Operator* operators;
  int count;
  LevelReader tighter;
  int position;
};

// The loop groups to the left: in 7 - 2 - 1 the signature is applied to 7 and 2 before the last
// operand is read.
static int readLevel(Mmachine* m, Manlyz* a, int32_t context, const Level& level) {
  int k = level.tighter(m, a, context);
  while (!k) {
    // The operand is complete, so the end of the text is no error here; a caller that needs a
    // closing token reports it.
    if (Mreadtok(a)) return 0;
    const Operator* op = nullptr;
    for (int i = 0; i < level.count && !op; i++)
      if (TCis(a, level.operators[i].text)) op = &level.operators[i];
    if (!op) {
      // The enclosing level reads this token again and compares it with its own operators.
      a->pushedBack = 1;
      return 0;
    }
    if (Mreadtok(a)) return TCfail(a, level.position, UNIT, "expression expected");
    k = level.tighter(m, a, context);
    if (!k) k = TCapplyText(m, a, op->signature, 2);
  }
  return k;
}

static int TCreada6(Mmachine* m, Manlyz* a, int32_t context) {
  // The sign binds tighter than any two-operand level, so -a * b negates a alone.
  const char* signature = TCis(a, "-") || TCis(a, "~") ? INT_INT : TCis(a, "-.") ? FLOAT_FLOAT : nullptr;
  if (!signature) return TCreadt(m, a, context);
  // A run of signs nests one call for each, so depth is checked before going deeper.
  int k = TCcheckDepth(a, 173, UNIT);
  if (k) return k;
  if (Mreadtok(a)) return TCfail(a, 173, UNIT, "missing element");
  k = TCreada6(m, a, context);
  return k ? k : TCapplyText(m, a, signature, 1);
}

// These bind tighter than the products, unlike in C: 2 * 3 & 1 is 2 * (3 & 1), which is 2. They
// share one level, so 1 | 2 & 3 groups as (1 | 2) & 3.
static const Operator BITWISE[] = {{"&", INT2_INT}, {"|", INT2_INT}, {"^", INT2_INT}, {">>", INT2_INT}, {"<<", INT2_INT}};
static const Operator PRODUCTS[] = {{"*", INT2_INT}, {"/", INT2_INT}, {"*.", FLOAT2_FLOAT}, {"/.", FLOAT2_FLOAT}};
static const Operator SUMS[] = {{"+", INT2_INT}, {"-", INT2_INT}, {"+.", FLOAT2_FLOAT}, {"-.", FLOAT2_FLOAT}};
static const Operator COMPARISONS[] = {
    {"==", ANY2_INT},   {"!=", ANY2_INT},    {"<", INT2_INT},    {">", INT2_INT},
    {"<=", INT2_INT},   {">=", INT2_INT},    {"=.", FLOAT2_INT}, {"!=.", FLOAT2_INT},
    {"<.", FLOAT2_INT}, {">.", FLOAT2_INT},  {"<=.", FLOAT2_INT}, {">=.", FLOAT2_INT}};
// Both share a level and group to the left, so a || b && c is (a || b) && c.
static const Operator LOGICAL[] = {{"&&", INT2_INT}, {"||", INT2_INT}};

#define COUNT(rows) static_cast<int>(sizeof(rows) / sizeof(rows[0]))

static int TCreada5(Mmachine* m, Manlyz* a, int32_t c) { return readLevel(m, a, c, {BITWISE, COUNT(BITWISE), TCreada6, 210}); }
static int TCreada4(Mmachine* m, Manlyz* a, int32_t c) { return readLevel(m, a, c, {PRODUCTS, COUNT(PRODUCTS), TCreada5, 247}); }
static int TCreada3(Mmachine* m, Manlyz* a, int32_t c) { return readLevel(m, a, c, {SUMS, COUNT(SUMS), TCreada4, 289}); }
static int TCreada2(Mmachine* m, Manlyz* a, int32_t c) {
  return readLevel(m, a, c, {COMPARISONS, COUNT(COMPARISONS), TCreada3, 334});
}

static int TCreada1(Mmachine* m, Manlyz* a, int32_t context) {
  // The operand takes in a whole comparison, so !a == b means !(a == b). To the right of a
  // comparison operator "!" needs brackets, since the tighter levels do not accept it.
  if (!TCis(a, "!")) return TCreada2(m, a, context);
  int k = TCcheckDepth(a, 368, UNIT);
  if (k) return k;
  if (Mreadtok(a)) return TCfail(a, 368, UNIT, "missing element");
  k = TCreada1(m, a, context);
  return k ? k : TCapplyText(m, a, INT_INT, 1);
}

// "++", "--" and "**" store into their variable; a separate "." after them makes the float forms.
static int TCreada0(Mmachine* m, Manlyz* a, int32_t context) {
  if (!TCis(a, "++") && !TCis(a, "--") && !TCis(a, "**")) return TCreada1(m, a, context);
  int k = TCcheckDepth(a, 396, UNIT);
  if (k) return k;
  if (Mreadtok(a)) return TCfail(a, 396, UNIT, "missing element");
  const char* signature = INT_INT;
  if (TCis(a, ".")) {
    signature = FLOAT_FLOAT;
    if (Mreadtok(a)) return TCfail(a, 404, UNIT, "missing element");
  }
  k = TCreada0(m, a, context);
  return k ? k : TCapplyText(m, a, signature, 1);
}

static int TCreadap(Mmachine* m, Manlyz* a, int32_t c) { return readLevel(m, a, c, {LOGICAL, COUNT(LOGICAL), TCreada0, 454}); }

int TCreada(Mmachine* m, Manlyz* a, int32_t context) {
  // Bracketed sequences and tuple elements come back through here, so this check covers their
  // nesting as well as long "::" chains.
  int k = TCcheckDepth(a, 487, UNIT);
  if (!k) k = TCreadap(m, a, context);
  if (k) return k;
  if (Mreadtok(a)) return 0;
  if (!TCis(a, "::")) {
    a->pushedBack = 1;
    return 0;
  }
  if (Mreadtok(a)) return TCfail(a, 487, UNIT, "expression expected");
  // Recursion makes "::" group to the right, and the list behind must be typed before the cell can
  // be.
  k = TCreada(m, a, context);
  return k ? k : TCapplyText(m, a, LIST_CELL, 2);
}

int TCreadp(Mmachine* m, Manlyz* a, int32_t context) {
  if (Mreadtok(a)) return merrlog(506, UNIT, MERR_SYNTAX);
  int k = TCreada(m, a, context);
  while (!k) {
    if (Mreadtok(a)) return 0;
    if (!TCis(a, ";")) {
      a->pushedBack = 1;
      return 0;
    }
    if (Mreadtok(a)) return merrlog(517, UNIT, MERR_SYNTAX);
    // A ";" before a closing bracket ends the sequence, so (1;) keeps the type I.
    if (TCis(a, ")") || TCis(a, "}")) {
      a->pushedBack = 1;
      return 0;
    }
    // Only the last expression gives the sequence its type. The earlier one is dropped once
    // another is known to follow.
    MMpull(m);
    k = TCreada(m, a, context);
  }
  return k;
}

static int TCreadtab(Mmachine* m, Manlyz* a, int32_t context) {
  int32_t n = 0;
  for (;;) {
    // Elements have no separator, so [5 - 3] holds one element and [5 (-3)] two. An immediate "]"
    // gives the empty tuple.
    if (Mreadtok(a)) return TCfail(a, 38, UNIT, "missing element");
    if (TCis(a, "]")) return TCmakeTuple(m, n);
    int k = TCreada(m, a, context);
    if (k) return k;
    n++;
  }
}

// "@" name: the function, constructor or field of that name as a value; locals are not searched.
static int TCpushfun(Mmachine* m, Manlyz* a, int32_t context) {
  const std::string name = a->tokenText;
  int32_t record = TCsearchGlobal(m, context, name.c_str());
  if (record < 0) return TCunknownName(a, name);
  int32_t type = MMfetch(m, record, VAR_TYPE);
  // A record without a type, such as that of a type name, is refused like a variable.
  if (MMfetch(m, record, VAR_KIND) == ITOO(KIND_VARIABLE) || type == NIL) return TCfailCode(a, MERR_LINK, "'%s' not a function\n", name.c_str());
  return TCpushStoredType(m, type);
}

static int readBracketed(Mmachine* m, Manlyz* a, int32_t context, const char* closing, int position) {
  // TCreadp reads the token after the bracket itself; "()" therefore fails with "term expected".
  int k = TCreadp(m, a, context);
  if (k) return k;
  if (Mreadtok(a) || !TCis(a, closing)) return TCfail(a, position, UNIT, "%s expected", closing);
  return 0;
}

int TCreadt(Mmachine* m, Manlyz* a, int32_t context) {
  if (const char* literal = TCliteralType(a->lexer.current.kind)) return TCpushType(m, literal);
  // Tested before the identifiers, so that nil is never looked up as a name.
  if (TCis(a, "nil")) return TPnil(m);
  if (TCis(a, "(")) return readBracketed(m, a, context, ")", 135);
  if (TCis(a, "{")) return readBracketed(m, a, context, "}", 145);
  if (TCis(a, "@")) {
    if (Mreadtok(a)) return merrlog(57, UNIT, MERR_SYNTAX);
    return TCpushfun(m, a, context);
  }
  if (TCis(a, "[")) return TCreadtab(m, a, context);
  if (a->lexer.current.kind == TK_IDENT) return TCreadlab(m, a, context);
  return TCfail(a, 155, UNIT, "term expected");
}
