// The kit's remotes against the Python fixture server on loopback, started both ways (TCP, and a
// UDP request that the server calls back): every report kind reaches its handler with the
// server's values, one connection serves the remotes of a host, drops and malformed streams close
// the connection with a log line, and it comes back.
#include <gtest/gtest.h>

#include <mutex>

#include "tests/fixture_server.h"
#include "vrpn_Analog.h"
#include "vrpn_Button.h"
#include "vrpn_Dial.h"
#include "vrpn_Text.h"
#include "vrpn_Tracker.h"

namespace {

// Tests start a fixture server on loopback, point remotes at its port and send it text commands
// that make it emit reports. The remotes are driven by calling their mainloop(), so waits keep
// polling while they watch a condition. Each report a handler hears is appended to a Heard, whose
// lists are then compared with the values in the commands. Log lines are collected in `logged`,
// under this lock, and tests count exact lines there to tell a closed connection from one that
// stayed up.
std::mutex logLock;
std::vector<std::string> logged;

// The copy into a std::string is needed: logLine passes a pointer to its own stack buffer, which
// is gone once the call returns.
void keepLine(const char* line) {
  std::lock_guard<std::mutex> hold(logLock);
  logged.push_back(line);
}

// Matches whole lines, so the text asked for must include the final newline.
int loggedCount(const std::string& line) {
  std::lock_guard<std::mutex> hold(logLock);
  return static_cast<int>(std::count(logged.begin(), logged.end(), line));
}

// Everything the handlers heard.
struct Heard {
  std::vector<vrpn_ANALOGCB> analog;
  std::vector<vrpn_BUTTONCB> buttons;
  std::vector<vrpn_BUTTONSTATESCB> states;
  std::vector<vrpn_TRACKERCB> poses;
  std::vector<vrpn_TRACKERVELCB> velocities;
  std::vector<vrpn_TRACKERACCCB> accelerations;
  std::vector<vrpn_DIALCB> dials;
  std::vector<vrpn_TEXTCB> texts;
};

// The target list is a template argument, a pointer to a member of Heard, so each instantiation is
// a plain function that fits a handler type, while userdata carries the Heard. hear<vrpn_DIALCB,
// &Heard::dials> appends to heard.dials.
template <typename Report, std::vector<Report> Heard::*list>
void VRPN_CALLBACK hear(void* userdata, const Report report) {
  (static_cast<Heard*>(userdata)->*list).push_back(report);
}

// The five remotes of one device, every handler registered.
struct Device {
  // The handlers keep the address of `heard`, so a Device must not move once built; connect()
  // therefore hands it out in a unique_ptr.
  explicit Device(const std::string& name)
      : analog(name.c_str()), button(name.c_str()), tracker(name.c_str()), dial(name.c_str()), text(name.c_str()) {
    analog.register_change_handler(&heard, hear<vrpn_ANALOGCB, &Heard::analog>);
    button.register_change_handler(&heard, hear<vrpn_BUTTONCB, &Heard::buttons>);
    button.register_states_handler(&heard, hear<vrpn_BUTTONSTATESCB, &Heard::states>);
    // This call and the next two differ in the handler's type, which picks the pose, velocity or
    // acceleration overload.
    tracker.register_change_handler(&heard, hear<vrpn_TRACKERCB, &Heard::poses>);
    tracker.register_change_handler(&heard, hear<vrpn_TRACKERVELCB, &Heard::velocities>);
    tracker.register_change_handler(&heard, hear<vrpn_TRACKERACCCB, &Heard::accelerations>);
    dial.register_change_handler(&heard, hear<vrpn_DIALCB, &Heard::dials>);
    text.register_message_handler(&heard, hear<vrpn_TEXTCB, &Heard::texts>);
  }
  void mainloop() {
    analog.mainloop();
    button.mainloop();
    tracker.mainloop();
    dial.mainloop();
    text.mainloop();
  }
  // Declared before the remotes, so it is built before them and destroyed after them; the pointer
  // their handlers hold stays valid for as long as they live.
  Heard heard;
  vrpn_Analog_Remote analog;
  vrpn_Button_Remote button;
  vrpn_Tracker_Remote tracker;
  vrpn_Dial_Remote dial;
  vrpn_Text_Receiver text;
};

// Runs `poll` every 5 ms until `condition` holds, for at most `ms`.
bool pollUntil(const std::function<void()>& poll, const std::function<bool()>& condition, int ms = 10000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // The condition is tested before the first poll, so one that already holds costs no poll. The
  // deadline is looked at between rounds, so a slow poll can overrun `ms`.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    poll();
    vrpn_SleepMsecs(5);
  }
  return true;
}

