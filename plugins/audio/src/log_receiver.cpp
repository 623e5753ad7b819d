// Kit log messages as program log lines at level 16 (see log_receiver.h).
#include "log_receiver.h"

#include "plugin_kernel.h"

cZelmLogReceiver ZelmAudioLog;

bool cZelmLogReceiver::OnLogMessage(const char* sender, const char* message, cAudio::LogLevel level, float) {
  static const char* const names[] = {"DEBUG", "INFO", "WARNING", "ERROR"};
  const char* name = level >= cAudio::ELL_DEBUG && level <= cAudio::ELL_ERROR ? names[level] : "UNKNOWN";
  if (ww) ww->MMechostr(16, "CAudio log %s from %s: %s\n", name, sender, message);
  return true;
}
