// The package loading natives and the tick count (see load_natives.h).
#include "load_natives.h"

#include <cstddef>
#include <cstdio>
#include <ctime>
#include <string>

#include "base/base_support.h"
#include "compiler/compile_context.h"
#include "environments.h"
#include "log.h"
#include "machine.h"
#include "package_loader.h"
#include "packages.h"
#include "partitions.h"
#include "string_values.h"
#include "vm/vm_errors.h"

namespace {

// Natives that load, type-check or look up packages take a string on the stack top and write their
// answer over it. Loading and checking work on the current channel's environment, pushed above
// that argument: a load stores the resulting environment back in the channel, while a check drops
// it. The tick count stands apart and pushes a clock reading folded into the integer range.
constexpr char UNIT[] = "kernel/loadpak";
constexpr int32_t GLOBAL_CURRENT_CHANNEL = 0;
constexpr int32_t GLOBAL_NATIVE_PACKAGES = 5;
constexpr int32_t CHANNEL_ENV = 1;
constexpr int ERR_NO_CHANNEL = -2;
constexpr int ERR_NO_PACKAGE = -5;
constexpr size_t REPORT_SIZE = 4096;

// Block of the current channel, or -1.
int32_t currentChannel(Mmachine* m) {
  int32_t channel = MMgetglobal(m, GLOBAL_CURRENT_CHANNEL);
  // The block needs at least two payload words, since callers go on to use word 1, the
  // environment.
  if (!ISREF(channel) || MMsize(m, OTOP(channel)) <= CHANNEL_ENV) return -1;
  return OTOP(channel);
}

// The text of the string value on top, copied out of the heap: loaders allocate and move it.
bool topText(Mmachine* m, std::string& out) {
  int32_t w = MMget(m, 0);
  if (!ISREF(w)) return false;
  out.assign(MMstartstr(m, OTOP(w)), static_cast<size_t>(MMsizestr(m, OTOP(w))));
  return true;
}

// The same for a package name, which may not hold a NUL byte.
bool topName(Mmachine* m, std::string& out) { return ISREF(MMget(m, 0)) && MBreadName(m, MMget(m, 0), &out); }

// The environment on top becomes the current channel's; the top is dropped.
void keepEnvironment(Mmachine* m) {
  int32_t env = MMpull(m);
  // The channel is looked up again after the load, because loading allocates and a collection may
  // have moved its block.
  int32_t channel = currentChannel(m);
  if (channel >= 0) MMstore(m, channel, CHANNEL_ENV, env);
}

int pushChannelEnvironment(Mmachine* m, int32_t channel) {
  return MMpush(m, MMfetch(m, channel, CHANNEL_ENV)) ? -1 : 0;
}

std::string pseudoName() { return "tmp/tmp" + std::to_string(ZELMtickcount()) + ".pkg"; }

// Found through the partitions, with its path; otherwise logged.
bool findPackage(const std::string& name, char* path) {
  if (SPfindfile(Firstpack, name.c_str(), nullptr, path) == 0) return true;
  MMechostr(0, "%s : not found\n", name.c_str());
  return false;
}

int answer(Mmachine* m, int32_t w, int code) {
  MMset(m, 0, w);
  return code;
}

// Builds the string above the argument, then restores the depth and overwrites the argument with
// it; when the string can't be built it returns -1 with no answer written.
int answerText(Mmachine* m, const char* text) {
  int32_t pp = MMgetPP(m);
  if (Mpushstrbloc(m, text)) return -1;
  int32_t s = MMpull(m);
  MMsetPP(m, pp);
  MMset(m, 0, s);
  return 0;
}

}  // namespace

int SCload(Mmachine* m) {
  std::string name;
  if (!topName(m, name)) return answer(m, NIL, 0);
  int32_t channel = currentChannel(m);
  if (channel < 0) return answer(m, NIL, merrlog(__LINE__, UNIT, ERR_NO_CHANNEL));
  if (pushChannelEnvironment(m, channel)) return -1;
  char path[SP_PATH_SIZE];
  if (!findPackage(name, path)) {
    // The environment pushed above the argument goes first, so that the answer lands on the
    // argument's word.
    MMpull(m);
    return answer(m, NIL, 0);
  }
  int k = PKloader(m, path, name.c_str());
  if (k) {
    MMpull(m);
    return answer(m, NIL, k);
  }
  keepEnvironment(m);
  return answer(m, ITOO(0), 0);
}

int SCloadS(Mmachine* m) {
  _scErrReset();
  std::string text;
  if (!topText(m, text)) return answer(m, NIL, 0);
  std::string name = pseudoName();
  int32_t channel = currentChannel(m);
  if (channel < 0) return answer(m, NIL, merrlog(__LINE__, UNIT, ERR_NO_CHANNEL));
  if (pushChannelEnvironment(m, channel)) return -1;
  // Any nonzero loader result becomes NIL with code 0 here, where SCload passes the loader's code
  // on.
  if (VRK_PKloaderS(m, text.c_str(), name.c_str())) {
    MMpull(m);
    return answer(m, NIL, 0);
  }
  keepEnvironment(m);
  return answer(m, ITOO(0), 0);
}

