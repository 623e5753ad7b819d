// Fuzz target of the model reader's other formats: NFF, ASE, DirectX text, AC3D, MD5 meshes and
// animations, BVH, FBX in binary and text, 3D Studio.
#include "model_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const extensions[] = {"nff", "ase", "x", "ac", "md5mesh", "md5anim", "bvh", "fbx", "3ds"};
  fuzz::readModel(extensions, data, size);
  return 0;
}
