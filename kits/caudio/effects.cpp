// EFX effects, filters and the effects interface with the reverb presets (see effects.h). Every
// OpenAL call here is made under the kit's lock.
#include "effects.h"

#include <AL/efx-presets.h>
#include <AL/efx.h>

#include <cstddef>
#include <cstring>
#include <map>
#include <string>
#include <variant>

#include "kit_lock.h"

namespace cAudio {

namespace {

// Supplies the kit's EFX effects and filters as thin objects over OpenAL ids, plus the factory
// that probes which kinds the device takes and serves reverb presets. Settings are kept in plain
// records on the C++ side; a table per effect kind pairs each record field with its OpenAL name,
// and one template walks the table to send the values. Choosing a kind or changing the active
// record rewrites the OpenAL object, and for effects loads it into the auxiliary slot again. A
// current context is needed throughout, and the error flag is cleared around the calls so that one
// object's failure is not read as another's.
const std::map<std::string, EFXEAXREVERBPROPERTIES>& reverbPresets() {
  // Built once, on the first call. Each PRESET row of the included list turns into a name and its
  // value from efx-presets.h: PRESET(CAVE) would give {"CAVE", EFX_REVERB_PRESET_CAVE}. Lookups
  // are therefore exact and case-sensitive, without the macro prefix.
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
  // The EFX struct holds a pan as float[3] in x, y, z order, the same order in which put writes a
  // cVector3 back.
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
  // The preset's int flag becomes a bool here; put turns it back into AL_TRUE or AL_FALSE when it
  // is sent.
  p.decayHFLimit = r.iDecayHFLimit != 0;
  return p;
}

// Cuts an EAX record down to what the standard reverb can take. The low-frequency gain and decay
// ratio, both pans, echo, modulation and the two reference frequencies are dropped because
// AL_REVERB has no parameters for them.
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

// One EFX parameter of an effect kind: the record's field that holds it and the OpenAL name it goes
// to; a kind's parameters are set in the order of its rows.
template <class Record>
struct EffectParameter {
  ALenum name;
  // The member pointer's type picks the OpenAL call: the variant holds the alternative that
  // matches the field's declaration, so an int field goes through alEffecti and a float one
  // through alEffectf. A field of another type needs a new alternative here and a put overload.
  std::variant<float Record::*, int Record::*, bool Record::*, cVector3 Record::*> field;
};

// The put overloads are chosen by the field's type inside putAll. None of them checks for errors;
// apply clears the flag once all rows are sent.
void put(ALuint e, ALenum name, float value) { alEffectf(e, name, value); }
void put(ALuint e, ALenum name, int value) { alEffecti(e, name, value); }
void put(ALuint e, ALenum name, bool value) { alEffecti(e, name, value ? AL_TRUE : AL_FALSE); }
// Vector parameters go out as three consecutive floats, which is the layout alEffectfv reads for
// the reverb pans.
void put(ALuint e, ALenum name, const cVector3& value) {
  float values[3] = {value.x, value.y, value.z};
  alEffectfv(e, name, values);
}

template <class Record, std::size_t N>
void putAll(ALuint e, const Record& record, const EffectParameter<Record> (&rows)[N]) {
  // std::visit instantiates the lambda once per alternative, so record.*field has its real type
  // and overload resolution finds the right put. A refused row does not stop the loop, and the
  // rows after it are still sent.
  for (const auto& row : rows) std::visit([&](auto field) { put(e, row.name, record.*field); }, row.field);
}

using EAX = sEAXReverbParameters;
// A field reaches OpenAL only through its row. A parameter added to a record without a row here
// would be stored but never heard; the same holds for the tables below.
const EffectParameter<EAX> eaxReverbRows[] = {
    {AL_EAXREVERB_DENSITY, &EAX::density},
    {AL_EAXREVERB_DIFFUSION, &EAX::diffusion},
    {AL_EAXREVERB_GAIN, &EAX::gain},
    {AL_EAXREVERB_GAINHF, &EAX::gainHF},
    {AL_EAXREVERB_GAINLF, &EAX::gainLF},
    {AL_EAXREVERB_DECAY_TIME, &EAX::decayTime},
    {AL_EAXREVERB_DECAY_HFRATIO, &EAX::decayHFRatio},
    {AL_EAXREVERB_DECAY_LFRATIO, &EAX::decayLFRatio},
    {AL_EAXREVERB_REFLECTIONS_GAIN, &EAX::reflectionsGain},
    {AL_EAXREVERB_REFLECTIONS_DELAY, &EAX::reflectionsDelay},
    {AL_EAXREVERB_REFLECTIONS_PAN, &EAX::reflectionsPan},
    {AL_EAXREVERB_LATE_REVERB_GAIN, &EAX::lateReverbGain},
    {AL_EAXREVERB_LATE_REVERB_DELAY, &EAX::lateReverbDelay},
    {AL_EAXREVERB_LATE_REVERB_PAN, &EAX::lateReverbPan},
    {AL_EAXREVERB_ECHO_TIME, &EAX::echoTime},
    {AL_EAXREVERB_ECHO_DEPTH, &EAX::echoDepth},
    {AL_EAXREVERB_MODULATION_TIME, &EAX::modulationTime},
    {AL_EAXREVERB_MODULATION_DEPTH, &EAX::modulationDepth},
    {AL_EAXREVERB_AIR_ABSORPTION_GAINHF, &EAX::airAbsorptionGainHF},
    {AL_EAXREVERB_HFREFERENCE, &EAX::hfReference},
    {AL_EAXREVERB_LFREFERENCE, &EAX::lfReference},
    {AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, &EAX::roomRolloffFactor},
    {AL_EAXREVERB_DECAY_HFLIMIT, &EAX::decayHFLimit},
};

using Reverb = sReverbParameters;
// The names must be the AL_REVERB ones even where the field is named as in the EAX record: the two
// kinds number their parameters differently, so an EAX name here would set another parameter or be
// refused.
const EffectParameter<Reverb> reverbRows[] = {
    {AL_REVERB_DENSITY, &Reverb::density},
    {AL_REVERB_DIFFUSION, &Reverb::diffusion},
    {AL_REVERB_GAIN, &Reverb::gain},
    {AL_REVERB_GAINHF, &Reverb::gainHF},
    {AL_REVERB_DECAY_TIME, &Reverb::decayTime},
    {AL_REVERB_DECAY_HFRATIO, &Reverb::decayHFRatio},
    {AL_REVERB_REFLECTIONS_GAIN, &Reverb::reflectionsGain},
    {AL_REVERB_REFLECTIONS_DELAY, &Reverb::reflectionsDelay},
    {AL_REVERB_LATE_REVERB_GAIN, &Reverb::lateReverbGain},
    {AL_REVERB_LATE_REVERB_DELAY, &Reverb::lateReverbDelay},
    {AL_REVERB_AIR_ABSORPTION_GAINHF, &Reverb::airAbsorptionGainHF},
    {AL_REVERB_ROOM_ROLLOFF_FACTOR, &Reverb::roomRolloffFactor},
    {AL_REVERB_DECAY_HFLIMIT, &Reverb::decayHFLimit},
};

using Chorus = sChorusParameters;
const EffectParameter<Chorus> chorusRows[] = {
    {AL_CHORUS_WAVEFORM, &Chorus::waveform}, {AL_CHORUS_PHASE, &Chorus::phase},
    {AL_CHORUS_RATE, &Chorus::rate},         {AL_CHORUS_DEPTH, &Chorus::depth},
    {AL_CHORUS_FEEDBACK, &Chorus::feedback}, {AL_CHORUS_DELAY, &Chorus::delay},
};

using Distortion = sDistortionParameters;
const EffectParameter<Distortion> distortionRows[] = {
    {AL_DISTORTION_EDGE, &Distortion::edge},
    {AL_DISTORTION_GAIN, &Distortion::gain},
    {AL_DISTORTION_LOWPASS_CUTOFF, &Distortion::lowpassCutoff},
    {AL_DISTORTION_EQCENTER, &Distortion::eqCenter},
    {AL_DISTORTION_EQBANDWIDTH, &Distortion::eqBandwidth},
};

using Echo = sEchoParameters;
const EffectParameter<Echo> echoRows[] = {
    {AL_ECHO_DELAY, &Echo::delay},       {AL_ECHO_LRDELAY, &Echo::lrDelay}, {AL_ECHO_DAMPING, &Echo::damping},
    {AL_ECHO_FEEDBACK, &Echo::feedback}, {AL_ECHO_SPREAD, &Echo::spread},
};

using Flanger = sFlangerParameters;
// Chorus and flanger have the same six fields but separate records and names, so settings for one
// do not carry over to the other.
const EffectParameter<Flanger> flangerRows[] = {
    {AL_FLANGER_WAVEFORM, &Flanger::waveform}, {AL_FLANGER_PHASE, &Flanger::phase},
    {AL_FLANGER_RATE, &Flanger::rate},         {AL_FLANGER_DEPTH, &Flanger::depth},
    {AL_FLANGER_FEEDBACK, &Flanger::feedback}, {AL_FLANGER_DELAY, &Flanger::delay},
};

using Shift = sFrequencyShiftParameters;
const EffectParameter<Shift> shiftRows[] = {
    {AL_FREQUENCY_SHIFTER_FREQUENCY, &Shift::frequency},
    {AL_FREQUENCY_SHIFTER_LEFT_DIRECTION, &Shift::left},
    {AL_FREQUENCY_SHIFTER_RIGHT_DIRECTION, &Shift::right},
};

using Morpher = sVocalMorpherParameters;
const EffectParameter<Morpher> morpherRows[] = {
    {AL_VOCAL_MORPHER_PHONEMEA, &Morpher::phonemeA},
    {AL_VOCAL_MORPHER_PHONEMEA_COARSE_TUNING, &Morpher::phonemeACoarseTuning},
    {AL_VOCAL_MORPHER_PHONEMEB, &Morpher::phonemeB},
    {AL_VOCAL_MORPHER_PHONEMEB_COARSE_TUNING, &Morpher::phonemeBCoarseTuning},
    {AL_VOCAL_MORPHER_WAVEFORM, &Morpher::waveform},
    {AL_VOCAL_MORPHER_RATE, &Morpher::rate},
};

using Pitch = sPitchShifterParameters;
const EffectParameter<Pitch> pitchRows[] = {
    {AL_PITCH_SHIFTER_COARSE_TUNE, &Pitch::coarseTune},
    {AL_PITCH_SHIFTER_FINE_TUNE, &Pitch::fineTune},
};

using Ring = sRingModulatorParameters;
const EffectParameter<Ring> ringRows[] = {
    {AL_RING_MODULATOR_FREQUENCY, &Ring::frequency},
    {AL_RING_MODULATOR_HIGHPASS_CUTOFF, &Ring::highPassCutoff},
    {AL_RING_MODULATOR_WAVEFORM, &Ring::waveform},
};

using Autowah = sAutowahParameters;
const EffectParameter<Autowah> autowahRows[] = {
    {AL_AUTOWAH_ATTACK_TIME, &Autowah::attackTime},
    {AL_AUTOWAH_RELEASE_TIME, &Autowah::releaseTime},
    {AL_AUTOWAH_RESONANCE, &Autowah::resonance},
    {AL_AUTOWAH_PEAK_GAIN, &Autowah::peakGain},
};

using Compressor = sCompressorParameters;
// The compressor has a single parameter, its on/off switch, yet stays a table so that apply treats
// it like the other kinds.
const EffectParameter<Compressor> compressorRows[] = {{AL_COMPRESSOR_ONOFF, &Compressor::active}};

using Equalizer = sEqualizerParameters;
const EffectParameter<Equalizer> equalizerRows[] = {
    {AL_EQUALIZER_LOW_GAIN, &Equalizer::lowGain},       {AL_EQUALIZER_LOW_CUTOFF, &Equalizer::lowCutoff},
    {AL_EQUALIZER_MID1_GAIN, &Equalizer::mid1Gain},     {AL_EQUALIZER_MID1_CENTER, &Equalizer::mid1Center},
    {AL_EQUALIZER_MID1_WIDTH, &Equalizer::mid1Width},   {AL_EQUALIZER_MID2_GAIN, &Equalizer::mid2Gain},
    {AL_EQUALIZER_MID2_CENTER, &Equalizer::mid2Center}, {AL_EQUALIZER_MID2_WIDTH, &Equalizer::mid2Width},
    {AL_EQUALIZER_HIGH_GAIN, &Equalizer::highGain},     {AL_EQUALIZER_HIGH_CUTOFF, &Equalizer::highCutoff},
};

}  // namespace

// Maps the kit's number to OpenAL's by position, so the table must follow the order of
// EffectTypes. An enumerator added before EET_COUNT without an entry here would leave a zero at
// the end, which is AL_EFFECT_NULL, and the compiler would not complain.
ALint alEffectKind(EffectTypes type) {
  static const ALint kinds[EET_COUNT] = {AL_EFFECT_NULL,          AL_EFFECT_EAXREVERB,     AL_EFFECT_REVERB,
                                         AL_EFFECT_CHORUS,        AL_EFFECT_DISTORTION,    AL_EFFECT_ECHO,
                                         AL_EFFECT_FLANGER,       AL_EFFECT_FREQUENCY_SHIFTER,
                                         AL_EFFECT_VOCAL_MORPHER, AL_EFFECT_PITCH_SHIFTER, AL_EFFECT_RING_MODULATOR,
                                         AL_EFFECT_AUTOWAH,       AL_EFFECT_COMPRESSOR,    AL_EFFECT_EQUALIZER};
  // Out of range gives -1 rather than 0, since 0 is AL_EFFECT_NULL, a kind that may be asked for;
  // setType tests for a negative result.
  return type >= 0 && type < EET_COUNT ? kinds[type] : -1;
}

// Works by position like alEffectKind: the order must be that of FilterTypes, and -1 marks a
// number outside it.
ALint alFilterKind(FilterTypes type) {
  static const ALint kinds[EFT_COUNT] = {AL_FILTER_NULL, AL_FILTER_LOWPASS, AL_FILTER_HIGHPASS, AL_FILTER_BANDPASS};
  return type >= 0 && type < EFT_COUNT ? kinds[type] : -1;
}

Effect::Effect() {
  KitHold hold(kitLock());
  // Clears an error left by earlier calls, which would otherwise make the new effect look invalid.
  alGetError();
  alGenEffects(1, &effect_);
  alGenAuxiliaryEffectSlots(1, &slot_);
  // Both objects are needed, as an effect without a slot cannot be heard by any source. If only
  // one was made, valid_ stays false and the destructor still frees that one, because it tests
  // each id separately.
  valid_ = alGetError() == AL_NO_ERROR && alIsEffect(effect_) && alIsAuxiliaryEffectSlot(slot_);
}

Effect::~Effect() {
  KitHold hold(kitLock());
  if (alIsAuxiliaryEffectSlot(slot_)) {
    // The slot is emptied and deleted before the effect, so that nothing refers to the effect by
    // the time it goes.
    alAuxiliaryEffectSloti(slot_, AL_EFFECTSLOT_EFFECT, AL_EFFECT_NULL);
    alDeleteAuxiliaryEffectSlots(1, &slot_);
  }
  if (alIsEffect(effect_)) alDeleteEffects(1, &effect_);
}

// Switches the kind, then sends the record stored for it. A number outside the enum, or an invalid
// effect, leaves everything as it was; EET_NULL is accepted and silences the slot.
void Effect::setType(EffectTypes type) {
  ALint kind = alEffectKind(type);
  if (!valid_ || kind < 0) return;
  KitHold hold(kitLock());
  alGetError();
  alEffecti(effect_, AL_EFFECT_TYPE, kind);
  // The device may refuse a kind it does not implement. The effect then becomes the null kind and
  // type_ follows, so getType returns EET_NULL and a caller can tell that the request failed.
  if (alGetError() != AL_NO_ERROR) {
    alEffecti(effect_, AL_EFFECT_TYPE, AL_EFFECT_NULL);
    type = EET_NULL;
  }
  type_ = type;
  // Setting AL_EFFECT_TYPE resets the effect's parameters to their defaults, so the stored record
  // has to be written again.
  apply();
}

// Expects a valid effect: both setType and the setters test valid_ before calling. The lock is
// recursive, so taking it again under setType is fine.
void Effect::apply() {
  KitHold hold(kitLock());
  ALuint e = effect_;
  switch (type_) {
    case EET_EAX_REVERB: putAll(e, eaxReverb_, eaxReverbRows); break;
    case EET_REVERB: putAll(e, reverb_, reverbRows); break;
    case EET_CHORUS: putAll(e, chorus_, chorusRows); break;
    case EET_DISTORTION: putAll(e, distortion_, distortionRows); break;
    case EET_ECHO: putAll(e, echo_, echoRows); break;
    case EET_FLANGER: putAll(e, flanger_, flangerRows); break;
    case EET_FREQUENCY_SHIFTER: putAll(e, shift_, shiftRows); break;
    case EET_VOCAL_MORPHER: putAll(e, morpher_, morpherRows); break;
    case EET_PITCH_SHIFTER: putAll(e, pitch_, pitchRows); break;
    case EET_RING_MODULATOR: putAll(e, ring_, ringRows); break;
    case EET_AUTOWAH: putAll(e, autowah_, autowahRows); break;
    case EET_COMPRESSOR: putAll(e, compressor_, compressorRows); break;
    case EET_EQUALIZER: putAll(e, equalizer_, equalizerRows); break;
    // The null kind has no parameters but still goes on to the slot below; loading it there is
    // what turns the effect off.
    default:
      break;
  }
  // Values out of a kind's range are refused one by one; the others stand.
  alGetError();
  // A slot takes over the effect's parameters at the moment of this call and does not follow later
  // changes, so it must be repeated after every write, even though the id is the same.
  alAuxiliaryEffectSloti(slot_, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(effect_));
  alGetError();
}

// The record is stored in all cases but sent only if its kind is active. Setting echo parameters
// while the chorus is on changes nothing audible; they take effect when setType(EET_ECHO) calls
// apply. Parameters and kind can thus be set in either order.
#define ZELM_EFFECT_SETTER(method, record, field, kind) \
  void Effect::method(const record& p) {               \
    field = p;                                         \
    if (valid_ && type_ == kind) apply();              \
  }
// The kind in each line must be the one whose case in apply sends that field. The compiler does
// not check this pairing, and a wrong kind would store the values without sending them.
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
  // Fixed for the object's life; when false, setType and apply do nothing, though the volumes are
  // still stored.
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
  // As with effects, a refused kind falls back to the null filter, and getType shows it.
  if (alGetError() != AL_NO_ERROR) {
    alFilteri(filter_, AL_FILTER_TYPE, AL_FILTER_NULL);
    type = EFT_NULL;
  }
  type_ = type;
  apply();
}

