// The joypad plugin with SDL's virtual controllers: samples as the callback sees them, hot plug,
// rumble, late samples of closed objects, and the package as registered.
#include <algorithm>
#include <atomic>

#include "environments.h"
#include "joypad_live_fixture.h"
#include "joypad_plugin.h"
#include "joypad_state.h"
#include "objects.h"
#include "record_refusals.h"
#include "string_values.h"
#include "variables.h"

namespace {

// The positions in a sample text (see the fixture's script).
enum SampleField { LX, LY, Z, RX, RY, ZR, HAT0, HAT1, HAT2, HAT3, LT, RT, COUNT, BUTTON0 };

constexpr int NOT_A_BUTTON = -1;

// What holds for every sample, whatever the controller does.
void expectFixedFields(const std::vector<int>& s) {
  ASSERT_EQ(s.size(), static_cast<size_t>(BUTTON0 + 16));
  EXPECT_EQ(s[Z], 0);
  EXPECT_EQ(s[ZR], 0);
  EXPECT_EQ(s[HAT1], -1);
  EXPECT_EQ(s[HAT2], -1);
  EXPECT_EQ(s[HAT3], -1);
  EXPECT_EQ(s[COUNT], 16);
  for (int unused : {10, 11, 13, 14, 15}) EXPECT_EQ(s[BUTTON0 + unused], 0) << "button " << unused;
}

class JoypadTest : public JoypadLiveTest {
 protected:
  // Opens device 0 with nothing plugged, then plugs the pad in and waits for its first sample.
  void openAndPlug() {
    ASSERT_NE(vmInt("if (open 0) == nil then 0 else 1"), 0) << log->text();
    ASSERT_GE(pad.plug(), 0) << SDL_GetError();
    ASSERT_TRUE(waitSamplesAbove(0)) << log->text();
  }
};

TEST_F(JoypadTest, AnObjectOpenedWithNothingPluggedStartsAndStopsWithTheController) {
  EXPECT_EQ(vmInt("if (open 0) == nil then 0 else 1"), 1);
  EXPECT_TRUE(log->contains("Joypad No joysticks connected!")) << log->text();
  serveFor(100);
  EXPECT_EQ(vmInt("samples"), 0);

  ASSERT_EQ(pad.plug(), 0) << SDL_GetError();
  ASSERT_TRUE(waitSamplesAbove(0)) << log->text();
  expectFixedFields(lastSample());

  pad.unplug();
  ASSERT_TRUE(waitSamplesStop());
  int unplugged = vmInt("samples");
  serveFor(200);
  EXPECT_EQ(vmInt("samples"), unplugged);

  ASSERT_EQ(pad.plug(), 0) << SDL_GetError();
  EXPECT_TRUE(waitSamplesAbove(unplugged)) << log->text();
}

TEST_F(JoypadTest, AControllerPluggedBeforeTheOpenIsSampledAtOnce) {
  // A first object on another index starts SDL's controller subsystem, which the pad needs.
  ASSERT_EQ(vmInt("if (open 3) == nil then 0 else 1"), 1);
  ASSERT_EQ(pad.plug(), 0) << SDL_GetError();
  serveFor(50);
  EXPECT_EQ(vmInt("samples"), 0);
  ASSERT_EQ(vmInt("if (open 0) == nil then 0 else 1"), 1);
  EXPECT_TRUE(waitSamplesAbove(0)) << log->text();
}

TEST_F(JoypadTest, SticksAndTriggersAreScaledToAThousand) {
  openAndPlug();
  const struct {
    int16_t sdl;
    int stick;
  } sticks[] = {{-32768, -1000}, {16384, 500}, {32, 0}, {32767, 1000}};
  for (const auto& row : sticks) {
    for (auto a : {SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY, SDL_CONTROLLER_AXIS_RIGHTX,
                   SDL_CONTROLLER_AXIS_RIGHTY}) {
      pad.axis(a, row.sdl);
    }
    auto s = waitSample([&](const std::vector<int>& v) { return v.size() > RY && v[LX] == row.stick && v[RY] == row.stick; });
    expectFixedFields(s);
    EXPECT_EQ(s[LX], row.stick) << row.sdl;
    EXPECT_EQ(s[LY], row.stick) << row.sdl;
    EXPECT_EQ(s[RX], row.stick) << row.sdl;
    EXPECT_EQ(s[RY], row.stick) << row.sdl;
  }
  // SDL reads a trigger's full axis as 0 (released) to 32767 (fully pressed).
  const struct {
    int16_t left, right;
    int leftScaled, rightScaled;
  } triggers[] = {{-32768, 32767, 0, 1000}, {32767, -32768, 1000, 0}, {-32768, -32768, 0, 0}};
  for (const auto& row : triggers) {
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, row.left);
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, row.right);
    auto s = waitSample([&](const std::vector<int>& v) {
      return v.size() > RT && v[LT] == row.leftScaled && v[RT] == row.rightScaled;
    });
    expectFixedFields(s);
    EXPECT_EQ(s[LT], row.leftScaled);
    EXPECT_EQ(s[RT], row.rightScaled);
  }
}

