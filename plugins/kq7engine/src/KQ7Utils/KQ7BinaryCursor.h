// A reading position over the bytes of one of OGRE's binary files (.mesh, .skeleton), read the
// way OGRE's serializers read them: little-endian unless the header says otherwise, strings up to a
// line feed, chunks of a 16-bit id and a 32-bit length. Used by the mesh and skeleton file checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace KQ7 {

class SBinaryCursor {
 public:
  // The size of a chunk's header: its id and its length.
  static constexpr size_t CHUNK_HEADER = 6;

  SBinaryCursor(const uint8_t* data, size_t size) : data(data), size(size) {}

  void SetSwapped(bool value) { swapped = value; }
  bool Swapped() const { return swapped; }
  bool AtEnd() const { return at >= size; }
  size_t Position() const { return at; }
  size_t Left() const { return size - at; }
  size_t Size() const { return size; }

  // Each read fails, and moves nothing, when the file ends before the value does.
  bool Skip(uint64_t count) {
    if (count > Left()) return false;
    at += static_cast<size_t>(count);
    return true;
  }
  void Back(size_t count) { at -= count; }
  bool U16(uint16_t& value) {
    if (Left() < 2) return false;
    value = swapped ? static_cast<uint16_t>(data[at] << 8 | data[at + 1])
                    : static_cast<uint16_t>(data[at + 1] << 8 | data[at]);
    at += 2;
    return true;
  }
  bool U32(uint32_t& value) {
    if (Left() < 4) return false;
    const uint8_t* p = data + at;
    value = swapped ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                    : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    at += 4;
    return true;
  }
  bool F32(float& value) {
    uint32_t bits = 0;
    if (!U32(bits)) return false;
    std::memcpy(&value, &bits, sizeof value);
    return true;
  }
  // OGRE reads a bool as one byte into a C++ bool: any byte but 0 and 1 is no bool.
  bool Bool(bool& value, bool& valid) {
    if (Left() < 1) return false;
    valid = data[at] <= 1;
    value = data[at] == 1;
    at++;
    return true;
  }
  // A string runs to its line feed, which ends it; false when no line feed comes before the end.
  bool Line(std::string& value) {
    const void* end = std::memchr(data + at, '\n', Left());
    if (!end) return false;
    const size_t length = static_cast<const uint8_t*>(end) - (data + at);
    value.assign(reinterpret_cast<const char*>(data + at), length);
    at += length + 1;
    return true;
  }

 private:
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool swapped = false;
};

}  // namespace KQ7
