// The bounds of long natives that run inside plugins, set from "vbq.ini" (config.cpp) and read by
// the plugins through the extras registry ("sqlitemaxms", "terrainmaxsize", extras.cpp).
#pragma once

struct PluginLimits {
  int sqliteMaxMs = 10000;  // a statement run by one SQLite native is interrupted after this long
  int terrainMaxSize = 1025;  // the most vertices along a side of a terrain the engine builds
};

extern PluginLimits pluginLimits;
