// The basic types, constants and helpers of our VRPN client kit, named as VRPN's remotes expect
// them; the kit speaks VRPN's network protocol itself (VRPN is not packaged for Debian).
#pragma once

#include <sys/time.h>

#include <cstdint>

#define VRPN_CALLBACK

typedef int32_t vrpn_int32;
typedef uint32_t vrpn_uint32;
typedef double vrpn_float64;

// Handlers registered for this sensor number hear every sensor of a tracker.
constexpr vrpn_int32 vrpn_ALL_SENSORS = -1;

void vrpn_SleepMsecs(double milliseconds);

// Where the kit's few log lines go (one line a call, ending with a newline); stderr by default.
typedef void (*vrpn_LogFunction)(const char* line);
void vrpn_SetLogFunction(vrpn_LogFunction log);
