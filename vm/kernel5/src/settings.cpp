// Process-wide settings; the configuration reader changes them at start-up.
#include "settings.h"

int ZELM_DEVELOPER = 0;
int32_t MAX_TAPE_SIZE = 0x10000000;

// The maximum is counted in four-byte words: a quarter of it in bytes is the word count.
int64_t SCquarterOfMemoryMax() { return static_cast<int64_t>(MAX_TAPE_SIZE); }
int bStandAlone = 0;
int32_t STDPORT = 1200;
int optionRuntimeChecks = 0;
unsigned char ZelmBackgroundTask = 0;
char HTTPproxy[256];
char hardware3d[128];
char scriptname[1024];
