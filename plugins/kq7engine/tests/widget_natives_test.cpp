// The widget packages: the rows of "KQ7Widget.pkg", "KQ7BmpWidget.pkg", "KQ7Vpointer.pkg",
// "KQ7FLH.pkg" and "KQ7Wwidget.pkg", the widget events in their order with their slots, the key
// table, and the widget events listener driven directly: each report reaches the script callback of
// its slot later, with its arguments, and nothing of a widget destroyed in between.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "KQ7Binders.h"
#include "KQ7BindingValues.h"
#include "KQ7BitmapWidgetNatives.h"
#include "KQ7InactiveWidgetNatives.h"
#include "KQ7VirtualPointerNatives.h"
#include "KQ7VmObjects.h"
#include "KQ7WidgetNatives.h"
#include "pixel_regions.h"
#include "widget_fixture.h"

namespace {

// What a package row is expected to register, without the address of its function, which is only
// checked for being set.
struct Row {
  const char* name;
  int arity;
  const char* type;
};

// The type of a callback setter: widget, callback and user value in, widget out. The callback gets
// the widget and the user value, and u0 stands in both places, so the value given at registration
// must have the type the callback takes. In the script below, KQ7WidgetTouchAddEventCb w @three
// "touchAdd" makes u0 a string.
const char* const CB = "fun [KQ7_WIDGET fun [KQ7_WIDGET u0] u1 u0] KQ7_WIDGET";
// The same with one integer after the user value, such as the focus flag or a pointer's number.
// CB3 and CB4 add three and four integers.
const char* const CB1 = "fun [KQ7_WIDGET fun [KQ7_WIDGET u0 I] u1 u0] KQ7_WIDGET";
const char* const CB3 = "fun [KQ7_WIDGET fun [KQ7_WIDGET u0 I I I] u1 u0] KQ7_WIDGET";
const char* const CB4 = "fun [KQ7_WIDGET fun [KQ7_WIDGET u0 I I I I] u1 u0] KQ7_WIDGET";

// Compared with the package index by index and character by character. The order is therefore part
// of the expectation, and so is the double space in the type of KQ7WidgetSetZOrder. A row added to
// the package needs its line here at the same position.
const std::vector<Row> WIDGET_ROWS = {
    {"KQ7WidgetGetType", 1, "fun [KQ7_WIDGET] S"},
    {"KQ7WidgetGetMode", 1, "fun [KQ7_WIDGET] I"},
    {"KQ7WidgetSetStereo", 2, "fun [KQ7_WIDGET I] KQ7_WIDGET"},
    {"KQ7WidgetGetStereo", 1, "fun [KQ7_WIDGET] I"},
    {"KQ7WidgetSetStereoEye", 2, "fun [KQ7_WIDGET I] KQ7_WIDGET"},
    {"KQ7WidgetLoadFile", 2, "fun [KQ7_WIDGET P] I"},
    {"KQ7WidgetLoadUrl", 2, "fun [KQ7_WIDGET S] I"},
    {"KQ7WidgetDestroy", 1, "fun [KQ7_WIDGET] I"},
    {"KQ7WidgetSetSize", 3, "fun [KQ7_WIDGET I I] I"},
    {"KQ7WidgetGetSize", 1, "fun [KQ7_WIDGET] [I I]"},
    {"KQ7WidgetSetPosition", 3, "fun [KQ7_WIDGET I I] I"},
    {"KQ7WidgetGetPosition", 1, "fun [KQ7_WIDGET] [I I]"},
    {"KQ7WidgetSetTextureRatio", 2, "fun [KQ7_WIDGET F] I"},
    {"KQ7WidgetGetTextureRatio", 1, "fun [KQ7_WIDGET] F"},
    {"KQ7WidgetGetName", 1, "fun [KQ7_WIDGET] S"},
    {"KQ7WidgetGetVisibility", 1, "fun [KQ7_WIDGET] I"},
    {"KQ7WidgetSetVisibility", 2, "fun [KQ7_WIDGET I] I"},
    {"KQ7WidgetGetTransparency", 1, "fun [KQ7_WIDGET] I"},
    {"KQ7WidgetSetTransparency", 2, "fun [KQ7_WIDGET I] I"},
    {"KQ7WidgetGetOpacity", 1, "fun [KQ7_WIDGET] F"},
    {"KQ7WidgetSetOpacity", 2, "fun [KQ7_WIDGET F] I"},
    {"KQ7WidgetGetIgnoreTransparentPixels", 1, "fun [KQ7_WIDGET] [I I]"},
    {"KQ7WidgetSetIgnoreTransparentPixels", 3, "fun [KQ7_WIDGET I I] I"},
    {"KQ7WidgetGetZOrder", 1, "fun [KQ7_WIDGET] I"},
    {"KQ7WidgetSetZOrder", 2, "fun [KQ7_WIDGET  I] I"},
    {"KQ7WidgetGetForeground", 1, "fun [KQ7_WIDGET] I"},
    {"KQ7WidgetSetForeground", 2, "fun [KQ7_WIDGET I] I"},
    {"KQ7WidgetHasFocus", 1, "fun [KQ7_WIDGET] I"},
    {"KQ7WidgetSetFocus", 1, "fun [KQ7_WIDGET] I"},
    {"KQ7WidgetUnFocus", 1, "fun [KQ7_WIDGET] I"},
    {"KQ7WidgetGetTopOnFocus", 1, "fun [KQ7_WIDGET] I"},
    {"KQ7WidgetSetTopOnFocus", 2, "fun [KQ7_WIDGET I] I"},
    {"KQ7WidgetGetKeyboardEnable", 1, "fun [KQ7_WIDGET] I"},
    {"KQ7WidgetSetKeyboardEnable", 2, "fun [KQ7_WIDGET I] I"},
    {"KQ7WidgetGetMouseEnable", 1, "fun [KQ7_WIDGET] I"},
    {"KQ7WidgetSetMouseEnable", 2, "fun [KQ7_WIDGET I] I"},
    {"KQ7WidgetIsMouseOver", 1, "fun [KQ7_WIDGET] I"},
    {"KQ7WidgetCallFunction", 3, "fun [KQ7_WIDGET S [S r1]] I"},
    {"KQ7WidgetGetUpdateOnFocusOnly", 1, "fun [KQ7_WIDGET] I"},
    {"KQ7WidgetSetUpdateOnFocusOnly", 2, "fun [KQ7_WIDGET I] I"},
    {"KQ7WidgetEnterEventCb", 3, CB},
    {"KQ7WidgetExitEventCb", 3, CB},
    {"KQ7WidgetEnterEventExCb", 3, CB1},
    {"KQ7WidgetExitEventExCb", 3, CB1},
    {"KQ7WidgetMouseMoveEventCb", 3, CB3},
    {"KQ7WidgetMouseDownEventCb", 3, CB3},
    {"KQ7WidgetMouseUpEventCb", 3, CB3},
    {"KQ7WidgetMouseWheelEventCb", 3, CB3},
    {"KQ7WidgetTouchAddEventCb", 3, CB3},
    {"KQ7WidgetTouchRemoveEventCb", 3, CB3},
    {"KQ7WidgetTouchUpdateEventCb", 3, "fun [KQ7_WIDGET fun [KQ7_WIDGET u0 I I I I I] u1 u0] KQ7_WIDGET"},
    {"KQ7WidgetInputDownEventCb", 3, CB4},
    {"KQ7WidgetInputUpEventCb", 3, CB4},
    {"KQ7WidgetInputUpdateEventCb", 3, CB4},
    {"KQ7WidgetInputWheelEventCb", 3, CB4},
    {"KQ7WidgetKeyDownEventCb", 3, "fun [KQ7_WIDGET fun [KQ7_WIDGET u0 I I] u1 u0] KQ7_WIDGET"},
    {"KQ7WidgetKeyUpEventCb", 3, CB1},
    {"KQ7WidgetKeyEventCb", 3, CB3},
    {"KQ7WidgetFocusEventCb", 3, CB1},
    {"KQ7WidgetOnScriptEventCb", 3, "fun [KQ7_WIDGET fun [KQ7_WIDGET u0 S [S r1]] u1 u0] KQ7_WIDGET"},
    {"KQ7WidgetOnLoadStartEventCb", 3, CB},
    {"KQ7WidgetOnLoadEndEventCb", 3, CB},
    {"KQ7WidgetOnLoadErrorEventCb", 3, "fun [KQ7_WIDGET fun [KQ7_WIDGET u0 S] u1 u0] KQ7_WIDGET"},
};

// The arity has to agree with the type: Create takes scene, viewport, name and five integers,
// which makes 8, and the background form drops one integer, which makes 7. The material form takes
// a material in place of the viewport and has five integers again.
const std::vector<Row> BITMAP_WIDGET_ROWS = {
    {"KQ7BitmapWidgetCreate", 8, "fun [KQ7_SCENE KQ7_VIEWPORT S I I I I I] KQ7_WIDGET"},
    {"KQ7BitmapWidgetCreateBackground", 7, "fun [KQ7_SCENE KQ7_VIEWPORT S I I I I] KQ7_WIDGET"},
    {"KQ7BitmapWidgetCreateOnMaterial", 8, "fun [KQ7_SCENE KQ7_MATERIAL S I I I I I] KQ7_WIDGET"},
    {"KQ7BitmapWidgetBlit", 2, "fun [KQ7_WIDGET ObjBitmap] I"},
    {"KQ7BitmapWidgetBlitAlpha", 2, "fun [KQ7_WIDGET AlphaBitmap] I"},
    {"KQ7BitmapWidgetBlitBuffer", 5, "fun [KQ7_WIDGET ObjBuff I I I] I"},
};

// Names count to the letter, so the small l in KQ7VirtualPointerGetlength is expected as it
// stands. The last row takes one argument and returns a tuple of seven parts, three of them
// optional to neither the type nor this check.
const std::vector<Row> POINTER_ROWS = {
    {"KQ7VirtualPointerCreate", 2, "fun [KQ7_SCENE S] KQ7_OBJECT"},
    {"KQ7VirtualPointerSetMaxLength", 2, "fun [KQ7_OBJECT F] I"},
    {"KQ7VirtualPointerGetMaxLength", 1, "fun [KQ7_OBJECT] F"},
    {"KQ7VirtualPointerSetEnable", 2, "fun [KQ7_OBJECT I] I"},
    {"KQ7VirtualPointerGetEnable", 1, "fun [KQ7_OBJECT] I"},
    {"KQ7VirtualPointerSetRayCastMode", 2, "fun [KQ7_OBJECT I] KQ7_OBJECT"},
    {"KQ7VirtualPointerUpdate", 1, "fun [KQ7_OBJECT] I"},
    {"KQ7VirtualPointerSendClick", 2, "fun [KQ7_OBJECT I] I"},
    {"KQ7VirtualPointerSendUnClick", 2, "fun [KQ7_OBJECT I] I"},
    {"KQ7VirtualPointerSendMove", 2, "fun [KQ7_OBJECT I] I"},
    {"KQ7VirtualPointerSendWheel", 2, "fun [KQ7_OBJECT I] I"},
    {"KQ7VirtualPointerHasWidgetUnder", 1, "fun [KQ7_OBJECT] I"},
    {"KQ7VirtualPointerGetId", 1, "fun [KQ7_OBJECT] I"},
    {"KQ7VirtualPointerGetlength", 1, "fun [KQ7_OBJECT] F"},
    {"KQ7VirtualPointerGetTargetPosition", 1, "fun [KQ7_OBJECT] [F F F]"},
    {"KQ7VirtualPointerGetSelectedEntityName", 1, "fun [KQ7_OBJECT] S"},
    {"KQ7VirtualPointerGetSelectedMaterialName", 1, "fun [KQ7_OBJECT] S"},
    {"KQ7VirtualPointerGetRayInfos", 1, "fun [KQ7_OBJECT] [KQ7_SCENE KQ7_OBJECT KQ7_MATERIAL I [F F F] [F F] F]"},
};

// The setters and getters do not stand in pairs: GetScaleMode comes between SetQuality and
// GetQuality. Sorting them here would break the comparison by index.
const std::vector<Row> FLASH_ROWS = {
    {"KQ7FlashControlCreate", 8, "fun [KQ7_SCENE KQ7_VIEWPORT S I I I I I] KQ7_WIDGET"},
    {"KQ7FlashControlCreateBackground", 7, "fun [KQ7_SCENE KQ7_VIEWPORT S I I I I] KQ7_WIDGET"},
    {"KQ7FlashControlCreateOnMaterial", 8, "fun [KQ7_SCENE KQ7_MATERIAL S I I I I I] KQ7_WIDGET"},
    {"KQ7FlashControlSetQuality", 2, "fun [KQ7_WIDGET I] I"},
    {"KQ7FlashControlGetScaleMode", 1, "fun [KQ7_WIDGET] I"},
    {"KQ7FlashControlGetQuality", 1, "fun [KQ7_WIDGET] I"},
    {"KQ7FlashControlSetScaleMode", 2, "fun [KQ7_WIDGET I] I"},
    {"KQ7FlashControlGoToFrame", 2, "fun [KQ7_WIDGET I] I"},
    {"KQ7FlashControlPlay", 1, "fun [KQ7_WIDGET] I"},
    {"KQ7FlashControlRewind", 1, "fun [KQ7_WIDGET] I"},
    {"KQ7FlashControlStop", 1, "fun [KQ7_WIDGET] I"},
};

// The three creators take the arguments of the bitmap widget's with an ObjWin added at the end,
// hence 9, 8 and 9 instead of 8, 7 and 8.
const std::vector<Row> WINDOW_WIDGET_ROWS = {
    {"KQ7ObjWindowWidgetCreate", 9, "fun [KQ7_SCENE KQ7_VIEWPORT S I I I I I ObjWin] KQ7_WIDGET"},
    {"KQ7ObjWindowWidgetCreateBackground", 8, "fun [KQ7_SCENE KQ7_VIEWPORT S I I I I ObjWin] KQ7_WIDGET"},
    {"KQ7ObjWindowWidgetCreateOnMaterial", 9, "fun [KQ7_SCENE KQ7_MATERIAL S I I I I I ObjWin] KQ7_WIDGET"},
    {"KQ7ObjWindowWidgetBlit", 2, "fun [KQ7_WIDGET ObjWin] I"},
    {"KQ7ObjWindowWidgetGetBorderVisible", 1, "fun [KQ7_WIDGET] I"},
    {"KQ7ObjWindowWidgetSetBorderVisible", 2, "fun [KQ7_WIDGET I] I"},
};

// Compares one package with its expected rows. The counts are asserted first so that the loop
// cannot read past the end of expected. A failed ASSERT leaves only this function, so the caller
// goes on to the next package.
void expectRows(const char* package, const NativeDefinition* table, size_t count, const std::vector<Row>& expected) {
  ASSERT_EQ(count, expected.size()) << package;
  for (size_t i = 0; i < count; i++) {
    SCOPED_TRACE(std::string(package) + " row " + std::to_string(i));
    EXPECT_STREQ(table[i].name, expected[i].name);
    // For a function row the kind field holds the number of arguments.
    EXPECT_EQ(table[i].kind, expected[i].arity);
    EXPECT_STREQ(table[i].type, expected[i].type);
    // A row without a function behind it would still match by name and type, so the address is
    // checked on its own.
    EXPECT_NE(table[i].value, 0);
  }
}

TEST(WidgetPackagesTest, TheFiveTablesTheEventsInTheirOrderAndTheKeyTable) {
  expectRows("KQ7Widget.pkg", KQ7::natKQ7Widget, KQ7::natKQ7WidgetCount, WIDGET_ROWS);
  expectRows("KQ7BmpWidget.pkg", KQ7::natKQ7BmpWidget, KQ7::natKQ7BmpWidgetCount, BITMAP_WIDGET_ROWS);
  expectRows("KQ7Vpointer.pkg", KQ7::natKQ7Vpointer, KQ7::natKQ7VpointerCount, POINTER_ROWS);
  expectRows("KQ7FLH.pkg", KQ7::natKQ7FLH, KQ7::natKQ7FLHCount, FLASH_ROWS);
  expectRows("KQ7Wwidget.pkg", KQ7::natKQ7Wwidget, KQ7::natKQ7WwidgetCount, WINDOW_WIDGET_ROWS);

  // The events in the order their numbers are obtained, each with the slot its handler calls.
  const std::vector<std::pair<std::string, int>> events = {
      {"WIDGET_SCRIPT_EVENT", 0},         {"WIDGET_ENTER_EVENT", 2},          {"WIDGET_EXIT_EVENT", 3},
      {"WIDGET_ENTER_ID_EVENT", 22},      {"WIDGET_EXIT_ID_EVENT", 23},       {"WIDGET_MOUSEDOWN_EVENT", 4},
      {"WIDGET_MOUSEUP_EVENT", 5},        {"WIDGET_MOUSEMOVE_EVENT", 7},      {"WIDGET_MOUSEWHEEL_EVENT", 6},
      {"WIDGET_TOUCHADD_EVENT", 15},      {"WIDGET_TOUCHREMOVE_EVENT", 16},   {"WIDGET_TOUCHUPDATE_EVENT", 17},
      {"WIDGET_INPUTDOWN_EVENT", 18},     {"WIDGET_INPUTUP_EVENT", 19},       {"WIDGET_INPUTUPDATE_EVENT", 20},
      {"WIDGET_INPUTWHEEL_EVENT", 21},    {"WIDGET_KEY_DOWN_EVENT", 8},       {"WIDGET_KEY_UP_EVENT", 9},
      {"WIDGET_KEY_EVENT", 10},           {"WIDGET_FOCUS_EVENT", 11},         {"WIDGET_ON_LOAD_START_EVENT", 12},
      {"WIDGET_ON_LOAD_END_EVENT", 13},   {"WIDGET_ON_LOAD_ERROR_EVENT", 14},
  };
  // An ASSERT, because the loop below indexes both tables with the same counter.
  ASSERT_EQ(KQ7::WIDGET_EVENT_COUNT, events.size());
  // Position and slot are separate numbers and must not be exchanged: WIDGET_ENTER_ID_EVENT is the
  // fourth entry but calls slot 22. No entry uses slot 1.
  for (size_t i = 0; i < events.size(); i++) {
    EXPECT_EQ(KQ7::WIDGET_EVENTS[i].name, events[i].first);
    EXPECT_EQ(KQ7::WIDGET_EVENTS[i].slot, events[i].second) << events[i].first;
  }

  // The first two pairs lie the same distance apart, 65470 - 112 = 65485 - 127 = 65358, and the
  // others show single entries. A letter's code such as 65 has no entry and answers 0. So do 159,
  // 160 and -1, so a caller can take 0 as "not a special key" for any of these.
  const std::pair<int, int> keys[] = {{112, 65470}, {127, 65485}, {37, 65361}, {46, 65535}, {145, 65300},
                                      {65, 0},      {159, 0},     {160, 0},    {-1, 0}};
  for (const auto& key : keys) EXPECT_EQ(KQ7::ZooConvertvirtcode(key.first), key.second) << key.first;
}

// At file level because the natives below are plain functions that cannot reach the fixture. SetUp
// sets it before the script asks for it and TearDown clears it.
KQ7::SWidget* shownWidget = nullptr;
// Pixel memory handed out as an ObjBuff of 400 bytes, as a producer registers it.
std::vector<uint8_t> pixels(400);

// Gives the script the VM object that belongs to the widget pointer. createWidget has to have made
// that object first, which is why SetUp calls it before `_testWidget` runs.
int testWidget(Mmachine* m) { return ww->MMpush(m, KQ7::objectValueOf(m, KQ7::KQ7WIDGET, shownWidget)); }

// Registers the region with its size along with the buffer. That size, 400 bytes, is what a blit
// has to stay within.
int testBuffer(Mmachine* m) {
  return zelm::pushObjBuff(m, pixels.data(), zelm::registerPixelRegion(pixels.data(), pixels.size()));
}

// Two natives without arguments, for the script only. Their number is passed by hand when SetUp
// loads the package, so a new row needs the 2 there raised as well.
const NativeDefinition testRows[] = {
    {"_testWidget", 0, "fun [] KQ7_WIDGET", NATIVE_FUNCTION(testWidget)},
    {"_testBuffer", 0, "fun [] ObjBuff", NATIVE_FUNCTION(testBuffer)},
};

// An overlay bitmap widget "w" of the widget scene bound to `w` on an unplugged channel, its
// callbacks noting their arguments in `seen`, one entry each.
class WidgetEventsTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    onVm([&] {
      stage();
      // Loaded before any script that names _testWidget or _testBuffer is evaluated.
      ASSERT_EQ(ww->PKhardpak2(m, "testwidgets.pkg", 2, testRows), 0);
      // Each callback adds one entry to `seen`: its user value, its integers with a comma before
      // each, and a space at the end. So `three` registered with "down" and called with 12, 13, 1
      // adds "down,12,13,1 ". The space keeps two callbacks of one report apart. Each callback's
      // parameters must match its setter's type, with the object and the user value first: `five`
      // takes seven in all.
      ASSERT_EQ(compile("typeof chn = Chn;;\n"
                        "typeof w = KQ7_WIDGET;;\n"
                        "var seen = \"\";;\n"
                        "fun unplugged() = set chn = _openchannel nil nil nil; 0;;\n"
                        "fun add(t) = set seen = strcat seen strcat t \" \"; 0;;\n"
                        "fun i(v) = strcat \",\" itoa v;;\n"
                        "fun none(o, u) = add u;;\n"
                        "fun one(o, u, a) = add strcat u i a;;\n"
                        "fun two(o, u, a, b) = add strcat u strcat i a i b;;\n"
                        "fun three(o, u, a, b, c) = add strcat u strcat i a strcat i b i c;;\n"
                        "fun four(o, u, a, b, c, d) = add strcat u strcat i a strcat i b strcat i c i d;;\n"
                        "fun five(o, u, a, b, c, d, e) =\n"
                        "  add strcat u strcat i a strcat i b strcat i c strcat i d i e;;\n"
                        "fun text(o, u, t) = add strcat u strcat \",\" t;;\n"
                        "fun hook() =\n"
                        "  KQ7WidgetTouchUpdateEventCb w @five \"touchUpdate\";\n"
                        "  KQ7WidgetTouchAddEventCb w @three \"touchAdd\";\n"
                        "  KQ7WidgetMouseDownEventCb w @three \"down\";\n"
                        "  KQ7WidgetInputDownEventCb w @four \"inputDown\";\n"
                        "  KQ7WidgetMouseWheelEventCb w @three \"wheel\";\n"
                        "  KQ7WidgetInputWheelEventCb w @four \"inputWheel\";\n"
                        "  KQ7WidgetKeyDownEventCb w @two \"keyDown\";\n"
                        "  KQ7WidgetKeyUpEventCb w @one \"keyUp\";\n"
                        "  KQ7WidgetKeyEventCb w @three \"key\";\n"
                        "  KQ7WidgetFocusEventCb w @one \"focus\";\n"
                        "  KQ7WidgetEnterEventExCb w @one \"enterId\";\n"
                        "  KQ7WidgetOnLoadStartEventCb w @none \"start\";\n"
                        "  KQ7WidgetOnLoadEndEventCb w @none \"end\";\n"
                        "  KQ7WidgetOnLoadErrorEventCb w @text \"error\";\n"
                        "  0;;\n"),
                0)
          << log->text();
      // Opens the channel into `chn`, which is read below as the owner of the widget's object.
      ASSERT_EQ(evaluate("unplugged"), 1) << log->text();
      widget = overlay("w", 10, 20, 64, 32);
      // Evaluated for its value alone: result() on the next line is the channel.
      ASSERT_EQ(evaluate("chn"), 1);
      ASSERT_EQ(KQ7::createWidget(m, result(), widget, -1, nullptr), 0);
      // Takes the object that createWidget left on the VM stack, so that the stack is as it was
      // before the evaluations that follow.
      ww->MMpull(m);
      // Has to come before the script calls _testWidget, which reads this variable.
      shownWidget = widget;
      ASSERT_EQ(evaluate("set w = _testWidget"), 1) << log->text();
      ASSERT_NE(result(), NIL);
      // Registers the callbacks on `w`, so it can only run once `w` holds the widget's object.
      ASSERT_EQ(evaluate("hook"), 1) << log->text();
      events = KQ7::WidgetEventsListener();
      ASSERT_NE(events, nullptr);
    });
  }
  // The channel is killed while the base fixture still stands, and the base is taken down last.
  // Clearing the pointer in between keeps a later test from handing out a destroyed widget.
  void TearDown() override {
    onVm([&] { evaluate("_killchannel chn"); });
    shownWidget = nullptr;
    WidgetTest::TearDown();
  }
  // What the callbacks noted since the last call, once the queued events have run.
  std::string seen() {
    // The callbacks run from the event queue, so nothing is noted until it has been run for a
    // while.
    runEventsFor(50);
    EXPECT_EQ(evaluate("seen"), 1);
    // Copied before the next evaluation, which replaces the result. Emptying `seen` then lets each
    // call return only what is new.
    const std::string noted = resultString();
    EXPECT_EQ(evaluate("set seen = \"\""), 1);
    return noted;
  }

  // Not owned here. Once a script has called KQ7WidgetDestroy it dangles and must not be used.
  KQ7::SBitmapWidget* widget = nullptr;
  // The listener that turns widget reports into queued script events. The tests call it directly,
  // without any real input.
  KQ7::ZelmWidgetEventsListener* events = nullptr;
};

