// Our own pass over a .skeleton file before OGRE's serializer reads it: bones are created and
// parented by the handles the file gives, and tracks find their bones by handle, all unchecked.
// The check walks the file as the serializer will and refuses handles out of range, gaps in the
// bones, bones parented twice or in a cycle, and animations whose tracks or base key frames name
// what the file lacks. Called by the engine's resource stream check; needs nothing of OGRE.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace KQ7 {

class SSkeletonFileCheck {
 public:
  // `stop`, when given, is asked now and then whether the check must end (the machine is closing).
  SSkeletonFileCheck(const uint8_t* data, size_t size, bool (*stop)() = nullptr);
  bool Passes() const { return reason.empty(); }
  const std::string& Reason() const { return reason; }

 private:
  std::string reason;
};

}  // namespace KQ7
