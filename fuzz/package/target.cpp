// Fuzz target of the compiler: package text loaded through the type check and code generation
// against the base package "Zelm", on a fresh machine. Every text must end in a compile error or
// a compiled package in front of the environment, with the stack as the loader promises.
#include "base/zelm_package.h"
#include "fuzz_support.h"
#include "package_loader.h"
#include "packages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quietLog();
  std::string text(reinterpret_cast<const char*>(data), size);
  fuzz::Machine machine;
  Mmachine* m = &machine.m;
  fuzz::check(MMpush(m, NIL) == 0, "the empty environment");
  fuzz::check(PKhardpak2(m, "Zelm", ZELM_BASE_ROWS, base) == 0, "the base package");
  int32_t pp = MMgetPP(m);
  int32_t environment = MMget(m, 0);
  int k = VRK_PKloaderS(m, text.c_str(), "fuzz.pkg");
  fuzz::check(MMgetPP(m) == pp, "the loader keeps the stack depth");
  fuzz::check(k <= 0, "a loader result code");
  fuzz::check(k != 0 || MMget(m, 0) != environment, "a compiled package in front of the environment");
  fuzz::check(k == 0 || MMget(m, 0) == environment, "a failed load keeps the environment");
  return 0;
}
