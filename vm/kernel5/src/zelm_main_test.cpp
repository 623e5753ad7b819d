// Tests of the program entry: a whole run of ZELMMain with a stand-in boot that quits, the ending
// of the machine, CloseMachine on a machine without network, StartHTTP and the platform hooks.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <string>

#include "log.h"
#include "service_hooks.h"
#include "testsupport/machine_fixture.h"
#include "zelm_main.h"

namespace {

FILE* runLog = nullptr;

// Runs on the VM thread: from here on the run's lines go to the test's file, then the window
// system's quit event ends the main-thread loop.
void quittingLoad() {
  flog = runLog;
  flaglog = 1;
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
}

std::string contents(FILE* f) {
  fflush(f);
  rewind(f);
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  return text;
}

TEST(ZelmMainTest, AQuitEventEndsTheRunWithItsLinesAndStatusZero) {
  runLog = tmpfile();
  ASSERT_NE(runLog, nullptr);
  FILE* savedLog = flog;
  int savedFlag = flaglog;
  zelmVmSteps = {};
  zelmVmSteps.load = quittingLoad;
  zelmVmSteps.closeMachine = [](Mmachine*) { return 0; };
  zelmVmSteps.freePlugins = [](Mmachine*) -> void* { return nullptr; };
  zelmVmSteps.deathTest = [](int) { return 0; };
  EXPECT_EQ(ZELMMain(), 0);
  std::string text = contents(runLog);
  size_t kill = text.find(" : Zelm VM Kill.\n");
  size_t closed = text.find(" : Zelm VM closed\n");
  EXPECT_NE(kill, std::string::npos) << text;
  EXPECT_NE(closed, std::string::npos) << text;
  EXPECT_LT(kill, closed);
  EXPECT_EQ(ZelmInitialized, 0);
  zelmVmSteps = {};
  flog = savedLog;
  flaglog = savedFlag;
  fclose(runLog);
}

TEST(ZelmMainTest, EndingTheMachineTwiceLogsOnce) {
  ZelmQuit = 0;
  LogCapture log;
  EXPECT_EQ(EndZelmMachine(3), 0);
  EXPECT_EQ(EndZelmMachine(4), 0);
  EXPECT_EQ(log.messages(), std::vector<std::string>{"EndZelmMachine 3\n"});
  EXPECT_EQ(ZelmQuit.load(), 1);
  ZelmQuit = 0;
}

TEST(ZelmMainTest, ClosingAMachineWithoutNetworkLogsItsTwoLines) {
  Mmachine m{};
  ASSERT_EQ(MMinimachine(&m, 0x4000), 0);
  for (int i = 0; i < 10; i++) MMpush(&m, NIL);
  m.globalsBase = m.pp;
  LogCapture log;
  EXPECT_EQ(CloseMachine(&m), 0);
  EXPECT_EQ(log.messages(), (std::vector<std::string>{"closemachine\n", "delete servers\n"}));
  MMfreemachine(&m);
}

TEST(ZelmMainTest, StartHttpRefusesAMissingUrlAndTheHooksDoNothing) {
  LogCapture log;
  char empty[] = "";
  EXPECT_EQ(StartHTTP(nullptr, 0), 0);
  EXPECT_EQ(StartHTTP(empty, 0), 0);
  EXPECT_EQ(StartVbq("a", "b", "c"), 0);
  EXPECT_EQ(StartExe("a", "b"), 0);
  EXPECT_EQ(RefreshExe(), 0);
  EXPECT_EQ(AddExe("a", "b"), 0);
  EXPECT_EQ(DelExe("a", "b"), 0);
  EXPECT_EQ(ZelmShowConsole(), 0);
  EXPECT_EQ(ZelmHideConsole(), 0);
  QuotaThreadingInit();
  EXPECT_EQ(log.messages(),
            (std::vector<std::string>{"StartHTTP error: URL is null.", "StartHTTP error: URL is empty.",
                                      "Not implemented", "Not implemented", "Not implemented",
                                      "Not implemented", "Not implemented"}));
}

}  // namespace
