// The audio kit's interfaces and entry points: a manager over an OpenAL Soft device, sources that
// play decoded or script-fed audio, capture devices, EFX effects and filters, data sources and the
// kit's logger. The audio plugin is its only user.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

#include "caudio_types.h"

namespace cAudio {

// Reference counting of the kit's shared objects: made with a count of 1, destroyed by the last drop.
class IRefCounted {
 public:
  // Virtual because drop deletes through this base, and the derived destructor has to run from
  // there.
  virtual ~IRefCounted() = default;
  virtual void grab() { ++refs_; }
  // True means this call destroyed the object, so the caller must not touch it again. A new object
  // that is grabbed once counts 2: the first drop leaves 1 and returns false, the second reaches
  // 0, deletes and returns true.
  virtual bool drop() {
    // The atomic decrement gives the new count in one step, so when two threads drop the last two
    // references just one of them sees 0.
    if (--refs_ == 0) {
      // Needs an object made with new; one on the stack, like the source in the memory source
      // test, must never have its count dropped to 0.
      delete this;
      return true;
    }
    return false;
  }
  // A snapshot: other holders may change the count before the caller acts on it.
  int getReferenceCount() const { return refs_; }

 private:
  std::atomic<int> refs_{1};
};

// Allocate takes a file, line and function beside the size, so an implementation can tell which
// call site asked for a block.
class IMemoryProvider {
 public:
  virtual ~IMemoryProvider() = default;
  virtual void* Allocate(size_t size, const char* filename, int line, const char* function) = 0;
  virtual void Free(void* pointer) = 0;
  virtual size_t getMaxAllocationSize() = 0;
};
IMemoryProvider* getMemoryProvider();

// Random-access bytes, through which the decoders reach their data. Sizes and positions are int,
// so a source can describe at most 2147483647 bytes. openDecoder checks isValid first, then reads
// four bytes and seeks back to 0 before it hands the source to a decoder.
class IDataSource : public IRefCounted {
 public:
  virtual bool isValid() = 0;
  // A byte offset from the start: openWav takes it right after a chunk header as the place where
  // the chunk's content begins.
  virtual int getCurrentPos() = 0;
  virtual int getSize() = 0;
  // Returns the bytes delivered, which may be fewer than size near the end; the decoders take 0 or
  // less as no data.
  virtual int read(void* output, int size) = 0;
  // With relative the amount counts from the current position, otherwise from the start. In a
  // 10-byte memory source at position 3, seek(5, true) leads to 8, while seek(11, false) fails.
  virtual bool seek(int amount, bool relative) = 0;
};

class IDataSourceFactory {
 public:
  virtual ~IDataSourceFactory() = default;
  // Each call should give a source of its own, because a source holds one read position and
  // openDecoder takes over the reference it is given.
  virtual IDataSource* CreateDataSource(const char* filename, bool streamingRequested) = 0;
};

// A data source over bytes in memory; with copy it keeps its own copy of them.
class cMemorySource : public IDataSource {
 public:
  // The tests pass null data with size 5 and copy set and expect an invalid source, so a null
  // pointer has to be caught before copying.
  cMemorySource(const void* data, int size, bool copy);
  ~cMemorySource() override;
  // Judged by the pointer alone; size and position play no part.
  bool isValid() override { return data_ != nullptr; }
  int getCurrentPos() override { return pos_; }
  int getSize() override { return size_; }
  int read(void* output, int size) override;
  bool seek(int amount, bool relative) override;

