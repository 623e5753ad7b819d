// The natives of "KQ7Env.pkg" for the sky and the water of a scene's environment: their switches,
// their components, the water's settings and effects' parameters, the sky's settings, cloud layers
// and lightning, over the package's shared steps (see KQ7EnvironmentNatives.h).
#include <cstdint>
#include <exception>
#include <vector>

#include "KQ7BindingValues.h"
#include "KQ7ConversionTools.h"
#include "KQ7Environment.h"
#include "KQ7EnvironmentNatives.h"
#include "KQ7Natives.h"
#include "KQ7Sky.h"
#include "KQ7SkyComponent.h"
#include "KQ7Water.h"
#include "KQ7WaterComponent.h"
#include "value_builders.h"

namespace KQ7 {

namespace {

// The argument `i` (1 for the first after the scene) of a native of `arity` arguments.
int32_t argOf(Mmachine* m, int arity, int i) { return ww->MMget(m, arity - 1 - i); }

// An optional float argument: NIL leaves the value alone, NaN counts as 0.
template <typename Set>
void optionalFloat(int32_t value, Set&& set) {
  // NIL is tested on the raw value before `readFloat` turns it into a float, since afterwards
  // "leave alone" and "set to 0" could not be told apart. The setter runs at most once and gets no
  // sign of a skipped argument.
  if (value != NIL) set(readFloat(value));
}

// An optional [x y z] argument: NIL leaves the value alone, NIL or NaN fields count as 0.
template <typename Set>
void optionalVector(Mmachine* m, int32_t value, Set&& set) {
  // `v` holds no defined value until `readVector` fills it, so the setter may run only behind its
  // success. A vector that cannot be read is skipped just like NIL, and the calling native still
  // answers 1.
  Ogre::Vector3 v;
  if (value != NIL && readVector(m, value, v, true)) set(v);
}

// The result is already a tagged VM integer, ready for `leaveResult` or `MMpush`. Wrapping it in
// `ITOO` again would shift the colour's bits.
int32_t colourAnswer(const Ogre::ColourValue& colour) { return ITOO(ConversionTools::OgreToZelmColorRGBA(colour)); }

// Returns the VM's push status, where non-zero means failure. The tuple builders below chain these
// calls with `||`, so the first failed push stops the remaining ones.
int pushFloat(Mmachine* m, float value) { return ww->MMpush(m, floatAnswer(value)); }

// A component lookup or a cloud layer's call: an exception is logged with OGRE's full text (its
// kind, description, source and place) in the format's one %s, and answers false.
template <typename Body>
bool guarded(const char* format, Body&& body) {
  // OGRE's exceptions derive from `std::exception`, so this one handler covers them and the
  // standard library's. Letting one escape would unwind through the VM's native call. Since only a
  // bool comes back, a body that computes something must store it in a variable of the caller, as
  // `enabled` and `index` do below.
  try {
    body();
    return true;
  } catch (const std::exception& e) {
    // The format is used as given, so each caller's string must hold exactly one %s. The callers
    // put their native's name in it, because nothing else here identifies the failing call.
    ww->MMechostr(16, format, e.what());
  }
  return false;
}

// (scene): a result the reader leaves from the environment's water, or NIL without it.
template <typename Read>
int readWater(Mmachine* m, const char* native, Read&& read) {
  // The arity is fixed at 1 here, so this helper fits only natives whose sole argument is the
  // scene. On success the reader must leave the result itself; when there is no environment or no
  // water, the result is left here and the reader must not run.
  SEnvironment* environment = envArg(m, 1, native, false);
  SWater* water = environment ? environment->GetWater() : nullptr;
  if (!water) return leaveResult(m, 1, NIL);
  return read(*water);
}

// (scene, ...): the writer's change of the environment's water; 1, also without water.
template <typename Write>
int writeWater(Mmachine* m, int arity, const char* native, Write&& write) {
  // A refused scene and a missing water are told apart: the first answers NIL, the second counts
  // as done and answers 1. A script therefore cannot learn from the answer whether the setting
  // reached any water.
  SEnvironment* environment = envArg(m, arity, native, false);
  if (!environment) return leaveResult(m, arity, NIL);
  // The writer runs before `leaveResult` removes the arguments, because many writers still fetch
  // theirs from the stack with `argOf`. Swapping the two steps would make them read slots that no
  // longer hold their arguments.
  if (SWater* water = environment->GetWater()) write(*water);
  return leaveResult(m, arity, ITOO(1));
}

// (scene, F): a required float for the water; 1, also without water.
template <typename Write>
int writeWaterFloat(Mmachine* m, const char* native, Write&& write) {
  float value = 0.0f;
  // The value is checked before the scene is looked at, so a value that `readFloatArg` refuses
  // answers NIL even when there is no water. This differs from `optionalFloat`, where NIL means
  // "keep the present value" and the native goes on to answer 1.
  if (!readFloatArg(ww->MMget(m, 0), value)) return leaveResult(m, 2, NIL);
  return writeWater(m, 2, native, [&](SWater& water) { write(water, value); });
}

// (scene): a result the reader leaves from the environment's sky, or NIL without it.
template <typename Read>
int readSky(Mmachine* m, int arity, const char* native, Read&& read) {
  // Takes the arity, unlike `readWater`, because natives with further arguments use it too, up to
  // the eight of KQ7SkySetLayeredCloudParameters. The same arity has to be used by the reader when
  // it leaves its own result, otherwise the stack ends up unbalanced.
  SEnvironment* environment = envArg(m, arity, native, false);
  SSky* sky = environment ? environment->GetSky() : nullptr;
  if (!sky) return leaveResult(m, arity, NIL);
  return read(*sky);
}

// (scene, ...): the writer's change of the environment's sky; 1, or `withoutSky` when it is missing.
template <typename Write>
int writeSky(Mmachine* m, int arity, const char* native, int32_t withoutSky, Write&& write) {
  // The answer for a missing sky is chosen by the caller since the natives differ:
  // KQ7SkySetCloudCeiling passes 1, while the other users pass NIL. A missing environment answers
  // NIL in either case.
  SEnvironment* environment = envArg(m, arity, native, false);
  if (!environment) return leaveResult(m, arity, NIL);
  SSky* sky = environment->GetSky();
  if (!sky) return leaveResult(m, arity, withoutSky);
  write(*sky);
  return leaveResult(m, arity, ITOO(1));
}

// (scene, I): a flag for the environment's wanted sky or water, render-checked; 1.
template <typename Write>
int writeWanted(Mmachine* m, const char* native, Write&& write) {
  // Setting the flag goes through the environment and not through the sky or water object, so it
  // works while that object does not exist. That is why there is no `GetSky` or `GetWater` test
  // here.
  const bool flag = flagIsOne(ww->MMget(m, 0));
  // The last argument asks `envArg` for the render check, which the plain getters and the
  // parameter setters in this file do without.
  SEnvironment* environment = envArg(m, 2, native, true);
  if (!environment) return leaveResult(m, 2, NIL);
  write(*environment, flag);
  return leaveResult(m, 2, ITOO(1));
}

}  // namespace

int KQ7WaterGetEnable(Mmachine* m) {
  // Answers the environment's own switch, so a scene without a water object still gets a flag
  // here. NIL means that the environment itself was not found.
  SEnvironment* environment = envArg(m, 1, "KQ7WaterGetEnable", false);
  return leaveResult(m, 1, environment ? flagAnswer(environment->GetWaterEnable()) : NIL);
}

int KQ7WaterSetEnable(Mmachine* m) {
  return writeWanted(m, "KQ7WaterSetEnable",
                     [](SEnvironment& environment, bool flag) { environment.SetWaterEnable(flag); });
}

int KQ7SkyGetEnable(Mmachine* m) {
  SEnvironment* environment = envArg(m, 1, "KQ7SkyGetEnable", false);
  return leaveResult(m, 1, environment ? flagAnswer(environment->GetSkyEnable()) : NIL);
}

int KQ7SkySetEnable(Mmachine* m) {
  return writeWanted(m, "KQ7SkySetEnable",
                     [](SEnvironment& environment, bool flag) { environment.SetSkyEnable(flag); });
}

// Components.

int KQ7WaterComponentGetEnabled(Mmachine* m) {
  // The component type is the last argument and so sits on top of the stack at 0, with the scene
  // below it at 1. NIL has to be refused before `OTOI`, which would otherwise turn it into an
  // ordinary number and select some component.
  const int32_t type = ww->MMget(m, 0);
  if (type == NIL) return leaveResult(m, 2, NIL);
  SEnvironment* environment = envArg(m, 2, "KQ7WaterComponentGetEnabled", false);
  SWater* water = environment ? environment->GetWater() : nullptr;
  if (!water) return leaveResult(m, 2, NIL);
  bool enabled = false;
  // The type is cast to the enum without a range check, so the lookup belongs inside the guard: an
  // exception it throws for a type is logged and answered with NIL.
  if (!guarded("KQ7WaterComponentGetEnabled: %s\n", [&] {
        enabled = water->GetComponent(static_cast<SWater::WaterComponentType>(OTOI(type)))->GetEnabled();
      })) {
    return leaveResult(m, 2, NIL);
  }
  return leaveResult(m, 2, flagAnswer(enabled));
}

int KQ7WaterComponentSetEnabled(Mmachine* m) {
  // With three arguments the flag is on top at 0, the type at 1 and the scene at 2. Both are read
  // before the scene is resolved, but a NIL type is refused first.
  const int32_t type = ww->MMget(m, 1);
  const bool flag = flagIsOne(ww->MMget(m, 0));
  if (type == NIL) return leaveResult(m, 3, NIL);
  SEnvironment* environment = envArg(m, 3, "KQ7WaterComponentSetEnabled", true);
  if (!environment) return leaveResult(m, 3, NIL);
  SWater* water = environment->GetWater();
  // Missing water skips the call and falls through to the answer 1, as in `writeWater`. Only an
  // exception from the lookup or the switch answers NIL. `writeWater` itself cannot be used,
  // because it has no way to report that failure.
  if (water && !guarded("KQ7WaterComponentSetEnabled: %s\n", [&] {
        water->GetComponent(static_cast<SWater::WaterComponentType>(OTOI(type)))->SetEnabled(flag);
      })) {
    return leaveResult(m, 3, NIL);
  }
  return leaveResult(m, 3, ITOO(1));
}

int KQ7SkyComponentGetEnabled(Mmachine* m) {
  const int32_t type = ww->MMget(m, 0);
  if (type == NIL) return leaveResult(m, 2, NIL);
  return readSky(m, 2, "KQ7SkyComponentGetEnabled", [&](SSky& sky) {
    bool enabled = false;
    if (!guarded("KQ7SkyComponentGetEnabled: %s\n", [&] {
          SSky::SkyComponent* component = sky.GetComponent(static_cast<SSky::SkyComponentType>(OTOI(type)));
          // A null component reads as disabled, so the script gets the flag for false. NIL is kept
          // for a refused scene, a missing sky or an exception.
          enabled = component && component->GetEnabled();
        })) {
      return leaveResult(m, 2, NIL);
    }
    return leaveResult(m, 2, flagAnswer(enabled));
  });
}

int KQ7SkyComponentSetEnabled(Mmachine* m) {
  const int32_t type = ww->MMget(m, 1);
  const bool flag = flagIsOne(ww->MMget(m, 0));
  if (type == NIL) return leaveResult(m, 3, NIL);
  SEnvironment* environment = envArg(m, 3, "KQ7SkyComponentSetEnabled", true);
  if (!environment) return leaveResult(m, 3, NIL);
  SSky* sky = environment->GetSky();
  // Three outcomes share the answer 1: the component was switched, the lookup gave null, or the
  // scene has no sky. An exception alone turns the answer into NIL at this point.
  if (sky && !guarded("KQ7SkyComponentSetEnabled: %s\n", [&] {
        if (SSky::SkyComponent* component = sky->GetComponent(static_cast<SSky::SkyComponentType>(OTOI(type)))) {
          component->SetEnabled(flag);
        }
      })) {
    return leaveResult(m, 3, NIL);
  }
  return leaveResult(m, 3, ITOO(1));
}

// Water.

int KQ7WaterGetPosition(Mmachine* m) {
  return readWater(m, "KQ7WaterGetPosition", [&](SWater& water) { return leaveVector(m, 1, water.GetPosition()); });
}

int KQ7WaterSetPosition(Mmachine* m) {
  const int32_t value = ww->MMget(m, 0);
  // The position is required, unlike the vectors of the parameter setters, so NIL is refused
  // instead of meaning "unchanged". It is read in full before the water is touched, and a failed
  // read leaves the water where it was.
  if (value == NIL) return leaveResult(m, 2, NIL);
  Ogre::Vector3 position;
  if (!readVector(m, value, position, true)) return leaveResult(m, 2, NIL);
  return writeWater(m, 2, "KQ7WaterSetPosition", [&](SWater& water) { water.SetPosition(position); });
}

int KQ7WaterGetColor(Mmachine* m) {
  return readWater(m, "KQ7WaterGetColor",
                   [&](SWater& water) { return leaveResult(m, 1, colourAnswer(water.GetColor())); });
}

int KQ7WaterSetColor(Mmachine* m) {
  const int32_t colour = ww->MMget(m, 0);
  if (colour == NIL) return leaveResult(m, 2, NIL);
  // Written out instead of using `writeWater` because the answer differs: without water this
  // native gives NIL, where `writeWater` would give 1.
  SEnvironment* environment = envArg(m, 2, "KQ7WaterSetColor", false);
  SWater* water = environment ? environment->GetWater() : nullptr;
  if (!water) return leaveResult(m, 2, NIL);
  water->SetColor(ConversionTools::ZelmToOgreColorRGBA(OTOI(colour)));
  return leaveResult(m, 2, ITOO(1));
}

int KQ7WaterGetAnimationSpeed(Mmachine* m) {
  return readWater(m, "KQ7WaterGetAnimationSpeed",
                   [&](SWater& water) { return leaveResult(m, 1, floatAnswer(water.GetAnimationSpeed())); });
}

int KQ7WaterSetAnimationSpeed(Mmachine* m) {
  return writeWaterFloat(m, "KQ7WaterSetAnimationSpeed", [](SWater& water, float v) { water.SetAnimationSpeed(v); });
}

int KQ7WaterGetSunParameters(Mmachine* m) {
  return readWater(m, "KQ7WaterGetSunParameters", [&](SWater& water) {
    SWater::WaterComponentSun* sun = water.GetSun();
    // All values are taken from the sun before anything is pushed, so the push sequence below
    // deals with plain local values only.
    const Ogre::Vector3 position = sun->GetPosition();
    const float strength = sun->GetStrength();
    const float area = sun->GetArea();
    const int32_t colour = colourAnswer(sun->GetColor());
    // The four values are pushed in the order of the tuple's fields, then folded into one tuple:
    // position, strength, area, colour. That is also the argument order of
    // KQ7WaterSetSunParameters, so a script can hand the fields back unchanged. A new field needs
    // a push, a larger count in `pushTuple` and a change in the setter.
    return leavePushed(m, 1, [&] {
      // The -1 tells `leavePushed` that the result could not be built. Pushing must stop at the
      // first failure, as `pushTuple` counts on finding all four values on the stack.
      if (pushVector(m, position) || pushFloat(m, strength) || pushFloat(m, area) || ww->MMpush(m, colour)) return -1;
      return zelm::pushTuple(m, 4);
    });
  });
}

int KQ7WaterSetSunParameters(Mmachine* m) {
  return writeWater(m, 5, "KQ7WaterSetSunParameters", [&](SWater& water) {
    SWater::WaterComponentSun* sun = water.GetSun();
    // With five arguments the scene lies deepest, at 4. `argOf(m, 5, 1)` reads slot 5 - 1 - 1 = 3,
    // the position, and `argOf(m, 5, 4)` reads slot 0, the colour. The arity given here must equal
    // the one given to `writeWater`, or every argument is read from a neighbouring slot.
    optionalVector(m, argOf(m, 5, 1), [&](const Ogre::Vector3& v) { sun->SetPosition(v); });
    optionalFloat(argOf(m, 5, 2), [&](float v) { sun->SetStrength(v); });
    optionalFloat(argOf(m, 5, 3), [&](float v) { sun->SetArea(v); });
    const int32_t colour = argOf(m, 5, 4);
    // The colour is an integer, so it cannot go through `optionalFloat`; the NIL test is repeated
    // by hand to keep the same "unchanged" meaning.
    if (colour != NIL) sun->SetColor(ConversionTools::ZelmToOgreColorRGBA(OTOI(colour)));
  });
}

int KQ7WaterGetFoamParameters(Mmachine* m) {
  return readWater(m, "KQ7WaterGetFoamParameters", [&](SWater& water) {
    SWater::WaterComponentFoam* foam = water.GetFoam();
    // The order distance, scale, start, transparency is the argument order of
    // KQ7WaterSetFoamParameters. Scripts see positions and not names, so the two lists have to
    // change together.
    return leaveFloats(m, 1, {foam->GetMaxDistance(), foam->GetScale(), foam->GetStart(), foam->GetTransparency()});
  });
}

int KQ7WaterSetFoamParameters(Mmachine* m) {
  return writeWater(m, 5, "KQ7WaterSetFoamParameters", [&](SWater& water) {
    SWater::WaterComponentFoam* foam = water.GetFoam();
    // Each parameter is independent: passing NIL for three of them and a number for the fourth
    // changes just that one. There is no rollback and no check of one value against another.
    optionalFloat(argOf(m, 5, 1), [&](float v) { foam->SetMaxDistance(v); });
    optionalFloat(argOf(m, 5, 2), [&](float v) { foam->SetScale(v); });
    optionalFloat(argOf(m, 5, 3), [&](float v) { foam->SetStart(v); });
    optionalFloat(argOf(m, 5, 4), [&](float v) { foam->SetTransparency(v); });
  });
}

int KQ7WaterGetDepthParameters(Mmachine* m) {
  return readWater(m, "KQ7WaterGetDepthParameters", [&](SWater& water) {
    SWater::WaterComponentDepth* depth = water.GetDepth();
    return leaveFloats(m, 1, {depth->GetDepthLimit(), depth->GetDistanceLimit()});
  });
}

int KQ7WaterSetDepthParameters(Mmachine* m) {
  return writeWater(m, 3, "KQ7WaterSetDepthParameters", [&](SWater& water) {
    SWater::WaterComponentDepth* depth = water.GetDepth();
    optionalFloat(argOf(m, 3, 1), [&](float v) { depth->SetDepthLimit(v); });
    optionalFloat(argOf(m, 3, 2), [&](float v) { depth->SetDistanceLimit(v); });
  });
}

int KQ7WaterGetSmoothPower(Mmachine* m) {
  return readWater(m, "KQ7WaterGetSmoothPower",
                   [&](SWater& water) { return leaveResult(m, 1, floatAnswer(water.GetSmooth()->GetPower())); });
}

int KQ7WaterSetSmoothPower(Mmachine* m) {
  // The value is required here. A single-parameter setter has nothing else to change, so NIL is
  // refused instead of skipped.
  return writeWaterFloat(m, "KQ7WaterSetSmoothPower", [](SWater& water, float v) { water.GetSmooth()->SetPower(v); });
}

int KQ7WaterGetCausticsParameters(Mmachine* m) {
  return readWater(m, "KQ7WaterGetCausticsParameters", [&](SWater& water) {
    SWater::WaterComponentCaustics* caustics = water.GetCaustics();
    return leaveFloats(m, 1, {caustics->GetScale(), caustics->GetPower(), caustics->GetEnd()});
  });
}

int KQ7WaterSetCausticsParameters(Mmachine* m) {
  return writeWater(m, 4, "KQ7WaterSetCausticsParameters", [&](SWater& water) {
    SWater::WaterComponentCaustics* caustics = water.GetCaustics();
    optionalFloat(argOf(m, 4, 1), [&](float v) { caustics->SetScale(v); });
    optionalFloat(argOf(m, 4, 2), [&](float v) { caustics->SetPower(v); });
    optionalFloat(argOf(m, 4, 3), [&](float v) { caustics->SetEnd(v); });
  });
}

int KQ7WaterGetGodRaysParameters(Mmachine* m) {
  return readWater(m, "KQ7WaterGetGodRaysParameters", [&](SWater& water) {
    SWater::WaterComponentGodRays* rays = water.GetGodRays();
    const Ogre::Vector3 exposure = rays->GetExposure();
    const float intensity = rays->GetIntensity();
    const float speed = rays->GetSpeed();
    const int count = rays->GetNumberOfRays();
    const float size = rays->GetRaysSize();
    const bool intersections = rays->GetRaysIntersectionEnable();
    return leavePushed(m, 1, [&] {
      // Six fields go out in the setter's argument order. The ray count is pushed as an integer
      // and the intersection switch as a flag, while the others are a vector and floats, so the
      // push calls must follow the tuple's types as well as its order.
      if (pushVector(m, exposure) || pushFloat(m, intensity) || pushFloat(m, speed) || zelm::pushInteger(m, count) ||
          pushFloat(m, size) || ww->MMpush(m, flagAnswer(intersections))) {
        return -1;
      }
      return zelm::pushTuple(m, 6);
    });
  });
}

int KQ7WaterSetGodRaysParameters(Mmachine* m) {
  return writeWater(m, 7, "KQ7WaterSetGodRaysParameters", [&](SWater& water) {
    SWater::WaterComponentGodRays* rays = water.GetGodRays();
    optionalVector(m, argOf(m, 7, 1), [&](const Ogre::Vector3& v) { rays->SetExposure(v); });
    optionalFloat(argOf(m, 7, 2), [&](float v) { rays->SetIntensity(v); });
    optionalFloat(argOf(m, 7, 3), [&](float v) { rays->SetSpeed(v); });
    const int32_t count = argOf(m, 7, 4);
    // Handed on as the script gave it, with no lower or upper limit applied here.
    if (count != NIL) rays->SetNumberOfRays(OTOI(count));
    optionalFloat(argOf(m, 7, 5), [&](float v) { rays->SetRaysSize(v); });
    const int32_t intersections = argOf(m, 7, 6);
    // NIL keeps the present switch, so it is tested before `flagIsOne`, whose bool has no third
    // value for "unchanged".
    if (intersections != NIL) rays->SetRaysIntersectionEnable(flagIsOne(intersections));
  });
}

int KQ7WaterGetPerlinNoiseParameters(Mmachine* m) {
  return readWater(m, "KQ7WaterGetPerlinNoiseParameters", [&](SWater& water) {
    // Works on a local copy of the options, so the fields pushed below all come from the same
    // state.
    const Hydrax::Noise::Perlin::Options o = water.GetPerlinOptions();
    return leavePushed(m, 1, [&] {
      if (pushFloat(m, o.Scale) || zelm::pushInteger(m, o.Octaves) || pushFloat(m, o.Falloff) ||
          pushFloat(m, o.Animspeed) || pushFloat(m, o.Timemulti) || pushVector(m, o.GPU_LODParameters) ||
          pushFloat(m, o.GPU_Strength)) {
        return -1;
      }
      return zelm::pushTuple(m, 7);
    });
  });
}

int KQ7WaterSetPerlinNoiseParameters(Mmachine* m) {
  return writeWater(m, 8, "KQ7WaterSetPerlinNoiseParameters", [&](SWater& water) {
    // The options can only be set as a whole, so this starts from the current ones, overwrites the
    // fields that are not NIL and writes the struct back. Starting from a fresh struct would reset
    // every field the script left out.
    Hydrax::Noise::Perlin::Options o = water.GetPerlinOptions();
    optionalFloat(argOf(m, 8, 1), [&](float v) { o.Scale = v; });
    const int32_t octaves = argOf(m, 8, 2);
    if (octaves != NIL) o.Octaves = OTOI(octaves);
    optionalFloat(argOf(m, 8, 3), [&](float v) { o.Falloff = v; });
    optionalFloat(argOf(m, 8, 4), [&](float v) { o.Animspeed = v; });
    optionalFloat(argOf(m, 8, 5), [&](float v) { o.Timemulti = v; });
    optionalVector(m, argOf(m, 8, 6), [&](const Ogre::Vector3& v) { o.GPU_LODParameters = v; });
    optionalFloat(argOf(m, 8, 7), [&](float v) { o.GPU_Strength = v; });
    // One call at the end applies all changes together. It also runs when every argument was NIL,
    // in which case it hands back the options just read.
    water.SetPerlinOptions(o);
  });
}

int KQ7WaterGetFftNoiseParameters(Mmachine* m) {
  return readWater(m, "KQ7WaterGetFftNoiseParameters", [&](SWater& water) {
    const Hydrax::Noise::FFT::Options o = water.GetFFTOptions();
    return leavePushed(m, 1, [&] {
      // Eight fields: four floats, the integer resolution, the physical resolution, the LOD vector
      // and the strength. With the scene in front they make the nine arguments of
      // KQ7WaterSetFftNoiseParameters, in the same order.
      if (pushFloat(m, o.Scale) || pushFloat(m, o.AnimationSpeed) || pushFloat(m, o.Amplitude) ||
          pushFloat(m, o.KwPower) || zelm::pushInteger(m, o.Resolution) || pushFloat(m, o.PhysicalResolution) ||
          pushVector(m, o.GPU_LODParameters) || pushFloat(m, o.GPU_Strength)) {
        return -1;
      }
      return zelm::pushTuple(m, 8);
    });
  });
}

int KQ7WaterSetFftNoiseParameters(Mmachine* m) {
  return writeWater(m, 9, "KQ7WaterSetFftNoiseParameters", [&](SWater& water) {
    // Same read, change, write-back pattern as for the Perlin options. The write-back must stay
    // last, since the setters before it touch only the local copy.
    Hydrax::Noise::FFT::Options o = water.GetFFTOptions();
    optionalFloat(argOf(m, 9, 1), [&](float v) { o.Scale = v; });
    optionalFloat(argOf(m, 9, 2), [&](float v) { o.AnimationSpeed = v; });
    optionalFloat(argOf(m, 9, 3), [&](float v) { o.Amplitude = v; });
    optionalFloat(argOf(m, 9, 4), [&](float v) { o.KwPower = v; });
    const int32_t resolution = argOf(m, 9, 5);
    // `Resolution` is an integer taken as given, whereas `PhysicalResolution` below is a float;
    // swapping the two arguments in a script would misread both.
    if (resolution != NIL) o.Resolution = OTOI(resolution);
    optionalFloat(argOf(m, 9, 6), [&](float v) { o.PhysicalResolution = v; });
    optionalVector(m, argOf(m, 9, 7), [&](const Ogre::Vector3& v) { o.GPU_LODParameters = v; });
    optionalFloat(argOf(m, 9, 8), [&](float v) { o.GPU_Strength = v; });
    water.SetFFTOptions(o);
  });
}

int KQ7WaterSetWaveParameters(Mmachine* m) {
  return writeWater(m, 4, "KQ7WaterSetWaveParameters", [&](SWater& water) {
    // These three belong to the water object itself and not to a component, so each non-NIL value
    // takes effect by its own call, in argument order.
    optionalFloat(argOf(m, 4, 1), [&](float v) { water.SetInfinitePlaneStrength(v); });
    optionalFloat(argOf(m, 4, 2), [&](float v) { water.SetInfinitePlaneElevation(v); });
    optionalFloat(argOf(m, 4, 3), [&](float v) { water.SetInfinitePlaneChoppyStrength(v); });
  });
}

int KQ7WaterGetWaveParameters(Mmachine* m) {
  return readWater(m, "KQ7WaterGetWaveParameters", [&](SWater& water) {
    return leaveFloats(
        m, 1,
        {water.GetInfinitePlaneStrength(), water.GetInfinitePlaneElevation(), water.GetInfinitePlaneChoppyStrength()});
  });
}

int KQ7WaterSetGeometryComplexity(Mmachine* m) {
  const int32_t value = ww->MMget(m, 0);
  return writeWater(m, 2, "KQ7WaterSetGeometryComplexity", [&](SWater& water) {
    // NIL is accepted and changes nothing, and the native still answers 1. This differs from the
    // float setters built on `writeWaterFloat`, which refuse NIL.
    if (value == NIL) return;
    // Raises anything below 2 to 2: -5, 0 and 1 all become 2, while 7 stays 7. There is no upper
    // limit here, so a large number goes through as it is.
    const int complexity = OTOI(value) < 2 ? 2 : OTOI(value);
    water.SetInfinitePlaneComplexity(static_cast<float>(complexity));
  });
}

int KQ7WaterGetGeometryComplexity(Mmachine* m) {
  return readWater(m, "KQ7WaterGetGeometryComplexity", [&](SWater& water) {
    // The water keeps the complexity as a float. The cast drops any fraction, and whole numbers
    // set by KQ7WaterSetGeometryComplexity come back equal as long as a float can hold them
    // exactly.
    return leaveResult(m, 1, ITOO(static_cast<int32_t>(water.GetInfinitePlaneComplexity())));
  });
}

// Sky.

int KQ7SkyGetAnimationSpeed(Mmachine* m) {
  return readSky(m, 1, "KQ7SkyGetAnimationSpeed",
                 [&](SSky& sky) { return leaveResult(m, 1, floatAnswer(sky.GetAnimationSpeed())); });
}

int KQ7SkySetAnimationSpeed(Mmachine* m) {
  float speed = 0.0f;
  if (!readFloatArg(ww->MMget(m, 0), speed)) return leaveResult(m, 2, NIL);
  // Passes NIL for a missing sky, so here a script can tell that the speed was not applied. The
  // same call for the cloud ceiling passes 1 instead.
  return writeSky(m, 2, "KQ7SkySetAnimationSpeed", NIL, [&](SSky& sky) { sky.SetAnimationSpeed(speed); });
}

int KQ7SkyGetHdrEnable(Mmachine* m) {
  return readSky(m, 1, "KQ7SkyGetHdrEnable",
                 [&](SSky& sky) { return leaveResult(m, 1, flagAnswer(sky.GetHDREnable())); });
}

int KQ7SkySetHdrEnable(Mmachine* m) {
  const bool flag = flagIsOne(ww->MMget(m, 0));
  return writeSky(m, 2, "KQ7SkySetHdrEnable", NIL, [&](SSky& sky) { sky.SetHDREnable(flag); });
}

int KQ7SkyGetCloudCeiling(Mmachine* m) {
  return readSky(m, 1, "KQ7SkyGetCloudCeiling",
                 [&](SSky& sky) { return leaveResult(m, 1, floatAnswer(sky.GetCloudCeiling())); });
}

int KQ7SkySetCloudCeiling(Mmachine* m) {
  float ceiling = 0.0f;
  if (!readFloatArg(ww->MMget(m, 0), ceiling)) return leaveResult(m, 2, NIL);
  // The only user of `writeSky` that answers 1 without a sky; a script that sets the ceiling of a
  // scene lacking one sees success.
  return writeSky(m, 2, "KQ7SkySetCloudCeiling", ITOO(1), [&](SSky& sky) { sky.SetCloudCeiling(ceiling); });
}

int KQ7SkyAddLayeredCloud(Mmachine* m) {
  // Uses the reading helper although it changes the sky, because the result is the new layer's
  // index and not the fixed 1 of `writeSky`. `index` lives outside the guarded body so that it
  // survives it.
  return readSky(m, 1, "KQ7SkyAddLayeredCloud", [&](SSky& sky) {
    unsigned int index = 0;
    // Each new layer starts from the same six built-in values. A script adjusts them afterwards by
    // passing the returned index to KQ7SkySetLayeredCloudParameters.
    if (!guarded("KQ7SkyAddLayeredCloud: %s\n",
                 [&] { index = sky.GetCloudLayered()->AddLayer(0.0f, 0.001f, 0.05f, 1.0f, 0.25f, 0.01f); })) {
      return leaveResult(m, 1, NIL);
    }
    return leaveResult(m, 1, ITOO(static_cast<int32_t>(index)));
  });
}

int KQ7SkyRemoveLayeredCloud(Mmachine* m) {
  const int32_t index = ww->MMget(m, 0);
  if (index == NIL) return leaveResult(m, 2, NIL);
  return readSky(m, 2, "KQ7SkyRemoveLayeredCloud", [&](SSky& sky) {
    // The index is not compared with the existing layers here; if `RemoveLayer` throws, the
    // message is logged and the answer is NIL. `readSky` is used so that a missing sky also
    // answers NIL.
    const bool removed = guarded("KQ7SkyRemoveLayeredCloud: %s\n",
                                 [&] { sky.GetCloudLayered()->RemoveLayer(static_cast<unsigned int>(OTOI(index))); });
    return leaveResult(m, 2, removed ? ITOO(1) : NIL);
  });
}

int KQ7SkyGetLayeredCloudIndexes(Mmachine* m) {
  return readSky(m, 1, "KQ7SkyGetLayeredCloudIndexes", [&](SSky& sky) {
    std::vector<int> indexes;
    // The indexes are copied into a local vector first, so building the list on the VM stack no
    // longer depends on the layers. They are the layers' own numbers and need not run from 0
    // without gaps, so scripts should walk this list instead of counting.
    if (!guarded("KQ7SkyGetLayeredCloudIndexes: %s\n", [&] { indexes = sky.GetCloudLayered()->GetLayerIndexes(); })) {
      return leaveResult(m, 1, NIL);
    }
    return leavePushed(m, 1, [&] {
      return zelm::pushList(m, indexes.size(), [&](size_t i) { return zelm::pushInteger(m, indexes[i]); });
    });
  });
}

int KQ7SkyGetLayeredCloudParameters(Mmachine* m) {
  const int32_t value = ww->MMget(m, 0);
  if (value == NIL) return leaveResult(m, 2, NIL);
  return readSky(m, 2, "KQ7SkyGetLayeredCloudParameters", [&](SSky& sky) {
    const unsigned int index = static_cast<unsigned int>(OTOI(value));
    SSky::CloudLayered* layers = sky.GetCloudLayered();
    float p[6] = {};
    // All six reads share one guard. If any of them throws, for example the third, the values
    // already in `p` are dropped and the script gets NIL instead of a half-filled tuple.
    if (!guarded("KQ7SkyGetLayeredCloudParameters: %s\n", [&] {
          p[0] = layers->GetHeightFromCloudCeiling(index);
          p[1] = layers->GetScale(index);
          p[2] = layers->GetAttenuationDistance(index);
          p[3] = layers->GetAttenuationDetail(index);
          p[4] = layers->GetHeightVolume(index);
          p[5] = layers->GetVolumetricDisplacement(index);
        })) {
      return leaveResult(m, 2, NIL);
    }
    return leaveFloats(m, 2, p, 6);
  });
}

int KQ7SkySetLayeredCloudParameters(Mmachine* m) {
  // Eight arguments: the scene at slot 7, the layer index at 8 - 1 - 1 = 6, then the six values
  // from slot 5 down to slot 0.
  const int32_t value = argOf(m, 8, 1);
  if (value == NIL) return leaveResult(m, 8, NIL);
  return readSky(m, 8, "KQ7SkySetLayeredCloudParameters", [&](SSky& sky) {
    const unsigned int index = static_cast<unsigned int>(OTOI(value));
    SSky::CloudLayered* layers = sky.GetCloudLayered();
    using Setter = void (SSky::CloudLayered::*)(const unsigned int&, const float&);
    // The order here fixes which argument feeds which setter and must match the order of `p` in
    // KQ7SkyGetLayeredCloudParameters. The pointers take their arguments by const reference
    // because a member pointer's type has to match the methods' signatures exactly.
    const Setter setters[] = {
        &SSky::CloudLayered::SetHeightFromCloudCeiling, &SSky::CloudLayered::SetScale,
        &SSky::CloudLayered::SetAttenuationDistance,    &SSky::CloudLayered::SetAttenuationDetail,
        &SSky::CloudLayered::SetHeightVolume,           &SSky::CloudLayered::SetVolumetricDisplacement};
    const bool done = guarded("KQ7SkySetLayeredCloudParameters: %s\n", [&] {
      // For i = 0 this reads argument 2 (slot 5) into the height, and for i = 5 argument 7 (slot
      // 0) into the volumetric displacement. NIL entries skip their setter. If a setter throws,
      // the loop ends, the earlier values stay applied and the answer is NIL.
      for (int i = 0; i < 6; i++) optionalFloat(argOf(m, 8, 2 + i), [&](float v) { (layers->*setters[i])(index, v); });
    });
    return leaveResult(m, 8, done ? ITOO(1) : NIL);
  });
}

// The volumetric clouds take their settings from the weather: these two are kept for the scripts
// that call them, and answer NIL.
int KQ7SkyGetVolumetricCloudParameters(Mmachine* m) { return leaveResult(m, 1, NIL); }
// Drops three arguments against the getter's one, so the stack stays balanced even though the
// values are not looked at.
int KQ7SkySetVolumetricCloudParameters(Mmachine* m) { return leaveResult(m, 3, NIL); }

int KQ7SkyGetLightningEnable(Mmachine* m) {
  return readSky(m, 1, "KQ7SkyGetLightningEnable",
                 [&](SSky& sky) { return leaveResult(m, 1, flagAnswer(sky.GetLightningEnable())); });
}

int KQ7SkySetLightningEnable(Mmachine* m) {
  const bool flag = flagIsOne(ww->MMget(m, 0));
  // A missing sky answers NIL, so a script can tell that the switch had nothing to act on.
  return writeSky(m, 2, "KQ7SkySetLightningEnable", NIL, [&](SSky& sky) { sky.SetLightningEnable(flag); });
}

int KQ7SkyAddLightning(Mmachine* m) {
  const int32_t position = argOf(m, 4, 1);
  const int32_t direction = argOf(m, 4, 2);
  const int32_t length = argOf(m, 4, 3);
  // All three arguments are required, and each is tested before it is converted: `readFloat`
  // further down has no way to report a NIL length.
  if (position == NIL || direction == NIL || length == NIL) return leaveResult(m, 4, NIL);
  Ogre::Vector3 from, toward;
  // Both vectors are read before the sky is asked for anything, so a bad direction never leaves a
  // bolt half described. NIL coordinates inside a vector count as 0.
  if (!readVector(m, position, from, true) || !readVector(m, direction, toward, true)) return leaveResult(m, 4, NIL);
  const float size = readFloat(length);
  return writeSky(m, 4, "KQ7SkyAddLightning", NIL, [&](SSky& sky) { sky.AddLightning(from, toward, size); });
}

}  // namespace KQ7
