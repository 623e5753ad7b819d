// EFX effects, filters and the effects interface with the reverb presets (see effects.h). Every
// OpenAL call here is made under the kit's lock.
#include "effects.h"

#include <AL/efx-presets.h>
#include <AL/efx.h>

#include <cstring>
#include <map>
#include <string>

#include "kit_lock.h"

namespace cAudio {

namespace {

const std::map<std::string, EFXEAXREVERBPROPERTIES>& reverbPresets() {
  static const std::map<std::string, EFXEAXREVERBPROPERTIES> presets = {
#define PRESET(name) {#name, EFX_REVERB_PRESET_##name},
#include "reverb_presets.inc"
#undef PRESET
  };
  return presets;
}

sEAXReverbParameters eaxFrom(const EFXEAXREVERBPROPERTIES& r) {
  sEAXReverbParameters p;
  p.density = r.flDensity;
  p.diffusion = r.flDiffusion;
  p.gain = r.flGain;
  p.gainHF = r.flGainHF;
  p.gainLF = r.flGainLF;
  p.decayTime = r.flDecayTime;
  p.decayHFRatio = r.flDecayHFRatio;
  p.decayLFRatio = r.flDecayLFRatio;
  p.reflectionsGain = r.flReflectionsGain;
  p.reflectionsDelay = r.flReflectionsDelay;
  p.reflectionsPan = cVector3(r.flReflectionsPan[0], r.flReflectionsPan[1], r.flReflectionsPan[2]);
  p.lateReverbGain = r.flLateReverbGain;
  p.lateReverbDelay = r.flLateReverbDelay;
  p.lateReverbPan = cVector3(r.flLateReverbPan[0], r.flLateReverbPan[1], r.flLateReverbPan[2]);
  p.echoTime = r.flEchoTime;
  p.echoDepth = r.flEchoDepth;
  p.modulationTime = r.flModulationTime;
  p.modulationDepth = r.flModulationDepth;
  p.airAbsorptionGainHF = r.flAirAbsorptionGainHF;
  p.hfReference = r.flHFReference;
  p.lfReference = r.flLFReference;
  p.roomRolloffFactor = r.flRoomRolloffFactor;
  p.decayHFLimit = r.iDecayHFLimit != 0;
  return p;
}

sReverbParameters reverbFrom(const sEAXReverbParameters& e) {
  sReverbParameters p;
  p.density = e.density;
  p.diffusion = e.diffusion;
  p.gain = e.gain;
  p.gainHF = e.gainHF;
  p.decayTime = e.decayTime;
  p.decayHFRatio = e.decayHFRatio;
  p.reflectionsGain = e.reflectionsGain;
  p.reflectionsDelay = e.reflectionsDelay;
  p.lateReverbGain = e.lateReverbGain;
  p.lateReverbDelay = e.lateReverbDelay;
  p.airAbsorptionGainHF = e.airAbsorptionGainHF;
  p.roomRolloffFactor = e.roomRolloffFactor;
  p.decayHFLimit = e.decayHFLimit;
  return p;
}

void pan(ALuint e, ALenum param, const cVector3& v) {
  float values[3] = {v.x, v.y, v.z};
  alEffectfv(e, param, values);
}

}  // namespace

ALint alEffectKind(EffectTypes type) {
  static const ALint kinds[EET_COUNT] = {AL_EFFECT_NULL,          AL_EFFECT_EAXREVERB,     AL_EFFECT_REVERB,
                                         AL_EFFECT_CHORUS,        AL_EFFECT_DISTORTION,    AL_EFFECT_ECHO,
                                         AL_EFFECT_FLANGER,       AL_EFFECT_FREQUENCY_SHIFTER,
                                         AL_EFFECT_VOCAL_MORPHER, AL_EFFECT_PITCH_SHIFTER, AL_EFFECT_RING_MODULATOR,
                                         AL_EFFECT_AUTOWAH,       AL_EFFECT_COMPRESSOR,    AL_EFFECT_EQUALIZER};
  return type >= 0 && type < EET_COUNT ? kinds[type] : -1;
}

ALint alFilterKind(FilterTypes type) {
  static const ALint kinds[EFT_COUNT] = {AL_FILTER_NULL, AL_FILTER_LOWPASS, AL_FILTER_HIGHPASS, AL_FILTER_BANDPASS};
  return type >= 0 && type < EFT_COUNT ? kinds[type] : -1;
}

Effect::Effect() {
  KitHold hold(kitLock());
  alGetError();
  alGenEffects(1, &effect_);
  alGenAuxiliaryEffectSlots(1, &slot_);
  valid_ = alGetError() == AL_NO_ERROR && alIsEffect(effect_) && alIsAuxiliaryEffectSlot(slot_);
}

Effect::~Effect() {
  KitHold hold(kitLock());
  if (alIsAuxiliaryEffectSlot(slot_)) {
    alAuxiliaryEffectSloti(slot_, AL_EFFECTSLOT_EFFECT, AL_EFFECT_NULL);
    alDeleteAuxiliaryEffectSlots(1, &slot_);
  }
  if (alIsEffect(effect_)) alDeleteEffects(1, &effect_);
}

void Effect::setType(EffectTypes type) {
  ALint kind = alEffectKind(type);
  if (!valid_ || kind < 0) return;
  KitHold hold(kitLock());
  alGetError();
  alEffecti(effect_, AL_EFFECT_TYPE, kind);
  if (alGetError() != AL_NO_ERROR) {
    alEffecti(effect_, AL_EFFECT_TYPE, AL_EFFECT_NULL);
    type = EET_NULL;
  }
  type_ = type;
  apply();
}

void Effect::apply() {
  KitHold hold(kitLock());
  ALuint e = effect_;
  switch (type_) {
    case EET_EAX_REVERB: {
      const auto& p = eaxReverb_;
      alEffectf(e, AL_EAXREVERB_DENSITY, p.density);
      alEffectf(e, AL_EAXREVERB_DIFFUSION, p.diffusion);
      alEffectf(e, AL_EAXREVERB_GAIN, p.gain);
      alEffectf(e, AL_EAXREVERB_GAINHF, p.gainHF);
      alEffectf(e, AL_EAXREVERB_GAINLF, p.gainLF);
      alEffectf(e, AL_EAXREVERB_DECAY_TIME, p.decayTime);
      alEffectf(e, AL_EAXREVERB_DECAY_HFRATIO, p.decayHFRatio);
      alEffectf(e, AL_EAXREVERB_DECAY_LFRATIO, p.decayLFRatio);
      alEffectf(e, AL_EAXREVERB_REFLECTIONS_GAIN, p.reflectionsGain);
      alEffectf(e, AL_EAXREVERB_REFLECTIONS_DELAY, p.reflectionsDelay);
      pan(e, AL_EAXREVERB_REFLECTIONS_PAN, p.reflectionsPan);
      alEffectf(e, AL_EAXREVERB_LATE_REVERB_GAIN, p.lateReverbGain);
      alEffectf(e, AL_EAXREVERB_LATE_REVERB_DELAY, p.lateReverbDelay);
      pan(e, AL_EAXREVERB_LATE_REVERB_PAN, p.lateReverbPan);
      alEffectf(e, AL_EAXREVERB_ECHO_TIME, p.echoTime);
      alEffectf(e, AL_EAXREVERB_ECHO_DEPTH, p.echoDepth);
      alEffectf(e, AL_EAXREVERB_MODULATION_TIME, p.modulationTime);
      alEffectf(e, AL_EAXREVERB_MODULATION_DEPTH, p.modulationDepth);
      alEffectf(e, AL_EAXREVERB_AIR_ABSORPTION_GAINHF, p.airAbsorptionGainHF);
      alEffectf(e, AL_EAXREVERB_HFREFERENCE, p.hfReference);
      alEffectf(e, AL_EAXREVERB_LFREFERENCE, p.lfReference);
      alEffectf(e, AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, p.roomRolloffFactor);
      alEffecti(e, AL_EAXREVERB_DECAY_HFLIMIT, p.decayHFLimit ? AL_TRUE : AL_FALSE);
      break;
    }
    case EET_REVERB: {
      const auto& p = reverb_;
      alEffectf(e, AL_REVERB_DENSITY, p.density);
      alEffectf(e, AL_REVERB_DIFFUSION, p.diffusion);
      alEffectf(e, AL_REVERB_GAIN, p.gain);
      alEffectf(e, AL_REVERB_GAINHF, p.gainHF);
      alEffectf(e, AL_REVERB_DECAY_TIME, p.decayTime);
      alEffectf(e, AL_REVERB_DECAY_HFRATIO, p.decayHFRatio);
      alEffectf(e, AL_REVERB_REFLECTIONS_GAIN, p.reflectionsGain);
      alEffectf(e, AL_REVERB_REFLECTIONS_DELAY, p.reflectionsDelay);
      alEffectf(e, AL_REVERB_LATE_REVERB_GAIN, p.lateReverbGain);
      alEffectf(e, AL_REVERB_LATE_REVERB_DELAY, p.lateReverbDelay);
      alEffectf(e, AL_REVERB_AIR_ABSORPTION_GAINHF, p.airAbsorptionGainHF);
      alEffectf(e, AL_REVERB_ROOM_ROLLOFF_FACTOR, p.roomRolloffFactor);
      alEffecti(e, AL_REVERB_DECAY_HFLIMIT, p.decayHFLimit ? AL_TRUE : AL_FALSE);
      break;
    }
    case EET_CHORUS:
      alEffecti(e, AL_CHORUS_WAVEFORM, chorus_.waveform);
      alEffecti(e, AL_CHORUS_PHASE, chorus_.phase);
      alEffectf(e, AL_CHORUS_RATE, chorus_.rate);
      alEffectf(e, AL_CHORUS_DEPTH, chorus_.depth);
      alEffectf(e, AL_CHORUS_FEEDBACK, chorus_.feedback);
      alEffectf(e, AL_CHORUS_DELAY, chorus_.delay);
      break;
    case EET_DISTORTION:
      alEffectf(e, AL_DISTORTION_EDGE, distortion_.edge);
      alEffectf(e, AL_DISTORTION_GAIN, distortion_.gain);
      alEffectf(e, AL_DISTORTION_LOWPASS_CUTOFF, distortion_.lowpassCutoff);
      alEffectf(e, AL_DISTORTION_EQCENTER, distortion_.eqCenter);
      alEffectf(e, AL_DISTORTION_EQBANDWIDTH, distortion_.eqBandwidth);
      break;
    case EET_ECHO:
      alEffectf(e, AL_ECHO_DELAY, echo_.delay);
      alEffectf(e, AL_ECHO_LRDELAY, echo_.lrDelay);
      alEffectf(e, AL_ECHO_DAMPING, echo_.damping);
      alEffectf(e, AL_ECHO_FEEDBACK, echo_.feedback);
      alEffectf(e, AL_ECHO_SPREAD, echo_.spread);
      break;
    case EET_FLANGER:
      alEffecti(e, AL_FLANGER_WAVEFORM, flanger_.waveform);
      alEffecti(e, AL_FLANGER_PHASE, flanger_.phase);
      alEffectf(e, AL_FLANGER_RATE, flanger_.rate);
      alEffectf(e, AL_FLANGER_DEPTH, flanger_.depth);
      alEffectf(e, AL_FLANGER_FEEDBACK, flanger_.feedback);
      alEffectf(e, AL_FLANGER_DELAY, flanger_.delay);
      break;
    case EET_FREQUENCY_SHIFTER:
      alEffectf(e, AL_FREQUENCY_SHIFTER_FREQUENCY, shift_.frequency);
      alEffecti(e, AL_FREQUENCY_SHIFTER_LEFT_DIRECTION, shift_.left);
      alEffecti(e, AL_FREQUENCY_SHIFTER_RIGHT_DIRECTION, shift_.right);
      break;
    case EET_VOCAL_MORPHER:
      alEffecti(e, AL_VOCAL_MORPHER_PHONEMEA, morpher_.phonemeA);
      alEffecti(e, AL_VOCAL_MORPHER_PHONEMEA_COARSE_TUNING, morpher_.phonemeACoarseTuning);
      alEffecti(e, AL_VOCAL_MORPHER_PHONEMEB, morpher_.phonemeB);
      alEffecti(e, AL_VOCAL_MORPHER_PHONEMEB_COARSE_TUNING, morpher_.phonemeBCoarseTuning);
      alEffecti(e, AL_VOCAL_MORPHER_WAVEFORM, morpher_.waveform);
      alEffectf(e, AL_VOCAL_MORPHER_RATE, morpher_.rate);
      break;
    case EET_PITCH_SHIFTER:
      alEffecti(e, AL_PITCH_SHIFTER_COARSE_TUNE, pitch_.coarseTune);
      alEffecti(e, AL_PITCH_SHIFTER_FINE_TUNE, pitch_.fineTune);
      break;
    case EET_RING_MODULATOR:
      alEffectf(e, AL_RING_MODULATOR_FREQUENCY, ring_.frequency);
      alEffectf(e, AL_RING_MODULATOR_HIGHPASS_CUTOFF, ring_.highPassCutoff);
      alEffecti(e, AL_RING_MODULATOR_WAVEFORM, ring_.waveform);
      break;
    case EET_AUTOWAH:
      alEffectf(e, AL_AUTOWAH_ATTACK_TIME, autowah_.attackTime);
      alEffectf(e, AL_AUTOWAH_RELEASE_TIME, autowah_.releaseTime);
      alEffectf(e, AL_AUTOWAH_RESONANCE, autowah_.resonance);
      alEffectf(e, AL_AUTOWAH_PEAK_GAIN, autowah_.peakGain);
      break;
    case EET_COMPRESSOR:
      alEffecti(e, AL_COMPRESSOR_ONOFF, compressor_.active ? 1 : 0);
      break;
    case EET_EQUALIZER:
      alEffectf(e, AL_EQUALIZER_LOW_GAIN, equalizer_.lowGain);
      alEffectf(e, AL_EQUALIZER_LOW_CUTOFF, equalizer_.lowCutoff);
      alEffectf(e, AL_EQUALIZER_MID1_GAIN, equalizer_.mid1Gain);
      alEffectf(e, AL_EQUALIZER_MID1_CENTER, equalizer_.mid1Center);
      alEffectf(e, AL_EQUALIZER_MID1_WIDTH, equalizer_.mid1Width);
      alEffectf(e, AL_EQUALIZER_MID2_GAIN, equalizer_.mid2Gain);
      alEffectf(e, AL_EQUALIZER_MID2_CENTER, equalizer_.mid2Center);
      alEffectf(e, AL_EQUALIZER_MID2_WIDTH, equalizer_.mid2Width);
      alEffectf(e, AL_EQUALIZER_HIGH_GAIN, equalizer_.highGain);
      alEffectf(e, AL_EQUALIZER_HIGH_CUTOFF, equalizer_.highCutoff);
      break;
    default:
      break;
  }
  // Values out of a kind's range are refused one by one; the others stand.
  alGetError();
  alAuxiliaryEffectSloti(slot_, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(effect_));
  alGetError();
}

#define ZELM_EFFECT_SETTER(method, record, field, kind) \
  void Effect::method(const record& p) {               \
    field = p;                                         \
    if (valid_ && type_ == kind) apply();              \
  }
ZELM_EFFECT_SETTER(setEAXReverbParameters, sEAXReverbParameters, eaxReverb_, EET_EAX_REVERB)
ZELM_EFFECT_SETTER(setReverbParameters, sReverbParameters, reverb_, EET_REVERB)
ZELM_EFFECT_SETTER(setChorusParameters, sChorusParameters, chorus_, EET_CHORUS)
ZELM_EFFECT_SETTER(setDistortionParameters, sDistortionParameters, distortion_, EET_DISTORTION)
ZELM_EFFECT_SETTER(setEchoParameters, sEchoParameters, echo_, EET_ECHO)
ZELM_EFFECT_SETTER(setFlangerParameters, sFlangerParameters, flanger_, EET_FLANGER)
ZELM_EFFECT_SETTER(setFrequencyShiftParameters, sFrequencyShiftParameters, shift_, EET_FREQUENCY_SHIFTER)
ZELM_EFFECT_SETTER(setVocalMorpherParameters, sVocalMorpherParameters, morpher_, EET_VOCAL_MORPHER)
ZELM_EFFECT_SETTER(setPitchShifterParameters, sPitchShifterParameters, pitch_, EET_PITCH_SHIFTER)
ZELM_EFFECT_SETTER(setRingModulatorParameters, sRingModulatorParameters, ring_, EET_RING_MODULATOR)
ZELM_EFFECT_SETTER(setAutowahParameters, sAutowahParameters, autowah_, EET_AUTOWAH)
ZELM_EFFECT_SETTER(setCompressorParameters, sCompressorParameters, compressor_, EET_COMPRESSOR)
ZELM_EFFECT_SETTER(setEqualizerParameters, sEqualizerParameters, equalizer_, EET_EQUALIZER)
#undef ZELM_EFFECT_SETTER

Filter::Filter() {
  KitHold hold(kitLock());
  alGetError();
  alGenFilters(1, &filter_);
  valid_ = alGetError() == AL_NO_ERROR && alIsFilter(filter_);
}

Filter::~Filter() {
  KitHold hold(kitLock());
  if (alIsFilter(filter_)) alDeleteFilters(1, &filter_);
}

void Filter::setType(FilterTypes type) {
  ALint kind = alFilterKind(type);
  if (!valid_ || kind < 0) return;
  KitHold hold(kitLock());
  alGetError();
  alFilteri(filter_, AL_FILTER_TYPE, kind);
  if (alGetError() != AL_NO_ERROR) {
    alFilteri(filter_, AL_FILTER_TYPE, AL_FILTER_NULL);
    type = EFT_NULL;
  }
  type_ = type;
  apply();
}

void Filter::setVolume(float volume) {
  volume_ = volume;
  apply();
}

void Filter::setLowFrequencyVolume(float volume) {
  low_ = volume;
  apply();
}

void Filter::setHighFrequencyVolume(float volume) {
  high_ = volume;
  apply();
}

void Filter::apply() {
  if (!valid_) return;
  KitHold hold(kitLock());
  auto clamp = [](float v) { return v < 0 ? 0.0f : v > 1 ? 1.0f : v; };
  switch (type_) {
    case EFT_LOWPASS:
      alFilterf(filter_, AL_LOWPASS_GAIN, clamp(volume_));
      alFilterf(filter_, AL_LOWPASS_GAINHF, clamp(high_));
      break;
    case EFT_HIGHPASS:
      alFilterf(filter_, AL_HIGHPASS_GAIN, clamp(volume_));
      alFilterf(filter_, AL_HIGHPASS_GAINLF, clamp(low_));
      break;
    case EFT_BANDPASS:
      alFilterf(filter_, AL_BANDPASS_GAIN, clamp(volume_));
      alFilterf(filter_, AL_BANDPASS_GAINLF, clamp(low_));
      alFilterf(filter_, AL_BANDPASS_GAINHF, clamp(high_));
      break;
    default:
      break;
  }
  alGetError();
  version_++;
}

Effects::Effects(ALCdevice* device) {
  KitHold hold(kitLock());
  if (!alcIsExtensionPresent(device, "ALC_EXT_EFX")) return;
  ALuint effect = 0, filter = 0;
  alGetError();
  alGenEffects(1, &effect);
  for (int t = 1; t < EET_COUNT && alGetError() == AL_NO_ERROR; t++) {
    alEffecti(effect, AL_EFFECT_TYPE, alEffectKind(static_cast<EffectTypes>(t)));
    effectSupported_[t] = alGetError() == AL_NO_ERROR;
  }
  alDeleteEffects(1, &effect);
  alGetError();
  alGenFilters(1, &filter);
  for (int t = 1; t < EFT_COUNT && alGetError() == AL_NO_ERROR; t++) {
    alFilteri(filter, AL_FILTER_TYPE, alFilterKind(static_cast<FilterTypes>(t)));
    filterSupported_[t] = alGetError() == AL_NO_ERROR;
  }
  alDeleteFilters(1, &filter);
  alGetError();
}

IEffect* Effects::createEffect() { return new Effect; }
IFilter* Effects::createFilter() { return new Filter; }

bool Effects::isEffectSupported(EffectTypes type) const { return type > 0 && type < EET_COUNT && effectSupported_[type]; }
bool Effects::isFilterSupported(FilterTypes type) const { return type > 0 && type < EFT_COUNT && filterSupported_[type]; }

bool Effects::isEffectPresetRegistered(EffectTypes type, const char* name) const {
  if ((type != EET_EAX_REVERB && type != EET_REVERB) || !name) return false;
  return reverbPresets().count(name) != 0;
}

sEAXReverbParameters Effects::getEAXReverbEffectPreset(const char* name) const {
  auto found = name ? reverbPresets().find(name) : reverbPresets().end();
  return found == reverbPresets().end() ? sEAXReverbParameters{} : eaxFrom(found->second);
}

sReverbParameters Effects::getReverbEffectPreset(const char* name) const {
  return reverbFrom(getEAXReverbEffectPreset(name));
}

}  // namespace cAudio
