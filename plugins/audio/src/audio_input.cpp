// Capture devices of the audio plugin (see audio_input.h).
#include "audio_input.h"

#include <memory>
#include <string>

#include "plugin_kernel.h"

// The constructor logs the recording devices, chooses one and opens it by name; on failure it
// destroys the capture and leaves the input invalid. Start(), Stop() and GetBuffer() do nothing
// without a capture, and capturing_ keeps beginCapture() and stopCapture() paired. Close() clears
// the pointer, so the destructor may follow an explicit Close().
SAudioInput::SAudioInput(int device, unsigned int frequency, cAudio::AudioFormats format) {
  capture_ = cAudio::createAudioCapture(false);
  std::unique_ptr<cAudio::IAudioDeviceList> list(cAudio::createAudioDeviceList(cAudio::DT_RECORDING));
  bool opened = false;
  if (list && !list->isSupported()) {
    ww->MMechostr(2, "Audio capturing Supported : %s \n", "No");
  } else if (list) {
    ww->MMechostr(2, "Audio capturing Supported : %s \n", "Yes");
    unsigned int count = list->getDeviceCount();
    std::string def = list->getDefaultDeviceName();
    // Stays 0 when no index matches: with three devices, 99 opens device 0, while -1 opens the one
    // whose name is the default's.
    unsigned int chosen = 0;
    for (unsigned int j = 0; j < count; j++) {
      std::string name = list->getDeviceName(j);
      if (name == def) {
        if (device == -1 || device == static_cast<int>(j)) chosen = j;
        ww->MMechostr(2, "Audio capture device : %d - %s [DEFAULT]\n", static_cast<int>(j), name.c_str());
      } else {
        if (device == static_cast<int>(j)) chosen = j;
        ww->MMechostr(2, "Audio capture device : %d - %s\n", static_cast<int>(j), name.c_str());
      }
    }
    std::string name = list->getDeviceName(chosen);
    ww->MMechostr(2, "Audio capture initialize device : %s\n", name.c_str());
    opened = capture_ && capture_->initialize(name.c_str(), frequency, format, 8192);
  }
  if (opened) {
    ww->MMechostr(2, "Audio capture initialized device.\n");
    valid_ = true;
    return;
  }
  ww->MMechostr(2, "Audio capture initialize device failed!\n");
  if (capture_) cAudio::destroyAudioCapture(capture_);
  capture_ = nullptr;
  valid_ = false;
}

SAudioInput::~SAudioInput() { Close(); }

// valid_ is left as it was, so afterwards HasCapture(), not IsValid(), tells whether a capture
// remains.
void SAudioInput::Close() {
  if (!capture_) return;
  if (capturing_) capture_->stopCapture();
  cAudio::destroyAudioCapture(capture_);
  capture_ = nullptr;
  capturing_ = false;
}

void SAudioInput::Start() {
  if (!capture_ || capturing_) return;
  capture_->beginCapture();
  capturing_ = true;
}

void SAudioInput::Stop() {
  if (!capture_ || !capturing_) return;
  capture_->stopCapture();
  capturing_ = false;
}

unsigned int SAudioInput::GetBuffer(char* buffer, unsigned int size) {
  // After Stop() this gives 0, so captured data has to be read before stopping.
  if (!capturing_ || !capture_) return 0;
  return capture_->getCapturedAudio(buffer, size);
}
