// The audio manager (see audio_manager.h): registries, pause and resume, master volume, effect
// and filter over the audio kit. Everything here runs on the VM thread but onDeviceChange.
#include "audio_manager.h"

#include "log_receiver.h"
#include "plugin_kernel.h"

// One SAudioManager owns the kit manager, the sets of live sounds and captures, and a single
// effect and filter that sources attach to. The last requested effect and filter settings are
// stored even if the device lacks them, so that a rebuild can apply them to new objects.
// onDeviceChange() only posts an event and leaves the shared state alone;
// RebuildAfterDeviceChange() does the work. Kill() deletes the manager and moves the remaining
// sounds and inputs to the orphan sets, where TakeOrphan() finds them.
int AUDIO_DEVICE_CB = -1;

SAudioManager* SAudioManager::_singleton = nullptr;
// Set by Kill() so that a late GetInstance() returns null instead of making a new manager; Open()
// clears it.
bool SAudioManager::closed_ = false;

namespace {

// Kept outside the class because the entries must survive the manager's deletion.
std::set<SAudioSound*> orphanSounds;
std::set<SAudioInput*> orphanInputs;

}  // namespace

SAudioManager* SAudioManager::GetInstance() {
  if (!_singleton && !closed_) _singleton = new SAudioManager;
  return _singleton;
}

SAudioManager* SAudioManager::Open() {
  closed_ = false;
  return GetInstance();
}

void SAudioManager::Kill() {
  delete _singleton;
  _singleton = nullptr;
  closed_ = true;
}

// True once per pointer, since erase() removes the entry; a second call for the same sound gives
// false.
bool SAudioManager::TakeOrphan(SAudioSound* sound) { return orphanSounds.erase(sound) != 0; }
bool SAudioManager::TakeOrphan(SAudioInput* input) { return orphanInputs.erase(input) != 0; }

SAudioManager::SAudioManager() {
  factory_ = new cZelmFileSourceFactory;
  // Registered before the kit manager is made, so lines logged during its creation are received
  // too.
  cAudio::getLogger()->registerLogReceiver(&ZelmAudioLog, "ZelmAudioLog");
  manager_ = cAudio::createAudioManager(true);
  manager_->registerDataSource(factory_, "ZelmFileSystem", 100);
  manager_->registerEventHandler(this);
  // Needs manager_, from which the effects interface comes.
  InitEffects();
}

SAudioManager::~SAudioManager() {
  if (!manager_) return;
  // No kit object may outlive the kit manager: what scripts still hold loses its kit side here
  // and is freed with its script object.
  for (SAudioSound* s : sounds_) {
    s->ReleaseSource();
    orphanSounds.insert(s);
  }
  for (SAudioInput* i : captures_) {
    i->Close();
    orphanInputs.insert(i);
  }
  sounds_.clear();
  captures_.clear();
  // The source factory and the event handler are unregistered before the factory is deleted, so
  // the kit manager holds no pointer to a freed object.
  manager_->unRegisterDataSource("ZelmFileSystem");
  manager_->unRegisterEventHandler(this);
  delete factory_;
  factory_ = nullptr;
  // Dropped while the kit manager they came from still exists.
  if (effect_) effect_->drop();
  if (filter_) filter_->drop();
  effect_ = nullptr;
  filter_ = nullptr;
  cAudio::destroyAudioManager(manager_);
  manager_ = nullptr;
  // The receiver goes last, so lines logged while the kit manager is destroyed still reach it.
  cAudio::getLogger()->unRegisterLogReceiver("ZelmAudioLog");
}

SAudioSound* SAudioManager::AddSound(const std::string& name, const std::string& path, bool stream) {
  if (!manager_) return nullptr;
  auto* sound = new SAudioSound(name, path, stream);
  AddValidSound(sound);
  return sound;
}

SAudioSound* SAudioManager::AddSound(const std::string& name, unsigned int frequency, cAudio::AudioFormats format) {
  if (!manager_) return nullptr;
  auto* sound = new SAudioSound(name, frequency, format);
  AddValidSound(sound);
  return sound;
}

// An invalid sound is left out of sounds_, though AddSound() still returns it; callers have to
// look at IsValid().
void SAudioManager::AddValidSound(SAudioSound* sound) {
  if (sound && sound->IsValid()) sounds_.insert(sound);
}

