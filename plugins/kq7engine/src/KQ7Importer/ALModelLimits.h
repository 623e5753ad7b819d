// The bounds of one model import: how deep its nodes and joints may nest and how much memory its
// reading may take ("modelmaxdepth" and "modelmaxbytes" of vbq.ini). The model reader and every
// format check read them.
#pragma once

#include <cstdint>

namespace KQ7 {

struct ALModelLimits {
  unsigned int maxDepth = 256;
  uint64_t maxBytes = uint64_t(256) << 20;

  // The machine's settings; these defaults where no kernel answers (a test, a fuzz target).
  static ALModelLimits current();
  // Whether the machine is closing, which ends an import; never without a kernel.
  static bool machineClosing();
};

}  // namespace KQ7
