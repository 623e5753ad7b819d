// Tests of the service's threads: the VM cycle, the main-thread queue, window events, posted
// events and stopping. Every wait is bounded, and a watchdog ends a test that hangs.
#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio/post.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include <SDL.h>

#include "objects.h"
#include "record_sizes.h"
#include "service.h"
#include "service_hooks.h"
#include "settings.h"
#include "testsupport/event_machine.h"
#include "testsupport/machine_fixture.h"

namespace {

// Aborts the test program when a test outlives its bound, so that a deadlock fails instead of hanging.
class Watchdog {
 public:
  explicit Watchdog(int seconds) : thread_([this, seconds] {
      std::unique_lock<std::mutex> lock(mutex_);
      // With the predicate, wait_for returns false only if the time runs out while finished_ is
      // still false; a spurious wake-up does not abort.
      if (!done_.wait_for(lock, std::chrono::seconds(seconds), [this] { return finished_; })) {
        fprintf(stderr, "watchdog: test still running after %d s\n", seconds);
        std::abort();
      }
    }) {}
  ~Watchdog() {
    {
      // Setting the flag under the mutex keeps the notification from falling between the waiter's
      // check and its sleep.
      std::lock_guard<std::mutex> lock(mutex_);
      finished_ = true;
    }
    done_.notify_one();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  // Declared last so that the mutex, condition and flag exist before the thread that uses them
  // starts.
  std::thread thread_;
};

std::atomic<std::thread::id> vmThread;
std::atomic<int> cycles{0};
std::atomic<int> deathTests{0};
std::atomic<int> closedThenFreed{0};

// Takes the place of the load step: it builds no machine, and runs on the VM thread before the
// first cycle.
void recordVmThread() { vmThread = std::this_thread::get_id(); }
int countCycle(Mmachine*) { return ++cycles; }
int countDeathTest(int) { return ++deathTests; }
// Each shutdown step appends a decimal digit, 1 for close and 2 for free, so 12 proves both ran
// once and in that order; the reverse order would give 21.
int closeMachine(Mmachine*) {
  closedThenFreed = closedThenFreed * 10 + 1;
  return 0;
}
void* freePlugins(Mmachine*) {
  closedThenFreed = closedThenFreed * 10 + 2;
  return nullptr;
}

void clearHookTables() {
  idll = 0;
  memset(mainLoopDll, 0, sizeof mainLoopDll);
  memset(initWindowDll, 0, sizeof initWindowDll);
  memset(termWindowDll, 0, sizeof termWindowDll);
  memset(windowEventDll, 0, sizeof windowEventDll);
  memset(windowConfigurationDll, 0, sizeof windowConfigurationDll);
}

class ServiceTest : public ::testing::Test {
 protected:
  // Steps and hooks are filled in before any service starts, because the VM thread reads them as
  // soon as it runs. With idll at 1, slot 0 of every table is live, and a test adds a hook by
  // filling that slot.
  void SetUp() override {
    clearHookTables();
    zelmVmSteps = {};
    zelmVmSteps.load = recordVmThread;
    zelmVmSteps.deathTest = countDeathTest;
    zelmVmSteps.closeMachine = closeMachine;
    zelmVmSteps.freePlugins = freePlugins;
    vmThread = std::thread::id();
    cycles = 0;
    deathTests = 0;
    closedThenFreed = 0;
    OBJinit();
    idll = 1;
    mainLoopDll[0] = countCycle;
  }
  void TearDown() override {
    // Kill comes first: the VM thread still calls the close and free steps on its way out, so the
    // tables may be cleared only after it is joined. The next test then gets a new service.
    ZelmService::Kill();
    zelmVmSteps = {};
    clearHookTables();
  }
  // IsUpdated turns true at the end of the first locked cycle, so on return the load step has run
  // and window events reach the hooks. The thread that first calls GetInstance, here the test's,
  // counts as the main thread.
  ZelmService* startService() {
    ZelmService* s = ZelmService::GetInstance();
    s->Start();
    EXPECT_TRUE(waitFor([s] { return s->IsUpdated(); }));
    return s;
  }