void SAudioManager::RemoveSound(SAudioSound* sound) {
  // erase() doubles as the membership test: a null, unknown or already removed pointer is never
  // deleted.
  if (!manager_ || !sounds_.erase(sound)) return;
  delete sound;
}

// Unlike AddSound(), this returns null for a device that did not open, so a non-null result is
// valid and registered.
SAudioInput* SAudioManager::CreateAudioCapture(int device, unsigned int frequency, cAudio::AudioFormats format) {
  auto* input = new SAudioInput(device, frequency, format);
  if (input->IsValid()) {
    captures_.insert(input);
    return input;
  }
  delete input;  // its destructor stops and destroys a kit capture it may hold
  return nullptr;
}

// Deletes without a membership test, so the pointer must be a live input; GetValidAudioCapture()
// can check that first.
void SAudioManager::RemoveAudioCapture(SAudioInput* input) {
  if (!manager_ || !input) return;
  captures_.erase(input);
  delete input;
}

bool SAudioManager::GetValidAudioCapture(SAudioInput* input) const {
  if (!manager_ || !input) return false;
  // The set is searched by address before the input is touched, so a pointer to a removed input is
  // not dereferenced.
  return captures_.count(input) != 0 && input->IsValid();
}

void SAudioManager::SetListenerPosition(const cAudio::cVector3& position, const cAudio::cVector3& direction) {
  if (!manager_) return;
  manager_->getListener()->setPosition(position);
  manager_->getListener()->setDirection(direction);
}

void SAudioManager::SetMasterVolume(float volume) {
  if (manager_) manager_->setMasterVolume(volume);
}

float SAudioManager::GetMasterVolume() const { return manager_ ? manager_->getMasterVolume() : 0.0f; }

void SAudioManager::SetMuted(bool muted) {
  if (!manager_) return;
  // Acts only on a change of state. A second mute would otherwise save 0 as the volume to restore:
  // from 0.7, mute, mute and unmute must give 0.7 again.
  if (muted && !muted_) {
    muted_ = true;
    volumeBeforeMute_ = manager_->getMasterVolume();
    manager_->setMasterVolume(0);
  } else if (!muted && muted_) {
    muted_ = false;
    manager_->setMasterVolume(volumeBeforeMute_);
  }
}

void SAudioManager::StopAllSounds() {
  if (manager_) manager_->stopAllSounds();
}

void SAudioManager::Pause() {
  paused_ = true;
  for (SAudioSound* s : sounds_) {
    cAudio::IAudioSource* source = s->GetSource();
    // Sources that are not playing get no resume mark, so a sound stopped or paused earlier stays
    // silent after Resume().
    if (!source || !source->isPlaying()) continue;
    // The loop state is saved because Resume() restarts the source through a play call that takes
    // it as an argument.
    s->SetLoopOnResume(source->isLooping());
    source->pause();
    s->SetPlayOnResume(true);
  }
  for (SAudioInput* i : captures_) {
    // Only running captures are marked, so Resume() does not start one that the script had
    // stopped.
    if (!i->GetState()) continue;
    i->SetResumeState(true);
    i->Stop();
  }
}

void SAudioManager::Resume() {
  paused_ = false;
  for (SAudioSound* s : sounds_) {
    if (!s->GetPlayOnResume()) continue;
    cAudio::IAudioSource* source = s->GetSource();
    bool loop = s->GetLoopOnResume();
    if (source && s->Is3d()) {
      s->Set3d(true);
      source->play3d(source->getPosition(), s->Get3DAttenuation(), loop);
    } else if (source) {
      source->play2d(loop && !s->IsStream());
    }
    // Cleared even if the source is gone, so a later Resume() cannot restart the sound for an old
    // pause.
    s->SetPlayOnResume(false);
  }
  for (SAudioInput* i : captures_) {
    if (!i->GetResumeState()) continue;
    i->SetResumeState(false);
    i->Start();
  }
}

void SAudioManager::InitEffects() {
  cAudio::IEffects* effects = manager_ ? manager_->getEffects() : nullptr;
  // Without an effects interface effect_ and filter_ keep their values, so they must be null
  // before the call.
  if (!effects) return;
  effect_ = effects->createEffect();
  filter_ = effects->createFilter();
  if (effect_ && effect_->isValid() && filter_ && filter_->isValid()) {
    filter_->setHighFrequencyVolume(filterHigh_);
    filter_->setLowFrequencyVolume(filterLow_);
  }
}

