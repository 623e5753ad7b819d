// What every plugin keeps of the kernel: the callback table and the machine handed to its load
// function, and the script values that stand for native objects. Plugins reach the kernel only
// through `ww`.
#pragma once

#include <cstdint>
#include <type_traits>

#include "callback_table.h"

// The one callback table of the program; every load function stores the same table here.
extern CBmachine* ww;
namespace zelm {

// Called first by every plugin's load function.
void keepKernel(Mmachine* m, CBmachine* table);
// The machine handed to the load functions, for code that runs without a machine argument.
Mmachine* machine();

// The block of a tuple of at least `fields` values that a native may read, or -1 for NIL, an
// integer, a raw block (a string, an object's handle), a function record or a shorter tuple. Every
// native that reads the fields of a script tuple or record goes through it.
int32_t tupleBlock(Mmachine* m, int32_t value, int32_t fields);

// What a pushed object is, so that a value is taken back only as what it was made as: a string, a
// tuple or another plugin's object whose bytes read as a pointer is none of this plugin's objects.
using ObjectKind = const void*;
template <typename T>
ObjectKind kindOf() {
  static const char kind = 0;
  return &kind;
}

// Pushes the value of a new script object: a raw block holding the pointer at full width. 0, or the
// allocation's code with "MMstorePointer: MMmalloc failed with size %d\n" logged. A pointer pushed
// with a kind is known as an object of that kind until it is cleared or pushed again.
int pushPointer(Mmachine* m, void* p, ObjectKind kind = nullptr);
template <typename T>
int pushPointer(Mmachine* m, T* p) {
  return pushPointer(m, const_cast<std::remove_cv_t<T>*>(p), kindOf<std::remove_cv_t<T>>());
}
// The native pointer held by an object's value; null for NIL, an integer or a destroyed object.
void* pointerOf(Mmachine* m, int32_t value);
// The pointer of an object of that kind; null for anything else.
void* pointerOf(Mmachine* m, int32_t value, ObjectKind kind);
template <typename T>
T* objectOf(Mmachine* m, int32_t value) {
  return static_cast<T*>(pointerOf(m, value, kindOf<std::remove_cv_t<T>>()));
}
// The object of that kind that a native was handed as an argument. A word that is none (an integer,
// a string, a tuple, another plugin's object) gives null with "<native> : bad object\n" at level 2;
// NIL and a destroyed object give null without a line, as natives answer them everywhere.
void* objectArg(Mmachine* m, int32_t value, ObjectKind kind, const char* native);
template <typename T>
T* objectArg(Mmachine* m, int32_t value, const char* native) {
  return static_cast<T*>(objectArg(m, value, kindOf<std::remove_cv_t<T>>(), native));
}
// Pushes an "ObjPtr" value, a native handle handed to scripts that never read it: a one-word block
// whose field refers to a raw block holding `native` at full width. The outer block is scanned by
// the collector, so the inner one lives and moves with it. 0, or the allocation's code with
// "MMstorePointer: MMmalloc failed with size %d\n" logged.
int pushObjPtr(Mmachine* m, void* native);
// Whether the value is an object whose block was cleared (closed or destroyed), as opposed to NIL or
// a word that never was an object.
bool closedObject(Mmachine* m, int32_t value);
// Marks the value's object destroyed (its block then holds 0), so that later natives answer NIL.
void clearPointer(Mmachine* m, int32_t value);

}  // namespace zelm
