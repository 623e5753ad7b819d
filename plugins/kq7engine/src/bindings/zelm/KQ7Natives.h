// The natives of the engine package "KQ7Zelm.pkg" by family (KQ7BufferNatives.cpp,
// KQ7InfoNatives.cpp, KQ7StatsNatives.cpp, KQ7InputNatives.cpp, KQ7StereoNatives.cpp,
// KQ7ZELM.cpp), the package's table (KQ7ZelmPackage.cpp) and the argument
// readings they share. Every native leaves its result in its first argument's place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>

#include <OgreException.h>

#include "KQ7LoadScope.h"
#include "natives.h"
#include "plugin_kernel.h"

namespace KQ7 {

// The engine package's rows, in their order; the plugin entry registers them at load.
extern const NativeDefinition natKQ7Zelm[];
extern const size_t natKQ7ZelmCount;
int RegisterEnginePackage(Mmachine* m);

// Render buffers and their reflexes.
int KQ7BufferCreate(Mmachine* m);
int KQ7BufferSetProperties(Mmachine* m);
int KQ7BufferGetFSAA(Mmachine* m);

// A buffer's stereo mode and stereo camera.
int KQ7BufferSetStereoVision(Mmachine* m);
int KQ7BufferGetStereoVisionProperties(Mmachine* m);
int KQ7BufferGetStereoMode(Mmachine* m);
int KQ7BufferSetStereoMode(Mmachine* m);
int KQ7BufferGetStereoEyeSpacing(Mmachine* m);
int KQ7BufferSetStereoEyeSpacing(Mmachine* m);
int KQ7BufferSetStereoRotateView(Mmachine* m);
int KQ7BufferGetStereoRotateView(Mmachine* m);
int KQ7BufferSetStereoProjectionCenterOffset(Mmachine* m);
int KQ7BufferSetStereoAspectRatio(Mmachine* m);
int KQ7BufferSetStereoFOVy(Mmachine* m);
int KQ7BufferSetStereoDistortion(Mmachine* m);
int KQ7BufferSetStereoChromAbCorrection(Mmachine* m);
int KQ7BufferSetStereoProjectionMatrix(Mmachine* m);
int KQ7BufferGetStereoProjectionMatrix(Mmachine* m);
int KQ7BufferGetStereoCustomProjection(Mmachine* m);
int KQ7BufferSetStereoTimeWarpMatrix(Mmachine* m);
int KQ7BufferSetStereoMeshUvParams(Mmachine* m);
int KQ7BufferSetStereoMeshTextureSize(Mmachine* m);
int KQ7BufferSetStereoWindow(Mmachine* m);
int KQ7BufferSetStereoMeshes(Mmachine* m);
int KQ7BufferGetStereoTextures(Mmachine* m);
int KQ7BufferGetStereoViewportSize(Mmachine* m);
int KQ7OverlayCreate(Mmachine* m);
int KQ7DestroyBuffer(Mmachine* m);
int KQ7CbBufferPreRender(Mmachine* m);
int KQ7CbBufferPostRender(Mmachine* m);
int KQ7CbStereoBeforeUpdate(Mmachine* m);
int KQ7CbStereoUpdateParameters(Mmachine* m);
int KQ7CbStereoUpdated(Mmachine* m);
int KQ7BufferUpdate(Mmachine* m);
int KQ7BufferWriteContent(Mmachine* m);

// Engine and renderer information, and the slice plane.
int KQ7GetAPIVersion(Mmachine* m);
int KQ7GetGeneralInfo(Mmachine* m);
int KQ7GetRenderInfo(Mmachine* m);
int KQ7GetQuadBufferEnable(Mmachine* m);
int KQ7IsShaderProfileSupported(Mmachine* m);
int KQ7GetFullscreenVideoMode(Mmachine* m);
int KQ7GetMultisamplingMode(Mmachine* m);
int KQ7GetRendererInfo(Mmachine* m);
int KQ7GetRendererList(Mmachine* m);
int KQ7GetActiveRenderer(Mmachine* m);
int KQ7EnableSlicePlane(Mmachine* m);
int KQ7SetSlicePlane(Mmachine* m);

// Frame statistics of a buffer and the engine's debug overlay.
int KQ7BufferGetAverageFPS(Mmachine* m);
int KQ7BufferGetBestFPS(Mmachine* m);
int KQ7BufferGetWorstFPS(Mmachine* m);
int KQ7BufferGetBestFrametime(Mmachine* m);
int KQ7BufferGetWorstFrametime(Mmachine* m);
int KQ7BufferGetTriangleCount(Mmachine* m);
int KQ7BufferGetBatchCount(Mmachine* m);
int KQ7DebugDisplayProperties(Mmachine* m);
int KQ7DebugSetText(Mmachine* m);
int KQ7DebugSetEnable(Mmachine* m);
int KQ7DebugGetEnable(Mmachine* m);

// Input injected into a buffer, and its picking switches.
int KQ7BufferInjectMouseMove(Mmachine* m);
int KQ7BufferInjectMouseClick(Mmachine* m);
int KQ7BufferInjectMouseUnClick(Mmachine* m);
int KQ7BufferInjectMouseWheel(Mmachine* m);
int KQ7BufferInjectTouchAdd(Mmachine* m);
int KQ7BufferInjectTouchRemove(Mmachine* m);
int KQ7BufferInjectTouchUpdate(Mmachine* m);
int KQ7BufferEnableAdvancedRayCast(Mmachine* m);
int KQ7BufferSetAdvancedRayCastMode(Mmachine* m);
int KQ7BufferGetLastMouseInfos(Mmachine* m);

// Pops the native's arguments but the first and puts `result` in the first one's place. 0.
int leaveResult(Mmachine* m, int arity, int32_t result);
// A float argument: NIL and NaN read as `fallback`.
float floatArg(int32_t value, float fallback = 0.0f);

// What a native logs when an engine call throws: the exception's text in its one %s.
inline const char* const EXCEPTION_LINE = "An exception has occurred: %s\n";

// Runs an engine call of a native; an exception of any kind is logged at `level` with `format` (one
// %s, the exception's text) and answers false, so that nothing throws across the script boundary.
// A file the call loads and the engine refuses is logged under `native`, the function that asks.
template <typename Body>
bool engineCall(int level, const char* format, Body&& body, const char* native = __builtin_FUNCTION()) {
  SLoadScope scope(native);
  try {
    body();
    return true;
  } catch (const Ogre::Exception& e) {
    ww->MMechostr(level, format, e.getDescription().c_str());
  } catch (const std::exception& e) {
    ww->MMechostr(level, format, e.what());
  } catch (...) {
    ww->MMechostr(level, format, "unknown exception");
  }
  return false;
}

}  // namespace KQ7
