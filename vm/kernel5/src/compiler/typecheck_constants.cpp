// Typing of the constant value of a "var": literals, negative numbers, nil, tuples of constants,
// bracketed constants and list cells. No operator, variable or call stands in a constant.
#include "compiler/numbers.h"
#include "compiler/typecheck_internal.h"
#include "compiler/types.h"
#include "vm/vm_errors.h"

// Works out the type of a constant by recursive descent, leaving one type node on the stack for
// each constant read. Every reader starts at the token last read. TCreadvt reads one term through
// TCreadv2 and then looks one token ahead for a list cell.
static const char* const UNIT = TC_UNIT_CONSTANTS;

static int TCreadvtab(Mmachine* m, Manlyz* a, int32_t context) {
  int32_t n = 0;
  for (;;) {
    if (Mreadtok(a)) return TCfail(a, 41, UNIT, "missing element");
    // "[]" arrives here with n = 0; otherwise the n element types lie on the stack.
    if (TCis(a, "]")) return TCmakeTuple(m, n);
    int k = TCreadvt(m, a, context);
    if (k) return k;
    n++;
  }
}

static int TCreadv2(Mmachine* m, Manlyz* a, int32_t context) {
  if (const char* literal = TCliteralType(a->lexer.current.kind)) return TCpushType(m, literal);
  if (TCis(a, "-")) {
    if (Mreadtok(a)) return merrlog(78, UNIT, MERR_SYNTAX);
    int32_t value;
    // Only the conversion's success matters; the value is discarded.
    if (a->lexer.current.kind != TK_INTEGER || !a2i(a->tokenText, &value)) return merrlog(81, UNIT, MERR_SYNTAX);
    return TCpushType(m, "I");
  }
  if (TCis(a, "-.")) {
    if (Mreadtok(a) || a->lexer.current.kind != TK_FLOAT) return merrlog(91, UNIT, MERR_SYNTAX);
    return TCpushType(m, "F");
  }
  // A fresh variable lets nil fit a list of any element type.
  if (TCis(a, "nil")) return TPnil(m);
  if (TCis(a, "[")) return TCreadvtab(m, a, context);
  if (TCis(a, "(")) {
    int k = Mreadtok(a) ? TCfail(a, 135, UNIT, "term expected") : TCreadvt(m, a, context);
    if (k) return k;
    if (Mreadtok(a) || !TCis(a, ")")) return TCfail(a, 129, UNIT, ") expected");
    return 0;
  }
  return TCfail(a, 135, UNIT, "term expected");
}

int TCreadvt(Mmachine* m, Manlyz* a, int32_t context) {
  int k = TCcheckDepth(a, 157, UNIT);
  if (!k) k = TCreadv2(m, a, context);
  if (k) return k;
  if (Mreadtok(a)) return 0;
  if (!TCis(a, "::")) {
    // The token belongs to the caller, for instance the "]" that ends a tuple.
    a->pushedBack = 1;
    return 0;
  }
  if (Mreadtok(a)) return TCfail(a, 157, UNIT, "expression expected");
  k = TCreadvt(m, a, context);
  // The tail is read first, so 1::2::nil groups as 1::(2::nil). The type text makes head and
  // element type agree; r1 refers back to the cell itself.
  return k ? k : TCapplyText(m, a, "fun [u0 [u0 r1]] [u0 r1]", 2);
}
