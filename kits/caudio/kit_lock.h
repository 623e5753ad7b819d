// The one lock of the kit: every OpenAL call on the manager's context, from the VM thread or the
// kit's update thread, is made under it.
#pragma once

#include <mutex>

namespace cAudio {

std::recursive_mutex& kitLock();
using KitHold = std::lock_guard<std::recursive_mutex>;

}  // namespace cAudio
