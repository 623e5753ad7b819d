// Checked reads of record fields in the heap, for code that walks lists and records it did not build.
#pragma once

#include "machine.h"

// Field i of the block that `ref` refers to; NIL when ref is no reference or the block is shorter.
inline int32_t Mfield(const Mmachine* m, int32_t ref, int32_t i) {
  if (!ISREF(ref)) return NIL;
  int32_t block = OTOP(ref);
  if (block < 0 || block >= m->heapTop || i < 0 || i >= MMsize(m, block)) return NIL;
  return MMstart(m, block)[i];
}