bool SAudioManager::SetFilter(cAudio::FilterTypes type, float low, float high) {
  // Stored before the support test: a type refused on this device is still tried after a change to
  // another.
  filterType_ = type;
  filterLow_ = low;
  filterHigh_ = high;
  cAudio::IEffects* effects = manager_ ? manager_->getEffects() : nullptr;
  if (filter_ && effects && effects->isFilterSupported(type)) {
    filter_->setType(type);
    filter_->setLowFrequencyVolume(low);
    filter_->setHighFrequencyVolume(high);
    return true;
  }
  // Turns the previous filter off, so a refused type does not leave the old one sounding.
  if (filter_) filter_->setType(cAudio::EFT_NULL);
  return false;
}

bool SAudioManager::SetEffect(cAudio::EffectTypes type, const std::string& preset) {
  // Keeps the type that was asked for. Only the local copy changes to EAX reverb below, so each
  // rebuild chooses again by what the new device supports.
  effectType_ = type;
  presetName_ = preset;
  cAudio::IEffects* effects = manager_ ? manager_->getEffects() : nullptr;
  if (type == cAudio::EET_REVERB && effects && effects->isEffectSupported(cAudio::EET_EAX_REVERB))
    type = cAudio::EET_EAX_REVERB;
  if (!effect_) return false;
  if (!effects || !effects->isEffectSupported(type)) {
    effect_->setType(cAudio::EET_NULL);
    return false;
  }
  // The preset is looked up under the type actually used, so a reverb request on a device with EAX
  // reverb needs the name among the EAX presets.
  if (effects->isEffectPresetRegistered(type, preset.c_str())) {
    const char* n = preset.c_str();
    switch (type) {
      case cAudio::EET_EAX_REVERB: effect_->setEAXReverbParameters(effects->getEAXReverbEffectPreset(n)); break;
      case cAudio::EET_REVERB: effect_->setReverbParameters(effects->getReverbEffectPreset(n)); break;
      case cAudio::EET_CHORUS: effect_->setChorusParameters(effects->getChorusEffectPreset(n)); break;
      case cAudio::EET_DISTORTION: effect_->setDistortionParameters(effects->getDistortionEffectPreset(n)); break;
      case cAudio::EET_ECHO: effect_->setEchoParameters(effects->getEchoEffectPreset(n)); break;
      case cAudio::EET_FLANGER: effect_->setFlangerParameters(effects->getFlangerEffectPreset(n)); break;
      case cAudio::EET_FREQUENCY_SHIFTER: effect_->setFrequencyShiftParameters(effects->getFrequencyShiftEffectPreset(n)); break;
      case cAudio::EET_VOCAL_MORPHER: effect_->setVocalMorpherParameters(effects->getVocalMorpherEffectPreset(n)); break;
      case cAudio::EET_PITCH_SHIFTER: effect_->setPitchShifterParameters(effects->getPitchShifterEffectPreset(n)); break;
      case cAudio::EET_RING_MODULATOR: effect_->setRingModulatorParameters(effects->getRingModulatorEffectPreset(n)); break;
      case cAudio::EET_AUTOWAH: effect_->setAutowahParameters(effects->getAutowahEffectPreset(n)); break;
      case cAudio::EET_COMPRESSOR: effect_->setCompressorParameters(effects->getCompressorEffectPreset(n)); break;
      case cAudio::EET_EQUALIZER: effect_->setEqualizerParameters(effects->getEqualizerEffectPreset(n)); break;
      default: break;
    }
  }
  // Also reached when the preset is not registered: the type is set, the effect's parameters stay
  // as they were, and the result is true.
  effect_->setType(type);
  return true;
}

void SAudioManager::AttachSoundEffect(cAudio::IAudioSource* source) {
  // Effects use slot 0 throughout, the slot that DettachSoundEffect() empties.
  if (source && effect_ && effect_->isValid()) source->attachEffect(0, effect_);
}

void SAudioManager::DettachSoundEffect(cAudio::IAudioSource* source) {
  if (source) source->removeEffect(0);
}

void SAudioManager::AttachSoundFilter(cAudio::IAudioSource* source) {
  if (source && filter_ && filter_->isValid()) source->attachFilter(filter_);
}

void SAudioManager::DettachSoundFilter(cAudio::IAudioSource* source) {
  if (source) source->removeFilter();
}

