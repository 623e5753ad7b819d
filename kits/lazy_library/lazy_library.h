// Functions of a shared library taken from it at their first call rather than bound at the program's
// start: a library, and the ones it needs, that a run never calls then cost that run nothing (their
// symbol lookups were most of the dynamic loader's work at every start). Used by the layers over
// libcurl, libzip, espeak-ng, libsoxr and OpenCV's modules, which define the library's functions under
// its own names with its own declarations.
#pragma once

#include <dlfcn.h>

#include <cstdio>

// The function `name` of the library of that file name, or null when either is missing; a missing
// one is said on the standard error, once for each function looked up.
inline void* lazyLibrarySymbol(const char* soname, const char* name) {
  void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  void* function = handle ? dlsym(handle, name) : nullptr;
  if (!function) {
    const char* why = dlerror();
    std::fprintf(stderr, "zelmvm: %s of %s cannot be loaded: %s\n", name, soname, why ? why : "not found");
  }
  return function;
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
