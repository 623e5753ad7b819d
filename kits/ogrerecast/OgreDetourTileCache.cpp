// The tiled navigation mesh with its obstacles (see OgreDetourTileCache.h).
#include "OgreDetourTileCache.h"

#include <DebugDraw.h>
#include <DetourCommon.h>
#include <DetourDebugDraw.h>
#include <DetourNavMeshBuilder.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <new>
#include <stdexcept>

#include "OgreRecastDebugDraw.h"

namespace {

// The most layers read back from one tile position when it is rebuilt.
const int MAX_LAYERS_AT = 32;

// Fills in a printf pattern for the log lines. vsnprintf cuts a longer text at 239 characters and
// still ends it with a zero.
__attribute__((format(printf, 1, 2))) std::string format(const char* pattern, ...) {
  char text[240];
  va_list arguments;
  va_start(arguments, pattern);
  std::vsnprintf(text, sizeof(text), pattern, arguments);
  va_end(arguments);
  return text;
}

// Recast's work records, freed however the tile's build ends.
struct HeightfieldDeleter {
  // One deleter serves the three record types: unique_ptr calls the overload that fits its
  // pointer, so each record goes back through Recast's own free function, also when a throw leaves
  // rasterizeTileLayers half way.
  void operator()(rcHeightfield* field) const { rcFreeHeightField(field); }
  void operator()(rcCompactHeightfield* field) const { rcFreeCompactHeightfield(field); }
  void operator()(rcHeightfieldLayerSet* layers) const { rcFreeHeightfieldLayerSet(layers); }
};
template <typename T>
using RecastPtr = std::unique_ptr<T, HeightfieldDeleter>;

// Compares x and z only, and boxes that merely touch count as overlapping. rebuildTilesUnder
// relies on the first when it passes 0 for both heights.
bool overlaps(const float* aMin, const float* aMax, const float* bMin, const float* bMax) {
  return aMin[0] <= bMax[0] && aMax[0] >= bMin[0] && aMin[2] <= bMax[2] && aMax[2] >= bMin[2];
}

}  // namespace

// A size out of range is replaced rather than refused: 4 becomes 8, 300 becomes 255. There is no
// tile cache until TileCacheBuild succeeds, and without one the obstacle methods refuse their
// calls.
OgreDetourTileCache::OgreDetourTileCache(OgreRecast* recast, int size) : recast(recast), tileSize(size) {
  if (size < MIN_TILE_SIZE) {
    OgreRecastLog::Line(format("OgreDetourTileCache: tile size %d below 8, 8 used", size));
    tileSize = MIN_TILE_SIZE;
  } else if (size > MAX_TILE_SIZE) {
    OgreRecastLog::Line(format("OgreDetourTileCache: tile size %d above 255, 255 used", size));
    tileSize = MAX_TILE_SIZE;
  }
}

// The cache holds pointers to the allocator, compressor and mesh process members, so it is freed
// in the body, before those members are destroyed.
OgreDetourTileCache::~OgreDetourTileCache() { dtFreeTileCache(tileCache); }

// Each call starts from nothing: the former geometry, cache, obstacles and cuts go first, so
// references from an earlier build are unknown afterwards. nextRef runs on, so the new build does
// not begin again with the same numbers. configure then makes an empty cache and mesh, and
// buildTiles fills them.
bool OgreDetourTileCache::TileCacheBuild(InputGeom* inputGeom) {
  geom.reset(inputGeom);
  dtFreeTileCache(tileCache);
  tileCache = nullptr;
  obstacles.clear();
  cuts.clear();
  queued = 0;
  // Bad settings come back as false, while a failing Recast step throws. Both end below, where the
  // half-built cache is freed and tileCache is left null, which is what the obstacle methods and
  // handleUpdate test for.
  try {
    if (configure() && buildTiles()) return true;
  } catch (const std::exception& e) {
    OgreRecastLog::Line(std::string("OgreDetourTileCache: ") + e.what());
  }
  dtFreeTileCache(tileCache);
  tileCache = nullptr;
  return false;
}

