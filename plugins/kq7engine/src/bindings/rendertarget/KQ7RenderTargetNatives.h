// The dynamic texture packages "KQ7CubeMap.pkg", "KQ7RefMap.pkg" and "KQ7Rtt.pkg": their tables
// and loaders (KQ7RenderTargetNatives.cpp), which the plugin entry calls once among the binding
// loaders.
#pragma once

#include <cstddef>

#include "natives.h"
#include "plugin_kernel.h"

namespace KQ7 {

extern const NativeDefinition natKQ7CubeMap[];
extern const size_t natKQ7CubeMapCount;
extern const NativeDefinition natKQ7RefMap[];
extern const size_t natKQ7RefMapCount;
extern const NativeDefinition natKQ7Rtt[];
extern const size_t natKQ7RttCount;

int ZELMloadDynamicCubeMap(Mmachine* m, CBmachine* table);
int ZELMfreeDynamicCubeMap();
int ZELMloadDynamicReflectionMap(Mmachine* m, CBmachine* table);
int ZELMfreeDynamicReflectionMap();
int ZELMloadRenderToTexture(Mmachine* m, CBmachine* table);
int ZELMfreeRenderToTexture();

}  // namespace KQ7
