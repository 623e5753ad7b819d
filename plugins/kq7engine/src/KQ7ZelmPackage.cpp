// The engine package "KQ7Zelm.pkg": its one table of rows (type names, the natives of
// KQ7BufferNatives.cpp, KQ7InfoNatives.cpp,
// KQ7StatsNatives.cpp, KQ7InputNatives.cpp, KQ7StereoNatives.cpp and KQ7ZELM.cpp, the engine-wide constants) registered
// by the plugin entry at load, and the argument readings its natives share (see KQ7Natives.h).
#include <cmath>

#include "KQ7Natives.h"
#include "KQ7ZELM.h"

namespace KQ7 {

namespace {
// Declares to the VM what the engine package offers and gives its natives their common ways of
// reading a float and leaving a result. The table pairs each script-side name with a type
// signature and a function or a constant, and RegisterEnginePackage hands it to the kernel in one
// call. When a script calls a native, its arguments lie on the machine's stack; the native reads
// them, through floatArg where a float may be missing, and can end with leaveResult. The signature
// shared by the callback setters uses u0 twice, so the user value given to the setter must have
// the type that the callback takes as its second argument.
const char* const BUFFER_CALLBACK = "fun [KQ7_BUFFER fun [KQ7_BUFFER u0] u1 u0] KQ7_BUFFER";
// One argument, answered by one tuple of nine fields. The sixth is itself a tuple of an integer,
// three float triples and three float pairs. The native must build exactly this nesting, because
// scripts are type-checked against this text and not against what the native really leaves.
const char* const MOUSE_INFOS =
    "fun [KQ7_BUFFER] [KQ7_SCENE KQ7_VIEWPORT KQ7_OBJECT KQ7_MATERIAL I [I [[F F F] [F F F] [F F F]] [[F F] [F F] [F F]]] [F F F] [F F] F]";
}

// Each row holds a name, an argument count or a marker, a signature, and a function or value. The
// count must equal the top-level arguments of the signature, with a nested tuple counting as one:
// KQ7DebugDisplayProperties takes seven, two of them pairs, and KQ7BufferSetStereoDistortion takes
// two although its second holds four floats. In a signature [S r1] is a list of strings, the tail
// having the type of the whole. Constants are stored already tagged with ITOO. Values are unique
// only within a family, if at all: both KQ7_DIRECTX_RENDERER and KQ7_DIRECTX9_RENDERER are 0.
const NativeDefinition natKQ7Zelm[] = {
    {"KQ7_SCENE", NATIVE_TYPE, nullptr, 0},
    {"KQ7_VIEWPORT", NATIVE_TYPE, nullptr, 0},
    {"KQ7_OBJECT", NATIVE_TYPE, nullptr, 0},
    {"KQ7_TERRAIN", NATIVE_TYPE, nullptr, 0},
    {"KQ7_ANIM", NATIVE_TYPE, nullptr, 0},
    {"KQ7_ANIMTRACK", NATIVE_TYPE, nullptr, 0},
    {"KQ7_PHYSICBODY", NATIVE_TYPE, nullptr, 0},
    {"KQ7_PHYSICCONTRAINT", NATIVE_TYPE, nullptr, 0},
    {"KQ7_MATERIAL", NATIVE_TYPE, nullptr, 0},
    {"KQ7_TEXTURE", NATIVE_TYPE, nullptr, 0},
    {"KQ7_PHYSICMATERIAL", NATIVE_TYPE, nullptr, 0},
    {"KQ7_PHYSICCB", NATIVE_TYPE, nullptr, 0},
    {"KQ7_OVERLAY", NATIVE_TYPE, nullptr, 0},
    {"KQ7_FLASH_CONTROL", NATIVE_TYPE, nullptr, 0},
    {"KQ7_BUFFER", NATIVE_TYPE, nullptr, 0},
    {"KQ7ResetEngine", 0, "fun [] I", NATIVE_FUNCTION(KQ7ResetEngine)},
    {"KQ7BufferCreate", 6, "fun [Chn ObjWin I I I I] KQ7_BUFFER", NATIVE_FUNCTION(KQ7BufferCreate)},
    {"KQ7BufferSetProperties", 4, "fun [KQ7_BUFFER I I I] I", NATIVE_FUNCTION(KQ7BufferSetProperties)},
    {"KQ7BufferSetStereoVision", 4, "fun [KQ7_BUFFER I F F] I", NATIVE_FUNCTION(KQ7BufferSetStereoVision)},
    {"KQ7BufferGetStereoVisionProperties", 1, "fun [KQ7_BUFFER] [I F F]", NATIVE_FUNCTION(KQ7BufferGetStereoVisionProperties)},
    {"KQ7BufferGetStereoMode", 1, "fun [KQ7_BUFFER] I", NATIVE_FUNCTION(KQ7BufferGetStereoMode)},
    {"KQ7BufferSetStereoMode", 2, "fun [KQ7_BUFFER I] I", NATIVE_FUNCTION(KQ7BufferSetStereoMode)},
    {"KQ7BufferGetStereoEyeSpacing", 1, "fun [KQ7_BUFFER] F", NATIVE_FUNCTION(KQ7BufferGetStereoEyeSpacing)},
    {"KQ7BufferSetStereoEyeSpacing", 2, "fun [KQ7_BUFFER F] I", NATIVE_FUNCTION(KQ7BufferSetStereoEyeSpacing)},
    {"KQ7BufferSetStereoRotateView", 2, "fun [KQ7_BUFFER I] I", NATIVE_FUNCTION(KQ7BufferSetStereoRotateView)},
    {"KQ7BufferGetStereoRotateView", 1, "fun [KQ7_BUFFER] I", NATIVE_FUNCTION(KQ7BufferGetStereoRotateView)},
    {"KQ7BufferSetStereoProjectionCenterOffset", 2, "fun [KQ7_BUFFER F] I", NATIVE_FUNCTION(KQ7BufferSetStereoProjectionCenterOffset)},
    {"KQ7BufferSetStereoAspectRatio", 2, "fun [KQ7_BUFFER F] I", NATIVE_FUNCTION(KQ7BufferSetStereoAspectRatio)},
    {"KQ7BufferSetStereoFOVy", 2, "fun [KQ7_BUFFER F] I", NATIVE_FUNCTION(KQ7BufferSetStereoFOVy)},
    {"KQ7BufferSetStereoDistortion", 2, "fun [KQ7_BUFFER [F F F F]] I", NATIVE_FUNCTION(KQ7BufferSetStereoDistortion)},
    {"KQ7BufferSetStereoChromAbCorrection", 2, "fun [KQ7_BUFFER [F F F F]] I", NATIVE_FUNCTION(KQ7BufferSetStereoChromAbCorrection)},
    {"KQ7BufferSetStereoProjectionMatrix", 4, "fun [KQ7_BUFFER [[F F F F] [F F F F] [F F F F] [F F F F]] [[F F F F] [F F F F] [F F F F] [F F F F]] I] I",
     NATIVE_FUNCTION(KQ7BufferSetStereoProjectionMatrix)},
    {"KQ7BufferGetStereoProjectionMatrix", 1, "fun [KQ7_BUFFER] [[[F F F F] [F F F F] [F F F F] [F F F F]] [[F F F F] [F F F F] [F F F F] [F F F F]]]",
     NATIVE_FUNCTION(KQ7BufferGetStereoProjectionMatrix)},
    {"KQ7BufferGetStereoCustomProjection", 1, "fun [KQ7_BUFFER] I",
     NATIVE_FUNCTION(KQ7BufferGetStereoCustomProjection)},
    {"KQ7BufferSetStereoTimeWarpMatrix", 5, "fun [KQ7_BUFFER [[F F F F] [F F F F] [F F F F] [F F F F]] [[F F F F] [F F F F] [F F F F] [F F F F]] [[F F F F] [F F F F] [F F F F] [F F F F]] [[F F F F] [F F F F] [F F F F] [F F F F]]] I",
     NATIVE_FUNCTION(KQ7BufferSetStereoTimeWarpMatrix)},
    {"KQ7GetAPIVersion", 0, "fun [] [S S]", NATIVE_FUNCTION(KQ7GetAPIVersion)},
    {"KQ7GetGeneralInfo", 0, "fun [] [S S S S S S S S]", NATIVE_FUNCTION(KQ7GetGeneralInfo)},
    {"KQ7GetRenderInfo", 0, "fun [] [I I I I I I I I I I]", NATIVE_FUNCTION(KQ7GetRenderInfo)},
    {"KQ7GetQuadBufferEnable", 0, "fun [] I", NATIVE_FUNCTION(KQ7GetQuadBufferEnable)},
    {"KQ7IsShaderProfileSupported", 1, "fun [S] I", NATIVE_FUNCTION(KQ7IsShaderProfileSupported)},
    {"KQ7GetFullscreenVideoMode", 0, "fun [] [S r1]", NATIVE_FUNCTION(KQ7GetFullscreenVideoMode)},
    {"KQ7GetMultisamplingMode", 1, "fun [I] [S r1]", NATIVE_FUNCTION(KQ7GetMultisamplingMode)},
    {"KQ7BufferGetFSAA", 1, "fun [KQ7_BUFFER] I", NATIVE_FUNCTION(KQ7BufferGetFSAA)},
    {"KQ7GetRendererInfo", 0, "fun [] [S S]", NATIVE_FUNCTION(KQ7GetRendererInfo)},
    {"KQ7GetRendererList", 0, "fun [] [S r1]", NATIVE_FUNCTION(KQ7GetRendererList)},
    {"KQ7GetActiveRenderer", 0, "fun [] I", NATIVE_FUNCTION(KQ7GetActiveRenderer)},
    {"KQ7BufferGetAverageFPS", 1, "fun [KQ7_BUFFER] F", NATIVE_FUNCTION(KQ7BufferGetAverageFPS)},
    {"KQ7BufferGetBestFPS", 1, "fun [KQ7_BUFFER] F", NATIVE_FUNCTION(KQ7BufferGetBestFPS)},
    {"KQ7BufferGetWorstFPS", 1, "fun [KQ7_BUFFER] F", NATIVE_FUNCTION(KQ7BufferGetWorstFPS)},
    {"KQ7BufferGetBestFrametime", 1, "fun [KQ7_BUFFER] F", NATIVE_FUNCTION(KQ7BufferGetBestFrametime)},
    {"KQ7BufferGetWorstFrametime", 1, "fun [KQ7_BUFFER] F", NATIVE_FUNCTION(KQ7BufferGetWorstFrametime)},
    {"KQ7BufferGetTriangleCount", 1, "fun [KQ7_BUFFER] I", NATIVE_FUNCTION(KQ7BufferGetTriangleCount)},
    {"KQ7BufferGetBatchCount", 1, "fun [KQ7_BUFFER] I", NATIVE_FUNCTION(KQ7BufferGetBatchCount)},
    {"KQ7BufferGetLastMouseInfos", 1, MOUSE_INFOS, NATIVE_FUNCTION(KQ7BufferGetLastMouseInfos)},
    {"KQ7OverlayCreate", 2, "fun [Chn S] KQ7_OVERLAY", NATIVE_FUNCTION(KQ7OverlayCreate)},
    {"KQ7DebugDisplayProperties", 7, "fun [KQ7_SCENE KQ7_VIEWPORT KQ7_MATERIAL I [I I] [I I] I] I",
     NATIVE_FUNCTION(KQ7DebugDisplayProperties)},
    {"KQ7DebugSetText", 2, "fun [KQ7_VIEWPORT S] I", NATIVE_FUNCTION(KQ7DebugSetText)},
    {"KQ7DebugSetEnable", 2, "fun [KQ7_VIEWPORT I] I", NATIVE_FUNCTION(KQ7DebugSetEnable)},
    {"KQ7DebugGetEnable", 1, "fun [KQ7_VIEWPORT] I", NATIVE_FUNCTION(KQ7DebugGetEnable)},
    {"KQ7DestroyBuffer", 1, "fun [KQ7_BUFFER] I", NATIVE_FUNCTION(KQ7DestroyBuffer)},
    {"KQ7CbBufferPreRender", 3, BUFFER_CALLBACK, NATIVE_FUNCTION(KQ7CbBufferPreRender)},
    {"KQ7CbBufferPostRender", 3, BUFFER_CALLBACK, NATIVE_FUNCTION(KQ7CbBufferPostRender)},
    {"KQ7CbStereoBeforeUpdate", 3, BUFFER_CALLBACK, NATIVE_FUNCTION(KQ7CbStereoBeforeUpdate)},
    {"KQ7CbStereoUpdateParameters", 3, BUFFER_CALLBACK, NATIVE_FUNCTION(KQ7CbStereoUpdateParameters)},
    {"KQ7CbStereoUpdated", 3, BUFFER_CALLBACK, NATIVE_FUNCTION(KQ7CbStereoUpdated)},
    {"KQ7BufferUpdate", 1, "fun [KQ7_BUFFER] I", NATIVE_FUNCTION(KQ7BufferUpdate)},
    {"KQ7BufferWriteContent", 2, "fun [KQ7_BUFFER W] I", NATIVE_FUNCTION(KQ7BufferWriteContent)},
    {"KQ7BufferInjectMouseMove", 4, "fun [KQ7_BUFFER I I I] KQ7_BUFFER", NATIVE_FUNCTION(KQ7BufferInjectMouseMove)},
    {"KQ7BufferInjectMouseClick", 4, "fun [KQ7_BUFFER I I I] KQ7_BUFFER", NATIVE_FUNCTION(KQ7BufferInjectMouseClick)},
    {"KQ7BufferInjectMouseUnClick", 4, "fun [KQ7_BUFFER I I I] KQ7_BUFFER", NATIVE_FUNCTION(KQ7BufferInjectMouseUnClick)},
    {"KQ7BufferInjectMouseWheel", 4, "fun [KQ7_BUFFER I I I] KQ7_BUFFER", NATIVE_FUNCTION(KQ7BufferInjectMouseWheel)},
    {"KQ7BufferInjectTouchAdd", 4, "fun [KQ7_BUFFER I I I] KQ7_BUFFER", NATIVE_FUNCTION(KQ7BufferInjectTouchAdd)},
    {"KQ7BufferInjectTouchRemove", 2, "fun [KQ7_BUFFER I] KQ7_BUFFER", NATIVE_FUNCTION(KQ7BufferInjectTouchRemove)},
    {"KQ7BufferInjectTouchUpdate", 6, "fun [KQ7_BUFFER I I I I I] KQ7_BUFFER", NATIVE_FUNCTION(KQ7BufferInjectTouchUpdate)},
    {"KQ7BufferEnableAdvancedRayCast", 2, "fun [KQ7_BUFFER I] KQ7_BUFFER", NATIVE_FUNCTION(KQ7BufferEnableAdvancedRayCast)},
    {"KQ7BufferSetAdvancedRayCastMode", 2, "fun [KQ7_BUFFER I] KQ7_BUFFER", NATIVE_FUNCTION(KQ7BufferSetAdvancedRayCastMode)},
    {"KQ7EnableSlicePlane", 1, "fun [I] I", NATIVE_FUNCTION(KQ7EnableSlicePlane)},
    {"KQ7SetSlicePlane", 2, "fun [[F F F] F] I", NATIVE_FUNCTION(KQ7SetSlicePlane)},
    {"KQ7_DIRECTX_RENDERER", NATIVE_CONSTANT, "I", ITOO(0)},
    {"KQ7_DIRECTX9_RENDERER", NATIVE_CONSTANT, "I", ITOO(0)},
    {"KQ7_DIRECTX11_RENDERER", NATIVE_CONSTANT, "I", ITOO(1)},
    {"KQ7_OPENGL_RENDERER", NATIVE_CONSTANT, "I", ITOO(2)},
    {"KQ7_VULKAN_RENDERER", NATIVE_CONSTANT, "I", ITOO(4)},
    {"KQ7_TINY_RENDERER", NATIVE_CONSTANT, "I", ITOO(6)},
    {"KQ7_METAL_RENDERER", NATIVE_CONSTANT, "I", ITOO(5)},
    {"KQ7_LOCAL_TS", NATIVE_CONSTANT, "I", ITOO(0)},
    {"KQ7_PARENT_TS", NATIVE_CONSTANT, "I", ITOO(1)},
    {"KQ7_WORLD_TS", NATIVE_CONSTANT, "I", ITOO(2)},
    {"KQ7_MATRIX_XYZ", NATIVE_CONSTANT, "I", ITOO(0)},
    {"KQ7_MATRIX_XZY", NATIVE_CONSTANT, "I", ITOO(1)},
    {"KQ7_MATRIX_YXZ", NATIVE_CONSTANT, "I", ITOO(2)},
    {"KQ7_MATRIX_YZX", NATIVE_CONSTANT, "I", ITOO(3)},
    {"KQ7_MATRIX_ZXY", NATIVE_CONSTANT, "I", ITOO(4)},
    {"KQ7_MATRIX_ZYX", NATIVE_CONSTANT, "I", ITOO(5)},
    {"KQ7_LL_LOW", NATIVE_CONSTANT, "I", ITOO(4)},
    {"KQ7_LL_NORMAL", NATIVE_CONSTANT, "I", ITOO(2)},
    {"KQ7_LL_BOREME", NATIVE_CONSTANT, "I", ITOO(1)},
    {"KQ7_FOG_NONE", NATIVE_CONSTANT, "I", ITOO(0)},
    {"KQ7_FOG_EXP", NATIVE_CONSTANT, "I", ITOO(1)},
    {"KQ7_FOG_EXP2", NATIVE_CONSTANT, "I", ITOO(2)},
    {"KQ7_FOG_LINEAR", NATIVE_CONSTANT, "I", ITOO(3)},
    {"KQ7_FLASH_SCALE_SHOWALL", NATIVE_CONSTANT, "I", ITOO(0)},
    {"KQ7_FLASH_SCALE_NOBORDER", NATIVE_CONSTANT, "I", ITOO(1)},
    {"KQ7_FLASH_SCALE_EXACTFIT", NATIVE_CONSTANT, "I", ITOO(2)},
    {"KQ7_FLASH_LOW", NATIVE_CONSTANT, "I", ITOO(0)},
    {"KQ7_FLASH_MEDIUM", NATIVE_CONSTANT, "I", ITOO(1)},
    {"KQ7_FLASH_HIGH", NATIVE_CONSTANT, "I", ITOO(2)},
    {"KQ7_FLASH_BEST", NATIVE_CONSTANT, "I", ITOO(3)},
    {"KQ7_FLASH_AUTOLOW", NATIVE_CONSTANT, "I", ITOO(4)},
    {"KQ7_FLASH_AUTOHIGH", NATIVE_CONSTANT, "I", ITOO(5)},
    {"KQ7_SM_NONE", NATIVE_CONSTANT, "I", ITOO(0)},
    {"KQ7_SM_ANAGLYPH_RC", NATIVE_CONSTANT, "I", ITOO(1)},
    {"KQ7_SM_ANAGLYPH_YB", NATIVE_CONSTANT, "I", ITOO(2)},
    {"KQ7_SM_INTERLACED_V", NATIVE_CONSTANT, "I", ITOO(3)},
    {"KQ7_SM_INTERLACED_H", NATIVE_CONSTANT, "I", ITOO(4)},
    {"KQ7_SM_INTERLACED_CB", NATIVE_CONSTANT, "I", ITOO(5)},
    {"KQ7_SM_SIDE_BY_SIDE", NATIVE_CONSTANT, "I", ITOO(6)},
    {"KQ7_SM_UP_DOWN", NATIVE_CONSTANT, "I", ITOO(7)},
    {"KQ7_SM_QUAD_BUFFER", NATIVE_CONSTANT, "I", ITOO(8)},
    {"KQ7_SM_OCULUS", NATIVE_CONSTANT, "I", ITOO(9)},
    {"KQ7_SM_OCULUS2", NATIVE_CONSTANT, "I", ITOO(10)},
    {"KQ7_SM_CARDBOARD", NATIVE_CONSTANT, "I", ITOO(11)},
    {"KQ7_SM_OPENVR", NATIVE_CONSTANT, "I", ITOO(12)},
    {"KQ7_SM_OCULUSM", NATIVE_CONSTANT, "I", ITOO(13)},
    {"KQ7_SM_OPENXR", NATIVE_CONSTANT, "I", ITOO(14)},
    {"KQ7_SM_MONO", NATIVE_CONSTANT, "I", ITOO(15)},
    {"KQ7_SM_DUALOUTPUT", NATIVE_CONSTANT, "I", ITOO(0)},
    {"KQ7_FALSE", NATIVE_CONSTANT, "I", ITOO(0)},
    {"KQ7_TRUE", NATIVE_CONSTANT, "I", ITOO(1)},
    {"KQ7_PARTICLE_BB_POINT", NATIVE_CONSTANT, "I", ITOO(1)},
    {"KQ7_PARTICLE_BB_SELFORIENTED", NATIVE_CONSTANT, "I", ITOO(4)},
    {"KQ7_PARTICLE_BB_COMMONORIENTED", NATIVE_CONSTANT, "I", ITOO(8)},
    {"KQ7_POLY_POINTS", NATIVE_CONSTANT, "I", ITOO(1)},
    {"KQ7_POLY_SOLID", NATIVE_CONSTANT, "I", ITOO(4)},
    {"KQ7_POLY_WIREFRAME", NATIVE_CONSTANT, "I", ITOO(8)},
    {"KQ7_PROJECTION_PERSPECTIVE", NATIVE_CONSTANT, "I", ITOO(1)},
    {"KQ7_PROJECTION_ORTHOGRAPHIC", NATIVE_CONSTANT, "I", ITOO(4)},
    {"KQ7_EMITTER_BOX", NATIVE_CONSTANT, "I", ITOO(1)},
    {"KQ7_EMITTER_CYLINDER", NATIVE_CONSTANT, "I", ITOO(4)},
    {"KQ7_EMITTER_ELLIPSOID", NATIVE_CONSTANT, "I", ITOO(8)},
    {"KQ7_EMITTER_HOLLOWELLIPSOID", NATIVE_CONSTANT, "I", ITOO(16)},
    {"KQ7_EMITTER_POINT", NATIVE_CONSTANT, "I", ITOO(32)},
    {"KQ7_EMITTER_RING", NATIVE_CONSTANT, "I", ITOO(64)},
    {"KQ7_OBJECT_MOUSE_ENABLE", NATIVE_CONSTANT, "I", ITOO(1)},
    {"KQ7_OBJECT_MOUSE_FOREGROUND", NATIVE_CONSTANT, "I", ITOO(4)},
};
// Worked out from the array itself, so a row added or removed above needs no second edit. It has
// to stay in this file, where the full array type is known; on a pointer the division would give a
// wrong count.
const size_t natKQ7ZelmCount = sizeof natKQ7Zelm / sizeof natKQ7Zelm[0];

// Needs `ww` to be set, so it can run only after the load entry has kept the callback table. The
// kernel's answer is passed back unchanged, through loadingKQ7EngineMachine.
int RegisterEnginePackage(Mmachine* m) {
  return ww->PKhardpak2(m, "KQ7Zelm.pkg", static_cast<int32_t>(natKQ7ZelmCount), natKQ7Zelm);
}

// Replaces a native's arguments on the stack with its one result. With an arity of 4 the loop
// pulls three values and the last slot is overwritten; with an arity of 1 nothing is pulled. The
// arity must be at least 1 and match the table row, or the stack is left too high or too low for
// the caller. A native without arguments has no slot to overwrite and pushes its result instead,
// as KQ7ResetEngine does.
int leaveResult(Mmachine* m, int arity, int32_t result) {
  // Counting starts at 1 because one slot is kept for the result. The arguments are gone after
  // this, so a native must have read all it needs before it calls here.
  for (int i = 1; i < arity; i++) ww->MMpull(m);
  // The value is stored as given, with no tagging, so an integer has to come in through ITOO
  // already, while NIL goes in as it is.
  ww->MMset(m, 0, result);
  // The constant 0 lets a native finish with a single return statement that both leaves the result
  // and reports success.
  return 0;
}

// Reads a VM float with a default for a value that is missing or not a number. floatArg(NIL, 1.0f)
// gives 1.0, and so does a NaN, while a VM float of 2.5 comes back as 2.5. The caller picks the
// fallback, so it should be a value that the engine call accepts.
float floatArg(int32_t value, float fallback) {
  // NIL is a marker and not a float, so it has to be caught before OTOF reads its bits as a
  // number.
  if (value == NIL) return fallback;
  const float f = OTOF(value);
  // Comparisons with a NaN are false, so a later range check could let one slip through into the
  // engine's matrices and positions. Infinities are not replaced here; a native that cannot take
  // them has to check for itself.
  return std::isnan(f) ? fallback : f;
}

}  // namespace KQ7
