// The environment package "KQ7Env.pkg": its one table of rows (the environment natives, the sun and
// moon natives, and the water and sky component constants) and its loader (see
// KQ7EnvironmentNatives.h).
#include "KQ7EnvironmentNatives.h"

namespace KQ7 {

// Describes the package to the script machine as one flat table and hands it over in a single
// call. A function row holds the script name, the argument count, the type signature and the C
// function; a constant row puts NATIVE_CONSTANT in the count's place and an ITOO value in the
// function's. The count must agree with the signature: KQ7EnvironmentSetDateTime has 7, the scene
// plus six integers, while a tuple result adds nothing to it. Water constants run from 1 to 8 and
// sky constants start again at 1, so a number has meaning only within its own group.
const NativeDefinition natKQ7Env[] = {
    {"KQ7EnvironmentRegisterViewport", 2, "fun [KQ7_SCENE KQ7_VIEWPORT] I",
     NATIVE_FUNCTION(KQ7EnvironmentRegisterViewport)},
    {"KQ7EnvironmentUnregisterViewport", 2, "fun [KQ7_SCENE KQ7_VIEWPORT] I",
     NATIVE_FUNCTION(KQ7EnvironmentUnregisterViewport)},
    {"KQ7EnvironmentGetRegisteredViewports", 1, "fun [KQ7_SCENE] [KQ7_VIEWPORT r1]",
     NATIVE_FUNCTION(KQ7EnvironmentGetRegisteredViewports)},
    {"KQ7EnvironmentGetEnable", 1, "fun [KQ7_SCENE] I", NATIVE_FUNCTION(KQ7EnvironmentGetEnable)},
    {"KQ7EnvironmentSetEnable", 2, "fun [KQ7_SCENE I] I", NATIVE_FUNCTION(KQ7EnvironmentSetEnable)},
    {"KQ7EnvironmentGetWindSpeed", 1, "fun [KQ7_SCENE] F", NATIVE_FUNCTION(KQ7EnvironmentGetWindSpeed)},
    {"KQ7EnvironmentSetWindSpeed", 2, "fun [KQ7_SCENE F] I", NATIVE_FUNCTION(KQ7EnvironmentSetWindSpeed)},
    {"KQ7EnvironmentGetWindDirection", 1, "fun [KQ7_SCENE] [F F]", NATIVE_FUNCTION(KQ7EnvironmentGetWindDirection)},
    {"KQ7EnvironmentSetWindDirection", 3, "fun [KQ7_SCENE F F] I", NATIVE_FUNCTION(KQ7EnvironmentSetWindDirection)},
    {"KQ7EnvironmentGetHumidity", 1, "fun [KQ7_SCENE] F", NATIVE_FUNCTION(KQ7EnvironmentGetHumidity)},
    {"KQ7EnvironmentSetHumidity", 2, "fun [KQ7_SCENE F] I", NATIVE_FUNCTION(KQ7EnvironmentSetHumidity)},
    {"KQ7EnvironmentGetTimeSpeedFactor", 1, "fun [KQ7_SCENE] F", NATIVE_FUNCTION(KQ7EnvironmentGetTimeSpeedFactor)},
    {"KQ7EnvironmentSetTimeSpeedFactor", 2, "fun [KQ7_SCENE F] I",
     NATIVE_FUNCTION(KQ7EnvironmentSetTimeSpeedFactor)},
    {"KQ7EnvironmentGetPaused", 1, "fun [KQ7_SCENE] I", NATIVE_FUNCTION(KQ7EnvironmentGetPaused)},
    {"KQ7EnvironmentSetPaused", 2, "fun [KQ7_SCENE I] I", NATIVE_FUNCTION(KQ7EnvironmentSetPaused)},
    {"KQ7EnvironmentGetDateTime", 1, "fun [KQ7_SCENE] [I I I I I I]", NATIVE_FUNCTION(KQ7EnvironmentGetDateTime)},
    {"KQ7EnvironmentSetDateTime", 7, "fun [KQ7_SCENE I I I I I I] I", NATIVE_FUNCTION(KQ7EnvironmentSetDateTime)},
    {"KQ7EnvironmentGetLongitude", 1, "fun [KQ7_SCENE] F", NATIVE_FUNCTION(KQ7EnvironmentGetLongitude)},
    {"KQ7EnvironmentSetLongitude", 2, "fun [KQ7_SCENE F] I", NATIVE_FUNCTION(KQ7EnvironmentSetLongitude)},
    {"KQ7EnvironmentGetLatitude", 1, "fun [KQ7_SCENE] F", NATIVE_FUNCTION(KQ7EnvironmentGetLatitude)},
    {"KQ7EnvironmentSetLatitude", 2, "fun [KQ7_SCENE F] I", NATIVE_FUNCTION(KQ7EnvironmentSetLatitude)},
    {"KQ7SunGetLightColor", 1, "fun [KQ7_SCENE] I", NATIVE_FUNCTION(KQ7SunGetLightColor)},
    {"KQ7SunSetLightColor", 2, "fun [KQ7_SCENE I] I", NATIVE_FUNCTION(KQ7SunSetLightColor)},
    {"KQ7MoonGetLightColor", 1, "fun [KQ7_SCENE] I", NATIVE_FUNCTION(KQ7MoonGetLightColor)},
    {"KQ7MoonSetLightColor", 2, "fun [KQ7_SCENE I] I", NATIVE_FUNCTION(KQ7MoonSetLightColor)},
    {"KQ7MoonGetTexturePath", 1, "fun [KQ7_SCENE] S", NATIVE_FUNCTION(KQ7MoonGetTexturePath)},
    {"KQ7MoonSetTexturePath", 2, "fun [KQ7_SCENE S] I", NATIVE_FUNCTION(KQ7MoonSetTexturePath)},
    {"KQ7_WATER_COMPONENT_SUN", NATIVE_CONSTANT, "I", ITOO(1)},
    {"KQ7_WATER_COMPONENT_FOAM", NATIVE_CONSTANT, "I", ITOO(2)},
    {"KQ7_WATER_COMPONENT_DEPTH", NATIVE_CONSTANT, "I", ITOO(3)},
    {"KQ7_WATER_COMPONENT_SMOOTH", NATIVE_CONSTANT, "I", ITOO(4)},
    {"KQ7_WATER_COMPONENT_CAUSTICS", NATIVE_CONSTANT, "I", ITOO(5)},
    {"KQ7_WATER_COMPONENT_UNDERWATER", NATIVE_CONSTANT, "I", ITOO(6)},
    {"KQ7_WATER_COMPONENT_UNDERWATER_REFLECTIONS", NATIVE_CONSTANT, "I", ITOO(7)},
    {"KQ7_WATER_COMPONENT_GODRAYS", NATIVE_CONSTANT, "I", ITOO(8)},
    {"KQ7_SKY_COMPONENT_LAYERER_CLOUD", NATIVE_CONSTANT, "I", ITOO(1)},
    {"KQ7_SKY_COMPONENT_VOLUMETRIC_CLOUD", NATIVE_CONSTANT, "I", ITOO(2)},
};
// Derived from the array, so adding or removing a row needs no other edit. It has to be computed
// here, because the header declares the table without a size and sizeof would not work on it
// elsewhere. The header's extern declarations also give both constants external linkage, which a
// const at namespace scope would not have by default.
const size_t natKQ7EnvCount = sizeof natKQ7Env / sizeof natKQ7Env[0];

// Registers the whole table under the package name and passes the kernel's result straight back to
// the caller. The second parameter is unnamed because this loader has no use for it.
int ZELMloadEnvironment(Mmachine* m, CBmachine*) {
  return ww->PKhardpak2(m, "KQ7Env.pkg", static_cast<int32_t>(natKQ7EnvCount), natKQ7Env);
}

// The table is static data and the loader keeps no state of its own, so there is nothing to
// release here, and the answer is always 0.
int ZELMfreeEnvironment() { return 0; }

}  // namespace KQ7
