// The line-entity and particle-system node kinds, made by the scene's factories (see
// KQ7LineEntity.h and KQ7ParticleSystem.h).
#pragma once

#include "KQ7LineEntity.h"
#include "KQ7ParticleSystem.h"
