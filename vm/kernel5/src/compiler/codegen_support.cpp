// Shared helpers of the second pass: failure messages, token reads with their messages, lookups
// through the compile context, the global reference list and the local slots of a function.
#include "compiler/codegen_support.h"

#include <cstdarg>
#include <cstdio>

#include "compiler/codegen.h"
#include "compiler/codegen_index.h"
#include "environments.h"
#include "labels.h"
#include "machine.h"
#include "variables.h"
#include "vm/vm_errors.h"

int PKfail(Manlyz* a, int line, const char* unit, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // A message longer than the buffer is cut and still ends with a NUL.
  std::vsnprintf(a->message, sizeof a->message, format, args);
  va_end(args);
  return merrlog(line, unit, MERR_SYNTAX);
}

int PKnext(Manlyz* a, int line, const char* unit, const char* message) {
  if (Mreadtok(a) == 0) return 0;
  // Without a message the analyser's buffer is left as it was, so the caller sees just the -2.
  if (!message) return merrlog(line, unit, MERR_SYNTAX);
  return PKfail(a, line, unit, "%s", message);
}

int PKexpect(Manlyz* a, const char* text, int line, const char* unit, const char* message) {
  if (Mreadtok(a) == 0 && PKis(a, text)) return 0;
  if (!message) return merrlog(line, unit, MERR_SYNTAX);
  return PKfail(a, line, unit, "%s", message);
}

int32_t PKfindglobal(const Mmachine* m, int32_t context, const char* name) {
  // The package's own list is asked first, so a name declared there hides the same name in the
  // environment.
  int32_t found = PKsearchvar(m, MMgetbase(m, context, CTX_PACKAGE_VARS), name);
  if (found >= 0) return found;
  return Msearchinpak(m, MMgetbase(m, context, CTX_ENVIRONMENT), name);
}

int32_t PKlocal(const Mmachine* m, int32_t context, const char* name) {
  return Msearchlabel(m, MMgetbase(m, context, CTX_LABELS), name);
}

int32_t PKglobalref(Mmachine* m, int32_t context, const char* name) {
  int32_t k = Msearchlabel(m, MMgetbase(m, context, CTX_SECOND_PASS), name);
  if (k >= 0) return k;
  // The name is bound to the current count, and the count rises only after that worked. A failure
  // leaves the numbering without a gap.
  if (Maddlabel(m, PKslot(context, CTX_SECOND_PASS), name, MGnglob)) return -1;
  return MGnglob++;
}

int32_t PKnewlocal(Mmachine* m, int32_t context, const char* name) {
  if (name && Maddlabel(m, PKslot(context, CTX_LABELS), name, PKnloc)) return -1;
  int32_t slot = PKnloc++;
  // PKmaxnloc is a high-water mark that PKfreelocals doesn't lower. Take two slots, free one and
  // take one again: PKnloc is back at 2 and the mark stays 2, since the slot was reused.
  if (PKnloc > PKmaxnloc) PKmaxnloc = PKnloc;
  return slot;
}

void PKfreelocals(Mmachine* m, int32_t context, int32_t n, bool named) {
  if (n <= 0) return;
  if (named) Mdelnlabel(m, PKslot(context, CTX_LABELS), n);
  PKnloc -= n;
}
