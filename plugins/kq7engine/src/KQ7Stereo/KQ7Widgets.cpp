// The widget registry and keyboard hook the root owns (see KQ7Widgets.h).
#include "KQ7Widgets.h"

#include <utility>

// Keeps widget factories by type name and records injected input without dispatching it. Each
// Inject call goes through one of the two keep overloads, which overwrite lastInput, so just the
// latest event can be read. The keyboard hook publishes the most recently built instance through a
// static pointer.
template <>
KQ7::SWidgetManager* Ogre::Singleton<KQ7::SWidgetManager>::msSingleton = nullptr;

namespace KQ7 {

SKeyboardHook* SKeyboardHook::instance = nullptr;

// A second factory of the same type replaces the first. The pointer is stored as given and the
// replaced factory is not deleted here.
void SWidgetManager::AddWidgetFactory(SWidgetFactory* factory) {
  if (factory) factories[factory->GetType()] = factory;
}

SWidgetFactory* SWidgetManager::GetWidgetFactory(const std::string& type) const {
  // find is used because indexing the map would insert a null entry for an unknown type.
  auto it = factories.find(type);
  return it == factories.end() ? nullptr : it->second;
}

void SWidgetManager::DeleteWidget(SWidget*) {}

// Input aimed at a window: the widget stays null and the hit is a default one. The order of values
// depends on the operation.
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

// The touch comes last in values, as in the other touch events, after four numbers instead of two.
void SWidgetManager::InjectTouchUpdate(SWindow* window, const int& a, const int& b, const int& c, const int& d,
                                       const int& touch) {
  keep("InjectTouchUpdate", window, {a, b, c, d, touch});
}

// Input aimed at a widget. Operation names are shared with the window form, so the null window
// tells the two apart.
void SWidgetManager::keep(const char* operation, SWidget* widget, const SRaycastResult& hit, std::vector<int> values) {
  lastInput = SInjectedInput{operation, nullptr, widget, hit, std::move(values)};
}

void SWidgetManager::InjectMouseDown(SWidget* widget, const SRaycastResult& hit, const MouseButtonId& button,
                                     const int& pointerId) {
  keep("InjectMouseDown", widget, hit, {button, pointerId});
}

void SWidgetManager::InjectMouseUp(const SRaycastResult& hit, const MouseButtonId& button, const int& pointerId) {
  // No widget is given for a release, so both pointers are null and the hit alone says where it
  // happened.
  keep("InjectMouseUp", nullptr, hit, {button, pointerId});
}

void SWidgetManager::InjectMouseMove(SWidget* widget, const SRaycastResult& hit, const MouseButtonId& button,
                                     const int& pointerId) {
  keep("InjectMouseMove", widget, hit, {button, pointerId});
}

void SWidgetManager::InjectMouseWheel(SWidget* widget, const SRaycastResult& hit, const int& delta,
                                      const int& pointerId) {
  keep("InjectMouseWheel", widget, hit, {delta, pointerId});
}

SKeyboardHook::SKeyboardHook() { instance = this; }

SKeyboardHook::~SKeyboardHook() {
  // With hooks A then B built, destroying A must leave B published. Destroying B clears the
  // pointer and does not bring A back.
  if (instance == this) instance = nullptr;
}

}  // namespace KQ7
