// Process-wide settings of the machine, with their values before any configuration is read.
#pragma once

#include <cstdint>

extern int32_t MAX_TAPE_SIZE;  // words the tape may grow to
extern int ZELM_DEVELOPER;     // developer mode: larger records, balance checks, names in messages
extern int optionRuntimeChecks;        // the compiler adds run-time checks
