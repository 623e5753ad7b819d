// The engine's stb_image and its decoding (see KQ7ImageDecoder.h). OGRE's own image codec keeps its
// copy of stb_image hidden, so nothing clashes; this one decodes as that codec did (iPhone PNGs
// turned to RGB, premultiplied alpha undone).
#include "KQ7ImageDecoder.h"

#include "KQ7ImageHeader.h"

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

// A picture of 16-bit samples as 16-bit grey, in place: the brightness of colours as stb_image
// weighs it, the first sample of grey and alpha. PNM stores its samples big-endian, which this
// stb_image hands over unswapped.
void greyOf16(bool bigEndian, SDecodedImage& image) {
  auto* samples = reinterpret_cast<uint16_t*>(image.pixels.get());
  const size_t count = size_t(image.width) * size_t(image.height);
  const int channels = image.channels;
  for (size_t i = 0; i < count; i++) {
    uint32_t value[4] = {0, 0, 0, 0};
    for (int c = 0; c < channels; c++) {
      const uint16_t sample = samples[i * channels + c];
      value[c] = bigEndian ? uint16_t((sample >> 8) | (sample << 8)) : sample;
    }
    samples[i] = static_cast<uint16_t>(channels >= 3 ? (value[0] * 77 + value[1] * 150 + value[2] * 29) >> 8 : value[0]);
  }
  image.channels = 1;
}

}  // namespace

bool SImageDecoder::Info(const uint8_t* data, size_t size, int& width, int& height, int& channels) {
  // stb_image's reading of a header builds the tables a JPEG file holds before its frame: only a
  // header that passed ours reaches it.
  SImageHeader header;
  return fitsStb(size) && header.Read(data, size, "png") &&
         stbi_info_from_memory(data, static_cast<int>(size), &width, &height, &channels) != 0;
}

bool SImageDecoder::Decode(const uint8_t* data, size_t size, bool grey16, SDecodedImage& out) {
  SImageHeader header;
  if (!fitsStb(size) || !header.Read(data, size, "png")) return false;
  configure();
  const int length = static_cast<int>(size);
  int width = 0, height = 0, channels = 0;
  void* pixels = nullptr;
  const bool wide = grey16 && stbi_is_16_bit_from_memory(data, length);
  // 16-bit samples come as the file holds them: this stb_image (2.27) turns a 16-bit PNM of colours
  // into grey with its 8-bit conversion, half the buffer it then hands over.
  pixels = wide ? static_cast<void*>(stbi_load_16_from_memory(data, length, &width, &height, &channels, 0))
                : static_cast<void*>(stbi_load_from_memory(data, length, &width, &height, &channels, 0));
  if (!pixels) return false;
  out.pixels = std::unique_ptr<uint8_t, void (*)(void*)>(static_cast<uint8_t*>(pixels), stbi_image_free);
  out.width = width;
  out.height = height;
  out.channels = channels;
  out.wide = wide;
  if (channels < 1 || channels > 4) return false;
  if (wide) greyOf16(data[0] == 'P', out);
  return true;
}

}  // namespace KQ7
