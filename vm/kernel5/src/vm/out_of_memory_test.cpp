// A script that allocates until the tape can grow no more: its run fails with the memory code and
// the log line of the failed block, and the machine goes on serving once the run's values are gone.
#include <string>

#include "base/zelm_package.h"
#include "environments.h"
#include "log.h"
#include "package_loader.h"
#include "packages.h"
#include "settings.h"
#include "testsupport/machine_fixture.h"
#include "variables.h"
#include "vm/interpreter.h"
#include "vm/vm_errors.h"

namespace {

class OutOfMemoryTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    savedMax_ = MAX_TAPE_SIZE;
    // The tape keeps its first size: the next growth step would pass the limit.
    MAX_TAPE_SIZE = TEST_TAPE_WORDS;
    ASSERT_EQ(MMpush(&m, NIL), 0);
    ASSERT_EQ(PKhardpak2(&m, "Zelm", ZELM_BASE_ROWS, base), 0);
    envSlot_ = m.pp;
  }
  void TearDown() override {
    MAX_TAPE_SIZE = savedMax_;
    MachineTest::TearDown();
  }
  // Runs a function of no arguments: the interpreter's code, with the result left on the stack.
  int run(const char* name) {
    int32_t record = Msearchinpak(&m, m.tapeEnd[envSlot_], name);
    if (record < 0) return -100;
    MMpush(&m, MMfetch(&m, record, VAR_VALUE));
    return Minterpreter(&m);
  }

  int32_t savedMax_ = 0;
  int32_t envSlot_ = 0;
};

TEST_F(OutOfMemoryTest, AGrowingListEndsItsRunWithTheMemoryCodeAndTheMachineGoesOn) {
  ASSERT_EQ(VRK_PKloaderS(&m, "fun grow() = let nil -> l in while 1 do set l = 0 :: l;;\n"
                              "fun total() = let [0 0] -> [i s] in (for i = 1, i <= 100, 1 : set s += i; s);;",
                          "memory.pkg"),
            0);
  {
    LogCapture log;
    EXPECT_EQ(run("grow"), MERR_MEMORY);
    EXPECT_EQ(m.error, MERR_MEMORY);
    EXPECT_TRUE(log.contains("out of memory\n")) << log.text();
    EXPECT_EQ(m.tapeSize, TEST_TAPE_WORDS);
  }
  // The failed run's list is garbage once the stack is back where the run began.
  MMsetPP(&m, envSlot_);
  m.error = 0;
  ASSERT_EQ(run("total"), 1);
  EXPECT_EQ(MMpull(&m), ITOO(5050));
  EXPECT_EQ(m.pp, envSlot_);
}

}  // namespace
