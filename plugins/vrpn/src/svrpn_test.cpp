// A device's first poll makes its remotes and reads nothing; a device never polled has none.
#include "svrpn.h"

#include <gtest/gtest.h>

#include "tests/fixture_server.h"

namespace {

// Calls Update by hand on the test's own thread, without polling thread or machine, and tells from
// the server's side whether a remote was run.
TEST(SVrpn, TheFirstPollMakesTheRemotesAndTheNextOnesConnect) {
  FixtureServer server({"--devices", "Tracker0"});
  ASSERT_TRUE(server.start());
  SVrpn device("127.0.0.1:" + std::to_string(server.port()), "Tracker0");
  device.EnableAnalogData(true);
  EXPECT_FALSE(device.HasRemotes());
  device.Update();
  EXPECT_TRUE(device.HasRemotes());
  EXPECT_FALSE(server.waitFor("connected", 300)) << "the first pass polls nothing";
  // The callback polls while the test waits, because it is mainloop on a later Update that
  // connects.
  EXPECT_TRUE(server.waitFor("connected", 10000, [&] { device.Update(); }));
}

TEST(SVrpn, KindsLeftOffLeaveTheirRemotesUnpolled) {
  FixtureServer server({"--devices", "Tracker0"});
  ASSERT_TRUE(server.start());
  SVrpn device("127.0.0.1:" + std::to_string(server.port()), "Tracker0");
  device.Update();
  // The remotes exist from the first poll, but with no flag on Update runs none of them, so the
  // server sees nobody.
  EXPECT_FALSE(server.waitFor("connected", 500, [&] { device.Update(); }));
  device.EnableTrackerVelData(true);
  EXPECT_TRUE(device.GetEnableTrackerVelData());
  EXPECT_FALSE(device.GetEnableTrackerData());
  EXPECT_TRUE(server.waitFor("connected", 10000, [&] { device.Update(); })) << "velocity alone polls the tracker";
}

}  // namespace
