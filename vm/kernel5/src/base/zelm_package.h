// The table of the base package "Zelm": 134 rows of natives and type declarations in their fixed
// order. The kernel's system-package start-up registers it under the name "Zelm".
#pragma once

#include "natives.h"

constexpr int ZELM_BASE_ROWS = 134;

// Rows whose natives live with the file, thread, child-process and compression code are listed
// with their name, kind and type and a value of 0 until that code fills them in.
extern const NativeDefinition base[ZELM_BASE_ROWS];
