// The second pass over a package: the declaration driver, the code of each "fun" with the linking
// of its global names into a reference block, and the constant of each "var". Called by PKloader2.
#include <string>

#include "compiler/codegen.h"
#include "compiler/codegen_index.h"
#include "compiler/codegen_support.h"
#include "environments.h"
#include "labels.h"
#include "log.h"
#include "machine.h"
#include "record_sizes.h"
#include "string_values.h"
#include "variables.h"
#include "vm/interpreter_records.h"
#include "vm/vm_errors.h"

// These counters are shared by the steps that compile one function. PKempilemagm clears MGnglob
// before the body and returns it afterwards, and PKlinkvar sizes the reference block from that
// result.
int32_t MGnglob = 0;
int32_t PKnloc = 0;
// The peak, not the final PKnloc, gives the frame size, because forms give their slots back when
// they end.
int32_t PKmaxnloc = 0;
// Counts the names bound by the pattern being read. Its readers copy it before compiling a body,
// since a nested let there restarts the count.
int32_t PKletn = 0;

namespace {

constexpr char UNIT[] = "compiler/mcompile";

using Handler = int (*)(Mmachine*, Manlyz*, int32_t);

// The handler is entered with the declared name as current token and reads through the closing
// ";;".
struct Declaration {
  const char* keyword;
  const char* missingName;
  Handler handler;
};

const Declaration kDeclarations[] = {
    {"typeof", "name of variable expected", PKgetskip},
    {"proto", "name of function expected", PKgetskip},
    {"typedef", "name of type expected", PKgetskip},
    {"defcom", "name of com constructor expected", PKgetskip},
    {"defcomvar", "name of com constructor expected", PKgetskip},
    {"struct", "name of type expected", PKgetskip},
    {"var", "name of variable expected", PKgetvar},
    {"fun", "name of function expected", PKgetfun},
    {"include", "file name of the included package expected", PKgetskip},
};

// Shows the function only the records that were in the package's list when the first pass checked
// it: the record's value counts them.
void restrictList(Mmachine* m, int32_t context, int32_t record) {
  int32_t seen = MMfetch(m, record, VAR_VALUE);
  // A nil or a reference is no count, so the list then stays whole.
  if (seen == NIL || ISREF(seen)) return;
  int32_t list = MMgetbase(m, context, CTX_PACKAGE_VARS);
  int32_t count = PKnbvar(m, list);
  int32_t visible = OTOI(seen);
  if (visible < 0 || visible > count) return;
  // Skips the records at the head of the list: with 10 records and a value of 7, the list starts 3
  // records further on.
  MMsetbase(m, context, CTX_PACKAGE_VARS, PKnthvar(m, list, count - visible));
}

}  // namespace

// Runs until the tokens end, which counts as success; the first nonzero result of a handler stops
// the pass.
int PKcompile(Mmachine* m, Manlyz* a, int32_t context) {
  while (Mreadtok(a) == 0) {
    const Declaration* found = nullptr;
    for (const Declaration& d : kDeclarations) {
      if (PKis(a, d.keyword)) found = &d;
    }
    if (!found) return PKfail(a, __LINE__, UNIT, "unknown %s", a->tokenText);
    int k = PKnext(a, __LINE__, UNIT, found->missingName);
    if (k == 0) k = found->handler(m, a, context);
    if (k) return k;
  }
  return 0;
}

int PKgetskip(Mmachine*, Manlyz* a, int32_t) {
  while (Mreadtok(a) == 0) {
    if (PKis(a, ";;")) break;
  }
  return 0;
}

// Numbers the parameters from 0 in source order: "(a, b, c)" gives slots 0, 1 and 2 and returns 3,
// and "()" returns 0. Errors come back negative, which is how PKgetfun tells them from a count.
int PKreadloc(Mmachine* m, Manlyz* a, int32_t context) {
  if (Mreadtok(a)) return merrlog(__LINE__, UNIT, MERR_SYNTAX);
  if (PKis(a, ")")) return 0;
  int32_t n = 0;
  for (;;) {
    if (PKkind(a) != TK_IDENT) return PKfail(a, __LINE__, UNIT, "variable expected");
    // A repeated parameter name is refused, since both would answer to one label.
    if (PKlocal(m, context, a->tokenText) >= 0) return merrlog(__LINE__, UNIT, MERR_SYNTAX);
    if (Maddlabel(m, PKslot(context, CTX_LABELS), a->tokenText, n)) return MERR_MEMORY;
    n++;
    if (Mreadtok(a)) return merrlog(__LINE__, UNIT, MERR_SYNTAX);
    if (PKis(a, ")")) return n;
    if (!PKis(a, ",")) return PKfail(a, __LINE__, UNIT, ", or ) expected");
    if (Mreadtok(a)) return merrlog(__LINE__, UNIT, MERR_SYNTAX);
  }
}

// On success the saved code is left on top of the stack for PKmakeprog, and the result is the
// number of global references.
int PKempilemagm(Mmachine* m, Manlyz* a, int32_t context, const char* name) {
  MMechostr(8, "Generating bytecodes for '%s'...\n", name);
  MGnglob = 0;
  theCode.reset();
  theCode.enabled = true;
  int k = PKreadp(m, a, context);
  if (k) return k;
  theCode.writeOp(OP_RET);
  // Several writers ignore the result of a single write, so the accumulated error is tested before
  // the code is optimised and saved.
  if (theCode.error) return theCode.error;
  theCode.optimise();
  int32_t code = theCode.save(m);
  if (code == -1 || MMpush(m, code)) return MERR_MEMORY;
  return MGnglob;
}

