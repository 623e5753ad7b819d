// Helpers of the first pass: failure reports, the nesting guard, type nodes and the application of
// signatures that types almost every construct, and the records it prepends to a package.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "compiler/typecheck_index.h"
#include "compiler/typecheck_internal.h"
#include "compiler/types.h"
#include "environments.h"
#include "log.h"
#include "plugin_names.h"
#include "record_sizes.h"
#include "string_values.h"
#include "variables.h"
#include "vm/vm_errors.h"

int32_t TCletn = 0;

const char TC_UNIT_DECLARATIONS[] = "compiler/typcheck";
const char TC_UNIT_EXPRESSIONS[] = "compiler/typmag2";
const char TC_UNIT_FORMS[] = "compiler/typmagm";
const char TC_UNIT_CONSTANTS[] = "compiler/typmagv";

// A whole report (a plugin's name) stays as written: the readers that fail after it only add their
// own words for the construct it stood in.
static void writeMessage(Manlyz* a, const char* format, va_list args) {
  if (format && !a->wholeMessage) std::vsnprintf(a->message, sizeof a->message, format, args);
}

int TCfail(Manlyz* a, int position, const char* unit, const char* format, ...) {
  va_list args;
  va_start(args, format);
  writeMessage(a, format, args);
  va_end(args);
  // The failure stays the whole report's, without the position of the reader that passed it on.
  if (a->wholeMessage) return MERR_LINK;
  return merrlog(position, unit, MERR_SYNTAX);
}

int TCfailCode(Manlyz* a, int code, const char* format, ...) {
  va_list args;
  va_start(args, format);
  writeMessage(a, format, args);
  va_end(args);
  return code;
}

bool TCmissingPlugin(Manlyz* a, const std::string& name) {
  const std::string missing = PKmissingPluginText(name.c_str());
  if (missing.empty()) return false;
  std::snprintf(a->message, sizeof a->message, "%s\n", missing.c_str());
  a->wholeMessage = true;
  return true;
}

int TCunknownName(Manlyz* a, const std::string& name) {
  if (TCmissingPlugin(a, name)) return MERR_LINK;
  return TCfailCode(a, MERR_LINK, "'%s' unknown\n", name.c_str());
}

// The readers recurse once per nesting level of the text; a text nested without end would exhaust
// the thread's stack, so the pass stops well before that.
static const char* stackBase = nullptr;
static int passes = 0;  // checks running: an include nests one check in another
static constexpr long STACK_BUDGET = 3L << 20;

TCstackMark::TCstackMark() {
  if (passes++ == 0) stackBase = static_cast<const char*>(__builtin_frame_address(0));
}

TCstackMark::~TCstackMark() { passes--; }

int TCcheckDepth(Manlyz* a, int position, const char* unit) {
  const char* here = static_cast<const char*>(__builtin_frame_address(0));
  if (!stackBase || stackBase - here < STACK_BUDGET) return 0;
  MMechostr(2, "(!) Expression nested too deeply\n");
  return TCfail(a, position, unit, nullptr);
}

int TCpushNode(Mmachine* m, const char* name, int32_t n) {
  if (Mpushstring(m, name)) return MERR_MEMORY;
  int32_t b = MMmalloc(m, 2 + n, TYPETAB);
  if (b < 0) return MERR_MEMORY;
  MMstore(m, b, 0, NIL);
  MMstore(m, b, 1, MMget(m, 0));
  for (int32_t i = 0; i < n; i++) MMstore(m, b, 2 + i, MMget(m, n - i));
  MMsetPP(m, MMgetPP(m) + n + 1);
  return MMpush(m, PTOO(b)) ? MERR_MEMORY : 0;
}

int TCpushType(Mmachine* m, const char* text) {
  if (Mpushstring(m, text)) return MERR_MEMORY;
  return TPtypgraph(m);
}

const char* TCliteralType(int kind) {
  switch (kind) {
    case TK_INTEGER:
    case TK_CHAR:
      return "I";
    case TK_FLOAT:
      return "F";
    case TK_STRING:
      return "S";
    default:
      return nullptr;
  }
}

int TCpushStoredType(Mmachine* m, int32_t type) {
  if (MMpush(m, type)) return MERR_MEMORY;
  return type == NIL ? 0 : TPtypgraph(m);
}

void TCswap(Mmachine* m) {
  int32_t top = MMget(m, 0);
  MMset(m, 0, MMget(m, 1));
  MMset(m, 1, top);
}

int TCapply(Mmachine* m, Manlyz* a, int32_t n) {
  int k = TCmakeTuple(m, n);
  return k ? k : TPunionfun(m, a);
}

int TCapplyText(Mmachine* m, Manlyz* a, const char* signature, int32_t n) {
  int k = TCmakeTuple(m, n);
  if (!k) k = TCpushType(m, signature);
  if (k) return k;
  TCswap(m);
  return TPunionfun(m, a);
}

int32_t TCsearchGlobal(Mmachine* m, int32_t context, const char* name) {
  int32_t found = TCpackageVar(m, context, name);
  if (found < 0) found = Msearchinpak(m, TCslot(m, context, CTX_ENVIRONMENT), name);
  return found;
}

int TCaddRecord(Mmachine* m, int32_t context, const char* name, int32_t kind, const char* type, int32_t value,
                const char* valueText) {
  int32_t entry = MMgetPP(m);
  if (Mpushstring(m, type) || Mpushstring(m, valueText)) {
    MMsetPP(m, entry);
    return MERR_MEMORY;
  }
  int k = TCprependRecord(m, context, name, kind);
  if (!k) {
    int32_t record = OTOP(TCslot(m, context, CTX_PACKAGE_VARS));
    MMstore(m, record, VAR_TYPE, MMget(m, 1));
    MMstore(m, record, VAR_VALUE, valueText ? MMget(m, 0) : value);
  }
  MMsetPP(m, entry);
  if (!k) TCindexPrepare(m, context);
  return k;
}

std::string TCdeclarationName(Mmachine* m, int32_t context) {
  const char* name = Mbarestr(m, TCslot(m, context, PKGNAM));
  return name ? name : "";
}

int TCreadExpression(Mmachine* m, Manlyz* a, int32_t context, int position, const char* unit, const char* missing) {
  if (Mreadtok(a)) return TCfail(a, position, unit, "%s", missing);
  return TCreada(m, a, context);
}

int TCexpect(Manlyz* a, const char* text, int position, const char* unit, const char* message) {
  if (Mreadtok(a) || !TCis(a, text)) return TCfail(a, position, unit, "%s", message);
  return 0;
}
