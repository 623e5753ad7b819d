// OgreDetourTileCache: the tiled navigation mesh of a builder, made from an input geometry tile by
// tile as height-field layers in a dtTileCache, with temporary obstacles (cylinders and boxes) and
// convex volumes cut into it as they come and go. The scene's navigation manager owns one per build.
#pragma once

#include <DetourTileCache.h>
#include <OgreVector.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "ConvexVolume.h"
#include "InputGeom.h"
#include "OgreRecast.h"
#include "TileCacheServices.h"

class OgreDetourTileCache {
 public:
  // The most obstacles the cache holds at once, the layers a tile is expected to have at most, the
  // rounds an update runs at most, and the smallest tile size used.
  static const int MAX_OBSTACLES = 1024;
  // Detour marks an obstacle in at most 8 tiles: a box is handed over as one piece per tile it
  // covers, which needs more of Detour's obstacles than ours.
  static const int MAX_DETOUR_OBSTACLES = 8 * MAX_OBSTACLES;
  static const int EXPECTED_LAYERS_PER_TILE = 4;
  static const int MAX_UPDATE_ROUNDS = 256;
  static const int MIN_TILE_SIZE = 8;
  // A layer's side is stored in a byte.
  static const int MAX_TILE_SIZE = 255;

  // A tile size below 8 is logged and 8 is used.
  OgreDetourTileCache(OgreRecast* recast, int tileSize = 48);
  ~OgreDetourTileCache();
  OgreDetourTileCache(const OgreDetourTileCache&) = delete;
  OgreDetourTileCache& operator=(const OgreDetourTileCache&) = delete;

  // Builds every tile of the geometry, which the cache keeps from here on (and deletes); false,
  // with the reason logged, when the settings or the geometry cannot make a mesh, or when `stop`
  // (asked between tiles) answers true.
  bool TileCacheBuild(InputGeom* inputGeom);
  void setStop(bool (*ask)()) { stop = ask; }

  // Obstacles: a reference of the kit's (0 when refused: no mesh, or the cache is full), which stays
  // the obstacle's while tiles under it are rebuilt. Applied to the mesh at the next handleUpdate.
  unsigned int addTempObstacle(Ogre::Vector3 position, float radius, float height);
  unsigned int addBoxObstacle(Ogre::Vector3 minimum, Ogre::Vector3 maximum);
  bool removeTempObstacle(unsigned int ref);

  // The tiles under the volume rasterised again with it marked not walkable, or without it; the
  // volume stays the caller's, and must be removed before it goes.
  bool addConvexShapeObstacle(ConvexVolume* volume);
  bool removeConvexShapeObstacle(ConvexVolume* volume);

  // Applies every pending obstacle change to the mesh before returning.
  void handleUpdate(float dt);
  // Draws the tiled mesh into the builder's debug drawing.
  void drawNavMesh();

  int getTileSize() const { return tileSize; }
  InputGeom* getInputGeom() const { return geom.get(); }
  dtTileCache* getTileCache() const { return tileCache; }
  OgreRecast* getRecast() const { return recast; }
  int getObstacleCount() const { return static_cast<int>(obstacles.size()); }
  // The bounds an obstacle was handed over with; false for an unknown reference.
  bool getObstacleBounds(unsigned int ref, Ogre::Vector3& minimum, Ogre::Vector3& maximum) const;

 private:
  struct Obstacle {
    bool box;
    float position[3], radius, height;
    float minimum[3], maximum[3];
    std::vector<dtObstacleRef> refs;
  };
  bool configure();
  bool buildTiles();
  bool rasterizeTileLayers(int tx, int ty);
  void rebuildTilesUnder(const float* minimum, const float* maximum);
  bool place(Obstacle& obstacle);
  void unplace(Obstacle& obstacle);
  dtStatus request(const std::function<dtStatus()>& call);
  unsigned int add(Obstacle obstacle);
  // The tiles [x0, x1] x [y0, y1] under the bounds, grown by the tiles' border when asked.
  void tileRange(const float* minimum, const float* maximum, bool border, int range[4]) const;
  void obstacleBounds(const Obstacle& obstacle, float* minimum, float* maximum) const;

  bool stopped() const;

  OgreRecast* recast;
  int tileSize;
  bool (*stop)() = nullptr;
  std::unique_ptr<InputGeom> geom;
  rcConfig config{};
  int tilesWide = 0, tilesHigh = 0;
  dtTileCache* tileCache = nullptr;
  LinearAllocator allocator{32000};
  PassThroughCompressor compressor;
  MeshProcess meshProcess;
  std::map<unsigned int, Obstacle> obstacles;
  // Where each convex volume was cut: its hull may be rewritten before it is removed.
  std::map<const ConvexVolume*, std::array<float, 6>> cuts;
  unsigned int nextRef = 1;
  // Requests handed to Detour since its last update: Detour rebuilds at most 64 tiles of one update's
  // requests and forgets the rest, and each request may touch 8.
  int queued = 0;
};
