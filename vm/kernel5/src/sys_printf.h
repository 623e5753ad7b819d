// Formatted printing: the system's own directive language (close to printf's, with letters of its
// own and automatic float precisions) and the natives `sprintf` and `printf` of the system package.
#pragma once

#include <cstdint>
#include <string>

#include "natives.h"

struct Mmachine;

// The text that `format` gives with the values of `tuple` (any value word; see the .cpp). Warnings
// about too few or too many values go to the log at level 1.
std::string SCformat(const Mmachine* m, const std::string& format, int32_t tuple);
// Pushes the formatted text as a string value and, unless level is -1, writes it to the log file
// as it stands. 0, or -1 when memory runs out.
int zelm_sprintf(const char* format, Mmachine* m, int32_t tuple, int level);

int SCsprintf(Mmachine* m);  // fun [S u0] S
int SCprintf(Mmachine* m);   // fun [S u0 I] S

constexpr int SC_PRINTF_NATIVE_COUNT = 2;
extern const NativeDefinition SCprintfNatives[SC_PRINTF_NATIVE_COUNT];
