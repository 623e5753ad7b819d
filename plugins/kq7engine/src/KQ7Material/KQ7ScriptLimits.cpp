// The script bounds asked of the kernel (see KQ7ScriptLimits.h).
#include "KQ7ScriptLimits.h"

#include "long_natives.h"

namespace KQ7 {

// Starts from the struct's defaults and puts each one through the kernel under its key, by a table
// that pairs the key with a pointer to the field. A bound without a row keeps its default.
SScriptLimits SScriptLimits::FromSettings() {
  SScriptLimits limits;
  struct Row {
    const char* key;
    int64_t* value;
  };
  const Row rows[] = {
      {"scriptmaxbytes", &limits.bytes},
      {"scriptmaxdepth", &limits.depth},
      {"scriptmaxexpansion", &limits.expansion},
      {"scriptmaxiterations", &limits.iterations},
      {"particlemaxquota", &limits.particleQuota},
      {"particlemaxemitters", &limits.particleEmitters},
      {"particlemaxsize", &limits.particleSize},
      {"particlemaxrate", &limits.particleRate},
      {"compositormaxbytes", &limits.compositorBytes},
  };
  // The current value goes in as an int, so a default has to fit one; the largest, 1 << 30, does.
  for (const Row& row : rows) *row.value = zelm::kernelLimit(row.key, static_cast<int>(*row.value));
  return limits;
}

}  // namespace KQ7
