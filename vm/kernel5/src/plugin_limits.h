// The bounds of long natives that run inside plugins, set from "vbq.ini" (config.cpp) and read by
// the plugins through the extras registry ("sqlitemaxms", extras.cpp).
#pragma once

struct PluginLimits {
  int sqliteMaxMs = 10000;  // a statement run by one SQLite native is interrupted after this long
};

extern PluginLimits pluginLimits;
