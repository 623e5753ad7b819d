// The lookups shared by the layers over OpenCV's modules that are opened at their first call: the
// function of that mangled name, an object made by the library's own constructor, and the exception
// OpenCV itself would throw when a function is missing. Called by opencv_video_library.cpp,
// opencv_objdetect_library.cpp and the toolkit's image-file and capture layer.
#pragma once

#include <opencv2/core.hpp>

#include <new>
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

// A T built in memory of its size by the constructor of that mangled name (looked up once for each
// class), or null when the library cannot be loaded. The library's constructor installs the object's
// virtual table, if it has one, so that virtual calls reach the library; the caller destroys it
// through the library's destructor, virtual or looked up the same way.
template <typename T>
T* constructInLibrary(const char* soname, const char* constructor) {
  static const auto construct = openCvFunction<void(T*)>(soname, constructor);
  if (!construct) return nullptr;
  void* memory = ::operator new(sizeof(T));
  try {
    construct(static_cast<T*>(memory));
  } catch (...) {
    ::operator delete(memory);
    throw;
  }
  return static_cast<T*>(memory);
}
