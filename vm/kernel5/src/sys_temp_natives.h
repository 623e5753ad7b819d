// Natives of the system package for anonymous scratch files (FileTemp values) and for copying a
// readable pack to a relative path on the supervisor. Scripts call them; the system package's
// set-up registers the FileTemp object type before its rows.
#pragma once

#include <cstdint>

#include "natives.h"

struct Mmachine;

// Object type of FileTemp values; -1 until SCregisterFileTemp has run.
extern int OBJTYPFILETEMP;
// Registers "OBJTYPFILETEMP", whose destroy callback closes the file, so that the files of a
// deleted channel go with it.
void SCregisterFileTemp();
int SCdestroyFileTemp(Mmachine* m, intptr_t handle, int32_t value);

int SCFILEOpenTemp(Mmachine* m);
int SCFILECloseTemp(Mmachine* m);
int SCFILEReadTemp(Mmachine* m);
int SCFILESizeTemp(Mmachine* m);
int SCFILETellTemp(Mmachine* m);
int SCFILESeekTemp(Mmachine* m);
int SCFILEWriteTemp(Mmachine* m);
int SCFILESignTemp(Mmachine* m);
int SCcopyFile(Mmachine* m);

// Rows in the order of the system package: the type, the three origins, then the natives.
constexpr int SC_TEMP_NATIVE_COUNT = 13;
extern const NativeDefinition SCtempNatives[SC_TEMP_NATIVE_COUNT];
