// One capture device of the audio plugin: picked from the kit's list by index (-1 the default),
// opened at a frequency and format, started and stopped, read for captured PCM. Made and destroyed
// by SAudioManager, on the VM thread.
#pragma once

#include "caudio.h"

class SAudioInput {
 public:
  SAudioInput() = default;
  SAudioInput(int device, unsigned int frequency, cAudio::AudioFormats format);
  ~SAudioInput();
  SAudioInput(const SAudioInput&) = delete;
  SAudioInput& operator=(const SAudioInput&) = delete;

  void Start();
  void Stop();
  bool IsValid() const { return valid_; }
  bool GetState() const { return capturing_; }
  void SetResumeState(bool resume) { resume_ = resume; }
  bool GetResumeState() const { return resume_; }
  unsigned int GetBuffer(char* buffer, unsigned int size);
  // Stops and destroys the kit capture; the input is left without one.
  void Close();
  bool HasCapture() const { return capture_ != nullptr; }

 private:
  cAudio::IAudioCapture* capture_ = nullptr;
  bool capturing_ = false;
  bool valid_ = false;
  bool resume_ = false;
};
