// The kit's logger: warnings and errors of the kit go to every registered receiver with the time
// since the logger was first used.
#include <chrono>
#include <map>
#include <mutex>
#include <string>

#include "caudio.h"

namespace cAudio {

namespace {

// Passes each message, stamped with the seconds since the logger was made, to the registered
// receivers in name order, under one lock that also guards registration.
class Logger : public ILogger {
 public:
  void logWarning(const char* sender, const char* message) override { send(sender, message, ELL_WARNING); }
  void logError(const char* sender, const char* message) override { send(sender, message, ELL_ERROR); }
  bool registerLogReceiver(ILogReceiver* receiver, const char* name) override {
    if (!receiver || !name) return false;
    std::lock_guard<std::mutex> hold(lock_);
    // A name already in use gets the new receiver in place of the old one. The logger does not own
    // receivers, so each must outlive its registration.
    receivers_[name] = receiver;
    return true;
  }
  void unRegisterLogReceiver(const char* name) override {
    if (!name) return;
    std::lock_guard<std::mutex> hold(lock_);
    receivers_.erase(name);
  }

 private:
  void send(const char* sender, const char* message, LogLevel level) {
    float time = std::chrono::duration<float>(std::chrono::steady_clock::now() - start_).count();
    std::lock_guard<std::mutex> hold(lock_);
    // Receivers run with lock_ held and the mutex is not recursive, so OnLogMessage must not log
    // or change registrations.
    for (auto& entry : receivers_) entry.second->OnLogMessage(sender ? sender : "", message ? message : "", level, time);
  }

  std::mutex lock_;
  std::map<std::string, ILogReceiver*> receivers_;
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace

ILogger* getLogger() {
  static Logger logger;
  return &logger;
}

}  // namespace cAudio
