// The one set of plugin limits of the process (see plugin_limits.h).
#include "plugin_limits.h"

#include <unistd.h>

#include <algorithm>

#include "settings.h"

PluginLimits pluginLimits;

int64_t SCmodelMaxBytes() {
  if (pluginLimits.modelMaxBytes >= 0) return pluginLimits.modelMaxBytes;
  // The tape's maximum is counted in four-byte words.
  int64_t memory = static_cast<int64_t>(MAX_TAPE_SIZE) * 4;
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  if (pages > 0 && pageSize > 0) memory = std::min(memory, static_cast<int64_t>(pages) * pageSize);
  return memory / 4;
}
