// The entity package "KQ7Entity.pkg": its table, its natives and its loader (KQ7EntityNatives.cpp),
// called once by the plugin entry among the binding loaders.
#pragma once

#include <cstddef>

#include "natives.h"
#include "plugin_kernel.h"

namespace KQ7 {

extern const NativeDefinition natKQ7Entity[];
extern const size_t natKQ7EntityCount;
int ZELMloadEntity(Mmachine* m, CBmachine* table);
int ZELMfreeEntity();

}  // namespace KQ7
