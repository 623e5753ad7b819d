// The one registry of the 3D widgets (KQ7::SWidgetManager): factories by type, widgets by name,
// the overlay widgets' z-orders, the focus, the pressed pointers and the listeners it reports to.
// The engine root makes it; natives, widgets, the virtual pointer and the stereo output reach it as
// the singleton.
#pragma once

#include "KQ7Prerequisites.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include "KQ7Raycast.h"
#include "KQ7WidgetListener.h"

namespace KQ7 {

class SScene;
class SViewPort;
class SMaterial;
class SWindow;
class SWidget;
class SWidgetFactory;

// One pressed pointer or active touch: where it was last and the widget that owns it.
struct INPUTInfo {
  int id = 0;
  int x = 0;
  int y = 0;
  SWidget* widget = nullptr;
};

// One input call passed on to the widgets: its operation's name, the render window (of window
// input) or the widget and pick (of pointer input), and the integers in the operation's order.
struct SInjectedInput {
  std::string operation;
  SWindow* window = nullptr;
  SWidget* widget = nullptr;
  SRaycastResult hit;
  std::vector<int> values;
};

class SWidgetManager : public Ogre::Singleton<SWidgetManager> {
 public:
  SWidgetManager();
  ~SWidgetManager();

  void AddWidgetFactory(SWidgetFactory* factory);
  void RemoveWidgetFactory(const std::string& type);
  void RemoveWidgetFactory(SWidgetFactory* factory);
  SWidgetFactory* GetWidgetFactory(const std::string& type) const;

  // Overlay, 2D background and material widgets; the factory is looked up before the name.
  SWidget* CreateWidget(SScene* scene, const std::string& name, const int& left, const int& top,
                        const unsigned short& width, const unsigned short& height, SViewPort* viewport,
                        const unsigned int& zOrder, const std::string& type);
  SWidget* CreateWidget(SScene* scene, const std::string& name, const int& left, const int& top,
                        const unsigned short& width, const unsigned short& height, SViewPort* viewport,
                        const std::string& type);
  SWidget* CreateWidget(SScene* scene, const std::string& name, const unsigned short& width,
                        const unsigned short& height, SMaterial* material, const unsigned short& technique,
                        const unsigned short& pass, const unsigned short& textureUnit, const std::string& type);
  void DeleteWidget(SWidget* widget);
  std::map<std::string, SWidget*> GetWidgetList() const { return widgets; }

  void UpdateWidgetsZOrder();
  void UpdateFocusedWidget(SWidget* widget);
  SWidget* GetFocusedWidget() const { return focusedWidget; }
  // The overlay widgets by OGRE z-order, as the last UpdateWidgetsZOrder gave them.
  const std::multimap<unsigned short, SWidget*>& GetZOrderIndex() const { return zOrderIndex; }
  const std::map<int, INPUTInfo>& GetInputInfos() const { return inputInfos; }

  void AddWidgetListener(SWidgetListener* listener) { listeners.insert(listener); }
  void RemoveWidgetListener(SWidgetListener* listener) { listeners.erase(listener); }

  void _FireFocusWidgetEvent(SWidget* widget, const bool& focused);
  void _FireOnLoadStart(SWidget* widget);
  void _FireOnLoadEnd(SWidget* widget);
  void _FireOnLoadError(SWidget* widget, const int& code, const std::string& text);

  // The input of a render window for the widgets under its pointer. Until the routing arrives the
  // manager keeps the last call, which is what it has to route.
  void InjectMouseMove(SWindow* window, const int& x, const int& y, const int& button);
  void InjectMouseDown(SWindow* window, const int& x, const int& y, const int& button);
  void InjectMouseUp(SWindow* window, const int& x, const int& y, const int& button);
  void InjectMouseWheel(SWindow* window, const int& x, const int& y, const int& delta);
  void InjectTouchAdd(SWindow* window, const int& a, const int& b, const int& touch);
  void InjectTouchRemove(SWindow* window, const int& touch);
  void InjectTouchUpdate(SWindow* window, const int& a, const int& b, const int& c, const int& d, const int& touch);
  // The input of a pointer (a virtual pointer's identifier) through its pick: a press on the widget,
  // a release to whichever widget holds the press, a move or a wheel over a widget or over none.
  void InjectMouseDown(SWidget* widget, const SRaycastResult& hit, const MouseButtonId& button, const int& pointerId);
  void InjectMouseUp(const SRaycastResult& hit, const MouseButtonId& button, const int& pointerId);
  void InjectMouseMove(SWidget* widget, const SRaycastResult& hit, const MouseButtonId& button, const int& pointerId);
  void InjectMouseWheel(SWidget* widget, const SRaycastResult& hit, const int& delta, const int& pointerId);
  const SInjectedInput& GetLastInjectedInput() const { return lastInput; }

 private:
  SWidgetFactory* factoryFor(const std::string& type, const char* action, const char* source) const;
  void checkNameFree(const std::string& name) const;
  SWidget* record(SWidget* widget, bool overlay);
  void keep(const char* operation, SWindow* window, std::vector<int> values);
  void keep(const char* operation, SWidget* widget, const SRaycastResult& hit, std::vector<int> values);

  std::map<std::string, SWidgetFactory*> factories;
  std::map<std::string, SWidget*> widgets;
  std::map<std::string, SWidget*> overlayWidgets;
  std::multimap<unsigned short, SWidget*> zOrderIndex;
  std::set<SWidgetListener*> listeners;
  SWidget* focusedWidget = nullptr;
  std::map<int, INPUTInfo> inputInfos;
  SInjectedInput lastInput;
};

}  // namespace KQ7
