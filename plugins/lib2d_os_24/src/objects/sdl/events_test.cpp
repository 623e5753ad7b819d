// Event translation and dispatch on synthetic SDL events: what each event gives the script's
// callbacks, the scaling of full-screen windows and fingers, and the messages that must call
// nothing (another window's events, a window destroyed meanwhile, kinds out of range).
#include "events.h"

#include "entry_points.h"
#include "lib2d.h"
#include "lib2d/window_record.h"
#include "lib2d_fixture.h"

namespace {

// Every field not named here stays zero. What data1 and data2 mean depends on the event: the
// position for MOVED, the new width and height for RESIZED.
SDL_Event windowEvent(uint32_t id, SDL_WindowEventID what, int32_t a = 0, int32_t b = 0) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = id;
  e.window.event = what;
  e.window.data1 = a;
  e.window.data2 = b;
  return e;
}

// Only the type, the button and the position are set, so the window id stays 0, unlike in the
// events windowEvent makes.
SDL_Event button(uint32_t type, uint8_t which, int32_t x, int32_t y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = which;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// Scancode and sym travel separately: convertkeymap turns the scancode into the key code the
// script gets, while sym can become the character, as 13 does for Return.
SDL_Event key(uint32_t type, SDL_Scancode scancode, SDL_Keycode sym) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = scancode;
  e.key.keysym.sym = sym;
  return e;
}

// The text goes into a fixed array inside the event. SDL_strlcpy cuts a longer string to fit and
// still ends it with a zero.
SDL_Event text(const char* t) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  SDL_strlcpy(e.text.text, t, sizeof e.text.text);
  return e;
}

using EventsTest = Lib2DTest;

// SDL's button numbers are not the script's flags: right is 3 to SDL and arrives as 2, middle is 2
// and arrives as 16.
TEST_F(EventsTest, MouseButtonsReachTheClickCallbacksWithTheirFlags) {
  deliver(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20));
  deliver(button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 11, 21));
  deliver(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 2));
  deliver(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 3, 4));
  EXPECT_EQ(seen(), "click 10 20 1;unclick 11 21 1;click 1 2 2;click 3 4 16;");
}

// The flags of a motion are no sum of button flags: left with middle gives 2, not 1 + 16 = 17.
// Right alone gives 4, although a right click carries 2.
TEST_F(EventsTest, MotionGivesTheButtonStateAndKeepsTheLastPosition) {
  struct {
    uint32_t state;
    const char* expected;
  } rows[] = {{0, "cursor 5 6 0;"}, {SDL_BUTTON_LMASK, "cursor 5 6 1;"}, {SDL_BUTTON_MMASK, "cursor 5 6 16;"},
              {SDL_BUTTON_LMASK | SDL_BUTTON_MMASK, "cursor 5 6 2;"}, {SDL_BUTTON_RMASK, "cursor 5 6 4;"}};
  for (const auto& row : rows) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 5;
    e.motion.y = 6;
    e.motion.state = row.state;
    deliver(e);
    // seen() gives only what was called since the previous seen(), so each row is compared on its
    // own.
    EXPECT_EQ(seen(), row.expected);
  }
  EXPECT_EQ(lastMousePos.x, 5);
  EXPECT_EQ(lastMousePos.y, 6);
}

TEST_F(EventsTest, AFullScreenWindowScalesTheMouseToTheDisplayMode) {
  // The window is 1280 x 720 on a 1920 x 1080 display, a factor of 1.5 both ways: 100 * 1920 /
  // 1280 = 150 and 100 * 1080 / 720 = 150.
  giveGeometry(1280, 720, true, 1920, 1080);
  deliver(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 100));
  EXPECT_EQ(seen(), "click 150 150 1;");
}

// The position comes from the wheel event's own mouseX and mouseY. The callback gets x, y, the
// signed amount and then the buttons, 0 here.
TEST_F(EventsTest, TheWheelGivesItsPositionAndAmount) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = -2;
  e.wheel.mouseX = 30;
  e.wheel.mouseY = 40;
  deliver(e);
  EXPECT_EQ(seen(), "wheel 30 40 -2 0;");
}

