// The machine's model bounds through the kernel's extras (see ALModelLimits.h).
#include "ALModelLimits.h"

#include "long_natives.h"
#include "plugin_kernel.h"

namespace KQ7 {

ALModelLimits ALModelLimits::current() {
  ALModelLimits limits;
  if (!ww) return limits;
  const int depth = zelm::kernelLimit("modelmaxdepth", static_cast<int>(limits.maxDepth));
  // Zero or less keeps the default of 256; cast to unsigned, -1 would become 4294967295 and in
  // effect lift the nesting bound.
  if (depth > 0) limits.maxDepth = static_cast<unsigned int>(depth);
  const auto maxBytes = reinterpret_cast<int64_t (*)()>(ww->SCgetExtra("modelMaxBytes"));
  // A null extra, or an answer of zero or less, leaves the default of 268435456 bytes (256 << 20).
  if (maxBytes && maxBytes() > 0) limits.maxBytes = static_cast<uint64_t>(maxBytes());
  return limits;
}

bool ALModelLimits::machineClosing() { return ww && zelm::machineClosing(); }

}  // namespace KQ7
