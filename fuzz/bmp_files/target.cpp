// Fuzz target of the BMP reader: the input as a file loaded by _LDbitmap and _LDbitmap8, and the
// window icon's header check on it; a load gives NIL or a bitmap that holds together.
#include "bitmap.h"
#include "bitmap_natives.h"
#include "lib2d_images.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::loadFile(GRLoadBitmap, data, size);
  fuzz::loadFile(GRLoadBitmap8, data, size);
  BMPheaderBelieved("_SETwindowIcon", fuzz::inputFile(data, size).c_str());
  return 0;
}
