// Loading packages of source text: a file or a text in memory is opened, type-checked, rewound,
// compiled and added in front of the environment on top of the stack; the package tests only
// check. Machine set-up, the package loading natives and "include" call these.
#pragma once

#include <cstddef>
#include <cstdint>

struct Mmachine;
struct Manlyz;

// Each loader takes the environment on top of the stack and, on success, replaces it by the
// environment with the new package in front. 0; -5 when the text cannot be opened; otherwise the
// compiler's code, with the stack as on entry.
int PKloader(Mmachine* m, const char* path, const char* name);
int VRK_PKloaderS(Mmachine* m, const char* text, const char* name);
// The compile step of both loaders, over a reader already open on the text.
int PKloader2(Mmachine* m, Manlyz* a, const char* name);
int VRK_PKloaderS2(Mmachine* m, Manlyz* a, const char* name);

// Type-check only; on failure `buffer` (of `size` bytes) receives the diagnostic. The stack is left
// as on entry whatever the result.
int PKtest(Mmachine* m, const char* path, const char* name, char* buffer, size_t size);
int PKtestS(Mmachine* m, const char* text, const char* name, char* buffer, size_t size);
int PKtestS2(Mmachine* m, Manlyz* a, const char* name);
// Logs every record of a variable list with its value word. Returns 0.
int PKtestproto(Mmachine* m, Manlyz* a, int32_t list);
