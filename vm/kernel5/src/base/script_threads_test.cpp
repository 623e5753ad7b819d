// Tests of script threads: the ticks reach the callback on the polling thread, a busy VM thread
// finds at most one tick waiting, and no callback runs once the thread is stopped.
#include "base/script_threads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "objects.h"
#include "service.h"
#include "testsupport/event_machine.h"
#include "testsupport/machine_fixture.h"

namespace {

struct Call {
  int32_t object, user;
};
std::vector<Call> calls;
// Set by a test to stop the thread from inside its own callback.
bool stopFromCallback = false;

// Stands for the interpreter: stack [function object user] for a tick callback.
int recordingInterpreter(Mmachine* m) {
  calls.push_back({MMget(m, 2), MMget(m, 1)});
  if (stopFromCallback) {
    MMpush(m, MMget(m, 2));
    ZELMstopThread(m);
    m->pp++;
  }
  m->pp += 2;
  MMset(m, 0, ITOO(0));
  return 1;
}

// Posted events run on mzelm, so these tests build that machine and poll the event queue themselves.
class ScriptThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(setUpEventMachine());
    ZELMregisterThread();
    calls.clear();
    stopFromCallback = false;
    MinterpreterHook = recordingInterpreter;
    queue = &ZelmService::GetInstance()->GetEventQueue();
  }
  void TearDown() override {
    OBJdelChn(m, ITOO(1));
    queue->poll();
    ZelmService::Kill();
    MinterpreterHook = nullptr;
    MMfreemachine(m);
  }

  // startThread on channel 1 with a callback and a user value; the object stays in global 7.
  int32_t start(int32_t channel = ITOO(1), int32_t callback = ITOO(5), int32_t user = ITOO(77)) {
    MMpush(m, channel);
    MMpush(m, callback);
    MMpush(m, user);
    EXPECT_EQ(ZELMstartThread(m), 0);
    MMsetglobal(m, 7, MMpull(m));
    return MMgetglobal(m, 7);
  }
  int32_t stop(int32_t object) {
    MMpush(m, object);
    EXPECT_EQ(ZELMstopThread(m), 0);
    return MMpull(m);
  }
  // Polls the event queue until `n` callbacks have run, for at most five seconds.
  bool waitForCalls(size_t n) {
    return pollUntil(queue, [n] { return calls.size() >= n; }, 5);
  }

  Mmachine* m = &mzelm;
  boost::asio::io_context* queue = nullptr;
};

TEST_F(ScriptThreadTest, StartRefusesANilChannelOrCallback) {
  struct Case {
    int32_t channel, callback;
    std::vector<std::string> messages;
  } cases[] = {
      {NIL, ITOO(5), {"\nstartThread error : channel is nil...\n"}},
      {ITOO(1), NIL, {"\nstartThread error : callback is nil...\n"}},
      {NIL, NIL, {"\nstartThread error : channel is nil...\n", "\nstartThread error : callback is nil...\n"}},
  };
  for (const Case& c : cases) {
    LogCapture log(16);
    int32_t pp = m->pp;
    EXPECT_EQ(start(c.channel, c.callback), NIL);
    EXPECT_EQ(m->pp, pp);
    EXPECT_EQ(log.messages(), c.messages);
  }
  EXPECT_EQ(OBJcountT(m, OBJ_THREAD_ZELM), 0);
}

TEST_F(ScriptThreadTest, TicksCallTheCallbackWithTheObjectAndUserValue) {
  int32_t object = start();
  ASSERT_TRUE(ISREF(object));
  int32_t pp = m->pp;
  ASSERT_TRUE(waitForCalls(3));
  EXPECT_EQ(m->pp, pp);
  for (const Call& c : calls) {
    EXPECT_EQ(c.object, MMgetglobal(m, 7));
    EXPECT_EQ(c.user, ITOO(77));
  }
}

TEST_F(ScriptThreadTest, ABusyVmThreadFindsAtMostOneTickWaiting) {
  ASSERT_TRUE(ISREF(start()));
  ASSERT_TRUE(waitForCalls(1));
  calls.clear();
  // Many tick periods pass without a poll; the worker posts no more than the one not yet taken.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  queue->poll();
  EXPECT_LE(calls.size(), 1u);
  ASSERT_TRUE(waitForCalls(2));
}

TEST_F(ScriptThreadTest, NoCallbackRunsAfterStopReturns) {
  ASSERT_TRUE(ISREF(start()));
  ASSERT_TRUE(waitForCalls(1));
  // Let a tick be posted and not taken, then stop.
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  EXPECT_EQ(stop(MMgetglobal(m, 7)), ITOO(0));
  EXPECT_EQ(OBJcountT(m, OBJ_THREAD_ZELM), 0);
  EXPECT_EQ(MMreadPointer(m, OTOP(MMgetglobal(m, 7))), nullptr);
  size_t before = calls.size();
  queue->poll();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // The worker is gone: nothing more was posted.
  EXPECT_EQ(queue->poll(), 0u);
  EXPECT_EQ(calls.size(), before);
  // A second stop finds no object and still answers 0.
  EXPECT_EQ(stop(MMgetglobal(m, 7)), ITOO(0));
  LogCapture log(16);
  EXPECT_EQ(stop(NIL), NIL);
  EXPECT_EQ(log.messages(), std::vector<std::string>{"stopThread : object is NIL\n"});
}

TEST_F(ScriptThreadTest, ACallbackMayStopItsOwnThread) {
  stopFromCallback = true;
  ASSERT_TRUE(ISREF(start()));
  ASSERT_TRUE(waitForCalls(1));
  EXPECT_EQ(OBJcountT(m, OBJ_THREAD_ZELM), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  queue->poll();
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(ScriptThreadTest, ClosingTheChannelStopsItsThreads) {
  ASSERT_TRUE(ISREF(start()));
  ASSERT_TRUE(ISREF(start(ITOO(2))));
  OBJdelChn(m, ITOO(2));
  EXPECT_EQ(OBJcountT(m, OBJ_THREAD_ZELM), 1);
  EXPECT_EQ(MMreadPointer(m, OTOP(MMgetglobal(m, 7))), nullptr);
}

}  // namespace