TEST_F(JoypadTest, TheDirectionPadReadsAsTheFirstHat) {
  openAndPlug();
  const struct {
    bool up, down, left, right;
    int hat;
  } rows[] = {{true, false, false, true, 4500}, {true, false, false, false, 0}, {false, true, true, false, 22500},
              {false, true, false, false, 18000}, {false, false, true, false, 27000}, {false, false, false, true, 9000},
              {false, false, false, false, -1},  {true, false, true, false, 0},     {false, true, false, true, 18000}};
  for (const auto& r : rows) {
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_UP, r.up);
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, r.down);
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, r.left);
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, r.right);
    // Each row differs from the one before it, so the wait ends on this row's sample.
    auto s = waitSample([&](const std::vector<int>& v) { return v.size() > HAT0 && v[HAT0] == r.hat; });
    expectFixedFields(s);
    EXPECT_EQ(s[HAT0], r.hat) << r.up << r.down << r.left << r.right;
    // The pad's buttons are no buttons of the list.
    for (int b = 0; b < 16 && s.size() == BUTTON0 + 16u; b++) EXPECT_EQ(s[BUTTON0 + b], 0) << b;
  }
}

TEST_F(JoypadTest, EachButtonReachesItsPlaceInTheList) {
  openAndPlug();
  const struct {
    SDL_GameControllerButton sdl;
    int place;
  } rows[] = {
      {SDL_CONTROLLER_BUTTON_A, 0},           {SDL_CONTROLLER_BUTTON_B, 1},
      {SDL_CONTROLLER_BUTTON_X, 2},           {SDL_CONTROLLER_BUTTON_Y, 3},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 4}, {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 5},
      {SDL_CONTROLLER_BUTTON_BACK, 6},        {SDL_CONTROLLER_BUTTON_START, 7},
      {SDL_CONTROLLER_BUTTON_LEFTSTICK, 8},   {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 9},
      {SDL_CONTROLLER_BUTTON_GUIDE, 12},      {SDL_CONTROLLER_BUTTON_MISC1, NOT_A_BUTTON},
      {SDL_CONTROLLER_BUTTON_PADDLE1, NOT_A_BUTTON}, {SDL_CONTROLLER_BUTTON_TOUCHPAD, NOT_A_BUTTON},
  };
  for (const auto& row : rows) {
    pad.releaseAll();
    pad.button(row.sdl, true);
    // A marker axis moves with every row, so the wait ends on a sample taken after the press.
    int16_t marker = static_cast<int16_t>(1000 * (&row - rows + 1));
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, marker);
    auto s = waitSample([&](const std::vector<int>& v) { return v.size() > LX && v[LX] == normalizeAxis(marker); });
    expectFixedFields(s);
    ASSERT_EQ(s[LX], normalizeAxis(marker));
    for (int b = 0; b < 16; b++) EXPECT_EQ(s[BUTTON0 + b], b == row.place ? 1 : 0) << "SDL button " << row.sdl << ", element " << b;
  }
  // All pressed at once: every mapped element, and still nothing at 10, 11, 13, 14 and 15.
  for (const auto& row : rows) pad.button(row.sdl, true);
  pad.axis(SDL_CONTROLLER_AXIS_LEFTX, -5000);
  auto s = waitSample([&](const std::vector<int>& v) { return v.size() > LX && v[LX] == normalizeAxis(-5000); });
  expectFixedFields(s);
  for (int b : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12}) EXPECT_EQ(s[BUTTON0 + b], 1) << b;
}

