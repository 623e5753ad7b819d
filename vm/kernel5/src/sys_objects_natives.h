// Natives of the system package that inspect and rewire script objects of any type: parent, handle
// comparison, reflex callbacks, registration, and lookup from a native handle.
#pragma once

#include <cstdint>

#include "natives.h"

struct Mmachine;

// Native handles are pointer-sized, value words are not: scripts see a handle as the integer of a
// process-wide table entry (0 for the null handle), which finds the handle again.
int32_t SChandleToWord(intptr_t handle);
// False when the word is no integer that a handle was given as.
bool SCwordToHandle(int32_t word, intptr_t* handle);

int SCOBJfather(Mmachine* m);
int SCOBJinfos(Mmachine* m);
int SCOBJgetCB(Mmachine* m);
int SCOBJgetFromSys(Mmachine* m);
int SCOBJcmp(Mmachine* m);
int SCOBJsetCB(Mmachine* m);
int SCOBJsetCBfromOld(Mmachine* m);
int SCOBJsetCBfromOldAll(Mmachine* m);

// Rows in the order of the system package.
constexpr int SC_OBJECT_NATIVE_COUNT = 8;
extern const NativeDefinition SCobjectNatives[SC_OBJECT_NATIVE_COUNT];
