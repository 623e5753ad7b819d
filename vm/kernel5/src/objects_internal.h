// State and helpers shared by the object files (registry, records, maps, reflexes, events); nothing
// outside them includes this.
#pragma once

#include <atomic>
#include <cstdint>

#include "machine.h"
#include "objects.h"

// Type registry, indexed by type number.
extern int nbreflex[OBJ_MAX_TYPES];
extern int recreflex[OBJ_MAX_TYPES];
extern ObjDestroyCallback cbdestroy[OBJ_MAX_TYPES];
extern char stringobj[OBJ_MAX_TYPES][OBJ_TYPE_NAME_SIZE];
extern int nexttypobj;

// Event bindings. Worker threads read them: a binding is written before the count that shows it.
extern int msghook[OBJ_MAX_EVENTS];
extern ObjEventGetter cbhook[OBJ_MAX_EVENTS];
extern std::atomic<int> nbhook;
void OBJresetEvents();

inline bool OBJvalidType(int type) { return static_cast<unsigned>(type) < OBJ_MAX_TYPES; }

// The block a word refers to when it is a reference to a block of at least `fields` payload words
// inside the heap, else -1. Every walk over object structures goes through it.
inline int32_t OBJblock(const Mmachine* m, int32_t word, int32_t fields) {
  if (!ISREF(word)) return -1;
  int32_t b = OTOP(word);
  if (b < 0 || b > m->heapTop - HEADER_WORDS) return -1;
  int32_t size = MMsize(m, b);
  if (size < fields || static_cast<int64_t>(b) + HEADER_WORDS + size > m->heapTop) return -1;
  return b;
}
inline int32_t OBJfield(const Mmachine* m, int32_t block, int32_t i) { return m->tape[block + HEADER_WORDS + i]; }
inline void OBJsetField(Mmachine* m, int32_t block, int32_t i, int32_t w) { m->tape[block + HEADER_WORDS + i] = w; }

// Records hold 7 + 2 x reflex count fields; anything shorter is not a record.
inline int32_t OBJrecordOf(const Mmachine* m, int32_t word) { return OBJblock(m, word, OBJ_REFLEX_FIELDS); }

// Handle blocks: allocated raw, handle in the first pointer width, the rest zero.
int32_t OBJnewHandleBlock(Mmachine* m, intptr_t handle);
intptr_t OBJreadHandleBlock(const Mmachine* m, int32_t word);

// A fresh scanned tuple made of the n topmost stack words (the deepest becomes field 0), which it
// replaces; -1 when memory runs out (stack unchanged).
int OBJpushTuple(Mmachine* m, int32_t n);

// Global 3 and the type lists.
int32_t OBJtypesList(const Mmachine* m);
int32_t OBJtypeRoot(int type);
void OBJsetTypeRoot(int type, int32_t head);

// Calls visit(record) for each record of the type's list, newest first, until it answers true;
// answers that record, or -1. `visit` must not unlink records other than the one it is given.
template <typename Visit>
int32_t OBJwalkType(const Mmachine* m, int type, Visit visit) {
  int32_t head = OBJtypeRoot(type);
  if (head < 0) return -1;
  int32_t cell = OBJfield(m, head, 1);
  for (int32_t steps = 0; steps <= m->heapTop; steps++) {
    int32_t c = OBJblock(m, cell, 2);
    if (c < 0) return -1;
    // The next cell is read first, so that visiting may unlink this one.
    cell = OBJfield(m, c, 1);
    int32_t record = OBJrecordOf(m, OBJfield(m, c, 0));
    if (record >= 0 && visit(record)) return record;
  }
  return -1;
}

// Lookup maps. A key already held by another record of the type goes to the new record when it
// takes over (a new object), else stays (a rebuild, which meets the newest first); forgetting a
// record's key gives the entry back to the newest other holder.
void OBJenterKeys(Mmachine* m, int32_t record, bool takeOver);
void OBJforgetKeys(Mmachine* m, int32_t record, int type, intptr_t handle, int32_t value);
void OBJenterHandle(Mmachine* m, int32_t record, int type, intptr_t handle);
void OBJforgetHandle(Mmachine* m, int32_t record, int type, intptr_t handle);
bool OBJprevCell(int32_t record, int32_t* prev);
void OBJsetPrevCell(int32_t record, int32_t prev);
void OBJforgetPrevCell(int32_t record);
bool OBJisRegistered(int32_t record);

// A failed callback ends only its own call: the error field keeps what it held before, unless the
// call ended the machine (memory exhausted, or the machine closed).
inline void OBJkeepMachineError(Mmachine* m, int32_t before) {
  if (m->error != -1 && m->error != -12) m->error = before;
}

// After a deletion or creation that held indexes: collect when the tape is huge and it is time.
void OBJafterHeldIndexes(Mmachine* m);