// The listener changes the order of arguments on the way: OnTouchUpdate gets the id last, as in
// (10, 20, 3, 4, 7), and the callback gets it first, as in 7,10,20,3,4. A mouse press or wheel
// report feeds two callbacks, the mouse one without the id and then the input one with the id in
// front.
TEST_F(WidgetEventsTest, ReportsReachTheirCallbacksLaterWithTheirArguments) {
  onVm([&] {
    struct Case {
      const char* what;
      std::function<void()> report;
      std::string expected;
    };
    // Scan codes sit in bits 16 to 24 of the key data.
    const long leftArrow = (0x14B << 16) | 1, letter = (0x1E << 16) | 1;
    // Every key report reaches the key callback unchanged, but keyDown is chosen. For the arrow,
    // message 256 gives scan code 0x14B = 331 and code 37 converted to 65361. For a letter, 65
    // converts to 0, so message 256 gives no keyDown and the character message 258 brings it
    // instead, with scan code 0x1E = 30 and the character 97. The character 65307 gives none. A
    // release, message 257, passes only the scan code.
    const Case cases[] = {
        {"touch update", [&] { events->OnTouchUpdate(widget, 10, 20, 3, 4, 7); }, "touchUpdate,7,10,20,3,4 "},
        {"touch add", [&] { events->OnTouchAdd(widget, 5, 6, 9); }, "touchAdd,9,5,6 "},
        {"press", [&] { events->OnMouseDown(widget, 12, 13, 1, 128); }, "down,12,13,1 inputDown,128,12,13,1 "},
        {"wheel", [&] { events->OnMouseWheel(widget, 2, 3, -120, 0); }, "wheel,2,3,-120 inputWheel,0,2,3,-120 "},
        {"arrow press", [&] { events->OnKey(widget, 256, nullptr, 37, leftArrow); },
         "key,256," + std::to_string(leftArrow) + ",37 keyDown,331,65361 "},
        {"character", [&] { events->OnKey(widget, 258, nullptr, 97, letter); },
         "key,258," + std::to_string(letter) + ",97 keyDown,30,97 "},
        {"letter press", [&] { events->OnKey(widget, 256, nullptr, 65, letter); },
         "key,256," + std::to_string(letter) + ",65 "},
        {"escape character", [&] { events->OnKey(widget, 258, nullptr, 65307, letter); },
         "key,258," + std::to_string(letter) + ",65307 "},
        {"release", [&] { events->OnKey(widget, 257, nullptr, 65, letter); },
         "key,257," + std::to_string(letter) + ",65 keyUp,30 "},
        {"focus", [&] { events->OnFocus(widget, true); }, "focus,1 "},
        {"enter with id", [&] { events->OnEnterId(widget, 130); }, "enterId,130 "},
        {"blit", [&] {
           // Here the report comes from a real blit, which gives a load start and a load end. The
           // bitmap is gone before the callbacks run, as it lives only inside this lambda.
           TestBitmap red(8, 4, Ogre::ColourValue::Red, Ogre::ColourValue::Green);
           widget->UpdateRawData(red.get());
         }, "start end "},
        {"load error", [&] { events->OnLoadError(widget, 0, "no such page"); }, "error,no such page "},
    };
    for (const Case& c : cases) {
      c.report();
      // Nothing runs inside the report: the callbacks wait for the event queue.
      EXPECT_EQ(evaluate("seen"), 1);
      EXPECT_EQ(resultString(), "") << c.what;
      // seen() also empties the notes, so each case starts with none and the ASSERT-free loop can
      // go on after a failure.
      EXPECT_EQ(seen(), c.expected) << c.what << "\n" << log->text();
    }
  });
}

