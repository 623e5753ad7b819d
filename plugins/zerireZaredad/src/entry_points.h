// The entry points of the toolkit plugin under the names the kernel's plugin table declares for the
// key "zerirezaredad".
#pragma once

#include "plugin_kernel.h"

int ZelmZerireZaredadLoadPlugin(Mmachine* m, CBmachine* table);
int ZelmZerireZaredadUnloadPlugin();
int ZelmZerireZaredadPauseWindowPlugin(Mmachine* m);
int ZelmZerireZaredadResumeWindowPlugin(Mmachine* m);
