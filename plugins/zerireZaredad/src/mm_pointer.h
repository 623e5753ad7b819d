// MMpushPointer: the one-word handle block (the kernel's pointer block, of pointer width) of a
// native object or pointer, pushed for a script. Constructors and getters of the plugin call it.
#pragma once

#include "plugin_kernel.h"

// 0 with the block pushed, or the allocation's negative code with nothing pushed and
// "MMstorePointer: MMmalloc failed with size %d\n" logged (level 2) with the block's words.
template <typename T>
int MMpushPointer(Mmachine* m, T* pointer) {
  return zelm::pushPointer(m, pointer);
}
