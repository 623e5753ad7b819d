// Tests of the timers: the kernel's mt_start/mt_del, the once-per-cycle rule on a running service,
// and the "timer.pkg" natives with their reflex.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "objects.h"
#include "vm/interpreter.h"
#include "service.h"
#include "service_hooks.h"
#include "testsupport/event_machine.h"
#include "testsupport/machine_fixture.h"
#include "timers.h"

namespace {

// A valid callback for tests that look only at creation and deletion.
int noTick(ZelmTimer*, intptr_t) { return 0; }

// Script timers fire on mzelm, so these tests build that machine.
class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(setUpEventMachine());
    ASSERT_EQ(ZELMloadTimer(&mzelm), 0);
  }
  // Timers go first, because their deadlines are bound to the service's queue; each mt_del takes
  // its timer off TimerList, so the loop ends. The hooks and counters are process-wide and would
  // otherwise carry over into the next test.
  void TearDown() override {
    while (!TimerList.empty()) mt_del(TimerList.back());
    ZelmService::Kill();
    zelmVmSteps = {};
    idll = 0;
    mainLoopDll[0] = nullptr;
    MinterpreterHook = Minterpreter;
    MMfreemachine(&mzelm);
  }
  Mmachine* m = &mzelm;
};

TEST_F(TimerTest, StartRefusesNegativePeriodsAndNullCallbacks) {
  EXPECT_EQ(mt_start(-1, 0, noTick), nullptr);
  EXPECT_EQ(mt_start(10, 0, nullptr), nullptr);
  ZelmTimer* t = mt_start(0, 0, noTick);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetInterval(), 1);
  EXPECT_EQ(TimerList.size(), 1u);
  EXPECT_EQ(mt_del(t), 0);
  EXPECT_TRUE(TimerList.empty());
  EXPECT_EQ(mt_del(nullptr), 0);
}

// A running service with a 1 ms timer made on the VM thread: the tick records its cycle.
std::atomic<int> cycles{0};
// A plain vector is enough: the VM thread fills it and the test reads it only after Stop. The
// cycle counter is atomic because the test polls it while the service runs.
std::vector<int> tickCycles;
int selfDeletingCalls = 0;
int countCycle(Mmachine*) { return ++cycles; }
int recordTick(ZelmTimer*, intptr_t) {
  tickCycles.push_back(cycles);
  return 0;
}
// Deletes the timer from inside its own callback. The running handler still holds a reference to
// the EventTimer, sees that its owner is now null and returns without arming another wait.
int deleteOwnTimer(ZelmTimer* owner, intptr_t) {
  selfDeletingCalls++;
  return mt_del(owner);
}
// Installed as the load step, because mt_start changes TimerList, which belongs to the VM thread.
void startTimers() {
  mt_start(1, 0, recordTick);
  mt_start(1, 0, deleteOwnTimer);
}

TEST_F(TimerTest, AOneMillisecondTimerFiresAtMostOncePerCycle) {
  cycles = 0;
  tickCycles.clear();
  selfDeletingCalls = 0;
  zelmVmSteps.load = startTimers;
  idll = 1;
  mainLoopDll[0] = countCycle;
  ZelmService* s = ZelmService::GetInstance();
  s->Start();
  ASSERT_TRUE(waitFor([] { return cycles >= 20; }));
  s->Stop();
  ASSERT_GE(tickCycles.size(), 2u);
  // The throw flag starts raised, so one tick may come before the first counted cycle. With 20
  // cycles the ticks can record 0 to 20, which is 21 values.
  EXPECT_LE(tickCycles.size(), static_cast<size_t>(cycles.load()) + 1);
  // Strictly rising numbers prove the rule: two ticks within one cycle would record the same
  // number twice.
  for (size_t i = 1; i < tickCycles.size(); i++) EXPECT_LT(tickCycles[i - 1], tickCycles[i]) << i;
  EXPECT_EQ(selfDeletingCalls, 1);
  // Only recordTick's timer is left; TearDown deletes it.
  EXPECT_EQ(TimerList.size(), 1u);
}

// Natives, called as the interpreter would: arguments pushed first to last.
int32_t startTimer(Mmachine* m, int32_t channel, int32_t period) {
  MMpush(m, channel);
  MMpush(m, period);
  EXPECT_EQ(TMMMstarttimer(m), 0);
  // The result stays on the stack, so that callers can go on using the timer value from there.
  return MMget(m, 0);
}

int32_t setPeriod(Mmachine* m, int32_t timer, int32_t period) {
  MMpush(m, timer);
  MMpush(m, period);
  EXPECT_EQ(TMMMsettimerperiod(m), 0);
  // The native has pulled the period and put its result in the timer's cell, so this pull brings
  // the stack back to where it was.
  return MMpull(m);
}

TEST_F(TimerTest, StartTimerAnswersNilForBadArguments) {
  struct Case {
    int32_t channel, period;
  } cases[] = {{NIL, ITOO(5)}, {ITOO(1), ITOO(0)}, {ITOO(1), ITOO(-3)}, {ITOO(1), NIL}};
  for (const Case& c : cases) {
    int32_t pp = m->pp;
    EXPECT_EQ(startTimer(m, c.channel, c.period), NIL);
    // Two cells were pushed and one pulled, and the stack grows downwards, so a single result
    // leaves pp one lower.
    EXPECT_EQ(m->pp, pp - 1);
    m->pp = pp;
  }
  // Bad arguments are refused before mt_start, so no native timer was made.
  EXPECT_TRUE(TimerList.empty());
}

