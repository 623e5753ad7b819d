// Typing of the special forms that bind no names: assignment, conditional, the three loops, tuple
// update, indirect call and the integer switch. Identifier-led terms dispatch here by keyword.
#include <string>

#include "compiler/typecheck_internal.h"
#include "compiler/types.h"
#include "variables.h"
#include "vm/vm_errors.h"

static const char* const UNIT = TC_UNIT_FORMS;

// Reads the next token and an expression from it; the message when the text ends there.
static int readExpression(Mmachine* m, Manlyz* a, int32_t context, int position, const char* missing) {
  if (Mreadtok(a)) return TCfail(a, position, UNIT, "%s", missing);
  return TCreada(m, a, context);
}

// Reads the next token, which must be `text`.
static int expect(Manlyz* a, const char* text, int position, const char* message) {
  if (Mreadtok(a) || !TCis(a, text)) return TCfail(a, position, UNIT, "%s", message);
  return 0;
}

static const char* const ASSIGNMENTS[] = {"=", "+=", "-=", "*=", "/=", "+=.", "-=.", "*=.", "/=."};

int TCreadset(Mmachine* m, Manlyz* a, int32_t context) {
  if (Mreadtok(a) || a->lexer.current.kind != TK_IDENT) return TCfail(a, 580, UNIT, "TC > variable expected after 'set'");
  static const char ONLY_VARIABLE[] = "TC > Only a variable after set, all other object is forbidden here";
  int32_t kind;
  int k = TCfindvar(m, a, context, a->tokenText, &kind);
  if (k == MERR_LINK) {
    TCfail(a, 588, UNIT, ONLY_VARIABLE);
    return k;
  }
  if (k) return k;
  if (kind != KIND_VARIABLE) return TCfail(a, 588, UNIT, ONLY_VARIABLE);
  if ((k = TCvar(m, a, context))) return k;
  if (Mreadtok(a))
    return TCfail(a, 595, UNIT, "TC > an operator is expected after the variable : =, +=, -=, *=, /=, +=., -=., *=., /=.");
  bool known = false;
  for (const char* op : ASSIGNMENTS) known = known || TCis(a, op);
  if (!known) return TCfail(a, 602, UNIT, "TC > bad operator. Only =, +=, -=, *=, /=, +=., -=., *=., /=. are supported");
  k = readExpression(m, a, context, 608, "TC > missing expression after the operator");
  return k ? k : TCapplyText(m, a, "fun [u0 u0] u0", 2);
}

int TCreadif(Mmachine* m, Manlyz* a, int32_t context) {
  int k = readExpression(m, a, context, 635, "TC > missing condition");
  if (!k) k = expect(a, "then", 641, "TC > then expected");
  if (!k) k = readExpression(m, a, context, 646, "TC > missing True condition");
  if (k) return k;
  if (Mreadtok(a)) return merrlog(662, UNIT, MERR_SYNTAX);
  if (TCis(a, ";")) {
    // No else-branch: the ";" belongs to the enclosing sequence.
    a->pushedBack = 1;
    k = TPnil(m);
  } else if (!TCis(a, "else")) {
    return TCfail(a, 669, UNIT, "TC > else expected");
  } else {
    k = readExpression(m, a, context, 674, "TC > missing False condition");
  }
  return k ? k : TCapplyText(m, a, "fun [I u0 u0] u0", 3);
}

int TCreadwhile(Mmachine* m, Manlyz* a, int32_t context) {
  int k = readExpression(m, a, context, 702, "missing expression");
  if (!k) k = expect(a, "do", 708, "do expected");
  if (!k) k = readExpression(m, a, context, 713, "missing expression");
  return k ? k : TCapplyText(m, a, "fun [I u0] u0", 2);
}

int TCreaddowhile(Mmachine* m, Manlyz* a, int32_t context) {
  int k = readExpression(m, a, context, 533, "TC > do ... while : missing body");
  if (!k) k = expect(a, "while", 541, "TC > do ... while : while expected");
  if (!k) k = readExpression(m, a, context, 548, "TC > do ... while : missing condition");
  return k ? k : TCapplyText(m, a, "fun [u0 I] I", 2);
}

