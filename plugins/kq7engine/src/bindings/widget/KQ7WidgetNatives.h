// The widget package "KQ7Widget.pkg": its table, loader and unloader, called by the plugin entry, its
// natives (KQ7WidgetNatives.cpp), and the listener that turns every widget report into a posted
// event whose handler calls the script's callback of the widget's object (KQ7WidgetEvents.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "KQ7WidgetListener.h"
#include "natives.h"
#include "plugin_kernel.h"

namespace KQ7 {

extern const NativeDefinition natKQ7Widget[];
extern const size_t natKQ7WidgetCount;
int ZELMloadWidget(Mmachine* m, CBmachine* table);
// Removes the listener, so that the widgets the root deletes when it goes report to no script.
int ZELMfreeWidget();
// Registers the listener with the widget manager of a root made again (KQ7ResetEngine).
void AttachWidgetEventsListener();

// The 23 events in the order they are obtained.
extern int WIDGET_SCRIPT_EVENT, WIDGET_ENTER_EVENT, WIDGET_EXIT_EVENT, WIDGET_ENTER_ID_EVENT, WIDGET_EXIT_ID_EVENT,
    WIDGET_MOUSEDOWN_EVENT, WIDGET_MOUSEUP_EVENT, WIDGET_MOUSEMOVE_EVENT, WIDGET_MOUSEWHEEL_EVENT,
    WIDGET_TOUCHADD_EVENT, WIDGET_TOUCHREMOVE_EVENT, WIDGET_TOUCHUPDATE_EVENT, WIDGET_INPUTDOWN_EVENT,
    WIDGET_INPUTUP_EVENT, WIDGET_INPUTUPDATE_EVENT, WIDGET_INPUTWHEEL_EVENT, WIDGET_KEY_DOWN_EVENT,
    WIDGET_KEY_UP_EVENT, WIDGET_KEY_EVENT, WIDGET_FOCUS_EVENT, WIDGET_ON_LOAD_START_EVENT, WIDGET_ON_LOAD_END_EVENT,
    WIDGET_ON_LOAD_ERROR_EVENT;

// One event of the widget package: its number's global, its handler and the reflex slot it calls.
struct WidgetEventRow {
  const char* name;
  int* id;
  int (*handler)(Mmachine*, intptr_t, intptr_t);
  int slot;
};
extern const WidgetEventRow WIDGET_EVENTS[];
extern const size_t WIDGET_EVENT_COUNT;
// Obtains the 23 event numbers in order and binds each to its handler.
void DefineWidgetEvents();

// The record of the pointer, wheel and touch events; fields an event does not use are 0.
struct WidgetInputParams {
  int32_t x;
  int32_t y;
  int32_t first;
  int32_t second;
  int32_t wheel;
  int32_t button;
  int32_t id;
};

// The record of the key events: for the key-down and key-up events `data` holds the scan code.
struct WidgetKeyParams {
  uint32_t message;
  const void* pointer;
  uint32_t code;
  long data;
};

// Whether a widget may be `width` x `height` pixels: each side from 0 to the largest widget texture
// side. Otherwise logs "<native> : <width> x <height> is outside 0 to 16384 pixels a side" at level
// 16, for the native to answer NIL: the sides are kept in 16 bits, where 70,000 would become 4,464.
bool WidgetSidesAccepted(const char* native, long width, long height);

// The X11 keysym of a virtual-key code of the Win32 numbering; 0 for keys it does not name and for
// codes above 159 (negative ones included).
int ZooConvertvirtcode(int code);

// Posts each report for the VM thread; the posted handle is the widget's live serial.
class ZelmWidgetEventsListener : public SWidgetListener {
 public:
  void OnEnter(SWidget* widget) override;
  void OnExit(SWidget* widget) override;
  void OnEnterId(SWidget* widget, const int& id) override;
  void OnExitId(SWidget* widget, const int& id) override;
  void OnMouseMove(SWidget* widget, const int& x, const int& y, const MouseButtonId& button, const int& id) override;
  void OnMouseDown(SWidget* widget, const int& x, const int& y, const MouseButtonId& button, const int& id) override;
  void OnMouseUp(SWidget* widget, const int& x, const int& y, const MouseButtonId& button, const int& id) override;
  void OnMouseWheel(SWidget* widget, const int& x, const int& y, const int& delta, const int& id) override;
  void OnTouchAdd(SWidget* widget, const int& x, const int& y, const int& id) override;
  void OnTouchRemove(SWidget* widget, const int& x, const int& y, const int& id) override;
  void OnTouchUpdate(SWidget* widget, const int& x, const int& y, const int& a, const int& b, const int& id) override;
  void OnKey(SWidget* widget, const unsigned int& message, const void* const& pointer, const unsigned int& code,
             const long& data) override;
  void OnScriptCall(SWidget* widget, const SScriptFunction& function) override;
  void OnFocus(SWidget* widget, const bool& focused) override;
  void OnLoadStart(SWidget* widget) override;
  void OnLoadEnd(SWidget* widget) override;
  void OnLoadError(SWidget* widget, const int& code, const std::string& text) override;
};

// The listener while the package is loaded; null otherwise.
ZelmWidgetEventsListener* WidgetEventsListener();
void SetWidgetEventsListener(ZelmWidgetEventsListener* listener);

}  // namespace KQ7