TEST_F(TimerTest, TimerNativesMakeRetimeAndDeleteTheObject) {
  startTimer(m, ITOO(3), ITOO(5));
  ASSERT_TRUE(ISREF(MMget(m, 0)));
  ASSERT_EQ(TimerList.size(), 1u);
  ZelmTimer* native = TimerList[0];
  EXPECT_EQ(native->GetInterval(), 5);
  // The object record ties the script value to its channel and to the native timer's address, the
  // handle that ClockCB later looks up.
  int32_t record = OBJfindTM(m, OBJTYPTIMERMM, MMget(m, 0));
  ASSERT_GE(record, 0);
  EXPECT_EQ(MMfetch(m, record, OBJ_CHANNEL), ITOO(3));
  EXPECT_EQ(OBJrecordHandle(m, record), reinterpret_cast<intptr_t>(native));

  struct Case {
    int32_t period;
    int32_t result;
    int interval;
  } cases[] = {{ITOO(0), ITOO(0), 1}, {ITOO(30), ITOO(0), 30}, {ITOO(-1), NIL, 30}, {NIL, NIL, 30}, {ITOO(-2), ITOO(0), 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(setPeriod(m, MMget(m, 0), c.period), c.result) << c.period;
    EXPECT_EQ(native->GetInterval(), c.interval) << c.period;
  }
  EXPECT_EQ(setPeriod(m, NIL, ITOO(4)), NIL);

  // Deletes through a second copy of the value, so that the first stays on the stack to show that
  // the shared block no longer holds a pointer.
  MMpush(m, MMget(m, 0));
  ASSERT_EQ(TMMMdeltimer(m), 0);
  EXPECT_EQ(MMpull(m), ITOO(0));
  EXPECT_TRUE(TimerList.empty());
  EXPECT_LT(OBJfindTM(m, OBJTYPTIMERMM, MMget(m, 0)), 0);
  EXPECT_EQ(MMreadPointer(m, OTOP(MMget(m, 0))), nullptr);
  // A deleted timer's value holds no timer any more.
  EXPECT_EQ(setPeriod(m, MMget(m, 0), ITOO(4)), NIL);
  MMpush(m, NIL);
  ASSERT_EQ(TMMMdeltimer(m), 0);
  EXPECT_EQ(MMpull(m), NIL);
}

TEST_F(TimerTest, CapabilitiesAreOneToTenThousand) {
  ASSERT_EQ(TMMMgettimerscapabilities(m), 0);
  int32_t tuple = MMpull(m);
  ASSERT_TRUE(ISREF(tuple));
  EXPECT_EQ(MMsize(m, OTOP(tuple)), 2);
  EXPECT_EQ(MMfetch(m, OTOP(tuple), 0), ITOO(1));
  EXPECT_EQ(MMfetch(m, OTOP(tuple), 1), ITOO(10000));
  int natives = 0;
  for (const TimerNativeRow& row : TimerNatives) natives += row.native != nullptr;
  // Six rows less the "Timer" type, whose native is null.
  EXPECT_EQ(natives, 5);
  EXPECT_STREQ(TimerNatives[0].name, "Timer");
}

std::vector<std::vector<int32_t>> reflexRuns;
int fakeInterpreter(Mmachine* m) {
  // The callback is called with the timer and the user value.
  reflexRuns.push_back({MMget(m, 0), MMget(m, 2), MMget(m, 1)});
  // Behaves like a call with two arguments: function, user value and timer are three cells, and
  // one result replaces them.
  m->pp += 2;
  MMset(m, 0, ITOO(0));
  return 1;
}

TEST_F(TimerTest, ATickCallsTheReflexOnlyWhenTheCycleRaisedTheFlag) {
  reflexRuns.clear();
  // Replaces the interpreter, so that a tick records its stack instead of running code; TearDown
  // puts Minterpreter back.
  MinterpreterHook = fakeInterpreter;
  startTimer(m, ITOO(3), ITOO(1));
  MMpush(m, MMget(m, 0));
  // Plain integers serve as function and user value, since fakeInterpreter only records them.
  MMpush(m, ITOO(77));
  MMpush(m, ITOO(88));
  ASSERT_EQ(TMMMrfltimer(m), 0);
  EXPECT_EQ(MMpull(m), MMget(m, 0));
  int32_t pp = m->pp;

  // The service is not started here, so the test thread runs the queue itself; poll runs the
  // handlers that are ready and does not wait.
  boost::asio::io_context& queue = ZelmService::GetInstance()->GetTimerQueue();
  ASSERT_TRUE(waitFor([&] {
    // Does the VM cycle's part before each poll. The first tick lowers the flag again, so further
    // deadlines handled in the same poll make no second call.
    for (ZelmTimer* t : TimerList) t->SetThrowEvent(true);
    queue.poll();
    return !reflexRuns.empty();
  }));
  ASSERT_EQ(reflexRuns.size(), 1u);
  std::vector<int32_t> expected = {ITOO(77), MMget(m, 0), ITOO(88)};
  EXPECT_EQ(reflexRuns[0], expected);
  // ClockCB has left the stack at the level it had before the tick.
  EXPECT_EQ(m->pp, pp);
  // Deadlines pass while the flag is down: the timer re-arms without calling.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Several 1 ms deadlines have passed by now, but nothing has raised the flag since the last
  // call.
  queue.poll();
  EXPECT_EQ(reflexRuns.size(), 1u);
}

}  // namespace
