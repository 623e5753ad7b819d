// The binders of what an entity brings with it: its own animations, and its skeleton node with the
// bones and skeletal animations. The scene package's entity natives and the entity package's
// skeleton attachments call them, over the core's binders (KQ7Binders.h). Each leaves the stack as
// it found it; engine exceptions reach the calling native's guard.
#pragma once

#include <cstdint>

#include "plugin_kernel.h"

namespace KQ7 {

class SEntity;

// Objects for the entity's vertex and pose animations and their tracks that have none yet. 1 for a
// null entity, -1 when the VM cannot hold an object, else 0.
int createEntinyAnimationsZelm(Mmachine* m, int32_t channel, SEntity* entity);
// The entity's skeleton node ("<entity>.<stem>", or "<parent>.<stem>" when shared, "scene" standing
// for no parent), and objects for its bones and its skeletal animations (under the entity's object).
// A shared skeleton already made under that name is lent to the entity and binds nothing more. 1
// for a null entity, -1 when the VM cannot hold an object, else 0 (also for an entity without
// skeleton, for which nothing is done).
int createSkeletonAnimations(Mmachine* m, SEntity* entity, bool shared, int32_t channel);

}  // namespace KQ7