// The value is stored as given and limited only when sent, so getVolume returns what was set, even
// 1.5. The two setters below work the same way.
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
  // EFX accepts filter gains from 0 to 1 and refuses others, which would leave the old gain in
  // place. So -0.5 is sent as 0, 1.7 as 1, and 0.3 unchanged.
  auto clamp = [](float v) { return v < 0 ? 0.0f : v > 1 ? 1.0f : v; };
  switch (type_) {
    // A low-pass filter takes the overall and the high-frequency gain; low_ is kept but unused
    // until a high-pass or band-pass kind is chosen, which setType follows with a fresh apply.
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
  // Raised after the values are written, so a source that sees the new number copies the new
  // gains. It is raised for the null kind too, since sources must also notice that a filter was
  // turned off.
  version_++;
}

// Finds the supported kinds by trying each on a scratch object. Without the EFX extension it
// returns early and both tables stay false, so no kind is reported as supported.
Effects::Effects(ALCdevice* device) {
  KitHold hold(kitLock());
  if (!alcIsExtensionPresent(device, "ALC_EXT_EFX")) return;
  ALuint effect = 0, filter = 0;
  alGetError();
  alGenEffects(1, &effect);
  // Starts at 1 because 0 is the null kind. The condition's first check catches a failed
  // alGenEffects; after that the body has already read and cleared the error, so a refused kind is
  // marked false and the loop still goes on to the next.
  for (int t = 1; t < EET_COUNT && alGetError() == AL_NO_ERROR; t++) {
    alEffecti(effect, AL_EFFECT_TYPE, alEffectKind(static_cast<EffectTypes>(t)));
    effectSupported_[t] = alGetError() == AL_NO_ERROR;
  }
  alDeleteEffects(1, &effect);
  // Clears any leftover error, so that the filter loop's first check sees only the result of
  // alGenFilters.
  alGetError();
  alGenFilters(1, &filter);
  for (int t = 1; t < EFT_COUNT && alGetError() == AL_NO_ERROR; t++) {
    alFilteri(filter, AL_FILTER_TYPE, alFilterKind(static_cast<FilterTypes>(t)));
    filterSupported_[t] = alGetError() == AL_NO_ERROR;
  }
  alDeleteFilters(1, &filter);
  alGetError();
}

