// The index of registered natives, filled by native registration and read by the interpreter
// before every native call, so that a forged function record cannot make it jump anywhere.
#include "native_index.h"

#include <cstddef>
#include <vector>

static std::vector<NativeFunction>& registeredNatives() {
  static std::vector<NativeFunction> natives;
  return natives;
}

int32_t PKregisterNative(NativeFunction f) {
  auto& natives = registeredNatives();
  natives.push_back(f);
  return static_cast<int32_t>(natives.size() - 1);
}

NativeFunction PKnativeAt(int32_t index) {
  const auto& natives = registeredNatives();
  if (index < 0 || static_cast<size_t>(index) >= natives.size()) return nullptr;
  return natives[static_cast<size_t>(index)];
}

int32_t PKnativeCount() { return static_cast<int32_t>(registeredNatives().size()); }

void PKresetNatives() { registeredNatives().clear(); }
