// didizuduzar::Thread, the worker-thread holder of the AR detectors, and DetectorLoop, the loop each
// detector's thread runs: wait for a new stored frame, copy it from the AR manager, run one pass.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "ar_last_data.h"

namespace didizuduzar {

class Thread {
 public:
  Thread() = default;
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  ~Thread() { StopThreading(); }

  // Does nothing when already running.
  void StartThreading(std::function<void()> body);
  // Clears the running flag and joins the thread; nothing when not running.
  void StopThreading();
  bool IsRunning() const { return running_.load(); }

 private:
  std::atomic<bool> running_{false};
  std::thread thread_;
};

}  // namespace didizuduzar

// The flags and loop shared by every detector: `dirty` is raised by the manager for each stored
// frame (Signal) and taken by the loop, which waits for it without spinning; `paused` slows the loop
// to one look every 50 ms. The manager holds
// and deletes every detector through this base, so a detector's destructor stops its thread.
class DetectorLoop {
 public:
  virtual ~DetectorLoop() = default;

  std::atomic<bool> paused{false};
  std::atomic<bool> dirty{false};
  // The stored time of the frame whose pass ended last, done or abandoned: what stored a frame
  // can wait for its pass.
  std::atomic<double> lastPassFrameTime{0};

  void Pause() {
    paused.exchange(true);
    dirty.exchange(false);
  }
  void Resume() { paused.exchange(false); }
  // A frame is stored: raises `dirty` and wakes the loop.
  void Signal() {
    dirty.exchange(true);
    { std::lock_guard<std::mutex> hold(wakeMutex_); }
    wake_.notify_one();
  }

 protected:
  // Runs until `thread` stops; for each taken frame, `copy` receives the manager's frame and `pass`
  // runs on it. A pass that throws is abandoned with "<where> : <text>" logged at level 16, the same
  // text at most once a second.
  void runLoop(const didizuduzar::Thread& thread, LASTDATA& copy, const std::function<void(LASTDATA&)>& pass,
               const char* where);
  // Logs "<where> : <text>" at level 16, unless the same line went out less than a second ago.
  // Only the loop's thread calls it.
  void reportError(const char* where, const std::string& text);

 private:
  std::mutex wakeMutex_;
  std::condition_variable wake_;
  std::string lastError_;
  double lastErrorTime_ = 0;
};
