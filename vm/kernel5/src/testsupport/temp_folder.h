// A fresh folder under /tmp for tests that work on real files, removed with its content afterwards;
// and a scoped setting of an environment variable.
#pragma once

#include <string>

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::string& path() const { return path_; }
  // path() + "/" + relative
  std::string at(const std::string& relative) const;
  // Writes `content` to the relative name, creating its directories.
  void write(const std::string& relative, const std::string& content) const;

 private:
  std::string path_;
};

class ScopedEnv {
 public:
  // A null value unsets the variable while the object lives.
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();

 private:
  std::string name_;
  std::string saved_;
  bool wasSet_;
};
