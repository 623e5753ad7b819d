// The guards that keep exceptions (OpenCV's cv::Exception, std::length_error, std::bad_alloc and any
// other) inside this plugin: every native, destroy callback, event handler and entry point runs its
// work through one of them.
#pragma once

#include <exception>

#include "guards.h"
#include "plugin_kernel.h"

namespace bt {

// Runs `body`; an exception it throws is handed by its text to `caught`, whose answer is returned.
template <typename Body, typename Caught>
auto catching(Body&& body, Caught&& caught) noexcept -> decltype(body()) {
  try {
    return body();
  } catch (const std::exception& e) {
    return caught(e.what());
  } catch (...) {
    return caught("unknown exception");
  }
}

// The line of an exception stopped in `where`, at level 16.
inline void logStopped(const char* where, const char* what) { ww->MMechostr(16, "%s error %s\n", where, what); }

// A native of `arity` arguments that answers NIL when its body throws.
template <typename Body>
int guardNative(Mmachine* m, const char* name, int arity, Body&& body) noexcept {
  int32_t entry = ww->MMgetPP(m);
  return catching(body, [&](const char* what) {
    logStopped(name, what);
    return zelm::answerNil(m, entry, arity);
  });
}

// A callback or entry point: an exception is logged with `where` and the call answers `failure`.
template <typename Result, typename Body>
Result guardCall(const char* where, Result failure, Body&& body) noexcept {
  return catching(body, [&](const char* what) {
    logStopped(where, what);
    return failure;
  });
}

}  // namespace bt
