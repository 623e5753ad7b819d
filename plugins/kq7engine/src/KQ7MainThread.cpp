// The engine's main-thread door (see KQ7MainThread.h).
#include "KQ7MainThread.h"

#include "main_thread.h"

namespace KQ7 {

namespace {
MainThreadCarrier& carrier() {
  static MainThreadCarrier c;
  return c;
}
}  // namespace

int RunOnMain(const std::function<int()>& work) {
  if (carrier()) return carrier()(work);
  return zelm::runOnMain(work);
}

void SetMainThreadCarrier(MainThreadCarrier c) { carrier() = std::move(c); }

}  // namespace KQ7
