// The process log and the natives' failure helper.
#include "log.h"

#include <cstdarg>
#include <cstring>
#include <ctime>

#include "machine.h"
#include "paths.h"

// Formats each diagnostic into a stamped line and writes it to the open log file, if logging is on
// and the level passes the mask; MMputs skips the switch, the mask and the stamp. The failure
// helper touches just the machine's stack.
std::atomic<int> flaglog{0};
std::atomic<FILE*> flog{nullptr};
uint32_t MaskEcho = 0xFFFFFFFFu;
ScErrRecord scErrLast = {};

int MMechostr(int level, const char* format, ...) {
  if (!flaglog) return 0;
  if (level != 0 && level != 2 && (static_cast<uint32_t>(level) & MaskEcho) == 0) return 0;

  // Worker threads log too: per-thread buffers keep their stacks small and the calls independent.
  thread_local char message[MM_LOG_BUFFER];
  thread_local char line[MM_LOG_BUFFER];
  va_list args;
  va_start(args, format);
  vsnprintf(message, sizeof message, format, args);
  va_end(args);

  char stamp[64] = "";
  time_t now = time(nullptr);
  struct tm local;
  if (localtime_r(&now, &local) && asctime_r(&local, stamp)) {
    size_t n = strlen(stamp);
    // asctime_r ends its text with a newline, which would split the stamp from the message.
    if (n > 0 && stamp[n - 1] == '\n') stamp[n - 1] = 0;
  }

  size_t len = strlen(message);
  // The last character but one decides: "x\r\n" counts as ending a line, while "ab\n" doesn't and
  // gets a newline in front.
  bool endsLine = len > 2 && (message[len - 2] == '\n' || message[len - 2] == '\r');
  snprintf(line, sizeof line, endsLine ? "%s : %s" : "\n%s : %s", stamp, message);

  FILE* out = flog;
  if (out) {
    fputs(line, out);
    fflush(out);
  }
  return 0;
}

const char* SClogFilePath() { return flog.load() ? logfilespath2 : nullptr; }

void MMputs(int, const char* text) {
  FILE* out = flog;
  if (!out) return;
  fputs(text, out);
  fflush(out);
}

int _scErrSet(Mmachine* m, int, int, const char*, const char*, int, int mode, int result) {
  if (mode == 1) {
    int k = MMpush(m, NIL);
    // A failed push takes precedence over the caller's result.
    return k ? k : result;
  }
  if (mode == 2) MMset(m, 0, NIL);
  return result;
}

void _scErrReset() { scErrLast = {}; }

int _scErrGetLast() { return scErrLast.code; }
