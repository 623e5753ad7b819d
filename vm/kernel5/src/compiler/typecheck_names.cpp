// Typing of identifier-led terms: the keywords of the special forms, recursive calls, locals,
// package-level names by their kind, built-in operators, and the selectors after a variable.
#include <string>

#include "compiler/type_nodes.h"
#include "compiler/typecheck_internal.h"
#include "compiler/types.h"
#include "record_sizes.h"
#include "string_values.h"
#include "variables.h"
#include "vm/opcodes.h"
#include "vm/vm_errors.h"

static const char* const UNIT = TC_UNIT_FORMS;

using FormReader = int (*)(Mmachine*, Manlyz*, int32_t);

struct Form {
  const char* keyword;
  FormReader reader;
};

static const Form FORMS[] = {
    {"set", TCreadset},     {"if", TCreadif},         {"while", TCreadwhile}, {"let", TCreadlet},
    {"match", TCreadmatch}, {"mutate", TCreadmutate}, {"exec", TCreadexec},   {"cases", TCreadcases},
    {"for", TCreadfor},     {"do", TCreaddowhile},
};

static std::string localLabel(const char* name) { return std::string("l") + name; }

int TCfindvar(Mmachine* m, Manlyz*, int32_t context, const char* name, int32_t* kind) {
  int32_t node = TPsearchtype(m, TCslot(m, context, CTX_LABELS), localLabel(name).c_str());
  if (node != NIL) {
    *kind = KIND_VARIABLE;
    return MMpush(m, node) ? MERR_MEMORY : 0;
  }
  int32_t record = TCsearchGlobal(m, context, name);
  if (record < 0) return MERR_LINK;
  *kind = OTOI(MMfetch(m, record, VAR_KIND));
  return TCpushStoredType(m, MMfetch(m, record, VAR_TYPE));
}

// Reads n whole expressions as the arguments of the function type under them and applies it.
static int readArguments(Mmachine* m, Manlyz* a, int32_t context, int32_t n, int position) {
  for (int32_t i = 0; i < n; i++) {
    if (Mreadtok(a)) return TCfail(a, position, UNIT, "expression expected");
    int k = TCreada(m, a, context);
    if (k) return k;
  }
  return 0;
}

static int TCreaduser(Mmachine* m, Manlyz* a, int32_t context, int32_t n) {
  int k = readArguments(m, a, context, n, 1042);
  return k ? k : TCapply(m, a, n);
}

// The function being checked is monomorphic in its own body: its arguments meet its own argument
// tuple and the call has the type of its result label.
static int TCrecurs(Mmachine* m, Manlyz* a, int32_t context) {
  int32_t n = TPnbarg(m, TCslot(m, context, PKGNOD));
  if (n < 0) return merrlog(996, UNIT, MERR_SYNTAX);
  int k = readArguments(m, a, context, n, 996);
  if (!k) k = TCmakeTuple(m, n);
  if (k) return k;
  int32_t function = TPrepresentative(m, TCslot(m, context, PKGNOD));
  k = TPunif(m, a, MMget(m, 0), TPchild(m, function, 0));
  if (k) return k;
  MMset(m, 0, TPsearchtype(m, TCslot(m, context, CTX_LABELS), "@"));
  return 0;
}

// Arguments a name of this kind takes, or -1 for a name that is no term.
static int32_t argumentCount(int32_t kind) {
  if (kind >= 0) return kind;
  switch (kind) {
    case KIND_CONSTANT_CONSTRUCTOR:
      return 0;
    case KIND_CONSTRUCTOR:
    case KIND_RECORD_CONSTRUCTOR:
    case KIND_COMMAND:
      return 1;
    case KIND_RUNTIME_COMMAND:
      return 2;
    default:
      return -1;
  }
}

int TCreadlab(Mmachine* m, Manlyz* a, int32_t context) {
  const std::string name = a->tokenText;
  for (const Form& form : FORMS)
    if (name == form.keyword) return form.reader(m, a, context);
  if (Mnameis(m, TCslot(m, context, PKGNAM), name.c_str())) return TCrecurs(m, a, context);
  int32_t kind;
  int k = TCfindvar(m, a, context, name.c_str(), &kind);
  if (k == MERR_LINK) {
    int row = Mismagstd(name.c_str());
    if (row < 0) return TCunknownName(a, name);
    k = TCpushType(m, specials[row].type);
    return k ? k : TCreaduser(m, a, context, specials[row].args);
  }
  if (k) return k;
  if (kind == KIND_VARIABLE) return TCvar(m, a, context);
  int32_t n = argumentCount(kind);
  if (n < 0) return TCfail(a, 1031, UNIT, "bad term");
  return TCreaduser(m, a, context, n);
}

// A selector that names a record field reads that field; any other is an index term.
static int readSelector(Mmachine* m, Manlyz* a, int32_t context) {
  const char* name = a->tokenText;
  if (a->lexer.current.kind == TK_IDENT &&
      TPsearchtype(m, TCslot(m, context, CTX_LABELS), localLabel(name).c_str()) == NIL) {
    int32_t record = TCsearchGlobal(m, context, name);
    if (record >= 0 && MMfetch(m, record, VAR_KIND) == ITOO(KIND_FIELD)) {
      int k = TCpushStoredType(m, MMfetch(m, record, VAR_TYPE));
      if (k) return k;
      TCswap(m);
      return TCapply(m, a, 1);
    }
  }
  int k = TCreadt(m, a, context);
  return k ? k : TCapplyText(m, a, "fun [tab u0 I] u0", 2);
}

int TCvar(Mmachine* m, Manlyz* a, int32_t context) {
  for (;;) {
    if (Mreadtok(a)) return 0;
    if (!TCis(a, ".")) {
      a->pushedBack = 1;
      return 0;
    }
    // Only integers after the point, so that «t.1.2» is two selectors.
    int mode = a->lexer.mode;
    a->lexer.mode = LEX_INDEX;
    int k = Mreadtok(a) ? TCfail(a, 61, UNIT, "expression expected") : readSelector(m, a, context);
    a->lexer.mode = mode;
    if (k) return k;
  }
}