// An object comes back even if OpenAL could not make the effect; the caller has to ask isValid.
// Filters behave alike.
IEffect* Effects::createEffect() { return new Effect; }
IFilter* Effects::createFilter() { return new Filter; }

bool Effects::isEffectSupported(EffectTypes type) const { return type > 0 && type < EET_COUNT && effectSupported_[type]; }
bool Effects::isFilterSupported(FilterTypes type) const { return type > 0 && type < EFT_COUNT && filterSupported_[type]; }

// Only the two reverb kinds have presets, and both share one name table; any other kind or a null
// name gives false.
bool Effects::isEffectPresetRegistered(EffectTypes type, const char* name) const {
  if ((type != EET_EAX_REVERB && type != EET_REVERB) || !name) return false;
  return reverbPresets().count(name) != 0;
}

sEAXReverbParameters Effects::getEAXReverbEffectPreset(const char* name) const {
  // The null test comes first because the lookup builds a std::string from the name, which must
  // not be done from a null pointer.
  auto found = name ? reverbPresets().find(name) : reverbPresets().end();
  return found == reverbPresets().end() ? sEAXReverbParameters{} : eaxFrom(found->second);
}

// Goes through the EAX preset, so an unknown or null name yields the default EAX record cut down
// to the standard fields.
sReverbParameters Effects::getReverbEffectPreset(const char* name) const {
  return reverbFrom(getEAXReverbEffectPreset(name));
}

}  // namespace cAudio
