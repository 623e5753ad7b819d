// Fuzz target of the model reader's mesh formats: OBJ (with its material library when it names
// one of the corpus's), PLY in text and binary, STL in text and binary, OFF.
#include "model_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const extensions[] = {"obj", "ply", "stl", "off"};
  fuzz::readModel(extensions, data, size);
  return 0;
}