TEST_F(JoypadTest, RumbleReachesBothMotorsForHalfASecond) {
  openAndPlug();
  EXPECT_EQ(vmInt("_StartJoypadRumble pad 0.5"), 0);
  auto calls = pad.rumbles();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front(), std::make_pair(32767, 32767));

  EXPECT_EQ(vmInt("_StartJoypadRumble pad 1.0"), 0);
  EXPECT_EQ(pad.rumbles().back(), std::make_pair(65535, 65535));
  EXPECT_EQ(vmInt("_StartJoypadRumble pad nil"), 0);
  EXPECT_EQ(pad.rumbles().back(), std::make_pair(0, 0));
  EXPECT_EQ(vmInt("_StartJoypadRumble pad 1.5"), 0);
  EXPECT_EQ(pad.rumbles().back(), std::make_pair(65535, 65535));
  EXPECT_EQ(vmInt("_StopJoypadRumble pad"), 0);
  EXPECT_EQ(pad.rumbles().back(), std::make_pair(0, 0));

  pad.refuseRumble = true;
  EXPECT_EQ(vmInt("_StartJoypadRumble pad 0.5"), 0);
  EXPECT_TRUE(log->contains("Joypad StartRumble error: the test pad refuses to rumble")) << log->text();

  EXPECT_EQ(vmInt("_CloseJoypad pad"), 0);
  EXPECT_EQ(vmInt("if (_StartJoypadRumble pad 0.5) == nil then 1 else 0"), 1);
  EXPECT_EQ(vmInt("if (_StopJoypadRumble pad) == nil then 1 else 0"), 1);
  EXPECT_EQ(vmInt("if (_StartJoypadRumble nil 0.5) == nil then 1 else 0"), 1);
}

TEST_F(JoypadTest, RumbleWithNothingPluggedDoesNothing) {
  ASSERT_EQ(vmInt("if (open 0) == nil then 0 else 1"), 1);
  EXPECT_EQ(vmInt("_StartJoypadRumble pad 0.5"), 0);
  EXPECT_EQ(vmInt("_StopJoypadRumble pad"), 0);
  EXPECT_FALSE(log->contains("Joypad StartRumble error")) << log->text();
}

// Counts the joypad's samples as the poll threads post them.
std::atomic<int> samplesPosted{0};
int (*realPost)(int, intptr_t, intptr_t) = nullptr;
int countingPost(int event, intptr_t a, intptr_t b) {
  if (event == JOYPAD_DATA_CB) samplesPosted++;
  return realPost(event, a, b);
}

TEST_F(JoypadTest, EverySampleIsDeliveredOrDroppedOnceWhenTheObjectCloses) {
  realPost = ww->OBJpostEvent;
  ww->OBJpostEvent = countingPost;
  samplesPosted = 0;
  openAndPlug();
  // Held up on the VM thread for a while, the samples pile up behind this work; the object closes
  // before any of them runs.
  int closed = vm([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    return evaluate("_CloseJoypad pad") == 1 ? resultInt() : -1;
  });
  EXPECT_EQ(closed, 0);
  serveFor(100);
  ww->OBJpostEvent = realPost;
  auto messages = log->messages();
  int dropped = static_cast<int>(std::count(messages.begin(), messages.end(), "Joypad not found\n"));
  EXPECT_GE(dropped, 3) << log->text();
  EXPECT_EQ(vmInt("samples") + dropped, samplesPosted.load());
  EXPECT_TRUE(log->contains("Joypad object destroyed.\n"));
}

TEST_F(JoypadTest, NilChannelsCallbacksAndIndexesGiveNil) {
  const char* const rows[] = {"_OpenJoypad chn nil 0", "_OpenJoypad nil @onPad 0", "_OpenJoypadEx chn 0 nil 0",
                              "_OpenJoypadEx nil 0 @onPad 0"};
  for (const char* call : rows) {
    EXPECT_EQ(vmInt(std::string("if (") + call + ") == nil then 1 else 0"), 1) << call;
  }
  auto messages = log->messages();
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "Channel NIL\n"), 4) << log->text();
  EXPECT_EQ(vmInt("if (_OpenJoypadEx chn nil @onPad 0) == nil then 1 else 0"), 1);
  EXPECT_TRUE(log->contains("_OpenJoypadEx : device index NIL\n")) << log->text();
  EXPECT_EQ(vmInt("if (_CloseJoypad nil) == nil then 1 else 0"), 1);
}

