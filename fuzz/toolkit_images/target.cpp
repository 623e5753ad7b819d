// Fuzz target of the toolkit's image loading: the input as a file read by _BTLOADbitmap (OpenCV's
// decoders into a new bitmap of the 2D plugin), which gives NIL or a bitmap that holds together,
// and then as a string decoded by _BTUnCompBitmap into that bitmap.
#include "image_natives.h"
#include "lib2d_images.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Mmachine* m = fuzz::bootWith({"vuviz2a24", "zerirezaredad"});
  const std::string& path = fuzz::inputFile(data, size);
  fuzz::pushWord(m, fuzz::CHANNEL);
  fuzz::pushBytes(m, path.data(), path.size());
  int32_t bitmap = fuzz::callNative(m, BTLOADbitmap, 2, "_BTLOADbitmap");
  if (bitmap != NIL) {
    fuzz::checkBitmap(m, bitmap);
    fuzz::pushWord(m, bitmap);
    fuzz::pushBytes(m, data, size);
    fuzz::pushWord(m, MMget(m, 1));
    int32_t decoded = fuzz::callNative(m, BTUnCompBitmap, 2, "_BTUnCompBitmap");
    fuzz::check(decoded == NIL || decoded == MMget(m, 0), "the bitmap or NIL");
    fuzz::checkBitmap(m, MMpull(m));
  }
  fuzz::closeChannel(m);
  return 0;
}
