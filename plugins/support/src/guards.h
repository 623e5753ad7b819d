// Boundaries that no C++ exception crosses: natives (the script boundary) and the callbacks that C
// libraries call (libcurl, SQLite, libharu, eSpeak, vorbisfile, libjpeg, libpng), whose frames an
// exception must never unwind.
#pragma once

#include <exception>
#include <new>

#include "plugin_kernel.h"

namespace zelm {

// Logs an exception caught at a boundary, at level 16.
void logCaught(const char* where, const char* what);

// A failed native's answer: the stack goes back to where it stood at the native's entry (`entry`,
// its `arity` arguments on top), and the arguments are replaced by NIL.
inline int answerNil(Mmachine* m, int32_t entry, int arity) {
  ww->MMsetPP(m, entry);
  if (arity == 0) return ww->MMpush(m, NIL);
  ww->MMsetPP(m, entry + arity - 1);
  ww->MMset(m, 0, NIL);
  return 0;
}

// Runs a native's body. An exception it throws is logged with the native's name and the native
// answers NIL: the stack goes back to the native's `arity` arguments, which are replaced by NIL.
template <typename Body>
int runGuarded(Mmachine* m, const char* name, int arity, Body&& body) noexcept {
  int32_t entry = ww->MMgetPP(m);
  try {
    return body();
  } catch (const std::bad_alloc&) {
    logCaught(name, "out of memory");
  } catch (const std::exception& e) {
    logCaught(name, e.what());
  } catch (...) {
    logCaught(name, "unknown exception");
  }
  return answerNil(m, entry, arity);
}

// Runs the body of a callback that a C library calls; an exception is logged with the library's
// name and the callback answers `failure`, the value by which that library learns it failed.
template <typename Result, typename Body>
Result guardCallback(const char* library, Result failure, Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    logCaught(library, "out of memory");
  } catch (const std::exception& e) {
    logCaught(library, e.what());
  } catch (...) {
    logCaught(library, "unknown exception");
  }
  return failure;
}

}  // namespace zelm
