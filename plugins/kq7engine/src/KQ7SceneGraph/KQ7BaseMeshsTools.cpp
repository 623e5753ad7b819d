// The engine's manual meshes (see KQ7BaseMeshsTools.h); the root makes the bone marker with them,
// the entity its generated shapes.
#include "KQ7BaseMeshsTools.h"

#include <cmath>
#include <functional>
#include <vector>

namespace KQ7 {

namespace {

// Builds vertex and index data for a quad, a sphere, a cone and an octahedron, and wraps the last
// three into loaded manual meshes. A filler checks its arguments, declares the vertex layout,
// collects floats and indices in vectors in that same layout, and copies them into hardware
// buffers through writeVertices and writeIndices. A mesh builder checks the sizes, then gives
// buildMesh the bounds and a lambda that calls the filler of the same shape. Refusals are thrown
// by refuse, and buildMesh takes the half-made mesh down before passing them on.
const char* const SOURCE = "SBaseMeshsTools";

void refuse(const std::string& why) { OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, why, SOURCE); }

// Zero is accepted and gives a flat or collapsed shape.
void checkSize(float value, const char* what) {
  // NaN needs its own test, because the comparison value < 0 is false for it. OGRE_EXCEPT throws,
  // so callers rely on refuse not returning.
  if (std::isnan(value) || value < 0) refuse(std::string("The ") + what + " of a base mesh must be a size");
}

// Declares position, normal and texture coordinates as asked, at running offsets; the vertex size.
size_t declare(Ogre::VertexData* vertexData, bool normals, bool textureCoordinates) {
  // Offsets start at 0 whatever the declaration already holds, so the vertex data must come with
  // an empty one. A position alone gives 12 bytes, with normal 24, with normal and texture
  // coordinates 32. The fillers have to append their floats in this same order.
  Ogre::VertexDeclaration* declaration = vertexData->vertexDeclaration;
  size_t offset = 0;
  offset += declaration->addElement(0, offset, Ogre::VET_FLOAT3, Ogre::VES_POSITION).getSize();
  if (normals) offset += declaration->addElement(0, offset, Ogre::VET_FLOAT3, Ogre::VES_NORMAL).getSize();
  if (textureCoordinates) {
    offset += declaration->addElement(0, offset, Ogre::VET_FLOAT2, Ogre::VES_TEXTURE_COORDINATES, 0).getSize();
  }
  return offset;
}

// Writes the vertices (floats) into a new static buffer bound at source 0.
void writeVertices(Ogre::VertexData* vertexData, size_t vertexSize, size_t count, const std::vector<float>& floats) {
  // The copy below reads vertexSize * count bytes from the vector, so it must hold exactly that
  // many: the quad's 4 vertices of 12 bytes need 48 bytes, which is 12 floats.
  Ogre::HardwareVertexBufferSharedPtr buffer = Ogre::HardwareBufferManager::getSingleton().createVertexBuffer(
      vertexSize, count, Ogre::HardwareBuffer::HBU_STATIC, false);
  buffer->writeData(0, buffer->getSizeInBytes(), floats.data(), true);
  // The binding keeps a shared pointer, so the buffer outlives this function. The count has to
  // match it, as OGRE draws from vertexCount and not from the buffer's size.
  vertexData->vertexBufferBinding->setBinding(0, buffer);
  vertexData->vertexCount = count;
}

// Puts the indices in a new static buffer and makes the index data span it from 0. The shared
// pointer stored there keeps the buffer alive after the local one goes.
void writeIndices(Ogre::IndexData* indexData, const std::vector<Ogre::uint16>& indices) {
  Ogre::HardwareIndexBufferSharedPtr buffer = Ogre::HardwareBufferManager::getSingleton().createIndexBuffer(
      Ogre::HardwareIndexBuffer::IT_16BIT, indices.size(), Ogre::HardwareBuffer::HBU_STATIC, false);
  buffer->writeData(0, buffer->getSizeInBytes(), indices.data(), true);
  indexData->indexBuffer = buffer;
  indexData->indexStart = 0;
  indexData->indexCount = indices.size();
}

// The position divided by its length, or unchanged when it has none.
Ogre::Vector3 unitOrSame(const Ogre::Vector3& p) {
  // The test keeps a zero vector from being divided by zero. It occurs for a sphere or cone of
  // radius 0 and an octahedron of width 0, whose normals then stay zero.
  const float length = p.length();
  return length > 0 ? p / length : p;
}

void append(std::vector<float>& floats, const Ogre::Vector3& v) { floats.insert(floats.end(), {v.x, v.y, v.z}); }

// A loaded manual mesh whose sub-mesh `fill` writes on the mesh's shared vertices; a refused fill
// leaves no mesh of that name behind.
Ogre::MeshPtr buildMesh(const std::string& name, const std::string& group, const Ogre::AxisAlignedBox& box, float radius,
                        const std::function<void(Ogre::VertexData*&, Ogre::IndexData*&)>& fill) {
  // Creation stands outside the try: if OGRE refuses a name that is already taken, the cleanup
  // below does not run and the existing mesh is left alone.
  Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().createManual(name, group);
  try {
    Ogre::SubMesh* sub = mesh->createSubMesh();
    mesh->sharedVertexData = new Ogre::VertexData();
    fill(mesh->sharedVertexData, sub->indexData);
    // The fillers write only the mesh's shared vertex data, so the sub-mesh must be told to draw
    // from it instead of from vertices of its own.
    sub->useSharedVertices = true;
    mesh->_setBounds(box, false);
    mesh->_setBoundingSphereRadius(radius);
    // Loading comes last, when geometry, bounds and radius are already in place.
    mesh->load();
  } catch (...) {
    // Only unloading frees a mesh's parts, and this one was never loaded.
    while (mesh->getNumSubMeshes() > 0) mesh->destroySubMesh(0);
    // Clearing the pointer after the delete keeps the mesh from freeing the same data again when
    // it is destroyed. Removing it from the manager then frees the name for another attempt, and
    // the rethrow hands the caller the original exception.
    delete mesh->sharedVertexData;
    mesh->sharedVertexData = nullptr;
    Ogre::MeshManager::getSingleton().remove(mesh);
    throw;
  }
  return mesh;
}

}  // namespace

