// Natives of the system package that list the files or subdirectories of a virtual directory,
// merged over every partition, or of a user folder or an absolute directory. Scripts call them.
#pragma once

#include "natives.h"

struct Mmachine;

int SClistoffiles(Mmachine* m);
int SClistoffiles2(Mmachine* m);
int SClistofsubdir(Mmachine* m);
int SClistofsubdir2(Mmachine* m);

// Rows in the order of the system package.
constexpr int SC_DIR_NATIVE_COUNT = 4;
extern const NativeDefinition SCdirNatives[SC_DIR_NATIVE_COUNT];
