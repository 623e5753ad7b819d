// Process-wide settings of the machine, with their values before any configuration is read.
#pragma once

#include <cstdint>

extern int32_t MAX_TAPE_SIZE;  // words the tape may grow to
// A quarter of the tape's maximum in bytes: what the budgets of peers and plugins hold by default.
int64_t SCquarterOfMemoryMax();
extern int ZELM_DEVELOPER;     // developer mode: larger records, balance checks, names in messages

extern int bStandAlone;                // settings files beside the executable; "./" log dir from execpath
extern int32_t STDPORT;                // the machine's port, handed to the boot script
extern int optionRuntimeChecks;        // the compiler adds run-time checks
extern unsigned char ZelmBackgroundTask;  // the program runs as a background task
extern char HTTPproxy[256];            // the HTTP client's proxy
extern char hardware3d[128];           // the 3D hardware text handed to the engine
extern char scriptname[1024];          // the script the machine runs; empty for the supervisor
