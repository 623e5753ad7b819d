// Work that must run on the program's main thread (SDL's video, window and message-box calls),
// carried there by the kernel's main-thread call.
#pragma once

#include <functional>

namespace zelm {

// Runs `work` on the main thread and answers its result (directly when already there). Once the
// service has stopped, nothing runs and the answer is 0.
int runOnMain(const std::function<int()>& work);
// The same, but once the service has stopped the work runs here instead: for shutdown paths that
// must release what the main thread made.
int runOnMainOrHere(const std::function<int()>& work);
// True on the main thread; elsewhere logs "SDL call off the main thread: %s\n" with `what`.
bool checkMainThread(const char* what);

// Runs an SDL step on the main thread, checked as `what`; nothing happens when the service takes
// no more work.
template <typename Step>
void onMain(const char* what, Step&& step) {
  runOnMain([&]() -> int {
    if (!checkMainThread(what)) return 0;
    step();
    return 1;
  });
}

}  // namespace zelm
