// The light package "KQ7Light.pkg" (KQ7LightNatives.cpp): its table and loader, called once by the
// plugin entry among the binding loaders.
#pragma once

#include <cstddef>

#include "natives.h"
#include "plugin_kernel.h"

namespace KQ7 {

extern const NativeDefinition natKQ7Light[];
extern const size_t natKQ7LightCount;
int ZELMloadLight(Mmachine* m, CBmachine* table);
int ZELMfreeLight();

}  // namespace KQ7
