// The name index of the code generator (codegen_index.cpp): the second pass's lookups in the
// package's variable list and in the tails of it that a function body sees, in constant time.
#pragma once

#include <cstdint>

struct Mmachine;

// As Msearchvar, Mnbvar and Mnthvar on `list`; none of them allocates on the tape.
int32_t PKsearchvar(const Mmachine* m, int32_t list, const char* name);
int32_t PKnbvar(const Mmachine* m, int32_t list);
int32_t PKnthvar(const Mmachine* m, int32_t list, int32_t n);
