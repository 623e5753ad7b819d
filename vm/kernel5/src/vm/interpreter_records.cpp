// Building function records and tuples on the machine stack; called by native registration, the
// compile driver, the interpreter's `mkfun` and natives that build tuples.
#include "vm/interpreter_records.h"

#include <cstring>

#include "machine.h"
#include "native_index.h"
#include "record_sizes.h"
#include "settings.h"

// A record is filled before any other allocation, so no index goes stale in between.
static int32_t newFunctionRecord(Mmachine* m) {
  int32_t b = MMmalloc(m, SIZEPROG, TYPETAB);
  if (b < 0) return -1;
  for (int32_t i = 0; i < SIZEPROG; i++) MMstore(m, b, i, NIL);
  return b;
}

int MMpushNativeFunction(Mmachine* m, NativeFunction f, int32_t args) {
  int32_t entry = MMmallocPointer(m, reinterpret_cast<void*>(f));
  if (entry < 0) return -1;
  if (MMpush(m, PTOO(entry))) return -1;
  int32_t b = newFunctionRecord(m);
  if (b < 0) return -1;
  MMstore(m, b, FUN_ARGS, ITOO(args));
  MMstore(m, b, FUN_CODE, MMget(m, 0));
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
  MMstore(m, b, FUN_CODE, MMget(m, 1));
  MMstore(m, b, FUN_GLOBALS, MMget(m, 0));
  MMpull(m);
  MMset(m, 0, PTOO(b));
  return 0;
}

// A bare string's text, or "" when the word is no block or its bytes hold no NUL.
static const char* bareText(const Mmachine* m, int32_t word) {
  if (!ISREF(word) || OTOP(word) >= m->heapTop) return "";
  int32_t b = OTOP(word);
  const char* text = reinterpret_cast<const char*>(MMstart(m, b));
  size_t bytes = static_cast<size_t>(MMsize(m, b)) * sizeof(int32_t);
  return memchr(text, 0, bytes) ? text : "";
}

// Word i of a block, or NIL when the word is no block or the block is shorter.
static int32_t fieldOf(const Mmachine* m, int32_t word, int32_t i) {
  if (!ISREF(word) || OTOP(word) >= m->heapTop || MMsize(m, OTOP(word)) <= i) return NIL;
  return MMfetch(m, OTOP(word), i);
}

void MMfunctionNames(const Mmachine* m, int32_t function, const char** package, const char** name) {
  int32_t variable = fieldOf(m, function, FUN_VARIABLE);
  *name = bareText(m, fieldOf(m, variable, 0));
  *package = bareText(m, fieldOf(m, fieldOf(m, variable, 5), 0));
}

int MBdeftab(Mmachine* m) {
  int32_t count = MMget(m, 0);
  if (count == NIL) return 0;
  int32_t n = OTOI(count);
  if (n < 0 || n > m->globalsBase - m->pp - 1) return -1;
  int32_t b = MMmalloc(m, n, TYPETAB);
  if (b < 0) return -1;
  for (int32_t i = 0; i < n; i++) MMstore(m, b, i, MMget(m, n - i));
  MMsetPP(m, MMgetPP(m) + n);
  MMset(m, 0, PTOO(b));
  return 0;
}

int MBdup(Mmachine* m) { return MMpush(m, MMget(m, 0)) ? -1 : 0; }
