// Rows of the natives tables that every package of natives registers: the kernel's system
// packages and each plugin's packages.
#pragma once

#include <cstdint>

struct Mmachine;

// A native pops its arguments (the last one on top), leaves one result and returns 0, or a
// non-zero VM error code that aborts the running call.
using NativeFunction = int (*)(Mmachine*);

// Kinds of a row: n >= 0 is a function of n arguments.
constexpr intptr_t NATIVE_CONSTANT = -1;   // also -2, -4 and -6: the value word stands in `value`
constexpr intptr_t NATIVE_TYPE = -3;       // a type declaration
constexpr intptr_t NATIVE_NIL_NAME = -5;   // a name registered with the value NIL

struct NativeDefinition {
  const char* name;
  intptr_t kind;
  const char* type;  // type text, or null for a type declaration
  intptr_t value;    // the function, or the constant's value word (already tagged) in its low 32 bits
};

inline intptr_t NATIVE_FUNCTION(NativeFunction f) { return reinterpret_cast<intptr_t>(f); }
