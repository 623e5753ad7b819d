// Variable lists: the records that packages, the type checker and the code generator keep for every
// name they declare, newest first.
#pragma once

#include <cstdint>

struct Mmachine;

// Fields of a variable record (SIZEVAR fields; the last two only in developer mode).
enum VarField : int32_t {
  VAR_NAME = 0,     // bare string
  VAR_VALUE = 1,    // function record, constant, or what the compiler stores
  VAR_KIND = 2,     // kind as an integer
  VAR_TYPE = 3,     // normalised type text as a bare string, NIL until set
  VAR_NEXT = 4,     // next record, NIL at the end
  VAR_PACKAGE = 5,  // NIL; in developer mode the owning package once complete
  VAR_ID = 6,       // developer mode: variable id
  VAR_SPARE = 7,    // developer mode: NIL
};

// Record kinds: n >= 0 a function of n arguments, else one of these.
enum VarKind : int32_t {
  KIND_VARIABLE = -1,
  KIND_CONSTRUCTOR = -2,        // constructor with an argument
  KIND_TYPE = -3,
  KIND_FIELD = -4,
  KIND_RECORD_CONSTRUCTOR = -5,
  KIND_CONSTANT_CONSTRUCTOR = -6,  // constructor without argument
  KIND_COMMAND = -7,
  KIND_RUNTIME_COMMAND = -8,    // channel command named at run time
};

// Ids of developer-mode records, process-wide, from 0.
extern int32_t varID;

// Prepends a new record {name, 0, kind, NIL, old head, NIL} to the list headed in stack slot `slot`
// (an absolute stack index). 0; -1 when memory runs out; -2 when the name is already in the list.
int Maddvar(Mmachine* m, int32_t slot, const char* name, int32_t kind);
// As Maddvar, for a caller that knows the name is not in the list yet: no walk of the list.
int MaddvarNew(Mmachine* m, int32_t slot, const char* name, int32_t kind);
int32_t Mnbvar(const Mmachine* m, int32_t list);
// Reference to record n (0 = the first), NIL when the list is shorter.
int32_t Mnthvar(const Mmachine* m, int32_t list, int32_t n);
// Block index of the first record named `name`, or -1; the second only finds type declarations.
int32_t Msearchvar(const Mmachine* m, int32_t list, const char* name);
int32_t Msearchvartyp(const Mmachine* m, int32_t list, const char* name);
