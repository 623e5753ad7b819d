// Fuzz target of the frame codec's decoder: the input as the stream of _JDecomp, which gives NIL or
// a picture of whole padded rows of at most imagemaxpixels pixels.
#include "image_files.h"
#include "lib2d_images.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Mmachine* m = fuzz::bootWith({"vuviz2a24"});
  fuzz::pushBytes(m, data, size);
  for (int i = 0; i < 3; i++) fuzz::pushWord(m, ITOO(0));
  int32_t picture = fuzz::callNative(m, _JDecomp, 4, "_JDecomp");
  if (picture != NIL) {
    int32_t length = MMsizestr(m, OTOP(picture));
    fuzz::check(length > 0 && length % 4 == 0, "whole padded rows");
    fuzz::check(int64_t(length) <= zelm::imageMaxPixels() * 4, "within imagemaxpixels");
  }
  return 0;
}
