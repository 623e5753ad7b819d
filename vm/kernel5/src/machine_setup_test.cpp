// Tests of machine set-up: the boot script, the machine globals and system packages that SCinit
// leaves, the death test, and the "Debug" natives.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "debug_package.h"
#include "environments.h"
#include "machine_setup.h"
#include "plugin_loader.h"
#include "testsupport/machine_fixture.h"
#include "zelm_main.h"

namespace {

TEST(BootScriptTest, LoadsTheFiveSupervisorPackagesThenCallsMainWithThePortInHex) {
  char script[1024];
  int n = SCbootScript(script, sizeof script, 1200);
  const std::string expected =
      "_load \"locked/lib/stdlib.pkg\"\n"
      "_load \"locked/lib/loc.pkg\"\n"
      "_load \"locked/lib/treeedit.pkg\"\n"
      "_load \"locked/lib/textedit.pkg\"\n"
      "_load \"locked/master.pkg\"\n"
      "main 4b0\n";
  EXPECT_EQ(std::string(script), expected);
  EXPECT_EQ(n, static_cast<int>(expected.size()));
  // The limit equal to the text's length is one byte short, because snprintf also needs its
  // terminating zero. The six lines fit up to the last one, where 9 characters meet 9 remaining
  // bytes and the test w >= size - n refuses them.
  EXPECT_EQ(SCbootScript(script, expected.size(), 1200), -1);
  // Here the first package line, 30 characters long, already overflows the 20 bytes, so the
  // refusal comes from inside the loop.
  EXPECT_EQ(SCbootScript(script, 20, 1200), -1);
}

TEST(MachineInitTest, SCinitLeavesTheTenGlobalsAndTheSystemPackages) {
  Mmachine machine{};
  LogCapture log;
  ASSERT_EQ(SCinit(&machine, 0x40000), 0);
  EXPECT_EQ(machine.noGC, 0);
  EXPECT_EQ(machine.globalsBase, machine.pp);
  for (int i : {0, 1, 2, 3, 4, 7, 8, 9}) EXPECT_EQ(MMgetglobal(&machine, i), NIL) << i;
  // SCinitsyspack swaps its two results before returning, so the system table lands in global 6
  // and the chain of native packages in global 5. Without the swap the searches by package name
  // below would be given the table.
  EXPECT_NE(MMgetglobal(&machine, 6), NIL);
  EXPECT_GE(Msearchpak(&machine, MMgetglobal(&machine, 5), "Debug"), 0);
  EXPECT_GE(Msearchpak(&machine, MMgetglobal(&machine, 5), "zelmsys.pkg"), 0);
  // The stack grows downwards from 0: three opening nils, the two words left by SCinitsyspack and
  // five closing nils make -10.
  EXPECT_EQ(machine.pp, -10);
  for (const char* name : {"_getrights", "_setrights", "_tickcount", "_load", "_setmachinename",
                           "MX3getDeviceList", "_ENUMdisplaySettings", "base64_encode", "strcat", "_fooS", "_version", "_logClear"}) {
    EXPECT_NE(Msearchinsyspak(&machine, name), NIL) << name;
  }
  EXPECT_NE(log.text().find(" : Loading debugging functions...\n"), std::string::npos);
  // The number is the length of the environment chain as countPackages walks it, not the number of
  // registration steps.
  EXPECT_NE(log.text().find(" : \n\nZelm system packages loaded = 13\n\n\n"), std::string::npos);
  SCfreeDLLs(&machine);
}

class DeathTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // SCisdead answers 0 for a machine whose globalsBase is 0, so without the globals no test here
    // could see a dead machine.
    setUpGlobals();
  }
};

