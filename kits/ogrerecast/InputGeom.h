// InputGeom: the walkable geometry of a navigation build, the world-space triangles of a list of
// entities with their bounds and a grid of triangle buckets per tile, the off-mesh links and the
// convex volumes cut into the tiles. The tile cache built from it keeps it.
#pragma once

#include <OgreEntity.h>

#include <vector>

#include "ConvexVolume.h"

class InputGeom {
 public:
  // Every triangle (lists, strips and fans) of every sub-mesh of the entities, in the binding pose,
  // through each entity's parent node's derived transform; lines and points are skipped.
  explicit InputGeom(std::vector<Ogre::Entity*> entities);

  const float* getVerts() const { return verts.data(); }
  int getVertCount() const { return static_cast<int>(verts.size() / 3); }
  const int* getTris() const { return tris.data(); }
  int getTriCount() const { return static_cast<int>(tris.size() / 3); }
  const float* getMeshBoundsMin() const { return boundsMin; }
  const float* getMeshBoundsMax() const { return boundsMax; }

  // Sorts the triangles into a grid of tiles of `tileWorldSize` from the bounds' corner, each tile
  // taking every triangle that reaches into it or its border of `border`; false, the grid left
  // part-made, when `stop` (asked now and then) answers true.
  bool bucketTriangles(float tileWorldSize, float border, bool (*stop)() = nullptr);
  // The triangles (three corners each) of one tile of the grid; none outside it.
  const std::vector<int>& getTileTriangles(int tx, int ty) const;

  void addOffMeshConnection(const float* start, const float* end, float radius, unsigned char bidirectional,
                            unsigned char area, unsigned short flags);
  int getOffMeshConnectionCount() const { return static_cast<int>(offMeshRads.size()); }
  const float* getOffMeshConnectionVerts() const { return offMeshVerts.data(); }
  const float* getOffMeshConnectionRads() const { return offMeshRads.data(); }
  const unsigned char* getOffMeshConnectionDirs() const { return offMeshDirs.data(); }
  const unsigned char* getOffMeshConnectionAreas() const { return offMeshAreas.data(); }
  const unsigned short* getOffMeshConnectionFlags() const { return offMeshFlags.data(); }
  const unsigned int* getOffMeshConnectionId() const { return offMeshIds.data(); }

  // The volumes cut into the tiles (not owned); adding one twice keeps one entry.
  void addConvexVolume(ConvexVolume* volume);
  // False when the volume was not there.
  bool deleteConvexVolume(ConvexVolume* volume);
  const std::vector<ConvexVolume*>& getConvexVolumes() const { return volumes; }

 private:
  void addEntity(Ogre::Entity* entity);

  std::vector<float> verts;
  std::vector<int> tris;
  float boundsMin[3] = {}, boundsMax[3] = {};
  int gridWidth = 0, gridHeight = 0;
  std::vector<std::vector<int>> buckets;
  std::vector<float> offMeshVerts, offMeshRads;
  std::vector<unsigned char> offMeshDirs, offMeshAreas;
  std::vector<unsigned short> offMeshFlags;
  std::vector<unsigned int> offMeshIds;
  std::vector<ConvexVolume*> volumes;
};
