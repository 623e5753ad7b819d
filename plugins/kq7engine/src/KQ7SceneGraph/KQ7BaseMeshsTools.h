// Manual meshes the engine builds for itself (KQ7::SBaseMeshsTools): the bone marker and the
// generated shapes of the scene's shape factories.
#pragma once

#include "KQ7Prerequisites.h"

#include <string>

namespace KQ7 {

class SBaseMeshsTools {
 public:
  // Each answers a loaded manual mesh of that name in the group, with one sub-mesh and the shape's
  // bounds and bounding radius. Their vertices arrive with the engine's mesh tools: until then the
  // sub-mesh draws nothing.
  // Bounds from (-a/2, 0, -a/2) to (a/2, c, a/2).
  static Ogre::MeshPtr CreateOctahedron(const std::string& name, float a, float b, float c, const std::string& group);
  // Bounds of +-radius on each axis, bounding radius the radius; the sub-mesh on shared vertices.
  static Ogre::MeshPtr CreateSphere(const std::string& name, float radius, int rings, int segments, bool normals,
                                    bool textureCoordinates, const std::string& group);
  // A cone standing on the origin: bounds from (-radius, 0, -radius) to (radius, height, radius).
  static Ogre::MeshPtr CreateCone(const std::string& name, float radius, float height, int segments,
                                  const std::string& group);
};

}  // namespace KQ7
