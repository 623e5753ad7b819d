// The kit's manager (see manager.h) and its entry points. Only one manager holds the process's
// current OpenAL context at a time, which is all the plugin needs.
#include "manager.h"

#include <AL/alext.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "decoder.h"
#include "kit_lock.h"

namespace cAudio {

namespace {

// Runs the kit's playback: opens a device or a loopback renderer, makes sources from files or raw
// streams, and keeps them fed from a background thread. That thread wakes about every 10 ms and
// makes an update pass, which refreshes the sources, watches for a lost device and calls the event
// handlers; loopback rendering makes the same pass itself between slices. The kit's recursive lock
// guards the shared lists and the OpenAL calls, while a separate wake lock serves only to stop the
// thread. The rate here is passed to managers created later, and 0 means a real device.
unsigned int loopbackRate = 0;

void warn(const std::string& text) { getLogger()->logWarning("AudioManager", text.c_str()); }

}  // namespace

// Recursive because locked methods call each other, as registerDataSource does with
// unRegisterDataSource, and because handlers called under the lock may call back into the kit.
std::recursive_mutex& kitLock() {
  static std::recursive_mutex lock;
  return lock;
}

void setLoopbackRendering(unsigned int frequency) { loopbackRate = frequency; }

IAudioManager* createAudioManager(bool initializeDefault) {
  auto* manager = new Manager(loopbackRate);
  // The result is not passed on: if no device opens, the manager is still returned, and initialize
  // can be tried again.
  if (initializeDefault) manager->initialize(nullptr);
  return manager;
}

void destroyAudioManager(IAudioManager* manager) { delete manager; }

void Listener::setPosition(const cVector3& position) {
  KitHold hold(kitLock());
  position_ = position;
  alListener3f(AL_POSITION, position.x, position.y, position.z);
  alGetError();
}

void Listener::setDirection(const cVector3& direction) {
  KitHold hold(kitLock());
  direction_ = direction;
  // OpenAL takes the forward vector followed by the up vector; up is fixed to the y axis.
  float orientation[6] = {direction.x, direction.y, direction.z, 0, 1, 0};
  alListenerfv(AL_ORIENTATION, orientation);
  alGetError();
}

// Opens the device and starts the update thread. If a context already exists it returns true at
// once and ignores the name; in loopback mode the name is not used either.
bool Manager::initialize(const char* deviceName) {
  KitHold hold(kitLock());
  if (context_) return true;
  if (loopbackFrequency_) {
    device_ = alcLoopbackOpenDeviceSOFT(nullptr);
    // Stereo 16-bit output must match renderLoopback, which steps its int16_t buffer by two
    // samples per frame. HRTF is turned off, and the 0 ends the list.
    ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                           ALC_FREQUENCY, static_cast<ALCint>(loopbackFrequency_), ALC_HRTF_SOFT, ALC_FALSE, 0};
    if (device_) context_ = alcCreateContext(device_, attributes);
  } else {
    device_ = alcOpenDevice(deviceName);
    if (device_) context_ = alcCreateContext(device_, nullptr);
  }
  if (!context_) {
    warn("Failed to open an audio device; sounds cannot be made");
    if (device_) alcCloseDevice(device_);
    device_ = nullptr;
    return false;
  }
  alcMakeContextCurrent(context_);
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  // Must follow alcMakeContextCurrent, since the constructor tries out effects on the current
  // context.
  effects_ = std::make_unique<Effects>(device_);
  stopping_ = false;
  // The lock is still held, so the thread's first pass waits until initialize returns and the
  // handlers get onInit before that pass calls onUpdate.
  thread_ = std::thread([this] { run(); });
  for (IManagerEventHandler* h : handlers_) h->onInit();
  return true;
}

void Manager::shutDown() {
  {
    std::lock_guard<std::mutex> hold(wakeLock_);
    stopping_ = true;
  }
  wake_.notify_all();
  // Joined before the kit's lock is taken: the thread needs that lock to finish a pass, so holding
  // it here would deadlock.
  if (thread_.joinable()) thread_.join();
  KitHold hold(kitLock());
  // Handlers, sources and effects are dealt with while the context is still current; only then is
  // it detached and destroyed, and the device closed last.
  for (IManagerEventHandler* h : handlers_) h->onRelease();
  for (Source* s : sources_) s->drop();
  sources_.clear();
  effects_.reset();
  if (context_) {
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
  }
  context_ = nullptr;
  device_ = nullptr;
}

void Manager::run() {
  std::unique_lock<std::mutex> wait(wakeLock_);
  while (!stopping_) {
    // A wake without a notification only brings the next pass forward; stopping_ alone ends the
    // loop.
    wake_.wait_for(wait, std::chrono::milliseconds(10));
    if (stopping_) break;
    // The wake lock is let go during the pass, so shutDown can set stopping_ without waiting, and
    // the two locks are never held together here.
    wait.unlock();
    updatePass();
    wait.lock();
  }
}

void Manager::updatePass() {
  KitHold hold(kitLock());
  for (Source* s : sources_) s->update();
  // deviceLost_ limits the warning and onDeviceChange to the first pass that finds the device
  // gone.
  if (!deviceLost_ && device_ && alcIsExtensionPresent(device_, "ALC_EXT_disconnect")) {
    ALCint connected = 1;
    alcGetIntegerv(device_, ALC_CONNECTED, 1, &connected);
    if (!connected) {
      deviceLost_ = true;
      warn("The audio device was disconnected");
      for (IManagerEventHandler* h : handlers_) h->onDeviceChange();
    }
  }
  for (IManagerEventHandler* h : handlers_) h->onUpdate();
}

