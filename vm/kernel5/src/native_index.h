// The index of registered natives: native registration adds every entry point here, and the
// interpreter calls a native's entry only when it matches the index its function record carries.
#pragma once

#include <cstdint>

#include "natives.h"

// Appends the entry point and returns its index (0 for the first native of a machine).
int32_t PKregisterNative(NativeFunction f);
// The entry point registered under `index`, or null for an index never handed out.
NativeFunction PKnativeAt(int32_t index);
int32_t PKnativeCount();
// A new machine counts its natives from 0 again.
void PKresetNatives();
