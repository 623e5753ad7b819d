// Manual meshes the engine builds for itself (KQ7::SBaseMeshsTools), such as the bone marker.
#pragma once

#include "KQ7Prerequisites.h"

#include <string>

namespace KQ7 {

class SBaseMeshsTools {
 public:
  // A loaded manual mesh with one sub-mesh, bounds from (-a/2, 0, -a/2) to (a/2, c, a/2) and the
  // matching bounding radius. Its octahedron's vertices arrive with the engine's mesh tools.
  static Ogre::MeshPtr CreateOctahedron(const std::string& name, float a, float b, float c, const std::string& group);
};

}  // namespace KQ7
