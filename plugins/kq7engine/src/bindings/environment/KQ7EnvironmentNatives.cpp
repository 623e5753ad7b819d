// The natives of "KQ7Env.pkg" for the environment of a scene, its sun and its moon, over the
// package's shared steps (see KQ7EnvironmentNatives.h).
#include "KQ7EnvironmentNatives.h"

#include <exception>
#include <string>

#include "KQ7BindingValues.h"
#include "KQ7ConversionTools.h"
#include "KQ7Environment.h"
#include "KQ7Scene.h"
#include "KQ7ViewPort.h"
#include "KQ7VmObjects.h"
#include "value_builders.h"

namespace KQ7 {

// Gives scripts access to a scene's environment, its clock, wind, position, viewports, sun and
// moon. The scene is the first argument, so it lies deepest, in slot arity - 1, and envSceneArg
// and envArg turn it into the environment or null. Small templates then hold the steps that
// natives share, and each native supplies its name for the log and a lambda for the one value it
// reads or writes. Nothing is stored here: values live in the environment and its lights. A null
// at any step answers NIL, and a successful setter answers 1.
SScene* envSceneArg(Mmachine* m, int arity, const char* native, bool renderCheck) {
  const int32_t value = ww->MMget(m, arity - 1);
  if (value == NIL) return nullptr;
  // Comes before the handle is resolved, so a call refused during rendering does not even look the
  // scene up.
  if (renderCheck && refusedWhileRendering(native)) return nullptr;
  SScene* scene = handleArg<SScene>(m, value, native);
  if (!scene) ww->MMechostr(16, "%s: Scene instance is NULL\n", native);
  return scene;
}

SEnvironment* envArg(Mmachine* m, int arity, const char* native, bool renderCheck) {
  SScene* scene = envSceneArg(m, arity, native, renderCheck);
  // Null covers both a refused scene and a scene without an environment; callers answer NIL to
  // either.
  return scene ? scene->GetEnvironment() : nullptr;
}

namespace {

// (scene): one value of the environment, or NIL without one.
template <typename Read>
int readEnvironment(Mmachine* m, const char* native, Read&& read) {
  SEnvironment* environment = envArg(m, 1, native, false);
  // The reader must return a finished VM value, made with ITOO, flagAnswer or floatAnswer, because
  // it goes to leaveResult unchanged.
  return leaveResult(m, 1, environment ? read(*environment) : NIL);
}

// (scene, F): a required float (NaN reads as 0) given to the environment; 1.
template <typename Write>
int writeFloat(Mmachine* m, const char* native, Write&& write) {
  float value = 0.0f;
  // The value is tested before the scene, so a missing float answers NIL without a line about the
  // scene.
  if (!readFloatArg(ww->MMget(m, 0), value)) return leaveResult(m, 2, NIL);
  SEnvironment* environment = envArg(m, 2, native, false);
  if (!environment) return leaveResult(m, 2, NIL);
  write(*environment, value);
  return leaveResult(m, 2, ITOO(1));
}

// (scene, I): a required flag (only 1 is true) given to the environment; 1.
template <typename Write>
int writeFlag(Mmachine* m, const char* native, bool renderCheck, Write&& write) {
  const int32_t flag = ww->MMget(m, 0);
  // NIL is not taken as false: it leaves the setting alone. Of the integers, 1 gives true, while 0
  // and 2 both give false.
  if (flag == NIL) return leaveResult(m, 2, NIL);
  SEnvironment* environment = envArg(m, 2, native, renderCheck);
  if (!environment) return leaveResult(m, 2, NIL);
  write(*environment, flagIsOne(flag));
  return leaveResult(m, 2, ITOO(1));
}

// (scene, viewport): a registration change, render-checked; an OGRE refusal answers NIL silently,
// as a second registration of one viewport is an answer and no fault.
template <typename Change>
int changeRegistration(Mmachine* m, const char* native, Change&& change) {
  const int32_t value = ww->MMget(m, 0);
  // A NIL viewport is an expected input and ends silently here; one that is given but no longer
  // resolves is logged further down.
  if (value == NIL) return leaveResult(m, 2, NIL);
  SScene* scene = envSceneArg(m, 2, native, true);
  if (!scene) return leaveResult(m, 2, NIL);
  SViewPort* viewport = handleArg<SViewPort>(m, value, native);
  if (!viewport) {
    ww->MMechostr(16, "%s: Viewport instance is NULL\n", native);
    return leaveResult(m, 2, NIL);
  }
  SEnvironment* environment = scene->GetEnvironment();
  if (!environment) return leaveResult(m, 2, NIL);
  // Caught directly and not through engineCall, which would log the refusal.
  try {
    change(*environment, viewport);
  } catch (const Ogre::Exception&) {
    return leaveResult(m, 2, NIL);
  } catch (const std::exception&) {
    return leaveResult(m, 2, NIL);
  }
  return leaveResult(m, 2, ITOO(1));
}

// These two are passed as template arguments below. Both return the base light type, so one reader
// and one writer serve the sun and the moon.
SSkyLight* sunOf(SEnvironment& environment) { return environment.GetSun(); }
SSkyLight* moonOf(SEnvironment& environment) { return environment.GetMoon(); }

// (scene): the light's colour at the top of its gradient, as a colour integer.
template <SSkyLight* (*Light)(SEnvironment&)>
int readLightColour(Mmachine* m, const char* native) {
  return readEnvironment(m, native, [](SEnvironment& environment) {
    SSkyLight* light = Light(environment);
    // The light is tested inside the reader because an environment may exist without it. The
    // colour is converted to the VM's integer form before it is tagged with ITOO.
    return light ? ITOO(ConversionTools::OgreToZelmColorRGBA(light->GetLightColour(1.0f))) : NIL;
  });
}

// (scene, I): a required colour integer for the light; 1.
template <SSkyLight* (*Light)(SEnvironment&)>
int writeLightColour(Mmachine* m, const char* native) {
  const int32_t colour = ww->MMget(m, 0);
  if (colour == NIL) return leaveResult(m, 2, NIL);
  SEnvironment* environment = envArg(m, 2, native, false);
  // A missing environment gives a null light, so the single test below covers both cases.
  SSkyLight* light = environment ? Light(*environment) : nullptr;
  if (!light) return leaveResult(m, 2, NIL);
  light->SetLightColour(ConversionTools::ZelmToOgreColorRGBA(OTOI(colour)));
  return leaveResult(m, 2, ITOO(1));
}

}  // namespace

int KQ7EnvironmentRegisterViewport(Mmachine* m) {
  return changeRegistration(m, "KQ7EnvironmentRegisterViewport",
                            [](SEnvironment& environment, SViewPort* viewport) { environment.RegisterViewport(viewport); });
}

int KQ7EnvironmentUnregisterViewport(Mmachine* m) {
  return changeRegistration(m, "KQ7EnvironmentUnregisterViewport", [](SEnvironment& environment, SViewPort* viewport) {
    environment.UnregisterViewport(viewport);
  });
}

int KQ7EnvironmentGetRegisteredViewports(Mmachine* m) {
  const char* native = "KQ7EnvironmentGetRegisteredViewports";
  SEnvironment* environment = envArg(m, 1, native, false);
  if (!environment) return leaveResult(m, 1, NIL);
  // Filled under the guard and then used on its own: the list is built from this local copy, not
  // from the environment's own registrations.
  SEnvironment::ViewportList viewports;
  if (!engineCall(16, "KQ7EnvironmentGetRegisteredViewports: %s\n",
                  [&] { viewports = environment->GetRegisteredViewports(); })) {
    return leaveResult(m, 1, NIL);
  }
  return leavePushed(m, 1, [&] {
    return zelm::pushList(m, viewports.size(),
                          [&](size_t i) { return ww->MMpush(m, objectValueOf(m, KQ7VPTYPE, viewports[i])); });
  });
}

int KQ7EnvironmentGetEnable(Mmachine* m) {
  return readEnvironment(m, "KQ7EnvironmentGetEnable",
                         [](SEnvironment& environment) { return flagAnswer(environment.GetEnable()); });
}

int KQ7EnvironmentSetEnable(Mmachine* m) {
  // The true asks for the render check, so switching the environment is refused while a frame is
  // rendered. KQ7EnvironmentSetPaused passes false and is let through at that time.
  return writeFlag(m, "KQ7EnvironmentSetEnable", true,
                   [](SEnvironment& environment, bool flag) { environment.SetEnable(flag); });
}

int KQ7EnvironmentGetWindSpeed(Mmachine* m) {
  return readEnvironment(m, "KQ7EnvironmentGetWindSpeed",
                         [](SEnvironment& environment) { return floatAnswer(environment.GetWindSpeed()); });
}

int KQ7EnvironmentSetWindSpeed(Mmachine* m) {
  return writeFloat(m, "KQ7EnvironmentSetWindSpeed",
                    [](SEnvironment& environment, float value) { environment.SetWindSpeed(value); });
}

int KQ7EnvironmentGetWindDirection(Mmachine* m) {
  SEnvironment* environment = envArg(m, 1, "KQ7EnvironmentGetWindDirection", false);
  if (!environment) return leaveResult(m, 1, NIL);
  const Ogre::Vector2 direction = environment->GetWindDirection();
  // x goes first, in the same order as the setter takes its arguments.
  return leaveFloats(m, 1, {direction.x, direction.y});
}

int KQ7EnvironmentSetWindDirection(Mmachine* m) {
  float x = 0.0f, y = 0.0f;
  // The scene is in slot 2, x in slot 1 and y in slot 0. Both components are required: if either
  // is missing, the wind keeps its direction.
  if (!readFloatArg(ww->MMget(m, 1), x) || !readFloatArg(ww->MMget(m, 0), y)) return leaveResult(m, 3, NIL);
  SEnvironment* environment = envArg(m, 3, "KQ7EnvironmentSetWindDirection", false);
  if (!environment) return leaveResult(m, 3, NIL);
  // The vector is handed over as given, with no normalising on this side.
  environment->SetWindDirection(Ogre::Vector2(x, y));
  return leaveResult(m, 3, ITOO(1));
}

int KQ7EnvironmentGetHumidity(Mmachine* m) {
  return readEnvironment(m, "KQ7EnvironmentGetHumidity",
                         [](SEnvironment& environment) { return floatAnswer(environment.GetHumidity()); });
}

int KQ7EnvironmentSetHumidity(Mmachine* m) {
  return writeFloat(m, "KQ7EnvironmentSetHumidity",
                    [](SEnvironment& environment, float value) { environment.SetHumidity(value); });
}

int KQ7EnvironmentGetTimeSpeedFactor(Mmachine* m) {
  return readEnvironment(m, "KQ7EnvironmentGetTimeSpeedFactor",
                         [](SEnvironment& environment) { return floatAnswer(environment.GetTimeSpeedFactor()); });
}

int KQ7EnvironmentSetTimeSpeedFactor(Mmachine* m) {
  // NIL stops the clock: the factor is not required.
  const float factor = readFloat(ww->MMget(m, 0));
  SEnvironment* environment = envArg(m, 2, "KQ7EnvironmentSetTimeSpeedFactor", false);
  if (!environment) return leaveResult(m, 2, NIL);
  environment->SetTimeSpeedFactor(factor);
  return leaveResult(m, 2, ITOO(1));
}

int KQ7EnvironmentGetPaused(Mmachine* m) {
  return readEnvironment(m, "KQ7EnvironmentGetPaused",
                         [](SEnvironment& environment) { return flagAnswer(environment.GetPaused()); });
}

int KQ7EnvironmentSetPaused(Mmachine* m) {
  return writeFlag(m, "KQ7EnvironmentSetPaused", false,
                   [](SEnvironment& environment, bool flag) { environment.SetPaused(flag); });
}

int KQ7EnvironmentGetDateTime(Mmachine* m) {
  SEnvironment* environment = envArg(m, 1, "KQ7EnvironmentGetDateTime", false);
  if (!environment) return leaveResult(m, 1, NIL);
  // Taken once into a local, so the six numbers pushed below belong to the same moment.
  const SDateTime date = environment->GetDateTime();
  return leavePushed(m, 1, [&] {
    for (int field : {date.year, date.month, date.day, date.hour, date.minute, date.second}) {
      // A non-zero status means the push failed, and -1 passes that on to leavePushed.
      if (zelm::pushInteger(m, field)) return -1;
    }
    // The 6 must equal the number of fields pushed above, since the tuple is made from that many
    // values on the stack. The year is pushed first and the second last.
    return zelm::pushTuple(m, 6);
  });
}

int KQ7EnvironmentSetDateTime(Mmachine* m) {
  SEnvironment* environment = envArg(m, 7, "KQ7EnvironmentSetDateTime", false);
  if (!environment) return leaveResult(m, 7, NIL);
  // Starts from the current date so that fields given as NIL keep their value. With NIL everywhere
  // except 18 for the hour, only the hour changes.
  SDateTime date = environment->GetDateTime();
  // The order here fixes which argument fills which field, and it matches the order
  // KQ7EnvironmentGetDateTime answers in.
  int* fields[] = {&date.year, &date.month, &date.day, &date.hour, &date.minute, &date.second};
  for (int i = 0; i < 6; i++) {
    // The scene is in slot 6, so the year (i = 0) is in slot 5 and the second (i = 5) in slot 0.
    const int32_t value = ww->MMget(m, 5 - i);
    if (value != NIL) *fields[i] = OTOI(value);
  }
  // The fields point into the local date, so the environment sees one complete change and no
  // half-updated date. Values are not range-checked before this call.
  environment->SetDateTime(date);
  return leaveResult(m, 7, ITOO(1));
}

int KQ7EnvironmentGetLongitude(Mmachine* m) {
  return readEnvironment(m, "KQ7EnvironmentGetLongitude", [](SEnvironment& environment) {
    // Scripts work in degrees in both directions; the setter wraps its number in Ogre::Degree to
    // match.
    return floatAnswer(environment.GetLongitude().valueDegrees());
  });
}

int KQ7EnvironmentSetLongitude(Mmachine* m) {
  return writeFloat(m, "KQ7EnvironmentSetLongitude",
                    [](SEnvironment& environment, float value) { environment.SetLongitude(Ogre::Degree(value)); });
}

int KQ7EnvironmentGetLatitude(Mmachine* m) {
  return readEnvironment(m, "KQ7EnvironmentGetLatitude", [](SEnvironment& environment) {
    return floatAnswer(environment.GetLatitude().valueDegrees());
  });
}

int KQ7EnvironmentSetLatitude(Mmachine* m) {
  return writeFloat(m, "KQ7EnvironmentSetLatitude",
                    [](SEnvironment& environment, float value) { environment.SetLatitude(Ogre::Degree(value)); });
}

// The name is passed by hand because the shared templates have no other way to tell which native's
// log line to write.
int KQ7SunGetLightColor(Mmachine* m) { return readLightColour<sunOf>(m, "KQ7SunGetLightColor"); }
int KQ7SunSetLightColor(Mmachine* m) { return writeLightColour<sunOf>(m, "KQ7SunSetLightColor"); }
int KQ7MoonGetLightColor(Mmachine* m) { return readLightColour<moonOf>(m, "KQ7MoonGetLightColor"); }
int KQ7MoonSetLightColor(Mmachine* m) { return writeLightColour<moonOf>(m, "KQ7MoonSetLightColor"); }

int KQ7MoonGetTexturePath(Mmachine* m) {
  SEnvironment* environment = envArg(m, 1, "KQ7MoonGetTexturePath", false);
  SMoon* moon = environment ? environment->GetMoon() : nullptr;
  // Done after the moon is found, as envArg still needs the argument on the stack. One value is
  // pulled and one is pushed on either path, which keeps the depth right.
  ww->MMpull(m);
  if (!moon) return ww->MMpush(m, NIL);
  // The status of the push is the native's own, so a string the VM cannot hold is reported to the
  // caller.
  return ww->Mpushstrbloc(m, moon->GetTextureName().c_str());
}

int KQ7MoonSetTexturePath(Mmachine* m) {
  const char* native = "KQ7MoonSetTexturePath";
  std::string path;
  // Read first but judged last: a missing scene, environment or moon answers NIL before the
  // missing path is logged.
  const bool given = textArg(m, ww->MMget(m, 0), path);
  SEnvironment* environment = envArg(m, 2, native, false);
  SMoon* moon = environment ? environment->GetMoon() : nullptr;
  if (!moon) return leaveResult(m, 2, NIL);
  if (!given) {
    ww->MMechostr(16, "%s: texture path not provided!\n", native);
    return leaveResult(m, 2, NIL);
  }
  moon->SetTextureName(path);
  return leaveResult(m, 2, ITOO(1));
}

}  // namespace KQ7
