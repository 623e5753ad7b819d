// The environment package "KQ7Env.pkg": its table and loader (KQ7EnvironmentPackage.cpp), called
// by the plugin entry among the binding loaders, the natives of the environment, the sun and the
// moon (KQ7EnvironmentNatives.cpp), of the sky and the water (KQ7SkyWaterNatives.cpp), and the
// steps every native of the package shares.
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

int KQ7WaterGetEnable(Mmachine* m);
int KQ7WaterSetEnable(Mmachine* m);
int KQ7SkyGetEnable(Mmachine* m);
int KQ7SkySetEnable(Mmachine* m);
int KQ7WaterComponentGetEnabled(Mmachine* m);
int KQ7WaterComponentSetEnabled(Mmachine* m);
int KQ7SkyComponentGetEnabled(Mmachine* m);
int KQ7SkyComponentSetEnabled(Mmachine* m);
int KQ7WaterGetPosition(Mmachine* m);
int KQ7WaterSetPosition(Mmachine* m);
int KQ7WaterGetColor(Mmachine* m);
int KQ7WaterSetColor(Mmachine* m);
int KQ7WaterGetAnimationSpeed(Mmachine* m);
int KQ7WaterSetAnimationSpeed(Mmachine* m);
int KQ7WaterGetSunParameters(Mmachine* m);
int KQ7WaterSetSunParameters(Mmachine* m);
int KQ7WaterGetFoamParameters(Mmachine* m);
int KQ7WaterSetFoamParameters(Mmachine* m);
int KQ7WaterGetDepthParameters(Mmachine* m);
int KQ7WaterSetDepthParameters(Mmachine* m);
int KQ7WaterGetSmoothPower(Mmachine* m);
int KQ7WaterSetSmoothPower(Mmachine* m);
int KQ7WaterGetCausticsParameters(Mmachine* m);
int KQ7WaterSetCausticsParameters(Mmachine* m);
int KQ7WaterGetGodRaysParameters(Mmachine* m);
int KQ7WaterSetGodRaysParameters(Mmachine* m);
int KQ7WaterGetPerlinNoiseParameters(Mmachine* m);
int KQ7WaterSetPerlinNoiseParameters(Mmachine* m);
int KQ7WaterGetFftNoiseParameters(Mmachine* m);
int KQ7WaterSetFftNoiseParameters(Mmachine* m);
int KQ7WaterSetWaveParameters(Mmachine* m);
int KQ7WaterGetWaveParameters(Mmachine* m);
int KQ7WaterSetGeometryComplexity(Mmachine* m);
int KQ7WaterGetGeometryComplexity(Mmachine* m);
int KQ7SkyGetAnimationSpeed(Mmachine* m);
int KQ7SkySetAnimationSpeed(Mmachine* m);
int KQ7SkyGetHdrEnable(Mmachine* m);
int KQ7SkySetHdrEnable(Mmachine* m);
int KQ7SkyGetCloudCeiling(Mmachine* m);
int KQ7SkySetCloudCeiling(Mmachine* m);
int KQ7SkyAddLayeredCloud(Mmachine* m);
int KQ7SkyRemoveLayeredCloud(Mmachine* m);
int KQ7SkyGetLayeredCloudIndexes(Mmachine* m);
int KQ7SkyGetLayeredCloudParameters(Mmachine* m);
int KQ7SkySetLayeredCloudParameters(Mmachine* m);
int KQ7SkyGetVolumetricCloudParameters(Mmachine* m);
int KQ7SkySetVolumetricCloudParameters(Mmachine* m);
int KQ7SkyGetLightningEnable(Mmachine* m);
int KQ7SkySetLightningEnable(Mmachine* m);
int KQ7SkyAddLightning(Mmachine* m);

}  // namespace KQ7
