// The bounds of long natives that run inside plugins, set from "vbq.ini" (config.cpp) and read by
// the plugins through the extras registry ("sqlitemaxms", "sqliteMaxBytes", extras.cpp).
#pragma once

#include <cstdint>

struct PluginLimits {
  int sqliteMaxMs = 10000;       // a statement run by one SQLite native is interrupted after this long
  int64_t sqliteMaxBytes = -1;   // the rows one query result holds; negative: a quarter of memorymax
};

extern PluginLimits pluginLimits;

// The bytes of rows a query result may hold, the configured ones or a quarter of the tape's maximum.
int64_t SCsqliteMaxBytes();
