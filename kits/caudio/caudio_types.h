// The audio kit's plain types: vectors, formats, effect and filter kinds and the parameter record
// of each effect kind. Used by every part of the kit and by the audio plugin.
#pragma once

#include <cstdint>

namespace cAudio {

// Holds plain data and makes no OpenAL calls. The enums choose a sample format, an effect kind or
// a filter kind, and each real effect kind has one parameter record. A record comes by value from
// a preset lookup in IEffects, or is declared on the spot, and goes into the matching IEffect
// setter. Member initialisers fill every field, so a caller changes just the ones it cares about.
struct cVector3 {
  float x = 0, y = 0, z = 0;
  cVector3() = default;
  cVector3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
};

// The values work as two bits: 1 stands for stereo and 2 for 16 bits, so 3 is 16-bit stereo. Keep
// them if code may depend on the numbers.
enum AudioFormats { EAF_8BIT_MONO = 0, EAF_8BIT_STEREO = 1, EAF_16BIT_MONO = 2, EAF_16BIT_STEREO = 3 };

// Bytes of one sample frame of a format (1 to 4).
inline int frameBytes(AudioFormats f) { return (f == EAF_8BIT_MONO ? 1 : f == EAF_16BIT_STEREO ? 4 : 2); }

enum EffectTypes {
  EET_NULL = 0,
  EET_EAX_REVERB = 1,
  EET_REVERB = 2,
  EET_CHORUS = 3,
  EET_DISTORTION = 4,
  EET_ECHO = 5,
  EET_FLANGER = 6,
  EET_FREQUENCY_SHIFTER = 7,
  EET_VOCAL_MORPHER = 8,
  EET_PITCH_SHIFTER = 9,
  EET_RING_MODULATOR = 10,
  EET_AUTOWAH = 11,
  EET_COMPRESSOR = 12,
  EET_EQUALIZER = 13,
  // One past the last kind, usable as an array size or loop bound; a new kind goes before it and
  // raises it.
  EET_COUNT = 14
};

enum FilterTypes { EFT_NULL = 0, EFT_LOWPASS = 1, EFT_HIGHPASS = 2, EFT_BANDPASS = 3, EFT_COUNT = 4 };

// Values rise with severity, so a plain comparison can filter messages.
enum LogLevel { ELL_DEBUG = 0, ELL_INFO = 1, ELL_WARNING = 2, ELL_ERROR = 3 };

// Parameter records, with OpenAL's default values.
struct sEAXReverbParameters {
  float density = 1.0f, diffusion = 1.0f, gain = 0.32f, gainHF = 0.89f, gainLF = 1.0f;
  float decayTime = 1.49f, decayHFRatio = 0.83f, decayLFRatio = 1.0f;
  float reflectionsGain = 0.05f, reflectionsDelay = 0.007f;
  cVector3 reflectionsPan;
  float lateReverbGain = 1.26f, lateReverbDelay = 0.011f;
  cVector3 lateReverbPan;
  float echoTime = 0.25f, echoDepth = 0.0f, modulationTime = 0.25f, modulationDepth = 0.0f;
  float airAbsorptionGainHF = 0.994f, hfReference = 5000.0f, lfReference = 250.0f;
  float roomRolloffFactor = 0.0f;
  bool decayHFLimit = true;
};

// The smaller reverb record: it lacks the EAX record's low-frequency gain and decay ratio, pans,
// echo, modulation and reference frequencies. Shared fields have the same defaults.
struct sReverbParameters {
  float density = 1.0f, diffusion = 1.0f, gain = 0.32f, gainHF = 0.89f;
  float decayTime = 1.49f, decayHFRatio = 0.83f;
  float reflectionsGain = 0.05f, reflectionsDelay = 0.007f;
  float lateReverbGain = 1.26f, lateReverbDelay = 0.011f;
  float airAbsorptionGainHF = 0.994f, roomRolloffFactor = 0.0f;
  bool decayHFLimit = true;
};

struct sChorusParameters {
  int waveform = 1, phase = 90;
  float rate = 1.1f, depth = 0.1f, feedback = 0.25f, delay = 0.016f;
};

struct sDistortionParameters {
  float edge = 0.2f, gain = 0.05f, lowpassCutoff = 8000.0f, eqCenter = 3600.0f, eqBandwidth = 3600.0f;
};

struct sEchoParameters {
  float delay = 0.1f, lrDelay = 0.1f, damping = 0.5f, feedback = 0.5f, spread = -1.0f;
};

// The same fields as the chorus record with other defaults; being a type of its own, it cannot be
// passed to the chorus setter by mistake.
struct sFlangerParameters {
  int waveform = 1, phase = 0;
  float rate = 0.27f, depth = 1.0f, feedback = -0.5f, delay = 0.002f;
};

struct sFrequencyShiftParameters {
  float frequency = 0.0f;
  int left = 0, right = 0;
};

struct sVocalMorpherParameters {
  int phonemeA = 0, phonemeACoarseTuning = 0, phonemeB = 10, phonemeBCoarseTuning = 0, waveform = 0;
  float rate = 1.41f;
};

struct sPitchShifterParameters {
  // EFX counts coarse tuning in semitones, so the default of 12 shifts up by one octave.
  int coarseTune = 12, fineTune = 0;
};

struct sRingModulatorParameters {
  float frequency = 440.0f, highPassCutoff = 800.0f;
  int waveform = 0;
};

struct sAutowahParameters {
  float attackTime = 0.06f, releaseTime = 0.06f, resonance = 1000.0f, peakGain = 11.22f;
};

// EFX offers no compressor setting besides on and off.
struct sCompressorParameters {
  bool active = true;
};

struct sEqualizerParameters {
  float lowGain = 1.0f, lowCutoff = 200.0f, mid1Gain = 1.0f, mid1Center = 500.0f, mid1Width = 1.0f;
  float mid2Gain = 1.0f, mid2Center = 3000.0f, mid2Width = 1.0f, highGain = 1.0f, highCutoff = 6000.0f;
};

}  // namespace cAudio