int TCreadfor(Mmachine* m, Manlyz* a, int32_t context) {
  int k = readExpression(m, a, context, 430, "TC > missing a variable name to initialize");
  if (!k) k = expect(a, "=", 439, "TC > = expected after the variable name");
  if (!k) k = readExpression(m, a, context, 445, "TC > missing a variable value to initialize");
  if (!k) k = expect(a, ",", 455, "TC > , expected after condition");
  if (!k) k = readExpression(m, a, context, 463, "TC > missing the condition");
  if (!k) k = expect(a, ",", 473, "TC > , expected after condition");
  if (!k) k = readExpression(m, a, context, 481, "TC > missing the update value");
  if (!k) k = expect(a, ":", 491, "TC > : expected after the the 'for' definition");
  if (!k) k = readExpression(m, a, context, 499, "TC > missing statment");
  return k ? k : TCapplyText(m, a, "fun [I I I I u0] u0", 5);
}

int TCreadmutate(Mmachine* m, Manlyz* a, int32_t context) {
  int k = readExpression(m, a, context, 941, "missing expression");
  if (!k) k = expect(a, "<-", 948, "<- expected");
  if (!k) k = expect(a, "[", 953, "[ expected");
  int32_t n = 0;
  while (!k) {
    if (Mreadtok(a)) return TCfail(a, 964, UNIT, "] or element expected");
    if (TCis(a, "]")) break;
    k = TCis(a, "_") ? TPnil(m) : TCreada(m, a, context);
    n++;
  }
  if (!k) k = TCmakeTuple(m, n);
  return k ? k : TCapplyText(m, a, "fun [u0 u0] u0", 2);
}

int TCreadexec(Mmachine* m, Manlyz* a, int32_t context) {
  int k = readExpression(m, a, context, 1078, "missing function");
  if (!k) k = expect(a, "with", 1084, "with expected");
  if (!k) k = readExpression(m, a, context, 1089, "missing arguments");
  return k ? k : TCapplyText(m, a, "fun [fun u0 u1 u0] u1", 2);
}

// A signature of the switch must fit the 1024-byte buffer it was always built in.
static constexpr int32_t CASES_MAX = 336;

static int TCreadcase(Mmachine* m, Manlyz* a, int32_t context) {
  int k = readExpression(m, a, context, 212, "TC > missing case expression");
  if (!k) k = expect(a, ":", 222, "TC > : expected after case expression");
  if (!k) k = readExpression(m, a, context, 228, "TC > missing case body");
  if (!k) k = expect(a, ";", 237, "TC > ; expected to the end of the case block");
  return k ? k : TCapplyText(m, a, "fun [I u0] u0", 2);
}

int TCreadcases(Mmachine* m, Manlyz* a, int32_t context) {
  int k = readExpression(m, a, context, 290, "TC > missing cases expression");
  if (!k) k = expect(a, ":", 315, "TC > : expected after cases");
  if (k) return k;
  if (Mreadtok(a)) return TCfail(a, 321, UNIT, "TC > : missing case expression");
  std::string signature = "fun [I";
  int32_t clauses = 0;
  while (TCis(a, "case")) {
    if (++clauses > CASES_MAX) return MERR_INDEX;
    if ((k = TCreadcase(m, a, context))) return k;
    signature += " u0";
    // A failed read leaves no token text: the test for "endcases" below then fails.
    Mreadtok(a);
    if (TCis(a, "break") && Mreadtok(a)) return TCfail(a, 245, UNIT, "TC > other 'case', 'default' or 'endcases' expected");
  }
  if (TCis(a, "default")) {
    k = expect(a, ":", 338, "TC > : expected after default");
    if (!k) k = readExpression(m, a, context, 343, "TC > missing body after default:");
    if (!k) k = expect(a, ";", 352, "TC > ; expected to the end of the default block");
    if (k) return k;
    Mreadtok(a);
  } else if ((k = TPnil(m))) {
    return k;
  }
  if (!TCis(a, "endcases")) return TCfail(a, 367, UNIT, "TC > endcases expected to the cases end");
  signature += " u0] u0";
  return TCapplyText(m, a, signature.c_str(), clauses + 2);
}
