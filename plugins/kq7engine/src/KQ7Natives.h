// The natives of the engine package "KQ7Zelm.pkg" by family (KQ7BufferNatives.cpp,
// KQ7InfoNatives.cpp, KQ7ZELM.cpp), the package's table (KQ7ZelmPackage.cpp) and the argument
// readings they share. Every native leaves its result in its first argument's place.
#pragma once

#include <cstddef>
#include <cstdint>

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

// Pops the native's arguments but the first and puts `result` in the first one's place. 0.
int leaveResult(Mmachine* m, int arity, int32_t result);
// A float argument: NIL and NaN read as `fallback`.
float floatArg(int32_t value, float fallback = 0.0f);

}  // namespace KQ7
