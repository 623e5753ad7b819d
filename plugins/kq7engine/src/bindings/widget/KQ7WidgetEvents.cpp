// The widget package's events (see KQ7WidgetNatives.h): the listener that posts every widget report
// with a record of its own, the handlers that run the widget object's callbacks later on the VM
// thread, and the key path's table of special keys. A handler owns its record on every path.
#include <memory>
#include <string>
#include <vector>

#include "KQ7BindingValues.h"
#include "KQ7VmObjects.h"
#include "KQ7WidgetNatives.h"
#include "KQ7Widgets.h"
#include "posted_records.h"

namespace KQ7 {

// Carries widget reports from the engine to script callbacks in two steps. The listener copies a
// report into a record, or a plain value, and posts it with the widget's serial number; later the
// handler bound to that event takes the record back, looks the widget up by serial and runs one
// slot of its VM object. A report whose widget or object has gone in the meantime is dropped.
// WIDGET_EVENTS ties event ids, handlers and slots together, and DefineWidgetEvents has to fill
// the ids before reports are posted.
int WIDGET_SCRIPT_EVENT = -1, WIDGET_ENTER_EVENT = -1, WIDGET_EXIT_EVENT = -1, WIDGET_ENTER_ID_EVENT = -1,
    WIDGET_EXIT_ID_EVENT = -1, WIDGET_MOUSEDOWN_EVENT = -1, WIDGET_MOUSEUP_EVENT = -1, WIDGET_MOUSEMOVE_EVENT = -1,
    WIDGET_MOUSEWHEEL_EVENT = -1, WIDGET_TOUCHADD_EVENT = -1, WIDGET_TOUCHREMOVE_EVENT = -1,
    WIDGET_TOUCHUPDATE_EVENT = -1, WIDGET_INPUTDOWN_EVENT = -1, WIDGET_INPUTUP_EVENT = -1,
    WIDGET_INPUTUPDATE_EVENT = -1, WIDGET_INPUTWHEEL_EVENT = -1, WIDGET_KEY_DOWN_EVENT = -1,
    WIDGET_KEY_UP_EVENT = -1, WIDGET_KEY_EVENT = -1, WIDGET_FOCUS_EVENT = -1, WIDGET_ON_LOAD_START_EVENT = -1,
    WIDGET_ON_LOAD_END_EVENT = -1, WIDGET_ON_LOAD_ERROR_EVENT = -1;

namespace {

// Held without ownership: this code stores and returns the pointer but does not delete it. It is
// null until one is set.
ZelmWidgetEventsListener* listener = nullptr;

// Win32 virtual-key codes to X11 keysyms for the keys that have no character.
struct ZooTabCodes {
  // Indexed by virtual-key code. Zero means the key has no keysym here, and OnKey relies on that
  // to tell special keys from ordinary ones.
  int codes[160] = {};
  ZooTabCodes() {
    const std::pair<int, int> named[] = {{19, 0xFF13}, {20, 0xFFE5}, {27, 0xFF1B}, {33, 0xFF55}, {34, 0xFF56},
                                         {35, 0xFF57}, {36, 0xFF50}, {37, 0xFF51}, {38, 0xFF52}, {39, 0xFF53},
                                         {40, 0xFF54}, {44, 0xFF15}, {45, 0xFF63}, {46, 0xFFFF}, {144, 0xFF7F},
                                         {145, 0xFF14}};
    for (const auto& entry : named) codes[entry.first] = entry.second;
    // The sixteen function keys are consecutive in both numberings: 112 (F1) gives 0xFFBE and 123
    // (F12) gives 0xFFC9. The last index is 127, well inside the table.
    for (int f = 0; f < 16; f++) codes[112 + f] = 0xFFBE + f;
  }
};
const ZooTabCodes ZelmZooTabCodes;

// The load error's text, copied: the widget's own may change or go before the handler runs.
struct WidgetLoadError {
  std::string text;
};

// Events carry this serial instead of the address, because a widget deleted after posting may
// leave its address to a new one, which would then receive the old widget's report.
uint64_t serialOf(SWidget* widget) { return widget->serial(); }

// The parameters are copied to the heap since the handler runs after the caller's values are gone.
// The record belongs to the posted event until the handler takes it.
void postInput(int event, SWidget* widget, const WidgetInputParams& params) {
  zelm::postRecord(event, serialOf(widget), std::make_unique<WidgetInputParams>(params));
}

// The copy is shallow: the pointer inside the parameters is carried along but not read by the key
// handlers, so what it points to need not outlive the report.
void postKey(int event, SWidget* widget, const WidgetKeyParams& params) {
  zelm::postRecord(event, serialOf(widget), std::make_unique<WidgetKeyParams>(params));
}

// For reports that fit in one integer, such as an id or a focus flag. No record is allocated, so
// the handler has nothing to free.
void postValue(int event, SWidget* widget, intptr_t value) {
  ww->OBJpostEvent(event, static_cast<intptr_t>(serialOf(widget)), value);
}

// Starts the slot's callback of the widget's object: false, with nothing to call, when the widget
// or its object is gone or the slot holds no callback.
bool beginSlot(Mmachine* m, intptr_t serial, int slot) {
  SWidget* widget = zelm::LiveObject::find<SWidget>(static_cast<uint64_t>(serial));
  // The widget can be alive while its VM object is already gone, so both are checked before the
  // reflex starts.
  if (!widget || objectValueOf(m, KQ7WIDGET, widget) == NIL) return false;
  // OBJbeginreflex returns 0 when the callback is ready. After a true result the caller pushes the
  // arguments and finishes with OBJcallreflex.
  return ww->OBJbeginreflex(m, KQ7WIDGET, reinterpret_cast<intptr_t>(widget), slot) == 0;
}

// Pushes the values in list order and calls the slot with their number: a mouse press at 10, 20
// with button 1 pushes 10, 20, 1 and calls with 3. An empty list calls with no arguments. A
// missing callback returns 0, which is not an error.
int callWith(Mmachine* m, intptr_t serial, int slot, const std::vector<int64_t>& values) {
  if (!beginSlot(m, serial, slot)) return 0;
  for (int64_t v : values) {
    // A failed push abandons the call and hands its error code back to the kernel.
    if (const int k = zelm::pushInteger(m, v)) return k;
  }
  return ww->OBJcallreflex(m, static_cast<int>(values.size()));
}

using InputArguments = std::vector<int64_t> (*)(const WidgetInputParams&);
// One record type serves the pointer and touch events, and these functions choose which fields a
// callback gets and in what order. That order is the script callback's signature, so changing it
// breaks scripts.
std::vector<int64_t> pointerArguments(const WidgetInputParams& p) { return {p.x, p.y, p.button}; }
std::vector<int64_t> wheelArguments(const WidgetInputParams& p) { return {p.x, p.y, p.wheel}; }
std::vector<int64_t> touchArguments(const WidgetInputParams& p) { return {p.id, p.x, p.y}; }
std::vector<int64_t> touchUpdateArguments(const WidgetInputParams& p) { return {p.id, p.x, p.y, p.first, p.second}; }
// The input variants put the pointer's id first: the same press that reaches the mouse callback as
// x, y, button arrives here as id, x, y, button.
std::vector<int64_t> inputArguments(const WidgetInputParams& p) { return {p.id, p.x, p.y, p.button}; }
std::vector<int64_t> inputWheelArguments(const WidgetInputParams& p) { return {p.id, p.x, p.y, p.wheel}; }

// Slot and argument picker are template parameters, so each event gets a handler with the plain
// signature the kernel calls.
template <int Slot, InputArguments Arguments>
int inputHandler(Mmachine* m, intptr_t serial, intptr_t posted) {
  // Taken before the widget is looked up, so the record is freed even when the widget is gone and
  // no callback runs.
  const auto record = zelm::takeRecord<WidgetInputParams>(posted);
  return callWith(m, serial, Slot, Arguments(*record));
}

using KeyArguments = std::vector<int64_t> (*)(const WidgetKeyParams&);
// By now OnKey has reduced data to the scan code, and code holds a keysym or a character.
std::vector<int64_t> keyDownArguments(const WidgetKeyParams& p) { return {p.data, p.code}; }
std::vector<int64_t> keyUpArguments(const WidgetKeyParams& p) { return {p.data}; }
// The raw event keeps data as it came, with its upper bits, and puts the message number first.
std::vector<int64_t> keyArguments(const WidgetKeyParams& p) { return {p.message, p.data, p.code}; }

template <int Slot, KeyArguments Arguments>
int keyHandler(Mmachine* m, intptr_t serial, intptr_t posted) {
  const auto record = zelm::takeRecord<WidgetKeyParams>(posted);
  return callWith(m, serial, Slot, Arguments(*record));
}

// For events without arguments; the value posted with them is ignored.
template <int Slot>
int plainHandler(Mmachine* m, intptr_t serial, intptr_t) {
  return callWith(m, serial, Slot, {});
}

template <int Slot>
int valueHandler(Mmachine* m, intptr_t serial, intptr_t value) {
  return callWith(m, serial, Slot, {static_cast<int64_t>(value)});
}

// Leaves a single list on the stack however many strings there are, so it counts as one argument
// of the call.
int pushStrings(Mmachine* m, const std::vector<std::string>& strings) {
  return zelm::pushList(m, strings.size(), [&](size_t i) { return zelm::pushString(m, strings[i]); });
}

// The script gets two arguments, the function's name and the list of its arguments. A call with
// five strings is therefore still made with a count of 2.
int getWidgetCallbackOnScriptCallback(Mmachine* m, intptr_t serial, intptr_t posted) {
  const auto record = zelm::takeRecord<SScriptFunction>(posted);
  if (!beginSlot(m, serial, 0)) return 0;
  if (const int k = zelm::pushString(m, record->GetFunctionName())) return k;
  if (const int k = pushStrings(m, record->GetArguments())) return k;
  return ww->OBJcallreflex(m, 2);
}

int getWidgetCallbackOnLoadErrorEvent(Mmachine* m, intptr_t serial, intptr_t posted) {
  // The record is taken first here as well, so the early return below cannot leak it.
  const auto record = zelm::takeRecord<WidgetLoadError>(posted);
  if (!beginSlot(m, serial, 14)) return 0;
  if (const int k = zelm::pushString(m, record->text)) return k;
  return ww->OBJcallreflex(m, 1);
}

// The slot number in each of these handlers is repeated in the last column of WIDGET_EVENTS, and
// the two must be changed together.
int getWidgetCallbackOnEnterEvent(Mmachine* m, intptr_t s, intptr_t p) { return plainHandler<2>(m, s, p); }
int getWidgetCallbackOnExitEvent(Mmachine* m, intptr_t s, intptr_t p) { return plainHandler<3>(m, s, p); }
int getWidgetCallbackOnEnterIdEvent(Mmachine* m, intptr_t s, intptr_t p) { return valueHandler<22>(m, s, p); }
int getWidgetCallbackOnExitIdEvent(Mmachine* m, intptr_t s, intptr_t p) { return valueHandler<23>(m, s, p); }
int getWidgetCallbackMouseDownEvent(Mmachine* m, intptr_t s, intptr_t p) {
  return inputHandler<4, pointerArguments>(m, s, p);
}
int getWidgetCallbackMouseUpEvent(Mmachine* m, intptr_t s, intptr_t p) {
  return inputHandler<5, pointerArguments>(m, s, p);
}
// The move uses slot 7 and the wheel slot 6, so slots cannot be worked out from the order of the
// events.
int getWidgetCallbackMouseMoveEvent(Mmachine* m, intptr_t s, intptr_t p) {
  return inputHandler<7, pointerArguments>(m, s, p);
}
int getWidgetCallbackMouseWheelEvent(Mmachine* m, intptr_t s, intptr_t p) {
  return inputHandler<6, wheelArguments>(m, s, p);
}
int getWidgetCallbackTouchAddEvent(Mmachine* m, intptr_t s, intptr_t p) {
  return inputHandler<15, touchArguments>(m, s, p);
}
int getWidgetCallbackTouchRemoveEvent(Mmachine* m, intptr_t s, intptr_t p) {
  return inputHandler<16, touchArguments>(m, s, p);
}
int getWidgetCallbackTouchUpdateEvent(Mmachine* m, intptr_t s, intptr_t p) {
  return inputHandler<17, touchUpdateArguments>(m, s, p);
}
int getWidgetCallbackInputDownEvent(Mmachine* m, intptr_t s, intptr_t p) {
  return inputHandler<18, inputArguments>(m, s, p);
}
int getWidgetCallbackInputUpEvent(Mmachine* m, intptr_t s, intptr_t p) {
  return inputHandler<19, inputArguments>(m, s, p);
}
int getWidgetCallbackInputUpdateEvent(Mmachine* m, intptr_t s, intptr_t p) {
  return inputHandler<20, inputArguments>(m, s, p);
}
int getWidgetCallbackInputWheelEvent(Mmachine* m, intptr_t s, intptr_t p) {
  return inputHandler<21, inputWheelArguments>(m, s, p);
}
int getWidgetCallbackKeyDownEvent(Mmachine* m, intptr_t s, intptr_t p) {
  return keyHandler<8, keyDownArguments>(m, s, p);
}
int getWidgetCallbackKeyUpEvent(Mmachine* m, intptr_t s, intptr_t p) { return keyHandler<9, keyUpArguments>(m, s, p); }
int getWidgetCallbackKeyEvent(Mmachine* m, intptr_t s, intptr_t p) { return keyHandler<10, keyArguments>(m, s, p); }
int getWidgetCallbackFocusEvent(Mmachine* m, intptr_t s, intptr_t p) { return valueHandler<11>(m, s, p); }
int getWidgetCallbackOnLoadStartEvent(Mmachine* m, intptr_t s, intptr_t p) { return plainHandler<12>(m, s, p); }
int getWidgetCallbackOnLoadEndEvent(Mmachine* m, intptr_t s, intptr_t p) { return plainHandler<13>(m, s, p); }

}  // namespace

// Each row gives the event's name, the id to fill, its handler and the callback slot. The compiler
// does not compare the slot with the one fixed in the handler. Slot 1 has no event here.
const WidgetEventRow WIDGET_EVENTS[] = {
    {"WIDGET_SCRIPT_EVENT", &WIDGET_SCRIPT_EVENT, getWidgetCallbackOnScriptCallback, 0},
    {"WIDGET_ENTER_EVENT", &WIDGET_ENTER_EVENT, getWidgetCallbackOnEnterEvent, 2},
    {"WIDGET_EXIT_EVENT", &WIDGET_EXIT_EVENT, getWidgetCallbackOnExitEvent, 3},
    {"WIDGET_ENTER_ID_EVENT", &WIDGET_ENTER_ID_EVENT, getWidgetCallbackOnEnterIdEvent, 22},
    {"WIDGET_EXIT_ID_EVENT", &WIDGET_EXIT_ID_EVENT, getWidgetCallbackOnExitIdEvent, 23},
    {"WIDGET_MOUSEDOWN_EVENT", &WIDGET_MOUSEDOWN_EVENT, getWidgetCallbackMouseDownEvent, 4},
    {"WIDGET_MOUSEUP_EVENT", &WIDGET_MOUSEUP_EVENT, getWidgetCallbackMouseUpEvent, 5},
    {"WIDGET_MOUSEMOVE_EVENT", &WIDGET_MOUSEMOVE_EVENT, getWidgetCallbackMouseMoveEvent, 7},
    {"WIDGET_MOUSEWHEEL_EVENT", &WIDGET_MOUSEWHEEL_EVENT, getWidgetCallbackMouseWheelEvent, 6},
    {"WIDGET_TOUCHADD_EVENT", &WIDGET_TOUCHADD_EVENT, getWidgetCallbackTouchAddEvent, 15},
    {"WIDGET_TOUCHREMOVE_EVENT", &WIDGET_TOUCHREMOVE_EVENT, getWidgetCallbackTouchRemoveEvent, 16},
    {"WIDGET_TOUCHUPDATE_EVENT", &WIDGET_TOUCHUPDATE_EVENT, getWidgetCallbackTouchUpdateEvent, 17},
    {"WIDGET_INPUTDOWN_EVENT", &WIDGET_INPUTDOWN_EVENT, getWidgetCallbackInputDownEvent, 18},
    {"WIDGET_INPUTUP_EVENT", &WIDGET_INPUTUP_EVENT, getWidgetCallbackInputUpEvent, 19},
    {"WIDGET_INPUTUPDATE_EVENT", &WIDGET_INPUTUPDATE_EVENT, getWidgetCallbackInputUpdateEvent, 20},
    {"WIDGET_INPUTWHEEL_EVENT", &WIDGET_INPUTWHEEL_EVENT, getWidgetCallbackInputWheelEvent, 21},
    {"WIDGET_KEY_DOWN_EVENT", &WIDGET_KEY_DOWN_EVENT, getWidgetCallbackKeyDownEvent, 8},
    {"WIDGET_KEY_UP_EVENT", &WIDGET_KEY_UP_EVENT, getWidgetCallbackKeyUpEvent, 9},
    {"WIDGET_KEY_EVENT", &WIDGET_KEY_EVENT, getWidgetCallbackKeyEvent, 10},
    {"WIDGET_FOCUS_EVENT", &WIDGET_FOCUS_EVENT, getWidgetCallbackFocusEvent, 11},
    {"WIDGET_ON_LOAD_START_EVENT", &WIDGET_ON_LOAD_START_EVENT, getWidgetCallbackOnLoadStartEvent, 12},
    {"WIDGET_ON_LOAD_END_EVENT", &WIDGET_ON_LOAD_END_EVENT, getWidgetCallbackOnLoadEndEvent, 13},
    {"WIDGET_ON_LOAD_ERROR_EVENT", &WIDGET_ON_LOAD_ERROR_EVENT, getWidgetCallbackOnLoadErrorEvent, 14},
};
// Computed from the array, so a new row is counted without further change.
const size_t WIDGET_EVENT_COUNT = sizeof WIDGET_EVENTS / sizeof WIDGET_EVENTS[0];

// Run this before a listener starts to report: the posting helpers pass the ids on as they are,
// and they hold -1 until this loop has set them.
void DefineWidgetEvents() {
  for (const WidgetEventRow& row : WIDGET_EVENTS) {
    *row.id = ww->OBJgetUserEvent();
    ww->OBJdefEvent(*row.id, row.handler);
  }
}

int ZooConvertvirtcode(int code) {
  // The unsigned cast lets one comparison cover both ends: -1 becomes a huge number and gives 0,
  // as does 160. Within the table, 38 (Up) gives 0xFF52 and 65 (the letter A) gives 0.
  const unsigned int index = static_cast<unsigned int>(code);
  return index < 160 ? ZelmZooTabCodes.codes[index] : 0;
}

ZelmWidgetEventsListener* WidgetEventsListener() { return listener; }
// Only replaces the stored pointer; the former listener is not deleted and remains its owner's
// concern.
void SetWidgetEventsListener(ZelmWidgetEventsListener* l) { listener = l; }

// The 0 is a filler, since the enter and exit callbacks take no arguments.
void ZelmWidgetEventsListener::OnEnter(SWidget* widget) { postValue(WIDGET_ENTER_EVENT, widget, 0); }
void ZelmWidgetEventsListener::OnExit(SWidget* widget) { postValue(WIDGET_EXIT_EVENT, widget, 0); }
void ZelmWidgetEventsListener::OnEnterId(SWidget* widget, const int& id) {
  postValue(WIDGET_ENTER_ID_EVENT, widget, id);
}
void ZelmWidgetEventsListener::OnExitId(SWidget* widget, const int& id) { postValue(WIDGET_EXIT_ID_EVENT, widget, id); }

// A pointer report goes twice: the mouse event, then the input event that names the pointer.
void ZelmWidgetEventsListener::OnMouseMove(SWidget* widget, const int& x, const int& y, const MouseButtonId& button,
                                           const int& id) {
  // The values stand in the order x, y, the two extra touch values, wheel, button, id. Each post
  // makes its own record because each of the two handlers frees the one it takes.
  postInput(WIDGET_MOUSEMOVE_EVENT, widget, {x, y, 0, 0, 0, button, id});
  postInput(WIDGET_INPUTUPDATE_EVENT, widget, {x, y, 0, 0, 0, button, id});
}
void ZelmWidgetEventsListener::OnMouseDown(SWidget* widget, const int& x, const int& y, const MouseButtonId& button,
                                           const int& id) {
  postInput(WIDGET_MOUSEDOWN_EVENT, widget, {x, y, 0, 0, 0, button, id});
  postInput(WIDGET_INPUTDOWN_EVENT, widget, {x, y, 0, 0, 0, button, id});
}
void ZelmWidgetEventsListener::OnMouseUp(SWidget* widget, const int& x, const int& y, const MouseButtonId& button,
                                         const int& id) {
  postInput(WIDGET_MOUSEUP_EVENT, widget, {x, y, 0, 0, 0, button, id});
  postInput(WIDGET_INPUTUP_EVENT, widget, {x, y, 0, 0, 0, button, id});
}
void ZelmWidgetEventsListener::OnMouseWheel(SWidget* widget, const int& x, const int& y, const int& delta,
                                            const int& id) {
  // The delta goes into the wheel place and the button stays 0; the wheel callbacks do not receive
  // a button.
  postInput(WIDGET_MOUSEWHEEL_EVENT, widget, {x, y, 0, 0, delta, 0, id});
  postInput(WIDGET_INPUTWHEEL_EVENT, widget, {x, y, 0, 0, delta, 0, id});
}
void ZelmWidgetEventsListener::OnTouchAdd(SWidget* widget, const int& x, const int& y, const int& id) {
  postInput(WIDGET_TOUCHADD_EVENT, widget, {x, y, 0, 0, 0, 0, id});
}
void ZelmWidgetEventsListener::OnTouchRemove(SWidget* widget, const int& x, const int& y, const int& id) {
  postInput(WIDGET_TOUCHREMOVE_EVENT, widget, {x, y, 0, 0, 0, 0, id});
}
void ZelmWidgetEventsListener::OnTouchUpdate(SWidget* widget, const int& x, const int& y, const int& a, const int& b,
                                             const int& id) {
  // Only this report fills the two extra values, which reach the script after x and y.
  postInput(WIDGET_TOUCHUPDATE_EVENT, widget, {x, y, a, b, 0, 0, id});
}

// Every key message is posted raw; presses of the special keys (as keysyms), characters but the
// Escape already pressed, and releases follow as key-down and key-up events with the scan code.
void ZelmWidgetEventsListener::OnKey(SWidget* widget, const unsigned int& message, const void* const& pointer,
                                     const unsigned int& code, const long& data) {
  // Posted ahead of the switch, so the raw callback also hears of messages that the switch ignores
  // and of presses that yield no key-down event.
  postKey(WIDGET_KEY_EVENT, widget, {message, pointer, code, data});
  // Keeps bits 16 to 24 of data, the scan code with the extended-key flag above it, and drops the
  // repeat count below. For the Up arrow, 0x01480001 becomes 0x148.
  WidgetKeyParams scanned{message, pointer, code, (data >> 16) & 0x1FF};
  switch (message) {
    case 256:
    case 260:
    case 656: {
      const int keysym = ZooConvertvirtcode(static_cast<int>(code));
      // A key without a keysym, such as a letter, stops here: its key-down event comes from the
      // character message, and posting now would report the press twice.
      if (keysym == 0) return;
      // The virtual-key code is replaced by the keysym, so key-down callbacks see 0xFF52 for Up
      // and not 38.
      scanned.code = static_cast<uint32_t>(keysym);
      postKey(WIDGET_KEY_DOWN_EVENT, widget, scanned);
      return;
    }
    case 258:
      // 65307 is 0xFF1B, the keysym the table gives for Escape (27). The press has already posted
      // it, so the character is skipped.
      if (code != 65307) postKey(WIDGET_KEY_DOWN_EVENT, widget, scanned);
      return;
    case 257:
    case 261:
    case 657:
      // The code is not converted for releases, because the key-up callback receives only the scan
      // code.
      postKey(WIDGET_KEY_UP_EVENT, widget, scanned);
      return;
    default:
      return;
  }
}

void ZelmWidgetEventsListener::OnScriptCall(SWidget* widget, const SScriptFunction& function) {
  // The whole function, name and arguments, is copied, since the reference is good only during
  // this call.
  zelm::postRecord(WIDGET_SCRIPT_EVENT, serialOf(widget), std::make_unique<SScriptFunction>(function));
}

void ZelmWidgetEventsListener::OnFocus(SWidget* widget, const bool& focused) {
  // The flag travels as 1 or 0 in the event itself, and the focus callback receives that number.
  postValue(WIDGET_FOCUS_EVENT, widget, focused ? 1 : 0);
}

void ZelmWidgetEventsListener::OnLoadStart(SWidget* widget) { postValue(WIDGET_ON_LOAD_START_EVENT, widget, 0); }
void ZelmWidgetEventsListener::OnLoadEnd(SWidget* widget) { postValue(WIDGET_ON_LOAD_END_EVENT, widget, 0); }

// The numeric error code is not passed on; the script's callback gets the text alone.
void ZelmWidgetEventsListener::OnLoadError(SWidget* widget, const int&, const std::string& text) {
  zelm::postRecord(WIDGET_ON_LOAD_ERROR_EVENT, serialOf(widget), std::make_unique<WidgetLoadError>(WidgetLoadError{text}));
}

}  // namespace KQ7
