// The bone package "KQ7Bone.pkg" (KQ7BoneNatives.cpp): its table and loader, called once by the
// plugin entry among the binding loaders.
#pragma once

#include <cstddef>

#include "natives.h"
#include "plugin_kernel.h"

namespace KQ7 {

extern const NativeDefinition natKQ7Bone[];
extern const size_t natKQ7BoneCount;
int ZELMloadBone(Mmachine* m, CBmachine* table);
int ZELMfreeBone();

}  // namespace KQ7
