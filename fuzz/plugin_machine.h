// What the fuzz targets of the plugins share: the program's machine booted once with the plugins
// they drive (through the real loader), natives called on it as the interpreter calls them, and the
// input written to a file of the process for the natives that read files. Included by the
// target.cpp of those targets, which link their plugins (see CMakeLists.txt).
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "fuzz_support.h"
#include "image_limit.h"
#include "machine_setup.h"
#include "objects.h"
#include "plugin_loader.h"
#include "plugin_requests.h"

namespace fuzz {

// The stand-in channel the natives make their objects on; closing it frees them.
constexpr int32_t CHANNEL = ITOO(7);

inline Mmachine* bootWith(std::initializer_list<const char*> keys) {
  static bool booted = false;
  if (!booted) {
    quietLog();
    // A smaller bound than the default keeps every input quick under the sanitizers; the checks
    // against it are the same.
    imageMaxPixels = int64_t(1) << 22;
    SCiniDLLs();
    for (const char* key : keys) SCregistStaticPlugin(key);
    check(SCinit(&mzelm, 0x40000) == 0, "machine boot");
    mm = &mzelm;
    for (const char* key : keys) check(loadedPlugins.count(key) != 0, "plugin linked into the target");
    booted = true;
  }
  return &mzelm;
}

// Pushes a word or the bytes as a string: an argument of the next native. A push may collect, so
// arguments are pushed one at a time and values are read back from the stack.
inline void pushWord(Mmachine* m, int32_t w) { check(MMpush(m, w) == 0, "push an argument"); }
inline void pushBytes(Mmachine* m, const void* data, size_t size) {
  check(Mpushstrblocn(m, static_cast<const char*>(data), static_cast<int32_t>(size)) == 0, "push a string");
}

// Runs a native whose `arity` arguments are on top of the stack: its one result, taken off. The
// machine must never be marked out of memory by a refused input.
inline int32_t callNative(Mmachine* m, int (*native)(Mmachine*), int arity, const char* what) {
  int32_t pp = MMgetPP(m);
  check(native(m) == 0, what);
  check(MMgetPP(m) == pp + arity - 1, "the native leaves one result");
  check(m->error == 0, "the machine goes on");
  return MMpull(m);
}

// The input as a file of this process, removed at exit; its path.
inline const std::string& inputFile(const uint8_t* data, size_t size) {
  static std::string path;
  if (path.empty()) {
    char name[] = "/tmp/zelm-fuzz-input-XXXXXX";
    int fd = mkstemp(name);
    check(fd >= 0, "temporary file");
    close(fd);
    path = name;
    static char keep[sizeof name];
    memcpy(keep, name, sizeof name);
    atexit([] { unlink(keep); });
  }
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                static_cast<std::streamsize>(size));
  return path;
}

// Frees what the natives made on the stand-in channel.
inline void closeChannel(Mmachine* m) { OBJdelChn(m, CHANNEL); }

}  // namespace fuzz
