// Sizes of the records and frames that developer mode enlarges; the service sets them once at start
// from the configuration, before the machine is built. Read by the environments, loaders,
// compiler and interpreter.
#pragma once

#include <cstdint>

extern int32_t SIZEVAR;    // variable records
extern int32_t SIZEPAK;    // package records
extern int32_t SIZEPROG;   // function records
extern int32_t FRAMESIZE;  // call frame records
extern int32_t PKGNAM;     // declaration name, relative to the compile context
extern int32_t PKGNOD;     // function type graph, relative to the compile context

// Sets every size above from ZELM_DEVELOPER.
void MMsetRecordSizes();
