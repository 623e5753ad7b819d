// What the fuzz targets of the model reader share: the input's first byte picks one of the
// target's formats (and smooth or plain normals), the rest is a file of that format in a folder of
// its own, read through the importer's checked road with the loader's steps under small bounds.
// Whatever Assimp then holds must pass the structure check again. Included by the models_*
// targets' target.cpp.
#pragma once

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <sanitizer/lsan_interface.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ALModelCheck.h"
#include "ALModelLimits.h"
#include "ALModelReader.h"
#include "fuzz_support.h"

namespace fuzz {

// The steps every read asks for, with smooth normals or plain ones as the loader picks them.
constexpr unsigned int MODEL_STEPS = aiProcess_CalcTangentSpace | aiProcess_Triangulate | aiProcess_LimitBoneWeights |
                                     aiProcess_ImproveCacheLocality | aiProcess_RemoveRedundantMaterials |
                                     aiProcess_SortByPType | aiProcess_FindDegenerates | aiProcess_FindInvalidData |
                                     aiProcess_FindInstances | aiProcess_GlobalScale | aiProcess_GenUVCoords |
                                     aiProcess_TransformUVCoords;

template <size_t N>
void readModel(const char* const (&extensions)[N], const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    char name[] = "/tmp/zelm-fuzz-models-XXXXXX";
    check(mkdtemp(name) != nullptr, "temporary folder");
    static std::string kept = name;
    atexit([] { std::filesystem::remove_all(kept); });
    return std::string(name);
  }();
  if (size == 0) return;
  const std::string path = folder + "/model." + extensions[data[0] % N];
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  KQ7::ALModelLimits limits;
  limits.maxDepth = 64;
  limits.maxBytes = uint64_t(64) << 20;
  Assimp::Importer importer;
  const unsigned int steps = MODEL_STEPS | ((data[0] / N) % 2 ? aiProcess_GenSmoothNormals | aiProcess_RemoveComponent
                                                               : aiProcess_GenNormals);
  KQ7::ALModelReader reader(importer, limits, {}, nullptr);
  // Assimp's readers leak a few objects on some of the files they reject (what they made before
  // their exception); those are theirs, so leaks are not counted while the read runs. Crashes,
  // hangs and allocations past the bounds still end the run.
  __lsan_disable();
  const aiScene* scene = reader.read(path, steps);
  __lsan_enable();
  std::string reason;
  if (scene) {
    check(KQ7::ALModelCheck::isTree(scene, limits.maxDepth, reason), "a tree within the depth");
    check(KQ7::ALModelCheck::isSound(scene), "a sound scene");
  } else {
    check(!reader.reason().empty(), "a reason for the failure");
  }
  std::filesystem::remove(path);
}

}  // namespace fuzz
