// The joypad plugin's registrations, shared by its entry, the Joypad that posts samples and the
// tests that walk its package.
#pragma once

#include "plugin_kernel.h"

// The object type of Joypads and the event that carries their samples, fixed at load.
extern int OBJJOYPADZELM;
extern int JOYPAD_DATA_CB;
constexpr int ZELM_JOYPAD_DATA_CB = 0;

// The rows of "JoypadEngine.pkg-1.0", in registration order.
extern const NativeDefinition sJoypadDef[];
extern const int sJoypadDefCount;

int LoadJoypad(Mmachine* m);
int destroyJoypadObj(Mmachine* m, intptr_t handle, int32_t value);
int getJoypadData(Mmachine* m, intptr_t serial, intptr_t record);
