// Fuzz target of the compiler: package text loaded through the type check and code generation
// against the base package "Zelm"; every text must end in a compile error or a compiled package.
#include "base/zelm_package.h"
#include "environments.h"
#include "fuzz_support.h"
#include "package_loader.h"
#include "packages.h"

namespace {

std::string frontPackage(const Mmachine* m) {
  int32_t cell = MMget(m, 0);
  fuzz::check(ISREF(cell), "an environment on the stack");
  int32_t package = MMfetch(m, OTOP(cell), ENV_PACKAGE);
  fuzz::check(ISREF(package), "a package in the environment's first cell");
  const char* name = Mbarestr(m, MMfetch(m, OTOP(package), PAK_NAME));
  return name ? name : "";
}

}  // namespace

// Registering the base package costs more than most checks, so one machine serves every input: each
// load starts from a copy of the base environment, on the stack as the set-up left it. A crashing
// input replayed alone runs on a machine fresh for it.
Mmachine* baseMachine(int32_t& basePP) {
  static fuzz::Machine machine;
  static int32_t pp = [] {
    Mmachine* m = &machine.m;
    fuzz::check(MMpush(m, NIL) == 0, "the empty environment");
    fuzz::check(PKhardpak2(m, "Zelm", ZELM_BASE_ROWS, base) == 0, "the base package");
    return MMgetPP(m);
  }();
  basePP = pp;
  return &machine.m;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quietLog();
  std::string text(reinterpret_cast<const char*>(data), size);
  int32_t basePP = 0;
  Mmachine* m = baseMachine(basePP);
  m->error = 0;
  fuzz::check(MMpush(m, MMget(m, 0)) == 0, "a copy of the base environment");
  int32_t pp = MMgetPP(m);
  int k = VRK_PKloaderS(m, text.c_str(), "fuzz.pkg");
  fuzz::check(MMgetPP(m) == pp, "the loader keeps the stack depth");
  fuzz::check(k <= 0, "a loader result code");
  // Blocks move when memory is collected: the front package is told by its name.
  std::string front = frontPackage(m);
  fuzz::check(k != 0 || front == "fuzz.pkg", "a compiled package in front of the environment");
  fuzz::check(k == 0 || front == "Zelm", "a failed load keeps the environment");
  MMsetPP(m, basePP);
  return 0;
}
