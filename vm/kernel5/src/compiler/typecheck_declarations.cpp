// The declarations that carry values: "typeof", "proto", "var", "fun" and "include", and the entry
// of their names into the package (TCendget), where a definition meets its earlier declaration.
#include <string>

#include "compiler/typecheck.h"
#include "compiler/typecheck_index.h"
#include "compiler/typecheck_internal.h"
#include "compiler/types.h"
#include "environments.h"
#include "log.h"
#include "record_sizes.h"
#include "string_values.h"
#include "variables.h"
#include "vm/vm_errors.h"

static const char* const UNIT = TC_UNIT_DECLARATIONS;

static TCincludeLoader includeLoader = nullptr;

void TCsetIncludeLoader(TCincludeLoader loader) { includeLoader = loader; }

static void clearLabels(Mmachine* m, int32_t context) { TCslot(m, context, CTX_LABELS) = NIL; }

// Reads the next token, which must be `text`; the message quotes the token found.
static bool readIs(Manlyz* a, const char* text) { return Mreadtok(a) == 0 && TCis(a, text); }

enum EntryMode { DECLARE, DEFINE };

// A definition completes the record that an earlier "proto" or "typeof" declared. The stored type
// is read again and unified with the definition's; a prototype must come out of it unchanged.
static int completeRecord(Mmachine* m, Manlyz* a, const std::string& name, int32_t kind,
                          EntryMode mode, int32_t value) {
  if (mode == DECLARE) return TCfail(a, 61, UNIT, ">>> ERROR - check(01): '%s' prototype's redefinition error <<<", name.c_str());
  int32_t record = OTOP(MMget(m, 0));
  if (MMfetch(m, record, VAR_KIND) != ITOO(kind)) return TCfail(a, 67, UNIT, ">>> ERROR - check(02): '%s' redefinition error <<<", name.c_str());
  if (!a->lexer.getTestMode()) MMstore(m, record, VAR_VALUE, value);
  // Stack: new type, record; the stored instance goes on top.
  int k = TCpushStoredType(m, MMfetch(m, record, VAR_TYPE));
  if (!k) k = TPunif(m, a, MMget(m, 0), MMget(m, 2));
  if (k || kind < 0) return k;
  if ((k = TPprintGraph(m, MMget(m, 0)))) return k;
  const char* stored = Mbarestr(m, MMfetch(m, OTOP(MMget(m, 1)), VAR_TYPE));
  if (!stored || std::string(stored) == TPres) return 0;
  return TCfail(a, 101, UNIT, ">>> ERROR - check(03): '%s':\nFound: Proto    %s\nExpected: Proto %s\n<<<\n", name.c_str(),
                stored, TPres);
}

// Enters the name at PKGNAM with the type graph on top: a new record, or the completion of a
// declared one. `value` is the record's value; a function's is its visible count, taken here.
static int TCendget(Mmachine* m, Manlyz* a, int32_t context, int32_t kind, EntryMode mode, int32_t value) {
  const std::string name = TCdeclarationName(m, context);
  const bool function = kind >= 0 && mode == DEFINE;
  int32_t record = TCpackageVar(m, context, name.c_str());
  if (record >= 0 && MMfetch(m, record, VAR_VALUE) != NIL)
    return TCfail(a, 46, UNIT, ">>> ERROR - check(00): '%s' redefinition error <<<", name.c_str());
  if (record < 0) {
    record = Msearchinpak(m, TCslot(m, context, CTX_ENVIRONMENT), name.c_str());
    if (record >= 0 && (MMfetch(m, record, VAR_VALUE) != NIL || MMfetch(m, record, VAR_KIND) == ITOO(KIND_VARIABLE)))
      record = -1;
  }
  if (record >= 0) {
    if (function) value = ITOO(TCpackageCount(m, context));
    if (MMpush(m, PTOO(record))) return MERR_MEMORY;
    return completeRecord(m, a, name, kind, mode, value);
  }
  int k = TPsolvenode(m);
  if (k) return k;
  MMechostr(8, kind >= 0 ? "fun %s : %s\n" : "var %s : %s\n", name.c_str(), Mbarestr(m, MMget(m, 0)));
  if ((k = TPcheckfun(m))) return TCfailCode(a, k, ">>> ERROR - check(04): Invalid type <<<");
  const std::string type = Mbarestr(m, MMget(m, 0));
  if ((k = TCaddRecord(m, context, name.c_str(), kind, type.c_str(), value))) return k;
  if (function) {
    int32_t head = OTOP(TCslot(m, context, CTX_PACKAGE_VARS));
    MMstore(m, head, VAR_VALUE, ITOO(TCpackageCount(m, context)));
  }
  return 0;
}

int TCgettypeof(Mmachine* m, Manlyz* a, int32_t context) {
  clearLabels(m, context);
  if (!readIs(a, "=")) return TCfail(a, 274, UNIT, "13) = expected, found %s", a->tokenText);
  if (int k = TPtypgraphanlzmono(m, a, context)) return TCfailCode(a, k, "14) invalid type");
  if (!readIs(a, ";;")) return TCfail(a, 286, UNIT, "15) ;; expected");
  return TCendget(m, a, context, KIND_VARIABLE, DECLARE, NIL);
}

