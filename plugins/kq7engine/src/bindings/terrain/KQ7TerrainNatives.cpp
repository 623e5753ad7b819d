// The terrain natives and their package "KQ7Terrain.pkg": a terrain is made by its scene and bound
// to a KQ7_TERRAIN object under the scene's object (see KQ7TerrainNatives.h).
#include <OgreTerrain.h>

#include <string>

#include "KQ7Binders.h"
#include "KQ7BindingValues.h"
#include "KQ7Scene.h"
#include "KQ7Terrain.h"
#include "KQ7TerrainNatives.h"
#include "KQ7VmObjects.h"

namespace KQ7 {

namespace {

// Batch sizes are vertices along a batch's edge, of the form 2^n + 1.
constexpr int DEFAULT_MIN_BATCH = 33;

// The batch size used when no larger maximum is given: the next size of that form.
int nextBatchSize(int minimum) { return 2 * (minimum - 1) + 1; }

}  // namespace

int KQ7TerrainCreate(Mmachine* m) {
  std::string name;
  SScene* scene = handleArg<SScene>(m, ww->MMget(m, 1));
  const int32_t channel = scene ? objectChannelOf(m, KQ7SCENETYPE, scene) : NIL;
  if (channel == NIL || !textArg(m, ww->MMget(m, 0), name)) return leaveResult(m, 2, NIL);
  STerrain* terrain = nullptr;
  if (!engineCall(16, EXCEPTION_LINE, [&] { terrain = scene->CreateTerrain(name); })) return leaveResult(m, 2, NIL);
  ww->MMpull(m);
  ww->MMpull(m);
  return createTerrain(m, channel, terrain, scene);
}

int KQ7TerrainDelete(Mmachine* m) {
  const int32_t value = ww->MMget(m, 0);
  if (value == NIL) return leaveResult(m, 1, NIL);
  ww->OBJdelTM(m, KQ7TERRAINTYPE, value);
  return leaveResult(m, 1, ITOO(1));
}

int KQ7TerrainSetHeightMap(Mmachine* m) {
  STerrain* terrain = handleArg<STerrain>(m, ww->MMget(m, 5));
  std::string path;
  if (!terrain || !slashedArg(m, ww->MMget(m, 4), path)) return leaveResult(m, 6, NIL);
  float worldSize = readFloat(ww->MMget(m, 3));
  if (!(worldSize > 0.0f)) worldSize = 100.0f;
  float inputScale = readFloat(ww->MMget(m, 2));
  if (!(inputScale > 0.0f)) inputScale = 1.0f;
  const int32_t givenMin = ww->MMget(m, 1), givenMax = ww->MMget(m, 0);
  int minimum = intArg(givenMin, 0);
  if (minimum <= 0) minimum = DEFAULT_MIN_BATCH;
  const int maximum = givenMax != NIL && intArg(givenMax) > minimum ? intArg(givenMax) : nextBatchSize(minimum);
  // Larger batches than OGRE's terrain draws would only be cut to 16 bits into some other size.
  if (minimum > Ogre::Terrain::TERRAIN_MAX_BATCH_SIZE || maximum > Ogre::Terrain::TERRAIN_MAX_BATCH_SIZE) {
    return leaveResult(m, 6, NIL);
  }
  bool defined = false;
  if (!engineCall(16, EXCEPTION_LINE, [&] {
        defined = terrain->DefineHeightMap(path, worldSize, inputScale, static_cast<unsigned short>(minimum),
                                           static_cast<unsigned short>(maximum));
      })) {
    return leaveResult(m, 6, NIL);
  }
  return leaveResult(m, 6, defined ? ITOO(1) : NIL);
}

const NativeDefinition natKQ7Terrain[] = {
    {"KQ7TerrainCreate", 2, "fun [KQ7_SCENE S] KQ7_TERRAIN", NATIVE_FUNCTION(KQ7TerrainCreate)},
    {"KQ7TerrainDelete", 1, "fun [KQ7_TERRAIN] I", NATIVE_FUNCTION(KQ7TerrainDelete)},
    {"KQ7TerrainSetHeightMap", 6, "fun [KQ7_TERRAIN P F F I I] I", NATIVE_FUNCTION(KQ7TerrainSetHeightMap)},
};
const size_t natKQ7TerrainCount = sizeof natKQ7Terrain / sizeof natKQ7Terrain[0];

int ZELMloadTerrain(Mmachine* m, CBmachine*) {
  return ww->PKhardpak2(m, "KQ7Terrain.pkg", static_cast<int32_t>(natKQ7TerrainCount), natKQ7Terrain);
}

int ZELMfreeTerrain() { return 0; }

}  // namespace KQ7
