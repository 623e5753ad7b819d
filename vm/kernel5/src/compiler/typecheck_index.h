// The name index of the package being checked (typecheck_index.cpp): the first pass's lookups of
// the current package's records by name, equal to the walks of its list but in constant time.
#pragma once

#include <cstdint>

struct Mmachine;

// Opens the index of a check in the context's second-pass slot, which must be NIL; false when it
// stays closed (the lookups then walk the list).
bool TCindexOpen(Mmachine* m, int32_t context);
// Closes the index opened last, clearing the slot.
void TCindexClose(Mmachine* m, int32_t context);
// Brings the index up to date and makes room for the next names. May allocate.
void TCindexPrepare(Mmachine* m, int32_t context);

// As Msearchvar, Msearchvartyp and Mnbvar on the context's package list; they never allocate.
int32_t TCpackageVar(Mmachine* m, int32_t context, const char* name);
int32_t TCpackageType(Mmachine* m, int32_t context, const char* name);
int32_t TCpackageCount(Mmachine* m, int32_t context);
// As Maddvar on the context's package list, the search for the name done by the index.
int TCprependRecord(Mmachine* m, int32_t context, const char* name, int32_t kind);
