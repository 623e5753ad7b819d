// The line package "KQ7Line.pkg" (KQ7LineNatives.cpp): its table and loader, called once by the
// plugin entry among the binding loaders.
#pragma once

#include <cstddef>

#include "natives.h"
#include "plugin_kernel.h"

namespace KQ7 {

extern const NativeDefinition natKQ7Line[];
extern const size_t natKQ7LineCount;
int ZELMloadLineEntity(Mmachine* m, CBmachine* table);
int ZELMfreeLineEntity();

}  // namespace KQ7
