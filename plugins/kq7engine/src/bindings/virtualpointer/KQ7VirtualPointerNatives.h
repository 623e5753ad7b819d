// The virtual pointer package "KQ7Vpointer.pkg": its table and loader, called once by the plugin
// entry among the binding loaders, and its natives (KQ7VirtualPointerNatives.cpp), with which a
// script makes a scene's virtual pointers, picks along them and sends their input to the widgets.
#pragma once

#include <cstddef>

#include "natives.h"
#include "plugin_kernel.h"

namespace KQ7 {

extern const NativeDefinition natKQ7Vpointer[];
extern const size_t natKQ7VpointerCount;
int ZELMloadVirtualPointer(Mmachine* m, CBmachine* table);
int ZELMfreeVirtualPointer();

}  // namespace KQ7
