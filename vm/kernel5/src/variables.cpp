// Variable lists of packages and of the compiler.
#include "variables.h"

#include "machine.h"
#include "record_sizes.h"
#include "records.h"
#include "string_values.h"
#include "vm/vm_errors.h"

// Advances only when records have room for VAR_ID, so it stands still outside developer mode.
int32_t varID = 0;

namespace {

// Walks from the newest record, so the latest of several with the same name wins. The result is a
// block index, not a reference.
int32_t searchKind(const Mmachine* m, int32_t list, const char* name, bool typesOnly) {
  for (; ISREF(list); list = Mfield(m, list, VAR_NEXT)) {
    if (typesOnly && Mfield(m, list, VAR_KIND) != ITOO(KIND_TYPE)) continue;
    if (Mnameis(m, Mfield(m, list, VAR_NAME), name)) return OTOP(list);
  }
  return -1;
}

}  // namespace

int Maddvar(Mmachine* m, int32_t slot, const char* name, int32_t kind) {
  // A null name skips the duplicate check. A refusal comes before anything is allocated, so stack
  // and list stay as they were.
  if (name && Msearchvar(m, MMgetbase(m, slot, 0), name) >= 0) return merrlog(__LINE__, "kernel/variables", MERR_SYNTAX);
  return MaddvarNew(m, slot, name, kind);
}

int MaddvarNew(Mmachine* m, int32_t slot, const char* name, int32_t kind) {
  // The name waits on the stack while the record is allocated, because that allocation may collect
  // and the string must stay reachable.
  if (Mpushstring(m, name)) return -1;
  int32_t record = MMmalloc(m, SIZEVAR, TYPETAB);
  if (record < 0) return -1;
  // Fields not set below, such as VAR_TYPE and VAR_PACKAGE, keep this NIL.
  for (int32_t i = 0; i < SIZEVAR; i++) MMstore(m, record, i, NIL);
  MMstore(m, record, VAR_NAME, MMpull(m));
  MMstore(m, record, VAR_VALUE, 0);
  MMstore(m, record, VAR_KIND, ITOO(kind));
  // The old head must be linked before MMsetbase replaces it, or the rest of the list would be
  // lost.
  MMstore(m, record, VAR_NEXT, MMgetbase(m, slot, 0));
  // With 6 fields, 6 > 6 fails and no id is written; with 8 there is room.
  if (SIZEVAR > VAR_ID) MMstore(m, record, VAR_ID, ITOO(varID++));
  MMsetbase(m, slot, 0, PTOO(record));
  return 0;
}

int32_t Mnbvar(const Mmachine* m, int32_t list) {
  int32_t n = 0;
  for (; ISREF(list); list = Mfield(m, list, VAR_NEXT)) n++;
  return n;
}

int32_t Mnthvar(const Mmachine* m, int32_t list, int32_t n) {
  // Without this check a negative n would skip the loop and answer the first record.
  if (n < 0) return NIL;
  for (; ISREF(list) && n > 0; n--) list = Mfield(m, list, VAR_NEXT);
  return ISREF(list) ? list : NIL;
}

int32_t Msearchvar(const Mmachine* m, int32_t list, const char* name) { return searchKind(m, list, name, false); }

int32_t Msearchvartyp(const Mmachine* m, int32_t list, const char* name) { return searchKind(m, list, name, true); }
