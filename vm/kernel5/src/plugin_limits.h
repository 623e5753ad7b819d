// The bounds of long natives that run inside plugins, set from "vbq.ini" (config.cpp) and read by
// the plugins through the extras registry ("sqlitemaxms", "modelmaxdepth", "modelMaxBytes",
// extras.cpp).
#pragma once

#include <cstdint>

struct PluginLimits {
  int sqliteMaxMs = 10000;  // a statement run by one SQLite native is interrupted after this long
  int modelMaxDepth = 256;  // nodes and joints of an imported model nest at most this deep
  int64_t modelMaxBytes = -1;  // one model import's memory; negative: a quarter of memorymax or the host's
};

extern PluginLimits pluginLimits;

// The memory one model import may take: "modelmaxbytes", or a quarter of the smaller of memorymax
// and the host's memory.
int64_t SCmodelMaxBytes();
