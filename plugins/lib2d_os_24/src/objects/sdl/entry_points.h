// The entry points of the 2D plugin that the kernel's plugin loader binds for the key "vuviz2a24".
#pragma once

#include <cstdint>

#include "plugin_kernel.h"

int ZelmLib2DOSLoadPlugin(Mmachine* m, CBmachine* table);
int ZelmLib2DOSUnloadPlugin();
int ZelmLib2DOSHandleWindowEventPlugin(Mmachine* m, void* event, int, int);
int ZelmLib2DOSHandleWindowConfigurationPlugin(Mmachine* m, intptr_t window);
int ZelmLib2DOSInitWindowPlugin(Mmachine* m);
int ZelmLib2DOSPauseWindowPlugin(Mmachine* m);
int ZelmLib2DOSResumeWindowPlugin(Mmachine* m);
