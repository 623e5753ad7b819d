// The index of registered natives, filled by native registration and read by the interpreter
// before every native call, so that a forged function record cannot make it jump anywhere.
#include "native_index.h"

#include <cstddef>
#include <vector>

static std::vector<NativeRow>& registeredNatives() {
  static std::vector<NativeRow> natives;
  return natives;
}
// The declared computations, kept across machines: a new machine registers the same natives again.
static std::vector<NativeRow>& declaredWords() {
  static std::vector<NativeRow> declared;
  return declared;
}

NativeRow* PKnativeTable = nullptr;
uint32_t PKnativeTableSize = 0;

// The table the interpreter reads follows the vector after every change.
static void publish(std::vector<NativeRow>& natives) {
  PKnativeTable = natives.data();
  PKnativeTableSize = static_cast<uint32_t>(natives.size());
}

static WordFunction declaredWord(NativeFunction f) {
  for (const NativeRow& d : declaredWords())
    if (d.entry == f) return d.word;
  return nullptr;
}

int32_t PKregisterNative(NativeFunction f) {
  auto& natives = registeredNatives();
  natives.push_back({f, declaredWord(f)});
  publish(natives);
  return static_cast<int32_t>(natives.size() - 1);
}

void PKdeclareWordNative(NativeFunction native, WordFunction word) {
  for (NativeRow& d : declaredWords()) {
    if (d.entry == native) {
      d.word = word;
      return;
    }
  }
  declaredWords().push_back({native, word});
}

int32_t PKnativeCount() { return static_cast<int32_t>(registeredNatives().size()); }

void PKresetNatives() {
  registeredNatives().clear();
  publish(registeredNatives());
}
