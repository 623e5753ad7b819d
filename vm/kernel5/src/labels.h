// Label lists of the compiler: {name, integer value, next} cells, newest first, headed in a stack slot.
#pragma once

#include <cstdint>

struct Mmachine;

enum LabelField : int32_t { LABEL_NAME = 0, LABEL_VALUE = 1, LABEL_NEXT = 2, LABEL_SIZE = 3 };

// `slot` is an absolute stack index (a value of pp) whose word holds the list's head.
// Prepends {name (null gives NIL), value}; 0, or -1 when memory runs out.
int Maddlabel(Mmachine* m, int32_t slot, const char* name, int32_t value);
// Removes the first n labels (fewer when the list is shorter). Returns 0.
int Mdelnlabel(Mmachine* m, int32_t slot, int32_t n);
// Value of the first label named `name`, or -1.
int32_t Msearchlabel(const Mmachine* m, int32_t list, const char* name);
