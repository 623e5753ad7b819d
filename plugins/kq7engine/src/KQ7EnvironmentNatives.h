// The environment package "KQ7Env.pkg": its table and loader (KQ7EnvironmentPackage.cpp), called
// by the plugin entry among the binding loaders, the natives of the environment, the sun and the
// moon (KQ7EnvironmentNatives.cpp), and the steps every native of the package shares.
#pragma once

#include <cstddef>

#include "natives.h"
#include "plugin_kernel.h"

namespace KQ7 {

class SScene;
class SEnvironment;

extern const NativeDefinition natKQ7Env[];
extern const size_t natKQ7EnvCount;
int ZELMloadEnvironment(Mmachine* m, CBmachine* table);
int ZELMfreeEnvironment();

// The scene under a native's `arity` arguments, after the package's checks in their order: a NIL
// scene answers NIL silently, a refused render-time call (when `renderCheck`) and a destroyed
// scene log their lines. Null when the native is to answer NIL.
SScene* envSceneArg(Mmachine* m, int arity, const char* native, bool renderCheck);
// The same, then the scene's environment; null when there is none.
SEnvironment* envArg(Mmachine* m, int arity, const char* native, bool renderCheck);

int KQ7EnvironmentRegisterViewport(Mmachine* m);
int KQ7EnvironmentUnregisterViewport(Mmachine* m);
int KQ7EnvironmentGetRegisteredViewports(Mmachine* m);
int KQ7EnvironmentGetEnable(Mmachine* m);
int KQ7EnvironmentSetEnable(Mmachine* m);
int KQ7EnvironmentGetWindSpeed(Mmachine* m);
int KQ7EnvironmentSetWindSpeed(Mmachine* m);
int KQ7EnvironmentGetWindDirection(Mmachine* m);
int KQ7EnvironmentSetWindDirection(Mmachine* m);
int KQ7EnvironmentGetHumidity(Mmachine* m);
int KQ7EnvironmentSetHumidity(Mmachine* m);
int KQ7EnvironmentGetTimeSpeedFactor(Mmachine* m);
int KQ7EnvironmentSetTimeSpeedFactor(Mmachine* m);
int KQ7EnvironmentGetPaused(Mmachine* m);
int KQ7EnvironmentSetPaused(Mmachine* m);
int KQ7EnvironmentGetDateTime(Mmachine* m);
int KQ7EnvironmentSetDateTime(Mmachine* m);
int KQ7EnvironmentGetLongitude(Mmachine* m);
int KQ7EnvironmentSetLongitude(Mmachine* m);
int KQ7EnvironmentGetLatitude(Mmachine* m);
int KQ7EnvironmentSetLatitude(Mmachine* m);

int KQ7SunGetLightColor(Mmachine* m);
int KQ7SunSetLightColor(Mmachine* m);
int KQ7MoonGetLightColor(Mmachine* m);
int KQ7MoonSetLightColor(Mmachine* m);
int KQ7MoonGetTexturePath(Mmachine* m);
int KQ7MoonSetTexturePath(Mmachine* m);

}  // namespace KQ7
