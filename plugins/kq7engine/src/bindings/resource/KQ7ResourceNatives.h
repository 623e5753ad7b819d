// The resource package "KQ7Res.pkg" (KQ7ResourceNatives.cpp): its table and loader, called once by
// the plugin entry among the binding loaders.
#pragma once

#include <cstddef>

#include "natives.h"
#include "plugin_kernel.h"

namespace KQ7 {

extern const NativeDefinition natKQ7Res[];
extern const size_t natKQ7ResCount;
int ZELMloadResources(Mmachine* m, CBmachine* table);
int ZELMfreeResources();

}  // namespace KQ7
