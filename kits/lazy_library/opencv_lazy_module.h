// The lookup shared by the layers over OpenCV's modules that are opened at their first call: the
// function of that mangled name, and the exception OpenCV itself would throw when it is missing.
// Called by opencv_video_library.cpp and opencv_objdetect_library.cpp.
#pragma once

#include <opencv2/core.hpp>

#include <string>

#include "kits/lazy_library/lazy_library.h"

template <typename Function>
Function* openCvFunction(const char* soname, const char* mangled) {
  return reinterpret_cast<Function*>(lazyLibrarySymbol(soname, mangled));
}

// Thrown in place of the call: every caller already handles OpenCV's failures.
[[noreturn]] inline void throwMissingOpenCvModule(const char* soname, const char* function) {
  throw cv::Exception(cv::Error::StsNotImplemented, std::string(soname) + " cannot be loaded", function, __FILE__,
                      __LINE__);
}
