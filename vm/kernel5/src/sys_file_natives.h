// File copies, the backup native and the account natives of the system package.
#pragma once

#include "natives.h"

struct Mmachine;

// 0 copied, 1 source not readable, 2 destination not writable (nothing replaced then).
int sp_copy_file(const char* source, const char* destination);
// -1 source not readable; 4 when overwrite is not 1 and the destination exists; else sp_copy_file.
int sp_copy_file_test(const char* source, const char* destination, int overwrite);

int SCusername(Mmachine* m);     // fun [] S
int SCcomputername(Mmachine* m); // fun [] S
int SCbackupFile(Mmachine* m);   // fun [P I] I

// Rows in the order of the system package.
constexpr int SC_FILE_NATIVE_COUNT = 3;
extern const NativeDefinition SCfileNatives[SC_FILE_NATIVE_COUNT];