// A key that types a character calls nothing by itself: the callback comes with the text that
// follows, joined to the scancode of the last key down. That is why A and its text give one
// keydown, not two. Keys that type nothing, and Return, call at once.
TEST_F(EventsTest, KeysGiveTheirCodesAndTypedCharactersTheScancodeOfTheirKey) {
  deliver(key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a));
  deliver(text("a"));
  deliver(key(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a));
  EXPECT_EQ(seen(), "keydown 30 97;keyup 30;");
  // F1's key code has bit 30 set: as a script integer it reads negative.
  deliver(key(SDL_KEYDOWN, SDL_SCANCODE_F1, SDLK_F1));
  // F1's sym is 2^30 + 58 = 1073741882. Read as a 31-bit signed integer it becomes 1073741882 -
  // 2^31 = -1073741766.
  deliver(key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN));
  EXPECT_EQ(seen(), "keydown 59 -1073741766;keydown 28 13;");
  deliver(key(SDL_KEYDOWN, SDL_SCANCODE_E, SDLK_e));
  deliver(text("\xC3\xA9"));
  deliver(text("\xE2\x82\xAC"));
  deliver(text(""));
  deliver(text("\xC3"));
  // Only the second text gives a call: C3 A9 is U+00E9, and 3 * 64 + 41 = 233. The euro sign
  // (U+20AC, 8364), the empty text and the lone lead byte C3 are dropped, and so is E's own key
  // down.
  EXPECT_EQ(seen(), "keydown 18 233;");
}

TEST_F(EventsTest, ADropGivesThePathAtTheOrigin) {
  SDL_Event e{};
  e.type = SDL_DROPFILE;
  // The path is an array on the stack, so nothing that deliver reaches may pass it to SDL_free.
  char path[] = "/tmp/some file.txt";
  e.drop.file = path;
  deliver(e);
  EXPECT_EQ(seen(), "drop 0 0 /tmp/some file.txt;");
}

TEST_F(EventsTest, FingersAreScaledByTheWindowSize) {
  SDL_Event e{};
  e.type = SDL_FINGERDOWN;
  // Finger ids have 64 bits and the message field 32. Bit 40 is set to show that only the low part
  // survives, so the script sees 9.
  e.tfinger.fingerId = (static_cast<SDL_FingerID>(1) << 40) | 9;
  e.tfinger.x = 0.5f;
  e.tfinger.y = 0.25f;
  deliver(e);
  e.type = SDL_FINGERMOTION;
  e.tfinger.dx = 0.1f;
  e.tfinger.dy = -0.5f;
  deliver(e);
  e.type = SDL_FINGERUP;
  deliver(e);
  // SDL gives fingers as fractions of the window, here 640 x 480: 0.5 * 640 = 320, 0.25 * 480 =
  // 120, 0.1 * 640 = 64 and -0.5 * 480 = -240. The same event is reused, so the motion keeps the
  // first position. The release passes the id alone.
  EXPECT_EQ(seen(), "touch 9 320 120;touchmove 9 320 120 64 -240;untouch 9;");
}

TEST_F(EventsTest, WindowEventsOfThisWindowCallTheirCallbacksAndKeepTheRecord) {
  deliver(windowEvent(SDL_ID, SDL_WINDOWEVENT_MOVED, 100, 50));
  deliver(windowEvent(SDL_ID, SDL_WINDOWEVENT_RESIZED, 300, 200));
  deliver(windowEvent(SDL_ID, SDL_WINDOWEVENT_FOCUS_GAINED));
  deliver(windowEvent(SDL_ID, SDL_WINDOWEVENT_FOCUS_LOST));
  deliver(windowEvent(SDL_ID, SDL_WINDOWEVENT_EXPOSED));
  // Five events give four calls: EXPOSED adds nothing to the list.
  EXPECT_EQ(seen(), "move 100 50;size 300 200;focus;killfocus;");
  EXPECT_EQ(window()->geometry().width, 300);
  ASSERT_EQ(evaluate("win"), 1);
  // The size is kept twice, in the native window's geometry and in the record scripts hold, and
  // both must follow the event. A negative block means no record, so the test stops before reading
  // through it.
  int32_t block = lib2d::windowRecordBlock(m, result());
  ASSERT_GE(block, 0);
  const int32_t* record = lib2d::windowRecord(m, block);
  EXPECT_EQ(record[lib2d::WINREC_X], 100);
  EXPECT_EQ(record[lib2d::WINREC_Y], 50);
  EXPECT_EQ(record[lib2d::WINREC_WIDTH], 300);
  EXPECT_EQ(record[lib2d::WINREC_HEIGHT], 200);
}