int SCtestpak(Mmachine* m) {
  _scErrReset();
  std::string name;
  if (!topName(m, name)) return answer(m, NIL, 0);
  int32_t channel = currentChannel(m);
  if (channel < 0) return answer(m, NIL, 0);
  if (pushChannelEnvironment(m, channel)) return -1;
  char path[SP_PATH_SIZE];
  char report[REPORT_SIZE] = "";
  // A package that isn't found skips the check and counts as not failed, so the answer is NIL, the
  // same as for one that passes; the log line tells them apart.
  bool failed = findPackage(name, path) && PKtest(m, path, name.c_str(), report, sizeof report);
  MMpull(m);
  return failed ? answerText(m, report) : answer(m, NIL, 0);
}

int SCtestpakS(Mmachine* m) {
  _scErrReset();
  std::string text;
  if (!topText(m, text)) return answer(m, NIL, 0);
  std::string name = pseudoName();
  int32_t channel = currentChannel(m);
  if (channel < 0) return answer(m, NIL, merrlog(__LINE__, UNIT, ERR_NO_CHANNEL));
  if (pushChannelEnvironment(m, channel)) return -1;
  char report[REPORT_SIZE] = "";
  bool failed = PKtestS(m, text.c_str(), name.c_str(), report, sizeof report);
  MMpull(m);
  return failed ? answerText(m, report) : answer(m, NIL, 0);
}

int SCloadhard(Mmachine* m) {
  int32_t pp = MMgetPP(m);
  std::string name;
  int32_t channel = currentChannel(m);
  // Stays 0 when there is no channel or no readable name, so an answer of 0 doesn't prove that a
  // package was added.
  int k = 0;
  if (channel >= 0 && topName(m, name)) {
    int32_t package = Msearchpak(m, MMgetglobal(m, GLOBAL_NATIVE_PACKAGES), name.c_str());
    if (package < 0) {
      k = ERR_NO_PACKAGE;
    } else if (pushChannelEnvironment(m, channel) || MMpush(m, PTOO(package))) {
      k = -1;
    } else if (!(k = PKaddpak(m))) {
      keepEnvironment(m);
    }
  }
  // Whatever the branches left above the argument is discarded here, so that the code can be
  // written over the argument as an integer.
  MMsetPP(m, pp);
  MMset(m, 0, ITOO(k));
  return k;
}

int SCtest_exist(Mmachine* m) {
  std::string name;
  if (!topName(m, name)) return answer(m, NIL, 0);
  int32_t channel = currentChannel(m);
  if (channel < 0) return answer(m, ITOO(0), 0);
  int32_t env = MMfetch(m, channel, CHANNEL_ENV);
  if (env == NIL) return answer(m, ITOO(0), 0);
  return answer(m, ITOO(Msearchinpak(m, env, name.c_str()) >= 0 ? 1 : 0), 0);
}

int SPloadInclude(Mmachine* m, int32_t context) {
  int k = SCload(m);
  // SCload returns 0 with NIL on top when the file is missing, so the code alone is not enough:
  // the top must also be integer 0.
  if (k || MMget(m, 0) != ITOO(0)) return merrlog(__LINE__, UNIT, MERR_SYNTAX);
  m->tapeEnd[context + CTX_ENVIRONMENT] = MMfetch(m, currentChannel(m), CHANNEL_ENV);
  return 0;
}

int32_t ZELMtickRange(int32_t t) {
  constexpr int32_t VALUE_MAX = 1073741822;
  constexpr int32_t VALUE_WRAP = 1073741824;  // 2^30: the first integer beyond a value word
  // t - 1073741823 stays below 2^30 except for t = 2^31 - 1, which wraps to -2^30 as its word does.
  if (t > VALUE_MAX) {
    // For example 1073741823 gives 0 and 1073741824 gives 1, while 2147483647 gives 1073741824,
    // which the next line turns into -1073741824.
    int32_t r = t - (VALUE_MAX + 1);
    return r == VALUE_WRAP ? -VALUE_WRAP : r;
  }
  if (t < -(VALUE_MAX + 1)) return 0;
  return t;
}

int32_t ZELMtickcount() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Unsigned arithmetic wraps modulo 2^32 where signed overflow would be undefined. At 1073742
  // seconds ms is 1073742000, which the range rule turns into 177.
  uint32_t ms = static_cast<uint32_t>(now.tv_sec) * 1000u;
  return ZELMtickRange(static_cast<int32_t>(ms + static_cast<uint32_t>(static_cast<int64_t>(now.tv_nsec / 1000000.0))));
}

int SCtickcount(Mmachine* m) { return MMpush(m, ITOO(ZELMtickcount())) ? -1 : 0; }

// The header fixes the row count, so a new row needs LOAD_NATIVE_ROWS raised with it: too many
// rows don't compile, and too few leave empty ones at the end.
const NativeDefinition LoadNativeRows[LOAD_NATIVE_ROWS] = {
    {"_load", 1, "fun [S] I", NATIVE_FUNCTION(SCload)},
    {"_loadS", 1, "fun [S] I", NATIVE_FUNCTION(SCloadS)},
    {"_loadhard", 1, "fun [S] I", NATIVE_FUNCTION(SCloadhard)},
    {"_testpak", 1, "fun [S] S", NATIVE_FUNCTION(SCtestpak)},
    {"_testpakS", 1, "fun [S] S", NATIVE_FUNCTION(SCtestpakS)},
    {"_test_exist", 1, "fun [S] I", NATIVE_FUNCTION(SCtest_exist)},
};

const NativeDefinition TickCountRows[TICK_COUNT_ROWS] = {
    {"_tickcount", 0, "fun [] I", NATIVE_FUNCTION(SCtickcount)},
};
