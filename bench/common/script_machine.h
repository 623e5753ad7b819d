// The process machine booted with some plugins and one script package, and expressions of that
// script run on it: how the benchmarks that time natives through scripts drive the machine.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>

#include "environments.h"
#include "log.h"
#include "machine.h"
#include "machine_setup.h"
#include "package_loader.h"
#include "plugin_loader.h"
#include "plugin_requests.h"
#include "variables.h"
#include "vm/interpreter.h"

inline int32_t benchScriptSlot = 0;

// Boots the machine on a tape of `words` with `plugins` and compiles `script`; the machine's
// messages go to stderr, so that a failing script says why there.
inline bool bootWithScript(std::initializer_list<const char*> plugins, int32_t words, const char* script) {
  Mmachine* m = &mzelm;
  flaglog = 1;
  flog = stderr;
  MaskEcho = 0x4;
  SCiniDLLs();
  for (const char* key : plugins) SCregistStaticPlugin(key);
  if (SCinit(m, words)) {
    fprintf(stderr, "the machine did not start\n");
    return false;
  }
  mm = m;
  if (MMpush(m, MMgetglobal(m, GLOBAL_SYSTEM_ENV))) return false;
  benchScriptSlot = m->pp;
  if (VRK_PKloaderS(m, script, "bench.pkg")) {
    fprintf(stderr, "the script did not compile\n");
    return false;
  }
  return true;
}

// Runs an expression of the script; its integer result, or -1.
inline int run(const std::string& expression) {
  Mmachine* m = &mzelm;
  MMsetPP(m, benchScriptSlot);
  static int counter = 0;
  std::string name = "bench" + std::to_string(++counter);
  if (VRK_PKloaderS(m, ("fun " + name + "() = " + expression + ";;").c_str(), (name + ".pkg").c_str())) return -1;
  int32_t record = Msearchinpak(m, MMget(m, 0), name.c_str());
  if (record < 0 || MMpush(m, MMfetch(m, record, VAR_VALUE)) || Minterpreter(m) != 1) return -1;
  int32_t w = MMget(m, 0);
  return w & 1 ? -1 : OTOI(w);
}
