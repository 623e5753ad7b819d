// Typing of patterns and of the two forms that bind them: "let" and "match". The names a pattern
// binds are locals of the form's body and are dropped after it.
#include <string>

#include "compiler/typecheck_internal.h"
#include "compiler/types.h"
#include "variables.h"
#include "vm/vm_errors.h"

static const char* const UNIT = TC_UNIT_FORMS;

int TCreadlet2(Mmachine* m, Manlyz* a, int32_t context) {
  if (a->lexer.current.kind == TK_IDENT) {
    const std::string label = std::string("l") + a->tokenText;
    int32_t node = TPaddlabel(m, context + CTX_LABELS, label.c_str());
    if (node == NIL || MMpush(m, node)) return MERR_MEMORY;
    TCletn++;
    return 0;
  }
  if (!TCis(a, "[")) return TCfail(a, 759, UNIT, "element expected");
  int k = TCcheckDepth(a, 740, UNIT);
  int32_t n = 0;
  while (!k) {
    if (Mreadtok(a)) return TCfail(a, 740, UNIT, "missing element");
    if (TCis(a, "]")) return TCmakeTuple(m, n);
    k = TCis(a, "_") ? TPnil(m) : TCreadlet2(m, a, context);
    n++;
  }
  return k;
}

// Reads a pattern from the next token; `bound` receives the number of names it bound. The count
// is kept by the caller, since the body may hold patterns of its own.
static int readPattern(Mmachine* m, Manlyz* a, int32_t context, int position, int32_t* bound) {
  if (Mreadtok(a)) return TCfail(a, position, UNIT, "missing element");
  TCletn = 0;
  int k = TCreadlet2(m, a, context);
  *bound = TCletn;
  return k;
}

int TCreadlet(Mmachine* m, Manlyz* a, int32_t context) {
  int32_t bound = 0;
  int k = TCreadExpression(m, a, context, 780, UNIT, "missing expression");
  if (!k) k = TCexpect(a, "->", 787, UNIT, "-> expected");
  if (!k) k = readPattern(m, a, context, 792, &bound);
  if (!k) k = TCexpect(a, "in", 800, UNIT, "in expected");
  if (!k) k = TCreadExpression(m, a, context, 805, UNIT, "missing expression");
  if (!k) k = TCapplyText(m, a, "fun [u0 u0 u1] u1", 3);
  TPdelnlabel(m, context + CTX_LABELS, bound);
  return k;
}

// The signature of a match grows by six characters a branch and was always built in a 1024-byte
// buffer: this many branches fill it.
static constexpr int32_t BRANCHES_MAX = 168;

// One branch: "(" constructor [pattern] "->" body ")", or "(" "_" "->" body ")". Pushes the
// constructed type and the body's type; `wildcard` tells a "_" branch.
static int readBranch(Mmachine* m, Manlyz* a, int32_t context, bool* wildcard) {
  int32_t bound = 0;
  int k = TCexpect(a, "(", 843, UNIT, "( expected");
  if (!k && Mreadtok(a)) k = TCfail(a, 848, UNIT, "missing constructor");
  if (k) return k;
  *wildcard = TCis(a, "_");
  if (*wildcard) {
    k = TPnil(m);
  } else {
    int32_t kind;
    k = TCfindvar(m, a, context, a->tokenText, &kind);
    if (k && k != MERR_LINK) return k;
    if (k || (kind != KIND_CONSTANT_CONSTRUCTOR && kind != KIND_CONSTRUCTOR))
      return TCfail(a, 861, UNIT, "constructor expected");
    if (kind == KIND_CONSTRUCTOR) k = readPattern(m, a, context, 871, &bound);
    if (!k) k = TCapply(m, a, kind == KIND_CONSTRUCTOR ? 1 : 0);
  }
  if (!k) k = TCexpect(a, "->", 888, UNIT, "-> expected");
  if (!k) k = TCreadExpression(m, a, context, 893, UNIT, "missing expression");
  TPdelnlabel(m, context + CTX_LABELS, bound);
  if (!k) k = TCexpect(a, ")", 901, UNIT, ") expected");
  return k;
}

int TCreadmatch(Mmachine* m, Manlyz* a, int32_t context) {
  int k = TCreadExpression(m, a, context, 827, UNIT, "missing expression");
  if (!k) k = TCexpect(a, "with", 834, UNIT, "with expected");
  if (k) return k;
  std::string signature = "fun[u0";
  int32_t branches = 0;
  for (;;) {
    if (++branches > BRANCHES_MAX) return MERR_INDEX;
    bool wildcard = false;
    if ((k = readBranch(m, a, context, &wildcard))) return k;
    signature += " u0 u1";
    if (Mreadtok(a)) return TCfail(a, 906, UNIT, "; or ;; or | expected");
    if (!TCis(a, "|")) {
      a->pushedBack = 1;
      break;
    }
    if (wildcard) return TCfail(a, 912, UNIT, "unreachable code");
  }
  signature += "] u1";
  return TCapplyText(m, a, signature.c_str(), 1 + 2 * branches);
}
