// The particle package "KQ7Particle.pkg": particle systems made from OGRE's particle templates, and
// their emission, pause, speed and clearing (KQ7::SParticleSystem). Every native but the creator
// refuses an object that is no particle system.
#include <string>

#include "KQ7Binders.h"
#include "KQ7NodeCall.h"
#include "KQ7ParticleNatives.h"
#include "KQ7ParticleSystem.h"
#include "KQ7Scene.h"
#include "KQ7VmObjects.h"

namespace KQ7 {

namespace {

// Scripts create particle systems in a scene and then switch, pause, speed up or clear them
// through the natives below. Those that act on an existing system run inside onParticles, which
// accepts only nodes of type TYPE_PARTICLE and hands over the typed pointer; the body given to it
// must leave the native's result itself. The two on/off setters add the shared flag rule of
// setFlag. The table at the end ties each script name to its argument count, type and function,
// and the loader registers it as one package.
template <typename Body>
int onParticles(Mmachine* m, int arity, Body&& body, const char* native = __builtin_FUNCTION()) {
  return onNode<SParticleSystem>(m, arity, SNode::TYPE_PARTICLE, EXCEPTION_LINE, body, NIL, nullptr, native);
}

// A flag of which NIL and -1 are refused; any other non-zero value is true.
template <typename Apply>
int setFlag(Mmachine* m, Apply&& apply, const char* native = __builtin_FUNCTION()) {
  // `native` is passed on explicitly at the end, because the default of onParticles would be
  // evaluated here and name setFlag instead of the real native.
  return onParticles(
      m, 2,
      [&](SParticleSystem* system) {
        const int32_t value = ww->MMget(m, 0);
        if (value == NIL || value == ITOO(-1)) return leaveResult(m, 2, NIL);
        apply(system, value != ITOO(0));
        return leaveResult(m, 2, ITOO(1));
      },
      native);
}

int KQ7ParticleSystemCreateFromTemplate(Mmachine* m) {
  std::string name, particleTemplate;
  SScene* scene = handleArg<SScene>(m, ww->MMget(m, 2));
  const int32_t channel = scene ? objectChannelOf(m, KQ7SCENETYPE, scene) : NIL;
  // The scene's channel is required before anything is made, since createObject needs it; a
  // failure here leaves the engine untouched.
  if (!scene || channel == NIL || !textArg(m, ww->MMget(m, 1), name) ||
      !textArg(m, ww->MMget(m, 0), particleTemplate)) {
    return leaveResult(m, 3, NIL);
  }
  SParticleSystem* system = nullptr;
  if (!engineCall(16, EXCEPTION_LINE, [&] { system = scene->CreateParticleSystem(name, particleTemplate); })) {
    return leaveResult(m, 3, NIL);
  }
  // createObject is given no argument count, so the three arguments are taken off first. The
  // refusals above must not do this, as leaveResult already gets the 3. Both strings were read
  // into std::string beforehand and outlive the pulls.
  for (int i = 0; i < 3; i++) ww->MMpull(m);
  return createObject(m, channel, system, scene);
}

int KQ7ParticleSystemGetTemplate(Mmachine* m) {
  return onParticles(m, 1, [&](SParticleSystem* system) {
    const std::string name = system->GetParticleTemplateName();
    return leavePushed(m, 1, [&] { return zelm::pushString(m, name); });
  });
}

int KQ7ParticleSystemSetEnable(Mmachine* m) {
  return setFlag(m, [](SParticleSystem* system, bool enable) { system->SetEnable(enable); });
}

int KQ7ParticleSystemGetEnable(Mmachine* m) {
  return onParticles(m, 1, [&](SParticleSystem* system) { return leaveResult(m, 1, flagAnswer(system->GetEnable())); });
}

int KQ7ParticleSystemSetPause(Mmachine* m) {
  return setFlag(m, [](SParticleSystem* system, bool pause) { system->SetPaused(pause); });
}

int KQ7ParticleSystemGetPause(Mmachine* m) {
  return onParticles(m, 1, [&](SParticleSystem* system) { return leaveResult(m, 1, flagAnswer(system->GetPaused())); });
}

int KQ7ParticleSystemSetSpeedFactor(Mmachine* m) {
  return onParticles(m, 2, [&](SParticleSystem* system) {
    float speed = 0.0f;
    // No range is applied here: whatever number readFloatArg accepts becomes the speed.
    if (!readFloatArg(ww->MMget(m, 0), speed)) return leaveResult(m, 2, NIL);
    system->SetSpeed(speed);
    return leaveResult(m, 2, ITOO(1));
  });
}

int KQ7ParticleSystemGetSpeedFactor(Mmachine* m) {
  return onParticles(m, 1, [&](SParticleSystem* system) { return leaveResult(m, 1, floatAnswer(system->GetSpeed())); });
}

int KQ7ParticleSystemClear(Mmachine* m) {
  return onParticles(m, 1, [&](SParticleSystem* system) {
    system->ClearParticles();
    return leaveResult(m, 1, ITOO(1));
  });
}

}  // namespace

// The count in each row must equal the arguments in its type text and the arity its function uses,
// or the stack goes out of step.
const NativeDefinition natKQ7Particle[] = {
    {"KQ7ParticleSystemCreateFromTemplate", 3, "fun [KQ7_SCENE S S] KQ7_OBJECT",
     NATIVE_FUNCTION(KQ7ParticleSystemCreateFromTemplate)},
    {"KQ7ParticleSystemGetTemplate", 1, "fun [KQ7_OBJECT] S", NATIVE_FUNCTION(KQ7ParticleSystemGetTemplate)},
    {"KQ7ParticleSystemSetEnable", 2, "fun [KQ7_OBJECT I] I", NATIVE_FUNCTION(KQ7ParticleSystemSetEnable)},
    {"KQ7ParticleSystemGetEnable", 1, "fun [KQ7_OBJECT] I", NATIVE_FUNCTION(KQ7ParticleSystemGetEnable)},
    {"KQ7ParticleSystemSetPause", 2, "fun [KQ7_OBJECT I] I", NATIVE_FUNCTION(KQ7ParticleSystemSetPause)},
    {"KQ7ParticleSystemGetPause", 1, "fun [KQ7_OBJECT] I", NATIVE_FUNCTION(KQ7ParticleSystemGetPause)},
    {"KQ7ParticleSystemSetSpeedFactor", 2, "fun [KQ7_OBJECT F] I", NATIVE_FUNCTION(KQ7ParticleSystemSetSpeedFactor)},
    {"KQ7ParticleSystemGetSpeedFactor", 1, "fun [KQ7_OBJECT] F", NATIVE_FUNCTION(KQ7ParticleSystemGetSpeedFactor)},
    {"KQ7ParticleSystemClear", 1, "fun [KQ7_OBJECT] I", NATIVE_FUNCTION(KQ7ParticleSystemClear)},
};
// Counted here because the header declares the array without a size, so sizeof works only where
// the rows are visible. A new row is registered without further edits.
const size_t natKQ7ParticleCount = sizeof(natKQ7Particle) / sizeof(natKQ7Particle[0]);

int ZELMloadParticle(Mmachine* m, CBmachine*) {
  return ww->PKhardpak2(m, "KQ7Particle.pkg", static_cast<int32_t>(natKQ7ParticleCount), natKQ7Particle);
}

int ZELMfreeParticle() { return 0; }

}  // namespace KQ7
