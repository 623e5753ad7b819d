// The system natives package "zelmsys.pkg": one table joined, in its fixed order, from the row
// groups that the system's areas define beside their natives. Machine set-up registers it.
#pragma once

#include "natives.h"

// The joined table, built on first use and kept for the life of the process.
const NativeDefinition* zelmsysRows();
int zelmsysRowCount();
