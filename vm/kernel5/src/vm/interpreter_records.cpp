// Building function records and tuples on the machine stack; called by native registration, the
// compile driver, the interpreter's `mkfun` and natives that build tuples.
#include "vm/interpreter_records.h"

#include <cstdio>

#include "environments.h"
#include "machine.h"
#include "native_index.h"
#include "record_sizes.h"
#include "records.h"
#include "settings.h"
#include "string_values.h"
#include "variables.h"

int32_t MMmallocFunction(Mmachine* m) {
  int32_t b = MMmalloc(m, SIZEPROG, TYPETAB);
  // `MMisFunction` compares the whole header, so without the mark a call would refuse the record.
  if (b >= 0) m->tape[b] = MMfunctionHeader();
  return b;
}

// A record is filled before any other allocation, so no index goes stale in between.
static int32_t newFunctionRecord(Mmachine* m) {
  int32_t b = MMmallocFunction(m);
  if (b < 0) return -1;
  // NIL already means something in two words: a native in FUN_LOCALS, no bound arguments in
  // FUN_BOUND.
  for (int32_t i = 0; i < SIZEPROG; i++) MMstore(m, b, i, NIL);
  return b;
}

int MMpushNativeFunction(Mmachine* m, NativeFunction f, int32_t args) {
  int32_t entry = MMmallocPointer(m, reinterpret_cast<void*>(f));
  if (entry < 0) return -1;
  // On the stack the entry block survives a collection by the next allocation; its index is read
  // back from there, as `entry` may be stale.
  if (MMpush(m, PTOO(entry))) return -1;
  int32_t b = newFunctionRecord(m);
  if (b < 0) return -1;
  MMstore(m, b, FUN_ARGS, ITOO(args));
  MMstore(m, b, FUN_CODE, MMget(m, 0));
  // `callNative` looks this index up and refuses the call unless it gives the same entry point.
  MMstore(m, b, FUN_GLOBALS, ITOO(PKregisterNative(f)));
  if (ZELM_DEVELOPER) MMstore(m, b, FUN_DEBUG, ITOO(0));
  MMset(m, 0, PTOO(b));
  return 0;
}

int MMmakeCompiledFunction(Mmachine* m, int32_t args, int32_t locals) {
  int32_t b = newFunctionRecord(m);
  if (b < 0) return -1;
  MMstore(m, b, FUN_ARGS, ITOO(args));
  MMstore(m, b, FUN_LOCALS, ITOO(locals));
  // Both blocks are read only after the allocation, which may have moved them.
  MMstore(m, b, FUN_CODE, MMget(m, 1));
  MMstore(m, b, FUN_GLOBALS, MMget(m, 0));
  MMpull(m);
  MMset(m, 0, PTOO(b));
  return 0;
}

// Null gives an empty text; a longer one is cut to fit, terminator included.
static void copyText(char* to, size_t size, const char* text) { snprintf(to, size, "%s", text ? text : ""); }

FunctionNames MMfunctionNames(const Mmachine* m, int32_t function) {
  FunctionNames names;
  int32_t variable = Mfield(m, function, FUN_VARIABLE);
  copyText(names.name, sizeof names.name, Mbarestr(m, Mfield(m, variable, VAR_NAME)));
  copyText(names.package, sizeof names.package, Mbarestr(m, Mfield(m, Mfield(m, variable, VAR_PACKAGE), PAK_NAME)));
  return names;
}

int MBdeftab(Mmachine* m) {
  int32_t count = MMget(m, 0);
  // A NIL count stays on top as the result.
  if (count == NIL) return 0;
  int32_t n = OTOI(count);
  if (n < 0 || n > m->globalsBase - m->pp - 1) return -1;
  int32_t b = MMmalloc(m, n, TYPETAB);
  if (b < 0) return -1;
  // The deepest word becomes field 0: with n = 3, fields 0, 1, 2 come from depths 3, 2, 1.
  for (int32_t i = 0; i < n; i++) MMstore(m, b, i, MMget(m, n - i));
  MMsetPP(m, MMgetPP(m) + n);
  MMset(m, 0, PTOO(b));
  return 0;
}

int MBdup(Mmachine* m) { return MMpush(m, MMget(m, 0)) ? -1 : 0; }
