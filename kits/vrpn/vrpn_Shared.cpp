// The kit's sleep and log helpers (see vrpn_Shared.h).
#include "vrpn_Shared.h"

#include <atomic>
#include <cstdio>
#include <ctime>

#include "vrpn_Connection.h"

namespace {

// Log lines are formatted into a fixed buffer and passed to a replaceable sink, which is atomic so
// that it can be swapped while another thread logs.
void toStderr(const char* line) { fputs(line, stderr); }

std::atomic<vrpn_LogFunction> logFunction{toStderr};

}  // namespace

void vrpn_SleepMsecs(double milliseconds) {
  if (milliseconds <= 0) return;
  timespec t;
  t.tv_sec = static_cast<time_t>(milliseconds / 1000);
  t.tv_nsec = static_cast<long>((milliseconds - static_cast<double>(t.tv_sec) * 1000) * 1e6);
  // An interrupted nanosleep stores the remaining time in t, so the loop sleeps only the rest.
  while (nanosleep(&t, &t) != 0) {
  }
}

void vrpn_SetLogFunction(vrpn_LogFunction log) { logFunction = log ? log : toStderr; }

namespace vrpn {

void logLine(const char* format, const char* detail) {
  char line[512];
  snprintf(line, sizeof line, format, detail);
  logFunction.load()(line);
}

}  // namespace vrpn
