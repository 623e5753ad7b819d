// Temporary folders and environment variables for file-based tests.
#include "testsupport/temp_folder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

TempFolder::TempFolder() {
  char pattern[] = "/tmp/zelmtest-XXXXXX";
  // mkdtemp fills in the X's in place, so the pattern must be a writable array. On failure path_
  // stays empty, which the destructor takes as nothing to remove.
  const char* made = mkdtemp(pattern);
  path_ = made ? made : "";
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // The error_code overload reports a failed removal through ec, so no filesystem error is thrown
  // out of the destructor.
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

std::string TempFolder::at(const std::string& relative) const { return path_ + "/" + relative; }

void TempFolder::write(const std::string& relative, const std::string& content) const {
  std::filesystem::path file(at(relative));
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  const char* old = getenv(name);
  wasSet_ = old != nullptr;
  // Copied at once, because the setenv or unsetenv below may invalidate the pointer from getenv.
  if (old) saved_ = old;
  if (value) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

ScopedEnv::~ScopedEnv() {
  if (wasSet_) {
    setenv(name_.c_str(), saved_.c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}
