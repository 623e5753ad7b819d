// Fuzz target of the PNG reader: the input as a file loaded by _LDalphaBitmap, which gives NIL or
// an alpha bitmap whose two layers hold together.
#include "alpha_bitmap.h"
#include "lib2d_images.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::loadFile(_LDalphaBitmap, data, size, true);
  return 0;
}