// Pushes the reference block, or nil when the function uses no global. The lists are passed as
// stack slots and read after MMmalloc, so no value here predates the allocation.
int PKlinkvar(Mmachine* m, Manlyz* a, int32_t envSlot, int32_t listSlot, int32_t refSlot, int32_t count) {
  if (count <= 0) return MMpush(m, NIL) ? MERR_MEMORY : 0;
  int32_t block = MMmalloc(m, count, TYPETAB);
  if (block < 0) return MERR_MEMORY;
  for (int32_t i = 0; i < count; i++) MMstore(m, block, i, NIL);
  int32_t env = m->tapeEnd[envSlot];
  int32_t list = m->tapeEnd[listSlot];
  for (int32_t label = m->tapeEnd[refSlot]; ISREF(label); label = MMfetch(m, OTOP(label), LABEL_NEXT)) {
    const char* name = Mbarestr(m, MMfetch(m, OTOP(label), LABEL_NAME));
    int32_t index = OTOI(MMfetch(m, OTOP(label), LABEL_VALUE));
    int32_t record = name ? PKsearchvar(m, list, name) : -1;
    // The package's own list goes first, so its names hide those of the environment.
    if (record < 0 && name) record = Msearchinpak(m, env, name);
    if (record < 0) {
      PKfail(a, __LINE__, UNIT, "'%s' unknown\n", name ? name : "");
      return MERR_LINK;
    }
    // Stores the record, not its present value; the label's value is the index that the accessors
    // in the code use.
    if (index >= 0 && index < count) MMstore(m, block, index, PTOO(record));
  }
  return MMpush(m, PTOO(block)) ? MERR_MEMORY : 0;
}

// Replaces the code and the reference block on the stack by one function object.
int PKmakeprog(Mmachine* m, int32_t parameters, int32_t locals) {
  if (MMmakeCompiledFunction(m, parameters, locals)) return MERR_MEMORY;
  if (SIZEPROG > FUN_DEBUG) MMstore(m, OTOP(MMget(m, 0)), FUN_DEBUG, ITOO(0));
  return 0;
}

int PKgetfun(Mmachine* m, Manlyz* a, int32_t context) {
  // Copied because each token read replaces tokenText.
  const std::string name = a->tokenText;
  MMsetbase(m, context, CTX_LABELS, NIL);
  MMsetbase(m, context, CTX_SECOND_PASS, NIL);
  if (SIZEPROG > FUN_VARIABLE) MMsetbase(m, context, CTX_DEVELOPER, NIL);
  if (PKexpect(a, "(", __LINE__, UNIT, "(arguments) expected")) return MERR_SYNTAX;
  int k = PKreadloc(m, a, context);
  if (k < 0) return k;
  int32_t parameters = k;
  PKnloc = PKmaxnloc = parameters;
  if (PKexpect(a, "=", __LINE__, UNIT, "= expected")) return MERR_SYNTAX;
  // Keeps the full list on the stack while restrictList shortens the one in the context.
  if (MMpush(m, MMgetbase(m, context, CTX_PACKAGE_VARS))) return MERR_MEMORY;
  int32_t record = PKfindglobal(m, context, name.c_str());
  if (record < 0) return merrlog(__LINE__, UNIT, MERR_SYNTAX);
  restrictList(m, context, record);
  k = PKempilemagm(m, a, context, name.c_str());
  if (k < 0) return k;
  if (PKexpect(a, ";;", __LINE__, UNIT, ";; expected")) return MERR_SYNTAX;
  // Linking has to come before the full list is restored, or names hidden from this function would
  // resolve.
  if ((k = PKlinkvar(m, a, PKslot(context, CTX_ENVIRONMENT), PKslot(context, CTX_PACKAGE_VARS),
                     PKslot(context, CTX_SECOND_PASS), MGnglob))) {
    return k;
  }
  // With 2 parameters and a peak of 5 slots, the function gets 3 further locals.
  if ((k = PKmakeprog(m, parameters, PKmaxnloc - parameters))) return k;
  MMsetbase(m, context, CTX_PACKAGE_VARS, MMget(m, 1));
  // Looked up again rather than reused, because compiling has allocated since the first lookup.
  record = PKfindglobal(m, context, name.c_str());
  if (record < 0) return merrlog(__LINE__, UNIT, MERR_SYNTAX);
  int32_t function = MMget(m, 0);
  // From here the value is the function and no longer the count that restrictList reads.
  MMstore(m, record, VAR_VALUE, function);
  if (SIZEPROG > FUN_VARIABLE) {
    MMstore(m, OTOP(function), FUN_VARIABLE, PTOO(record));
    MMstore(m, OTOP(function), FUN_DEBUG + 1, MMgetbase(m, context, CTX_DEVELOPER));
  }
  // Drops the function and the saved list, which leaves the stack as it was on entry.
  MMsetPP(m, MMgetPP(m) + 2);
  return 0;
}

// PKreadvt leaves the constant on the stack, where it stays until the closing ";;" and the record
// are found.
int PKgetvar(Mmachine* m, Manlyz* a, int32_t context) {
  const std::string name = a->tokenText;
  if (PKexpect(a, "=", __LINE__, UNIT, "= expected")) return MERR_SYNTAX;
  if (PKnext(a, __LINE__, UNIT, "component expected")) return MERR_SYNTAX;
  int k = PKreadvt(m, a, context);
  if (k) return k;
  if (PKexpect(a, ";;", __LINE__, UNIT, ";; expected")) return MERR_SYNTAX;
  int32_t record = PKfindglobal(m, context, name.c_str());
  if (record < 0) return merrlog(__LINE__, UNIT, MERR_SYNTAX);
  MMstore(m, record, VAR_VALUE, MMpull(m));
  return 0;
}