// The settings Recast and Detour cannot work with are refused here, before either sees them.
bool OgreDetourTileCache::configure() {
  // Logs the reason and gives false, so that a check can return its result directly.
  const auto refuse = [](const std::string& reason) {
    OgreRecastLog::Line("OgreDetourTileCache: " + reason);
    return false;
  };
  if (!geom) return refuse("no input geometry");
  config = recast->getConfig();
  // Written as !(x > 0) so that a NaN is refused too, which a test for <= 0 would let through;
  // isfinite turns away infinity.
  if (!(config.cs > 0) || !std::isfinite(config.cs)) return refuse(format("cell size %g is not above 0", static_cast<double>(config.cs)));
  if (!(config.ch > 0) || !std::isfinite(config.ch)) return refuse(format("cell height %g is not above 0", static_cast<double>(config.ch)));
  if (config.walkableHeight < 3) return refuse(format("walkable height of %d cells is below 3", config.walkableHeight));
  if (config.walkableClimb < 0) return refuse(format("walkable climb of %d cells is below 0", config.walkableClimb));
  if (config.walkableRadius < 0 || config.walkableRadius > 120) {
    return refuse(format("walkable radius of %d cells is outside 0 to 120", config.walkableRadius));
  }
  if (geom->getTriCount() == 0) return refuse("the input geometry has no triangles");

  const float* low = geom->getMeshBoundsMin();
  const float* high = geom->getMeshBoundsMax();
  const double tileWorld = static_cast<double>(tileSize) * config.cs;
  // The counts stay in double until the limit below has been checked, since a huge extent would
  // not fit an int. Bounds of 100 by 60 units with 48 cells of 0.3 make tiles of 14.4 units, so 7
  // by 5 tiles and, at 4 layers each, 140 tile layers. An extent of 0 still gets one tile.
  const double wide = std::ceil((high[0] - low[0]) / tileWorld), deep = std::ceil((high[2] - low[2]) / tileWorld);
  const double tiles = std::max(wide, 1.0) * std::max(deep, 1.0) * EXPECTED_LAYERS_PER_TILE;
  // Debian's Detour has 32-bit polygon references: tile, polygon and salt bits share them, and the
  // salt needs 10. The tiles take what they need; the polygons of a tile need 8 at least.
  if (!(tiles <= (1 << 14))) {
    return refuse(format("%.0f tile layers need more than 14 tile bits, leaving fewer than 8 polygon bits in "
                         "32-bit polygon references", tiles));
  }
  tilesWide = static_cast<int>(std::max(wide, 1.0));
  tilesHigh = static_cast<int>(std::max(deep, 1.0));
  // The count is rounded up to a power of two: 140 layers become 256, which takes 8 bits and
  // leaves 14 of the 22 for polygons, so 256 tiles of up to 16384 polygons. At the limit of 16384
  // layers the split is 14 and 8.
  const int tileBits = static_cast<int>(dtIlog2(dtNextPow2(static_cast<unsigned int>(tiles))));
  const int polyBits = 22 - tileBits;

  config.tileSize = tileSize;
  // The border must be wider than the erosion, which eats walkableRadius + 1 cells inwards from
  // the grid's edge as from any other edge. A radius of 2 gives a border of 5 and a grid of 48 +
  // 10 = 58 cells; the damage stays in cells that the layers drop.
  config.borderSize = config.walkableRadius + 3;
  config.width = config.height = tileSize + config.borderSize * 2;
  rcVcopy(config.bmin, low);
  rcVcopy(config.bmax, high);
  // Recast raises a surface to the top of its cell, a whole cell for one that lies on a cell's
  // edge, as a floor at the bottom of the bounds does: the grid starts half a cell lower, so that
  // such surfaces get their mesh half a cell above them.
  config.bmin[1] -= config.ch * 0.5f;

  const OgreRecastConfigParams& params = recast->getConfigParams();
  dtTileCacheParams cacheParams{};
  // Copied only after the grid was lowered. The navigation mesh gets the same origin below, and
  // the tiles' boxes and tileRange count from config.bmin too; with differing origins, tiles and
  // obstacles would no longer line up.
  rcVcopy(cacheParams.orig, config.bmin);
  cacheParams.cs = config.cs;
  cacheParams.ch = config.ch;
  cacheParams.width = tileSize;
  cacheParams.height = tileSize;
  // Detour takes the agent's sizes in world units, whereas the walkable fields of config count
  // cells, so these come from the parameters.
  cacheParams.walkableHeight = params.getAgentHeight();
  cacheParams.walkableRadius = params.getAgentRadius();
  cacheParams.walkableClimb = params.getAgentMaxClimb();
  cacheParams.maxSimplificationError = params.getEdgeMaxError();
  cacheParams.maxTiles = static_cast<int>(tiles);
  cacheParams.maxObstacles = MAX_DETOUR_OBSTACLES;
  tileCache = dtAllocTileCache();
  if (!tileCache) throw std::bad_alloc();
  // The mesh process outlives a build, while the geometry of the former build is already deleted,
  // so it must be given the new one before any tile is built.
  meshProcess.setInputGeom(geom.get());
  if (dtStatusFailed(tileCache->init(&cacheParams, &allocator, &compressor, &meshProcess))) {
    return refuse("Detour refused the tile cache's settings");
  }
  dtNavMeshParams meshParams{};
  rcVcopy(meshParams.orig, config.bmin);
  meshParams.tileWidth = static_cast<float>(tileWorld);
  meshParams.tileHeight = static_cast<float>(tileWorld);
  meshParams.maxTiles = 1 << tileBits;
  meshParams.maxPolys = 1 << polyBits;
  return recast->createNavMesh(meshParams) != nullptr;
}