  // As a fixture member it lives until after TearDown, so the bound also covers the join inside
  // Kill.
  Watchdog watchdog{60};
};

TEST_F(ServiceTest, TheVmThreadLoadsCyclesAndUnloadsOnStop) {
  LogCapture log;
  ZelmService* s = ZelmService::GetInstance();
  EXPECT_FALSE(s->IsStarted());
  EXPECT_TRUE(s->IsPaused());
  ZELM_DEVELOPER = 1;
  s->Start();
  // Start sets the record sizes before it returns, so developer mode can be switched off again at
  // once.
  ZELM_DEVELOPER = 0;
  EXPECT_TRUE(s->IsStarted());
  EXPECT_TRUE(waitFor([] { return cycles >= 3; }));
  s->Stop();
  EXPECT_FALSE(s->IsStarted());
  EXPECT_NE(vmThread.load(), std::this_thread::get_id());
  EXPECT_NE(vmThread.load(), std::thread::id());
  // Each locked cycle calls deathTest once after the hooks, and Stop joins the thread, so the
  // third counted cycle has finished by now.
  EXPECT_GE(deathTests.load(), 3);
  EXPECT_EQ(closedThenFreed.load(), 12);
  // Start set the developer-mode record sizes before the VM thread ran.
  EXPECT_EQ(SIZEVAR, 8);
  EXPECT_EQ(FRAMESIZE, 8);
  // Brings the normal sizes back for later tests, as ZELM_DEVELOPER is 0 again.
  MMsetRecordSizes();
  EXPECT_EQ(SIZEVAR, 6);
  ASSERT_FALSE(log.messages().empty());
  EXPECT_EQ(log.messages()[0], "Load VM from update!");
  int after = cycles;
  // 40 ms spans more than two cycles of 16.666 ms, so a thread still running would have raised the
  // count.
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  EXPECT_EQ(cycles.load(), after);
}

std::atomic<int> calls{0};
std::atomic<std::thread::id> calledOn;
int answerSeven(Mmachine*) {
  calls++;
  calledOn = std::this_thread::get_id();
  return 7;
}

TEST_F(ServiceTest, CallMainThreadRunsOnTheMainThreadWhileRunning) {
  ZelmService* s = ZelmService::GetInstance();
  calls = 0;
  // A service that was never started counts as stopped, so the call answers 0 without running the
  // function.
  EXPECT_EQ(s->CallMainThread(answerSeven, &mzelm), 0);
  EXPECT_EQ(calls.load(), 0);

  startService();
  // The caller is the main thread itself, so the function runs directly; queuing it would wait for
  // a poll that this same thread has to make.
  EXPECT_EQ(s->CallMainThread(answerSeven, &mzelm), 7);
  EXPECT_EQ(calledOn.load(), std::this_thread::get_id());

  std::atomic<int> result{-1};
  // Static, so that the lambda needs no capture and converts to the plain function pointer of the
  // step.
  static std::atomic<int> wakes{0};
  wakes = 0;
  zelmVmSteps.wakeMainThread = [] { wakes++; };
  // From another thread the call is queued and blocks on its future, until the polling below runs
  // it on this thread.
  std::thread worker([&] { result = s->CallMainThread(answerSeven, &mzelm); });
  EXPECT_TRUE(waitFor([&] {
    s->PollMainThreadService();
    return result != -1;
  }));
  worker.join();
  EXPECT_EQ(result.load(), 7);
  EXPECT_EQ(calledOn.load(), std::this_thread::get_id());
  EXPECT_EQ(wakes.load(), 1);

  // Paused, the caller runs the function itself.
  s->Pause();
  std::thread pausedWorker([&] {
    result = s->CallMainThread(answerSeven, &mzelm);
    EXPECT_EQ(calledOn.load(), std::this_thread::get_id());
  });
  pausedWorker.join();
  EXPECT_EQ(result.load(), 7);
  s->Resume();

  s->Stop();
  calls = 0;
  EXPECT_EQ(s->CallMainThread(answerSeven, &mzelm), 0);
  EXPECT_EQ(calls.load(), 0);
}

std::atomic<bool> hookEntered{false};
std::atomic<int> hookResult{-1};
int callMainThreadOnce(Mmachine* m) {
  // Only the first cycle makes the call; later cycles pass straight through, so hookResult keeps
  // that one answer.
  if (hookEntered.exchange(true)) return 0;
  hookResult = ZelmService::GetInstance()->CallMainThread(answerSeven, m);
  return 0;
}

TEST_F(ServiceTest, StopServesTheMainThreadWorkTheVmThreadWaitsFor) {
  hookEntered = false;
  hookResult = -1;
  calls = 0;
  mainLoopDll[0] = callMainThreadOnce;
  ZelmService* s = ZelmService::GetInstance();
  // startService would not do here: `updated` is set only after the hooks return, and this hook
  // blocks until the main-thread queue is served.
  s->Start();
  ASSERT_TRUE(waitFor([] { return hookEntered.load(); }));
  // Gives the hook time to get from raising its flag to waiting on the queued call, the state in
  // which Stop has to keep serving the queue while it waits for the thread.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  s->Stop();
  // Either the call was served by Stop, or it saw the stop first and answered 0 without running.
  EXPECT_TRUE((hookResult == 7 && calls == 1) || (hookResult == 0 && calls == 0)) << hookResult << " " << calls;
}

std::atomic<int> stopRefusals{0};
int stopFromTheVmThread(Mmachine*) {
  try {
    ZelmService::GetInstance()->Stop();
  } catch (const std::system_error&) {
    stopRefusals++;
  }
  return 0;
}

TEST_F(ServiceTest, TheVmThreadCannotStopItself) {
  stopRefusals = 0;
  mainLoopDll[0] = stopFromTheVmThread;
  ZelmService* s = ZelmService::GetInstance();
  s->Start();
  // A second refusal shows that the first one left the service cycling: Stop throws before it sets
  // `stopped`.
  ASSERT_TRUE(waitFor([] { return stopRefusals >= 2; }));
  EXPECT_TRUE(s->IsStarted());
  s->Stop();
}

TEST_F(ServiceTest, AStopDuringTheUnlockedPollSkipsThatCyclesLockedPart) {
  ZelmService* s = startService();
  std::atomic<int> cyclesAtStop{-1};
  std::thread stopper;
  // Runs on the VM thread at the start of a cycle, before its locked part, so `cycles` cannot
  // change while this handler is active.
  boost::asio::post(s->GetUnlockedQueue(), [&] {
    int before = cycles.load();
    // Stop refuses to run on the VM thread, so a separate thread calls it.
    stopper = std::thread([s] { s->Stop(); });
    // Stored after `stopper` is assigned: the test thread joins `stopper` as soon as it sees a
    // value of 0 or more.
    cyclesAtStop = before;
    // Holds the poll open until the stop is visible, so that Update's next check leaves the loop
    // before runLockedCycle.
    waitFor([s] { return !s->IsStarted(); });
  });
  ASSERT_TRUE(waitFor([&] { return cyclesAtStop >= 0; }));
  stopper.join();
  EXPECT_FALSE(s->IsStarted());
  EXPECT_EQ(cycles.load(), cyclesAtStop.load());
}

std::atomic<void*> eventSeen{nullptr};
std::atomic<int> windowEvents{0};
std::atomic<std::thread::id> windowEventThread;
int recordWindowEvent(Mmachine*, void* event, int, int) {
  eventSeen = event;
  windowEventThread = std::this_thread::get_id();
  windowEvents++;
  return 0;
}
std::atomic<int> inits{0}, terms{0};
std::atomic<intptr_t> configurationCode{0};
int countInit(Mmachine*) { return ++inits; }
int countTerm(Mmachine*) { return ++terms; }
int recordConfiguration(Mmachine*, intptr_t window) {
  configurationCode = window;
  return 0;
}

TEST_F(ServiceTest, WindowEventsReachTheHooksOnlyOnceTheMachineHasCycled) {
  windowEvents = 0;
  windowEventDll[0] = recordWindowEvent;
  ZelmService* s = ZelmService::GetInstance();
  // No cycle has run yet, so the hooks are skipped, but the copy is still deleted.
  s->HandleWindowEvents(new SDL_Event{});
  EXPECT_EQ(windowEvents.load(), 0);

  startService();
  auto* event = new SDL_Event{};
  s->PostWindowEvent(event);
  ASSERT_TRUE(waitFor([] { return windowEvents == 1; }));
  // Compares addresses only, as the copy may already have been deleted after its hooks ran.
  EXPECT_EQ(eventSeen.load(), static_cast<void*>(event));
  EXPECT_EQ(windowEventThread.load(), vmThread.load());
}

// A drop event as the main thread copies it: SDL allocated its text.
SDL_Event* newDropEvent() {
  // The event must come from new and its text from SDL, because the service releases them with
  // delete and SDL_free.
  auto* e = new SDL_Event{};
  e->type = SDL_DROPFILE;
  e->drop.file = SDL_strdup("/tmp/dropped.txt");
  return e;
}
std::atomic<int> droppedPathsRead{0};
int readDroppedPath(Mmachine*, void* event, int, int) {
  if (strcmp(static_cast<SDL_Event*>(event)->drop.file, "/tmp/dropped.txt") == 0) droppedPathsRead++;
  return 0;
}

// The copies belong to the service: each is released once, handled or not (the leak check of the
// sanitizer pass sees any that is not, and a second release).
TEST_F(ServiceTest, EveryEventCopyIsReleasedOnceWhetherItWasHandledOrNot) {
  droppedPathsRead = 0;
  ZelmService* s = ZelmService::GetInstance();
  s->HandleWindowEvents(newDropEvent());
  // This service was never started, so nothing polls the queue; Kill destroys it, and the queued
  // holder releases the copy.
  s->PostWindowEvent(newDropEvent());
  ZelmService::Kill();
  EXPECT_EQ(droppedPathsRead.load(), 0);

  windowEventDll[0] = readDroppedPath;
  s = startService();
  s->PostWindowEvent(newDropEvent());
  ASSERT_TRUE(waitFor([] { return droppedPathsRead == 1; }));
  windowEventDll[0] = nullptr;
  // Either the VM thread handles this copy with no hook in the slot, or Kill releases it with the
  // queue.
  s->PostWindowEvent(newDropEvent());
  s->HandleWindowEvents(newDropEvent());
}

TEST_F(ServiceTest, WindowOperationsRunTheirHooksUnderTheLock) {
  inits = terms = configurationCode = 0;
  windowEvents = 0;
  initWindowDll[0] = countInit;
  termWindowDll[0] = countTerm;
  windowConfigurationDll[0] = recordConfiguration;
  windowEventDll[0] = recordWindowEvent;
  ZelmService* s = startService();
  // Does nothing, because initWindows calls its hooks only while `updated` is false; termWindows
  // below clears it, and the second call then counts.
  s->initWindows();
  EXPECT_EQ(inits.load(), 0);
  // PauseNow takes the machine's lock, so a cycle that holds it finishes before the flag is set.
  s->PauseNow();
  EXPECT_TRUE(s->IsPaused());
  // Paused, the cycle leaves the window-event queue to SyncUpdate, which runs it on its caller.
  s->PostWindowEvent(new SDL_Event{});
  s->SyncUpdate();
  EXPECT_EQ(windowEvents.load(), 1);
  EXPECT_EQ(windowEventThread.load(), std::this_thread::get_id());
  s->termWindows();
  EXPECT_EQ(terms.load(), 1);
  EXPECT_FALSE(s->IsUpdated());
  s->initWindows();
  EXPECT_EQ(inits.load(), 1);
  // Wider than 32 bits, so a hook path that cut the value to an int would fail the comparison.
  const intptr_t window = static_cast<intptr_t>(0x7f0012345678LL);
  s->HandleConfigurationChange(window);
  EXPECT_EQ(configurationCode.load(), window);
  s->Resume();
  EXPECT_TRUE(waitFor([s] { return s->IsUpdated(); }));
}

std::atomic<intptr_t> eventA{0}, eventB{0};
std::atomic<std::thread::id> eventThread;
std::atomic<int> firstGetterRuns{0}, secondGetterRuns{0};
int recordEvent(Mmachine*, intptr_t a, intptr_t b) {
  eventThread = std::this_thread::get_id();
  // eventA is stored last because the test waits for it to become non-zero; the thread and eventB
  // are then already in place.
  eventB = b;
  eventA = a;
  return 0;
}
int firstGetter(Mmachine*, intptr_t, intptr_t) { return ++firstGetterRuns; }
int secondGetter(Mmachine*, intptr_t, intptr_t) { return ++secondGetterRuns; }

TEST_F(ServiceTest, AnEventPostedFromAnotherThreadRunsOnTheVmThread) {
  eventA = eventB = 0;
  int event = OBJgetUserEvent();
  ASSERT_EQ(OBJdefEvent(event, recordEvent), 0);
  startService();
  // Needs 41 bits, and its negation goes in the second argument, so both width and sign must
  // survive the queue.
  const intptr_t wide = static_cast<intptr_t>(0x123456789abLL);
  std::thread worker([&] { OBJpostEvent(event, wide, -wide); });
  worker.join();
  ASSERT_TRUE(waitFor([] { return eventA != 0; }));
  EXPECT_EQ(eventA.load(), wide);
  EXPECT_EQ(eventB.load(), -wide);
  EXPECT_EQ(eventThread.load(), vmThread.load());
}

// Guards handledRounds, which the VM thread raises and the worker and test threads read.
std::mutex roundMutex;
std::condition_variable roundHandled;
int handledRounds = 0;
int countRound(Mmachine*, intptr_t, intptr_t) {
  std::lock_guard<std::mutex> hold(roundMutex);
  handledRounds++;
  roundHandled.notify_all();
  return 0;
}
int roundsHandled() {
  std::lock_guard<std::mutex> hold(roundMutex);
  return handledRounds;
}

TEST_F(ServiceTest, AWorkerWaitingOnEachEventIsNotHeldToOneEventPerCycle) {
  // Like a download streamed to a script: the worker posts the next record only once the VM thread
  // has handled the last. Those events run between cycles; the cycles themselves (and with them
  // the hooks and timers) keep their own pace.
  int event = OBJgetUserEvent();
  ASSERT_EQ(OBJdefEvent(event, countRound), 0);
  handledRounds = 0;
  startService();
  constexpr int ROUNDS = 100;
  int before = cycles;
  std::thread worker([event] {
    for (int i = 1; i <= ROUNDS; i++) {
      OBJpostEvent(event, 0, 0);
      std::unique_lock<std::mutex> hold(roundMutex);
      // If a round is not handled within five seconds the worker gives up, and the count below
      // fails rather than the test hanging.
      if (!roundHandled.wait_for(hold, std::chrono::seconds(5), [i] { return handledRounds >= i; })) return;
    }
  });
  worker.join();
  EXPECT_EQ(roundsHandled(), ROUNDS);
  // At one event per cycle, 100 rounds would take about 100 cycles; fewer than 50 shows that most
  // were handled between cycles.
  EXPECT_LT(cycles - before, ROUNDS / 2);
}

TEST_F(ServiceTest, AnEventPostedWhilePausedWaitsForTheResume) {
  int event = OBJgetUserEvent();
  ASSERT_EQ(OBJdefEvent(event, countRound), 0);
  handledRounds = 0;
  ZelmService* s = startService();
  s->PauseNow();
  // The unlocked queue runs while paused, at the start of each cycle. After its first pass the
  // cycle in progress has seen the pause; after two more the VM thread has been through the wait
  // that the event ended early.
  static std::atomic<int> passes;
  passes = 0;
  for (int pass = 1; pass <= 3; pass++) {
    boost::asio::post(s->GetUnlockedQueue(), [] { passes++; });
    ASSERT_TRUE(waitFor([pass] { return passes == pass; }));
    // Posted only after the first pass, and followed by two more, so that the paused thread has
    // had its chance to run the event wrongly.
    if (pass == 1) OBJpostEvent(event, 0, 0);
  }
  EXPECT_EQ(roundsHandled(), 0);
  s->Resume();
  // The event stayed in its queue through the pause, and a cycle's own poll can run it once the
  // service resumes.
  EXPECT_TRUE(waitFor([] { return roundsHandled() == 1; }));
}

TEST_F(ServiceTest, OnlyTheFirstBindingOfAnEventIsQueued) {
  // Other tests take event numbers too, so these exact values rely on OBJinit in SetUp starting
  // the numbering over.
  EXPECT_EQ(OBJgetUserEvent(), 22);
  EXPECT_EQ(OBJgetUserEvent(), 23);
  EXPECT_EQ(OBJgetUserEvent(), 24);
  firstGetterRuns = secondGetterRuns = 0;
  ASSERT_EQ(OBJdefEvent(30, firstGetter), 0);
  // A second binding is accepted but not run, even when the first one is null, as for event 31;
  // event 32 has no binding at all.
  ASSERT_EQ(OBJdefEvent(30, secondGetter), 0);
  ASSERT_EQ(OBJdefEvent(31, nullptr), 0);
  ASSERT_EQ(OBJdefEvent(31, secondGetter), 0);
  ZelmService* s = ZelmService::GetInstance();
  OBJpostEvent(30, 0, 0);
  OBJpostEvent(31, 0, 0);
  OBJpostEvent(32, 0, 0);
  // The service is not started, so this thread runs the queued events itself.
  s->GetEventQueue().poll();
  EXPECT_EQ(firstGetterRuns.load(), 1);
  EXPECT_EQ(secondGetterRuns.load(), 0);
  // With no cycles running, the one death test comes from the event queue: three posts led to a
  // single handled event.
  EXPECT_EQ(deathTests.load(), 1);
  // Starts at 4 because the four bindings above, repeats included, each took an entry; the loop
  // fills the rest, and one more is refused with -1.
  for (int i = 4; i < OBJ_MAX_EVENTS; i++) ASSERT_EQ(OBJdefEvent(100 + i, firstGetter), 0);
  EXPECT_EQ(OBJdefEvent(99, firstGetter), -1);
}

}  // namespace
