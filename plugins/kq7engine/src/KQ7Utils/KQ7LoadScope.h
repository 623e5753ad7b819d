// Who loads a file while the engine reads it: the native running (each native's engine call names
// itself), else the engine's frame, whose materials load their textures as they are first drawn.
// A refused file's line names it. Called by the natives' engine call and the resource checks.
#pragma once

#include <string>

namespace KQ7 {

class SLoadScope {
 public:
  // Names `native` until the scope ends; scopes nest, the innermost names.
  explicit SLoadScope(const char* native);
  ~SLoadScope();
  SLoadScope(const SLoadScope&) = delete;
  SLoadScope& operator=(const SLoadScope&) = delete;

  static const char* Current();
  // "<native> : refused, <file>: <reason>" at level 2.
  static void LogRefusal(const std::string& file, const std::string& reason);

 private:
  const char* saved;
};

}  // namespace KQ7