// Without a hook the build never stops. Each call that finds the answer true writes the log line.
bool OgreDetourTileCache::stopped() const {
  if (!stop || !stop()) return false;
  OgreRecastLog::Line("OgreDetourTileCache: the build was stopped");
  return true;
}

// Works in two passes: first every tile's layers go into the cache, then the mesh tiles are built
// from them. The polygons are counted by reading the mesh back, as a build without any counts as
// failed.
bool OgreDetourTileCache::buildTiles() {
  // The sorting and each tile end the build once it is to stop.
  if (!geom->bucketTriangles(tileSize * config.cs, config.borderSize * config.cs, stop)) {
    // Asked again only for its log line, in case the sorting ended because of the hook.
    stopped();
    return false;
  }
  for (int ty = 0; ty < tilesHigh; ty++) {
    for (int tx = 0; tx < tilesWide; tx++) {
      if (stopped() || !rasterizeTileLayers(tx, ty)) return false;
    }
  }
  dtNavMesh* navMesh = recast->getNavMesh();
  int polygons = 0;
  for (int ty = 0; ty < tilesHigh; ty++) {
    for (int tx = 0; tx < tilesWide; tx++) {
      if (stopped()) return false;
      tileCache->buildNavMeshTilesAt(tx, ty, navMesh);
      const dtMeshTile* tiles[MAX_LAYERS_AT];
      const int count = navMesh->getTilesAt(tx, ty, tiles, MAX_LAYERS_AT);
      for (int i = 0; i < count; i++) polygons += tiles[i]->header ? tiles[i]->header->polyCount : 0;
    }
  }
  if (polygons == 0) {
    OgreRecastLog::Line("OgreDetourTileCache: no walkable polygon in the input geometry");
    return false;
  }
  return true;
}

