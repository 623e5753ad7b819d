// The AR detectors' thread holder and their common loop.
#include "ar_thread.h"

#include <chrono>

#include "ar_manager.h"
#include "plugin_kernel.h"

namespace didizuduzar {

void Thread::StartThreading(std::function<void()> body) {
  if (running_.exchange(true)) return;
  thread_ = std::thread(std::move(body));
}

void Thread::StopThreading() {
  if (!running_.exchange(false)) return;
  if (thread_.joinable()) thread_.join();
}

}  // namespace didizuduzar

void DetectorLoop::runLoop(const didizuduzar::Thread& thread, LASTDATA& copy,
                           const std::function<void(LASTDATA&)>& pass, const char* where) {
  using std::chrono::milliseconds;
  while (thread.IsRunning()) {
    if (paused.load()) {
      std::this_thread::sleep_for(milliseconds(50));
      continue;
    }
    if (!dirty.exchange(false)) {
      // Woken by Signal; the time-out lets the loop see a stop or a pause it was not woken for.
      std::unique_lock<std::mutex> hold(wakeMutex_);
      wake_.wait_for(hold, milliseconds(50), [&] { return dirty.load() || !thread.IsRunning(); });
      continue;
    }
    try {
      ArManager::GetInstance()->GetLastData(copy);
      pass(copy);
    } catch (const std::exception& e) {
      reportError(where, e.what());
    }
    lastPassFrameTime.store(copy.time);
  }
}

void DetectorLoop::reportError(const char* where, const std::string& text) {
  using namespace std::chrono;
  // A bad camera fails every frame: one line a second of the same text is enough.
  double now = duration<double>(steady_clock::now().time_since_epoch()).count();
  std::string line = std::string(where) + " : " + text;
  if (line == lastError_ && now - lastErrorTime_ < 1) return;
  lastError_ = line;
  lastErrorTime_ = now;
  ww->MMechostr(16, "%s\n", line.c_str());
}