// The corners run top left, bottom left, top right, bottom right, so a strip yields the triangles
// 0 1 2 and 2 1 3. There is no index buffer, and drawing them as a triangle list would lose the
// second triangle.
void SBaseMeshsTools::CreateQuad(Ogre::VertexData*& vertexData) {
  const size_t size = declare(vertexData, false, false);
  writeVertices(vertexData, size, 4, {-1, 1, 0, -1, -1, 0, 1, 1, 0, 1, -1, 0});
}

// Lays a grid of rings + 1 rows by segments + 1 columns over the sphere, from the pole at +Y down
// to the one at -Y. The last column repeats the positions of the first so that the texture can run
// from u = 0 to u = 1 without wrapping back.
void SBaseMeshsTools::CreateSphere(Ogre::VertexData*& vertexData, Ogre::IndexData*& indexData, float radius,
                                   int rings, int segments, bool normals, bool textureCoordinates) {
  checkSize(radius, "radius");
  if (rings < 1 || segments < 1) refuse("A sphere needs at least one ring and one segment");
  // The product is taken in long long so that it can pass the int range before the limit is
  // tested. 255 rings and 255 segments give 65536 vertices, which still fits, the highest index
  // being 65535.
  const long long count = static_cast<long long>(rings + 1) * (segments + 1);
  if (count > 65536) refuse("A sphere of more than 65536 vertices does not fit 16-bit indices");
  const size_t size = declare(vertexData, normals, textureCoordinates);
  std::vector<float> floats;
  std::vector<Ogre::uint16> indices;
  floats.reserve(static_cast<size_t>(count) * size / sizeof(float));
  // Each vertex outside the last row contributes six indices. With 2 rings and 4 segments there
  // are 15 vertices, 10 of them above the last row, hence 60 indices.
  indices.reserve(static_cast<size_t>(6 * (count - (segments + 1))));
  const float ringAngle = Ogre::Math::PI / rings, segmentAngle = 2 * Ogre::Math::PI / segments;
  Ogre::uint16 k = 0;
  for (int i = 0; i <= rings; i++) {
    const float a = ringAngle * i;
    for (int j = 0; j <= segments; j++) {
      const float b = segmentAngle * j;
      // Angle a goes from pole to pole and b around the Y axis, starting at +Z and turning towards
      // +X.
      const Ogre::Vector3 p(radius * std::sin(a) * std::sin(b), radius * std::cos(a), radius * std::sin(a) * std::cos(b));
      append(floats, p);
      if (normals) append(floats, unitOrSame(p));
      if (textureCoordinates) floats.insert(floats.end(), {static_cast<float>(j) / segments, static_cast<float>(i) / rings});
      // Vertex k + s + 1 lies straight below k, so the two triangles join k to the row below on
      // its left and to its right neighbour. At the first and last column one of them collapses on
      // the seam, where two vertices share a position. The last row has nothing below it and adds
      // no indices.
      if (i < rings) {
        const Ogre::uint16 s = static_cast<Ogre::uint16>(segments);
        indices.insert(indices.end(), {static_cast<Ogre::uint16>(k + s + 1), k, static_cast<Ogre::uint16>(k + s),
                                       static_cast<Ogre::uint16>(k + s + 1), static_cast<Ogre::uint16>(k + 1), k});
        // Counting only in rows that have triangles keeps the indices in range: for 2 rings and 4
        // segments k ends at 9, and 9 + 4 + 1 = 14 is the last vertex.
        k++;
      }
    }
  }
  writeVertices(vertexData, size, static_cast<size_t>(count), floats);
  writeIndices(indexData, indices);
}

