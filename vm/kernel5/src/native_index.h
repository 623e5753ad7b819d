// The index of registered natives: native registration adds every entry point here, and the
// interpreter calls a native's entry only when it matches the index its function record carries.
#pragma once

#include <cstdint>

#include "natives.h"

// Appends the entry point and returns its index (0 for the first native of a machine).
int32_t PKregisterNative(NativeFunction f);
// The registered entry points, kept by PKregisterNative and PKresetNatives; read through PKnativeAt.
extern NativeFunction* PKnativeTable;
extern uint32_t PKnativeTableSize;
// The entry point registered under `index`, or null for an index never handed out. Inline: the
// interpreter checks every native call with it.
inline NativeFunction PKnativeAt(int32_t index) {
  return static_cast<uint32_t>(index) < PKnativeTableSize ? PKnativeTable[index] : nullptr;
}
int32_t PKnativeCount();
// A new machine counts its natives from 0 again.
void PKresetNatives();
