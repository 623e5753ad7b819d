// Tests of child processes: the lines of both pipes reach their callbacks, a flood on one pipe never
// stalls the other, deletion terminates and reaps the child without waiting, and the rights decide.
#include "base/child_processes.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "objects.h"
#include "rights.h"
#include "service.h"
#include "testsupport/event_machine.h"
#include "testsupport/machine_fixture.h"

namespace {

constexpr int32_t OUTPUT_CALLBACK = ITOO(10);
constexpr int32_t ERROR_CALLBACK = ITOO(20);

struct Line {
  int32_t callback, user;
  std::string text;
};
std::vector<Line> lines;
size_t lineCount = 0;
bool keepLines = true;
bool killOnFirstLine = false;

// Stands for the interpreter: stack [function object user line] for a line callback.
int recordingInterpreter(Mmachine* m) {
  lineCount++;
  if (keepLines) {
    int32_t text = MMget(m, 1);
    lines.push_back({MMget(m, 0), MMget(m, 2), std::string(MMstartstr(m, OTOP(text)), MMsizestr(m, OTOP(text)))});
  }
  if (killOnFirstLine && lineCount == 1) {
    MMpush(m, MMget(m, 3));
    ZELMkillSysCommand(m);
    m->pp++;
  }
  m->pp += 3;
  MMset(m, 0, ITOO(0));
  return 1;
}

// Posted events run on mzelm, so these tests build that machine and poll the event queue themselves.
class ChildProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(setUpEventMachine());
    ZELMregisterSysCommand();
    lines.clear();
    lineCount = 0;
    keepLines = true;
    killOnFirstLine = false;
    MinterpreterHook = recordingInterpreter;
    queue = &ZelmService::GetInstance()->GetEventQueue();
  }
  void TearDown() override {
    OBJdelChn(m, ITOO(1));
    EXPECT_TRUE(pollUntil(queue, [] { return ZelmSysCommand::LiveWorkers() == 0; }));
    queue->poll();
    ZelmService::Kill();
    MinterpreterHook = nullptr;
    MMfreemachine(m);
  }

  // callSysCommand on channel 1; the object stays in global 7.
  int32_t run(const char* command, int32_t output = OUTPUT_CALLBACK, int32_t error = ERROR_CALLBACK,
              int32_t channel = ITOO(1)) {
    MMpush(m, channel);
    if (command) {
      std::string text(command);
      int32_t n = static_cast<int32_t>(text.size());
      int32_t b = MMmalloc(m, (n + 4) / 4 + 1, TYPEBUF);
      MMsetsizestr(m, b, n);
      memcpy(MMstartstr(m, b), text.data(), text.size());
      MMstartstr(m, b)[n] = 0;
      MMpush(m, PTOO(b));
    } else {
      MMpush(m, NIL);
    }
    MMpush(m, output);
    MMpush(m, ITOO(1));
    MMpush(m, error);
    MMpush(m, ITOO(2));
    EXPECT_EQ(ZELMcallSysCommand(m), 0);
    MMsetglobal(m, 7, MMpull(m));
    return MMgetglobal(m, 7);
  }
  bool ended() { return OBJcountT(m, OBJ_SYSCOMMAND_ZELM) == 0; }
  bool waitForEnd() { return pollUntil(queue, [this] { return ended(); }); }
  std::vector<std::string> texts(int32_t callback) {
    std::vector<std::string> out;
    for (const Line& l : lines) {
      if (l.callback == callback) out.push_back(l.text);
    }
    return out;
  }

  Mmachine* m = &mzelm;
  boost::asio::io_context* queue = nullptr;
};

