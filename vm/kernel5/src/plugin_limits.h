// The bounds of long natives and hostile files that plugins enforce, set from "vbq.ini"
// (config.cpp) and read by the plugins through the extras registry under their keys (extras.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

struct PluginLimits {
  int sqliteMaxMs = 10000;       // a statement run by one SQLite native is interrupted after this long
  int64_t sqliteMaxBytes = -1;   // the rows one query result holds; negative: a quarter of memorymax
  // The 3D engine's resource scripts (materials, programs, particles, compositors, overlays).
  int scriptMaxBytes = 4 << 20;        // the largest script file read
  int scriptMaxDepth = 64;             // nesting of braces, of variables and of imports
  int scriptMaxExpansion = 100000;     // words variables and inheritance may add to one script
  int scriptMaxIterations = 256;       // the iterations of one pass
  int particleMaxQuota = 100000;       // particles of one system
  int particleMaxEmitters = 1000;      // emitters one system may emit
  int particleMaxSize = 100000;        // a particle's width or height
  int particleMaxRate = 100000;        // particles one emitter emits in a second
  int compositorMaxBytes = 1 << 30;    // the textures of one compositor technique
};

extern PluginLimits pluginLimits;

// One limit of the table: its key in "vbq.ini" and in the extras registry, and its field.
struct PluginLimitRow {
  const char* key;
  int PluginLimits::*field;
};

extern const PluginLimitRow kPluginLimitRows[];
extern const size_t kPluginLimitRowCount;

// The field of the limit of that key (compared without case), or null.
int* PLfindLimit(const char* key);

// The bytes of rows a query result may hold, the configured ones or a quarter of the tape's maximum.
int64_t SCsqliteMaxBytes();
