// SDL calls of the engine (window information, sizes, full screen) run on the program's main
// thread through this one door. The plugin sends them with the kernel's main-thread call; test
// programs that own their main thread put their own carrier in its place.
#pragma once

#include <functional>

namespace KQ7 {

using MainThreadCarrier = std::function<int(const std::function<int()>&)>;

// Runs `work` on the main thread and answers its result (0 when it could not run).
int RunOnMain(const std::function<int()>& work);
// Replaces the carrier; an empty one restores the kernel's.
void SetMainThreadCarrier(MainThreadCarrier carrier);

}  // namespace KQ7
