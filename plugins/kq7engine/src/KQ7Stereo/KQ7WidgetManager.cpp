// The widget registry: factories, creation and deletion, the z-order pass, the focus and the
// focus and load reports (see KQ7WidgetManager.h). Input lives in KQ7WidgetManagerInput.cpp.
#include "KQ7WidgetManager.h"

#include "KQ7Widget.h"
#include "KQ7WidgetFactory.h"

// Maps type names to factories and widget names to widgets, and hands finished objects back to the
// factory of their type for deletion. Each creation path resolves the factory, checks the name,
// builds, then records. Overlay widgets also enter a second table, from which the z-order pass
// rebuilds the index that pointer hit tests walk. Focus feeds into that pass, so a focus change
// ends by running it again. Widgets must be deleted while their factory is still registered.
template <>
KQ7::SWidgetManager* Ogre::Singleton<KQ7::SWidgetManager>::msSingleton = nullptr;

namespace KQ7 {

namespace {

// OGRE's highest overlay z-order.
const unsigned short TOP_Z_ORDER = 650;

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// Lowers a z-order counter, never below 0.
void lower(unsigned short& counter, unsigned short by) { counter = counter > by ? counter - by : 0; }

}  // namespace

SWidgetManager::SWidgetManager() = default;

// Unregisters the factories only. Widgets have to be gone by now through DeleteAllWidgets, as
// DeleteWidget needs the factory of their type.
SWidgetManager::~SWidgetManager() {
  focusedWidget = nullptr;
  // A copy, because RemoveWidgetFactory erases from the map and would invalidate the iterator of a
  // loop over it.
  const auto registered = factories;
  for (const auto& entry : registered) RemoveWidgetFactory(entry.first);
}

// The factory names its own type. A second one for the same type throws and leaves the first in
// place. Only the pointer is kept, so the factory must outlive its registration.
void SWidgetManager::AddWidgetFactory(SWidgetFactory* factory) {
  const std::string type = factory->GetType();
  if (factories.count(type)) {
    OGRE_EXCEPT(Ogre::Exception::ERR_DUPLICATE_ITEM,
                "Cannot add factory for widget " + quoted(type) + ", factory already exists in widget manager!",
                "SWidgetManager::AddWidgetFactory");
  }
  factories[type] = factory;
}

void SWidgetManager::RemoveWidgetFactory(const std::string& type) {
  // Erase returns how many entries went, so 0 means the type was unknown and lookup and removal
  // are one step.
  if (!factories.erase(type)) {
    OGRE_EXCEPT(Ogre::Exception::ERR_DUPLICATE_ITEM,
                "Cannot remove factory for widget " + quoted(type) + ", factory does not exists in widget manager!",
                "SWidgetManager::RemoveWidgetFactory");
  }
}

void SWidgetManager::RemoveWidgetFactory(SWidgetFactory* factory) { RemoveWidgetFactory(factory->GetType()); }

SWidgetFactory* SWidgetManager::GetWidgetFactory(const std::string& type) const {
  auto it = factories.find(type);
  return it == factories.end() ? nullptr : it->second;
}

// Never returns null: an unknown type throws, with action as the verb in the message and source as
// the reported method.
SWidgetFactory* SWidgetManager::factoryFor(const std::string& type, const char* action, const char* source) const {
  SWidgetFactory* factory = GetWidgetFactory(type);
  if (!factory) {
    OGRE_EXCEPT(Ogre::Exception::ERR_DUPLICATE_ITEM,
                std::string("Cannot ") + action + " a widget with factory " + quoted(type) +
                    ", factory does not exists in widget manager!",
                source);
  }
  return factory;
}

// Runs before the factory builds anything, so a refused name leaves no unlisted widget behind. One
// name space covers overlay and other widgets alike.
void SWidgetManager::checkNameFree(const std::string& name) const {
  if (widgets.count(name)) {
    OGRE_EXCEPT(Ogre::Exception::ERR_DUPLICATE_ITEM,
                "Cannot create a widget named " + quoted(name) + ", a widget with the same name already exists!",
                "SWidgetManager::CreateWidget");
  }
}

// The key is the name the widget itself reports, the same one DeleteWidget looks up later. An
// overlay widget sits in both tables and gets its OGRE z-order at once.
SWidget* SWidgetManager::record(SWidget* widget, bool overlay) {
  widgets[widget->GetName()] = widget;
  if (overlay) {
    overlayWidgets[widget->GetName()] = widget;
    UpdateWidgetsZOrder();
  }
  return widget;
}

SWidget* SWidgetManager::CreateWidget(SScene* scene, const std::string& name, const int& left, const int& top,
                                      const unsigned short& width, const unsigned short& height, SViewPort* viewport,
                                      const unsigned int& zOrder, const std::string& type) {
  SWidgetFactory* factory = factoryFor(type, "create", "SWidgetManager::CreateWidget");
  checkNameFree(name);
  return record(factory->CreateWidget(scene, name, left, top, width, height, viewport, zOrder), true);
}

SWidget* SWidgetManager::CreateWidget(SScene* scene, const std::string& name, const int& left, const int& top,
                                      const unsigned short& width, const unsigned short& height, SViewPort* viewport,
                                      const std::string& type) {
  SWidgetFactory* factory = factoryFor(type, "create", "SWidgetManager::CreateWidget");
  checkNameFree(name);
  // With false the widget stays out of the z-order pass, and GetWidgetUnder can find it only
  // through the window's last pick.
  return record(factory->CreateWidget(scene, name, left, top, width, height, viewport), false);
}

SWidget* SWidgetManager::CreateWidget(SScene* scene, const std::string& name, const unsigned short& width,
                                      const unsigned short& height, SMaterial* material,
                                      const unsigned short& technique, const unsigned short& pass,
                                      const unsigned short& textureUnit, const std::string& type) {
  SWidgetFactory* factory = factoryFor(type, "create", "SWidgetManager::CreateWidget");
  checkNameFree(name);
  return record(factory->CreateWidget(scene, name, width, height, material, technique, pass, textureUnit), false);
}

// Both checks throw before anything changes, so a refused deletion leaves the registry as it was.
// Null is ignored.
void SWidgetManager::DeleteWidget(SWidget* widget) {
  if (!widget) return;
  SWidgetFactory* factory = factoryFor(widget->GetType(), "delete", "SWidgetManager::DeleteWidget");
  // A copy, since the name is still needed for the last erase, after the factory has taken the
  // widget.
  const std::string name = widget->GetName();
  auto listed = widgets.find(name);
  if (listed == widgets.end() || listed->second != widget) {
    OGRE_EXCEPT(Ogre::Exception::ERR_DUPLICATE_ITEM,
                "Cannot delete a widget named " + quoted(name) + ", widget not found!", "SWidgetManager::DeleteWidget");
  }
  // Must come before the z-order pass below, which would otherwise put the widget back into the
  // index.
  overlayWidgets.erase(name);
  // The pointer passes walk the z-order index: a deleted widget must not stay in it.
  for (auto it = zOrderIndex.begin(); it != zOrderIndex.end();) {
    it = it->second == widget ? zOrderIndex.erase(it) : std::next(it);
  }
  // The loss of focus is reported while the widget still exists; the pointer is cleared before the
  // pass so that no widget counts as focused in it.
  if (focusedWidget == widget) {
    widget->SetFocusImpl(false);
    _FireFocusWidgetEvent(widget, false);
    focusedWidget = nullptr;
    UpdateWidgetsZOrder();
  }
  // Later updates or releases of these pointers find no record and stop, instead of reaching a
  // deleted widget.
  for (auto it = inputInfos.begin(); it != inputInfos.end();) {
    it = it->second.widget == widget ? inputInfos.erase(it) : std::next(it);
  }
  factory->DeleteWidget(widget);
  widgets.erase(name);
}

void SWidgetManager::DeleteAllWidgets() {
  const auto listed = widgets;
  for (const auto& entry : listed) {
    // DeleteWidget would throw for a type without a factory and end the loop early, so such
    // widgets are skipped. The loop runs over a copy because each deletion erases from the list.
    if (GetWidgetFactory(entry.second->GetType())) DeleteWidget(entry.second);
  }
}

// Rebuilds the index from nothing. With foreground A (requested 5) and B (3) and background C,
// unfocused, A gets 649, B 647 and C 644. If B is focused and goes to the top on focus, A gets
// 649, B 650 and C 645.
void SWidgetManager::UpdateWidgetsZOrder() {
  zOrderIndex.clear();
  std::multimap<unsigned short, SWidget*> foreground, background;
  for (const auto& entry : overlayWidgets) {
    SWidget* widget = entry.second;
    (widget->GetForeground() ? foreground : background)
        .emplace(static_cast<unsigned short>(widget->GetZOrder()), widget);
  }
  unsigned short top = TOP_Z_ORDER, next = TOP_Z_ORDER - 1;
  auto give = [this](SWidget* widget, unsigned short value) {
    widget->_SetOgreOverlayZOrder(value);
    zOrderIndex.emplace(value, widget);
  };
  // Highest requested first; among equal keys the name that sorts last first.
  for (auto it = foreground.rbegin(); it != foreground.rend(); ++it) {
    if (it->second == focusedWidget && it->second->GetTopOnFocus()) {
      give(it->second, top);
      lower(next, 1);
    } else {
      give(it->second, next);
      lower(next, 2);
    }
  }
  // The first value below the foreground group is held back for a focused background widget, which
  // so rises above its own group but not above the foreground.
  top = next;
  lower(next, 1);
  for (auto it = background.rbegin(); it != background.rend(); ++it) {
    if (it->second == focusedWidget && it->second->GetTopOnFocus()) {
      give(it->second, top);
    } else {
      give(it->second, next);
      lower(next, 1);
    }
  }
}

// The old widget hears of its loss while it is still the focused one, the new one after the
// switch. The z-order pass comes last because it reads the new focus. Null clears the focus; the
// same widget again causes no reports and no pass.
void SWidgetManager::UpdateFocusedWidget(SWidget* widget) {
  if (widget == focusedWidget) return;
  if (SWidget* old = focusedWidget) {
    old->SetFocusImpl(false);
    _FireFocusWidgetEvent(old, false);
  }
  focusedWidget = widget;
  if (widget) {
    widget->SetFocusImpl(true);
    _FireFocusWidgetEvent(widget, true);
  }
  UpdateWidgetsZOrder();
}

void SWidgetManager::_FireFocusWidgetEvent(SWidget* widget, const bool& focused) {
  // The set is ordered by pointer, not by registration. The loop walks the live set, so a listener
  // must not unregister itself from inside its callback.
  for (SWidgetListener* listener : listeners) listener->OnFocus(widget, focused);
}

void SWidgetManager::_FireOnLoadStart(SWidget* widget) {
  for (SWidgetListener* listener : listeners) listener->OnLoadStart(widget);
}

void SWidgetManager::_FireOnLoadEnd(SWidget* widget) {
  for (SWidgetListener* listener : listeners) listener->OnLoadEnd(widget);
}

void SWidgetManager::_FireOnLoadError(SWidget* widget, const int& code, const std::string& text) {
  for (SWidgetListener* listener : listeners) listener->OnLoadError(widget, code, text);
}

}  // namespace KQ7
