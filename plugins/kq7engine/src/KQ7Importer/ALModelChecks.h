// Our check of each model format before Assimp's reader sees the file (KQ7::ALModelChecks): the
// file's structure, the counts and sizes it declares against what it holds, indices in range,
// nesting against modelmaxdepth, and what the reading will take charged against modelmaxbytes.
// Each answers false with the file's reason set; the format table names them. One file per format
// (ALCheck<format>.cpp).
#pragma once

namespace KQ7 {

class ALModelFile;

struct ALModelChecks {
  static bool obj(ALModelFile& file);
  static bool mtl(ALModelFile& file);
  static bool ply(ALModelFile& file);
  static bool stl(ALModelFile& file);
  static bool off(ALModelFile& file);
  static bool nff(ALModelFile& file);
  static bool collada(ALModelFile& file);
  static bool x3d(ALModelFile& file);
  static bool gltf(ALModelFile& file);
  static bool glb(ALModelFile& file);
  static bool ase(ALModelFile& file);
  static bool x(ALModelFile& file);
  static bool ac3d(ALModelFile& file);
  static bool md5mesh(ALModelFile& file);
  static bool md5anim(ALModelFile& file);
  static bool bvh(ALModelFile& file);
  static bool fbx(ALModelFile& file);
  static bool threeDs(ALModelFile& file);
  // The animation an MD5 mesh's reader opens beside it.
  static bool md5references(ALModelFile& file);
};

// What the readers make, in bytes, for the estimates the checks charge: a vertex in Assimp's
// unshared form with the copies its reader and the later steps hold, a face's index, a node or
// bone (with its 1 KB name), a key of an animation.
constexpr unsigned int VERTEX_BYTES = 160;
constexpr unsigned int INDEX_BYTES = 16;
constexpr unsigned int NODE_BYTES = 1280;
constexpr unsigned int KEY_BYTES = 48;
// A polygon is cut into triangles in time that grows with the square of its corners.
constexpr unsigned int MAX_POLYGON_CORNERS = 1024;

}  // namespace KQ7
