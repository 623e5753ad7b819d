// Bounded reading of the binary model formats for their checks (KQ7::ALModelBytes): numbers of
// either byte order taken from a span of bytes, never past its end.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace KQ7 {

class ALModelBytes {
 public:
  explicit ALModelBytes(std::string_view bytes, bool bigEndian = false) : mBytes(bytes), mBig(bigEndian) {}

  size_t at() const { return mAt; }
  size_t left() const { return mBytes.size() - mAt; }
  // False, moving nothing, when fewer than `count` bytes are left.
  bool skip(uint64_t count) {
    if (count > left()) return false;
    mAt += static_cast<size_t>(count);
    return true;
  }
  bool bytes(uint64_t count, std::string_view& out) {
    if (count > left()) return false;
    out = mBytes.substr(mAt, static_cast<size_t>(count));
    mAt += static_cast<size_t>(count);
    return true;
  }
  // An unsigned number of `size` bytes (1, 2, 4 or 8).
  bool unsignedOf(unsigned int size, uint64_t& value) {
    if (size > left()) return false;
    value = 0;
    for (unsigned int i = 0; i < size; i++) {
      const uint64_t byte = static_cast<unsigned char>(mBytes[mAt + (mBig ? i : size - 1 - i)]);
      value = value << 8 | byte;
    }
    mAt += size;
    return true;
  }
  // A signed number of `size` bytes.
  bool signedOf(unsigned int size, int64_t& value) {
    uint64_t bits;
    if (!unsignedOf(size, bits)) return false;
    const unsigned int shift = 64 - 8 * size;
    value = static_cast<int64_t>(bits << shift) >> shift;
    return true;
  }
  bool u32(uint32_t& value) {
    uint64_t bits;
    if (!unsignedOf(4, bits)) return false;
    value = static_cast<uint32_t>(bits);
    return true;
  }
  bool f32(double& value) {
    uint32_t bits;
    if (!u32(bits)) return false;
    float number;
    memcpy(&number, &bits, sizeof number);
    value = number;
    return true;
  }
  bool f64(double& value) {
    uint64_t bits;
    if (!unsignedOf(8, bits)) return false;
    memcpy(&value, &bits, sizeof value);
    return true;
  }

 private:
  std::string_view mBytes;
  bool mBig;
  size_t mAt = 0;
};

}  // namespace KQ7
