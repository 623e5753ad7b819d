// Script timers: the "OBJTYPTIMERMM" object type whose single reflex is the tick callback, and the
// natives of "timer.pkg" that create, rewire, retime and delete them.
#include "log.h"
#include "machine.h"
#include "objects.h"
#include "packages.h"
#include "timers.h"

// Holds -1 until ZELMloadTimer registers the type; ClockCB and the natives read it at each call.
int OBJTYPTIMERMM = -1;

namespace {

// TMMMrfltimer stores the script's function in this slot and ClockCB runs it from there, so both
// must use the same number.
constexpr int TIMER_TICK_SLOT = 0;
constexpr int32_t SMALLEST_PERIOD_MS = 1;
constexpr int32_t LARGEST_PERIOD_MS = 10000;

// The native timer held by a Timer value, or null (NIL, or a timer already deleted).
ZelmTimer* timerOf(const Mmachine* m, int32_t value) {
  // NIL is no reference and must be sifted out before OTOP turns the value into a block index.
  if (!ISREF(value)) return nullptr;
  return static_cast<ZelmTimer*>(MMreadPointer(m, OTOP(value)));
}

}  // namespace

// The arity of each row must match what its native takes off the stack: _settimerperiod has 2,
// pulls the period and overwrites the timer with its result. The "Timer" row declares a type, so
// it has no native.
const TimerNativeRow TimerNatives[TIMER_NATIVE_COUNT] = {
    {"Timer", -3, nullptr, nullptr},
    {"_starttimer", 2, "fun [Chn I] Timer", TMMMstarttimer},
    {"_rfltimer", 3, "fun [Timer fun [Timer u0] u1 u0] Timer", TMMMrfltimer},
    {"_deltimer", 1, "fun [Timer] I", TMMMdeltimer},
    {"_gettimerscapabilities", 0, "fun [] [I I]", TMMMgettimerscapabilities},
    {"_settimerperiod", 2, "fun [Timer I] I", TMMMsettimerperiod},
};

// The timer's address is the handle that TMMMstarttimer gave to OBJcreate, which is how the object
// layer finds the script object for this tick.
int ClockCB(ZelmTimer* owner, intptr_t) {
  Mmachine* m = &mzelm;
  // The stack grows towards lower indexes, so a pp below this value after the reflex means that
  // cells were left behind.
  int32_t pp = m->pp;
  if (OBJbeginreflex(m, OBJTYPTIMERMM, reinterpret_cast<intptr_t>(owner), TIMER_TICK_SLOT) == 0) {
    OBJcallreflex(m, 0);
  }
  // A failed tick leaves nothing behind on the stack.
  if (m->pp < pp) m->pp = pp;
  return 0;
}

// Destroy callback of the object type, reached through OBJdelTM. Taking the pointer out of the
// value makes a later timerOf give null instead of a deleted timer.
int TMMMdeltimer2(Mmachine* m, intptr_t, int32_t value) {
  if (ZelmTimer* timer = static_cast<ZelmTimer*>(MMtakePointer(m, value))) mt_del(timer);
  return 0;
}

int TMMMstarttimer(Mmachine* m) {
  // The period is on top with the channel beneath it. Once the period is pulled, the channel's
  // cell is the one that receives NIL on refusal.
  int32_t period = MMpull(m);
  if (MMget(m, 0) == NIL || period == NIL || OTOI(period) <= 0) {
    MMset(m, 0, NIL);
    return 0;
  }
  // Not null here, since the period is at least 1 and ClockCB is given. Until OBJcreate succeeds
  // no script object owns the timer, so each failure below has to delete it.
  ZelmTimer* timer = mt_start(OTOI(period), 0, ClockCB);
  int32_t block = MMstorePointer(m, timer);
  if (block < 0) {
    mt_del(timer);
    MMset(m, 0, NIL);
    return 0;
  }
  if (MMpush(m, PTOO(block))) {
    mt_del(timer);
    m->pp++;
    MMset(m, 0, NIL);
    return 0;
  }
  int k = OBJcreate(m, OBJTYPTIMERMM, reinterpret_cast<intptr_t>(timer), -1, 0);
  if (k) mt_del(timer);
  return k;
}

int TMMMrfltimer(Mmachine* m) { return OBJaddreflex(m, OBJTYPTIMERMM, TIMER_TICK_SLOT); }

// A NIL timer stays on the stack as the answer; otherwise the cell becomes 0 after OBJdelTM has
// led to TMMMdeltimer2.
int TMMMdeltimer(Mmachine* m) {
  int32_t timer = MMget(m, 0);
  if (timer == NIL) return 0;
  OBJdelTM(m, OBJTYPTIMERMM, timer);
  MMset(m, 0, ITOO(0));
  return 0;
}

int TMMMgettimerscapabilities(Mmachine* m) {
  int32_t tuple = MMmalloc(m, 2, TYPETAB);
  if (tuple < 0) return -1;
  MMstore(m, tuple, 0, ITOO(SMALLEST_PERIOD_MS));
  MMstore(m, tuple, 1, ITOO(LARGEST_PERIOD_MS));
  return MMpush(m, PTOO(tuple));
}

int TMMMsettimerperiod(Mmachine* m) {
  int32_t period = MMpull(m);
  int32_t value = MMget(m, 0);
  ZelmTimer* timer = timerOf(m, value);
  // A NIL period decodes to -1 and is refused by the same test. Other values below 1 pass and
  // SetInterval raises them: 0 and -2 both give 1 ms.
  if (value == NIL || OTOI(period) == -1 || !timer) {
    MMset(m, 0, NIL);
    return 0;
  }
  timer->SetInterval(OTOI(period));
  MMset(m, 0, ITOO(0));
  return 0;
}

int ZELMloadTimer(Mmachine* m) {
  // Registered before the package is declared, so that the natives have a valid type number when
  // scripts can call them.
  OBJTYPTIMERMM = OBJregister(1, 0, TMMMdeltimer2, "OBJTYPTIMERMM");
  if (OBJTYPTIMERMM < 0) return -1;
  NativeDefinition rows[TIMER_NATIVE_COUNT];
  for (int i = 0; i < TIMER_NATIVE_COUNT; i++) {
    const TimerNativeRow& row = TimerNatives[i];
    rows[i] = {row.name, row.kind, row.type, NATIVE_FUNCTION(row.native)};
  }
  return PKhardpak2(m, "timer.pkg", TIMER_NATIVE_COUNT, rows);
}

int ZELMendTimer(Mmachine*) { return 0; }
