// The receiver that brings the audio kit's log messages into the program's log; registered with
// the kit's logger when the plugin loads.
#pragma once

#include "caudio.h"

class cZelmLogReceiver : public cAudio::ILogReceiver {
 public:
  bool OnLogMessage(const char* sender, const char* message, cAudio::LogLevel level, float time) override;
};

extern cZelmLogReceiver ZelmAudioLog;
