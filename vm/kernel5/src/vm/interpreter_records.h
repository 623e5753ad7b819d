// Function records (the values of functions), as the interpreter reads them, with the builders that
// native registration, the compile driver and the tests use, and the tuple builder of natives.
#pragma once

#include <cstdint>

#include "machine.h"
#include "natives.h"
#include "record_sizes.h"

// Words of a function record.
enum FunctionWord : int32_t {
  FUN_ARGS = 0,      // parameters still expected * 2
  FUN_LOCALS = 1,    // extra locals beyond the parameters * 2; NIL marks a native
  FUN_CODE = 2,      // code block; for a native, the raw block holding its entry point
  FUN_GLOBALS = 3,   // global-reference block; for a native, its index * 2
  FUN_BOUND = 4,     // list of bound arguments, the value bound last first
  FUN_VARIABLE = 5,  // developer mode: the function's variable record, for messages
  FUN_DEBUG = 6,     // developer mode: two more words, copied as they are
};

// Words of a frame record, counted from bp towards the older words.
enum FrameWord : int32_t {
  FRAME_PC = 0,
  FRAME_BP = 1,
  FRAME_FP = 2,
  FRAME_GLOBALS = 3,
  FRAME_CODE = 4,
  FRAME_FUNCTION = 5,
};

// The block index of a reference, and for any other word an index beyond every heap, so that one
// comparison with the heap top tells a block: a reference 2p + 1, less one, rotates to p; any even
// word (an integer or a float), less one, is odd and rotates to 2^31 or more, and NIL to 2^31 - 1.
inline uint32_t MMblockIndex(int32_t w) {
  uint32_t x = static_cast<uint32_t>(w) - 1u;
  return (x >> 1) | (x << 31);
}
inline bool MMisHeapBlock(const Mmachine* m, int32_t w) { return MMblockIndex(w) < static_cast<uint32_t>(m->heapTop); }
// The header of every function record: SIZEPROG scanned words, marked as a function's.
inline int32_t MMfunctionHeader() { return static_cast<int32_t>(MM_FUNCTION_MARK | (SIZEPROG << 1) | TYPETAB); }
// True when the word is a function value. Anything else that reaches a call (the ordinal that "@"
// pushes for a constructor or a record field, an integer that a native put in a function's place)
// would have its words read as a frame and its data run as code.
inline bool MMisFunction(const Mmachine* m, int32_t w) {
  return MMisHeapBlock(m, w) && m->tape[OTOP(w)] == MMfunctionHeader();
}
// True when the word refers to a block of values that a call can spread as its arguments.
inline bool MMisTuple(const Mmachine* m, int32_t w) { return MMisHeapBlock(m, w) && MMvaluesHeader(m->tape[OTOP(w)]); }
// The fields that field and table instructions may read and write in the block a word refers to:
// none for anything but a block of values. A word that tupleSet put where a record, a tuple or a
// table was expected (an integer, a string, a function) then reads as nil and takes no store.
inline uint32_t MMtupleFields(const Mmachine* m, int32_t w) {
  if (!MMisHeapBlock(m, w)) return 0;
  int32_t header = m->tape[OTOP(w)];
  return MMvaluesHeader(header) ? static_cast<uint32_t>(header) >> 1 : 0;
}

// A function record of SIZEPROG words at the heap top, its words not set: its index, or -1 when
// memory runs out. May collect.
int32_t MMmallocFunction(Mmachine* m);
// Pushes the function record of a native of `args` arguments, registering its entry point in the
// native index. 0, or -1 when memory runs out.
int MMpushNativeFunction(Mmachine* m, NativeFunction f, int32_t args);
// Replaces the code block (below) and the global-reference block (top) by the record of a compiled
// function of `args` parameters and `locals` extra locals. 0, or -1 when memory runs out.
int MMmakeCompiledFunction(Mmachine* m, int32_t args, int32_t locals);

// The package and function names of a function value, through its variable record (developer
// mode), copied out of the heap so that they survive a collection; empty when the record has none.
struct FunctionNames {
  char package[128];
  char name[128];
};
FunctionNames MMfunctionNames(const Mmachine* m, int32_t function);

// Tuple builder: the top word counts the fields below it; they become one tuple in their place.
int MBdeftab(Mmachine* m);
// Pushes a copy of the top word.
int MBdup(Mmachine* m);
