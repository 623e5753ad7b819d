// The widget manager's input routing (see KQ7WidgetManager.h), called by the buffer-inject natives
// and the virtual pointer: hover passes per pointer id, the focus, pointer records, positions in
// widget pixels, the widget's own input and then the reports to every listener.
#include "KQ7WidgetManager.h"

#include <cmath>

#include "KQ7Material.h"
#include "KQ7Widget.h"
#include "KQ7Window.h"

namespace KQ7 {

namespace {

// The window mouse's pointer id.
const int MOUSE_ID = 0;

// The fractional part with the sign of the value, moved into [0, 1).
float wrapped(float value) {
  // modf cuts toward zero and keeps the sign: 2.25 gives 0.25, while -0.25 stays -0.25 and becomes
  // 0.75.
  float whole = 0;
  float part = std::modf(value, &whole);
  return part < 0 ? part + 1.0f : part;
}

}  // namespace

// False for null too, so callers use it as their null check before touching the widget.
bool SWidgetManager::isMaterialWidget(const SWidget* widget) {
  return widget && !widget->GetIsOverlayed() && !widget->GetIs2DRect();
}

std::pair<int32_t, int32_t> SWidgetManager::ConvertTextureUvToWidgetCoordinates(SWidget* widget, const float& u,
                                                                                 const float& v) {
  // Converting a value that is not finite to an integer is undefined, so it is caught before the
  // arithmetic.
  if (!widget || !std::isfinite(u) || !std::isfinite(v)) return {0, 0};
  // On a widget 512 wide and 256 high, u 1.25 wraps to 0.25 and gives x 128, and v -0.25 wraps to
  // 0.75 and gives y 192. A coordinate of exactly 1 wraps to 0, the opposite edge.
  const float x = static_cast<float>(widget->GetWidth()) * wrapped(u);
  const float y = wrapped(v) * static_cast<float>(widget->GetHeight());
  return {static_cast<int32_t>(x), static_cast<int32_t>(y)};
}

// The result is not clamped: for a widget at x 100, a pointer at 80 gives -20. Drags and moves
// outside the widget rely on this.
std::pair<int32_t, int32_t> SWidgetManager::relative(const SWidget* widget, int x, int y) {
  const SPoint<int> position = widget->GetPosition();
  return {x - position.x, y - position.y};
}

std::pair<int32_t, int32_t> SWidgetManager::local(SWidget* widget, SWindow* window, int x, int y, bool pickAgain) {
  // Overlay and 2D widgets need no pick; the window is used only for material widgets.
  if (!isMaterialWidget(widget)) return relative(widget, x, y);
  const SRaycastResult hit = pickAgain ? window->IndRayCast(x, y) : window->GetLastRayCast();
  return ConvertTextureUvToWidgetCoordinates(widget, hit.coordinates.x, hit.coordinates.y);
}

// Hover.

void SWidgetManager::hoverUnder(SWidget* widget, int id) {
  if (widget->GetInputOver(id)) {
    _FireInsideWidgetEvent(widget, id);
  } else {
    _FireEnterWidgetEvent(widget, id);
  }
}

// Finds the topmost hit and updates the hover state for this pointer in the same walk. Both loops
// run to the end even after a hit, because widgets the pointer has left still need their exit.
// Listeners called from here must not change the focus or create or delete widgets, as that alters
// the containers being walked.
SWidget* SWidgetManager::GetWidgetUnder(SWindow* window, const int& x, const int& y, const int& id) {
  SWidget* found = nullptr;
  for (auto it = zOrderIndex.rbegin(); it != zOrderIndex.rend(); ++it) {
    SWidget* widget = it->second;
    const SPoint<int> position = widget->GetPosition();
    const int right = position.x + widget->GetWidth(), bottom = position.y + widget->GetHeight();
    bool candidate = x >= position.x && y >= position.y && x <= right && y <= bottom && widget->GetVisible() &&
                     widget->GetMouseEnable();
    // Tested only once the rectangle has matched. A pixel that fails the test drops the widget as
    // a candidate, so one lower down can be found.
    if (candidate && widget->GetTransparency() && widget->GetIgnoreTransparentPixels()) {
      candidate = widget->CheckPixelAlpha(x - position.x, y - position.y);
    }
    if (candidate && !found) {
      hoverUnder(widget, id);
      found = widget;
    } else if (widget->GetInputOver(id)) {
      _FireExitWidgetEvent(widget, id);
    }
  }
  // Only the window's last pick names a material widget here; this pass casts no ray.
  const SRaycastResult last = window->GetLastRayCast();
  for (const auto& entry : widgets) {
    SWidget* widget = entry.second;
    // Overlay widgets had their turn in the z-order walk above.
    if (widget->GetIsOverlayed()) continue;
    // An overlay hit wins over the pick. Mouse input is not checked here, so the returned widget
    // may have it disabled and callers test that themselves.
    if (!found && last.material && last.material->GetAssociatedWidget() == widget) {
      hoverUnder(widget, id);
      found = widget;
    } else if (widget->GetInputOver(id)) {
      _FireExitWidgetEvent(widget, id);
    }
  }
  return found;
}

// Counterpart of GetWidgetUnder for a pointer that already knows its hit. At most one widget is
// entered or kept and the other hovered ones get an exit; with a null hit, all of them do. Overlay
// widgets are left alone.
void SWidgetManager::rayCastHover(SWidget* hit, int id) {
  for (const auto& entry : widgets) {
    SWidget* widget = entry.second;
    if (widget->GetIsOverlayed()) continue;
    if (widget == hit && hit->GetVisible() && hit->GetMouseEnable()) {
      hoverUnder(hit, id);
    } else if (widget->GetInputOver(id)) {
      _FireExitWidgetEvent(widget, id);
    }
  }
}

// Window input.

void SWidgetManager::InjectMouseMove(SWindow* window, const int& x, const int& y, const MouseButtonId& button) {
  int px = x, py = y;
  window->ToPixelPos(px, py);
  SWidget* under = GetWidgetUnder(window, px, py, MOUSE_ID);
  if (under && under->GetMouseEnable()) {
    // Uses the stored pick, the same one GetWidgetUnder has just used to name a material widget.
    const auto at = local(under, window, px, py, false);
    under->InjectMouseMove(at.first, at.second, button);
    _FireMouseMoveWidgetEvent(under, at.first, at.second, button, MOUSE_ID);
  }
  // The remaining overlay widgets with mouse input get the move as well, in their own pixels. One
  // at (300, 200) receives (-50, 20) for a pointer at (250, 220). The widget under the pointer is
  // skipped, as it has had its move.
  for (const auto& entry : overlayWidgets) {
    SWidget* widget = entry.second;
    if (widget == under || !widget->GetMouseEnable()) continue;
    const auto at = relative(widget, px, py);
    widget->InjectMouseMove(at.first, at.second, button);
    _FireMouseMoveWidgetEvent(widget, at.first, at.second, button, MOUSE_ID);
  }
}

void SWidgetManager::InjectMouseDown(SWindow* window, const int& x, const int& y, const MouseButtonId& button) {
  int px = x, py = y;
  window->ToPixelPos(px, py);
  // A press on nothing passes null and so clears the focus.
  UpdateFocusedWidget(GetWidgetUnder(window, px, py, MOUSE_ID));
  // Read again instead of keeping the hit, because focus listeners have run in between and may
  // have moved the focus.
  SWidget* focused = focusedWidget;
  if (!focused || !focused->GetMouseEnable()) return;
  const auto at = local(focused, window, px, py, false);
  focused->InjectMouseDown(at.first, at.second, button);
  _FireMouseDownWidgetEvent(focused, at.first, at.second, button, MOUSE_ID);
}

void SWidgetManager::InjectMouseUp(SWindow* window, const int& x, const int& y, const MouseButtonId& button) {
  int px = x, py = y;
  window->ToPixelPos(px, py);
  // The release follows the focus and makes no hover pass, so a button pressed on a widget and let
  // go outside it still ends there, with a position that may lie beyond its edges.
  SWidget* focused = focusedWidget;
  if (!focused || !focused->GetMouseEnable()) return;
  const auto at = local(focused, window, px, py, false);
  focused->InjectMouseUp(at.first, at.second, button);
  _FireMouseUpWidgetEvent(focused, at.first, at.second, button, MOUSE_ID);
}

void SWidgetManager::InjectMouseWheel(SWindow* window, const int& x, const int& y, const int& delta) {
  // Turning the wheel over another widget changes neither focus nor hover.
  SWidget* focused = focusedWidget;
  if (!focused || !focused->GetMouseEnable()) return;
  const auto at = relative(focused, x, y);
  focused->InjectMouseWheel(at.first, at.second, delta);
  _FireMouseWheelWidgetEvent(focused, at.first, at.second, delta, MOUSE_ID);
}

void SWidgetManager::InjectTouchAdd(SWindow* window, const int& x, const int& y, const int& touch) {
  int px = x, py = y;
  window->ToPixelPos(px, py);
  UpdateFocusedWidget(GetWidgetUnder(window, px, py, touch));
  SWidget* focused = focusedWidget;
  // Recorded even when no widget was hit, with a null owner: later updates then find the touch but
  // send nothing. Ray-cast presses use the same map, so touch ids and pointer ids must not
  // overlap.
  inputInfos[touch] = INPUTInfo{touch, px, py, focused};
  if (!focused || !focused->GetMouseEnable()) return;
  const auto at = local(focused, window, px, py, true);
  focused->InjectTouchAdd(at.first, at.second, touch);
  _FireTouchAddWidgetEvent(focused, at.first, at.second, touch);
}

// A touch stays with the widget it started on, whatever is below it now. Starting at pixel (120,
// 80) on an overlay widget at (100, 50) gives (20, 30); moving to (90, 80) gives (-10, 30) to the
// same widget. An unknown id is ignored.
void SWidgetManager::InjectTouchUpdate(SWindow* window, const int& x, const int& y, const int& a, const int& b,
                                       const int& touch) {
  auto record = inputInfos.find(touch);
  if (record == inputInfos.end()) return;
  int px = x, py = y;
  window->ToPixelPos(px, py);
  // Saved before the owner is checked, since the end of a touch carries no position and takes this
  // one.
  record->second.x = px;
  record->second.y = py;
  SWidget* owner = record->second.widget;
  if (!owner || !owner->GetMouseEnable()) return;
  const auto at = local(owner, window, px, py, true);
  owner->InjectTouchUpdate(at.first, at.second, a, b, touch);
  _FireTouchUpdateWidgetEvent(owner, at.first, at.second, a, b, touch);
}

void SWidgetManager::InjectTouchRemove(SWindow* window, const int& touch) {
  auto record = inputInfos.find(touch);
  if (record == inputInfos.end()) return;
  // A copy, because erasing ends the life of the record. The erase comes first, so the widget and
  // the listeners already see the touch as gone, and a disabled owner leaves no record behind.
  const INPUTInfo info = record->second;
  inputInfos.erase(record);
  if (!info.widget || !info.widget->GetMouseEnable()) return;
  const auto at = local(info.widget, window, info.x, info.y, true);
  // The widget gets just the id; the last known position goes to the listeners.
  info.widget->InjectTouchRemove(touch);
  _FireTouchRemoveWidgetEvent(info.widget, at.first, at.second, touch);
}

// Ray-cast input.

void SWidgetManager::InjectMouseMove(SWidget* widget, const SRaycastResult& hit, const MouseButtonId& button,
                                     const int& pointerId) {
  // Comes before the checks so that a ray that hits nothing, or a widget without mouse input,
  // still makes the pointer leave the widgets it was over.
  rayCastHover(widget, pointerId);
  if (!isMaterialWidget(widget) || !widget->GetMouseEnable()) return;
  const auto at = ConvertTextureUvToWidgetCoordinates(widget, hit.coordinates.x, hit.coordinates.y);
  widget->InjectMouseMove(at.first, at.second, button);
  _FireMouseMoveWidgetEvent(widget, at.first, at.second, button, pointerId);
}

void SWidgetManager::InjectMouseDown(SWidget* widget, const SRaycastResult& hit, const MouseButtonId& button,
                                     const int& pointerId) {
  // The focus moves even if no press follows: null clears it, and a widget that is not a material
  // widget takes it without receiving the press.
  UpdateFocusedWidget(widget);
  SWidget* focused = focusedWidget;
  if (!isMaterialWidget(focused) || !focused->GetMouseEnable()) return;
  const auto at = ConvertTextureUvToWidgetCoordinates(focused, hit.coordinates.x, hit.coordinates.y);
  // Holds widget pixels here, whereas the touches of a window store window pixels. The owner is
  // what InjectMouseUp goes by.
  inputInfos[pointerId] = INPUTInfo{pointerId, at.first, at.second, focused};
  focused->InjectMouseDown(at.first, at.second, button);
  _FireMouseDownWidgetEvent(focused, at.first, at.second, button, pointerId);
}

// Goes to the widget that took the press, not to the focused one, so a focus change while the
// button is held does not divert it. Without a recorded press nothing happens.
void SWidgetManager::InjectMouseUp(const SRaycastResult& hit, const MouseButtonId& button, const int& pointerId) {
  auto record = inputInfos.find(pointerId);
  if (record == inputInfos.end()) return;
  SWidget* owner = record->second.widget;
  // Erased before the checks, so the press is over even if its widget no longer takes mouse input.
  inputInfos.erase(record);
  if (!isMaterialWidget(owner) || !owner->GetMouseEnable()) return;
  const auto at = ConvertTextureUvToWidgetCoordinates(owner, hit.coordinates.x, hit.coordinates.y);
  owner->InjectMouseUp(at.first, at.second, button);
  _FireMouseUpWidgetEvent(owner, at.first, at.second, button, pointerId);
}

void SWidgetManager::InjectMouseWheel(SWidget* widget, const SRaycastResult& hit, const int& delta,
                                      const int& pointerId) {
  // Unlike the window's wheel, this one first moves the focus to the widget the ray hit, or clears
  // it for null.
  UpdateFocusedWidget(widget);
  SWidget* focused = focusedWidget;
  if (!focused || !focused->GetMouseEnable()) return;
  const auto at = ConvertTextureUvToWidgetCoordinates(focused, hit.coordinates.x, hit.coordinates.y);
  focused->InjectMouseWheel(at.first, at.second, delta);
  _FireMouseWheelWidgetEvent(focused, at.first, at.second, delta, pointerId);
}

// Keeps no pointer record, in contrast to a window touch: updates go to the widget passed with
// them and the end goes to the focused one.
void SWidgetManager::InjectTouchAdd(SWidget* widget, const SRaycastResult& hit, const int& pointerId) {
  UpdateFocusedWidget(widget);
  SWidget* focused = focusedWidget;
  if (!isMaterialWidget(focused) || !focused->GetMouseEnable()) return;
  const auto at = ConvertTextureUvToWidgetCoordinates(focused, hit.coordinates.x, hit.coordinates.y);
  focused->InjectTouchAdd(at.first, at.second, pointerId);
  _FireTouchAddWidgetEvent(focused, at.first, at.second, pointerId);
}

void SWidgetManager::InjectTouchUpdate(SWidget* widget, const SRaycastResult& hit, const int& pointerId) {
  rayCastHover(widget, pointerId);
  if (!isMaterialWidget(widget) || !widget->GetMouseEnable()) return;
  const auto at = ConvertTextureUvToWidgetCoordinates(widget, hit.coordinates.x, hit.coordinates.y);
  // A ray-cast touch brings no values for these two parameters, so widget and listeners both get
  // 0.
  widget->InjectTouchUpdate(at.first, at.second, 0, 0, pointerId);
  _FireTouchUpdateWidgetEvent(widget, at.first, at.second, 0, 0, pointerId);
}

void SWidgetManager::InjectTouchRemove(SWidget* widget, const SRaycastResult& hit, const int& pointerId) {
  // The receiver is whichever widget holds the focus now, normally since InjectTouchAdd gave it.
  // The hit supplies the position for the listeners; the widget gets the id alone.
  SWidget* focused = focusedWidget;
  if (!isMaterialWidget(focused) || !focused->GetMouseEnable()) return;
  const auto at = ConvertTextureUvToWidgetCoordinates(focused, hit.coordinates.x, hit.coordinates.y);
  focused->InjectTouchRemove(pointerId);
  _FireTouchRemoveWidgetEvent(focused, at.first, at.second, pointerId);
}

// Keyboard.

void SWidgetManager::InjectKeyEvent(const unsigned int& message, const void*& data, const std::intptr_t& keyParameter,
                                    const std::intptr_t& longParameter) {
  SWidget* focused = focusedWidget;
  // A focused widget with keyboard input off blocks the key for the listeners as well. Otherwise
  // the widget handles it before they hear of it.
  if (!focused || !focused->GetKeyboardEnable()) return;
  focused->InjectKeyEvent(message, data, keyParameter, longParameter);
  _FireKeyWidgetEvent(focused, message, data, keyParameter, longParameter);
}

void SWidgetManager::InjectTextEvent(const std::string& text) {
  // Text goes to the widget alone; no report to the listeners follows, as it does for keys.
  if (focusedWidget) focusedWidget->InjectTextEvent(text);
}

// Reports.

// The enter and exit reports change the widget's hover state for the pointer: the mouse-over
// reports only when the widget's first pointer arrives or its last one leaves.
void SWidgetManager::_FireEnterWidgetEvent(SWidget* widget, const int& id) {
  // Taken before the state changes, to compare afterwards. If pointers 0 and 7 enter in turn, the
  // first causes OnEnter and OnEnterId, the second just OnEnterId.
  const bool wasOver = widget->GetMouseOver();
  widget->SetInputOver(id, true);
  if (widget->GetMouseOver() != wasOver) {
    for (SWidgetListener* listener : listeners) listener->OnEnter(widget);
  }
  for (SWidgetListener* listener : listeners) listener->OnEnterId(widget, id);
}

void SWidgetManager::_FireInsideWidgetEvent(SWidget* widget, const int& id) {
  // Keeps a direct call from reporting a widget the pointer is not over. OnInside carries no id,
  // so two pointers over one widget give two identical reports.
  if (!widget->GetInputOver(id)) return;
  for (SWidgetListener* listener : listeners) listener->OnInside(widget);
}

void SWidgetManager::_FireExitWidgetEvent(SWidget* widget, const int& id) {
  const bool wasOver = widget->GetMouseOver();
  // Cleared before the listeners run, so they already find the pointer gone. With pointers 0 and 7
  // over the widget, the first to leave causes only OnExitId; OnExit comes with the second.
  widget->SetInputOver(id, false);
  if (widget->GetMouseOver() != wasOver) {
    for (SWidgetListener* listener : listeners) listener->OnExit(widget);
  }
  for (SWidgetListener* listener : listeners) listener->OnExitId(widget, id);
}

// Like the other pointer reports, takes coordinates already in widget pixels and does no enable
// check; the inject methods do both first.
void SWidgetManager::_FireMouseMoveWidgetEvent(SWidget* widget, const int& x, const int& y,
                                               const MouseButtonId& button, const int& id) {
  for (SWidgetListener* listener : listeners) listener->OnMouseMove(widget, x, y, button, id);
}

void SWidgetManager::_FireMouseDownWidgetEvent(SWidget* widget, const int& x, const int& y,
                                               const MouseButtonId& button, const int& id) {
  for (SWidgetListener* listener : listeners) listener->OnMouseDown(widget, x, y, button, id);
}

void SWidgetManager::_FireMouseUpWidgetEvent(SWidget* widget, const int& x, const int& y, const MouseButtonId& button,
                                             const int& id) {
  for (SWidgetListener* listener : listeners) listener->OnMouseUp(widget, x, y, button, id);
}

void SWidgetManager::_FireMouseWheelWidgetEvent(SWidget* widget, const int& x, const int& y, const int& delta,
                                                const int& id) {
  for (SWidgetListener* listener : listeners) listener->OnMouseWheel(widget, x, y, delta, id);
}

void SWidgetManager::_FireTouchAddWidgetEvent(SWidget* widget, const int& x, const int& y, const int& id) {
  for (SWidgetListener* listener : listeners) listener->OnTouchAdd(widget, x, y, id);
}

void SWidgetManager::_FireTouchRemoveWidgetEvent(SWidget* widget, const int& x, const int& y, const int& id) {
  for (SWidgetListener* listener : listeners) listener->OnTouchRemove(widget, x, y, id);
}

void SWidgetManager::_FireTouchUpdateWidgetEvent(SWidget* widget, const int& x, const int& y, const int& a,
                                                 const int& b, const int& id) {
  for (SWidgetListener* listener : listeners) listener->OnTouchUpdate(widget, x, y, a, b, id);
}

void SWidgetManager::_FireKeyWidgetEvent(SWidget* widget, const unsigned int& message, const void*& data,
                                         const std::intptr_t& keyParameter, const std::intptr_t& longParameter) {
  // Listeners get narrower types than the widget did. On 64-bit Windows both values are cut from
  // 64 to 32 bits, as long has 32 there.
  const unsigned int key = static_cast<unsigned int>(keyParameter);
  const long parameter = static_cast<long>(longParameter);
  for (SWidgetListener* listener : listeners) listener->OnKey(widget, message, data, key, parameter);
}

// Reports to the listeners only. The caller names the widget; neither focus nor hover plays a
// part.
void SWidgetManager::_FireScriptWidgetEvent(SWidget* widget, const SScriptFunction& call) {
  for (SWidgetListener* listener : listeners) listener->OnScriptCall(widget, call);
}

}  // namespace KQ7