// The parameter is the server's --mode. SetUp, TearDown and connect() do not call GetParam(),
// which lets a derived fixture use them from TEST_F as well.
class VrpnRemotesTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    vrpn_SetLogFunction(keepLine);
    std::lock_guard<std::mutex> hold(logLock);
    // Counts start from zero in each test; without this, lines of an earlier test on the same port
    // could be counted.
    logged.clear();
  }
  // A null function puts the stderr sink back.
  void TearDown() override { vrpn_SetLogFunction(nullptr); }
  std::string address(const FixtureServer& s) { return "@127.0.0.1:" + std::to_string(s.port()); }
  // Starts a server of this test's mode and connects `device` to it.
  std::unique_ptr<Device> connect(FixtureServer& server, const std::string& name = "Tracker0") {
    // EXPECT, since ASSERT's bare return does not compile in a function that returns a value.
    EXPECT_TRUE(server.start());
    auto device = std::make_unique<Device>(name + address(server));
    // The callback keeps the remotes running during the wait, because the client has to do its own
    // part in connecting.
    EXPECT_TRUE(server.waitFor("connected", 10000, [&] { device->mainloop(); }));
    return device;
  }
};

TEST_P(VrpnRemotesTest, EveryReportKindReachesItsHandlerWithTheServersValues) {
  FixtureServer server({"--mode", GetParam(), "--devices", "Other,Tracker0"});
  auto device = connect(server);
  const char* commands[] = {
      "analog Tracker0",
      "analog Tracker0 0.5 -1 2 3 4 5 6 1e10",
      "button Tracker0 3 1",
      "buttons Tracker0 1 0 1",
      "tracker Tracker0 0 1.5 2.5 -3.5 0 0 0 1",
      "tracker Tracker0 1 -1 -2 -3 0.5 0.5 0.5 0.5",
      "velocity Tracker0 1 0.1 0.2 0.3 0 0 1 0 0.25",
      "accel Tracker0 0 9 8 7 1 0 0 0 0.5",
      "dial Tracker0 2 0.75",
      "text Tracker0 0 hello there",
      "text Tracker0 1 careful",
      "text Tracker0 2 broken",
      "analog Other 42",
  };
  for (const char* c : commands) server.command(c);
  Heard& h = device->heard;
  // The third text is the last Tracker0 report sent, so once it is here the reports sent before it
  // have been read too.
  ASSERT_TRUE(pollUntil([&] { device->mainloop(); }, [&] { return h.texts.size() == 3; }));
  // The report for Other was sent after the last text. This extra round gives it a chance to
  // arrive before the analog count is checked.
  device->mainloop();
  ASSERT_EQ(h.analog.size(), 2u) << "the other device's report is not ours";
  // A report without channels must still reach the handler, with a count of 0.
  EXPECT_EQ(h.analog[0].num_channel, 0);
  ASSERT_EQ(h.analog[1].num_channel, 8);
  const double channels[] = {0.5, -1, 2, 3, 4, 5, 6, 1e10};
  for (int i = 0; i < 8; i++) EXPECT_EQ(h.analog[1].channel[i], channels[i]) << i;
  ASSERT_EQ(h.buttons.size(), 1u);
  EXPECT_EQ(h.buttons[0].button, 3);
  EXPECT_EQ(h.buttons[0].state, 1);
  ASSERT_EQ(h.states.size(), 1u);
  ASSERT_EQ(h.states[0].num_buttons, 3);
  EXPECT_EQ(std::vector<int>(h.states[0].states, h.states[0].states + 3), (std::vector<int>{1, 0, 1}));
  ASSERT_EQ(h.poses.size(), 2u);
  EXPECT_EQ(h.poses[0].sensor, 0);
  EXPECT_EQ(std::vector<double>(h.poses[0].pos, h.poses[0].pos + 3), (std::vector<double>{1.5, 2.5, -3.5}));
  EXPECT_EQ(std::vector<double>(h.poses[0].quat, h.poses[0].quat + 4), (std::vector<double>{0, 0, 0, 1}));
  EXPECT_EQ(h.poses[1].sensor, 1);
  EXPECT_EQ(h.poses[1].pos[2], -3);
  EXPECT_EQ(h.poses[1].quat[3], 0.5);
  ASSERT_EQ(h.velocities.size(), 1u);
  EXPECT_EQ(h.velocities[0].sensor, 1);
  // The comparison is exact. 0.2 has no exact binary form, so it comes back equal only if it keeps
  // full double precision on the way.
  EXPECT_EQ(h.velocities[0].vel[1], 0.2);
  EXPECT_EQ(h.velocities[0].vel_quat[2], 1);
  EXPECT_EQ(h.velocities[0].vel_quat_dt, 0.25);
  ASSERT_EQ(h.accelerations.size(), 1u);
  EXPECT_EQ(h.accelerations[0].acc[0], 9);
  EXPECT_EQ(h.accelerations[0].acc_quat[0], 1);
  EXPECT_EQ(h.accelerations[0].acc_quat_dt, 0.5);
  ASSERT_EQ(h.dials.size(), 1u);
  EXPECT_EQ(h.dials[0].dial, 2);
  EXPECT_EQ(h.dials[0].change, 0.75);
  EXPECT_STREQ(h.texts[0].message, "hello there");
  EXPECT_EQ(h.texts[0].type, vrpn_TEXT_NORMAL);
  EXPECT_EQ(h.texts[1].type, vrpn_TEXT_WARNING);
  EXPECT_EQ(h.texts[2].type, vrpn_TEXT_ERROR);
  EXPECT_STREQ(h.texts[2].message, "broken");
}

