// One sound of the audio plugin: a file (loaded whole or streamed) or a stream fed by the script,
// played in 2D or 3D through a kit source, with the flags the manager's pause and resume use.
// Made and destroyed by SAudioManager; the kit calls onStop, possibly from its update thread.
#pragma once

#include <atomic>
#include <string>

#include "caudio.h"
#include "posted_records.h"

// The end-of-sound event, from the plugin's load (its handler names the sound by its serial).
extern int AUDIO_END_CB;

class SAudioSound : public cAudio::ISourceEventHandler, public zelm::LiveObject {
 public:
  SAudioSound(const std::string& name, const std::string& path, bool stream);
  SAudioSound(const std::string& name, unsigned int frequency, cAudio::AudioFormats format);
  ~SAudioSound() override;

  bool IsValid() const { return source_ != nullptr; }
  std::string GetName() const { return name_; }
  cAudio::IAudioSource* GetSource() const { return source_; }
  // Gives the kit source back while the kit manager still exists; the sound is invalid after it.
  void ReleaseSource();

  void Play(bool loop);
  void Play3d(float attenuation, bool loop);
  void Stop();
  void Pause();
  void SetVolume(float volume);
  float GetVolume() const;
  void SetPitch(float pitch);
  float GetPitch() const;
  void SetRolloffFactor(float factor);
  float GetRolloffFactor() const;
  bool IsPlaying() const;
  bool IsLoop() const;
  bool Is3d() const { return is3d_; }
  bool IsStream() const { return stream_; }
  float GetTime() const;
  float GetTotalTime() const;
  void Seek(float seconds, bool relative);
  void SetPositionAndDirection(const cAudio::cVector3& position, const cAudio::cVector3& direction);
  cAudio::cVector3 GetPosition() const;
  cAudio::cVector3 GetDirection() const;
  void SetCone(float inner, float outer, float outerVolume);
  float GetInnerCone() const;
  float GetOuterCone() const;
  float GetOuterConeVolume() const;
  void FillBuffer(const char* data, unsigned int length);
  void SetEffectState(bool enabled);
  void SetFilterState(bool enabled);
  bool GetEffectState() const { return effect_; }
  bool GetFilterState() const { return filter_; }

  bool GetLoopOnResume() const { return loopOnResume_; }
  void SetLoopOnResume(bool loop) { loopOnResume_ = loop; }
  bool GetPlayOnResume() const { return playOnResume_; }
  void SetPlayOnResume(bool play) { playOnResume_ = play; }
  float Get3DAttenuation() const { return attenuation_; }
  void Set3d(bool is3d) { is3d_ = is3d; }

  void onUpdate() override {}
  void onRelease() override {}
  void onPlay() override {}
  void onStop() override;
  void onPause() override {}

 private:
  void attach();

  bool effect_ = false;
  bool filter_ = false;
  std::string name_;
  cAudio::IAudioSource* source_ = nullptr;
  std::atomic<bool> playOnResume_{false};
  bool loopOnResume_ = false;
  bool is3d_ = false;
  bool stream_ = false;
  float attenuation_ = 1.0f;
  bool dropLogged_ = false;
};
