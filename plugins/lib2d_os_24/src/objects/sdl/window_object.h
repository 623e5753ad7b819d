// The window's script object: finding the native window of a window value, creating and
// destroying the window, and the window type's destroy callback. "window.pkg" registers the
// natives; other packages reuse the lookup for their own values.
#pragma once

#include <cstdint>

#include "plugin_kernel.h"

class ZelmSDLWindow;

// The native window of a window value, or null (logged: NIL, or a window that no longer exists).
ZelmSDLWindow* getWindowHandle(Mmachine* m, int32_t value);

// _CRwindow: (channel, parent, x, y, width, height, style, name) -> the window.
int GRCreateWindow(Mmachine* m);
// _DSwindow: (window) -> 0.
int GRDestroyObjWin(Mmachine* m);
// Destroy callback of "OBJTYPWINDOW".
int D2WINDOW(Mmachine* m, intptr_t handle, int32_t value);
