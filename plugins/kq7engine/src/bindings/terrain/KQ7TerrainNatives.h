// The terrain package "KQ7Terrain.pkg": its table and loader, called once by the plugin entry among
// the binding loaders, and its natives (KQ7TerrainNatives.cpp), which make a scene's height-map
// terrains, give them their height maps and delete them.
#pragma once

#include <cstddef>

#include "natives.h"
#include "plugin_kernel.h"

namespace KQ7 {

extern const NativeDefinition natKQ7Terrain[];
extern const size_t natKQ7TerrainCount;
int ZELMloadTerrain(Mmachine* m, CBmachine* table);
int ZELMfreeTerrain();

int KQ7TerrainCreate(Mmachine* m);
int KQ7TerrainDelete(Mmachine* m);
int KQ7TerrainSetHeightMap(Mmachine* m);

}  // namespace KQ7
