// The packages of widget kinds that this engine does not have, "KQ7FLH.pkg" (flash controls) and
// "KQ7Wwidget.pkg" (2D windows shown in 3D): their tables and loaders, called once by the plugin
// entry among the binding loaders, so that scripts written against them still compile and run.
#pragma once

#include <cstddef>

#include "natives.h"
#include "plugin_kernel.h"

namespace KQ7 {

extern const NativeDefinition natKQ7FLH[];
extern const size_t natKQ7FLHCount;
extern const NativeDefinition natKQ7Wwidget[];
extern const size_t natKQ7WwidgetCount;

int ZELMloadFlashControl(Mmachine* m, CBmachine* table);
int ZELMfreeFlashControl();
int ZELMloadObjWindowWidget(Mmachine* m, CBmachine* table);
int ZELMfreeObjWindowWidget();

}  // namespace KQ7