TEST_P(VrpnRemotesTest, OneConnectionServesEveryRemoteOfTheHost) {
  FixtureServer server({"--mode", GetParam(), "--devices", "Tracker0"});
  auto device = connect(server);
  // The button report goes first, so when the analog report arrives the button's has already been
  // read from the same connection.
  server.command("button Tracker0 1 1");
  server.command("analog Tracker0 1");
  // Polling the analog remote alone reads the button's report too.
  ASSERT_TRUE(pollUntil([&] { device->analog.mainloop(); }, [&] { return device->heard.analog.size() == 1; }));
  EXPECT_EQ(device->heard.buttons.size(), 1u);
}

TEST_P(VrpnRemotesTest, ASensorHandlerHearsOnlyItsSensor) {
  FixtureServer server({"--mode", GetParam(), "--devices", "Tracker0"});
  ASSERT_TRUE(server.start());
  Heard heard;
  vrpn_Tracker_Remote tracker(("Tracker0" + address(server)).c_str());
  tracker.register_change_handler(&heard, hear<vrpn_TRACKERCB, &Heard::poses>, 1);
  ASSERT_TRUE(server.waitFor("connected", 10000, [&] { tracker.mainloop(); }));
  server.command("tracker Tracker0 0 1 1 1 0 0 0 1");
  server.command("tracker Tracker0 1 2 2 2 0 0 0 1");
  server.command("tracker Tracker0 0 3 3 3 0 0 0 1");
  server.command("tracker Tracker0 1 4 4 4 0 0 0 1");
  ASSERT_TRUE(pollUntil([&] { tracker.mainloop(); }, [&] { return heard.poses.size() == 2; }));
  // Further rounds would let a surplus pose raise the count above 2.
  for (int i = 0; i < 20; i++) tracker.mainloop();
  ASSERT_EQ(heard.poses.size(), 2u);
  // The positions tell the reports apart: 2 and 4 were sent for sensor 1, 1 and 3 for sensor 0.
  EXPECT_EQ(heard.poses[0].pos[0], 2);
  EXPECT_EQ(heard.poses[1].pos[0], 4);
}

TEST_P(VrpnRemotesTest, TheConnectionComesBackAfterTheServerDroppedIt) {
  FixtureServer server({"--mode", GetParam(), "--devices", "Tracker0"});
  auto device = connect(server);
  server.command("drop");
  server.command("sync");
  // Seeing "synced" first means that the drop was carried out, so the "connected" awaited next
  // belongs to the new connection.
  ASSERT_TRUE(server.waitFor("synced"));
  ASSERT_TRUE(server.waitFor("connected", 10000, [&] { device->mainloop(); }));
  server.command("button Tracker0 5 1");
  EXPECT_TRUE(pollUntil([&] { device->mainloop(); }, [&] { return device->heard.buttons.size() == 1; }));
  // A plain drop is not a malformed stream and must not be logged as one.
  EXPECT_EQ(loggedCount("VRPN : bad message from 127.0.0.1:" + std::to_string(server.port()) + ", connection closed\n"), 0);
}

TEST_P(VrpnRemotesTest, TheConnectionComesBackWhenAStoppedServerRestarts) {
  FixtureServer first({"--mode", GetParam(), "--devices", "Tracker0"});
  auto device = connect(first);
  // Saved for the second server, which has to listen on the same port because the device keeps its
  // address.
  int port = first.port();
  first.stop();
  // Lets the remotes run into the lost connection while nothing listens on the port.
  for (int i = 0; i < 20; i++) device->mainloop();
  FixtureServer second({"--mode", GetParam(), "--devices", "Tracker0", "--port", std::to_string(port)});
  ASSERT_TRUE(second.start());
  ASSERT_TRUE(second.waitFor("connected", 10000, [&] { device->mainloop(); }));
  second.command("analog Tracker0 7");
  ASSERT_TRUE(pollUntil([&] { device->mainloop(); }, [&] { return device->heard.analog.size() == 1; }));
  EXPECT_EQ(device->heard.analog[0].channel[0], 7);
}