// Vertex 0 is the apex and vertices 1 to segments form the rim at y = 0. Sides and base share the
// rim vertices, whose normals point straight outwards.
void SBaseMeshsTools::CreateCone(Ogre::VertexData*& vertexData, Ogre::IndexData*& indexData, float radius,
                                 float height, int segments) {
  checkSize(radius, "radius");
  checkSize(height, "height");
  if (segments < 2) refuse("A cone needs at least two segments");
  if (segments + 1 > 65536) refuse("A cone of more than 65536 vertices does not fit 16-bit indices");
  const size_t size = declare(vertexData, true, true);
  std::vector<float> floats = {0, height, 0, 0, 1, 0, 0, 1};
  for (int i = 0; i < segments; i++) {
    const float a = 2 * Ogre::Math::PI / segments * i;
    const Ogre::Vector3 p(radius * std::cos(a), 0, radius * std::sin(a));
    append(floats, p);
    append(floats, unitOrSame(p));
    floats.insert(floats.end(), {static_cast<float>(i) / segments, 0});
  }
  // The rim runs clockwise seen from above, so that, counter-clockwise being OGRE's front, the sides
  // face out and the base faces down: from above a plane at its foot hides it instead of meeting it.
  std::vector<Ogre::uint16> indices;
  // The modulo closes the circle: with 4 segments the last side is 0, 1, 4.
  for (int i = 0; i < segments; i++) {
    indices.insert(indices.end(), {0, static_cast<Ogre::uint16>((i + 1) % segments + 1),
                                   static_cast<Ogre::uint16>(i % segments + 1)});
  }
  // The base is a fan around rim vertex 1 and needs no centre vertex. Four segments give 1 2 3 and
  // 1 3 4; two segments give no base triangle at all.
  for (int k = 2; k <= segments - 1; k++) {
    indices.insert(indices.end(), {1, static_cast<Ogre::uint16>(k), static_cast<Ogre::uint16>(k + 1)});
  }
  writeVertices(vertexData, size, static_cast<size_t>(segments + 1), floats);
  writeIndices(indexData, indices);
}

