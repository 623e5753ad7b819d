// Fuzz target of the TGA reader: the input as a file loaded by _LDtga, which gives NIL or a bitmap
// that holds together.
#include "image_files.h"
#include "lib2d_images.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::loadFile(_LDtga, data, size);
  return 0;
}
