// Reading a mesh's triangles on the CPU: the index lists of sub-meshes (lists, strips and fans, 16-
// or 32-bit) and the position or texture elements of their vertices. The engine's triangle ray cast
// and the navigation kit's input geometry both read meshes through it.
#pragma once

#include <OgreHardwareIndexBuffer.h>
#include <OgreHardwareVertexBuffer.h>
#include <OgreRenderOperation.h>
#include <OgreSubMesh.h>
#include <OgreVertexIndexData.h>

#include <cstdint>
#include <vector>

namespace OgreMeshReader {

// The vertex data the sub-mesh is defined on (the mesh's shared data or its own): the binding pose.
Ogre::VertexData* VertexDataOf(Ogre::SubMesh* subMesh);

// The corners of the whole triangles of an index list, three per triangle, widened to 32 bits; a
// strip or a fan is unrolled into a list, any other operation gives none. A buffer held locked by
// someone else gives none too.
std::vector<uint32_t> TriangleIndices(Ogre::IndexData* indexData,
                                      Ogre::RenderOperation::OperationType operation = Ogre::RenderOperation::OT_TRIANGLE_LIST);

// The stored indices of an index data (16- or 32-bit), its buffer locked read-only while this
// lives, read widened; the count is clipped to what the buffer holds, and nothing is readable when
// the buffer is missing or held locked by someone else. For loops that need no copy of the list.
class LockedIndices {
 public:
  explicit LockedIndices(Ogre::IndexData* indexData);
  ~LockedIndices();
  LockedIndices(const LockedIndices&) = delete;
  LockedIndices& operator=(const LockedIndices&) = delete;

  size_t Count() const { return count; }
  uint32_t operator[](size_t i) const { return wide ? static_cast<const uint32_t*>(first)[i] : static_cast<const uint16_t*>(first)[i]; }

 private:
  Ogre::HardwareIndexBufferSharedPtr buffer;
  const void* base = nullptr;
  const void* first = nullptr;
  size_t count = 0;
  bool wide = false;
};

// One float element (two or three components) of a vertex data's vertices, its buffer locked
// read-only while this lives; nothing is readable when the buffer is missing, held locked by
// someone else, or the element holds fewer floats than asked for.
class LockedVertexElement {
 public:
  LockedVertexElement(Ogre::VertexData* data, const Ogre::VertexElement* element, int components);
  ~LockedVertexElement();
  LockedVertexElement(const LockedVertexElement&) = delete;
  LockedVertexElement& operator=(const LockedVertexElement&) = delete;

  bool Readable() const { return base != nullptr; }
  size_t Count() const { return base ? data->vertexCount : 0; }
  // The element of one vertex; false when the index lies outside the data.
  bool Read(uint32_t vertex, float* out) const;
  // The element of a triangle's three vertices; false when an index lies outside the data.
  bool Read(const uint32_t corners[3], float out[3][3]) const;
  // The element's floats of one vertex, null outside the data: for loops over many vertices.
  const float* At(uint32_t vertex) const {
    return vertex < readable ? reinterpret_cast<const float*>(first + vertex * stride + offset) : nullptr;
  }

 private:
  Ogre::VertexData* data;
  const Ogre::VertexElement* element;
  int components;
  Ogre::HardwareVertexBufferSharedPtr buffer;
  unsigned char* base = nullptr;
  // The data's first vertex in the locked buffer, how many of its vertices the buffer holds, and
  // where the element lies in each.
  const unsigned char* first = nullptr;
  size_t readable = 0, stride = 0, offset = 0;
};

}  // namespace OgreMeshReader
