// The natives package "Ar_toolkit.pkg": the marker, camera-parameters and blob-detector types, the
// training-finished event and the AR natives, registered by LoadArToolkit. The tests reach the
// natives and the types through here.
#pragma once

#include <cstddef>

#include "natives.h"
#include "plugin_kernel.h"

// The type numbers of "OBJMARKERZELM", "OBJARCAMERAPARAMZELM" and "OBJBLOBDETECTORZELM", and the
// event AR_MARKER_TRAINNED_CB; -1 until the toolkit is loaded.
extern int ObjArMarkerType;
extern int ObjArCameraParamType;
extern int ObjBlobDetectorType;
extern int AR_MARKER_TRAINNED_CB;

extern const NativeDefinition arToolkitRows[];
extern const size_t arToolkitRowCount;

int LoadArToolkit(Mmachine* m);
int UnloadArToolkit();
int getArMarkerTrainnedCb(Mmachine* m, intptr_t handle, intptr_t parameter);
