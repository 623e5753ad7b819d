// Typing of the special forms that bind no names: assignment, conditional, the three loops, tuple
// update, indirect call and the integer switch. Identifier-led terms dispatch here by keyword.
#include <string>

#include "compiler/typecheck_internal.h"
#include "compiler/types.h"
#include "variables.h"
#include "vm/vm_errors.h"

// Types each form by reading its parts in source order, which leaves one type per part on the
// machine stack, and then applying a signature to them with TCapplyText, whose last argument is
// the number of parts. One result type remains for the enclosing expression. The form's keyword
// has already been read on entry. A nonzero code goes straight back without removing the types
// pushed so far, so a caller must stop at it too.
static const char* const UNIT = TC_UNIT_FORMS;

// Serves only to accept the token. All the operators share one signature, so set x += 1.5 passes
// and gives F.
static const char* const ASSIGNMENTS[] = {"=", "+=", "-=", "*=", "/=", "+=.", "-=.", "*=.", "/=."};

int TCreadset(Mmachine* m, Manlyz* a, int32_t context) {
  if (Mreadtok(a) || a->lexer.current.kind != TK_IDENT) return TCfail(a, 580, UNIT, "TC > variable expected after 'set'");
  static const char ONLY_VARIABLE[] = "TC > Only a variable after set, all other object is forbidden here";
  int32_t kind;
  int k = TCfindvar(m, a, context, a->tokenText, &kind);
  if (k == MERR_LINK) {
    // Called for its message only: an unknown name keeps the link code, while a known name that is
    // no variable gets the code of TCfail.
    TCfail(a, 588, UNIT, ONLY_VARIABLE);
    return k;
  }
  if (k) return k;
  if (kind != KIND_VARIABLE) return TCfail(a, 588, UNIT, ONLY_VARIABLE);
  // Reads the selectors too, so set t.2 += 1 types the element and not the table.
  if ((k = TCvar(m, a, context))) return k;
  if (Mreadtok(a))
    return TCfail(a, 595, UNIT, "TC > an operator is expected after the variable : =, +=, -=, *=, /=, +=., -=., *=., /=.");
  bool known = false;
  for (const char* op : ASSIGNMENTS) known = known || TCis(a, op);
  if (!known) return TCfail(a, 602, UNIT, "TC > bad operator. Only =, +=, -=, *=, /=, +=., -=., *=., /=. are supported");
  k = TCreadExpression(m, a, context, 608, UNIT, "TC > missing expression after the operator");
  return k ? k : TCapplyText(m, a, "fun [u0 u0] u0", 2);
}

int TCreadif(Mmachine* m, Manlyz* a, int32_t context) {
  int k = TCreadExpression(m, a, context, 635, UNIT, "TC > missing condition");
  if (!k) k = TCexpect(a, "then", 641, UNIT, "TC > then expected");
  if (!k) k = TCreadExpression(m, a, context, 646, UNIT, "TC > missing True condition");
  if (k) return k;
  if (Mreadtok(a)) return merrlog(662, UNIT, MERR_SYNTAX);
  if (TCis(a, ";")) {
    // No else-branch: the ";" belongs to the enclosing sequence.
    a->pushedBack = 1;
    // The type of nil fills the missing branch, as the signature takes three. It binds nothing: in
    // "if c then x; y" x stays open.
    k = TPnil(m);
  } else if (!TCis(a, "else")) {
    // Reached by ";;" and ")" as well: only a single ";" may follow a conditional without else.
    return TCfail(a, 669, UNIT, "TC > else expected");
  } else {
    k = TCreadExpression(m, a, context, 674, UNIT, "TC > missing False condition");
  }
  return k ? k : TCapplyText(m, a, "fun [I u0 u0] u0", 3);
}

int TCreadwhile(Mmachine* m, Manlyz* a, int32_t context) {
  int k = TCreadExpression(m, a, context, 702, UNIT, "missing expression");
  if (!k) k = TCexpect(a, "do", 708, UNIT, "do expected");
  if (!k) k = TCreadExpression(m, a, context, 713, UNIT, "missing expression");
  return k ? k : TCapplyText(m, a, "fun [I u0] u0", 2);
}

int TCreaddowhile(Mmachine* m, Manlyz* a, int32_t context) {
  int k = TCreadExpression(m, a, context, 533, UNIT, "TC > do ... while : missing body");
  if (!k) k = TCexpect(a, "while", 541, UNIT, "TC > do ... while : while expected");
  if (!k) k = TCreadExpression(m, a, context, 548, UNIT, "TC > do ... while : missing condition");
  // The result is the type of the condition, not of the body: do x while x gives I.
  return k ? k : TCapplyText(m, a, "fun [u0 I] I", 2);
}

