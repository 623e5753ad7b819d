// Fuzz target of the model reader's scene formats: Collada, X3D, glTF as JSON and as one binary
// file with its buffer.
#include "model_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const extensions[] = {"dae", "x3d", "gltf", "glb"};
  fuzz::readModel(extensions, data, size);
  return 0;
}
