// Fuzz target of a terrain's height image: our header check, then stb_image's decoding of what
// passes it as the engine decodes a height map (16-bit grey kept), within 4 Mpixels and the file's
// bytes; a decoded picture has the size the header read.
#include "KQ7ImageDecoder.h"
#include "KQ7ImageHeader.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr uint64_t MOST_PIXELS = 4 << 20;
  KQ7::SImageHeader header;
  // The type the codec is named by matters only to OGRE's own formats; a height map is stb_image's.
  if (!header.Read(data, size, "png") || header.Pixels() > MOST_PIXELS || header.minimumBytes > size) return 0;
  int width = 0, height = 0, channels = 0;
  if (!KQ7::SImageDecoder::Info(data, size, width, height, channels) || uint64_t(width) != header.width ||
      uint64_t(height) != header.height) {
    return 0;
  }
  KQ7::SDecodedImage image;
  if (KQ7::SImageDecoder::Decode(data, size, true, image)) {
    fuzz::check(uint64_t(image.width) == header.width && uint64_t(image.height) == header.height,
                "the decoded picture is not of the size its header read");
  }
  return 0;
}