TEST_F(WidgetEventsTest, AUrlLoadReportsItsErrorAndADestroyedWidgetsQueuedEventsCallNothing) {
  onVm([&] {
    // This widget cannot load a URL: the native answers NIL, writes to the log and queues an error
    // event, whose text is the URL itself.
    EXPECT_EQ(evaluate("KQ7WidgetLoadUrl w \"http://example.invalid/\""), 1);
    EXPECT_EQ(result(), NIL);
    EXPECT_TRUE(logged("An error occurs while trying to load an URL to \"http://example.invalid/\"on a widget: "))
        << log->text();
    EXPECT_EQ(seen(), "error,http://example.invalid/ ");
    // An empty URL is refused with a log line of its own.
    EXPECT_EQ(evaluate("KQ7WidgetLoadUrl w \"\""), 1);
    EXPECT_EQ(result(), NIL);
    EXPECT_TRUE(logged("url is NULL \n"));

    // These five reports would reach several hooked callbacks. The queue must not be run between
    // here and the destruction, or they would be delivered in the ordinary way and the test would
    // prove nothing.
    events->OnMouseDown(widget, 1, 2, 1, 0);
    events->OnTouchUpdate(widget, 1, 2, 3, 4, 5);
    events->OnKey(widget, 256, nullptr, 37, 0);
    events->OnLoadError(widget, 0, "late");
    events->OnFocus(widget, false);
    EXPECT_EQ(evaluate("KQ7WidgetDestroy w"), 1);
    EXPECT_EQ(resultInt(), 1);
    EXPECT_TRUE(widgets().GetWidgetList().empty());
    // The queue is run only now, with the widget gone. The queued events must find that out for
    // themselves and neither call the script nor touch the dead widget.
    EXPECT_EQ(seen(), "");
  });
}

