// The sensor plugin in the machine, on a stand-in sensor interface that lists the sensors a test
// asks for and replays their readings, and on SDL's, which finds no sensor here.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "environments.h"
#include "plugin_fixture.h"
#include "sensor_backend.h"
#include "sensor_manager.h"
#include "sensor_plugin.h"
#include "string_values.h"
#include "variables.h"

// Declared here so that a test can run the poll by itself, apart from the events that deliver what
// it posted.
int ZelmSensorMainLoopPlugin(Mmachine* m);

namespace {

// One sample, with its axes in the order x, y, z.
struct Reading {
  float v[3];
};

// Devices of the given SDL types; device i reads `readings[i]` again and again.
class FakeSensors : public SensorBackend {
 public:
  // `readings` may leave devices out, and those read as zeros. With `failReads` set, devices are
  // still listed and opened, but a read answers -1 and leaves the caller's values untouched.
  FakeSensors(std::vector<int> types, std::map<int, Reading> readings, bool failReads = false)
      : types_(std::move(types)), readings_(std::move(readings)), failReads_(failReads) {}
  void start() override {}
  int count() override { return static_cast<int>(types_.size()); }
  int deviceType(int index) override { return types_.at(index); }
  // The handle is the address of the device's slot in `devices_`, so it is non-null even for
  // device 0, and `read` gets the index back by subtracting the array's start. The array has eight
  // slots, which limits a test to eight devices.
  void* open(int index) override { return &devices_[index]; }
  int read(void* device, float* values, int count) override {
    if (failReads_) return -1;
    int index = static_cast<int>(static_cast<int*>(device) - devices_);
    // The map's `operator[]` adds a zeroed reading for a device that has none, so a test that
    // cares only about availability can leave the readings out.
    const Reading& r = readings_[index];
    // Writes at most three values, even when the caller has room for more; the values beyond them
    // stay as they were.
    for (int i = 0; i < count && i < 3; i++) values[i] = r.v[i];
    return 0;
  }
  void close(void*) override {}

