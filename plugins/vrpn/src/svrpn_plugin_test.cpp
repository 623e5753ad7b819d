// The "svrpn" plugin in a booted machine against the fixture VRPN server: its package, reports of
// each kind reaching the script's callbacks as values, kinds switched on and off by installing
// callbacks, reports of destroyed devices, and the polling thread's life.
#include "svrpn_plugin.h"
#include "process_probes.h"

#include <dirent.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "channels.h"
#include "channels_internal.h"
#include "environments.h"
#include "plugin_fixture.h"
#include "string_values.h"
#include "svrpn_thread.h"
#include "testsupport/temp_folder.h"
#include "tests/fixture_server.h"
#include "variables.h"

namespace {

// The script side: every callback counts its calls and keeps its last arguments.
const char SCRIPT[] =
    "typeof dev = ObjVRPN;;\n"
    "typeof other = ObjVRPN;;\n"
    "var analogs = 0;;\n"
    "typeof lastAnalog = [F r1];;\n"
    "var buttonLists = 0;;\n"
    "typeof lastButtons = [I r1];;\n"
    "var changes = 0;;\n"
    "var lastChange = 0;;\n"
    "var poses = 0;;\n"
    "var velocities = 0;;\n"
    "var lastSensor = 0;;\n"
    "typeof vector0 = [F F F];;\n"
    "typeof quat0 = [F F F F];;\n"
    "typeof vector1 = [F F F];;\n"
    "typeof quat1 = [F F F F];;\n"
    "var emptyAnalogs = 0;;\n"
    "var texts = 0;;\n"
    "var lastText = \"\";;\n"
    "fun onAnalog(d, u, l) = set analogs = analogs + 1; "
    "if l == nil then (set emptyAnalogs = emptyAnalogs + 1; 0) else (set lastAnalog = l; 0);;\n"
    "fun onButtons(d, u, l) = set buttonLists = buttonLists + 1; set lastButtons = l; 0;;\n"
    "fun onChange(d, u, b, s) = set changes = changes + 1; set lastChange = b * 10 + s; 0;;\n"
    "fun onPose(d, u, s, v, q) = set poses = poses + 1; set lastSensor = s; "
    "if s == 0 then (set vector0 = v; set quat0 = q; 0) else (set vector1 = v; set quat1 = q; 0);;\n"
    "fun onVelocity(d, u, s, v, q) = set velocities = velocities + 1; 0;;\n"
    "fun onText(d, u, t) = set texts = texts + 1; set lastText = t; 0;;\n";

// Runs the plugin in a booted machine and feeds it reports from a fixture server on the local
// host. SetUp boots, compiles SCRIPT and then opens a channel. A test that needs reports calls
// serve, installs callbacks through evaluate and runs events with until or runEventsFor, because
// posted reports reach the script only while events are run. The script counts calls and keeps the
// last arguments in globals, which global and words read back.
class SvrpnPluginTest : public PluginTest {
 protected:
  void SetUp() override {
    boot("svrpn");
    ASSERT_EQ(compile(SCRIPT), 0) << log->text();
    openChannel();
  }
  // A listed channel made current, as a script running in a connection has: devices need one.
  void openChannel() {
    ASSERT_EQ(SCmakefifo(m), 0);
    // The values pushed from here on become fields of the channel tuple in this order, with the
    // field count pushed last for MBdeftab.
    ASSERT_EQ(MMpush(m, MMgetglobal(m, GLOBAL_SYSTEM_ENV)), 0);
    ASSERT_EQ(MMpush(m, NIL), 0);
    ASSERT_EQ(MMpush(m, ITOO(chnID++)), 0);
    ASSERT_EQ(MMpush(m, ITOO(CHN_FIELDS)), 0);
    ASSERT_EQ(MBdeftab(m), 0);
    int32_t channel = MMget(m, 0);
    SCsetsocket(m, channel, 20000);  // a socket id no real socket has
    MMstore(m, SCrecord(m, channel), CNX_STATE, ITOO(CNX_OPEN));
    SCsetcurrent(m, channel);
    ASSERT_EQ(SCaddcanal(m), 0);
  }
  void TearDown() override {
    // Works for tests that made one device or none, since destroying nil just answers nil.
    // Removing the last device also ends the polling thread before the machine is torn down, while
    // the server is still there.
    evaluate("_DSvrpnDevice dev; _DSvrpnDevice other");
    PluginTest::TearDown();
  }
  bool logged(const std::string& text) const { return log->text().find(text) != std::string::npos; }
  int global(const std::string& name) {
    // EXPECT, not ASSERT: the fatal form returns without a value and does not compile in a
    // function that returns int.
    EXPECT_EQ(evaluate(name), 1);
    return resultInt();
  }
  // The floats of a tuple or a list held by a global; NIL gives none.
  std::vector<int32_t> words(const std::string& name, bool list) {
    EXPECT_EQ(evaluate(name), 1);
    std::vector<int32_t> out;
    // A tuple is read in one go by its size. A list is walked cell by cell, the value in field 0
    // and the next cell in field 1, until NIL. The raw words are returned, so comparisons are
    // exact.
    for (int32_t v = result(); v != NIL;) {
      if (!list) {
        for (int i = 0; i < MMsize(m, OTOP(v)); i++) out.push_back(MMfetch(m, OTOP(v), i));
        break;
      }
      out.push_back(MMfetch(m, OTOP(v), 0));
      v = MMfetch(m, OTOP(v), 1);
    }
    return out;
  }
  // Starts a fixture server replaying `scenario` every 50 ms, and makes `dev` on it.
  void serve(const std::string& scenario, const std::string& devices = "Tracker0") {
    folder_ = std::make_unique<TempFolder>();
    folder_->write("scenario", scenario);
    server_ = std::make_unique<FixtureServer>(
        std::vector<std::string>{"--devices", devices, "--scenario", folder_->at("scenario"), "--every", "50"});
    // A failed ASSERT here leaves only serve, not the test that called it. The server has to be up
    // before the device is made, because its port is part of the host name.
    ASSERT_TRUE(server_->start());
    // The quotes belong to the string, so that it can be pasted into a script as a literal.
    host_ = "\"127.0.0.1:" + std::to_string(server_->port()) + "\"";
    ASSERT_EQ(evaluate("set dev = _CRvrpnDevice _channel " + host_ + " \"Tracker0\"; 0"), 1) << log->text();
  }
  bool until(const std::function<bool()>& condition) { return runEventsUntil(condition, 10000); }