// Either global being set is enough to keep the machine alive. The error field is tested before
// both, which is why -12 comes back at the end although global 1 is still set.
TEST_F(DeathTest, AMachineLivesWhileItHasAServerOrAChannel) {
  EXPECT_EQ(SCisdead(&m), 1);
  MMsetglobal(&m, 4, ITOO(1));
  EXPECT_EQ(SCisdead(&m), 0);
  MMsetglobal(&m, 4, NIL);
  MMsetglobal(&m, 1, ITOO(1));
  EXPECT_EQ(SCisdead(&m), 0);
  m.error = -12;
  EXPECT_EQ(SCisdead(&m), -12);
}

TEST_F(DeathTest, TheDeathTestEndsTheProcessOnce) {
  Mmachine saved = mzelm;
  // The death test looks only at mzelm, so the fixture's machine is copied into it. The copy
  // shares the fixture's tape, and the saved record must go back before the fixture ends.
  mzelm = m;
  bZelmFirstStart = 1;
  bAlreadyDead = 0;
  ZelmQuit = 0;
  LogCapture log;
  EXPECT_EQ(tstzelmdead(0), 0);
  // The second call stops at bAlreadyDead. Both calls return 0 in either case, so only the log and
  // ZelmQuit can show that the end was requested once.
  EXPECT_EQ(tstzelmdead(0), 0);
  EXPECT_EQ(log.messages(), (std::vector<std::string>{"Dead Zelm Machine 1 (0)\n", "EndZelmMachine 0\n"}));
  EXPECT_EQ(ZelmQuit.load(), 1);
  mzelm = saved;
  ZelmQuit = 0;
  bAlreadyDead = 0;
}

TEST_F(DeathTest, ALiveMachineIsLeftAlone) {
  Mmachine saved = mzelm;
  mzelm = m;
  // The machine would count as dead without this value; setting it is what makes tstzelmdead
  // return before it touches bAlreadyDead or the log.
  MMsetglobal(&mzelm, 4, ITOO(1));
  bZelmFirstStart = 1;
  bAlreadyDead = 0;
  LogCapture log;
  tstzelmdead(0);
  EXPECT_EQ(bAlreadyDead, 0);
  EXPECT_TRUE(log.messages().empty());
  mzelm = saved;
}

class DebugPackageTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    setUpGlobals();
  }
};

TEST_F(DebugPackageTest, NativesAnswerNilAndNameTheMachineAndTheChannel) {
  int32_t pp = m.pp;
  ASSERT_EQ(DBGbreak(&m), 0);
  EXPECT_EQ(MMpull(&m), NIL);
  MMpush(&m, NIL);
  MMpush(&m, ITOO(3));
  // The native replaces its two arguments with one result, so after the pull the stack is back
  // where it started.
  ASSERT_EQ(DBGdebug(&m), 0);
  EXPECT_EQ(MMpull(&m), NIL);
  EXPECT_EQ(m.pp, pp);

  pushString("m1");
  int32_t name = MMget(&m, 0);
  ASSERT_EQ(DBGsetmachinename(&m), 0);
  EXPECT_EQ(MMpull(&m), NIL);
  EXPECT_EQ(MMgetglobal(&m, 8), name);

  for (int i = 0; i < 4; i++) MMpush(&m, NIL);
  pushTuple(4);
  pushString("c1");
  // The channel lies under the name, in the order the native expects. Both values are read before
  // the call because it consumes them.
  int32_t channel = MMget(&m, 1);
  name = MMget(&m, 0);
  ASSERT_EQ(DBGsetchannelname(&m), 0);
  EXPECT_EQ(MMpull(&m), NIL);
  // The name is stored by reference in field 2 of the channel tuple, so the very same value is
  // expected, not an equal string.
  EXPECT_EQ(field(channel, 2), name);
  EXPECT_EQ(m.pp, pp);
}

TEST_F(DebugPackageTest, NamingANilChannelChangesNothing) {
  MMpush(&m, NIL);
  pushString("c1");
  ASSERT_EQ(DBGsetchannelname(&m), 0);
  EXPECT_EQ(MMpull(&m), NIL);
}

}  // namespace
