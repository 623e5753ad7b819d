// The shadow package "KQ7Lighting.pkg" (KQ7LightingNatives.cpp): its table and loader, called once
// by the plugin entry among the binding loaders.
#pragma once

#include <cstddef>

#include "natives.h"
#include "plugin_kernel.h"

namespace KQ7 {

extern const NativeDefinition natKQ7Lighting[];
extern const size_t natKQ7LightingCount;
int ZELMloadLighting(Mmachine* m, CBmachine* table);
int ZELMfreeLighting();

}  // namespace KQ7
