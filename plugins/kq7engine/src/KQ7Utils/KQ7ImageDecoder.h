// The engine's one stb_image: reads the headers and decodes the image files of the formats it
// reads, each only once our own reading of its header (KQ7ImageHeader.h) has passed it. The texture
// codecs and the height maps call it; needs nothing of OGRE.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace KQ7 {

struct SDecodedImage {
  int width = 0, height = 0, channels = 0;
  // Two bytes a sample (16-bit grey), else one.
  bool wide = false;
  std::unique_ptr<uint8_t, void (*)(void*)> pixels{nullptr, nullptr};
  size_t Bytes() const { return size_t(width) * size_t(height) * size_t(channels) * (wide ? 2 : 1); }
};

class SImageDecoder {
 public:
  // The size and channels stb_image reads from the file's header; false for a file it cannot read
  // or whose header ours refuses.
  static bool Info(const uint8_t* data, size_t size, int& width, int& height, int& channels);
  // Decodes the file at 8 bits a sample, as many channels as it holds; with `grey16`, a file of
  // 16-bit samples (PNG, PNM) as 16-bit grey instead. False for a file that does not decode or
  // whose header ours refuses (the bounds of size are the caller's).
  static bool Decode(const uint8_t* data, size_t size, bool grey16, SDecodedImage& out);
};

}  // namespace KQ7
