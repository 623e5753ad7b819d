// Manual meshes the engine builds for itself (KQ7::SBaseMeshsTools): the bone marker and the
// generated shapes of the scene's shape factories. The root and the entity's shape constructors
// call the builders; the fillers write OGRE vertex and index data given by the caller.
#pragma once

#include "KQ7Prerequisites.h"

#include <string>

namespace KQ7 {

class SBaseMeshsTools {
 public:
  // The fillers: one static vertex buffer at source 0 (position, then normal, then texture
  // coordinates where the shape has them) and, but for the quad, one static 16-bit index buffer of
  // triangle lists. What a shape cannot be built from (too few rings, segments, more vertices than
  // 16-bit indices reach, negative or NaN sizes) throws OGRE's invalid-parameters exception and
  // builds nothing.
  // The 2 x 2 square of the XY plane, positions only, in triangle-strip order.
  static void CreateQuad(Ogre::VertexData*& vertexData);
  static void CreateSphere(Ogre::VertexData*& vertexData, Ogre::IndexData*& indexData, float radius, int rings,
                           int segments, bool normals, bool textureCoordinates);
  static void CreateCone(Ogre::VertexData*& vertexData, Ogre::IndexData*& indexData, float radius, float height,
                         int segments);
  static void CreateOctahedron(Ogre::VertexData*& vertexData, Ogre::IndexData*& indexData, float width, float top,
                               float bottom);

  // The builders: a loaded manual mesh of that name in the group, whose one sub-mesh uses the
  // mesh's shared vertices, with the shape's bounds and bounding radius.
  // Bounds of +-radius on each axis, bounding radius the radius.
  static Ogre::MeshPtr CreateSphere(const std::string& name, float radius, int rings, int segments, bool normals,
                                    bool textureCoordinates, const std::string& group);
  // A cone standing on the origin: bounds from (-radius, 0, -radius) to (radius, height, radius).
  static Ogre::MeshPtr CreateCone(const std::string& name, float radius, float height, int segments,
                                  const std::string& group);
  // Bounds enclosing the six vertices, (-width/2, -bottom, -width/2) to (width/2, top, width/2).
  static Ogre::MeshPtr CreateOctahedron(const std::string& name, float width, float top, float bottom,
                                        const std::string& group);
};

}  // namespace KQ7
