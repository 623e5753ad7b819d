// Capture devices and device lists over OpenAL's capture extension. Captured samples are read
// from the device on demand, so nothing runs between the caller's reads.
#include <AL/al.h>
#include <AL/alc.h>

#include <string>
#include <vector>

#include "caudio.h"
#include "kit_lock.h"

namespace cAudio {

namespace {

// The enum value is the index, so the table must keep the enum's order. A value outside the range
// takes the 8-bit mono entry instead of reading past the table.
ALenum alFormatOf(AudioFormats f) {
  static const ALenum formats[] = {AL_FORMAT_MONO8, AL_FORMAT_STEREO8, AL_FORMAT_MONO16, AL_FORMAT_STEREO16};
  return formats[f >= EAF_8BIT_MONO && f <= EAF_16BIT_STEREO ? f : EAF_8BIT_MONO];
}

// A null device_ means closed, and the methods that use the device test for it. Those that open,
// close, start, stop or read hold the kit lock while they do so.
class Capture : public IAudioCapture {
 public:
  ~Capture() override { shutdown(); }

  bool initialize(const char* deviceName, unsigned int frequency, AudioFormats format,
                  unsigned int internalBufferSize) override {
    // shutdown takes the same lock again below, so the lock has to allow nesting on one thread.
    KitHold hold(kitLock());
    // Closes an earlier device before the arguments are checked, so a refused call also leaves the
    // capture closed.
    shutdown();
    if (format < EAF_8BIT_MONO || format > EAF_16BIT_STEREO || frequency == 0 || frequency > 384000) return false;
    frame_ = frameBytes(format);
    // The size comes in bytes, while OpenAL wants sample frames. At two bytes a frame, 8192 bytes
    // are 4096 frames: enough at 22050 Hz, where the minimum is 2205, but raised to 4800 at 48000
    // Hz.
    unsigned int frames = internalBufferSize / static_cast<unsigned int>(frame_);
    // At least a tenth of a second, so a reader that comes by every few frames loses nothing.
    if (frames < frequency / 10) frames = frequency / 10;
    // A null name asks OpenAL for the default device; an empty name is treated the same way.
    device_ = alcCaptureOpenDevice(deviceName && *deviceName ? deviceName : nullptr, frequency, alFormatOf(format),
                                   static_cast<ALCsizei>(frames));
    if (!device_) getLogger()->logError("AudioCapture", "Failed to open the capture device");
    return device_ != nullptr;
  }

  bool isReady() override { return device_ != nullptr; }

  bool beginCapture() override {
    KitHold hold(kitLock());
    if (!device_) return false;
    alcCaptureStart(device_);
    capturing_ = true;
    return true;
  }

  void stopCapture() override {
    KitHold hold(kitLock());
    // Does nothing unless beginCapture came first, so repeated calls are harmless.
    if (!device_ || !capturing_) return;
    alcCaptureStop(device_);
    capturing_ = false;
  }

  // Returns bytes, in whole frames, and does not wait for more. With two-byte frames, a size of
  // 1001 and 300 frames ready, it copies 300 frames and returns 600.
  unsigned int getCapturedAudio(void* buffer, unsigned int size) override {
    KitHold hold(kitLock());
    if (!device_ || !buffer) return 0;
    ALCint available = 0;
    alcGetIntegerv(device_, ALC_CAPTURE_SAMPLES, 1, &available);
    unsigned int frames = size / static_cast<unsigned int>(frame_);
    // Must come before the cast, which would turn a negative count into a huge one.
    if (available < 0) available = 0;
    // Asking alcCaptureSamples for more than is available is an error in OpenAL, so the request is
    // cut to what is there.
    if (static_cast<unsigned int>(available) < frames) frames = static_cast<unsigned int>(available);
    if (frames == 0) return 0;
    alcCaptureSamples(device_, buffer, static_cast<ALCsizei>(frames));
    return frames * static_cast<unsigned int>(frame_);
  }

  void shutdown() override {
    KitHold hold(kitLock());
    if (!device_) return;
    if (capturing_) alcCaptureStop(device_);
    alcCaptureCloseDevice(device_);
    // Clearing the pointer makes a second shutdown, such as the destructor's, return early and
    // lets initialize open a device again.
    device_ = nullptr;
    capturing_ = false;
  }

 private:
  ALCdevice* device_ = nullptr;
  bool capturing_ = false;
  int frame_ = 1;
};

// The names of a NUL-separated list that ends with an empty name.
std::vector<std::string> namesOf(const ALCchar* list) {
  std::vector<std::string> names;
  // Takes a null list as empty. The + 1 steps over each name's NUL: "A", NUL, "B", NUL, NUL gives
  // A and B, then stops at the empty name.
  while (list && *list) {
    names.emplace_back(list);
    list += names.back().size() + 1;
  }
  return names;
}

class DeviceList : public IAudioDeviceList {
 public:
  // Queries OpenAL once; the getters answer from these stored copies, so devices plugged in later
  // need a new list.
  explicit DeviceList(IDeviceType type) {
    KitHold hold(kitLock());
    if (type == DT_RECORDING) {
      supported_ = alcIsExtensionPresent(nullptr, "ALC_EXT_CAPTURE") == ALC_TRUE;
      // Without the capture extension the list stays empty and isSupported reports false.
      if (!supported_) return;
      names_ = namesOf(alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER));
      const ALCchar* def = alcGetString(nullptr, ALC_CAPTURE_DEFAULT_DEVICE_SPECIFIER);
      default_ = def ? def : "";
    } else {
      supported_ = true;
      // The list and the default name must come from the same extension, or the default might not
      // match a listed name.
      bool all = alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT") == ALC_TRUE;
      names_ = namesOf(alcGetString(nullptr, all ? ALC_ALL_DEVICES_SPECIFIER : ALC_DEVICE_SPECIFIER));
      const ALCchar* def = alcGetString(nullptr, all ? ALC_DEFAULT_ALL_DEVICES_SPECIFIER : ALC_DEFAULT_DEVICE_SPECIFIER);
      default_ = def ? def : "";
    }
  }
  unsigned int getDeviceCount() override { return static_cast<unsigned int>(names_.size()); }
  // An index past the end gives an empty name.
  std::string getDeviceName(unsigned int index) override { return index < names_.size() ? names_[index] : ""; }
  std::string getDeviceDescription(unsigned int index) override { return getDeviceName(index); }
  std::string getDefaultDeviceName() override { return default_; }
  bool isSupported() override { return supported_; }

 private:
  bool supported_ = false;
  std::vector<std::string> names_;
  std::string default_;
};

}  // namespace

// A failed opening is not reported here; the object is returned all the same, and isReady tells
// whether a device is open. The caller owns it and hands it back to destroyAudioCapture.
IAudioCapture* createAudioCapture(bool initializeDefault) {
  auto* capture = new Capture;
  if (initializeDefault) capture->initialize(nullptr, 22050, EAF_16BIT_MONO, 8192);
  return capture;
}

// The destructor is virtual, so deleting through the interface also stops and closes an open
// device. Null is allowed.
void destroyAudioCapture(IAudioCapture* capture) { delete capture; }

IAudioDeviceList* createAudioDeviceList(IDeviceType type) { return new DeviceList(type); }

}  // namespace cAudio
