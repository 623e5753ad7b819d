// The table of the base package "Zelm": 134 rows of natives and type declarations in their fixed
// order, and its registration, which the kernel's system-package start-up runs.
#pragma once

#include "natives.h"

constexpr int ZELM_BASE_ROWS = 134;

extern const NativeDefinition base[ZELM_BASE_ROWS];

// Registers the package's object types and events, then the package itself.
int ZELMloadBase(Mmachine* m);
