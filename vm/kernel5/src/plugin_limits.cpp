// The one set of plugin limits of the process and the table of their keys (see plugin_limits.h).
#include "plugin_limits.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>

#include "settings.h"

PluginLimits pluginLimits;

const PluginLimitRow kPluginLimitRows[] = {
    {"sqlitemaxms", &PluginLimits::sqliteMaxMs},
    {"scriptmaxbytes", &PluginLimits::scriptMaxBytes},
    {"scriptmaxdepth", &PluginLimits::scriptMaxDepth},
    {"scriptmaxexpansion", &PluginLimits::scriptMaxExpansion},
    {"scriptmaxiterations", &PluginLimits::scriptMaxIterations},
    {"particlemaxquota", &PluginLimits::particleMaxQuota},
    {"particlemaxemitters", &PluginLimits::particleMaxEmitters},
    {"particlemaxsize", &PluginLimits::particleMaxSize},
    {"particlemaxrate", &PluginLimits::particleMaxRate},
    {"compositormaxbytes", &PluginLimits::compositorMaxBytes},
    {"modelmaxdepth", &PluginLimits::modelMaxDepth},
    {"terrainmaxsize", &PluginLimits::terrainMaxSize},
};
const size_t kPluginLimitRowCount = sizeof kPluginLimitRows / sizeof kPluginLimitRows[0];

int* PLfindLimit(const char* key) {
  for (const PluginLimitRow& row : kPluginLimitRows) {
    if (strcasecmp(row.key, key) == 0) return &(pluginLimits.*row.field);
  }
  return nullptr;
}

int64_t SCsqliteMaxBytes() {
  return pluginLimits.sqliteMaxBytes >= 0 ? pluginLimits.sqliteMaxBytes : SCquarterOfMemoryMax();
}

int64_t SCmodelMaxBytes() {
  if (pluginLimits.modelMaxBytes >= 0) return pluginLimits.modelMaxBytes;
  int64_t memory = SCquarterOfMemoryMax();
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  if (pages > 0 && pageSize > 0) memory = std::min(memory, static_cast<int64_t>(pages) * pageSize / 4);
  return memory;
}
