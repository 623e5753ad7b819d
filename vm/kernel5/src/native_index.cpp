// The index of registered natives, filled by native registration and read by the interpreter
// before every native call, so that a forged function record cannot make it jump anywhere.
#include "native_index.h"

#include <cstddef>
#include <vector>

static std::vector<NativeFunction>& registeredNatives() {
  static std::vector<NativeFunction> natives;
  return natives;
}

NativeFunction* PKnativeTable = nullptr;
uint32_t PKnativeTableSize = 0;

// The table the interpreter reads follows the vector after every change.
static void publish(std::vector<NativeFunction>& natives) {
  PKnativeTable = natives.data();
  PKnativeTableSize = static_cast<uint32_t>(natives.size());
}

int32_t PKregisterNative(NativeFunction f) {
  auto& natives = registeredNatives();
  natives.push_back(f);
  publish(natives);
  return static_cast<int32_t>(natives.size() - 1);
}

int32_t PKnativeCount() { return static_cast<int32_t>(registeredNatives().size()); }

void PKresetNatives() {
  registeredNatives().clear();
  publish(registeredNatives());
}