TEST_F(ChildProcessTest, RefusesNilArgumentsAndEmptyCommands) {
  struct Case {
    int32_t channel;
    const char* command;
    std::vector<std::string> messages;
  } cases[] = {
      {NIL, "true", {"\ncallSysCommand error : channel is nil...\n"}},
      {ITOO(1), nullptr, {"\ncallSysCommand error : command is nil...\n"}},
      {NIL, nullptr, {"\ncallSysCommand error : channel is nil...\n", "\ncallSysCommand error : command is nil...\n"}},
      {ITOO(1), "", {"\ncallSysCommand error : command is empty...\n"}},
  };
  for (const Case& c : cases) {
    LogCapture log(16);
    int32_t pp = m->pp;
    EXPECT_EQ(run(c.command, OUTPUT_CALLBACK, ERROR_CALLBACK, c.channel), NIL);
    EXPECT_EQ(m->pp, pp);
    EXPECT_EQ(log.messages(), c.messages);
  }
  EXPECT_TRUE(ended());
  EXPECT_EQ(ZelmSysCommand::LiveWorkers(), 0);
}

TEST_F(ChildProcessTest, AMachineWithoutTheProcessRightIsRefused) {
  uint32_t saved = ZelmRights;
  ZelmRights &= ~X_RIGHT;
  LogCapture log(16);
  EXPECT_EQ(run("echo hello"), NIL);
  ZelmRights = saved;
  EXPECT_EQ(log.messages(), std::vector<std::string>{"\ncallSysCommand error : rm command is forgiven for security...\n"});
  EXPECT_TRUE(ended());
  EXPECT_EQ(ZelmSysCommand::LiveWorkers(), 0);
  // With the right, what the old word filter refused runs like any other command.
  ASSERT_TRUE(ISREF(run("rmdir --version >/dev/null; echo ran")));
  ASSERT_TRUE(waitForEnd());
  EXPECT_EQ(texts(OUTPUT_CALLBACK), std::vector<std::string>{"ran"});
}

