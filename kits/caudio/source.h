// One playing voice of the kit: an OpenAL source fed through a small queue of buffers, either from
// a decoder (a file, whole in memory or streamed from disk) or from PCM the caller pushes in. The
// manager's update pass (under the kit's lock) refills the queue and notices the end.
#pragma once

#include <AL/al.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "caudio.h"
#include "decoder.h"
#include "effects.h"

namespace cAudio {

class Source : public IAudioSource {
 public:
  explicit Source(std::unique_ptr<Decoder> decoder);
  Source(unsigned int frequency, AudioFormats format);
  ~Source() override;
  bool isValid() const { return source_ != 0; }

  bool play2d(bool toLoop) override;
  bool play3d(const cVector3& position, float soundStrength, bool toLoop) override;
  void pause() override;
  void stop() override;
  bool seek(float seconds, bool relative) override;
  bool isPlaying() const override { return state_ == Playing; }
  bool isPaused() const override { return state_ == Paused; }
  bool isStopped() const override { return state_ == Stopped; }
  bool isLooping() const override { return loop_; }
  float getTotalAudioTime() override;
  float getCurrentAudioTime() override;
  void setVolume(float volume) override;
  float getVolume() const override { return volume_; }
  void setPitch(float pitch) override;
  float getPitch() const override { return pitch_; }
  void setRolloffFactor(float factor) override;
  float getRolloffFactor() const override { return rolloff_; }
  void setPosition(const cVector3& position) override;
  cVector3 getPosition() const override { return position_; }
  void setDirection(const cVector3& direction) override;
  cVector3 getDirection() const override { return direction_; }
  void setInnerConeAngle(float angle) override;
  float getInnerConeAngle() const override { return inner_; }
  void setOuterConeAngle(float angle) override;
  float getOuterConeAngle() const override { return outer_; }
  void setOuterConeVolume(float volume) override;
  float getOuterConeVolume() const override { return outerVolume_; }
  void fillStreamBuffer(const void* data, unsigned int length) override;
  bool fillStreamBufferKeptAll() const override { return !dropped_; }
  bool attachEffect(unsigned int slot, IEffect* effect) override;
  void removeEffect(unsigned int slot) override;
  bool attachFilter(IFilter* filter) override;
  void removeFilter() override;
  void registerEventHandler(ISourceEventHandler* handler) override;
  void unRegisterEventHandler(ISourceEventHandler* handler) override;

  // One pass of the update thread (under the kit's lock): refills the queue, restarts after an
  // underrun, ends a finished sound and copies a changed filter again.
  void update();

 private:
  enum State { Stopped, Playing, Paused };
  static constexpr int kBuffers = 4;

  void open(AudioFormats format, unsigned int frequency);
  bool start(bool toLoop);
  // Queues one free buffer with the next audio; false when there is no free buffer or no audio now.
  bool fillBuffer();
  void unqueueAll();
  void rewind();
  void applyFilter();
  template <typename Call>
  void notify(Call call);

  ALuint source_ = 0;
  ALuint buffers_[kBuffers] = {};
  std::vector<ALuint> free_;
  std::unique_ptr<Decoder> decoder_;
  bool fed_ = false;
  AudioFormats format_ = EAF_16BIT_MONO;
  ALenum alFormat_ = AL_FORMAT_MONO16;
  unsigned int frequency_ = 22050;
  int frame_ = 2;
  int chunkBytes_ = 0;
  std::vector<char> chunk_;
  std::string pending_, partial_;
  size_t head_ = 0;
  std::atomic<bool> dropped_{false};
  std::atomic<State> state_{Stopped};
  std::atomic<bool> loop_{false};
  double startSeconds_ = 0;
  long long playedFrames_ = 0;
  float volume_ = 1, pitch_ = 1, rolloff_ = 1, inner_ = 360, outer_ = 360, outerVolume_ = 0;
  cVector3 position_, direction_;
  Effect* effect_ = nullptr;
  Filter* filter_ = nullptr;
  unsigned int filterVersion_ = 0;
  std::vector<ISourceEventHandler*> handlers_;
};

}  // namespace cAudio
