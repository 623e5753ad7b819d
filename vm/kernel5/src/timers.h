// Periodic timers on the service's timer queue: the native timer objects, the list the VM cycle
// walks to raise their throw flags, the kernel's mt_start/mt_del, and the "timer.pkg" natives.
#pragma once

#include <boost/asio/deadline_timer.hpp>
#include <boost/asio/io_context.hpp>
#include <cstdint>
#include <memory>
#include <vector>

struct Mmachine;
class ZelmTimer;

// User values are pointer-sized, so that kernel code and plugins may pass their own data.
using ZelmTimerCallback = int (*)(ZelmTimer* owner, intptr_t user);

// The timer proper. Each pending wait holds a reference to it, so that a tick already queued finds
// it alive after its ZelmTimer is gone.
class EventTimer : public std::enable_shared_from_this<EventTimer> {
 public:
  EventTimer(boost::asio::io_context& queue, ZelmTimer* owner, intptr_t user, ZelmTimerCallback callback);
  void Start();
  // Restarts the timer: the first tick comes one interval (at least 1 ms) from now.
  void SetInterval(int ms);
  int GetInterval() const { return interval; }
  // Stops the timer for good and forgets its owner (the ZelmTimer's destruction).
  void Detach();

 private:
  void EventHandler(const boost::system::error_code& status);
  void waitForExpiry();

  int32_t interval = 1000;
  int32_t repeatCount = -1;
  int32_t count = -1;
  ZelmTimerCallback callback;
  boost::asio::deadline_timer deadline;
  ZelmTimer* owner;
  intptr_t user;
  uint32_t starts = 0;  // tells a tick that its callback restarted the timer
};

class ZelmTimer {
 public:
  ZelmTimer(boost::asio::io_context& queue, intptr_t user, ZelmTimerCallback callback);
  ~ZelmTimer();
  ZelmTimer(const ZelmTimer&) = delete;
  ZelmTimer& operator=(const ZelmTimer&) = delete;

  void SetThrowEvent(bool value) { throwFlag = value; }
  bool GetThrowEvent() const { return throwFlag; }
  void SetInterval(int ms) { eventTimer->SetInterval(ms); }
  int GetInterval() const { return eventTimer->GetInterval(); }

 private:
  bool throwFlag = true;
  std::shared_ptr<EventTimer> eventTimer;
};

// The live timers, in creation order; VM thread only.
extern std::vector<ZelmTimer*> TimerList;

// VM thread only. Null for a negative period or a null callback; a period of 0 gives 1 ms.
ZelmTimer* mt_start(int periodMs, intptr_t user, ZelmTimerCallback callback);
int mt_del(ZelmTimer* timer);

// Script timers: the object type, its destroy callback, the reflex caller and the natives.
extern int OBJTYPTIMERMM;
int ZELMloadTimer(Mmachine* m);
int ZELMendTimer(Mmachine* m);
int ClockCB(ZelmTimer* owner, intptr_t user);
int TMMMdeltimer2(Mmachine* m, intptr_t handle, int32_t value);
int TMMMstarttimer(Mmachine* m);
int TMMMrfltimer(Mmachine* m);
int TMMMdeltimer(Mmachine* m);
int TMMMgettimerscapabilities(Mmachine* m);
int TMMMsettimerperiod(Mmachine* m);

// The rows of "timer.pkg": name, kind (arity, or -3 for a type), type text, native.
struct TimerNativeRow {
  const char* name;
  int kind;
  const char* type;
  int (*native)(Mmachine* m);
};
constexpr int TIMER_NATIVE_COUNT = 6;
extern const TimerNativeRow TimerNatives[TIMER_NATIVE_COUNT];
