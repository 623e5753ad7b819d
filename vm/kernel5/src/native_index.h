// The index of registered natives: native registration adds every entry point here, and the
// interpreter calls a native's entry only when it matches the index its function record carries.
// Natives that only compute a word from one word are also indexed by that computation, which the
// interpreter runs in place of the native's call.
#pragma once

#include <cstdint>

#include "natives.h"

// Appends the entry point and returns its index (0 for the first native of a machine).
int32_t PKregisterNative(NativeFunction f);
// The word a native of one argument answers for its argument word, for a native that does nothing
// else: no allocation, no log line, no failure, nothing read but the argument.
using WordFunction = int32_t (*)(int32_t);
// Declares `native` as one that only computes `word`; registrations of it from then on carry it.
// Declaring it again is harmless.
void PKdeclareWordNative(NativeFunction native, WordFunction word);

// A registered native: its entry point, and its computation when it was declared as one.
struct NativeRow {
  NativeFunction entry;
  WordFunction word;
};
// The registered natives, kept by PKregisterNative and PKresetNatives; read through PKnativeAt and
// PKwordAt.
extern NativeRow* PKnativeTable;
extern uint32_t PKnativeTableSize;
// The entry point registered under `index`, or null for an index never handed out. Inline: the
// interpreter checks every native call with it.
inline NativeFunction PKnativeAt(int32_t index) {
  return static_cast<uint32_t>(index) < PKnativeTableSize ? PKnativeTable[index].entry : nullptr;
}
// The computation of the native registered under `index`, or null for one that must be called.
inline WordFunction PKwordAt(int32_t index) {
  return static_cast<uint32_t>(index) < PKnativeTableSize ? PKnativeTable[index].word : nullptr;
}
int32_t PKnativeCount();
// A new machine counts its natives from 0 again.
void PKresetNatives();
