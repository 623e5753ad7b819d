// The compile context: stack slots that both compiler passes and the type reader address relative
// to one context index (the environment slot's index plus one). The declaration name and the
// function type lie at PKGNAM and PKGNOD (record_sizes.h), which developer mode moves.
#pragma once

#include <cstdint>

enum CompileContextSlot : int32_t {
  CTX_ENVIRONMENT = -1,   // packages loaded before this one; "include" replaces it
  CTX_PACKAGE_VARS = -2,  // the current package's variable list, newest first
  CTX_SECOND_PASS = -3,   // the code generator's own slot
  CTX_LABELS = -4,        // local labels: parameters, pattern names and "@"
  CTX_DEVELOPER = -5,     // developer mode only, used by the second pass
};
