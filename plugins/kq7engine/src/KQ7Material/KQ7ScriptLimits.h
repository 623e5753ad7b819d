// The bounds a resource script is held to (KQ7::SScriptLimits): the defaults, and the machine's
// settings of "vbq.ini" that replace them (the keys in the comments), read once per compile.
#pragma once

#include <cstdint>

namespace KQ7 {

struct SScriptLimits {
  int64_t bytes = 4 << 20;            // scriptmaxbytes: the largest script file read
  int64_t depth = 64;                 // scriptmaxdepth: braces, variables and imports
  int64_t expansion = 100000;         // scriptmaxexpansion: words variables and bases add
  int64_t iterations = 256;           // scriptmaxiterations: the iterations of one pass
  int64_t particleQuota = 100000;     // particlemaxquota: particles of one system
  int64_t particleEmitters = 1000;    // particlemaxemitters: emitters one system emits
  int64_t particleSize = 100000;      // particlemaxsize: a particle's width or height
  int64_t particleRate = 100000;      // particlemaxrate: particles an emitter emits in a second
  int64_t compositorBytes = 1 << 30;  // compositormaxbytes: the textures of one technique

  // The machine's settings, each default where the machine has none.
  static SScriptLimits FromSettings();
};

}  // namespace KQ7