// The id is compared before anything is posted. Without that, the CLOSE of a second window would
// destroy this one.
TEST_F(EventsTest, EventsOfAnotherWindowPostNothing) {
  deliver(windowEvent(SDL_ID + 1, SDL_WINDOWEVENT_MOVED, 1, 2));
  deliver(windowEvent(SDL_ID + 1, SDL_WINDOWEVENT_CLOSE));
  EXPECT_EQ(seen(), "");
  EXPECT_NE(hLastWindow, nullptr);
}

TEST_F(EventsTest, ACloseRequestWithoutCloseCallbackDestroysTheWindowAfterItsDestroyCallback) {
  deliver(windowEvent(SDL_ID, SDL_WINDOWEVENT_CLOSE));
  EXPECT_EQ(seen(), "destroy;");
  EXPECT_EQ(hLastWindow, nullptr);
  // The script still holds its window value after the close. Destroying it again must find no
  // object and answer 0.
  ASSERT_EQ(evaluate("_DSwindow win"), 1);
  EXPECT_EQ(resultInt(), 0);
}

// Setting a close callback hands the decision to the script: the window stays until the script
// destroys it, and no destroy callback runs.
TEST_F(EventsTest, ACloseRequestWithACloseCallbackOnlyCallsIt) {
  ASSERT_EQ(evaluate("_CBwinClose win @onClose 0; 0"), 1);
  deliver(windowEvent(SDL_ID, SDL_WINDOWEVENT_CLOSE));
  EXPECT_EQ(seen(), "close;");
  EXPECT_NE(hLastWindow, nullptr);
}

// The style is given at creation, so the window is destroyed and opened again with 512. The motion
// and both clicks vanish, while the wheel and Escape (key code 1, character 27) still arrive.
TEST_F(EventsTest, TheMouseDisabledStyleSilencesClicksAndMovesButNotKeysOrTheWheel) {
  ASSERT_EQ(evaluate("_DSwindow win; open 512"), 1);
  giveGeometry(640, 480);
  deliver(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1));
  deliver(button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 1));
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  deliver(motion);
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = 1;
  deliver(wheel);
  deliver(key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE));
  EXPECT_EQ(seen(), "wheel 0 0 1 0;keydown 1 27;");
}

TEST_F(EventsTest, AMessageForAWindowDestroyedMeanwhileCallsNothing) {
  ZelmSDLWindow* old = window();
  auto message = newWindowMessage(old);
  message->x = 1;
  // Posting only queues. Both messages are still waiting when the script destroys the window, and
  // they reach the dispatcher in runEventsFor, where the serial no longer matches.
  ASSERT_EQ(postWindowMessage(WM_LBUTTONDOWN, KIND_CLICK, std::move(message)), 0);
  auto move = newWindowMessage(old);
  ASSERT_EQ(postWindowMessage(WM_MOVE, KIND_MOVE, std::move(move)), 0);
  // The new window may well take the old one's address; the messages still name the old one.
  ASSERT_EQ(evaluate("_DSwindow win; open 0"), 1);
  runEventsFor(5);
  EXPECT_EQ(seen(), "");
  EXPECT_TRUE(log->contains("couldn't find objwindow (p = OBJfindTH(m, OBJTYPWINDOW, ZELM_PTR(h)))"));
  // That line begins with a line feed: it stands apart from its stamp.
  EXPECT_NE(log->text().find("\nZELMEvent: Error: ObjWindow is NIL"), std::string::npos) << log->text();
}

TEST_F(EventsTest, TheDispatcherFreesWhatItCannotUse) {
  EXPECT_EQ(D2events(m, 0, KIND_PAINT), 0);
  // The kind indexes the reflex slots, so both ends are tried: -1, 21 (MESSAGE_KINDS, the first
  // value past the last slot) and a far one. release() gives each record away, and the dispatcher
  // has to free it even when it refuses the kind.
  for (intptr_t kind : {intptr_t{-1}, intptr_t{21}, intptr_t{1000}}) {
    EXPECT_EQ(D2events(m, reinterpret_cast<intptr_t>(newWindowMessage(window()).release()), kind), 0);
  }
  EXPECT_EQ(D2events(m, reinterpret_cast<intptr_t>(newWindowMessage(nullptr).release()), KIND_PAINT), 0);
  EXPECT_EQ(seen(), "");
  // The same kind of record with a valid window and kind does paint, which shows that the silence
  // above came from the refusals.
  EXPECT_EQ(D2events(m, reinterpret_cast<intptr_t>(newWindowMessage(window()).release()), KIND_PAINT), 0);
  EXPECT_EQ(seen(), "paint;");
}