  // Declared before the server and so destroyed after it: the scenario file outlives the server
  // that was given its path.
  std::unique_ptr<TempFolder> folder_;
  std::unique_ptr<FixtureServer> server_;
  std::string host_;
};

TEST_F(SvrpnPluginTest, ThePackageRegistersItsTenRows) {
  int32_t env = MMgetglobal(m, GLOBAL_SYSTEM_ENV);
  for (const NativeDefinition& row : svrpnDef) {
    int32_t var = Msearchinpak(m, env, row.name);
    ASSERT_GE(var, 0) << row.name;
    EXPECT_EQ(MMfetch(m, var, VAR_KIND), ITOO(static_cast<int32_t>(row.kind))) << row.name;
    // The row of the type ObjVRPN has a null type string and no function, so there is nothing more
    // to compare.
    if (row.kind < 0) continue;
    EXPECT_STREQ(Mbarestr(m, MMfetch(m, var, VAR_TYPE)), row.type) << row.name;
    // For a function row the kind is its argument count, for example 3 for _CRvrpnDevice.
    EXPECT_EQ(MMfetch(m, OTOP(MMfetch(m, var, VAR_VALUE)), FUN_ARGS), ITOO(static_cast<int32_t>(row.kind))) << row.name;
  }
  EXPECT_TRUE(logged(" > Loading VRPN Support\n"));
}

TEST_F(SvrpnPluginTest, TrackerPosesArriveInSinglePrecisionAndStopWhenTheirCallbackIsNil) {
  // After the device name come the sensor, three numbers of position and four of quaternion.
  // Sensor 0 sends zeros to cover the word 0.
  serve("tracker Tracker0 1 1.1 -2.2 3.3 0.1 0.2 0.3 0.9\n"
        "tracker Tracker0 0 0 0 0 0 0 0 1\n"
        "velocity Tracker0 0 1 2 3 0 0 0 1 0.5\n");
  ASSERT_EQ(evaluate("_CBvrpnTrackerData dev @onPose 0; _CBvrpnTrackerVelocityData dev @onVelocity 0; 0"), 1);
  // The scenario alternates between sensors 1 and 0, so two poses fill both pairs of globals.
  ASSERT_TRUE(until([&] { return global("poses") >= 2; }));
  EXPECT_EQ(words("vector1", false), (std::vector<int32_t>{FTOO(1.1f), FTOO(-2.2f), FTOO(3.3f)}));
  EXPECT_EQ(words("quat1", false), (std::vector<int32_t>{FTOO(0.1f), FTOO(0.2f), FTOO(0.3f), FTOO(0.9f)}));
  // Zeros are expected as the plain word 0, because floatWord does not pass them through FTOO.
  EXPECT_EQ(words("vector0", false), (std::vector<int32_t>{0, 0, 0}));
  EXPECT_EQ(words("quat0", false), (std::vector<int32_t>{0, 0, 0, FTOO(1.0f)}));

  // Velocity stays on, so the tracker remote is still polled and poses still reach handle_tracker;
  // only its flag stops them.
  ASSERT_EQ(evaluate("_CBvrpnTrackerData dev nil 0; 0"), 1);
  runEventsFor(200);  // reports already queued still arrive
  int poses = global("poses");
  int velocities = global("velocities");
  // Five more velocities show that the server still sends and the device is still polled, so the
  // unchanged pose count is not mere silence.
  ASSERT_TRUE(until([&] { return global("velocities") >= velocities + 5; }));
  EXPECT_EQ(global("poses"), poses);
  EXPECT_TRUE(logged("_CBvrpnTrackerData ...adding reflex\n"));
}

TEST_F(SvrpnPluginTest, AnalogReportsArriveAsListsInChannelOrderAndNoChannelsAsNil) {
  serve("analog Tracker0\nanalog Tracker0 0.5 -1 2 3 4 5 6 7\n");
  ASSERT_EQ(evaluate("_CBvrpnAnalogData dev @onAnalog 0; 0"), 1);
  // The two scenario lines take turns, so two reports include one without channels and one with
  // eight.
  ASSERT_TRUE(until([&] { return global("analogs") >= 2; }));
  EXPECT_GE(global("emptyAnalogs"), 1);
  EXPECT_EQ(words("lastAnalog", true), (std::vector<int32_t>{FTOO(0.5f), FTOO(-1.0f), FTOO(2.0f), FTOO(3.0f),
                                                             FTOO(4.0f), FTOO(5.0f), FTOO(6.0f), FTOO(7.0f)}));
}

TEST_F(SvrpnPluginTest, ButtonChangesAndButtonListsComeOnlyToTheKindThatWasInstalled) {
  serve("button Tracker0 3 1\nbuttons Tracker0 1 0 1\n");
  // A second device on the same name gives each kind a device of its own. Both see both kinds of
  // report, and one posted for the kind left off would find no callback and be logged.
  ASSERT_EQ(evaluate("set other = _CRvrpnDevice _channel " + host_ + " \"Tracker0\"; 0"), 1);
  ASSERT_EQ(evaluate("_CBvrpnButtonState dev @onChange 0; _CBvrpnButtonData other @onButtons 0; 0"), 1);
  ASSERT_TRUE(until([&] { return global("changes") >= 3 && global("buttonLists") >= 3; }));
  // Button 3 with state 1 is kept as 3 * 10 + 1 = 31.
  EXPECT_EQ(global("lastChange"), 31);
  EXPECT_EQ(words("lastButtons", true), (std::vector<int32_t>{ITOO(1), ITOO(0), ITOO(1)}));
  EXPECT_FALSE(logged("ObjVRPN callback not found\n")) << "no report of a kind left off was posted";
}

// The text receiver's connection carries every kind of report; only normal texts are posted.
TEST_F(SvrpnPluginTest, KindsLeftOffAndTextsOfWarningOrErrorPostNothing) {
  // The number after the device is the severity: 1 is a warning, 2 an error, and the 0 sent
  // further down is normal.
  serve("text Tracker0 1 careful\ntext Tracker0 2 broken\nanalog Tracker0 1\nbutton Tracker0 1 1\n"
        "buttons Tracker0 1\ntracker Tracker0 0 1 1 1 0 0 0 1\nvelocity Tracker0 0 1 1 1 0 0 0 1 1\n");
  ASSERT_EQ(evaluate("_CBvrpnTextData dev @onText 0; 0"), 1);
  // Without a connection the quiet half second below would prove nothing.
  ASSERT_TRUE(server_->waitFor("connected"));
  runEventsFor(500);
  EXPECT_EQ(global("texts"), 0);
  EXPECT_FALSE(logged("ObjVRPN callback not found\n"));
  server_->command("text Tracker0 0 plain words");
  ASSERT_TRUE(until([&] { return global("texts") == 1; }));
  ASSERT_EQ(evaluate("lastText"), 1);
  EXPECT_EQ(resultString(), "plain words");
}

TEST_F(SvrpnPluginTest, ReportsOfADestroyedDeviceFindNoCallback) {
  serve("analog Tracker0 1\n");
  ASSERT_EQ(evaluate("_CBvrpnAnalogData dev @onAnalog 0; 0"), 1);
  ASSERT_TRUE(until([&] { return global("analogs") >= 1; }));
  // Sleeping instead of running events lets the polling thread go on posting while nothing is
  // delivered, so reports are waiting when the device is destroyed.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // reports queue up meanwhile
  ASSERT_EQ(evaluate("_DSvrpnDevice dev"), 1);
  EXPECT_EQ(resultInt(), 0);
  int analogs = global("analogs");
  runEventsFor(200);
  EXPECT_EQ(global("analogs"), analogs);
  EXPECT_TRUE(logged("ObjVRPN callback not found\n"));
  EXPECT_TRUE(logged("ObjVRPN destroyed.\n"));
  // The same value is destroyed again: its pointer was cleared the first time, and the answer is 0
  // once more.
  ASSERT_EQ(evaluate("_DSvrpnDevice dev"), 1);
  EXPECT_EQ(resultInt(), 0);
  ASSERT_EQ(evaluate("_CBvrpnAnalogData dev @onAnalog 0; 0"), 1) << "installing on a destroyed device is harmless";
}

TEST_F(SvrpnPluginTest, ThePollingThreadLivesWhileADeviceDoes) {
  // Counted before the first device, so the checks below measure only the polling thread: one more
  // with one device or two, and none more after the last is gone.
  int threads = processThreadCount();
  // A device needs no connection to keep the thread alive.
  ASSERT_EQ(evaluate("set dev = _CRvrpnDevice _channel \"127.0.0.1:1\" \"Tracker0\"; 0"), 1);
  EXPECT_EQ(processThreadCountSettled(threads + 1), threads + 1);
  ASSERT_EQ(evaluate("set other = _CRvrpnDevice _channel \"127.0.0.1:1\" \"Tracker1\"; 0"), 1);
  EXPECT_EQ(processThreadCountSettled(threads + 1), threads + 1);
  ASSERT_EQ(evaluate("_DSvrpnDevice dev"), 1);
  EXPECT_EQ(processThreadCountSettled(threads + 1), threads + 1);
  ASSERT_EQ(evaluate("_DSvrpnDevice other"), 1);
  EXPECT_EQ(processThreadCountSettled(threads), threads);
  // Making a device after the thread has ended starts a new one. The nil host also covers the
  // localhost default.
  ASSERT_EQ(evaluate("set dev = _CRvrpnDevice _channel nil \"Tracker0\"; 0"), 1);
  EXPECT_EQ(processThreadCountSettled(threads + 1), threads + 1);
  ASSERT_EQ(evaluate("_DSvrpnDevice dev"), 1);
  EXPECT_EQ(processThreadCountSettled(threads), threads);
}

TEST_F(SvrpnPluginTest, AnUnreachableHostGivesADeviceThatStaysQuietAndIdle) {
  // Started and stopped only to learn a port on which nothing listens any more.
  FixtureServer gone({"--devices", "Tracker0"});
  ASSERT_TRUE(gone.start());
  const std::string port = std::to_string(gone.port());
  gone.stop();
  ASSERT_EQ(evaluate("set dev = _CRvrpnDevice _channel \"127.0.0.1:" + port +
                     "\" \"Tracker0\"; _CBvrpnAnalogData dev @onAnalog 0; _CBvrpnTrackerData dev @onPose 0; dev"),
            1);
  EXPECT_NE(result(), NIL);
  double before = processCpuSeconds();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  // The limit is 5 percent of one processor; the polling loop sleeps 30 ms between passes.
  EXPECT_LT(processCpuSeconds() - before, 0.1) << "seconds of CPU over two seconds";
  runEventsFor(100);
  EXPECT_EQ(global("analogs") + global("poses"), 0);
  EXPECT_TRUE(logged("VRPN : cannot reach 127.0.0.1:" + port + "\n"));
}

TEST_F(SvrpnPluginTest, RefusedArgumentsAnswerNil) {
  // One nil is enough to refuse: the channel in the first call, the device name in the second. The
  // host x is not tried, since the refusal comes before AddDevice.
  for (const char* e : {"_CRvrpnDevice nil \"x\" \"Tracker0\"", "_CRvrpnDevice _channel \"x\" nil"}) {
    ASSERT_EQ(evaluate(e), 1) << e;
    EXPECT_EQ(result(), NIL) << e;
  }
  EXPECT_TRUE(logged("Channel NIL\n"));
  ASSERT_EQ(evaluate("_DSvrpnDevice nil"), 1);
  EXPECT_EQ(result(), NIL);
}

}  // namespace
