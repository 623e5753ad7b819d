// Functions of a shared library taken from it at their first call rather than bound at the program's
// start: a library, and the ones it needs, that a run never calls then cost that run nothing (their
// symbol lookups were most of the dynamic loader's work at every start). Used by the layers over
// libcurl, libzip, espeak-ng and libsoxr, which define the library's functions under its own names
// with its own declarations.
#pragma once

#include <dlfcn.h>

// The function `name` of the library of that file name, or null when either is missing.
inline void* lazyLibrarySymbol(const char* soname, const char* name) {
  void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  return handle ? dlsym(handle, name) : nullptr;
}

// Defines `name` as the library's function, found once; without it the call answers `failed`, as a
// failed call of the library does.
#define LAZY_FORWARD(soname, result, name, params, args, failed)                                \
  result name params {                                                                          \
    static const auto f = reinterpret_cast<result(*) params>(lazyLibrarySymbol(soname, #name)); \
    return f ? f args : failed;                                                                 \
  }
#define LAZY_FORWARD_VOID(soname, name, params, args)                                         \
  void name params {                                                                          \
    static const auto f = reinterpret_cast<void(*) params>(lazyLibrarySymbol(soname, #name)); \
    if (f) f args;                                                                            \
  }
