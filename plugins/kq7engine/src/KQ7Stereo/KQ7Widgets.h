// What the engine uses of the 3D widgets in one include: the widget manager with its listeners and
// input, the widget base and its factories, the bitmap widget and the keyboard hook.
#pragma once

#include "KQ7BitmapWidget.h"
#include "KQ7KeyboardHook.h"
#include "KQ7Widget.h"
#include "KQ7WidgetListener.h"
#include "KQ7WidgetManager.h"
