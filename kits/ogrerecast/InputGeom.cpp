// The walkable geometry of a navigation build (see InputGeom.h).
#include "InputGeom.h"

#include <OgreMesh.h>
#include <OgreSceneNode.h>
#include <OgreSubMesh.h>

#include <Recast.h>

#include <algorithm>
#include <cmath>

#include "OgreMeshReader.h"

// Collects the triangles of the entities in world space and sorts them into a grid of tiles for
// the navigation build. The constructor fills verts, tris and the bounds once; bucketTriangles
// reads them and must run before getTileTriangles has anything to give. Off-mesh links and convex
// volumes are kept beside the triangles and do not affect the grid.
InputGeom::InputGeom(std::vector<Ogre::Entity*> entities) {
  for (Ogre::Entity* entity : entities) {
    if (entity) addEntity(entity);
  }
  // rcCalcBounds starts from the first vertex, so with none read the bounds stay zero.
  if (!verts.empty()) rcCalcBounds(verts.data(), getVertCount(), boundsMin, boundsMax);
}

void InputGeom::addEntity(Ogre::Entity* entity) {
  const Ogre::MeshPtr& mesh = entity->getMesh();
  if (!mesh || !mesh->isLoaded()) return;
  Ogre::Affine3 transform = Ogre::Affine3::IDENTITY;
  // An entity without a parent node keeps its local coordinates as world coordinates.
  if (Ogre::Node* node = entity->getParentNode()) transform = node->_getFullTransform();
  for (unsigned short s = 0; s < mesh->getNumSubMeshes(); s++) {
    Ogre::SubMesh* subMesh = mesh->getSubMesh(s);
    const std::vector<uint32_t> corners = OgreMeshReader::TriangleIndices(subMesh->indexData, subMesh->operationType);
    if (corners.empty()) continue;
    Ogre::VertexData* data = OgreMeshReader::VertexDataOf(subMesh);
    const OgreMeshReader::LockedVertexElement positions(
        data, data ? data->vertexDeclaration->findElementBySemantic(Ogre::VES_POSITION) : nullptr, 3);
    if (!positions.Readable()) continue;
    // The sub-mesh's vertices, each once, behind those already read.
    const int first = getVertCount();
    for (uint32_t v = 0; v < positions.Count(); v++) {
      float local[3] = {0, 0, 0};
      positions.Read(v, local);
      const Ogre::Vector3 world = transform * Ogre::Vector3(local[0], local[1], local[2]);
      verts.insert(verts.end(), {world.x, world.y, world.z});
    }
    const uint32_t count = static_cast<uint32_t>(positions.Count());
    for (size_t i = 0; i + 2 < corners.size(); i += 3) {
      // Indices count within the sub-mesh, so one past its vertices drops the whole triangle. The
      // rest are shifted by first: with 24 vertices read before, corner 5 becomes 29.
      if (corners[i] >= count || corners[i + 1] >= count || corners[i + 2] >= count) continue;
      // Recast's upward faces wind as OGRE's front faces do: the corners keep their order.
      tris.insert(tris.end(), {first + static_cast<int>(corners[i]), first + static_cast<int>(corners[i + 1]),
                               first + static_cast<int>(corners[i + 2])});
    }
  }
}

