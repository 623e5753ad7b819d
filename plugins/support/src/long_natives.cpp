// The kernel's closing flag and limits over the extras registry (see long_natives.h).
#include "long_natives.h"

#include "plugin_kernel.h"

namespace zelm {

bool machineClosing() {
  static const auto closing = reinterpret_cast<int (*)()>(ww->SCgetExtra("machineClosing"));
  return closing && closing() != 0;
}

int kernelLimit(const char* name, int fallback) {
  const auto* value = static_cast<const int*>(ww->SCgetExtra(name));
  return value ? *value : fallback;
}

}  // namespace zelm
