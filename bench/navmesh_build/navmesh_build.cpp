// The navigation manager's rebuild (SRecastCrowdManager::UpdateNavigationMesh, then the tile
// cache's update that places the obstacles) of a 100 x 100 floor carrying 40 wall boxes as mesh
// entities and 50 box obstacles, against a plain recastnavigation program that builds the same tile
// cache and navigation mesh from the same triangles, with the same rcConfig, tile size and
// obstacles, in the same run. The scene is made before the timed part. Prints both medians and the
// ratio. Run: build/bench/navmesh_build/navmesh_build [--smoke]
#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>

#include "InputGeom.h"
#include "KQ7Entity.h"
#include "KQ7RecastCrowdManager.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "KQ7Window.h"
#include "OgreDetourTileCache.h"
#include "OgreRecast.h"
#include "engine_machine.h"
#include "frame_timing.h"
#include "log.h"
#include "machine.h"
#include "machine_setup.h"
#include "paths.h"
#include "plugin_loader.h"
#include "plugin_requests.h"

namespace {

// Resource group of the floor mesh and the box mesh. main creates it before either mesh is made,
// since both name it.
const char* const GROUP = "NavmeshBuild";
// Laid out in main as 5 rows of 8.
const int WALLS = 40;
// Laid out in main as 5 rows of 10. plainBuild queues them all before its first cache update, and
// Detour's request queue holds 64, so a larger count would need updates in between.
const int OBSTACLES = 50;

// Runs the round once untimed, so that first-use costs stay out of the figures, then times it
// `rounds` times. `rounds` must be at least 1, as the middle element is read without a check. 11
// rounds give the sixth smallest time; an even count gives the upper of the two middle ones.
double medianRoundMs(int rounds, const std::function<void()>& round) {
  round();
  std::vector<double> ms;
  for (int i = 0; i < rounds; i++) {
    auto start = std::chrono::steady_clock::now();
    round();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

// A unit cube around the origin, to be scaled into walls and obstacles.
Ogre::MeshPtr makeBox(Ogre::SceneManager* scene) {
  // The manual object only serves to fill the mesh and is destroyed once converted. The mesh name
  // is fixed, so this can run once for a resource group.
  Ogre::ManualObject* cube = scene->createManualObject();
  cube->begin("BaseWhite", Ogre::RenderOperation::OT_TRIANGLE_LIST, GROUP);
  // The bits of the index choose the corner: bit 0 is x, bit 1 is y, bit 2 is z. Corner 5 (binary
  // 101) lies at (0.5, -0.5, 0.5).
  for (int i = 0; i < 8; i++) cube->position(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f);
  // Each triangle is wound so that its normal points out of the cube. Recast takes the slope from
  // that normal: {2, 6, 7} on the top faces up and can be walkable, while a reversed one would
  // count as a ceiling.
  const int faces[12][3] = {{2, 6, 7}, {2, 7, 3}, {0, 1, 5}, {0, 5, 4}, {0, 4, 6}, {0, 6, 2},
                            {1, 3, 7}, {1, 7, 5}, {0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}};
  for (const auto& f : faces) cube->triangle(f[0], f[1], f[2]);
  cube->end();
  Ogre::MeshPtr mesh = cube->convertToMesh("NavmeshBuildBox", GROUP);
  scene->destroyManualObject(cube);
  return mesh;
}

// The plain program's services: Detour's own allocator, the layers stored as they are, and the
// walkable polygons flagged for walking.
struct PlainCompressor : dtTileCacheCompressor {
  // The copy is never longer than its input, so a buffer of the input's size is enough for
  // compress.
  int maxCompressedSize(const int size) override { return size; }
  dtStatus compress(const unsigned char* in, const int size, unsigned char* out, const int, int* outSize) override {
    std::memcpy(out, in, size);
    *outSize = size;
    return DT_SUCCESS;
  }
  dtStatus decompress(const unsigned char* in, const int size, unsigned char* out, const int, int* outSize) override {
    std::memcpy(out, in, size);
    *outSize = size;
    return DT_SUCCESS;
  }
};
struct PlainProcess : dtTileCacheMeshProcess {
  void process(dtNavMeshCreateParams* params, unsigned char* areas, unsigned short* flags) override {
    // Detour's default query filter passes over polygons whose flags are 0, so walkable ones need
    // a bit set. The polygon count does not depend on it.
    for (int i = 0; i < params->polyCount; i++) flags[i] = areas[i] == DT_TILECACHE_WALKABLE_AREA ? 1 : 0;
  }
};

// The plain build: every tile's triangles rasterised into height-field layers, stored, meshed, and
// the obstacles cut into it. Returns the polygons built (0 on a failure).
struct PlainInput {
  // Flat x, y, z triples; `tris` holds three vertex indices for each triangle.
  std::vector<float> verts;
  std::vector<int> tris;
  rcConfig config;
  // Lowest and highest corner of each box, already grown by the agent's radius.
  std::vector<std::pair<Ogre::Vector3, Ogre::Vector3>> obstacles;
};

// Works in passes: every tile column is turned into cache layers, the mesh tiles are built from
// those layers, the obstacles are queued, and updates rebuild the tiles they touch. The cache
// keeps pointers to the allocator, compressor and process declared here, so it has to be freed
// before this returns.
int plainBuild(const PlainInput& input) {
  rcContext context(false);
  const rcConfig& base = input.config;
  // Rounding up keeps a partial last tile: with 48 cells of 0.3 a tile is 14.4 wide, and a floor
  // of 100 needs ceil(6.94) = 7 of them.
  const float tileWorld = base.tileSize * base.cs;
  const int wide = static_cast<int>(std::ceil((base.bmax[0] - base.bmin[0]) / tileWorld));
  const int deep = static_cast<int>(std::ceil((base.bmax[2] - base.bmin[2]) / tileWorld));
  dtTileCacheAlloc allocator;
  PlainCompressor compressor;
  PlainProcess process;
  dtTileCacheParams cacheParams{};
  rcVcopy(cacheParams.orig, base.bmin);
  cacheParams.cs = base.cs;
  cacheParams.ch = base.ch;
  cacheParams.width = cacheParams.height = base.tileSize;
  // rcConfig counts these in cells, while the tile cache wants world units, hence the factors ch
  // for heights and cs for the radius.
  cacheParams.walkableHeight = base.walkableHeight * base.ch;
  cacheParams.walkableRadius = base.walkableRadius * base.cs;
  cacheParams.walkableClimb = base.walkableClimb * base.ch;
  cacheParams.maxSimplificationError = base.maxSimplificationError;
  // Leaves room for an average of four layers in each tile column.
  cacheParams.maxTiles = wide * deep * 4;
  cacheParams.maxObstacles = 1024;
  dtTileCache* cache = dtAllocTileCache();
  dtNavMesh* mesh = dtAllocNavMesh();
  dtNavMeshParams meshParams{};
  rcVcopy(meshParams.orig, base.bmin);
  meshParams.tileWidth = meshParams.tileHeight = tileWorld;
  // A 32-bit polygon reference is shared by tile index, polygon index and salt, and Detour refuses
  // a mesh with fewer than 10 salt bits, so tile and polygon get 22 together. With 7 x 7 tiles,
  // 196 rounds up to 256: 8 tile bits, and 14 bits or 16384 polygons a tile.
  const int tileBits = static_cast<int>(dtIlog2(dtNextPow2(wide * deep * 4)));
  meshParams.maxTiles = 1 << tileBits;
  meshParams.maxPolys = 1 << (22 - tileBits);
  int polygons = 0;
  if (dtStatusSucceed(cache->init(&cacheParams, &allocator, &compressor, &process)) &&
      dtStatusSucceed(mesh->init(&meshParams))) {
    const int nv = static_cast<int>(input.verts.size() / 3);
    for (int ty = 0; ty < deep; ty++) {
      for (int tx = 0; tx < wide; tx++) {
        // The tile's box is widened by the border on all four sides, so that erosion and the ledge
        // filter see the neighbouring geometry. Without it, walkable ground would shrink at each
        // tile seam. The height range stays that of the whole floor.
        rcConfig tile = base;
        const float border = base.borderSize * base.cs;
        tile.bmin[0] = base.bmin[0] + tx * tileWorld - border;
        tile.bmin[2] = base.bmin[2] + ty * tileWorld - border;
        tile.bmax[0] = base.bmin[0] + (tx + 1) * tileWorld + border;
        tile.bmax[2] = base.bmin[2] + (ty + 1) * tileWorld + border;
        std::vector<int> tris;
        // Keeps the triangles whose x/z bounding box meets the widened tile. The test may let
        // through one that misses the tile, which only costs time; those that merely touch the
        // edge are kept.
        for (size_t t = 0; t < input.tris.size(); t += 3) {
          float low[2] = {1e30f, 1e30f}, high[2] = {-1e30f, -1e30f};
          for (int k = 0; k < 3; k++) {
            const float* v = &input.verts[input.tris[t + k] * 3];
            low[0] = std::min(low[0], v[0]);
            high[0] = std::max(high[0], v[0]);
            low[1] = std::min(low[1], v[2]);
            high[1] = std::max(high[1], v[2]);
          }
          if (low[0] > tile.bmax[0] || high[0] < tile.bmin[0] || low[1] > tile.bmax[2] || high[1] < tile.bmin[2]) continue;
          tris.insert(tris.end(), {input.tris[t], input.tris[t + 1], input.tris[t + 2]});
        }
        // A column without triangles adds no layer, and building its mesh tiles later finds
        // nothing to do.
        if (tris.empty()) continue;
        const int nt = static_cast<int>(tris.size() / 3);
        rcHeightfield* solid = rcAllocHeightfield();
        rcCreateHeightfield(&context, *solid, tile.width, tile.height, tile.bmin, tile.bmax, tile.cs, tile.ch);
        // Zero is Recast's unwalkable area; the marking below changes only triangles within the
        // slope limit. The steep ones are rasterised all the same, because they still block the
        // way.
        std::vector<unsigned char> areas(nt, 0);
        rcMarkWalkableTriangles(&context, tile.walkableSlopeAngle, input.verts.data(), nv, tris.data(), nt, areas.data());
        rcRasterizeTriangles(&context, input.verts.data(), nv, tris.data(), areas.data(), nt, *solid, tile.walkableClimb);
        // This filter has to come before the ledge filter, as it could otherwise make spans
        // walkable again that the ledge filter had ruled out.
        rcFilterLowHangingWalkableObstacles(&context, tile.walkableClimb, *solid);
        rcFilterLedgeSpans(&context, tile.walkableHeight, tile.walkableClimb, *solid);
        rcFilterWalkableLowHeightSpans(&context, tile.walkableHeight, *solid);
        rcCompactHeightfield* compact = rcAllocCompactHeightfield();
        rcBuildCompactHeightfield(&context, tile.walkableHeight, tile.walkableClimb, *solid, *compact);
        rcFreeHeightField(solid);
        // Pulls the walkable area back from walls by the agent's radius. Obstacles are cut in
        // after this step, so they must bring their own margin.
        rcErodeWalkableArea(&context, tile.walkableRadius, *compact);
        rcHeightfieldLayerSet* layers = rcAllocHeightfieldLayerSet();
        // The border is cut off again here, leaving layers of the plain tile size. Walkable
        // surfaces above one another go to separate layers.
        rcBuildHeightfieldLayers(&context, *compact, tile.borderSize, tile.walkableHeight, *layers);
        for (int i = 0; i < layers->nlayers; i++) {
          const rcHeightfieldLayer& layer = layers->layers[i];
          dtTileCacheLayerHeader header{};
          header.magic = DT_TILECACHE_MAGIC;
          header.version = DT_TILECACHE_VERSION;
          // Column and layer index together identify the tile in the cache, which refuses a second
          // one at the same place.
          header.tx = tx;
          header.ty = ty;
          header.tlayer = i;
          rcVcopy(header.bmin, layer.bmin);
          rcVcopy(header.bmax, layer.bmax);
          // The header stores these in 8 bits, so the tile size must stay within 255 cells.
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
          // On success the cache owns the data and frees it, because of the flag. When addTile
          // fails, ownership stays here and the buffer is freed by hand.
          if (dtStatusSucceed(dtBuildTileCacheLayer(&compressor, &header, layer.heights, layer.areas, layer.cons, &data, &size)) &&
              dtStatusFailed(cache->addTile(data, size, DT_COMPRESSEDTILE_FREE_DATA, nullptr))) {
            dtFree(data);
          }
        }
        rcFreeHeightfieldLayerSet(layers);
        rcFreeCompactHeightfield(compact);
      }
    }
    for (int ty = 0; ty < deep; ty++) {
      for (int tx = 0; tx < wide; tx++) cache->buildNavMeshTilesAt(tx, ty, mesh);
    }
    for (const auto& box : input.obstacles) {
      float low[3] = {box.first.x, box.first.y, box.first.z}, high[3] = {box.second.x, box.second.y, box.second.z};
      // Only queues a request; the mesh changes in the updates below. No reference is kept, since
      // the obstacles go away with the cache.
      cache->addBoxObstacle(low, high, nullptr);
    }
    bool upToDate = false;
    // One update rebuilds at most one touched tile, so it is repeated until the cache reports that
    // nothing is pending. The cap keeps a cache that never gets there from hanging the run.
    for (int round = 0; round < 256 && !upToDate; round++) cache->update(0, mesh, &upToDate);
    for (int i = 0; i < mesh->getMaxTiles(); i++) {
      // The cast picks the public const overload of getTile; the non-const one is private in
      // dtNavMesh.
      const dtMeshTile* tile = static_cast<const dtNavMesh*>(mesh)->getTile(i);
      // Slots of the tile array that are not in use have no header.
      if (tile && tile->header) polygons += tile->header->polyCount;
    }
  }
  dtFreeTileCache(cache);
  dtFreeNavMesh(mesh);
  return polygons;
}

// Counts as plainBuild does, so the two figures compare. A missing builder or mesh gives 0, which
// main reports as a failed run.
int enginePolygons(OgreRecast* builder) {
  int polygons = 0;
  const dtNavMesh* mesh = builder ? builder->getNavMesh() : nullptr;
  for (int i = 0; mesh && i < mesh->getMaxTiles(); i++) {
    const dtMeshTile* tile = mesh->getTile(i);
    if (tile && tile->header) polygons += tile->header->polyCount;
  }
  return polygons;
}

}  // namespace

// Builds the scene, hands its triangles and settings to the plain side, times both sides and
// prints the table. The results are written from inside the engine-thread callback and judged
// after it.
int main(int argc, char** argv) {
  const bool smoke = parseCounts(argc, argv).frames < 300;
  const int rounds = smoke ? 1 : 11;
  // Stays negative if the callback never gets as far as the timing, which the check before the
  // printing catches.
  double engineMs = -1, plainMs = -1;
  int engineCount = 0, plainCount = 0;
  const bool started = runOnEngineThread([&](SDL_Window* sdl) {
    KQ7::SRoot& root = KQ7::SRoot::getSingleton();
    KQ7::SWindow* window = root.CreateRenderWindow(sdl, "bench", 320, 240, "0");
    Ogre::ResourceGroupManager::getSingleton().createResourceGroup(GROUP, false);
    KQ7::SScene* scene = root.CreateScene("navigation");
    // One segment each way gives a floor of two triangles centred on the origin. The up vector
    // must not be parallel to the plane's normal, so it is Z and not Y.
    Ogre::MeshPtr floorMesh = Ogre::MeshManager::getSingleton().createPlane(
        "NavmeshBuildFloor", GROUP, Ogre::Plane(Ogre::Vector3::UNIT_Y, 0), 100, 100, 1, 1, true, 1, 1, 1,
        Ogre::Vector3::UNIT_Z);
    Ogre::MeshPtr boxMesh = makeBox(scene->GetOgreScenePointer());
    KQ7::SRecastCrowdManager* crowd = scene->GetRecastCrowdManager();
    std::vector<Ogre::Entity*> meshEntities;
    KQ7::SEntity* floor = scene->CreateEntity("floor", GROUP, floorMesh);
    floor->SetRecastCrowdType(KQ7::SRecastCrowdManager::RECAST_NAVIGATION_MESH);
    meshEntities.push_back(floor->getOgreEntityPointer());
    for (int i = 0; i < WALLS; i++) {
      KQ7::SEntity* wall = scene->CreateEntity("wall" + std::to_string(i), GROUP, boxMesh);
      // Column i % 8, row i / 8: wall 39 stands at x = -40 + 7 * 11 = 37, z = -40 + 4 * 18 = 32.
      // Two units high and centred at y = 1, a wall rests on the floor.
      wall->SetPosition(Ogre::Vector3(-40 + (i % 8) * 11.0f, 1, -40 + (i / 8) * 18.0f));
      wall->SetScale(Ogre::Vector3(1, 2, 8));
      wall->SetRecastCrowdType(KQ7::SRecastCrowdManager::RECAST_NAVIGATION_MESH);
      meshEntities.push_back(wall->getOgreEntityPointer());
    }
    PlainInput plain;
    for (int i = 0; i < OBSTACLES; i++) {
      KQ7::SEntity* box = scene->CreateEntity("box" + std::to_string(i), GROUP, boxMesh);
      box->SetPosition(Ogre::Vector3(-45 + (i % 10) * 10.0f, 0.5f, -36 + (i / 10) * 18.0f));
      box->SetRecastCrowdType(KQ7::SRecastCrowdManager::RECAST_BOX_OBSTACLE);
      // Passing true derives the bounds anew from the position just set, instead of taking the
      // cached ones.
      const Ogre::AxisAlignedBox bounds = box->getOgreEntityPointer()->getWorldBoundingBox(true);
      const float margin = crowd->GetParameters().getAgentRadius();
      // Makes up for the erosion that obstacles miss: with a radius of 0.5, a box 1 wide blocks 2.
      plain.obstacles.emplace_back(bounds.getMinimum() - Ogre::Vector3(margin), bounds.getMaximum() + Ogre::Vector3(margin));
    }
    // The plain program gets the triangles the engine's build reads, and the configuration its tile
    // cache builds with.
    const InputGeom geometry(meshEntities);
    // The counts are of vertices and triangles, the arrays are flat, hence the factor 3.
    plain.verts.assign(geometry.getVerts(), geometry.getVerts() + geometry.getVertCount() * 3);
    plain.tris.assign(geometry.getTris(), geometry.getTris() + geometry.getTriCount() * 3);
    plain.config = crowd->GetParameters().getRcConfig();
    plain.config.tileSize = crowd->GetTileSize();
    // The border covers the erosion radius plus three spare cells. The grid then has to span the
    // tile and both borders: 48 cells with a radius of 2 give a border of 5 and a width of 58,
    // matching the widened box in plainBuild.
    plain.config.borderSize = plain.config.walkableRadius + 3;
    plain.config.width = plain.config.height = plain.config.tileSize + plain.config.borderSize * 2;
    rcVcopy(plain.config.bmin, geometry.getMeshBoundsMin());
    rcVcopy(plain.config.bmax, geometry.getMeshBoundsMax());

    auto engineRound = [&] {
      crowd->SetTileSize(crowd->GetTileSize());
      crowd->UpdateNavigationMesh();
      if (crowd->GetTileCache()) crowd->GetTileCache()->handleUpdate(0);
      // Counted within the timed round, as plainBuild counts within its own.
      engineCount = enginePolygons(crowd->GetBuilder());
    };
    auto plainRound = [&] { plainCount = plainBuild(plain); };
    // The sides take turns twice and each side's two medians are averaged, so a slow drift of the
    // machine does not fall on one side alone.
    for (int turn = 0; turn < 2; turn++) {
      const double e = medianRoundMs(rounds, engineRound);
      const double p = medianRoundMs(rounds, plainRound);
      engineMs = turn == 0 ? e : (engineMs + e) / 2;
      plainMs = turn == 0 ? p : (plainMs + p) / 2;
    }
    root.DeleteScene(scene);
    root.DeleteRenderWindow(window);
  });
  if (!started) return 1;
  // Also keeps the ratio below from dividing by zero, and a build without polygons from passing as
  // a fast one.
  if (engineMs < 0 || plainMs <= 0 || engineCount == 0 || plainCount == 0) {
    fprintf(stderr, "a run failed: engine %.3f ms (%d polygons), plain %.3f ms (%d polygons)\n", engineMs, engineCount,
            plainMs, plainCount);
    return 1;
  }
  printf("%-52s %10s %9s\n", "100 x 100 floor, 40 walls, 50 box obstacles", "ms/build", "polygons");
  printf("%-52s %10.3f %9d\n", "plain recastnavigation (tile cache, same rcConfig)", plainMs, plainCount);
  printf("%-52s %10.3f %9d\n", "engine (UpdateNavigationMesh, handleUpdate)", engineMs, engineCount);
  printf("%-52s %10.2f\n", "ratio engine / plain", engineMs / plainMs);
  return 0;
}
