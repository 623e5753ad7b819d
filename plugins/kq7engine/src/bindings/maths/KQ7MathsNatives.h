// The maths package "KQ7Maths.pkg": angle conversions, a clamp, a dot product and quaternion
// arithmetic on float tuples, over OGRE's quaternion, matrix and vector (KQ7MathsNatives.cpp). The
// plugin entry calls the loader once among the binding loaders; the natives keep no state.
#pragma once

#include <cstddef>

#include "natives.h"
#include "plugin_kernel.h"

namespace KQ7 {

extern const NativeDefinition natKQ7Maths[];
extern const size_t natKQ7MathsCount;
int ZELMloadMaths(Mmachine* m, CBmachine* table);

}  // namespace KQ7
