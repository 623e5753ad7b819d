// The one set of plugin limits of the process and the table of their keys (see plugin_limits.h).
#include "plugin_limits.h"

#include <strings.h>

#include "settings.h"

// Holds the one limits object of the process, starting at the header's defaults, and reaches its
// int fields by key through member pointers. PLfindLimit returns a pointer into that object, so a
// write through it changes the limit for every later reader.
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
};
const size_t kPluginLimitRowCount = sizeof kPluginLimitRows / sizeof kPluginLimitRows[0];

int* PLfindLimit(const char* key) {
  for (const PluginLimitRow& row : kPluginLimitRows) {
    if (strcasecmp(row.key, key) == 0) return &(pluginLimits.*row.field);
  }
  return nullptr;
}

int64_t SCsqliteMaxBytes() {
  // A configured 0 stays 0; only a negative value selects the quarter. This field is an int64_t,
  // so it has no row in the table of int fields.
  return pluginLimits.sqliteMaxBytes >= 0 ? pluginLimits.sqliteMaxBytes : SCquarterOfMemoryMax();
}