// Takes charge of a new source: an invalid one is dropped and null returned, a valid one stays in
// sources_ until release or shutDown drops it.
IAudioSource* Manager::adopt(Source* source, const char* name) {
  if (!source->isValid()) {
    warn(std::string("Failed to create Audio Source (") + (name ? name : "") + "): no free OpenAL source");
    source->drop();
    return nullptr;
  }
  sources_.push_back(source);
  for (IManagerEventHandler* h : handlers_) h->onSourceCreate();
  return source;
}

IAudioSource* Manager::create(const char* name, const char* filename, bool stream) {
  KitHold hold(kitLock());
  if (!context_ || !filename) {
    warn(std::string("Failed to create Audio Source (") + (name ? name : "") + "): no audio device");
    return nullptr;
  }
  // Factories are asked from the highest priority down, and one that returns null or invalid data
  // is passed over. The first with valid data decides: if that data cannot be decoded, the call
  // fails without asking the rest.
  for (const Factory& f : factories_) {
    IDataSource* data = f.factory->CreateDataSource(filename, stream);
    if (!data) continue;
    if (!data->isValid()) {
      data->drop();
      continue;
    }
    std::unique_ptr<Decoder> decoder = openDecoder(data);
    if (decoder) return adopt(new Source(std::move(decoder)), name);
    warn(std::string("Failed to create Audio Source (") + (name ? name : "") + "): " + filename +
         " is not WAV or Ogg Vorbis audio");
    return nullptr;
  }
  warn(std::string("Failed to create Audio Source (") + (name ? name : "") + "): cannot read " + filename);
  return nullptr;
}

IAudioSource* Manager::createFromStream(const char* name, unsigned int frequency, AudioFormats format) {
  KitHold hold(kitLock());
  // Accepts 1 to 384000 Hz. The format test relies on EAF_8BIT_MONO and EAF_16BIT_STEREO being the
  // ends of the enum's range.
  if (!context_ || frequency == 0 || frequency > 384000 || format < EAF_8BIT_MONO || format > EAF_16BIT_STEREO) {
    warn(std::string("Failed to create Audio Source (") + (name ? name : "") + "): no device or a bad stream format");
    return nullptr;
  }
  return adopt(new Source(frequency, format), name);
}

void Manager::release(IAudioSource* source) {
  KitHold hold(kitLock());
  // Compares addresses only, so a pointer that is not in the list, such as one already released,
  // is ignored without being used.
  auto found = std::find(sources_.begin(), sources_.end(), source);
  if (found == sources_.end()) return;
  sources_.erase(found);
  source->drop();
}

bool Manager::registerDataSource(IDataSourceFactory* factory, const char* name, int priority) {
  if (!factory || !name) return false;
  KitHold hold(kitLock());
  // Replaces an entry of the same name, so a name occurs only once.
  unRegisterDataSource(name);
  factories_.push_back({name, priority, factory});
  // Highest priority first, with equals in order of registration: a at 0, then b and c at 5, gives
  // b, c, a.
  std::stable_sort(factories_.begin(), factories_.end(),
                   [](const Factory& a, const Factory& b) { return a.priority > b.priority; });
  for (IManagerEventHandler* h : handlers_) h->onDataSourceRegister();
  return true;
}

void Manager::unRegisterDataSource(const char* name) {
  if (!name) return;
  KitHold hold(kitLock());
  factories_.erase(std::remove_if(factories_.begin(), factories_.end(), [&](const Factory& f) { return f.name == name; }),
                   factories_.end());
}

void Manager::registerEventHandler(IManagerEventHandler* handler) {
  if (!handler) return;
  KitHold hold(kitLock());
  // A handler registered twice is kept once and so gets each event once.
  if (std::find(handlers_.begin(), handlers_.end(), handler) == handlers_.end()) handlers_.push_back(handler);
}

void Manager::unRegisterEventHandler(IManagerEventHandler* handler) {
  KitHold hold(kitLock());
  handlers_.erase(std::remove(handlers_.begin(), handlers_.end(), handler), handlers_.end());
}

void Manager::setMasterVolume(float volume) {
  KitHold hold(kitLock());
  masterVolume_ = volume;
  if (context_) {
    // Negative volumes are sent as 0, while values above 1 pass through. Without a context the
    // volume is only stored.
    alListenerf(AL_GAIN, volume < 0 ? 0 : volume);
    alGetError();
  }
}

void Manager::stopAllSounds() {
  KitHold hold(kitLock());
  for (Source* s : sources_) s->stop();
}

bool Manager::renderLoopback(int16_t* output, int frames) {
  if (!loopbackFrequency_ || !output || frames < 0) return false;
  KitHold hold(kitLock());
  if (!context_) return false;
  // Small slices with an update pass before each, so the queues never run dry while rendering
  // faster than real time.
  constexpr int kSlice = 256;
  // For 600 frames the slices are 256, 256 and 88, written at sample offsets 0, 512 and 1024. The
  // buffer must hold frames * 2 samples, and the update thread waits meanwhile because the lock is
  // held throughout.
  for (int done = 0; done < frames; done += kSlice) {
    updatePass();
    int n = std::min(kSlice, frames - done);
    alcRenderSamplesSOFT(device_, output + static_cast<size_t>(done) * 2, n);
  }
  return true;
}

}  // namespace cAudio
