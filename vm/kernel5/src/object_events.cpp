// Posted events: event numbers bound to getters, and the posting that carries a call from any
// thread to the VM thread through the service's event queue.
#include <boost/asio/post.hpp>

#include "machine.h"
#include "objects_internal.h"
#include "service.h"
#include "service_hooks.h"

int msghook[OBJ_MAX_EVENTS];
ObjEventGetter cbhook[OBJ_MAX_EVENTS];
std::atomic<int> nbhook{0};

namespace {
std::atomic<int> lastUserEvent{OBJ_FIRST_USER_EVENT - 1};
}

void OBJresetEvents() {
  nbhook.store(0);
  lastUserEvent.store(OBJ_FIRST_USER_EVENT - 1);
}

int OBJdefEvent(int event, ObjEventGetter getter) {
  int n = nbhook.load(std::memory_order_relaxed);
  if (n >= OBJ_MAX_EVENTS) return -1;
  msghook[n] = event;
  cbhook[n] = getter;
  nbhook.store(n + 1, std::memory_order_release);
  return 0;
}

int OBJgetUserEvent() { return ++lastUserEvent; }

int OBJpostEvent(int event, intptr_t a, intptr_t b) {
  int n = nbhook.load(std::memory_order_acquire);
  for (int i = 0; i < n; i++) {
    if (msghook[i] != event) continue;
    ObjEventGetter getter = cbhook[i];
    if (!getter) return 0;
    ZelmService* service = ZelmService::GetInstance();
    boost::asio::post(service->GetEventQueue(), [getter, a, b] { OBJevent(getter, a, b); });
    service->WakeForEvents();
    return 0;
  }
  return 0;
}

int OBJevent(ObjEventGetter getter, intptr_t a, intptr_t b) {
  Mmachine* m = &mzelm;
  int32_t pp = m->pp;
  int32_t errorBefore = m->error;
  int k = getter(m, a, b);
  if (k < 0) {
    // A failed handler ends only its own call: what it left on the stack goes with it.
    OBJkeepMachineError(m, errorBefore);
    if (m->pp < pp) m->pp = pp;
  }
  if (zelmVmSteps.deathTest) zelmVmSteps.deathTest(0);
  return k;
}