TEST_F(ChildProcessTest, EachLineOfEachPipeIsOneCallbackThenTheObjectEnds) {
  int32_t object = run("printf 'one\\ntwo\\nthree\\n'; echo oops >&2");
  ASSERT_TRUE(ISREF(object));
  ASSERT_TRUE(waitForEnd());
  EXPECT_EQ(texts(OUTPUT_CALLBACK), (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(texts(ERROR_CALLBACK), std::vector<std::string>{"oops"});
  for (const Line& l : lines) EXPECT_EQ(l.user, l.callback == OUTPUT_CALLBACK ? ITOO(1) : ITOO(2));
  EXPECT_EQ(MMreadPointer(m, OTOP(MMgetglobal(m, 7))), nullptr);
}

TEST_F(ChildProcessTest, LinesKeepCarriageReturnsEndAtNulAndALastLineCounts) {
  ASSERT_TRUE(ISREF(run("printf 'cr\\r\\n\\nnul\\000cut\\nlast'; printf 'e1\\ne2' >&2")));
  ASSERT_TRUE(waitForEnd());
  EXPECT_EQ(texts(OUTPUT_CALLBACK), (std::vector<std::string>{"cr\r", "", "nul", "last"}));
  EXPECT_EQ(texts(ERROR_CALLBACK), (std::vector<std::string>{"e1", "e2"}));
}

TEST_F(ChildProcessTest, ANilCallbackDiscardsItsLinesOnly) {
  ASSERT_TRUE(ISREF(run("echo out; echo err >&2; echo out2", NIL)));
  ASSERT_TRUE(waitForEnd());
  EXPECT_TRUE(texts(OUTPUT_CALLBACK).empty());
  EXPECT_EQ(texts(ERROR_CALLBACK), std::vector<std::string>{"err"});
}

TEST_F(ChildProcessTest, AnUnknownCommandReportsThroughTheErrorCallback) {
  ASSERT_TRUE(ISREF(run("zelm_no_such_command_here")));
  ASSERT_TRUE(waitForEnd());
  EXPECT_TRUE(texts(OUTPUT_CALLBACK).empty());
  ASSERT_EQ(texts(ERROR_CALLBACK).size(), 1u);
  EXPECT_NE(texts(ERROR_CALLBACK)[0].find("not found"), std::string::npos);
}

TEST_F(ChildProcessTest, AFloodOnStandardErrorDoesNotStallStandardOutput) {
  // 20000 lines are about 110 KB, more than a pipe holds, written before the one output line.
  ASSERT_TRUE(ISREF(run("seq 1 20000 >&2; echo done")));
  ASSERT_TRUE(waitForEnd());
  EXPECT_EQ(texts(OUTPUT_CALLBACK), std::vector<std::string>{"done"});
  std::vector<std::string> errors = texts(ERROR_CALLBACK);
  ASSERT_EQ(errors.size(), 20000u);
  EXPECT_EQ(errors.front(), "1");
  EXPECT_EQ(errors.back(), "20000");
}

TEST_F(ChildProcessTest, AMillionLinesAllArrive) {
  keepLines = false;
  ASSERT_TRUE(ISREF(run("seq 1 1000000")));
  ASSERT_TRUE(pollUntil(queue, [this] { return ended(); }, 240));
  EXPECT_EQ(lineCount, 1000000u);
}

// Deletion returns at once; the worker terminates the command's whole process group and reaps it.
TEST_F(ChildProcessTest, KillTerminatesAndReapsTheChildOnTheWorker) {
  struct Case {
    const char* command;
  } cases[] = {
      {"echo $$; exec sleep 30"},
      {"trap '' TERM; echo $$; while :; do sleep 1; done"},
      {"sleep 30 & echo $!; wait"},
  };
  for (const Case& c : cases) {
    lines.clear();
    ASSERT_TRUE(ISREF(run(c.command)));
    ASSERT_TRUE(pollUntil(queue, [] { return !lines.empty(); })) << c.command;
    pid_t pid = static_cast<pid_t>(std::stol(lines[0].text));
    MMpush(m, MMgetglobal(m, 7));
    EXPECT_EQ(ZELMkillSysCommand(m), 0);
    EXPECT_EQ(MMpull(m), ITOO(0));
    EXPECT_TRUE(ended());
    EXPECT_TRUE(pollUntil(queue, [] { return ZelmSysCommand::LiveWorkers() == 0; })) << c.command;
    // The direct child is reaped by the worker; a grandchild is reaped by whoever adopted it.
    EXPECT_TRUE(pollUntil(queue, [pid] { return kill(pid, 0) != 0 && errno == ESRCH; })) << c.command;
  }
  MMpush(m, MMgetglobal(m, 7));
  EXPECT_EQ(ZELMkillSysCommand(m), 0);
  EXPECT_EQ(MMpull(m), ITOO(0));
  LogCapture log(16);
  MMpush(m, NIL);
  EXPECT_EQ(ZELMkillSysCommand(m), 0);
  EXPECT_EQ(MMpull(m), NIL);
  EXPECT_EQ(log.messages(), std::vector<std::string>{"killSysCommand : object is NIL\n"});
}

TEST_F(ChildProcessTest, ACallbackMayKillItsOwnCommand) {
  killOnFirstLine = true;
  ASSERT_TRUE(ISREF(run("seq 1 100000")));
  EXPECT_TRUE(pollUntil(queue, [] { return lineCount > 0; }));
  EXPECT_TRUE(ended());
  EXPECT_TRUE(pollUntil(queue, [] { return ZelmSysCommand::LiveWorkers() == 0; }));
  queue->poll();
  EXPECT_EQ(lineCount, 1u);
}

TEST_F(ChildProcessTest, TheTypeHasItsThreeConsecutiveEvents) {
  EXPECT_EQ(OBJnbreflexByType(OBJ_SYSCOMMAND_ZELM), 3);
  EXPECT_EQ(OBJ_SYSCOMMAND_ZELM_ERROR_CB, OBJ_SYSCOMMAND_ZELM_CB + 1);
  EXPECT_EQ(OBJ_SYSCOMMAND_ZELM_DESTROY_CB, OBJ_SYSCOMMAND_ZELM_CB + 2);
}

}  // namespace
