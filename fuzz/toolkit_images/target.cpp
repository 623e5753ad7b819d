// Fuzz target of the toolkit's image loading: the input as a file read by _BTLOADbitmap (OpenCV's
// decoders into a bitmap of the 2D plugin), which gives NIL or a bitmap that holds together.
#include "image_natives.h"
#include "lib2d_images.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Mmachine* m = fuzz::bootWith({"vuviz2a24", "zerirezaredad"});
  const std::string& path = fuzz::inputFile(data, size);
  int32_t name = fuzz::stringValue(m, reinterpret_cast<const uint8_t*>(path.data()), path.size());
  int32_t result = fuzz::callNative(m, BTLOADbitmap, {fuzz::CHANNEL, name}, "_BTLOADbitmap");
  if (result != NIL) fuzz::checkBitmap(m, result);
  fuzz::closeChannel(m);
  return 0;
}
