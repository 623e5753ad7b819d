// The natives package "Ar_toolkit.pkg": the marker, camera-parameters and blob-detector types, the
// training-finished event and the AR natives, registered by LoadArToolkit. The tests reach the
// natives and the types through here.
#pragma once

#include <cstddef>

#include "ar_marker.h"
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
// Called by a marker's training thread when its training ends: the VM thread then calls the marker's
// training callback with 1 (trained) or 0 (failed), unless the marker is gone by then. 0, or the
// kernel's refusal.
int postArMarkerTrained(const ArMarker& marker, bool trained);
// The event's handler; the event names its marker by the marker's serial.
int getArMarkerTrainnedCb(Mmachine* m, intptr_t serial, intptr_t parameter);
