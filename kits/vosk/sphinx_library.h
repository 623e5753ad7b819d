// sphinxbase's cmd_ln_init, found in the library at its first use (the library is opened at its
// first call, sphinx_library.cpp): it takes its options as variable arguments, which a forwarding
// definition cannot pass on, so the recogniser calls the library's own through this pointer.
#pragma once

#include <cmd_ln.h>

using SphinxConfigInit = cmd_ln_t* (*)(cmd_ln_t* inout, arg_t const* defn, int32 strict, ...);

// The library's cmd_ln_init, or null (said on the standard error) when sphinxbase is missing.
SphinxConfigInit sphinxConfigInit();
