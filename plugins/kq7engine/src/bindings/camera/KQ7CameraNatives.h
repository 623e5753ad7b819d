// The camera package "KQ7Camera.pkg": its table, its natives and its loader (KQ7CameraNatives.cpp),
// called once by the plugin entry among the binding loaders.
#pragma once

#include <cstddef>

#include "natives.h"
#include "plugin_kernel.h"

namespace KQ7 {

extern const NativeDefinition natKQ7Camera[];
extern const size_t natKQ7CameraCount;
int ZELMloadCamera(Mmachine* m, CBmachine* table);
int ZELMfreeCamera();

}  // namespace KQ7
