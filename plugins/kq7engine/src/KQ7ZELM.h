// The 3D plugin's entry (key "kq7engine"): its globals, start-up, hooks and shutdown, and the buffer
// reflex handlers that the render windows raise while they render.
#pragma once

#include <cstdint>
#include <string>

#include "plugin_kernel.h"

namespace KQ7 {
class SRoot;

// The machine the plugin was loaded into (the callback table is the support library's `ww`).
extern Mmachine* mm;
// The engine root; null before start-up, after a failed one and after unload.
extern SRoot* zelmRoot;
// The last injected mouse position; all bits set at load.
extern int64_t iLastMousePos;

bool initKQ7(std::string firstPack);
// Why the last start of the root failed (OGRE's words, and that no display is named when DISPLAY
// is unset); empty once a root has started.
const std::string& EngineStartFailure();
int loadingKQ7EngineMachine(Mmachine* m);

// Buffer reflex handlers: (machine, render window, unused parameter); the answer of the reflex,
// or non-zero when the window has no buffer object or the slot no callback.
int getBufferPreRenderEvent(Mmachine* m, intptr_t window, intptr_t parameter);
int getBufferPostRenderEvent(Mmachine* m, intptr_t window, intptr_t parameter);
int getBufferStereoBeforeUpdateEvent(Mmachine* m, intptr_t window, intptr_t parameter);
int getBufferStereoUpdateParametersEvent(Mmachine* m, intptr_t window, intptr_t parameter);
int getBufferStereoUpdatedEvent(Mmachine* m, intptr_t window, intptr_t parameter);

// Native "fun [] I": replaces the root with a new one; 1, or NIL when the new one does not start.
int KQ7ResetEngine(Mmachine* m);
// Calls another component's registration function with the plugin's machine and table.
int ZELMloadExternalComponent(int (*registration)(Mmachine*, CBmachine*));
std::string GetOSVersion();

// The native window handle and client size of a 2D window object's record; false when the handle
// names no 2D window.
bool ReadWindowRecord(Mmachine* m, intptr_t handle, void*& nativeWindow, int& width, int& height);

}  // namespace KQ7

int ZelmKq7engineLoadPlugin(Mmachine* m, CBmachine* table);
int ZelmKq7engineUnloadPlugin();
int ZelmKq7engineMainLoopPlugin(Mmachine* m);
int ZelmKq7engineInitWindowPlugin(Mmachine* m);
int ZelmKq7enginePauseWindowPlugin(Mmachine* m);
int ZelmKq7engineResumeWindowPlugin(Mmachine* m);
int ZelmKq7engineHandleWindowConfigurationPlugin(Mmachine* m, intptr_t window);
int ZelmKq7engineTermWindowPlugin(Mmachine* m);
int ZelmKq7engineImmediatePauseWindowPlugin(Mmachine* m);
int ZelmKq7engineHandleWindowEventPlugin(Mmachine* m);
