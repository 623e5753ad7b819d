// The table of the formats the importer reads (see ALModelFormats.h). Assimp reads many more; the
// others are left out because their readers cannot be kept from crashing, hanging or exhausting
// memory on a hostile file by any check made before them.
#include "ALModelFormats.h"

#include <assimp/BaseImporter.h>
#include <assimp/Importer.hpp>
#include <assimp/importerdesc.h>

#include <cstring>
#include <filesystem>

#include "ALModelChecks.h"
#include "ALModelText.h"

namespace KQ7 {

const std::vector<ALModelFormat>& ALModelFormats::all() {
  static const std::vector<ALModelFormat> formats = {
      {"OBJ", "obj", "Wavefront Object Importer", ALModelChecks::obj, ALModelChecks::mtl},
      {"PLY", "ply", "Stanford Polygon Library (PLY) Importer", ALModelChecks::ply, nullptr},
      {"STL", "stl", "Stereolithography (STL) Importer", ALModelChecks::stl, nullptr},
      {"OFF", "off", "OFF Importer", ALModelChecks::off, nullptr},
      {"NFF", "nff", "Neutral File Format Importer", ALModelChecks::nff, nullptr},
      {"Collada", "dae", "Collada Importer", ALModelChecks::collada, nullptr},
      {"X3D", "x3d", "Extensible 3D(X3D) Importer", ALModelChecks::x3d, nullptr},
      {"glTF", "gltf", "glTF2 Importer", ALModelChecks::gltf, nullptr},
      {"glTF binary", "glb", "glTF2 Importer", ALModelChecks::glb, nullptr},
      {"ASE", "ase", "ASE Importer", ALModelChecks::ase, nullptr},
      {"X", "x", "Direct3D XFile Importer", ALModelChecks::x, nullptr},
      {"AC3D", "ac ac3d", "AC3D Importer", ALModelChecks::ac3d, nullptr},
      {"MD5 mesh", "md5mesh", "Doom 3 / MD5 Mesh Importer", ALModelChecks::md5mesh, ALModelChecks::md5references},
      {"MD5 animation", "md5anim", "Doom 3 / MD5 Mesh Importer", ALModelChecks::md5anim, nullptr},
      {"BVH", "bvh", "BVH Importer (MoCap)", ALModelChecks::bvh, nullptr},
      {"FBX", "fbx", "Autodesk FBX Importer", ALModelChecks::fbx, nullptr},
      {"3D Studio", "3ds", "Discreet 3DS Importer", ALModelChecks::threeDs, nullptr},
  };
  return formats;
}

const ALModelFormat* ALModelFormats::forPath(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  if (extension.size() < 2) return nullptr;
  extension.erase(0, 1);
  for (const ALModelFormat& format : all()) {
    std::string_view names = format.extensions, name;
    while (ALModelText::nextWord(names, name))
      if (ALModelText::sameWord(name, extension)) return &format;
  }
  return nullptr;
}

void ALModelFormats::keepOnly(Assimp::Importer& importer, const ALModelFormat& format) {
  for (size_t i = importer.GetImporterCount(); i-- > 0;) {
    Assimp::BaseImporter* reader = importer.GetImporter(i);
    if (!reader || strcmp(reader->GetInfo()->mName, format.reader) == 0) continue;
    // The importer forgets a reader it unregisters without deleting it.
    if (importer.UnregisterLoader(reader) == aiReturn_SUCCESS) delete reader;
  }
}

}  // namespace KQ7
