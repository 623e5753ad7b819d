// Our own pass over a .mesh file before OGRE's serializer reads it: the serializer believes every
// count, index, handle and bound the file declares, and ends the program on the first that lies.
// The check walks the file exactly as the serializer of its version will, and refuses it on the
// first thing the serializer or what comes after it (entities, animations, shadows) cannot stand.
// Called by the engine's resource stream check; needs nothing of OGRE.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace KQ7 {

class SMeshFileCheck {
 public:
  // `stop`, when given, is asked now and then whether the check must end (the machine is closing).
  SMeshFileCheck(const uint8_t* data, size_t size, bool (*stop)() = nullptr);
  bool Passes() const { return reason.empty(); }
  // Why the file is refused, or empty.
  const std::string& Reason() const { return reason; }
  // The largest bone index the file's vertices are assigned to, -1 for none: the skeleton the mesh
  // gets must have more bones than that.
  int LargestBoneIndex() const { return largestBone; }

 private:
  std::string reason;
  int largestBone = -1;
};

}  // namespace KQ7
