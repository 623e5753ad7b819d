// What every plugin keeps of the kernel: the callback table and the machine handed to its load
// function, and the script values that stand for native objects. Plugins reach the kernel only
// through `ww`.
#pragma once

#include <cstdint>

#include "callback_table.h"

// The one callback table of the program; every load function stores the same table here.
extern CBmachine* ww;
namespace zelm {

// Called first by every plugin's load function.
void keepKernel(Mmachine* m, CBmachine* table);
// The machine handed to the load functions, for code that runs without a machine argument.
Mmachine* machine();

// Pushes the value of a new script object: a raw block holding the pointer at full width. 0, or the
// allocation's code with "MMstorePointer: MMmalloc failed with size %d\n" logged.
int pushPointer(Mmachine* m, void* p);
// The native pointer held by an object's value; null for NIL, an integer or a destroyed object.
void* pointerOf(Mmachine* m, int32_t value);
template <typename T>
T* objectOf(Mmachine* m, int32_t value) {
  return static_cast<T*>(pointerOf(m, value));
}
// Pushes an "ObjPtr" value, a native handle handed to scripts that never read it: a one-word block
// whose field refers to a raw block holding `native` at full width. The outer block is scanned by
// the collector, so the inner one lives and moves with it. 0, or the allocation's code with
// "MMstorePointer: MMmalloc failed with size %d\n" logged.
int pushObjPtr(Mmachine* m, void* native);
// Marks the value's object destroyed (its block then holds 0), so that later natives answer NIL.
void clearPointer(Mmachine* m, int32_t value);

}  // namespace zelm