 private:
  char* data_ = nullptr;
  int size_ = 0;
  int pos_ = 0;
  bool owned_ = false;
};

class ILogReceiver {
 public:
  virtual ~ILogReceiver() = default;
  virtual bool OnLogMessage(const char* sender, const char* message, LogLevel level, float time) = 0;
};

// Receivers are removed by the name they were registered under, not by pointer, so whoever
// registers one has to keep the name.
class ILogger {
 public:
  virtual ~ILogger() = default;
  virtual void logWarning(const char* sender, const char* message) = 0;
  virtual void logError(const char* sender, const char* message) = 0;
  virtual bool registerLogReceiver(ILogReceiver* receiver, const char* name) = 0;
  virtual void unRegisterLogReceiver(const char* name) = 0;
};
ILogger* getLogger();

// The callbacks carry no argument, so a handler shared by several sources cannot tell which one
// called; use one handler per source where that matters.
class ISourceEventHandler {
 public:
  virtual ~ISourceEventHandler() = default;
  virtual void onUpdate() = 0;
  virtual void onRelease() = 0;
  virtual void onPlay() = 0;
  virtual void onStop() = 0;
  virtual void onPause() = 0;
};

class IManagerEventHandler {
 public:
  virtual ~IManagerEventHandler() = default;
  virtual void onInit() = 0;
  virtual void onUpdate() = 0;
  virtual void onRelease() = 0;
  virtual void onSourceCreate() = 0;
  virtual void onDecoderRegister() = 0;
  virtual void onDataSourceRegister() = 0;
  virtual void onDeviceChange() = 0;
};

// In EFX a low-pass filter has an overall and a high-frequency gain, a high-pass filter an overall
// and a low-frequency gain, and a band-pass filter all three, so the type decides which of these
// volumes can matter.
class IFilter : public IRefCounted {
 public:
  virtual FilterTypes getType() const = 0;
  virtual void setType(FilterTypes type) = 0;
  virtual float getVolume() const = 0;
  virtual void setVolume(float volume) = 0;
  virtual float getLowFrequencyVolume() const = 0;
  virtual void setLowFrequencyVolume(float volume) = 0;
  virtual float getHighFrequencyVolume() const = 0;
  virtual void setHighFrequencyVolume(float volume) = 0;
  virtual bool isValid() const = 0;
};

// An EFX effect object accepts only the parameters of its current type, so setType comes before
// the setter of the matching record.
class IEffect : public IRefCounted {
 public:
  virtual EffectTypes getType() const = 0;
  virtual void setType(EffectTypes type) = 0;
  virtual bool isValid() const = 0;
  virtual void setEAXReverbParameters(const sEAXReverbParameters& p) = 0;
  virtual void setReverbParameters(const sReverbParameters& p) = 0;
  virtual void setChorusParameters(const sChorusParameters& p) = 0;
  virtual void setDistortionParameters(const sDistortionParameters& p) = 0;
  virtual void setEchoParameters(const sEchoParameters& p) = 0;
  virtual void setFlangerParameters(const sFlangerParameters& p) = 0;
  virtual void setFrequencyShiftParameters(const sFrequencyShiftParameters& p) = 0;
  virtual void setVocalMorpherParameters(const sVocalMorpherParameters& p) = 0;
  virtual void setPitchShifterParameters(const sPitchShifterParameters& p) = 0;
  virtual void setRingModulatorParameters(const sRingModulatorParameters& p) = 0;
  virtual void setAutowahParameters(const sAutowahParameters& p) = 0;
  virtual void setCompressorParameters(const sCompressorParameters& p) = 0;
  virtual void setEqualizerParameters(const sEqualizerParameters& p) = 0;
};

// A preset travels from here to an effect as a record: getReverbEffectPreset returns one by value,
// which the caller may adjust before passing it to IEffect::setReverbParameters.
class IEffects {
 public:
  virtual ~IEffects() = default;
  virtual IEffect* createEffect() = 0;
  virtual IFilter* createFilter() = 0;
  virtual bool isEffectSupported(EffectTypes type) const = 0;
  // The tests expect false for a value outside the enum, such as 9, so callers may pass unchecked
  // numbers.
  virtual bool isFilterSupported(FilterTypes type) const = 0;
  // Names are bare, such as "CAVE". The tests expect the form with the EFX_REVERB_PRESET_ prefix
  // to be unknown, and the reverb names to be unknown for EET_ECHO.
  virtual bool isEffectPresetRegistered(EffectTypes type, const char* name) const = 0;
  virtual sEAXReverbParameters getEAXReverbEffectPreset(const char* name) const = 0;
  virtual sReverbParameters getReverbEffectPreset(const char* name) const = 0;
  virtual sChorusParameters getChorusEffectPreset(const char* name) const = 0;
  virtual sDistortionParameters getDistortionEffectPreset(const char* name) const = 0;
  virtual sEchoParameters getEchoEffectPreset(const char* name) const = 0;
  virtual sFlangerParameters getFlangerEffectPreset(const char* name) const = 0;
  virtual sFrequencyShiftParameters getFrequencyShiftEffectPreset(const char* name) const = 0;
  virtual sVocalMorpherParameters getVocalMorpherEffectPreset(const char* name) const = 0;
  virtual sPitchShifterParameters getPitchShifterEffectPreset(const char* name) const = 0;
  virtual sRingModulatorParameters getRingModulatorEffectPreset(const char* name) const = 0;
  virtual sAutowahParameters getAutowahEffectPreset(const char* name) const = 0;
  virtual sCompressorParameters getCompressorEffectPreset(const char* name) const = 0;
  virtual sEqualizerParameters getEqualizerEffectPreset(const char* name) const = 0;
};

class IListener {
 public:
  virtual ~IListener() = default;
  virtual void setPosition(const cVector3& position) = 0;
  virtual void setDirection(const cVector3& direction) = 0;
  virtual cVector3 getPosition() const = 0;
  virtual cVector3 getDirection() const = 0;
};

// The manager makes these in two ways: create for decoded data, createFromStream for audio pushed
// in through fillStreamBuffer. The tests hand a source back through IAudioManager::release instead
// of calling drop.
class IAudioSource : public IRefCounted {
 public:
  virtual bool play2d(bool toLoop) = 0;
  virtual bool play3d(const cVector3& position, float soundStrength, bool toLoop) = 0;
  virtual void pause() = 0;
  virtual void stop() = 0;
  virtual bool seek(float seconds, bool relative) = 0;
  // For a fed stream this is no sign that the fed audio has ended: the test feeds 0.1 s, renders
  // 0.3 s and still expects true.
  virtual bool isPlaying() const = 0;
  virtual bool isPaused() const = 0;
  virtual bool isStopped() const = 0;
  virtual bool isLooping() const = 0;
  virtual float getTotalAudioTime() = 0;
  virtual float getCurrentAudioTime() = 0;
  virtual void setVolume(float volume) = 0;
  virtual float getVolume() const = 0;
  virtual void setPitch(float pitch) = 0;
  virtual float getPitch() const = 0;
  virtual void setRolloffFactor(float factor) = 0;
  virtual float getRolloffFactor() const = 0;
  virtual void setPosition(const cVector3& position) = 0;
  virtual cVector3 getPosition() const = 0;
  virtual void setDirection(const cVector3& direction) = 0;
  virtual cVector3 getDirection() const = 0;
  virtual void setInnerConeAngle(float angle) = 0;
  virtual float getInnerConeAngle() const = 0;
  virtual void setOuterConeAngle(float angle) = 0;
  virtual float getOuterConeAngle() const = 0;
  virtual void setOuterConeVolume(float volume) = 0;
  virtual float getOuterConeVolume() const = 0;
  // Queues raw PCM in the stream's format; a partial sample frame waits for the next call.
  virtual void fillStreamBuffer(const void* data, unsigned int length) = 0;
  // False once the stream had to drop its oldest audio to stay within 30 seconds of waiting audio.
  virtual bool fillStreamBufferKeptAll() const = 0;
  // Effects are addressed by slot number, so removal names the slot and not the effect. Filters
  // have no slot argument, which leaves one place for a filter per source.
  virtual bool attachEffect(unsigned int slot, IEffect* effect) = 0;
  virtual void removeEffect(unsigned int slot) = 0;
  virtual bool attachFilter(IFilter* filter) = 0;
  virtual void removeFilter() = 0;
  virtual void registerEventHandler(ISourceEventHandler* handler) = 0;
  virtual void unRegisterEventHandler(ISourceEventHandler* handler) = 0;
};

class IAudioManager {
 public:
  virtual ~IAudioManager() = default;
  virtual bool initialize(const char* deviceName = nullptr) = 0;
  virtual void shutDown() = 0;
  // Null when no registered factory gives a usable source, so check the result before playing.
  virtual IAudioSource* create(const char* name, const char* filename, bool stream) = 0;
  // No decoder is involved, so the rate and format given here fix how later bytes are read: 8820
  // bytes at 44100 Hz in EAF_16BIT_MONO are 4410 frames, or 0.1 s.
  virtual IAudioSource* createFromStream(const char* name, unsigned int frequency, AudioFormats format) = 0;
  virtual void release(IAudioSource* source) = 0;
  // A higher priority is asked earlier, whatever the order of registration: with priorities 1, 50
  // and 10 the tests expect 50 first, then 10, and 1 only if both give nothing usable.
  virtual bool registerDataSource(IDataSourceFactory* factory, const char* name, int priority) = 0;
  virtual void unRegisterDataSource(const char* name) = 0;
  virtual void registerEventHandler(IManagerEventHandler* handler) = 0;
  virtual void unRegisterEventHandler(IManagerEventHandler* handler) = 0;
  virtual IEffects* getEffects() = 0;
  virtual IListener* getListener() = 0;
  virtual void setMasterVolume(float volume) = 0;
  virtual float getMasterVolume() const = 0;
  virtual void stopAllSounds() = 0;
  // Renders frames of 16-bit stereo from a loopback manager (see setLoopbackRendering); false for
  // a manager on a real device.
  virtual bool renderLoopback(int16_t* output, int frames) = 0;
};

// Managers made after this call render into memory at that rate, through OpenAL's loopback
// device, instead of opening an output device; 0 goes back to real devices. For tests.
void setLoopbackRendering(unsigned int frequency);

IAudioManager* createAudioManager(bool initializeDefault = true);
// A manager has no reference count, so this call, not a drop, ends it.
void destroyAudioManager(IAudioManager* manager);

// Capture is polled: nothing here calls back, so the owner has to fetch the audio with
// getCapturedAudio.
class IAudioCapture {
 public:
  virtual ~IAudioCapture() = default;
  virtual bool initialize(const char* deviceName, unsigned int frequency, AudioFormats format,
                          unsigned int internalBufferSize) = 0;
  virtual bool isReady() = 0;
  virtual bool beginCapture() = 0;
  virtual void stopCapture() = 0;
  virtual unsigned int getCapturedAudio(void* buffer, unsigned int size) = 0;
  virtual void shutdown() = 0;
};
IAudioCapture* createAudioCapture(bool initializeDefault = true);
void destroyAudioCapture(IAudioCapture* capture);

enum IDeviceType { DT_PLAYBACK = 0, DT_RECORDING = 1 };

// Names come back as std::string by value, so they stay usable after the list is gone.
class IAudioDeviceList {
 public:
  virtual ~IAudioDeviceList() = default;
  virtual unsigned int getDeviceCount() = 0;
  virtual std::string getDeviceName(unsigned int index) = 0;
  virtual std::string getDeviceDescription(unsigned int index) = 0;
  virtual std::string getDefaultDeviceName() = 0;
  virtual bool isSupported() = 0;
};
IAudioDeviceList* createAudioDeviceList(IDeviceType type = DT_PLAYBACK);

}  // namespace cAudio
