// The kit's manager: one OpenAL Soft device and context (or a loopback device for tests), the
// registered data-source factories, the sources it made and the update thread that refills them
// about every 10 ms and reports a lost device.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "caudio.h"
#include "effects.h"
#include "source.h"

namespace cAudio {

class Listener : public IListener {
 public:
  void setPosition(const cVector3& position) override;
  void setDirection(const cVector3& direction) override;
  cVector3 getPosition() const override { return position_; }
  cVector3 getDirection() const override { return direction_; }

 private:
  cVector3 position_, direction_{0, 0, -1};
};

class Manager : public IAudioManager {
 public:
  explicit Manager(unsigned int loopbackFrequency) : loopbackFrequency_(loopbackFrequency) {}
  ~Manager() override { shutDown(); }
  bool initialize(const char* deviceName) override;
  void shutDown() override;
  IAudioSource* create(const char* name, const char* filename, bool stream) override;
  IAudioSource* createFromStream(const char* name, unsigned int frequency, AudioFormats format) override;
  void release(IAudioSource* source) override;
  bool registerDataSource(IDataSourceFactory* factory, const char* name, int priority) override;
  void unRegisterDataSource(const char* name) override;
  void registerEventHandler(IManagerEventHandler* handler) override;
  void unRegisterEventHandler(IManagerEventHandler* handler) override;
  IEffects* getEffects() override { return effects_.get(); }
  IListener* getListener() override { return &listener_; }
  void setMasterVolume(float volume) override;
  float getMasterVolume() const override { return masterVolume_; }
  void stopAllSounds() override;
  bool renderLoopback(int16_t* output, int frames) override;

 private:
  struct Factory {
    std::string name;
    int priority;
    IDataSourceFactory* factory;
  };
  IAudioSource* adopt(Source* source, const char* name);
  // One pass over the sources, under the kit's lock.
  void updatePass();
  void run();

  const unsigned int loopbackFrequency_;
  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
  std::unique_ptr<Effects> effects_;
  Listener listener_;
  float masterVolume_ = 1.0f;
  bool deviceLost_ = false;
  std::vector<Source*> sources_;
  std::vector<Factory> factories_;
  std::vector<IManagerEventHandler*> handlers_;
  std::thread thread_;
  std::mutex wakeLock_;
  std::condition_variable wake_;
  bool stopping_ = false;
};

}  // namespace cAudio
