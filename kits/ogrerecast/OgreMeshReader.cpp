// Reading a mesh's triangles on the CPU (see OgreMeshReader.h).
#include "OgreMeshReader.h"

#include <OgreMesh.h>

#include <algorithm>

namespace OgreMeshReader {

// A submesh either has vertices of its own or uses those of its parent mesh, and its indices count
// within whichever it is.
Ogre::VertexData* VertexDataOf(Ogre::SubMesh* subMesh) {
  return subMesh->useSharedVertices ? subMesh->parent->sharedVertexData : subMesh->vertexData;
}

namespace {

// The indices of the list as they are stored, widened.
std::vector<uint32_t> storedIndices(Ogre::IndexData* indexData) {
  // The buffer is locked only while this function runs; the copy can be used after the lock has
  // gone.
  const LockedIndices stored(indexData);
  std::vector<uint32_t> out(stored.Count());
  for (size_t i = 0; i < out.size(); i++) out[i] = stored[i];
  return out;
}

}  // namespace

// Turns lists, strips and fans into a plain list of three indices per triangle; points and lines
// give an empty result without locking anything. Indices 0 to 4 as a strip become (0,1,2),
// (2,1,3), (2,3,4), and as a fan (0,1,2), (0,2,3), (0,3,4).
std::vector<uint32_t> TriangleIndices(Ogre::IndexData* indexData, Ogre::RenderOperation::OperationType operation) {
  using Op = Ogre::RenderOperation;
  if (operation != Op::OT_TRIANGLE_LIST && operation != Op::OT_TRIANGLE_STRIP && operation != Op::OT_TRIANGLE_FAN) return {};
  std::vector<uint32_t> stored = storedIndices(indexData);
  if (operation == Op::OT_TRIANGLE_LIST) {
    // Drops an unfinished last triangle: 8 indices become 6.
    stored.resize(stored.size() - stored.size() % 3);
    return stored;
  }
  std::vector<uint32_t> out;
  // Must come before the reserve, where size() - 2 is unsigned and would wrap for fewer than two
  // indices.
  if (stored.size() < 3) return out;
  out.reserve((stored.size() - 2) * 3);
  for (size_t i = 2; i < stored.size(); i++) {
    if (operation == Op::OT_TRIANGLE_FAN) {
      out.insert(out.end(), {stored[0], stored[i - 1], stored[i]});
    } else if (i % 2 == 0) {
      // Every second triangle of a strip turns the other way: its first two corners swap to keep
      // the winding of the first.
      out.insert(out.end(), {stored[i - 2], stored[i - 1], stored[i]});
    } else {
      out.insert(out.end(), {stored[i - 1], stored[i - 2], stored[i]});
    }
  }
  return out;
}

// Holds the lock for the object's life. A missing buffer, or one somebody else has locked, is left
// alone.
LockedIndices::LockedIndices(Ogre::IndexData* indexData) {
  if (!indexData || !indexData->indexBuffer || indexData->indexBuffer->isLocked()) return;
  buffer = indexData->indexBuffer;
  // Limits the count to what the buffer holds: 100 indices read from 90 on give 10, even if 30 are
  // asked for. The comparison keeps the unsigned subtraction from wrapping.
  const size_t available = buffer->getNumIndexes() > indexData->indexStart ? buffer->getNumIndexes() - indexData->indexStart : 0;
  count = std::min(indexData->indexCount, available);
  if (count == 0) return;
  base = buffer->lock(Ogre::HardwareBuffer::HBL_READ_ONLY);
  wide = buffer->getType() == Ogre::HardwareIndexBuffer::IT_32BIT;
  // The start counts indices, so it is scaled by their size, 2 or 4 bytes.
  first = static_cast<const unsigned char*>(base) + indexData->indexStart * buffer->getIndexSize();
}

LockedIndices::~LockedIndices() {
  // Unlocks only what this object locked itself.
  if (base) buffer->unlock();
}

LockedVertexElement::LockedVertexElement(Ogre::VertexData* data, const Ogre::VertexElement* element, int components)
    : data(data), element(element), components(components) {
  if (!data || !element) return;
  // Read copies plain floats, so packed types and elements with too few components are not locked
  // at all.
  if (Ogre::VertexElement::getBaseType(element->getType()) != Ogre::VET_FLOAT1 ||
      Ogre::VertexElement::getTypeCount(element->getType()) < components) {
    return;
  }
  buffer = data->vertexBufferBinding->getBuffer(element->getSource());
  if (!buffer || buffer->isLocked()) return;
  base = static_cast<unsigned char*>(buffer->lock(Ogre::HardwareBuffer::HBL_READ_ONLY));
  const size_t held = buffer->getNumVertices();
  readable = data->vertexStart < held ? std::min(data->vertexCount, held - data->vertexStart) : 0;
  stride = buffer->getVertexSize();
  offset = element->getOffset();
  // Points at the first vertex of the data, not at the element in it; the element's offset is kept
  // apart.
  first = base + data->vertexStart * stride;
}

LockedVertexElement::~LockedVertexElement() {
  if (base) buffer->unlock();
}

bool LockedVertexElement::Read(uint32_t vertex, float* out) const {
  // The vertex counts from vertexStart, so it is checked against the data's own count and, with
  // the start added, against the buffer's end.
  if (!base || vertex >= data->vertexCount || data->vertexStart + vertex >= buffer->getNumVertices()) return false;
  float* value = nullptr;
  element->baseVertexPointerToElement(base + (data->vertexStart + vertex) * buffer->getVertexSize(), &value);
  for (int c = 0; c < components; c++) out[c] = value[c];
  return true;
}

bool LockedVertexElement::Read(const uint32_t corners[3], float out[3][3]) const {
  for (int k = 0; k < 3; k++) {
    // All three corners are checked before any is read, so a failure leaves out untouched rather
    // than half filled.
    if (!base || corners[k] >= data->vertexCount || data->vertexStart + corners[k] >= buffer->getNumVertices()) return false;
  }
  for (int k = 0; k < 3; k++) Read(corners[k], out[k]);
  return true;
}

}  // namespace OgreMeshReader
