// The bitmap widget package "KQ7BmpWidget.pkg": its table and loader, called once by the plugin
// entry among the binding loaders, and its natives (KQ7BitmapWidgetNatives.cpp), which make bitmap
// widgets over viewports or in materials and fill them from 2D bitmaps and raw pixel buffers.
#pragma once

#include <cstddef>

#include "natives.h"
#include "plugin_kernel.h"

namespace KQ7 {

extern const NativeDefinition natKQ7BmpWidget[];
extern const size_t natKQ7BmpWidgetCount;
int ZELMloadBitmapWidget(Mmachine* m, CBmachine* table);
int ZELMfreeBitmapWidget();

}  // namespace KQ7