int TCreadfor(Mmachine* m, Manlyz* a, int32_t context) {
  // Read as an ordinary expression, so the loop variable must already be known.
  int k = TCreadExpression(m, a, context, 430, UNIT, "TC > missing a variable name to initialize");
  if (!k) k = TCexpect(a, "=", 439, UNIT, "TC > = expected after the variable name");
  if (!k) k = TCreadExpression(m, a, context, 445, UNIT, "TC > missing a variable value to initialize");
  if (!k) k = TCexpect(a, ",", 455, UNIT, "TC > , expected after condition");
  if (!k) k = TCreadExpression(m, a, context, 463, UNIT, "TC > missing the condition");
  if (!k) k = TCexpect(a, ",", 473, UNIT, "TC > , expected after condition");
  if (!k) k = TCreadExpression(m, a, context, 481, UNIT, "TC > missing the update value");
  if (!k) k = TCexpect(a, ":", 491, UNIT, "TC > : expected after the the 'for' definition");
  if (!k) k = TCreadExpression(m, a, context, 499, UNIT, "TC > missing statment");
  // Variable, start, condition and update must be integers; the body's type is free and becomes
  // the result.
  return k ? k : TCapplyText(m, a, "fun [I I I I u0] u0", 5);
}

int TCreadmutate(Mmachine* m, Manlyz* a, int32_t context) {
  int k = TCreadExpression(m, a, context, 941, UNIT, "missing expression");
  if (!k) k = TCexpect(a, "<-", 948, UNIT, "<- expected");
  if (!k) k = TCexpect(a, "[", 953, UNIT, "[ expected");
  int32_t n = 0;
  while (!k) {
    if (Mreadtok(a)) return TCfail(a, 964, UNIT, "] or element expected");
    if (TCis(a, "]")) break;
    // The type of nil keeps the place of "_" without constraining it: mutate t <- [_ 1] gives t
    // the type [u0 I].
    k = TCis(a, "_") ? TPnil(m) : TCreada(m, a, context);
    n++;
  }
  if (!k) k = TCmakeTuple(m, n);
  return k ? k : TCapplyText(m, a, "fun [u0 u0] u0", 2);
}

int TCreadexec(Mmachine* m, Manlyz* a, int32_t context) {
  int k = TCreadExpression(m, a, context, 1078, UNIT, "missing function");
  if (!k) k = TCexpect(a, "with", 1084, UNIT, "with expected");
  if (!k) k = TCreadExpression(m, a, context, 1089, UNIT, "missing arguments");
  // Here u0 is the whole argument tuple: exec @f with [1 2] matches it with [I I].
  return k ? k : TCapplyText(m, a, "fun [fun u0 u1 u0] u1", 2);
}

// A signature of the switch must fit the 1024-byte buffer it was always built in.
static constexpr int32_t CASES_MAX = 336;

static int TCreadcase(Mmachine* m, Manlyz* a, int32_t context) {
  int k = TCreadExpression(m, a, context, 212, UNIT, "TC > missing case expression");
  if (!k) k = TCexpect(a, ":", 222, UNIT, "TC > : expected after case expression");
  if (!k) k = TCreadExpression(m, a, context, 228, UNIT, "TC > missing case body");
  if (!k) k = TCexpect(a, ";", 237, UNIT, "TC > ; expected to the end of the case block");
  // Uses up the label's type once it has matched I, leaving only the body's type for the signature
  // of the switch.
  return k ? k : TCapplyText(m, a, "fun [I u0] u0", 2);
}

int TCreadcases(Mmachine* m, Manlyz* a, int32_t context) {
  int k = TCreadExpression(m, a, context, 290, UNIT, "TC > missing cases expression");
  if (!k) k = TCexpect(a, ":", 315, UNIT, "TC > : expected after cases");
  if (k) return k;
  if (Mreadtok(a)) return TCfail(a, 321, UNIT, "TC > : missing case expression");
  std::string signature = "fun [I";
  int32_t clauses = 0;
  while (TCis(a, "case")) {
    // Counted before the clause is read, so the clause over the limit fails whatever it contains.
    if (++clauses > CASES_MAX) return MERR_INDEX;
    if ((k = TCreadcase(m, a, context))) return k;
    signature += " u0";
    // A failed read leaves no token text: the test for "endcases" below then fails.
    Mreadtok(a);
    if (TCis(a, "break") && Mreadtok(a)) return TCfail(a, 245, UNIT, "TC > other 'case', 'default' or 'endcases' expected");
  }
  if (TCis(a, "default")) {
    k = TCexpect(a, ":", 338, UNIT, "TC > : expected after default");
    if (!k) k = TCreadExpression(m, a, context, 343, UNIT, "TC > missing body after default:");
    if (!k) k = TCexpect(a, ";", 352, UNIT, "TC > ; expected to the end of the default block");
    if (k) return k;
    Mreadtok(a);
  } else if ((k = TPnil(m))) {
    return k;
  }
  if (!TCis(a, "endcases")) return TCfail(a, 367, UNIT, "TC > endcases expected to the cases end");
  signature += " u0] u0";
  return TCapplyText(m, a, signature.c_str(), clauses + 2);
}
