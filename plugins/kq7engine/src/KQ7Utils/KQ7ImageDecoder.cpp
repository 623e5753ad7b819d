// The engine's stb_image and its decoding (see KQ7ImageDecoder.h). OGRE's own image codec keeps its
// copy of stb_image hidden, so nothing clashes; this one decodes as that codec did (iPhone PNGs
// turned to RGB, premultiplied alpha undone).
#include "KQ7ImageDecoder.h"

#include <climits>
#include <cstdlib>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_NO_STDIO
#include <stb_image.h>

namespace KQ7 {

namespace {

bool fitsStb(size_t size) { return size > 0 && size <= static_cast<size_t>(INT_MAX); }

void configure() {
  static const bool done = [] {
    stbi_convert_iphone_png_to_rgb(1);
    stbi_set_unpremultiply_on_load(1);
    return true;
  }();
  (void)done;
}

}  // namespace

bool SImageDecoder::Info(const uint8_t* data, size_t size, int& width, int& height, int& channels) {
  return fitsStb(size) && stbi_info_from_memory(data, static_cast<int>(size), &width, &height, &channels) != 0;
}

bool SImageDecoder::Decode(const uint8_t* data, size_t size, bool grey16, SDecodedImage& out) {
  if (!fitsStb(size)) return false;
  configure();
  const int length = static_cast<int>(size);
  int width = 0, height = 0, channels = 0;
  void* pixels = nullptr;
  const bool wide = grey16 && stbi_is_16_bit_from_memory(data, length);
  if (wide) {
    pixels = stbi_load_16_from_memory(data, length, &width, &height, &channels, 1);
    channels = 1;
  } else {
    pixels = stbi_load_from_memory(data, length, &width, &height, &channels, 0);
  }
  if (!pixels) return false;
  out.pixels = std::unique_ptr<uint8_t, void (*)(void*)>(static_cast<uint8_t*>(pixels), stbi_image_free);
  out.width = width;
  out.height = height;
  out.channels = channels;
  out.wide = wide;
  if (channels < 1 || channels > 4) return false;
  // PNM stores its samples big-endian; this stb_image (2.27) hands them over unswapped.
  if (wide && data[0] == 'P') {
    auto* sample = reinterpret_cast<uint16_t*>(out.pixels.get());
    for (size_t i = 0, n = size_t(width) * size_t(height); i < n; i++) {
      sample[i] = static_cast<uint16_t>((sample[i] >> 8) | (sample[i] << 8));
    }
  }
  return true;
}

}  // namespace KQ7
