// The sensor plugin's registrations, shared by its entry, the sensors that post samples and the
// tests that walk its package.
#pragma once

#include "plugin_kernel.h"

extern int OBJSENSORZELM;
extern int SENSOR_DATA_CB;
constexpr int ZELM_SENSOR_DATA_CB = 0;

// The rows of "SensorsEngine.pkg-1.0", in registration order.
extern const NativeDefinition sSensorDef[];
extern const int sSensorDefCount;

int destroySensorObj(Mmachine* m, intptr_t handle, int32_t value);
int getSensorData(Mmachine* m, intptr_t serial, intptr_t record);