int TCgetproto(Mmachine* m, Manlyz* a, int32_t context) {
  clearLabels(m, context);
  if (!readIs(a, "=")) return TCfail(a, 300, UNIT, ">>> ERROR - proto: '=' expected, found '%s' <<<", a->tokenText);
  if (int k = TPtypgraphanlz(m, a, context)) return TCfailCode(a, k, ">>> ERROR - proto: Invalid or missing type <<<");
  if (!readIs(a, ";;")) return TCfail(a, 312, UNIT, ">>> ERROR - proto: ';;' expected <<<");
  int32_t n = TPnbarg(m, MMget(m, 0));
  if (n < 0) return TCfail(a, 319, UNIT, ">>> ERROR - proto: Function type expected <<<");
  return TCendget(m, a, context, n, DECLARE, NIL);
}

int TCgetvar(Mmachine* m, Manlyz* a, int32_t context) {
  clearLabels(m, context);
  if (!readIs(a, "=")) return TCfail(a, 246, UNIT, "10) = expected, found %s", a->tokenText);
  if (Mreadtok(a)) return TCfail(a, 252, UNIT, "11) missing element");
  if (int k = TCreadvt(m, a, context)) return k;
  if (!readIs(a, ";;")) return TCfail(a, 260, UNIT, "12) ;; expected");
  return TCendget(m, a, context, KIND_VARIABLE, DEFINE, ITOO(0));
}

// The parameters after "(": each a label "l" + name with a fresh node, pushed in order. Gives
// their number, or an error.
static int TCgetloc(Mmachine* m, Manlyz* a, int32_t context, int32_t* n) {
  *n = 0;
  if (Mreadtok(a)) return merrlog(153, UNIT, MERR_SYNTAX);
  if (TCis(a, ")")) return 0;
  for (;;) {
    if (a->lexer.current.kind != TK_IDENT) return TCfail(a, 158, UNIT, "5) variable expected");
    const std::string label = std::string("l") + a->tokenText;
    if (TPsearchtype(m, TCslot(m, context, CTX_LABELS), label.c_str()) != NIL) return merrlog(162, UNIT, MERR_SYNTAX);
    int32_t node = TPaddlabel(m, context + CTX_LABELS, label.c_str());
    if (node == NIL || MMpush(m, node)) return MERR_MEMORY;
    ++*n;
    if (Mreadtok(a)) return merrlog(168, UNIT, MERR_SYNTAX);
    if (TCis(a, ")")) return 0;
    if (!TCis(a, ",")) return TCfail(a, 172, UNIT, "6) , or ) expected");
    if (Mreadtok(a)) return merrlog(153, UNIT, MERR_SYNTAX);
  }
}

int TCgetfun(Mmachine* m, Manlyz* a, int32_t context) {
  clearLabels(m, context);
  // The slot of the function's type while its body is checked.
  if (MMpush(m, NIL)) return MERR_MEMORY;
  if (!readIs(a, "(")) return TCfail(a, 198, UNIT, "7) (arguments) expected");
  int32_t n;
  int k = TCgetloc(m, a, context, &n);
  if (!k) k = TCmakeTuple(m, n);
  if (k) return k;
  if (!readIs(a, "=")) return TCfail(a, 211, UNIT, "8) = expected, found %s", a->tokenText);
  int32_t result = TPaddlabel(m, context + CTX_LABELS, "@");
  if (result == NIL || MMpush(m, result) || TCpushNode(m, "#fun", 2)) return MERR_MEMORY;
  TCslot(m, context, PKGNOD) = MMpull(m);
  if ((k = TCreadp(m, a, context))) return k;
  if (!readIs(a, ";;")) return TCfail(a, 225, UNIT, "9) ;; expected");
  k = TPunif(m, a, MMget(m, 0), TPsearchtype(m, TCslot(m, context, CTX_LABELS), "@"));
  if (k) return k;
  MMset(m, 0, TCslot(m, context, PKGNOD));
  return TCendget(m, a, context, n, DEFINE, NIL);
}

int TCgetinclude(Mmachine* m, Manlyz* a, int32_t context) {
  std::string file = a->tokenText;
  if (!file.empty() && file.front() == '"') file.erase(0, 1);
  if (!file.empty() && file.back() == '"') file.pop_back();
  int32_t entry = MMgetPP(m);
  if (Mpushstrbloc(m, file.c_str())) return MERR_MEMORY;
  if (!readIs(a, ";;")) return TCfail(a, 847, UNIT, "48) ;; expected, found %s", a->tokenText);
  if (!includeLoader) return merrlog(__LINE__, UNIT, MERR_SYNTAX);
  int k = includeLoader(m, context);
  MMsetPP(m, entry);
  return k ? MERR_SYNTAX : 0;
}
