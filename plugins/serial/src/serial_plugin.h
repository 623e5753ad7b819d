// The serial plugin "serialio": serial lines for scripts through the package "serialIO.pkg-1.0".
// Its entry points are called by the kernel's plugin loader; the numbers below are taken at load.
#pragma once

#include "natives.h"
#include "plugin_kernel.h"

// The object type "SerialIO" and its one reflex slot, the read callback.
extern int OBJSERIALZELM;
constexpr int SERIALZELM_NB_CB = 1;
constexpr int ZELM_SERIAL_READ_CB = 0;
// The event of received chunks: (port serial, heap string of the bytes).
extern int SERIAL_READ_CB;

// The package's rows, in order.
constexpr int SERIAL_NATIVES = 3;
extern const NativeDefinition sSerialDef[SERIAL_NATIVES];

int LoadSerialIO(Mmachine* m);
int ZelmSerialIOLoadPlugin(Mmachine* m, CBmachine* table);
int ZelmSerialIOUnloadPlugin();
