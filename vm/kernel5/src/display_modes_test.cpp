// Tests of the "Display" and "Device3D" packages and the 3D device registry.
#include <gtest/gtest.h>

#include "display_modes.h"
#include "testsupport/machine_fixture.h"

namespace {

class DisplayModesTest : public MachineTest {
 protected:
  void TearDown() override {
    unloadPackageDevice3D();
    MachineTest::TearDown();
  }
  bool registerDevice(const char* name, const char* id) {
    std::string n = name, i = id;
    return MX3registerDevice(&n[0], &i[0]) == 0;
  }
};

TEST_F(DisplayModesTest, BothPackagesRegisterTheirOneRow) {
  ASSERT_EQ(MMpush(&m, NIL), 0);
  EXPECT_EQ(loadPackageDisplay(&m), 0);
  EXPECT_EQ(loadPackageDevice3D(&m), 0);
  EXPECT_NE(top(), NIL);
  ASSERT_EQ(_ENUMdisplaySettings(&m), 0);
  EXPECT_EQ(top(), NIL);
}

TEST_F(DisplayModesTest, TheListStartsWithTheLastRegisteredDevice) {
  ASSERT_EQ(MX3getDeviceList(&m), 0);
  EXPECT_EQ(MMpull(&m), NIL);
  ASSERT_TRUE(registerDevice("A", "idA"));
  ASSERT_TRUE(registerDevice("B", "idB"));
  ASSERT_EQ(MX3getDeviceList(&m), 0);
  int32_t list = top();
  int32_t first = field(list, 0);
  EXPECT_EQ(stringAt(OTOP(field(first, 0))), "B");
  EXPECT_EQ(stringAt(OTOP(field(first, 1))), "idB");
  int32_t second = field(field(list, 1), 0);
  EXPECT_EQ(stringAt(OTOP(field(second, 0))), "A");
  EXPECT_EQ(field(field(list, 1), 1), NIL);
}

TEST_F(DisplayModesTest, RefusedRegistrationsAreLogged) {
  LogCapture log;
  std::string id = "x";
  EXPECT_EQ(MX3registerDevice(nullptr, &id[0]), -1);
  std::string name = "N";
  EXPECT_EQ(MX3registerDevice(&name[0], nullptr), -1);
  for (int i = 0; i < DEVICE3D_MAX; i++) ASSERT_TRUE(registerDevice("D", "d"));
  EXPECT_FALSE(registerDevice("E", "e"));
  EXPECT_EQ(log.messages(), (std::vector<std::string>{
                                "(!) Device name is null\n", "(!) Device id for 'N' is null\n",
                                "(!) Device table overflow. Only 16 devices can be registered\n"}));
  ASSERT_EQ(MX3getDeviceList(&m), 0);
  int n = 0;
  for (int32_t l = top(); l != NIL; l = field(l, 1)) n++;
  EXPECT_EQ(n, DEVICE3D_MAX);
}

}  // namespace
