// The first pass's driver: reads the declarations of a package one by one and hands each to its
// handler; and the undoing of a test check. The package loaders and the package tester call these.
#include "compiler/typecheck.h"

#include <string>

#include "compiler/typecheck_index.h"
#include "compiler/typecheck_internal.h"
#include "environments.h"
#include "record_sizes.h"
#include "string_values.h"
#include "variables.h"
#include "vm/vm_errors.h"

static const char* const UNIT = TC_UNIT_DECLARATIONS;

using Handler = int (*)(Mmachine*, Manlyz*, int32_t);

enum NameRule { ANY_NAME, TYPE_NAME, IDENTIFIER };

struct Declaration {
  const char* keyword;
  Handler handler;
  int missingPosition;
  const char* missingMessage;
  NameRule rule;
  int badPosition;
  const char* badMessage;
};

static const Declaration DECLARATIONS[] = {
    {"typeof", TCgettypeof, 865, "49) name of variable expected", ANY_NAME, 0, nullptr},
    {"proto", TCgetproto, 875, "50) name of function expected", ANY_NAME, 0, nullptr},
    {"typedef", TCgettypedef, 885, "51) name of type expected", TYPE_NAME, 890, "52) Bad name of type"},
    {"defcom", TCgetdefcom, 900, "53) name of constructor expected", IDENTIFIER, 905, "54) Bad name of com constructor"},
    {"defcomvar", TCgetdefcomvar, 915, "55) name of constructor expected", IDENTIFIER, 920,
     "56) Bad name of com constructor"},
    {"struct", TCgetstruct, 930, "57) name of type expected", TYPE_NAME, 935, "58) Bad name of type"},
    {"var", TCgetvar, 945, "59) name of variable expected", ANY_NAME, 0, nullptr},
    {"fun", TCgetfun, 955, "60) name of function expected", ANY_NAME, 0, nullptr},
    {"include", TCgetinclude, 966, "61) filename of package expected", ANY_NAME, 0, nullptr},
};

static const Declaration* findDeclaration(const Manlyz* a) {
  for (const Declaration& d : DECLARATIONS)
    if (TCis(a, d.keyword)) return &d;
  return nullptr;
}

static bool nameFits(const Manlyz* a, NameRule rule) {
  switch (rule) {
    case TYPE_NAME:
      return a->tokenText[0] >= 'A' && a->tokenText[0] <= 'Z';
    case IDENTIFIER:
      return a->lexer.current.kind == TK_IDENT;
    default:
      return true;
  }
}

// Keeps the package's name index open while its declarations are checked, however the check ends.
class OpenIndex {
 public:
  OpenIndex(Mmachine* m, int32_t context) : m_(m), context_(context), open_(TCindexOpen(m, context)) {}
  ~OpenIndex() {
    if (open_) TCindexClose(m_, context_);
  }
  OpenIndex(const OpenIndex&) = delete;
  OpenIndex& operator=(const OpenIndex&) = delete;

 private:
  Mmachine* m_;
  int32_t context_;
  bool open_;
};

int TCtypecheck(Mmachine* m, Manlyz* a, int32_t context) {
  TCstackMark mark;
  OpenIndex index(m, context);
  // Each declaration starts with its name at context + PKGNAM, just above the context's slots.
  const int32_t base = context + PKGNAM + 1;
  for (;;) {
    MMsetPP(m, base);
    TCindexPrepare(m, context);
    // The end of the text ends the package; a lexical error there must not pass for that end,
    // which would drop the declarations after it unnoticed.
    int read = Mreadtok(a);
    if (read == -2) return 0;
    if (read) return merrlog(976, UNIT, MERR_SYNTAX);
    const Declaration* d = findDeclaration(a);
    if (!d) return TCfail(a, 976, UNIT, "62) unknown %s", a->tokenText);
    if (Mreadtok(a)) return TCfail(a, d->missingPosition, UNIT, "%s", d->missingMessage);
    if (!nameFits(a, d->rule)) return TCfail(a, d->badPosition, UNIT, "%s", d->badMessage);
    if (d->handler != TCgetinclude && Mpushstring(m, a->tokenText)) return MERR_MEMORY;
    int k = d->handler(m, a, context);
    if (k) return k;
  }
}

int TCtypeuncheck(Mmachine* m, Manlyz* a, int32_t context) {
  while (Mreadtok(a) == 0) {
    if (!TCis(a, "typedef") && !TCis(a, "struct")) continue;
    if (Mreadtok(a)) break;
    int32_t record = Msearchtypinpak(m, TCslot(m, context, CTX_ENVIRONMENT), a->tokenText);
    if (record < 0 || MMfetch(m, record, VAR_VALUE) != NIL) continue;
    MMstore(m, record, VAR_NAME, NIL);
    MMstore(m, record, VAR_VALUE, ITOO(0));
  }
  return 0;
}
