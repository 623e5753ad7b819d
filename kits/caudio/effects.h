// EFX behind the kit's effect interfaces: an effect owns an OpenAL effect and the auxiliary slot
// that sources send to; a filter owns an OpenAL filter that sources copy at attach time, so each
// change bumps its version and the sources copy it again on their next update.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>

#include "caudio.h"

namespace cAudio {

// Declares the objects behind the kit's effect interfaces: one holding an OpenAL effect with its
// slot, one holding a filter, and the factory that makes both and answers questions about support
// and presets. Effects and filters keep the caller's settings themselves and push them to OpenAL
// through a private apply, so a setting made before its kind is chosen is not lost. Sources pick
// up effects through the slot id, and filters through the id together with the version.
class Effect : public IEffect {
 public:
  Effect();
  ~Effect() override;
  EffectTypes getType() const override { return type_; }
  void setType(EffectTypes type) override;
  bool isValid() const override { return valid_; }
  // The id stays the same when the kind or parameters change, so a source connected to it needs no
  // new connection.
  ALuint slot() const { return slot_; }
  void setEAXReverbParameters(const sEAXReverbParameters& p) override;
  void setReverbParameters(const sReverbParameters& p) override;
  void setChorusParameters(const sChorusParameters& p) override;
  void setDistortionParameters(const sDistortionParameters& p) override;
  void setEchoParameters(const sEchoParameters& p) override;
  void setFlangerParameters(const sFlangerParameters& p) override;
  void setFrequencyShiftParameters(const sFrequencyShiftParameters& p) override;
  void setVocalMorpherParameters(const sVocalMorpherParameters& p) override;
  void setPitchShifterParameters(const sPitchShifterParameters& p) override;
  void setRingModulatorParameters(const sRingModulatorParameters& p) override;
  void setAutowahParameters(const sAutowahParameters& p) override;
  void setCompressorParameters(const sCompressorParameters& p) override;
  void setEqualizerParameters(const sEqualizerParameters& p) override;

 private:
  // Writes the stored parameters of the current kind and hands the effect to the slot again.
  void apply();

  // Both ids are generated in the constructor and deleted in the destructor.
  ALuint effect_ = 0, slot_ = 0;
  // Set once in the constructor; while false, setters only store their records and setType does
  // nothing.
  bool valid_ = false;
  // The kind OpenAL accepted, which is EET_NULL after a refused request.
  EffectTypes type_ = EET_NULL;
  // One record per kind, all kept at once: switching from echo to chorus and back restores the
  // echo settings. Only the record matching type_ is ever sent.
  sEAXReverbParameters eaxReverb_;
  sReverbParameters reverb_;
  sChorusParameters chorus_;
  sDistortionParameters distortion_;
  sEchoParameters echo_;
  sFlangerParameters flanger_;
  sFrequencyShiftParameters shift_;
  sVocalMorpherParameters morpher_;
  sPitchShifterParameters pitch_;
  sRingModulatorParameters ring_;
  sAutowahParameters autowah_;
  sCompressorParameters compressor_;
  sEqualizerParameters equalizer_;
};

// Keeps three gains whatever its kind and sends those the kind uses. An attached source holds a
// copy of the filter, so a change is announced by version() rather than reaching the source by
// itself.
class Filter : public IFilter {
 public:
  Filter();
  ~Filter() override;
  FilterTypes getType() const override { return type_; }
  void setType(FilterTypes type) override;
  float getVolume() const override { return volume_; }
  void setVolume(float volume) override;
  float getLowFrequencyVolume() const override { return low_; }
  void setLowFrequencyVolume(float volume) override;
  float getHighFrequencyVolume() const override { return high_; }
  void setHighFrequencyVolume(float volume) override;
  bool isValid() const override { return valid_; }
  ALuint id() const { return filter_; }
  // Compare it for equality with the last number seen, not for order, since an unsigned counter
  // wraps to 0.
  unsigned int version() const { return version_; }

 private:
  // Sends the gains that the current kind uses, limited to 0..1, and raises the version. Does
  // nothing on an invalid filter.
  void apply();

  ALuint filter_ = 0;
  bool valid_ = false;
  FilterTypes type_ = EFT_NULL;
  // As the caller set them, not limited; 1.0 lets the sound through unchanged.
  float volume_ = 1.0f, low_ = 1.0f, high_ = 1.0f;
  // Atomic, so version() can be read without the kit's lock; apply raises it while holding the
  // lock.
  std::atomic<unsigned int> version_{0};
};

class Effects : public IEffects {
 public:
  // Needs a current context on the device, because it creates and deletes trial objects to fill
  // the two support tables.
  explicit Effects(ALCdevice* device);
  IEffect* createEffect() override;
  IFilter* createFilter() override;
  bool isEffectSupported(EffectTypes type) const override;
  bool isFilterSupported(FilterTypes type) const override;
  bool isEffectPresetRegistered(EffectTypes type, const char* name) const override;
  sEAXReverbParameters getEAXReverbEffectPreset(const char* name) const override;
  sReverbParameters getReverbEffectPreset(const char* name) const override;
  // Presets exist only for the reverbs; this and the getters below ignore the name and return the
  // record's defaults.
  sChorusParameters getChorusEffectPreset(const char*) const override { return {}; }
  sDistortionParameters getDistortionEffectPreset(const char*) const override { return {}; }
  sEchoParameters getEchoEffectPreset(const char*) const override { return {}; }
  sFlangerParameters getFlangerEffectPreset(const char*) const override { return {}; }
  sFrequencyShiftParameters getFrequencyShiftEffectPreset(const char*) const override { return {}; }
  sVocalMorpherParameters getVocalMorpherEffectPreset(const char*) const override { return {}; }
  sPitchShifterParameters getPitchShifterEffectPreset(const char*) const override { return {}; }
  sRingModulatorParameters getRingModulatorEffectPreset(const char*) const override { return {}; }
  sAutowahParameters getAutowahEffectPreset(const char*) const override { return {}; }
  sCompressorParameters getCompressorEffectPreset(const char*) const override { return {}; }
  sEqualizerParameters getEqualizerEffectPreset(const char*) const override { return {}; }

 private:
  // Indexed by the enum's value. Entry 0, the null kind, is never set, and isEffectSupported
  // rejects it as well.
  bool effectSupported_[EET_COUNT] = {};
  bool filterSupported_[EFT_COUNT] = {};
};

// The OpenAL effect and filter kinds of the kit's numbers.
ALint alEffectKind(EffectTypes type);
// Like alEffectKind, returns -1 for a number outside the enum.
ALint alFilterKind(FilterTypes type);

}  // namespace cAudio
