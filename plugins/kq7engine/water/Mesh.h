// What a geometry module asks of the water mesh: its grid, size, strength and vertex layout.
// Held by every module; read by the water object when it builds the mesh.
#pragma once

#include "Size.h"

namespace Hydrax {

class Mesh {
 public:
  struct Options {
    // Vertices per side of the grid.
    int MeshComplexity;
    // World units; 0 x 0 is an unbounded surface.
    Size MeshSize;
    float MeshStrength;
    // 0 and 1: position, normal, texture coordinates (32 bytes); 2 and 3: position, texture
    // coordinates (20 bytes).
    int MeshVertexType;

    Options() : MeshComplexity(0), MeshSize(0, 0), MeshStrength(0), MeshVertexType(0) {}
    Options(const int& complexity, const Size& size, const float& strength, const int& vertexType)
        : MeshComplexity(complexity), MeshSize(size), MeshStrength(strength), MeshVertexType(vertexType) {}
  };
};

}  // namespace Hydrax
