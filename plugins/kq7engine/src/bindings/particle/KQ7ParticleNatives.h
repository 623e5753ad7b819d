// The particle package "KQ7Particle.pkg" (KQ7ParticleNatives.cpp): its table and loader, called
// once by the plugin entry among the binding loaders.
#pragma once

#include <cstddef>

#include "natives.h"
#include "plugin_kernel.h"

namespace KQ7 {

extern const NativeDefinition natKQ7Particle[];
extern const size_t natKQ7ParticleCount;
int ZELMloadParticle(Mmachine* m, CBmachine* table);
int ZELMfreeParticle();

}  // namespace KQ7
