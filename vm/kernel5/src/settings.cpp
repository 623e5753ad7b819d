// Process-wide settings; the configuration reader changes them at start-up.
#include "settings.h"

int ZELM_DEVELOPER = 0;
int32_t MAX_TAPE_SIZE = 0x10000000;
int optionRuntimeChecks = 0;