// Runs one tile through Recast, from triangles to compressed layers in the cache;
// buildNavMeshTilesAt must follow before the mesh shows them. A tile without triangles simply gets
// no layers. Failing Recast steps throw, and both callers catch that, directly or through
// TileCacheBuild.
bool OgreDetourTileCache::rasterizeTileLayers(int tx, int ty) {
  const std::vector<int>& triangles = geom->getTileTriangles(tx, ty);
  if (triangles.empty()) return true;
  rcContext* context = recast->getContext();
  rcConfig tile = config;
  const float tileWorld = tileSize * config.cs, border = config.borderSize * config.cs;
  // The box reaches one border beyond the tile on each side, so that erosion and filters see what
  // lies next door and neighbouring tiles meet. With a border of 5 cells of 0.3 and the grid
  // starting at x = 0, tile 1 spans 12.9 to 30.3 instead of 14.4 to 28.8.
  tile.bmin[0] = config.bmin[0] + tx * tileWorld - border;
  tile.bmin[2] = config.bmin[2] + ty * tileWorld - border;
  tile.bmax[0] = config.bmin[0] + (tx + 1) * tileWorld + border;
  tile.bmax[2] = config.bmin[2] + (ty + 1) * tileWorld + border;

  RecastPtr<rcHeightfield> solid(rcAllocHeightfield());
  if (!solid) throw std::bad_alloc();
  if (!rcCreateHeightfield(context, *solid, tile.width, tile.height, tile.bmin, tile.bmax, tile.cs, tile.ch)) {
    throw std::runtime_error("could not make a tile's height field");
  }
  const int count = static_cast<int>(triangles.size() / 3);
  // Every triangle starts as not walkable, and the call below raises only those within the slope
  // limit. Steep ones are still rasterised, as they block the way.
  std::vector<unsigned char> areas(count, 0);
  rcMarkWalkableTriangles(context, tile.walkableSlopeAngle, geom->getVerts(), geom->getVertCount(), triangles.data(),
                          count, areas.data());
  if (!rcRasterizeTriangles(context, geom->getVerts(), geom->getVertCount(), triangles.data(), areas.data(), count,
                            *solid, tile.walkableClimb)) {
    throw std::runtime_error("could not rasterise a tile's triangles");
  }
  // This filter makes low steps walkable again, so it must run before the ledge filter; the other
  // way round it could undo what that one had ruled out.
  rcFilterLowHangingWalkableObstacles(context, tile.walkableClimb, *solid);
  rcFilterLedgeSpans(context, tile.walkableHeight, tile.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(context, tile.walkableHeight, *solid);

  RecastPtr<rcCompactHeightfield> compact(rcAllocCompactHeightfield());
  if (!compact) throw std::bad_alloc();
  if (!rcBuildCompactHeightfield(context, tile.walkableHeight, tile.walkableClimb, *solid, *compact)) {
    throw std::runtime_error("could not make a tile's compact height field");
  }
  // The compact field holds all that the later steps need, so the first record's memory is given
  // back before more is taken.
  solid.reset();
  // One cell more than the agent's radius: the erosion rounds the corners of what it cuts away, and
  // a straight path across such a corner would come closer to it than the radius.
  if (!rcErodeWalkableArea(context, tile.walkableRadius + 1, *compact)) throw std::runtime_error("could not erode a tile");
  // Marked after the erosion, so a volume stamps its area on its own hull and is not widened by
  // the agent's radius. Fewer than three corners enclose nothing.
  for (const ConvexVolume* volume : geom->getConvexVolumes()) {
    if (volume->nverts < 3) continue;
    rcMarkConvexPolyArea(context, volume->verts, volume->nverts, volume->hmin, volume->hmax,
                         static_cast<unsigned char>(volume->area), *compact);
  }
  RecastPtr<rcHeightfieldLayerSet> layers(rcAllocHeightfieldLayerSet());
  if (!layers) throw std::bad_alloc();
  // The layers come out without the border: a 58-cell grid with a border of 5 gives sides of 48.
  // That is why the sides fit the header's bytes even at a tile size of 255.
  if (!rcBuildHeightfieldLayers(context, *compact, tile.borderSize, tile.walkableHeight, *layers)) {
    throw std::runtime_error("could not split a tile into layers");
  }
  for (int i = 0; i < layers->nlayers; i++) {
    const rcHeightfieldLayer& layer = layers->layers[i];
    dtTileCacheLayerHeader header{};
    header.magic = DT_TILECACHE_MAGIC;
    header.version = DT_TILECACHE_VERSION;
    header.tx = tx;
    header.ty = ty;
    // The index tells apart the layers that share one tile position; the cache refuses a second
    // layer with the same position and index.
    header.tlayer = i;
    rcVcopy(header.bmin, layer.bmin);
    rcVcopy(header.bmax, layer.bmax);
    header.width = static_cast<unsigned char>(layer.width);
    header.height = static_cast<unsigned char>(layer.height);
    header.minx = static_cast<unsigned char>(layer.minx);
    header.maxx = static_cast<unsigned char>(layer.maxx);
    header.miny = static_cast<unsigned char>(layer.miny);
    header.maxy = static_cast<unsigned char>(layer.maxy);
    header.hmin = static_cast<unsigned short>(layer.hmin);
    header.hmax = static_cast<unsigned short>(layer.hmax);
    unsigned char* data = nullptr;
    int size = 0;
    if (dtStatusFailed(dtBuildTileCacheLayer(&compressor, &header, layer.heights, layer.areas, layer.cons, &data, &size))) {
      throw std::bad_alloc();
    }
    // With this flag the cache owns the data once it has accepted it. When it refuses, the data is
    // still ours and must be freed here; the tile then goes on with its other layers.
    if (dtStatusFailed(tileCache->addTile(data, size, DT_COMPRESSEDTILE_FREE_DATA, nullptr))) {
      dtFree(data);
      OgreRecastLog::Line(format("OgreDetourTileCache: layer %d of tile %d, %d left out, the tile cache is full", i, tx, ty));
    }
  }
  return true;
}

// The lower bound rounds down, while the upper one takes the tile before an edge it lies on:
// bounds of 1.5 to 2.0 tiles give tile 1 alone. Results are held to the grid, and a NaN becomes 0.
// The border is added when tiles are to be rasterised again, because a tile reads that far beyond
// its own edge and so changes with things in its neighbour.
void OgreDetourTileCache::tileRange(const float* minimum, const float* maximum, bool border, int range[4]) const {
  const float tileWorld = tileSize * config.cs, grow = border ? config.borderSize * config.cs : 0.0f;
  const auto index = [&](float value, float origin, int cells, bool upper) {
    const float position = (value - origin) / tileWorld;
    const float cell = upper ? std::ceil(position) - 1 : std::floor(position);
    if (!(cell >= 0)) return 0;
    return cell >= cells - 1 ? cells - 1 : static_cast<int>(cell);
  };
  range[0] = index(minimum[0] - grow, config.bmin[0], tilesWide, false);
  range[1] = index(maximum[0] + grow, config.bmin[0], tilesWide, true);
  range[2] = index(minimum[2] - grow, config.bmin[2], tilesHigh, false);
  range[3] = index(maximum[2] + grow, config.bmin[2], tilesHigh, true);
  // A box without width on a tile's edge still lies in the tile after the edge.
  range[1] = std::max(range[1], range[0]);
  range[3] = std::max(range[3], range[2]);
}

// A cylinder's position is the centre of its base: its box spans the radius around it and rises
// from there by the height.
void OgreDetourTileCache::obstacleBounds(const Obstacle& obstacle, float* minimum, float* maximum) const {
  if (obstacle.box) {
    rcVcopy(minimum, obstacle.minimum);
    rcVcopy(maximum, obstacle.maximum);
    return;
  }
  const float* p = obstacle.position;
  const float low[3] = {p[0] - obstacle.radius, p[1], p[2] - obstacle.radius};
  const float high[3] = {p[0] + obstacle.radius, p[1] + obstacle.height, p[2] + obstacle.radius};
  rcVcopy(minimum, low);
  rcVcopy(maximum, high);
}

bool OgreDetourTileCache::getObstacleBounds(unsigned int ref, Ogre::Vector3& minimum, Ogre::Vector3& maximum) const {
  auto found = obstacles.find(ref);
  if (found == obstacles.end()) return false;
  float low[3], high[3];
  obstacleBounds(found->second, low, high);
  minimum = OgreRecast::FloatAToOgreVect3(low);
  maximum = OgreRecast::FloatAToOgreVect3(high);
  return true;
}

// Every obstacle change goes to Detour through here. After 8 requests, which may touch 8 tiles
// each and so reach the 64 that one update can hold, the mesh is brought up to date first. A call
// may therefore rebuild tiles before it returns. The call may run twice, so it must be one that a
// failure leaves without effect.
dtStatus OgreDetourTileCache::request(const std::function<dtStatus()>& call) {
  if (queued >= DT_MAX_TOUCHED_TILES) handleUpdate(0);
  dtStatus status = call();
  if (dtStatusDetail(status, DT_BUFFER_TOO_SMALL) || dtStatusDetail(status, DT_OUT_OF_MEMORY)) {
    // The request queue is full, or the obstacles still being removed hold their slots.
    handleUpdate(0);
    status = call();
  }
  if (dtStatusSucceed(status)) queued++;
  return status;
}

// Hands the obstacle to Detour and collects the references it gets. On failure the pieces already
// accepted stay in refs, so that the caller can withdraw them with unplace.
bool OgreDetourTileCache::place(Obstacle& obstacle) {
  obstacle.refs.clear();
  if (!obstacle.box) {
    dtObstacleRef ref = 0;
    if (dtStatusFailed(request([&] { return tileCache->addObstacle(obstacle.position, obstacle.radius, obstacle.height, &ref); }))) {
      return false;
    }
    obstacle.refs.push_back(ref);
    return true;
  }
  int range[4];
  tileRange(obstacle.minimum, obstacle.maximum, false, range);
  const float tileWorld = tileSize * config.cs;
  // Cuts the box at the tile edges, keeping its own bounds at the outer ends. With tiles of 14.4
  // units from x = 0, a box from 10 to 30 becomes 10 to 14.4, 14.4 to 28.8 and 28.8 to 30.
  for (int ty = range[2]; ty <= range[3]; ty++) {
    for (int tx = range[0]; tx <= range[1]; tx++) {
      float low[3], high[3];
      rcVcopy(low, obstacle.minimum);
      rcVcopy(high, obstacle.maximum);
      // The grid's outer tiles take what lies beyond the grid too.
      if (tx > range[0]) low[0] = config.bmin[0] + tx * tileWorld;
      if (tx < range[1]) high[0] = config.bmin[0] + (tx + 1) * tileWorld;
      if (ty > range[2]) low[2] = config.bmin[2] + ty * tileWorld;
      if (ty < range[3]) high[2] = config.bmin[2] + (ty + 1) * tileWorld;
      dtObstacleRef ref = 0;
      if (dtStatusFailed(request([&] { return tileCache->addBoxObstacle(low, high, &ref); }))) return false;
      obstacle.refs.push_back(ref);
    }
  }
  return true;
}

// Only queues the removals; Detour holds the slots until an update has worked through them, which
// is why request may have to update and try again.
void OgreDetourTileCache::unplace(Obstacle& obstacle) {
  for (dtObstacleRef ref : obstacle.refs) request([&] { return tileCache->removeObstacle(ref); });
  obstacle.refs.clear();
}

// The size test comes first, so a full cache places nothing and unplace then finds no references.
// If place failed half way, unplace withdraws the pieces that got in. The reference skips 0 when
// it wraps, as 0 means refused.
unsigned int OgreDetourTileCache::add(Obstacle obstacle) {
  if (!tileCache) return 0;
  if (static_cast<int>(obstacles.size()) >= MAX_OBSTACLES || !place(obstacle)) {
    unplace(obstacle);
    OgreRecastLog::Line("OgreDetourTileCache: obstacle limit reached");
    return 0;
  }
  const unsigned int ref = nextRef++;
  if (nextRef == 0) nextRef = 1;
  obstacles[ref] = obstacle;
  return ref;
}

unsigned int OgreDetourTileCache::addTempObstacle(Ogre::Vector3 position, float radius, float height) {
  Obstacle obstacle{};
  obstacle.box = false;
  OgreRecast::OgreVect3ToFloatA(position, obstacle.position);
  obstacle.radius = radius;
  obstacle.height = height;
  return add(obstacle);
}

unsigned int OgreDetourTileCache::addBoxObstacle(Ogre::Vector3 minimum, Ogre::Vector3 maximum) {
  Obstacle obstacle{};
  obstacle.box = true;
  OgreRecast::OgreVect3ToFloatA(minimum, obstacle.minimum);
  OgreRecast::OgreVect3ToFloatA(maximum, obstacle.maximum);
  return add(obstacle);
}

// The reference is unknown at once, but the mesh keeps the hole until the queued removals are
// applied.
bool OgreDetourTileCache::removeTempObstacle(unsigned int ref) {
  auto found = obstacles.find(ref);
  if (found == obstacles.end() || !tileCache) return false;
  unplace(found->second);
  obstacles.erase(found);
  return true;
}

// A volume that is already cut is removed first, so that the tiles under its former bounds are
// rebuilt even if it has moved since. One with fewer than three corners is kept by the geometry
// but cuts nothing, so no tile is touched.
bool OgreDetourTileCache::addConvexShapeObstacle(ConvexVolume* volume) {
  if (!tileCache || !volume) return false;
  if (cuts.count(volume)) removeConvexShapeObstacle(volume);
  geom->addConvexVolume(volume);
  if (volume->nverts < 3) return true;
  cuts[volume] = {volume->bmin[0], volume->bmin[1], volume->bmin[2], volume->bmax[0], volume->bmax[1], volume->bmax[2]};
  rebuildTilesUnder(volume->bmin, volume->bmax);
  return true;
}

bool OgreDetourTileCache::removeConvexShapeObstacle(ConvexVolume* volume) {
  if (!tileCache || !volume || !geom->deleteConvexVolume(volume)) return false;
  auto cut = cuts.find(volume);
  // Known to the geometry but never cut, so there is nothing to rebuild.
  if (cut == cuts.end()) return true;
  // Copied because erasing the entry ends the array it refers to, and the rebuild still needs the
  // bounds.
  const std::array<float, 6> bounds = cut->second;
  cuts.erase(cut);
  rebuildTilesUnder(&bounds[0], &bounds[3]);
  return true;
}

// Makes the tiles under the bounds afresh from the geometry's present volumes. The callers change
// the geometry's list first, as rasterizeTileLayers reads it.
void OgreDetourTileCache::rebuildTilesUnder(const float* minimum, const float* maximum) {
  dtNavMesh* navMesh = recast->getNavMesh();
  // The obstacles are settled first: their cuts are then known by the tiles they touch.
  handleUpdate(0);
  int range[4];
  tileRange(minimum, maximum, true, range);
  try {
    for (int ty = range[2]; ty <= range[3]; ty++) {
      for (int tx = range[0]; tx <= range[1]; tx++) {
        dtCompressedTileRef stored[MAX_LAYERS_AT];
        const int layers = tileCache->getTilesAt(tx, ty, stored, MAX_LAYERS_AT);
        // The old layers must go first, or the cache would refuse the new ones at the same
        // positions.
        for (int i = 0; i < layers; i++) tileCache->removeTile(stored[i], nullptr, nullptr);
        const dtMeshTile* built[MAX_LAYERS_AT];
        const int meshes = navMesh->getTilesAt(tx, ty, built, MAX_LAYERS_AT);
        std::vector<dtTileRef> refs;
        for (int i = 0; i < meshes; i++) refs.push_back(navMesh->getTileRef(built[i]));
        // Mesh tiles are removed explicitly because the new build may have fewer layers: if 3
        // shrink to 2, the third one's polygons would otherwise stay in the mesh.
        for (dtTileRef ref : refs) navMesh->removeTile(ref, nullptr, nullptr);
        rasterizeTileLayers(tx, ty);
        tileCache->buildNavMeshTilesAt(tx, ty, navMesh);
      }
    }
  } catch (const std::exception& e) {
    OgreRecastLog::Line(std::string("OgreDetourTileCache: ") + e.what());
  }
  // New tiles carry no obstacle: those over them are handed over again.
  const float tileWorld = tileSize * config.cs;
  // The area of whole tiles, not just the given bounds, since an obstacle anywhere in a rebuilt
  // tile has lost its mark.
  const float low[3] = {config.bmin[0] + range[0] * tileWorld, 0, config.bmin[2] + range[2] * tileWorld};
  const float high[3] = {config.bmin[0] + (range[1] + 1) * tileWorld, 0, config.bmin[2] + (range[3] + 1) * tileWorld};
  for (auto& entry : obstacles) {
    float obstacleLow[3], obstacleHigh[3];
    obstacleBounds(entry.second, obstacleLow, obstacleHigh);
    if (!overlaps(obstacleLow, obstacleHigh, low, high)) continue;
    // Detour's references change here while the map's key stays, so callers keep theirs. The marks
    // return to the mesh with the next update.
    unplace(entry.second);
    place(entry.second);
  }
}

// Detour rebuilds one tile per update call, so the loop goes on until it reports that nothing is
// pending. The 64 tiles that one batch can hold fit well within the 256 rounds, which only keep
// the loop from running for ever.
void OgreDetourTileCache::handleUpdate(float dt) {
  queued = 0;
  dtNavMesh* navMesh = recast->getNavMesh();
  if (!tileCache || !navMesh) return;
  for (int round = 0; round < MAX_UPDATE_ROUNDS; round++) {
    bool upToDate = false;
    // The time is passed once, so that further rounds do not count it again.
    tileCache->update(round == 0 ? dt : 0, navMesh, &upToDate);
    if (upToDate) break;
  }
}

void OgreDetourTileCache::drawNavMesh() {
  dtNavMesh* navMesh = recast->getNavMesh();
  if (!navMesh) return;
  Ogre::ManualObject* object = recast->makeDebugObject();
  if (!object) return;
  // Emptied first, so that the drawing replaces the last one instead of adding to it.
  object->clear();
  OgreRecastDebugDraw draw(object);
  duDebugDrawNavMesh(&draw, *navMesh, DU_DRAWNAVMESH_OFFMESHCONS);
}
