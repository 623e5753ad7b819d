// The native timers: each re-arms itself from its previous expiry on the service's timer queue and
// calls its callback at most once per VM cycle, when the cycle has raised its throw flag.
#include "timers.h"

#include <algorithm>
#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "service.h"

std::vector<ZelmTimer*> TimerList;

EventTimer::EventTimer(boost::asio::io_context& queue, ZelmTimer* owner, intptr_t user, ZelmTimerCallback callback)
    : callback(callback), deadline(queue), owner(owner), user(user) {}

void EventTimer::waitForExpiry() {
  deadline.async_wait([self = shared_from_this()](const boost::system::error_code& status) { self->EventHandler(status); });
}

void EventTimer::Start() {
  count = 0;
  starts++;
  // Setting the expiry cancels any wait still pending.
  deadline.expires_at(boost::posix_time::microsec_clock::universal_time() + boost::posix_time::milliseconds(interval));
  waitForExpiry();
}

void EventTimer::SetInterval(int ms) {
  if (count >= 0) {
    deadline.cancel();
    count = -1;
  }
  interval = ms < 1 ? 1 : ms;
  Start();
}

void EventTimer::Detach() {
  if (count >= 0) {
    deadline.cancel();
    count = -1;
  }
  repeatCount = 0;
  owner = nullptr;
}

void EventTimer::EventHandler(const boost::system::error_code& status) {
  if (!owner || status) return;
  if (owner->GetThrowEvent()) {
    if (count < 0) return;
    owner->SetThrowEvent(false);
    uint32_t startsBefore = starts;
    if (callback) callback(owner, user);
    // The callback deleted its timer, or restarted it with a wait of its own.
    if (!owner || starts != startsBefore) return;
  }
  if (repeatCount == -1) {
    count = 0;
  } else if (++count >= repeatCount) {
    deadline.cancel();
    count = -1;
    return;
  }
  // From the previous expiry, so that a late tick does not shift the later deadlines.
  deadline.expires_at(deadline.expires_at() + boost::posix_time::milliseconds(interval));
  waitForExpiry();
}

ZelmTimer::ZelmTimer(boost::asio::io_context& queue, intptr_t user, ZelmTimerCallback callback)
    : eventTimer(std::make_shared<EventTimer>(queue, this, user, callback)) {
  TimerList.push_back(this);
}

ZelmTimer::~ZelmTimer() {
  TimerList.erase(std::remove(TimerList.begin(), TimerList.end(), this), TimerList.end());
  eventTimer->Detach();
}

ZelmTimer* mt_start(int periodMs, intptr_t user, ZelmTimerCallback callback) {
  if (periodMs < 0 || !callback) return nullptr;
  auto* timer = new ZelmTimer(ZelmService::GetInstance()->GetTimerQueue(), user, callback);
  timer->SetInterval(periodMs == 0 ? 1 : periodMs);
  return timer;
}

int mt_del(ZelmTimer* timer) {
  delete timer;
  return 0;
}
