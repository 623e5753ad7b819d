// The kit's log: formatted lines handed to the sink the host installs (the machine's log).
#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "ar.h"

namespace {

void toStderr(int, const char* line) { fputs(line, stderr); }

std::atomic<ARLogSink> sink{toStderr};

}  // namespace

void arLogSetSink(ARLogSink s) { sink = s ? s : toStderr; }

void arLog(const char* tag, int logLevel, const char* format, ...) {
  if (!format) return;
  char line[1024];
  int used = 0;
  if (tag && *tag) used = snprintf(line, sizeof line, "[%s] ", tag);
  if (used < 0 || used >= static_cast<int>(sizeof line)) used = 0;
  va_list args;
  va_start(args, format);
  vsnprintf(line + used, sizeof line - used, format, args);
  va_end(args);
  sink.load()(logLevel == AR_LOG_LEVEL_ERROR ? 2 : 16, line);
}