// One body serves all effect kinds, as the IEffect method to call comes in as a member pointer. An
// unsupported kind returns false with the effect unchanged. The stored effectType_ and presetName_
// are not altered.
template <typename Record, typename Setter>
bool SAudioManager::setParameters(cAudio::EffectTypes kind, const Record& p, Setter setter) {
  cAudio::IEffects* effects = manager_ ? manager_->getEffects() : nullptr;
  if (!effect_ || !effects || !effects->isEffectSupported(kind)) return false;
  (effect_->*setter)(p);
  return true;
}

// Each use defines one method. SetEchoEffectParam, for example, takes an sEchoParameters, tests
// for EET_ECHO and calls IEffect::setEchoParameters.
#define ZELM_AUDIO_PARAM(name, record, kind, setter) \
  bool SAudioManager::name(cAudio::record p) { return setParameters(cAudio::kind, p, &cAudio::IEffect::setter); }
// Tests for plain EET_REVERB, without the switch to EAX reverb that SetEffect() makes.
ZELM_AUDIO_PARAM(SetReverbEffectParam, sReverbParameters, EET_REVERB, setReverbParameters)
ZELM_AUDIO_PARAM(SetChorusEffectParam, sChorusParameters, EET_CHORUS, setChorusParameters)
ZELM_AUDIO_PARAM(SetDistortionEffectParam, sDistortionParameters, EET_DISTORTION, setDistortionParameters)
ZELM_AUDIO_PARAM(SetEchoEffectParam, sEchoParameters, EET_ECHO, setEchoParameters)
ZELM_AUDIO_PARAM(SetFlangerEffectParam, sFlangerParameters, EET_FLANGER, setFlangerParameters)
ZELM_AUDIO_PARAM(SetFrequencyShiftEffectParam, sFrequencyShiftParameters, EET_FREQUENCY_SHIFTER,
                 setFrequencyShiftParameters)
ZELM_AUDIO_PARAM(SetVocalMorpherEffectParam, sVocalMorpherParameters, EET_VOCAL_MORPHER, setVocalMorpherParameters)
ZELM_AUDIO_PARAM(SetPitchShifterEffectParam, sPitchShifterParameters, EET_PITCH_SHIFTER, setPitchShifterParameters)
ZELM_AUDIO_PARAM(SetRingModulatorEffectParam, sRingModulatorParameters, EET_RING_MODULATOR, setRingModulatorParameters)
ZELM_AUDIO_PARAM(SetAutowahEffectParam, sAutowahParameters, EET_AUTOWAH, setAutowahParameters)
ZELM_AUDIO_PARAM(SetCompressorEffectParam, sCompressorParameters, EET_COMPRESSOR, setCompressorParameters)
ZELM_AUDIO_PARAM(SetEqualizerEffectParam, sEqualizerParameters, EET_EQUALIZER, setEqualizerParameters)
#undef ZELM_AUDIO_PARAM

void SAudioManager::onDeviceChange() {
  // Nothing is posted while AUDIO_DEVICE_CB has its initial -1.
  if (AUDIO_DEVICE_CB >= 0 && ww) ww->OBJpostEvent(AUDIO_DEVICE_CB, 0, 0);
}

void SAudioManager::RebuildAfterDeviceChange() {
  // The old objects belong to the lost device; they are dropped, not reused.
  if (effect_) effect_->drop();
  if (filter_) filter_->drop();
  // Nulled before InitEffects(), which may return early; the dropped pointers would otherwise
  // remain in use.
  effect_ = nullptr;
  filter_ = nullptr;
  InitEffects();
  // InitEffects() makes bare objects, so the stored requests are applied again, including any that
  // the former device refused.
  SetFilter(filterType_, filterLow_, filterHigh_);
  // presetName_ is passed by reference and assigned to itself inside, which std::string allows.
  SetEffect(effectType_, presetName_);
  for (SAudioSound* s : sounds_) {
    cAudio::IAudioSource* source = s->GetSource();
    if (!source) continue;
    // Sources were attached to the dropped objects, so each is attached to the new ones or
    // detached, according to the sound's own flags.
    if (s->GetEffectState()) AttachSoundEffect(source);
    else DettachSoundEffect(source);
    if (s->GetFilterState()) AttachSoundFilter(source);
    else DettachSoundFilter(source);
  }
}
