// Tests of "zelmsys.pkg": every row registers, and the groups stand in the package's order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "machine_setup.h"
#include "testsupport/machine_fixture.h"
#include "zelmsys_package.h"

namespace {

int indexOf(const char* name) {
  for (int i = 0; i < zelmsysRowCount(); i++) {
    if (strcmp(zelmsysRows()[i].name, name) == 0) return i;
  }
  return -1;
}

TEST(ZelmsysPackageTest, GroupsStandInThePackageOrder) {
  const char* const types[] = {"I", "S", "F", "P", "W", "Srv", "Chn", "Comm", "Env"};
  for (int i = 0; i < 9; i++) EXPECT_STREQ(zelmsysRows()[i].name, types[i]);
  const char* const order[] = {"_on",       "_newmachineP", "_masterchannel", "_load",     "_test_exist",
                               "_username", "_setuser",     "_fooS",          "printf",    "_errReset",
                               "_OBJfather", "base64_encode", "C_Rights",      "_setrights", "_trimmemory",
                               "_tickcount", "_getcpuusage", "sleep",          "_startExe", "_mix16"};
  int previous = -1;
  for (const char* name : order) {
    int i = indexOf(name);
    EXPECT_GT(i, previous) << name;
    previous = i;
  }
  EXPECT_EQ(previous, zelmsysRowCount() - 1);
}

TEST(ZelmsysPackageTest, EveryRowRegistersWithoutADuplicateName) {
  Mmachine m{};
  ASSERT_EQ(MMinimachine(&m, 0x10000), 0);
  ASSERT_EQ(MMpush(&m, NIL), 0);
  LogCapture log(0);
  EXPECT_EQ(ZELMloadSYS(&m), 0);
  EXPECT_TRUE(log.messages().empty()) << log.text();
  MMfreemachine(&m);
}

}  // namespace
