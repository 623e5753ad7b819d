// The light package "KQ7Light.pkg": its natives over the light node (KQ7::SLight), its table and
// its loader, called once by the plugin entry among the binding loaders. Every native but
// KQ7LightCreate refuses an object that is no light; each leaves its result in its first
// argument's place.
#include <string>

#include "KQ7Binders.h"
#include "KQ7BindingValues.h"
#include "KQ7Light.h"
#include "KQ7LightNatives.h"
#include "KQ7NodeCall.h"
#include "KQ7Scene.h"
#include "KQ7VmObjects.h"

namespace KQ7 {

namespace {

// Shared by `onLight` and by the creation below, so exceptions from any light native are logged in
// the same form. The single %s takes the exception's text.
const char* const LIGHT_EXCEPTION_LINE = "An exception has occurred : %s\n";

// Runs `body` on the light of the native's first argument; see onNode.
template <typename Body>
int onLight(Mmachine* m, int arity, Body&& body, int32_t refusal = NIL, const char* nilLine = nullptr,
            const char* native = __builtin_FUNCTION()) {
  // `__builtin_FUNCTION()` as a default argument yields the name of the function that makes the
  // call, so a native calling `onLight` directly is named without passing anything. The wrappers
  // below must forward their own `native`; otherwise the log would name the wrapper, such as
  // `setInteger`, instead of the script's native.
  return onNode<SLight>(m, arity, SNode::TYPE_LIGHT, LIGHT_EXCEPTION_LINE, body, refusal, nilLine, native);
}

// A setter of one integer, NIL refused.
template <typename Apply>
int setInteger(Mmachine* m, Apply&& apply, const char* native = __builtin_FUNCTION()) {
  // The object is checked first and the value afterwards, inside the body. The light is therefore
  // left unchanged both for a refused object and for a NIL value, and each answers NIL.
  return onLight(
      m, 2,
      [&](SLight* light) {
        const int32_t value = ww->MMget(m, 0);
        if (value == NIL) return leaveResult(m, 2, NIL);
        // The untagged integer is passed on without a range check, which is why KQ7LightSetType
        // does not use this helper.
        apply(light, static_cast<int>(OTOI(value)));
        return leaveResult(m, 2, ITOO(1));
      },
      NIL, nullptr, native);
}

// A setter of one float, NIL refused.
template <typename Apply>
int setFloat(Mmachine* m, Apply&& apply, const char* native = __builtin_FUNCTION()) {
  return onLight(
      m, 2,
      [&](SLight* light) {
        float value = 0.0f;
        // `readFloatArg` both tests and converts, and the setter runs only when it succeeds, so
        // the 0 that `value` starts with never reaches the light.
        if (!readFloatArg(ww->MMget(m, 0), value)) return leaveResult(m, 2, NIL);
        apply(light, value);
        return leaveResult(m, 2, ITOO(1));
      },
      NIL, nullptr, native);
}

// A setter of a flag (any non-zero value, NIL too, is true); a refused object answers 0.
template <typename Apply>
int setFlag(Mmachine* m, Apply&& apply, const char* native = __builtin_FUNCTION()) {
  return onLight(
      m, 2,
      [&](SLight* light) {
        // NIL needs its own test because it is meant to count as true here: 0 gives false, while
        // 5, -1 and NIL give true. The integer setters refuse NIL instead.
        apply(light, flagNonZero(ww->MMget(m, 0)) || ww->MMget(m, 0) == NIL);
        return leaveResult(m, 2, ITOO(1));
      },
      ITOO(0), nullptr, native);
}

// The answer is NIL for a refused object, so a script can tell it from a real 0.0.
template <typename Read>
int getFloat(Mmachine* m, Read&& read, const char* native = __builtin_FUNCTION()) {
  return onLight(
      m, 1, [&](SLight* light) { return leaveResult(m, 1, floatAnswer(read(light))); }, NIL, nullptr, native);
}

// `read` must return an integer, since `ITOO` tags it directly. Flags go through `flagAnswer` in
// their own natives instead.
template <typename Read>
int getInteger(Mmachine* m, Read&& read, const char* native = __builtin_FUNCTION()) {
  return onLight(
      m, 1, [&](SLight* light) { return leaveResult(m, 1, ITOO(read(light))); }, NIL, nullptr, native);
}

int KQ7LightCreate(Mmachine* m) {
  std::string name;
  // The first argument is a scene and not a light, so `onLight` cannot be used and the checks are
  // made by hand. The new object is created in the channel of the scene's own object, so a scene
  // without one is refused.
  SScene* scene = handleArg<SScene>(m, ww->MMget(m, 1));
  const int32_t channel = scene ? objectChannelOf(m, KQ7SCENETYPE, scene) : NIL;
  // Every check comes before `CreateLight`, so a refused call leaves no light behind in the scene.
  if (!scene || channel == NIL || !textArg(m, ww->MMget(m, 0), name)) return leaveResult(m, 2, NIL);
  SLight* light = nullptr;
  // `light` is set inside the guarded call and stays null if that throws; the early return keeps a
  // null light from being wrapped in an object.
  if (!engineCall(16, LIGHT_EXCEPTION_LINE, [&] { light = scene->CreateLight(name); })) return leaveResult(m, 2, NIL);
  // `createObject` is not told an argument count, so the name and the scene are removed by hand
  // first. The failure paths above must not do this, because `leaveResult` drops the two arguments
  // itself.
  ww->MMpull(m);
  ww->MMpull(m);
  return createObject(m, channel, light, scene);
}

int KQ7LightSetType(Mmachine* m) {
  return onLight(
      m, 2,
      [&](SLight* light) {
        const int32_t value = ww->MMget(m, 0);
        // A NIL type is reported with the same text that is passed below as the line for a NIL
        // object, so the log alone does not tell which of the two was NIL.
        if (value == NIL) {
          ww->MMechostr(16, "l==NIL\n");
          return leaveResult(m, 2, NIL);
        }
        const int type = static_cast<int>(OTOI(value));
        // OGRE indexes its per-type light tables with the type.
        if (type < SLight::LT_POINT || type > SLight::LT_RECTANGLE) {
          // An out-of-range number is logged and refused before the cast, and the light keeps its
          // type. The test relies on LT_POINT and LT_RECTANGLE being the lowest and highest values
          // of the enum, so a type added outside them needs a new bound.
          ww->MMechostr(16, "KQ7LightSetType : bad light type %d\n", type);
          return leaveResult(m, 2, NIL);
        }
        light->SetType(static_cast<SLight::LightType>(type));
        return leaveResult(m, 2, ITOO(1));
      },
      NIL, "l==NIL\n");
}

int KQ7LightGetType(Mmachine* m) {
  return onLight(
      m, 1, [&](SLight* light) { return leaveResult(m, 1, ITOO(light->GetType())); }, NIL, "l==NIL\n");
}

int KQ7LightSetDiffuseColor(Mmachine* m) {
  // The colour goes to the light as a plain integer. Any conversion to OGRE's colour is up to
  // `SLight`, unlike the water natives, which convert before the call.
  return setInteger(m, [](SLight* light, int colour) { light->SetDiffuseColour(colour); });
}

int KQ7LightGetDiffuseColor(Mmachine* m) {
  return getInteger(m, [](SLight* light) { return light->GetDiffuseColour(); });
}

int KQ7LightSetSpecularColor(Mmachine* m) {
  return setInteger(m, [](SLight* light, int colour) { light->SetSpecularColour(colour); });
}

int KQ7LightGetSpecularColor(Mmachine* m) {
  return getInteger(m, [](SLight* light) { return light->GetSpecularColour(); });
}

int KQ7LightSetPowerScale(Mmachine* m) {
  return setFloat(m, [](SLight* light, float value) { light->SetPowerScale(value); });
}

int KQ7LightGetPowerScale(Mmachine* m) {
  return getFloat(m, [](SLight* light) { return light->GetPowerScale(); });
}

int KQ7LightSetShadowFarDistance(Mmachine* m) {
  return setFloat(m, [](SLight* light, float value) { light->SetShadowFarDistance(value); });
}

int KQ7LightGetShadowFarDistance(Mmachine* m) {
  return getFloat(m, [](SLight* light) { return light->GetShadowFarDistance(); });
}

int KQ7LightSetVisible(Mmachine* m) {
  return setFlag(m, [](SLight* light, bool visible) { light->SetVisible(visible); });
}

int KQ7LightGetVisible(Mmachine* m) {
  // A refused object answers NIL here but 0 in the setter, which lets a script tell "hidden" from
  // "no light".
  return onLight(m, 1, [&](SLight* light) { return leaveResult(m, 1, flagAnswer(light->GetVisible())); });
}

int KQ7LightSetVolumetric(Mmachine* m) {
  return setFlag(m, [](SLight* light, bool volumetric) { light->SetVolumetric(volumetric); });
}

int KQ7LightGetVolumetric(Mmachine* m) {
  return onLight(m, 1, [&](SLight* light) { return leaveResult(m, 1, flagAnswer(light->GetVolumetric())); });
}

int KQ7LightSetAttenuation(Mmachine* m) {
  return onLight(m, 2, [&](SLight* light) {
    // Left uninitialised on purpose of the read below: the terms are used only after `readFloats`
    // has filled all four, and a failed read leaves the light as it was.
    float terms[4];
    if (!readFloats(m, ww->MMget(m, 0), 4, terms, true)) return leaveResult(m, 2, NIL);
    light->SetAttenuation(terms[0], terms[1], terms[2], terms[3]);
    return leaveResult(m, 2, ITOO(1));
  });
}

int KQ7LightSetAttenuationAuto(Mmachine* m) {
  // Picks the one-argument overload of `SetAttenuation`, which derives the terms from a single
  // range, where KQ7LightSetAttenuation passes all four.
  return setFloat(m, [](SLight* light, float range) { light->SetAttenuation(range); });
}

int KQ7LightGetAttenuation(Mmachine* m) {
  return onLight(m, 1, [&](SLight* light) {
    const Ogre::Vector4 terms = light->GetAttenuation();
    // The four components come back in x, y, z, w order as the tuple's fields.
    return leaveFloats(m, 1, {terms.x, terms.y, terms.z, terms.w});
  });
}

int KQ7LightSetSpotInnerAngle(Mmachine* m) {
  return setFloat(m, [](SLight* light, float value) { light->SetSpotlightInnerAngle(value); });
}

int KQ7LightGetSpotInnerAngle(Mmachine* m) {
  return getFloat(m, [](SLight* light) { return light->GetSpotlightInnerAngle(); });
}

int KQ7LightSetSpotOuterAngle(Mmachine* m) {
  return setFloat(m, [](SLight* light, float value) { light->SetSpotlightOuterAngle(value); });
}

int KQ7LightGetSpotOuterAngle(Mmachine* m) {
  return getFloat(m, [](SLight* light) { return light->GetSpotlightOuterAngle(); });
}

int KQ7LightSetSpotFallOff(Mmachine* m) {
  return setFloat(m, [](SLight* light, float value) { light->SetSpotlightFalloff(value); });
}

int KQ7LightGetSpotFallOff(Mmachine* m) {
  return getFloat(m, [](SLight* light) { return light->GetSpotlightFalloff(); });
}

int KQ7LightSetSpotRange(Mmachine* m) {
  return onLight(m, 2, [&](SLight* light) {
    // The triple holds the inner angle, the outer angle and the falloff, in that order. All three
    // are read before the first setter runs, so an incomplete triple changes nothing.
    float range[3];
    if (!readFloats(m, ww->MMget(m, 0), 3, range, false)) return leaveResult(m, 2, NIL);
    light->SetSpotlightInnerAngle(range[0]);
    light->SetSpotlightOuterAngle(range[1]);
    light->SetSpotlightFalloff(range[2]);
    return leaveResult(m, 2, ITOO(1));
  });
}

int KQ7LightSetSourceSize(Mmachine* m) {
  return onLight(m, 2, [&](SLight* light) {
    // Two floats in the order that KQ7LightGetSourceSize returns as x and y.
    float size[2];
    if (!readFloats(m, ww->MMget(m, 0), 2, size, false)) return leaveResult(m, 2, NIL);
    light->SetSourceSize(size[0], size[1]);
    return leaveResult(m, 2, ITOO(1));
  });
}

int KQ7LightGetSourceSize(Mmachine* m) {
  return onLight(m, 1, [&](SLight* light) {
    const Ogre::Vector2 size = light->GetSourceSize();
    return leaveFloats(m, 1, {size.x, size.y});
  });
}

}  // namespace

// A constant's row carries its tagged value in the last column, and a function's row carries its
// argument count in the second. That count must agree with the arity the native passes to
// `leaveResult`, and with the type string, where a tuple such as [F F F F] counts as one argument.
const NativeDefinition natKQ7Light[] = {
    {"KQ7_POINT_LIGHT", NATIVE_CONSTANT, "I", ITOO(SLight::LT_POINT)},
    {"KQ7_DIRECTIONAL_LIGHT", NATIVE_CONSTANT, "I", ITOO(SLight::LT_DIRECTIONAL)},
    {"KQ7_SPOT_LIGHT", NATIVE_CONSTANT, "I", ITOO(SLight::LT_SPOT)},
    {"KQ7_RECT_LIGHT", NATIVE_CONSTANT, "I", ITOO(SLight::LT_RECTANGLE)},
    {"KQ7LightCreate", 2, "fun [KQ7_SCENE S] KQ7_OBJECT", NATIVE_FUNCTION(KQ7LightCreate)},
    {"KQ7LightSetType", 2, "fun [KQ7_OBJECT I] I", NATIVE_FUNCTION(KQ7LightSetType)},
    {"KQ7LightGetType", 1, "fun [KQ7_OBJECT] I", NATIVE_FUNCTION(KQ7LightGetType)},
    {"KQ7LightSetDiffuseColor", 2, "fun [KQ7_OBJECT I] I", NATIVE_FUNCTION(KQ7LightSetDiffuseColor)},
    {"KQ7LightGetDiffuseColor", 1, "fun [KQ7_OBJECT] I", NATIVE_FUNCTION(KQ7LightGetDiffuseColor)},
    {"KQ7LightSetPowerScale", 2, "fun [KQ7_OBJECT F] I", NATIVE_FUNCTION(KQ7LightSetPowerScale)},
    {"KQ7LightSetShadowFarDistance", 2, "fun [KQ7_OBJECT F] I", NATIVE_FUNCTION(KQ7LightSetShadowFarDistance)},
    {"KQ7LightGetPowerScale", 1, "fun [KQ7_OBJECT] F", NATIVE_FUNCTION(KQ7LightGetPowerScale)},
    {"KQ7LightGetShadowFarDistance", 1, "fun [KQ7_OBJECT] F", NATIVE_FUNCTION(KQ7LightGetShadowFarDistance)},
    {"KQ7LightSetVisible", 2, "fun [KQ7_OBJECT I] I", NATIVE_FUNCTION(KQ7LightSetVisible)},
    {"KQ7LightGetVisible", 1, "fun [KQ7_OBJECT] I", NATIVE_FUNCTION(KQ7LightGetVisible)},
    {"KQ7LightSetAttenuation", 2, "fun [KQ7_OBJECT [F F F F]] I", NATIVE_FUNCTION(KQ7LightSetAttenuation)},
    {"KQ7LightSetAttenuationAuto", 2, "fun [KQ7_OBJECT F] I", NATIVE_FUNCTION(KQ7LightSetAttenuationAuto)},
    {"KQ7LightGetAttenuation", 1, "fun [KQ7_OBJECT] [F F F F]", NATIVE_FUNCTION(KQ7LightGetAttenuation)},
    {"KQ7LightSetSpecularColor", 2, "fun [KQ7_OBJECT I] I", NATIVE_FUNCTION(KQ7LightSetSpecularColor)},
    {"KQ7LightGetSpecularColor", 1, "fun [KQ7_OBJECT] I", NATIVE_FUNCTION(KQ7LightGetSpecularColor)},
    {"KQ7LightSetSpotFallOff", 2, "fun [KQ7_OBJECT F] I", NATIVE_FUNCTION(KQ7LightSetSpotFallOff)},
    {"KQ7LightGetSpotFallOff", 1, "fun [KQ7_OBJECT] F", NATIVE_FUNCTION(KQ7LightGetSpotFallOff)},
    {"KQ7LightSetSpotInnerAngle", 2, "fun [KQ7_OBJECT F] I", NATIVE_FUNCTION(KQ7LightSetSpotInnerAngle)},
    {"KQ7LightSetSpotOuterAngle", 2, "fun [KQ7_OBJECT F] I", NATIVE_FUNCTION(KQ7LightSetSpotOuterAngle)},
    {"KQ7LightGetSpotInnerAngle", 1, "fun [KQ7_OBJECT] F", NATIVE_FUNCTION(KQ7LightGetSpotInnerAngle)},
    {"KQ7LightGetSpotOuterAngle", 1, "fun [KQ7_OBJECT] F", NATIVE_FUNCTION(KQ7LightGetSpotOuterAngle)},
    {"KQ7LightSetSpotRange", 2, "fun [KQ7_OBJECT [F F F]] I", NATIVE_FUNCTION(KQ7LightSetSpotRange)},
    {"KQ7LightSetSourceSize", 2, "fun [KQ7_OBJECT [F F]] I", NATIVE_FUNCTION(KQ7LightSetSourceSize)},
    {"KQ7LightGetSourceSize", 1, "fun [KQ7_OBJECT] [F F]", NATIVE_FUNCTION(KQ7LightGetSourceSize)},
    {"KQ7LightSetVolumetric", 2, "fun [KQ7_OBJECT I] I", NATIVE_FUNCTION(KQ7LightSetVolumetric)},
    {"KQ7LightGetVolumetric", 1, "fun [KQ7_OBJECT] I", NATIVE_FUNCTION(KQ7LightGetVolumetric)},
};
// Follows the array's length, so new rows need no change here.
const size_t natKQ7LightCount = sizeof(natKQ7Light) / sizeof(natKQ7Light[0]);

// Passes the table to the VM under the package name and returns its status. The table is static,
// so it outlives the call.
int ZELMloadLight(Mmachine* m, CBmachine*) {
  return ww->PKhardpak2(m, "KQ7Light.pkg", static_cast<int32_t>(natKQ7LightCount), natKQ7Light);
}

// The loader allocates nothing, so there is nothing to undo.
int ZELMfreeLight() { return 0; }

}  // namespace KQ7
