// The audio plugin's one manager over the audio kit: the kit manager with the plugin's file data
// source, the registries of live sounds and capture devices that every native checks, the master
// effect and filter, pause and resume of what was running, master volume and mute. VM thread only;
// a device change seen by the kit's thread comes back as a posted event.
#pragma once

#include <set>
#include <string>

#include "audio_input.h"
#include "audio_sound.h"
#include "caudio.h"
#include "file_source.h"

// The device-change event, from the plugin's load.
extern int AUDIO_DEVICE_CB;

class SAudioManager : public cAudio::IManagerEventHandler {
 public:
  // The manager, made on first use; null once Kill has run until the plugin loads again (Open).
  static SAudioManager* GetInstance();
  static SAudioManager* Open();
  static void Kill();
  // Sounds and captures that Kill took their kit objects from; their script objects free them.
  static bool TakeOrphan(SAudioSound* sound);
  static bool TakeOrphan(SAudioInput* input);

  cAudio::IAudioManager* GetManager() const { return manager_; }

  SAudioSound* AddSound(const std::string& name, const std::string& path, bool stream);
  SAudioSound* AddSound(const std::string& name, unsigned int frequency, cAudio::AudioFormats format);
  void AddValidSound(SAudioSound* sound);
  void RemoveValidSound(SAudioSound* sound) { sounds_.erase(sound); }
  bool GetValidSound(SAudioSound* sound) const { return sounds_.count(sound) != 0; }
  void RemoveSound(SAudioSound* sound);

  SAudioInput* CreateAudioCapture(int device, unsigned int frequency, cAudio::AudioFormats format);
  void RemoveAudioCapture(SAudioInput* input);
  bool GetValidAudioCapture(SAudioInput* input) const;

  void SetListenerPosition(const cAudio::cVector3& position, const cAudio::cVector3& direction);
  void SetMasterVolume(float volume);
  float GetMasterVolume() const;
  void SetMuted(bool muted);
  void ToggleMute() { SetMuted(!muted_); }
  bool IsMuted() const { return muted_; }
  bool GetPaused() const { return paused_; }
  void StopAllSounds();
  void Pause();
  void Resume();

  void InitEffects();
  bool SetFilter(cAudio::FilterTypes type, float low, float high);
  bool SetEffect(cAudio::EffectTypes type, const std::string& preset);
  void AttachSoundEffect(cAudio::IAudioSource* source);
  void DettachSoundEffect(cAudio::IAudioSource* source);
  void AttachSoundFilter(cAudio::IAudioSource* source);
  void DettachSoundFilter(cAudio::IAudioSource* source);
  cAudio::IEffect* GetEffect() const { return effect_; }
  cAudio::IFilter* GetFilter() const { return filter_; }
  cAudio::EffectTypes GetEffectType() const { return effectType_; }
  cAudio::FilterTypes GetFilterType() const { return filterType_; }
  float GetFilterLow() const { return filterLow_; }
  float GetFilterHigh() const { return filterHigh_; }

  bool SetReverbEffectParam(cAudio::sReverbParameters p);
  bool SetChorusEffectParam(cAudio::sChorusParameters p);
  bool SetDistortionEffectParam(cAudio::sDistortionParameters p);
  bool SetEchoEffectParam(cAudio::sEchoParameters p);
  bool SetFlangerEffectParam(cAudio::sFlangerParameters p);
  bool SetFrequencyShiftEffectParam(cAudio::sFrequencyShiftParameters p);
  bool SetVocalMorpherEffectParam(cAudio::sVocalMorpherParameters p);
  bool SetPitchShifterEffectParam(cAudio::sPitchShifterParameters p);
  bool SetRingModulatorEffectParam(cAudio::sRingModulatorParameters p);
  bool SetAutowahEffectParam(cAudio::sAutowahParameters p);
  bool SetCompressorEffectParam(cAudio::sCompressorParameters p);
  bool SetEqualizerEffectParam(cAudio::sEqualizerParameters p);

  // On the VM thread, after the kit reported a device change: the effect and filter are made
  // again from the remembered settings and every sound is routed again.
  void RebuildAfterDeviceChange();

  void onInit() override {}
  void onUpdate() override {}
  void onRelease() override {}
  void onSourceCreate() override {}
  void onDecoderRegister() override {}
  void onDataSourceRegister() override {}
  // Called by the kit's thread: only posts AUDIO_DEVICE_CB.
  void onDeviceChange() override;

 private:
  SAudioManager();
  ~SAudioManager() override;
  template <typename Record, typename Setter>
  bool setParameters(cAudio::EffectTypes kind, const Record& p, Setter setter);

  static SAudioManager* _singleton;
  static bool closed_;

  cAudio::IAudioManager* manager_ = nullptr;
  cZelmFileSourceFactory* factory_ = nullptr;
  std::set<SAudioSound*> sounds_;
  std::set<SAudioInput*> captures_;
  bool paused_ = false;
  bool muted_ = false;
  float volumeBeforeMute_ = 1.0f;
  cAudio::IEffect* effect_ = nullptr;
  cAudio::IFilter* filter_ = nullptr;
  cAudio::FilterTypes filterType_ = cAudio::EFT_NULL;
  float filterLow_ = 0.1f;
  float filterHigh_ = 0.1f;
  cAudio::EffectTypes effectType_ = cAudio::EET_NULL;
  std::string presetName_;
};