TEST_F(JoypadTest, ClosingTheChannelDestroysTheJoypad) {
  openAndPlug();
  EXPECT_EQ(vm([this] { return evaluate("_killchannel chn"); }), 1);
  EXPECT_TRUE(log->contains("Joypad object destroyed.\n")) << log->text();
  EXPECT_EQ(vmInt("if (_StartJoypadRumble pad 0.5) == nil then 1 else 0"), 1);
  EXPECT_EQ(vmInt("_CloseJoypad pad"), 0);
  ASSERT_TRUE(waitSamplesStop());
}

// Without the main thread serving its calls, SDL cannot be started, and nothing opens.
class JoypadWithoutMainThreadTest : public PluginTest {
 protected:
  void SetUp() override { boot("joypad"); }
};

TEST_F(JoypadWithoutMainThreadTest, AnOpenGivesNilWhenSdlCannotStart) {
  ASSERT_EQ(compile("typeof chn = Chn;;\nfun cb(p, u, a, b, c, d, e, f, g) = 0;;\n"
                    "fun unplugged() = set chn = _openchannel nil nil nil; 0;;\n"),
            0)
      << log->text();
  ASSERT_EQ(evaluate("unplugged"), 1);
  ASSERT_EQ(evaluate("_OpenJoypad chn @cb 0"), 1) << log->text();
  EXPECT_EQ(result(), NIL);
  EXPECT_TRUE(log->contains("Joypad SDL_Init Error: the main thread has stopped")) << log->text();
  EXPECT_TRUE(log->contains("joypad failed\n"));
  evaluate("_killchannel chn");
}

// The package as the kernel holds it: each row's name, kind and type text in table order.
// The rumble natives handed words that are none of the joypads: NIL and their line. (_CloseJoypad
// deletes what its word names, if anything.)
TEST_F(JoypadWithoutMainThreadTest, WordsThatAreNoJoypadAreRefused) {
  std::vector<RecordNative> natives;
  for (const RecordNative& row : firstArgumentTakers(sJoypadDef, sJoypadDefCount, {"ObjJoypad"})) {
    if (std::string(row.name) != "_CloseJoypad") natives.push_back(row);
  }
  ASSERT_EQ(natives.size(), 2u);
  expectRecordsRefused(m, *log, natives);
}

TEST_F(JoypadWithoutMainThreadTest, ThePackageHoldsItsSixRows) {
  const struct {
    const char* name;
    int kind;
    const char* type;
  } expected[] = {
      {"ObjJoypad", -3, ""},
      {"_OpenJoypad", 3, "fun [Chn fun [ObjJoypad u0 [I I] I [I I] I [I I I I] [I I] [I r1]] u1 u0] ObjJoypad"},
      {"_OpenJoypadEx", 4, "fun [Chn I fun [ObjJoypad u0 [I I] I [I I] I [I I I I] [I I] [I r1]] u1 u0] ObjJoypad"},
      {"_CloseJoypad", 1, "fun [ObjJoypad] I"},
      {"_StartJoypadRumble", 2, "fun [ObjJoypad F] I"},
      {"_StopJoypadRumble", 1, "fun [ObjJoypad] I"},
  };
  // The machine keeps the chain of its system packages, newest first, in global 5.
  int32_t package = Msearchpak(m, MMgetglobal(m, 5), "JoypadEngine.pkg-1.0");
  ASSERT_GE(package, 0);
  std::vector<int32_t> rows;
  for (int32_t var = MMfetch(m, package, PAK_VARS); ISREF(var); var = MMfetch(m, OTOP(var), VAR_NEXT)) rows.insert(rows.begin(), OTOP(var));
  ASSERT_EQ(rows.size(), sizeof expected / sizeof expected[0]);
  ASSERT_EQ(sJoypadDefCount, static_cast<int>(rows.size()));
  for (size_t i = 0; i < rows.size(); i++) {
    const char* type = Mbarestr(m, MMfetch(m, rows[i], VAR_TYPE));
    EXPECT_STREQ(Mbarestr(m, MMfetch(m, rows[i], VAR_NAME)), expected[i].name);
    EXPECT_EQ(OTOI(MMfetch(m, rows[i], VAR_KIND)), expected[i].kind) << expected[i].name;
    EXPECT_EQ(std::string(type ? type : ""), expected[i].type) << expected[i].name;
    EXPECT_STREQ(sJoypadDef[i].name, expected[i].name);
  }
}

}  // namespace
