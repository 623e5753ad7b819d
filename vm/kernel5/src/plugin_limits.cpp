// The one set of plugin limits of the process (see plugin_limits.h).
#include "plugin_limits.h"

#include "settings.h"

PluginLimits pluginLimits;

int64_t SCsqliteMaxBytes() {
  return pluginLimits.sqliteMaxBytes >= 0 ? pluginLimits.sqliteMaxBytes : SCquarterOfMemoryMax();
}
