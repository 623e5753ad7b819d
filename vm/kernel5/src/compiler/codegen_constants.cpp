// Constants of "var" declarations, built on the machine stack at compile time: numbers, characters,
// strings, nil, tuples and list cells. Called by PKgetvar.
#include <cmath>
#include <cstdlib>

#include "compiler/codegen.h"
#include "compiler/codegen_support.h"
#include "compiler/numbers.h"
#include "machine.h"
#include "string_values.h"
#include "vm/interpreter_records.h"
#include "vm/vm_errors.h"

namespace {

constexpr char UNIT[] = "compiler/readmagv";

// A float constant: zero of either sign is the word 0 and a NaN is NIL, so that the constant reads
// back as the value the interpreter would compare it with.
int32_t floatWord(double value) {
  float f = static_cast<float>(value);
  if (std::isnan(f)) return NIL;
  if (f == 0.0f) return 0;
  return FTOO(f);
}

int pushWord(Mmachine* m, int32_t w) { return MMpush(m, w) ? MERR_MEMORY : 0; }

// Replaces the `n` words on top by one tuple of them, the deepest first.
int makeTuple(Mmachine* m, int32_t n) {
  if (MMpush(m, ITOO(n)) || MBdeftab(m)) return MERR_MEMORY;
  return 0;
}

}  // namespace

int PKreadv2(Mmachine* m, Manlyz* a, int32_t context) {
  const int kind = PKkind(a);
  if (kind == TK_INTEGER) {
    int32_t v;
    a2i(a->tokenText, &v);
    return pushWord(m, ITOO(v));
  }
  if (kind == TK_FLOAT) return pushWord(m, floatWord(std::strtod(a->tokenText, nullptr)));
  if (PKis(a, "-")) {
    int32_t v;
    if (Mreadtok(a) || PKkind(a) != TK_INTEGER || !a2i(a->tokenText, &v)) return merrlog(__LINE__, UNIT, MERR_SYNTAX);
    return pushWord(m, ITOO(-v));
  }
  if (PKis(a, "-.")) {
    if (Mreadtok(a) || PKkind(a) != TK_FLOAT) return merrlog(__LINE__, UNIT, MERR_SYNTAX);
    return pushWord(m, floatWord(-std::strtod(a->tokenText, nullptr)));
  }
  if (a->tokenText[0] == '\'') return pushWord(m, ITOO(static_cast<unsigned char>(a->tokenText[1])));
  if (PKis(a, "nil")) return pushWord(m, NIL);
  if (a->tokenText[0] == '"') {
    int k = Mpushstrtok(m, a->tokenText);
    return k == -1 ? MERR_MEMORY : k;
  }
  if (PKis(a, "[")) return PKreadvtab(m, a, context);
  if (PKis(a, "(")) {
    if (PKnext(a, __LINE__, UNIT, nullptr)) return MERR_SYNTAX;
    int k = PKreadvt(m, a, context);
    if (k) return k;
    return PKexpect(a, ")", __LINE__, UNIT, ") expected");
  }
  return PKfail(a, __LINE__, UNIT, "component of variable expected");
}

int PKreadvt(Mmachine* m, Manlyz* a, int32_t context) {
  int k = PKreadv2(m, a, context);
  if (k) return k;
  if (Mreadtok(a)) return 0;
  if (!PKis(a, "::")) {
    PKpushback(a);
    return 0;
  }
  if (PKnext(a, __LINE__, UNIT, "expression expected")) return MERR_SYNTAX;
  if ((k = PKreadvt(m, a, context))) return k;
  return makeTuple(m, 2);
}

int PKreadvtab(Mmachine* m, Manlyz* a, int32_t context) {
  int32_t n = 0;
  for (;;) {
    if (PKnext(a, __LINE__, UNIT, "missing element")) return MERR_SYNTAX;
    if (PKis(a, "]")) return makeTuple(m, n);
    int k = PKreadvt(m, a, context);
    if (k) return k;
    n++;
  }
}
