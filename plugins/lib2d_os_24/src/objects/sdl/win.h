// The natives of "window.pkg" and its table; the control and bitmap packages register several of
// these functions again for their own values.
#pragma once

#include "natives.h"
#include "plugin_kernel.h"

extern const NativeDefinition base_window[];
extern const int base_window_count;

int GRResizeWindow(Mmachine* m);
int GRReposWindow(Mmachine* m);
int GRGetSizePositionWindow(Mmachine* m);
int GRGetPositionSizeWindow(Mmachine* m);
int GRSetWindowName(Mmachine* m);
int GRShowWindow(Mmachine* m);
int GREnableWindow(Mmachine* m);
int GRDrawRectangle(Mmachine* m);
int GRDrawLine(Mmachine* m);
int GRDrawCircle(Mmachine* m);
int GRTextOut(Mmachine* m);
int GRSetWindowTransparency(Mmachine* m);
int GRSimulateWindowTransparency(Mmachine* m);