// Vertex 0 is the top, 1 to 4 are the corners at y = 0 and 5 is the bottom. Both lengths are
// measured from the corner plane, so bottom is a positive size that is negated for the lowest
// vertex.
void SBaseMeshsTools::CreateOctahedron(Ogre::VertexData*& vertexData, Ogre::IndexData*& indexData, float width,
                                       float top, float bottom) {
  checkSize(width, "width");
  checkSize(top, "top");
  checkSize(bottom, "bottom");
  const size_t size = declare(vertexData, true, true);
  const float s = 0.5f * width;
  const Ogre::Vector3 corners[4] = {{s, 0, s}, {s, 0, -s}, {-s, 0, -s}, {-s, 0, s}};
  const float uvs[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  std::vector<float> floats = {0, top, 0, 0, 1, 0, 0, 0};
  for (int i = 0; i < 4; i++) {
    append(floats, corners[i]);
    // Each corner is shared by four triangles, so it gets one normal along the diagonal: for width
    // 2 the corner (1, 0, 1) has about (0.707, 0, 0.707).
    append(floats, unitOrSame(corners[i]));
    floats.insert(floats.end(), {uvs[i][0], uvs[i][1]});
  }
  floats.insert(floats.end(), {0, -bottom, 0, 0, -1, 0, 0, 1});
  writeVertices(vertexData, size, 6, floats);
  // The first four triangles join the top to the corners and the last four join the corners to the
  // bottom.
  writeIndices(indexData, {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 2, 1, 5, 3, 2, 5, 4, 3, 5, 1, 4, 5});
}

// The radius is tested before the box is made from it, since a negative one would put the minimum
// above the maximum. Ring and segment counts are tested only by the filler, when the mesh already
// exists, and buildMesh then removes it.
Ogre::MeshPtr SBaseMeshsTools::CreateSphere(const std::string& name, float radius, int rings, int segments,
                                            bool normals, bool textureCoordinates, const std::string& group) {
  checkSize(radius, "radius");
  return buildMesh(name, group, Ogre::AxisAlignedBox(-radius, -radius, -radius, radius, radius, radius), radius,
                   [&](Ogre::VertexData*& vertices, Ogre::IndexData*& indices) {
                     CreateSphere(vertices, indices, radius, rings, segments, normals, textureCoordinates);
                   });
}

// The bounding radius is the slant length, which no vertex exceeds: radius 3 and height 4 give 5,
// while the apex is 4 from the origin and the rim 3.
Ogre::MeshPtr SBaseMeshsTools::CreateCone(const std::string& name, float radius, float height, int segments,
                                          const std::string& group) {
  checkSize(radius, "radius");
  checkSize(height, "height");
  return buildMesh(name, group, Ogre::AxisAlignedBox(-radius, 0, -radius, radius, height, radius),
                   std::sqrt(height * height + radius * radius),
                   [&](Ogre::VertexData*& vertices, Ogre::IndexData*& indices) {
                     CreateCone(vertices, indices, radius, height, segments);
                   });
}

Ogre::MeshPtr SBaseMeshsTools::CreateOctahedron(const std::string& name, float width, float top, float bottom,
                                                const std::string& group) {
  checkSize(width, "width");
  checkSize(top, "top");
  checkSize(bottom, "bottom");
  // This half width has to agree with the one the filler uses for its corners, or the bounds would
  // no longer fit the vertices.
  const float s = width / 2;
  return buildMesh(name, group, Ogre::AxisAlignedBox(-s, -bottom, -s, s, top, s),
                   std::sqrt((top + bottom) * (top + bottom) + s * s),
                   [&](Ogre::VertexData*& vertices, Ogre::IndexData*& indices) {
                     CreateOctahedron(vertices, indices, width, top, bottom);
                   });
}

}  // namespace KQ7
