// The natives package "math_toolkit.pkg": the smoother object type and its natives, registered by
// LoadMathToolkit. The tests reach the natives and the type through here.
#pragma once

#include <cstddef>

#include "natives.h"
#include "plugin_kernel.h"

// The type number of "OBJSMOOTHERZELM", -1 until the toolkit is loaded.
extern int ObjSmootherType;

extern const NativeDefinition mathToolkitRows[];
extern const size_t mathToolkitRowCount;

int destroySmootherObj(Mmachine* m, intptr_t handle, int32_t value);