// Runs each TEST_P body once per mode, with /0 for tcp and /1 for udp at the end of the test name.
INSTANTIATE_TEST_SUITE_P(BothWaysOfStarting, VrpnRemotesTest, ::testing::Values("tcp", "udp"));

// Its tests use TEST_F and lie outside the instantiation, so they must not call GetParam(); their
// servers start without --mode.
class VrpnMalformedTest : public VrpnRemotesTest {};

// Raw streams after the descriptions (type 3 is the tracker pose): the malformed ones close the
// connection with one line and it comes back; a description of an id out of range is ignored.
TEST_F(VrpnMalformedTest, MalformedStreamsCloseTheConnectionWithOneLineAndItComesBack) {
  struct Case {
    const char* what;
    const char* raw;
    // False where the message is to be ignored and the connection kept.
    bool closes;
  };
  const Case cases[] = {
      {"a length below the header", "000000100000000000000000000000000000000300000000", true},
      {"a length above 64 KiB", "001000180000000000000000000000000000000300000000", true},
      {"a pose of 8 bytes", "0000002000000000000000000000000000000003000000000000000000000000", true},
      {"a description beyond its payload", "000000200000000000000000000000ffffffffff00000000000000ff41424300", true},
      {"a description of id 5000",
       "00000024000000000000000000001388ffffffff0000000000000008547261636b65723000000000", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FixtureServer server({"--devices", "Tracker0"});
    auto device = connect(server);
    const std::string line = "VRPN : bad message from 127.0.0.1:" + std::to_string(server.port()) + ", connection closed\n";
    // The log is cleared per test and not per case, and a later server may get an earlier one's
    // port, so each case counts from here.
    int before = loggedCount(line);
    server.command(std::string("raw ") + c.raw);
    if (c.closes) {
      ASSERT_TRUE(pollUntil([&] { device->mainloop(); }, [&] { return loggedCount(line) == before + 1; }));
      ASSERT_TRUE(server.waitFor("connected", 10000, [&] { device->mainloop(); }));
    }
    // After a closing case this report travels over the new connection; after the ignored
    // description it shows that the old one still reads messages correctly.
    server.command("analog Tracker0 1");
    EXPECT_TRUE(pollUntil([&] { device->mainloop(); }, [&] { return device->heard.analog.size() == 1; }));
    // Checked once more at the end, so that a second line for the same bad stream fails the case.
    EXPECT_EQ(loggedCount(line), before + (c.closes ? 1 : 0));
  }
}

TEST_F(VrpnMalformedTest, ACookieOfAnotherMajorVersionClosesTheConnection) {
  FixtureServer server({"--devices", "Tracker0", "--cookie", "vrpn: ver. 06.04  0"});
  ASSERT_TRUE(server.start());
  Device device("Tracker0" + address(server));
  const std::string line = "VRPN : bad message from 127.0.0.1:" + std::to_string(server.port()) + ", connection closed\n";
  // At least one, because the client may connect again and be refused again before the loop looks.
  ASSERT_TRUE(pollUntil([&] { device.mainloop(); }, [&] { return loggedCount(line) >= 1; }));
  server.command("analog Tracker0 1");
  // Twenty rounds with a 5 ms sleep give an accepted connection at least 100 ms to deliver the
  // report.
  for (int i = 0; i < 20; i++) {
    device.mainloop();
    vrpn_SleepMsecs(5);
  }
  EXPECT_TRUE(device.heard.analog.empty());
}

TEST_F(VrpnMalformedTest, AnUnreachableHostIsTriedOnceASecondAndLoggedOnce) {
  // A port just freed: nothing listens there.
  FixtureServer gone({"--devices", "Tracker0"});
  ASSERT_TRUE(gone.start());
  int port = gone.port();
  gone.stop();
  Device device("Tracker0@127.0.0.1:" + std::to_string(port));
  // 2.5 seconds leave room for more than one attempt at one a second, so a count of exactly 1
  // shows that repeats are not logged.
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
  while (std::chrono::steady_clock::now() < end) {
    device.mainloop();
    vrpn_SleepMsecs(30);
  }
  EXPECT_EQ(loggedCount("VRPN : cannot reach 127.0.0.1:" + std::to_string(port) + "\n"), 1);
  EXPECT_TRUE(device.heard.analog.empty());
}

}  // namespace