 private:
  std::vector<int> types_;
  std::map<int, Reading> readings_;
  bool failReads_;
  int devices_[8] = {};
};

// Gravity alone, along z: a device at rest.
const Reading STILL_ACCELERATION = {{0.0f, 0.0f, 9.81f}};
// One radian per second about z, the rate from which the orientation test takes its expected
// angle.
const Reading TURN_ABOUT_Z = {{0.0f, 0.0f, 1.0f}};

// Boots the plugin in a fresh machine together with a small script that the tests call by name. A
// test begins with `start`, which puts the fake sensors in place, or with `bootWithScript`, which
// leaves the backend alone. After that it evaluates expressions through `intOf` and `textOf` and
// moves time on with `pass`.
class SensorPluginTest : public PluginTest {
 protected:
  void start(std::vector<int> types, std::map<int, Reading> readings = {}, bool failReads = false) {
    // The backend goes in before the boot, so that the plugin meets the fake sensors from its
    // first call on.
    useSensorBackend(std::make_unique<FakeSensors>(std::move(types), std::move(readings), failReads));
    bootWithScript();
  }
  void bootWithScript() {
    boot("sensor");
    // The script turns results into something a test can compare. `onSample` counts its calls and
    // appends one entry to `got`, built from the user value and the three axes, such as
    // `a:1.5,-2,9.75;`. `vec`, `quat` and `offset` unpack tuples into text separated by spaces,
    // which `numbers` reads back.
    ASSERT_EQ(compile("typeof chn = Chn;;\n"
                      "var got = \"\";;\n"
                      "var calls = 0;;\n"
                      "fun unplugged() = set chn = _openchannel nil nil nil; 0;;\n"
                      "fun onSample(o, u, v, reading, second) = let v -> [x y z] in (\n"
                      "  set calls = calls + 1;\n"
                      "  set got = strcat got sprintf \"%s:%f,%f,%f;\" [u x y z]; 0);;\n"
                      "fun vec(t) = let _GetVectorData t -> [x y z] in sprintf \"%f %f %f\" [x y z];;\n"
                      "fun quat() = let _GetDeviceQuaternionOrientation 0 -> [x y z w] in\n"
                      "  sprintf \"%f %f %f %f\" [x y z w];;\n"
                      "fun offset(a, b, c, d) = let _GetLocationOffset a b c d -> [e n] in\n"
                      "  sprintf \"%f %f\" [e n];;\n"),
              0)
        << log->text();
    // Opens the channel held in `chn`, which the callbacks are created on and `TearDown` kills.
    ASSERT_EQ(evaluate("unplugged"), 1) << log->text();
    // Set last: an assertion that fails above returns from this function early, and `TearDown`
    // then evaluates nothing that depends on `chn`.
    scriptReady_ = true;
  }
  // May run twice for one test, since the availability test calls it after each row and the
  // framework calls it again at the end. Clearing the flag keeps the second run from evaluating in
  // a machine that is already down.
  void TearDown() override {
    if (scriptReady_) evaluate("_killchannel chn");
    scriptReady_ = false;
    PluginTest::TearDown();
  }
  // Keeps three outcomes apart: -999 for an expression that failed, -777 for a nil result,
  // otherwise the integer. The plugin has a real answer of -1, so that value could not mark either
  // case.
  int intOf(const std::string& expression) {
    if (evaluate(expression) != 1) return -999;
    return result() == NIL ? -777 : resultInt();
  }
  // The text for a failure holds no number, so `numbers` makes an empty vector of it and a check
  // of its size or values fails.
  std::string textOf(const std::string& expression) {
    return evaluate(expression) == 1 ? resultString() : std::string("<failed>");
  }
  // One pass of the VM loop: the main-loop hook polls, then the posted samples run.
  void pass() {
    ZelmSensorMainLoopPlugin(m);
    runEventsFor(0);
  }
  bool scriptReady_ = false;
  // Reads up to the first word that is not a number: "0 0 0 1" gives four values, "<failed>" gives
  // none.
  std::vector<double> numbers(const std::string& text) {
    std::istringstream in(text);
    std::vector<double> values;
    for (double v; in >> v;) values.push_back(v);
    return values;
  }
};

TEST_F(SensorPluginTest, OrientationIsAvailableExactlyWithAnAccelerometerAndAGyroscope) {
  // The last row mixes in two device types the plugin has no use for and lists the gyroscope
  // before the accelerometer, so neither position nor unknown neighbours may matter.
  const struct {
    std::vector<int> types;
    int accelerometer, gyroscope, orientation;
  } rows[] = {
      {{}, 0, 0, 0},
      {{SensorBackend::ACCELEROMETER}, 1, 0, 0},
      {{SensorBackend::GYROSCOPE}, 0, 1, 0},
      {{SensorBackend::ACCELEROMETER, SensorBackend::GYROSCOPE}, 1, 1, 1},
      {{7, SensorBackend::GYROSCOPE, 9, SensorBackend::ACCELEROMETER}, 1, 1, 1},
  };
  for (const auto& row : rows) {
    start(row.types);
    EXPECT_EQ(intOf("_IsSensorAvailable SENSOR_TYPE_ACCELEROMETER"), row.accelerometer);
    EXPECT_EQ(intOf("_IsSensorAvailable SENSOR_TYPE_GYROSCOPE"), row.gyroscope);
    EXPECT_EQ(intOf("_IsSensorAvailable SENSOR_TYPE_ORIENTATION"), row.orientation);
    // Types without a device behind them, and numbers outside the range of types, answer 0 and not
    // nil.
    for (const char* never : {"SENSOR_TYPE_UNKNOWN", "SENSOR_TYPE_MAGNETIC_FIELD", "SENSOR_TYPE_LIGHT",
                              "SENSOR_TYPE_PROXIMITY", "99", "(-1)"}) {
      EXPECT_EQ(intOf(std::string("_IsSensorAvailable ") + never), 0) << never;
    }
    // Only a nil argument gives nil, seen here as -777.
    EXPECT_EQ(intOf("_IsSensorAvailable nil"), -777);
    // Each row needs a machine and a backend of its own, so this one is taken down before the next
    // `start`.
    TearDown();
  }
}

TEST_F(SensorPluginTest, TheOrientationTypeIsNoSensorOfItsOwn) {
  start({SensorBackend::ACCELEROMETER, SensorBackend::GYROSCOPE});
  // Orientation is available with these two devices but cannot be switched itself. The refusal is
  // -1, unlike the nil given for a sensor that is not there.
  EXPECT_EQ(intOf("_SetSensorEnable SENSOR_TYPE_ORIENTATION 1"), -1);
  // The refused call must not have switched on the sensors that orientation is derived from.
  EXPECT_EQ(intOf("_IsSensorEnabled SENSOR_TYPE_ACCELEROMETER"), 0);
  EXPECT_EQ(intOf("_IsSensorEnabled SENSOR_TYPE_ORIENTATION"), 0);
  EXPECT_EQ(intOf("if (_CrSensorCallBack chn SENSOR_TYPE_ORIENTATION @onSample \"o\") == nil then 1 else 0"), 1);
  EXPECT_TRUE(log->contains("Axis sensor failed\n")) << log->text();
  EXPECT_EQ(intOf("if (_GetVectorData SENSOR_TYPE_ORIENTATION) == nil then 1 else 0"), 1);
  EXPECT_TRUE(log->contains("_GetVectorData : invalid sensor\n")) << log->text();

  // From here on the orientation's state is followed as the AND of the two switches: accelerometer
  // alone 0, both 1, accelerometer off again 0.
  EXPECT_EQ(intOf("_SetSensorEnable SENSOR_TYPE_ACCELEROMETER 1"), 1);
  EXPECT_EQ(intOf("_IsSensorEnabled SENSOR_TYPE_ORIENTATION"), 0);
  EXPECT_EQ(intOf("_SetSensorEnable SENSOR_TYPE_GYROSCOPE 1"), 1);
  EXPECT_EQ(intOf("_IsSensorEnabled SENSOR_TYPE_ORIENTATION"), 1);
  EXPECT_EQ(intOf("_SetSensorEnable SENSOR_TYPE_ACCELEROMETER 0"), 1);
  EXPECT_EQ(intOf("_IsSensorEnabled SENSOR_TYPE_ORIENTATION"), 0);
}

TEST_F(SensorPluginTest, OrientationFollowsTheMotionOnlyWhileBothSensorsAreOn) {
  start({SensorBackend::ACCELEROMETER, SensorBackend::GYROSCOPE}, {{0, STILL_ACCELERATION}, {1, TURN_ABOUT_Z}});
  const std::string identity = textOf("quat");
  // No rotation, in the order x, y, z, w.
  EXPECT_EQ(numbers(identity), (std::vector<double>{0, 0, 0, 1}));
  ASSERT_EQ(intOf("_SetSensorEnable SENSOR_TYPE_GYROSCOPE 1"), 1);
  // The gyroscope reports a turn in these five passes, but without the accelerometer none of it
  // may reach the orientation.
  for (int i = 0; i < 5; i++) pass();
  EXPECT_EQ(textOf("quat"), identity);

  ASSERT_EQ(intOf("_SetSensorEnable SENSOR_TYPE_ACCELEROMETER 1"), 1);
  // The turn is integrated over the real time between passes, in steps well below the longest
  // one the filter takes (40 ms).
  for (int i = 0; i < 40; i++) {
    pass();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Forty passes at least 5 ms apart span about 0.2 s, which at 1 rad/s is a turn of about 0.2
  // rad. The quaternion holds the sine of half the angle, about 0.1, and the factor 0.7071 leaves
  // about 0.07 in each of y and z. Their sum of about 0.14 is well clear of the 0.05 asked for,
  // which leaves room for uneven timing.
  std::vector<double> q = numbers(textOf("quat"));
  ASSERT_EQ(q.size(), 4u);
  // The still device's orientation is c = (-0.7071, 0, 0, 0.7071); a turn about the sensor's z
  // shows in y and z of c ⊗ q.
  EXPECT_GT(std::fabs(q[1]) + std::fabs(q[2]), 0.05) << textOf("quat");
  // The result must stay a unit quaternion; the tolerance covers single precision and the trip
  // through text.
  EXPECT_NEAR(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3], 1.0, 1e-4);

  ASSERT_EQ(intOf("_SetSensorEnable SENSOR_TYPE_GYROSCOPE 0"), 1);
  // Checked without another pass: switching one sensor off is enough to bring back the identity.
  EXPECT_EQ(textOf("quat"), identity);
}

TEST_F(SensorPluginTest, EveryCallbackOfASensorGetsEachSample) {
  // The values are exact in binary, so the text the script prints can be compared as a whole.
  start({SensorBackend::ACCELEROMETER, SensorBackend::GYROSCOPE}, {{0, {{1.5f, -2.0f, 9.75f}}}, {1, TURN_ABOUT_Z}});
  ASSERT_EQ(intOf("if (_CrSensorCallBack chn SENSOR_TYPE_ACCELEROMETER @onSample \"a\") == nil then 0 else 1"), 1);
  ASSERT_EQ(intOf("if (_CrSensorCallBack chn SENSOR_TYPE_ACCELEROMETER @onSample \"b\") == nil then 0 else 1"), 1);
  pass();
  EXPECT_EQ(intOf("calls"), 0);  // nothing is read while the sensor is off
  ASSERT_EQ(intOf("_SetSensorEnable SENSOR_TYPE_ACCELEROMETER 1"), 1);
  pass();
  pass();
  // Two passes times two callbacks.
  EXPECT_EQ(intOf("calls"), 4);
  std::string got = textOf("got");
  // Within a pass the callbacks run in the order they were created.
  EXPECT_EQ(got, "a:1.5,-2,9.75;b:1.5,-2,9.75;"
                 "a:1.5,-2,9.75;b:1.5,-2,9.75;");
}

TEST_F(SensorPluginTest, ADisabledSensorKeepsItsLastSample) {
  start({SensorBackend::ACCELEROMETER, SensorBackend::GYROSCOPE}, {{0, {{0.5f, 0.25f, 9.5f}}}, {1, TURN_ABOUT_Z}});
  // Before the first poll a sample is zeros, not nil, as long as the sensor is available.
  EXPECT_EQ(numbers(textOf("vec SENSOR_TYPE_ACCELEROMETER")), (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(numbers(textOf("vec SENSOR_TYPE_GYROSCOPE")), (std::vector<double>{0, 0, 0}));
  ASSERT_EQ(intOf("_SetSensorEnable SENSOR_TYPE_ACCELEROMETER 1"), 1);
  pass();
  ASSERT_EQ(intOf("_SetSensorEnable SENSOR_TYPE_ACCELEROMETER 0"), 1);
  // A poll while the sensor is off must neither clear nor replace the sample read before.
  pass();
  EXPECT_EQ(numbers(textOf("vec SENSOR_TYPE_ACCELEROMETER")), (std::vector<double>{0.5, 0.25, 9.5}));
  // The accelerometer has a sample by now, yet its single-value reading is still 0.0; the three
  // axes come only through `_GetVectorData`.
  ASSERT_EQ(evaluate("_GetFloatData SENSOR_TYPE_ACCELEROMETER"), 1);
  EXPECT_EQ(result(), 0);  // the float 0.0
}

TEST_F(SensorPluginTest, AFailedReadLeavesAZeroSampleAndPostsNothing) {
  // The device exists and can be enabled; only its reads fail.
  start({SensorBackend::ACCELEROMETER}, {}, true);
  ASSERT_EQ(intOf("if (_CrSensorCallBack chn SENSOR_TYPE_ACCELEROMETER @onSample \"a\") == nil then 0 else 1"), 1);
  ASSERT_EQ(intOf("_SetSensorEnable SENSOR_TYPE_ACCELEROMETER 1"), 1);
  pass();
  EXPECT_EQ(intOf("calls"), 0);
  EXPECT_EQ(numbers(textOf("vec SENSOR_TYPE_ACCELEROMETER")), (std::vector<double>{0, 0, 0}));
}

TEST_F(SensorPluginTest, SamplesOfADestroyedCallbackAreDroppedAndFreed) {
  start({SensorBackend::ACCELEROMETER}, {{0, STILL_ACCELERATION}});
  ASSERT_EQ(compile("typeof cb = ObjSensorCB;;\n"
                    "fun make() = set cb = _CrSensorCallBack chn SENSOR_TYPE_ACCELEROMETER @onSample \"a\"; 0;;\n"),
            0);
  ASSERT_EQ(evaluate("make"), 1);
  ASSERT_EQ(intOf("_SetSensorEnable SENSOR_TYPE_ACCELEROMETER 1"), 1);
  // Three passes of samples queued, then the object goes before they run.
  for (int i = 0; i < 3; i++) ZelmSensorMainLoopPlugin(m);
  EXPECT_EQ(intOf("_DsSensorCallBack cb"), 0);
  EXPECT_TRUE(log->contains("Sensor object destroyed.\n"));
  runEventsFor(0);
  auto messages = log->messages();
  // One line for each of the three queued samples shows that all of them were delivered and found
  // no callback.
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "Sensor not found\n"), 3) << log->text();
  EXPECT_EQ(intOf("calls"), 0);
  // Destroying the same object again still answers 0; nil is the one argument that gives nil.
  EXPECT_EQ(intOf("_DsSensorCallBack cb"), 0);
  EXPECT_EQ(intOf("if (_DsSensorCallBack nil) == nil then 1 else 0"), 1);
}

TEST_F(SensorPluginTest, ArgumentsThatAreNilOrUnavailableGiveNilWithTheirLines) {
  // With an accelerometer and no gyroscope, the same calls can be tried on a sensor that is there,
  // one that is missing, and the orientation that needs both.
  start({SensorBackend::ACCELEROMETER});
  const struct {
    const char* call;
    const char* line;
  } rows[] = {
      {"_IsSensorEnabled nil", "_IsSensorEnabled : No Sensor Type Given\n"},
      {"_IsSensorEnabled SENSOR_TYPE_GYROSCOPE", "_IsSensorEnabled : invalid sensor\n"},
      {"_SetSensorEnable nil 1", "_SetSensorEnable : No Sensor Type Given\n"},
      {"_SetSensorEnable SENSOR_TYPE_GYROSCOPE 1", "_SetSensorEnable : invalid sensor\n"},
      {"_GetVectorData nil", "_GetVectorData : No Sensor Type Given\n"},
      {"_GetVectorData SENSOR_TYPE_LIGHT", "_GetVectorData : sensor not available\n"},
      {"_GetFloatData nil", "_GetFloatData : No Sensor Type Given\n"},
      {"_GetFloatData SENSOR_TYPE_GYROSCOPE", "_GetFloatData : sensor not available\n"},
      {"_GetDeviceQuaternionOrientation 0", "_GetDeviceQuaternionOrientation : sensor not available\n"},
      {"_SetDeviceVibration nil", "_SetDeviceVibration : Define a time duration\n"},
      {"_SetDeviceVibration 0", "_SetDeviceVibration : Define a correct time duration\n"},
      {"_SetDeviceVibrationPattern nil 0", "_SetDeviceVibrationPattern : Define a pattern\n"},
      {"_CrSensorCallBack nil SENSOR_TYPE_ACCELEROMETER @onSample \"a\"", "Channel NIL\n"},
      {"_CrSensorCallBack chn SENSOR_TYPE_ACCELEROMETER nil \"a\"", "Channel NIL\n"},
      {"_CrSensorCallBack chn SENSOR_TYPE_GYROSCOPE @onSample \"a\"", "Axis sensor failed\n"},
      {"_GetDeviceLocation", nullptr},
      {"_GetLocationOffset nil 0.0 0.0 0.0", nullptr},
      {"_GetLocationOffset 0.0 0.0 0.0 nil", nullptr},
  };
  for (const auto& row : rows) {
    // The calls return integers, floats, tuples and objects, so the script reduces each to 1 for
    // nil and 0 for anything else. A call that fails to evaluate gives -999 and cannot pass for
    // nil.
    EXPECT_EQ(intOf(std::string("if (") + row.call + ") == nil then 1 else 0"), 1) << row.call;
    // A null line marks a call that gives nil without a message to look for.
    if (row.line) {
      EXPECT_TRUE(log->contains(row.line)) << row.call << "\n" << log->text();
    }
  }
}

TEST_F(SensorPluginTest, VibrationAndLocationSwitchesAnswerOne) {
  start({});
  // None of these needs a sensor. The first pattern has a nil and a negative entry among its
  // durations and the second holds nothing but nil; both are accepted.
  for (const char* call : {"_SetDeviceVibration 200", "_SetDeviceVibrationPattern 100::nil::(-1)::300::nil 1",
                           "_SetDeviceVibrationPattern nil::nil 0", "_StartDeviceVibration", "_StopDeviceVibration",
                           "_StartDeviceLocation", "_StopDeviceLocation"}) {
    EXPECT_EQ(intOf(call), 1) << call;
  }
}

TEST_F(SensorPluginTest, LocationOffsetsInMetres) {
  start({});
  // The arguments are two positions in radians, each as longitude then latitude. At the equator
  // 0.001 rad of longitude is 0.001 times the earth's equatorial radius of 6378137 m, or 6378.137
  // m east. The same step in latitude follows the smaller meridian radius there, about 6335439 m,
  // and gives 6335.44 m north.
  const struct {
    const char* call;
    double east, north, tolerance;
  } rows[] = {
      {"offset 0.5 0.25 0.5 0.25", 0, 0, 0},
      {"offset 0.0 0.0 0.0 0.001", 0, 6335.44, 0.01},
      {"offset 0.0 0.0 0.001 0.0", 6378.137, 0, 0.01},
  };
  for (const auto& row : rows) {
    std::vector<double> v = numbers(textOf(row.call));
    // The allowance grows with the distance: for 6378.137 it is 0.01 + 0.0064, while for equal
    // positions it is 0 and the result must be exact.
    ASSERT_EQ(v.size(), 2u) << row.call;
    // Scripts get single-precision floats.
    EXPECT_NEAR(v[0], row.east, row.tolerance + std::fabs(row.east) * 1e-6) << row.call;
    EXPECT_NEAR(v[1], row.north, row.tolerance + std::fabs(row.north) * 1e-6) << row.call;
  }
  // The two equal positions give the float 0.0 twice.
  ASSERT_EQ(evaluate("let _GetLocationOffset 0.5 0.25 0.5 0.25 -> [e n] in if e == 0.0 && n == 0.0 then 1 else 0"), 1);
  EXPECT_EQ(resultInt(), 1);
}

// Real SDL finds no sensor on this machine: every type is unavailable and nothing waits.
TEST_F(SensorPluginTest, WithoutSensorsEveryTypeIsUnavailable) {
  // No fake is installed here, so the plugin runs on the backend it has by itself.
  bootWithScript();
  for (int type = 0; type <= 6; type++) EXPECT_EQ(intOf("_IsSensorAvailable " + std::to_string(type)), 0) << type;
  EXPECT_EQ(intOf("if (_SetSensorEnable 1 1) == nil then 1 else 0"), 1);
  EXPECT_EQ(intOf("if (_GetDeviceQuaternionOrientation 0) == nil then 1 else 0"), 1);
  pass();
  // Asked directly, the manager answers with the identity where the script function gives nil.
  Quaternion q = SSensorManager::GetInstance()->GetDeviceOrientation(0);
  EXPECT_EQ(q.w, 1.0f);
  EXPECT_EQ(q.x, 0.0f);
}

TEST_F(SensorPluginTest, ThePackageHoldsItsTwentyFourRows) {
  start({});
  // A kind of 0 or more is the function's number of arguments; the constants have -1 and the
  // object type -3.
  const struct {
    const char* name;
    int kind;
    const char* type;
  } expected[] = {
      {"ObjSensorCB", -3, ""},
      {"SENSOR_TYPE_UNKNOWN", -1, "I"},
      {"SENSOR_TYPE_ACCELEROMETER", -1, "I"},
      {"SENSOR_TYPE_MAGNETIC_FIELD", -1, "I"},
      {"SENSOR_TYPE_GYROSCOPE", -1, "I"},
      {"SENSOR_TYPE_LIGHT", -1, "I"},
      {"SENSOR_TYPE_PROXIMITY", -1, "I"},
      {"SENSOR_TYPE_ORIENTATION", -1, "I"},
      {"_IsSensorAvailable", 1, "fun [I] I"},
      {"_IsSensorEnabled", 1, "fun [I] I"},
      {"_SetSensorEnable", 2, "fun [I I] I"},
      {"_GetVectorData", 1, "fun [I] [F F F]"},
      {"_GetFloatData", 1, "fun [I] F"},
      {"_GetDeviceQuaternionOrientation", 1, "fun [I] [F F F F]"},
      {"_SetDeviceVibration", 1, "fun [I] I"},
      {"_SetDeviceVibrationPattern", 2, "fun [[I r1] I] I"},
      {"_StartDeviceVibration", 0, "fun [] I"},
      {"_StopDeviceVibration", 0, "fun [] I"},
      {"_StartDeviceLocation", 0, "fun [] I"},
      {"_StopDeviceLocation", 0, "fun [] I"},
      {"_GetDeviceLocation", 0, "fun [] [F F F]"},
      {"_GetLocationOffset", 4, "fun [F F F F] [F F]"},
      {"_CrSensorCallBack", 4, "fun [Chn I fun [ObjSensorCB u0 [F F F] F F] u1 u0] ObjSensorCB"},
      {"_DsSensorCallBack", 1, "fun [ObjSensorCB] I"},
  };
  // The machine keeps the chain of its system packages, newest first, in global 5.
  int32_t package = Msearchpak(m, MMgetglobal(m, 5), "SensorsEngine.pkg-1.0");
  // A negative result means that the package was not found.
  ASSERT_GE(package, 0);
  std::vector<int32_t> rows;
  // The chain starts at the row registered last, so each one is put in front of those already
  // collected and `rows` ends up in registration order.
  for (int32_t var = MMfetch(m, package, PAK_VARS); ISREF(var); var = MMfetch(m, OTOP(var), VAR_NEXT)) rows.insert(rows.begin(), OTOP(var));
  ASSERT_EQ(rows.size(), sizeof expected / sizeof expected[0]);
  ASSERT_EQ(sSensorDefCount, 24);
  for (size_t i = 0; i < rows.size(); i++) {
    const char* type = Mbarestr(m, MMfetch(m, rows[i], VAR_TYPE));
    EXPECT_STREQ(Mbarestr(m, MMfetch(m, rows[i], VAR_NAME)), expected[i].name);
    EXPECT_EQ(OTOI(MMfetch(m, rows[i], VAR_KIND)), expected[i].kind) << expected[i].name;
    // The type's text may come back null, which is compared as an empty string, as the table has
    // it for `ObjSensorCB`.
    EXPECT_EQ(std::string(type ? type : ""), expected[i].type) << expected[i].name;
  }
  // Row 0 is the object type, so the constant for type t stands in row 1 + t: the gyroscope's 3 is
  // in row 4.
  for (int type = 0; type <= 6; type++) EXPECT_EQ(sSensorDef[1 + type].value, ITOO(type));
}

}  // namespace
