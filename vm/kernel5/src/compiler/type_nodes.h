// Reading type nodes in the heap: names, kinds and representatives; shared by the reader, the
// printer and unification, none of which allocates while it holds a node.
#pragma once

#include <cstdint>
#include <cstring>

#include "compiler/types.h"
#include "machine.h"

inline const char* TPnodeName(const Mmachine* m, int32_t node) {
  int32_t name = MMfetch(m, OTOP(node), TYPE_NAME);
  return name == NIL ? "" : reinterpret_cast<const char*>(MMstart(m, OTOP(name)));
}

inline int32_t TPchildCount(const Mmachine* m, int32_t node) { return MMsize(m, OTOP(node)) - TYPE_CHILD; }

inline int32_t TPchild(const Mmachine* m, int32_t node, int32_t i) { return MMfetch(m, OTOP(node), TYPE_CHILD + i); }

// Follows the links to the node that has none; NIL stays NIL.
inline int32_t TPrepresentative(const Mmachine* m, int32_t node) {
  while (node != NIL) {
    int32_t link = MMfetch(m, OTOP(node), TYPE_LINK);
    if (link == NIL) break;
    node = link;
  }
  return node;
}

inline bool TPisNamed(const Mmachine* m, int32_t node) { return TPnodeName(m, node)[0] == '#'; }

// Writes prefix and n in lower-case hexadecimal into out (at least 10 bytes): a type variable's
// name ('u') or a printed recursion mark ('r'). Every native's type names some, and printf's
// formatting was a fifth of reading and printing them at start-up.
inline void TPhexName(char* out, char prefix, uint32_t n) {
  char digits[8];
  int count = 0;
  do {
    digits[count++] = "0123456789abcdef"[n & 0xF];
    n >>= 4;
  } while (n);
  *out++ = prefix;
  while (count) *out++ = digits[--count];
  *out = 0;
}

inline bool TPhasName(const Mmachine* m, int32_t node, const char* name) {
  return std::strcmp(TPnodeName(m, node), name) == 0;
}