bool InputGeom::bucketTriangles(float tileWorldSize, float border, bool (*stop)()) {
  buckets.clear();
  gridWidth = gridHeight = 0;
  // Written as a negation so that a NaN size is caught as well. The grid stays empty, which counts
  // as success, and each tile then has no triangles.
  if (!(tileWorldSize > 0) || verts.empty()) return true;
  // Rounded up so that a partial tile at the far side is covered: an extent of 25 with tiles of 10
  // gives 3.
  gridWidth = static_cast<int>(std::ceil((boundsMax[0] - boundsMin[0]) / tileWorldSize));
  gridHeight = static_cast<int>(std::ceil((boundsMax[2] - boundsMin[2]) / tileWorldSize));
  // Geometry with no extent along an axis still needs one tile there.
  gridWidth = std::max(gridWidth, 1);
  gridHeight = std::max(gridHeight, 1);
  buckets.assign(static_cast<size_t>(gridWidth) * gridHeight, {});
  const auto cell = [&](float value, float origin, int cells) {
    const int index = static_cast<int>(std::floor((value - origin) / tileWorldSize));
    // Clamping puts whatever reaches past the bounds into the edge tiles, so the bucket index is
    // always in range.
    return std::min(std::max(index, 0), cells - 1);
  };
  // Counted in indices, three per triangle: stop is asked at the start and then every 4096
  // triangles.
  constexpr size_t STOP_PACE = 3 * 4096;
  for (size_t t = 0; t < tris.size(); t += 3) {
    if (stop && t % STOP_PACE == 0 && stop()) return false;
    // Starts inside out; every vertex lies within the bounds, so the first corner replaces both
    // ends.
    float low[2] = {boundsMax[0], boundsMax[2]}, high[2] = {boundsMin[0], boundsMin[2]};
    for (int k = 0; k < 3; k++) {
      const float* v = &verts[tris[t + k] * 3];
      low[0] = std::min(low[0], v[0]);
      high[0] = std::max(high[0], v[0]);
      low[1] = std::min(low[1], v[2]);
      high[1] = std::max(high[1], v[2]);
    }
    // Growing the triangle's range by the border has the same effect as growing each tile. With
    // tiles of 10 from 0 and a border of 1, x from 10.5 to 12 becomes 9.5 to 13 and reaches
    // columns 0 and 1. Only the range is compared, so a slanted triangle can also land in a tile
    // it does not touch.
    const int x0 = cell(low[0] - border, boundsMin[0], gridWidth), x1 = cell(high[0] + border, boundsMin[0], gridWidth);
    const int y0 = cell(low[1] - border, boundsMin[2], gridHeight), y1 = cell(high[1] + border, boundsMin[2], gridHeight);
    for (int y = y0; y <= y1; y++) {
      for (int x = x0; x <= x1; x++) {
        std::vector<int>& bucket = buckets[static_cast<size_t>(y) * gridWidth + x];
        bucket.insert(bucket.end(), {tris[t], tris[t + 1], tris[t + 2]});
      }
    }
  }
  return true;
}

const std::vector<int>& InputGeom::getTileTriangles(int tx, int ty) const {
  // Static, so the returned reference stays valid; a reference to a bucket lasts only until the
  // next bucketTriangles.
  static const std::vector<int> none;
  if (tx < 0 || ty < 0 || tx >= gridWidth || ty >= gridHeight) return none;
  return buckets[static_cast<size_t>(ty) * gridWidth + tx];
}

void InputGeom::addOffMeshConnection(const float* start, const float* end, float radius, unsigned char bidirectional,
                                     unsigned char area, unsigned short flags) {
  // The arrays run in parallel, six floats here and one entry in each of the others per link, so
  // they must grow together.
  offMeshVerts.insert(offMeshVerts.end(), {start[0], start[1], start[2], end[0], end[1], end[2]});
  offMeshRads.push_back(radius);
  offMeshDirs.push_back(bidirectional);
  offMeshAreas.push_back(area);
  offMeshFlags.push_back(flags);
  // The size is read before the push, so ids run 1000, 1001 and so on.
  offMeshIds.push_back(static_cast<unsigned int>(1000 + offMeshIds.size()));
}

void InputGeom::addConvexVolume(ConvexVolume* volume) {
  if (std::find(volumes.begin(), volumes.end(), volume) == volumes.end()) volumes.push_back(volume);
}

bool InputGeom::deleteConvexVolume(ConvexVolume* volume) {
  auto found = std::find(volumes.begin(), volumes.end(), volume);
  if (found == volumes.end()) return false;
  // Only the pointer leaves the list; the volume itself remains with its owner.
  volumes.erase(found);
  return true;
}