// Rows of 33 pixels, four of them: two red then two green, blue, green, red in the buffer's byte order, with
// every byte the rows do not use (padding, the rest of the region) at 0xFF, so that a blit reading
// rows at the wrong stride shows it.
void fillRows(int bytesPerPixel, int stride) {
  // Clears what an earlier case wrote, so padding never holds leftover pixels.
  std::fill(pixels.begin(), pixels.end(), 0xFF);
  for (int y = 0; y < 4; y++) {
    for (int x = 0; x < 33; x++) {
      // The caller must keep the rows inside the 400 bytes. With 3 bytes and a stride of 100 the
      // last byte written is 3 * 100 + 32 * 3 + 2 = 398. Four bytes a pixel would need 4 * 132 =
      // 528, so that case writes no rows.
      uint8_t* p = pixels.data() + y * stride + x * bytesPerPixel;
      p[0] = 0;
      p[1] = y >= 2 ? 255 : 0;
      p[2] = y < 2 ? 255 : 0;
      if (bytesPerPixel == 4) p[3] = 255;
    }
  }
}

// The width of 33 is chosen because 33 * 3 = 99 is not a multiple of four, so padded rows of 100
// bytes and packed rows of 99 differ. At a width of 32 both would be 96 and a wrong stride would
// not show.
TEST_F(WidgetEventsTest, RawBuffersAreReadAsTheirProducersLayThemOutAndNeverPastTheirRegion) {
  onVm([&] {
    struct Case {
      const char* what;
      int bytesPerPixel;  // as the script gives it
      int width;
      int stride;  // of the rows written; 0 writes none
      int32_t answer;
      std::string events;
    };
    // Adding 128 to the bytes per pixel says that the rows are packed. The padded case needs 4 *
    // 100 = 400 bytes, exactly the region, so the limit itself must be accepted, while four bytes
    // a pixel need 528 and are refused. Two bytes a pixel, padded or packed, answer 1 but draw
    // nothing and report no load. A refusal answers NIL, also without events.
    const Case cases[] = {
        {"3 bytes, rows padded to 100", 3, 33, 100, ITOO(1), "start end "},
        {"3 bytes + 128, rows packed", 131, 33, 99, ITOO(1), "start end "},
        {"2 bytes: nothing is read", 2, 33, 0, ITOO(1), ""},
        {"2 bytes + 128", 130, 33, 0, ITOO(1), ""},
        {"5 bytes", 5, 33, 0, NIL, ""},
        {"4 bytes padded reach past the region", 4, 33, 0, NIL, ""},
        {"no width", 3, 0, 0, NIL, ""},
        {"too wide", 3, 16385, 0, NIL, ""},
    };
    for (const Case& c : cases) {
      // Takes the 128 off again to get the real pixel size: 131 gives 3.
      if (c.stride) fillRows(c.bytesPerPixel > 128 ? c.bytesPerPixel - 128 : c.bytesPerPixel, c.stride);
      ASSERT_EQ(evaluate("KQ7BitmapWidgetBlitBuffer w _testBuffer " + std::to_string(c.width) + " 4 " +
                         std::to_string(c.bytesPerPixel)),
                1)
          << log->text();
      EXPECT_EQ(result(), c.answer) << c.what;
      // Read in every case, including the refused ones, so that no event is left over for the
      // next.
      EXPECT_EQ(seen(), c.events) << c.what;
      // Where nothing was drawn the widget may still show an earlier case's picture, so its pixels
      // say nothing.
      if (!c.stride) continue;
      frame();
      // The widget, 64 x 32 at (10, 20), shows the red rows over its top half, the green ones below
      // (the second and third rows' texels, where no filtering mixes the halves).
      for (int x : {14, 70}) {
        // Four rows over 32 pixels give 8 screen pixels each. y = 28 is 8 below the widget's top,
        // where the first two rows meet, both red, and y = 44 is 24 below it, where the last two
        // meet, both green. The two x positions lie near the left and right edges. Channel 0 is
        // red here, although the buffer stores blue first.
        EXPECT_EQ(pixelAt(window, x, 28)[0], 255) << c.what << " at " << x;
        EXPECT_EQ(pixelAt(window, x, 28)[1], 0) << c.what << " at " << x;
        EXPECT_EQ(pixelAt(window, x, 44)[0], 0) << c.what << " at " << x;
        EXPECT_EQ(pixelAt(window, x, 44)[1], 255) << c.what << " at " << x;
      }
    }
    // Looked up once after the loop, so it shows that a refusal was logged, not which case logged
    // it.
    EXPECT_TRUE(logged("KQ7BitmapWidgetBlitBuffer : invalid ObjBuff\n"));
    // A nil buffer is answered with NIL like the other refusals, with arguments that would
    // otherwise be accepted.
    EXPECT_EQ(evaluate("KQ7BitmapWidgetBlitBuffer w nil 33 4 3"), 1);
    EXPECT_EQ(result(), NIL);
  });
}

}  // namespace
