// The widget manager's input operations, called by the buffer-inject natives and the virtual
// pointer (see KQ7WidgetManager.h): each keeps the last call; a pointer's press records the pointer
// on the widget it pressed and its release forgets it.
#include "KQ7WidgetManager.h"

#include <utility>

namespace KQ7 {

void SWidgetManager::keep(const char* operation, SWindow* window, std::vector<int> values) {
  lastInput = SInjectedInput{operation, window, nullptr, SRaycastResult(), std::move(values)};
}

void SWidgetManager::InjectMouseMove(SWindow* window, const int& x, const int& y, const int& button) {
  keep("InjectMouseMove", window, {x, y, button});
}

void SWidgetManager::InjectMouseDown(SWindow* window, const int& x, const int& y, const int& button) {
  keep("InjectMouseDown", window, {x, y, button});
}

void SWidgetManager::InjectMouseUp(SWindow* window, const int& x, const int& y, const int& button) {
  keep("InjectMouseUp", window, {x, y, button});
}

void SWidgetManager::InjectMouseWheel(SWindow* window, const int& x, const int& y, const int& delta) {
  keep("InjectMouseWheel", window, {x, y, delta});
}

void SWidgetManager::InjectTouchAdd(SWindow* window, const int& a, const int& b, const int& touch) {
  keep("InjectTouchAdd", window, {a, b, touch});
}

void SWidgetManager::InjectTouchRemove(SWindow* window, const int& touch) { keep("InjectTouchRemove", window, {touch}); }

void SWidgetManager::InjectTouchUpdate(SWindow* window, const int& a, const int& b, const int& c, const int& d,
                                       const int& touch) {
  keep("InjectTouchUpdate", window, {a, b, c, d, touch});
}

void SWidgetManager::keep(const char* operation, SWidget* widget, const SRaycastResult& hit, std::vector<int> values) {
  lastInput = SInjectedInput{operation, nullptr, widget, hit, std::move(values)};
}

void SWidgetManager::InjectMouseDown(SWidget* widget, const SRaycastResult& hit, const MouseButtonId& button,
                                     const int& pointerId) {
  keep("InjectMouseDown", widget, hit, {button, pointerId});
  if (widget) inputInfos[pointerId] = INPUTInfo{pointerId, 0, 0, widget};
}

void SWidgetManager::InjectMouseUp(const SRaycastResult& hit, const MouseButtonId& button, const int& pointerId) {
  keep("InjectMouseUp", nullptr, hit, {button, pointerId});
  inputInfos.erase(pointerId);
}

void SWidgetManager::InjectMouseMove(SWidget* widget, const SRaycastResult& hit, const MouseButtonId& button,
                                     const int& pointerId) {
  keep("InjectMouseMove", widget, hit, {button, pointerId});
}

void SWidgetManager::InjectMouseWheel(SWidget* widget, const SRaycastResult& hit, const int& delta,
                                      const int& pointerId) {
  keep("InjectMouseWheel", widget, hit, {delta, pointerId});
}

}  // namespace KQ7