// The hooks only post. The callbacks run in runEventsFor, in the order of posting.
TEST_F(EventsTest, SuspendAndResumeHooksPostToTheWindow) {
  ZelmLib2DOSPauseWindowPlugin(m);
  ZelmLib2DOSResumeWindowPlugin(m);
  runEventsFor(5);
  EXPECT_EQ(seen(), "suspend;resume;");
}

TEST_F(EventsTest, MessageNumbersAscendInTableOrderAndTheMenuNumberRunsNothing) {
  const int numbers[] = {WM_KEYDOWN, WM_KEYUP, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_RBUTTONUP,
                         WM_RBUTTONDOWN, WM_RBUTTONDBLCLK, WM_MBUTTONUP, WM_MBUTTONDOWN, WM_MBUTTONDBLCLK,
                         WM_MOUSEMOVE, WM_MOUSEWHEEL, WM_ORIENTATION_CHANGED, WM_DROPFILES, WM_CLOSE, WM_DESTROY,
                         WM_SETFOCUS, WM_KILLFOCUS, WM_PAINT, WM_TOUCH_ADD, WM_TOUCH_UPDATE, WM_TOUCH_REMOVE,
                         WM_SUSPEND, WM_RESUME, WM_SIZE, WM_MOVE, WM_BUTTONEVENT, WM_BUTTONDROP, WM_CHECKEVENT,
                         WM_TEXTEVENT, WM_TEXTMOVE, WM_TEXTDROP, WM_TEXTSIZE, WM_TEXTLINEOK, WM_ZELMDRAWMENU};
  // Each number must be its predecessor plus one, so a message number inserted into the sequence
  // has to be inserted here at the same place.
  for (size_t i = 1; i < sizeof numbers / sizeof numbers[0]; i++) EXPECT_EQ(numbers[i], numbers[i - 1] + 1) << i;
  // The last number has no handler to queue for: the post answers -1 and the message is freed
  // there, not by the dispatcher.
  EXPECT_EQ(postWindowMessage(WM_ZELMDRAWMENU, KIND_PAINT, newWindowMessage(window())), -1);
  runEventsFor(5);
  EXPECT_EQ(seen(), "");
}

// Several scancodes may share a code, as Backspace and Delete share 14. Values past the table,
// such as 512, and negative ones must give 50 and never index outside it.
TEST(KeyTableTest, ScancodesGiveTheirKeyCodes) {
  const struct {
    int32_t scancode, key;
  } rows[] = {{SDL_SCANCODE_UNKNOWN, 0}, {SDL_SCANCODE_A, 30}, {SDL_SCANCODE_Z, 44}, {SDL_SCANCODE_1, 2},
              {SDL_SCANCODE_0, 11},      {SDL_SCANCODE_RETURN, 28}, {SDL_SCANCODE_BACKSPACE, 14},
              {SDL_SCANCODE_DELETE, 14}, {SDL_SCANCODE_F10, 68}, {SDL_SCANCODE_F11, 87}, {SDL_SCANCODE_F12, 88},
              {SDL_SCANCODE_KP_ENTER, 284}, {SDL_SCANCODE_KP_0, 82}, {SDL_SCANCODE_F24, 58},
              {SDL_SCANCODE_INTERNATIONAL9, 325}, {222, 41}, {SDL_SCANCODE_LCTRL, 50}, {SDL_SCANCODE_RCTRL, 50},
              {SDL_SCANCODE_RALT, 403}, {SDL_SCANCODE_NONUSHASH, 50}, {231, 50}, {512, 50}, {-1, 50}};
  for (const auto& row : rows) EXPECT_EQ(convertkeymap(row.scancode), row.key) << row.scancode;
}

}  // namespace
