// The one registry of the 3D widgets (KQ7::SWidgetManager): factories by type, widgets by name,
// the overlay widgets' z-orders, the focus, the pressed pointers and the listeners it reports to.
// The engine root makes it; natives, widgets, the virtual pointer and the stereo output reach it as
// the singleton.
#pragma once

#include "KQ7Prerequisites.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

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
  // Deletes every widget still listed whose factory is registered. The root calls it first when it
  // is taken down, while the scenes, materials and overlay system the widgets use still stand.
  void DeleteAllWidgets();
  std::map<std::string, SWidget*> GetWidgetList() const { return widgets; }

  void UpdateWidgetsZOrder();
  void UpdateFocusedWidget(SWidget* widget);
  SWidget* GetFocusedWidget() const { return focusedWidget; }
  // The overlay widgets by OGRE z-order, as the last UpdateWidgetsZOrder gave them.
  const std::multimap<unsigned short, SWidget*>& GetZOrderIndex() const { return zOrderIndex; }
  const std::map<int, INPUTInfo>& GetInputInfos() const { return inputInfos; }

  void AddWidgetListener(SWidgetListener* listener) { listeners.insert(listener); }
  void RemoveWidgetListener(SWidgetListener* listener) { listeners.erase(listener); }

  // Each report goes to every listener in the set's order; nothing happens without listeners. The
  // enter, inside and exit reports are the hover steps: they also keep the widget's pointers over it.
  void _FireEnterWidgetEvent(SWidget* widget, const int& id);
  void _FireInsideWidgetEvent(SWidget* widget, const int& id);
  void _FireExitWidgetEvent(SWidget* widget, const int& id);
  void _FireMouseMoveWidgetEvent(SWidget* widget, const int& x, const int& y, const MouseButtonId& button,
                                 const int& id);
  void _FireMouseDownWidgetEvent(SWidget* widget, const int& x, const int& y, const MouseButtonId& button,
                                 const int& id);
  void _FireMouseUpWidgetEvent(SWidget* widget, const int& x, const int& y, const MouseButtonId& button,
                               const int& id);
  void _FireMouseWheelWidgetEvent(SWidget* widget, const int& x, const int& y, const int& delta, const int& id);
  void _FireTouchAddWidgetEvent(SWidget* widget, const int& x, const int& y, const int& id);
  void _FireTouchRemoveWidgetEvent(SWidget* widget, const int& x, const int& y, const int& id);
  void _FireTouchUpdateWidgetEvent(SWidget* widget, const int& x, const int& y, const int& a, const int& b,
                                   const int& id);
  void _FireKeyWidgetEvent(SWidget* widget, const unsigned int& message, const void*& data,
                           const std::intptr_t& keyParameter, const std::intptr_t& longParameter);
  void _FireFocusWidgetEvent(SWidget* widget, const bool& focused);
  void _FireScriptWidgetEvent(SWidget* widget, const SScriptFunction& call);
  void _FireOnLoadStart(SWidget* widget);
  void _FireOnLoadEnd(SWidget* widget);
  void _FireOnLoadError(SWidget* widget, const int& code, const std::string& text);

  // The input of a render window, in its pixels: the widget under the position gets moves, presses
  // and touch starts; releases and wheel turns go to the focused widget, touch moves and ends to the
  // widget their touch started on. The mouse is pointer 0, a touch its own id.
  void InjectMouseMove(SWindow* window, const int& x, const int& y, const MouseButtonId& button);
  void InjectMouseDown(SWindow* window, const int& x, const int& y, const MouseButtonId& button);
  void InjectMouseUp(SWindow* window, const int& x, const int& y, const MouseButtonId& button);
  void InjectMouseWheel(SWindow* window, const int& x, const int& y, const int& delta);
  void InjectTouchAdd(SWindow* window, const int& x, const int& y, const int& touch);
  void InjectTouchRemove(SWindow* window, const int& touch);
  void InjectTouchUpdate(SWindow* window, const int& x, const int& y, const int& a, const int& b, const int& touch);
  // The input of a ray-cast pointer (a virtual pointer's identifier) through its pick: the widget it
  // hit (or none) and the hit's texture coordinate, which places it on a material widget.
  void InjectMouseMove(SWidget* widget, const SRaycastResult& hit, const MouseButtonId& button, const int& pointerId);
  void InjectMouseDown(SWidget* widget, const SRaycastResult& hit, const MouseButtonId& button, const int& pointerId);
  void InjectMouseUp(const SRaycastResult& hit, const MouseButtonId& button, const int& pointerId);
  void InjectMouseWheel(SWidget* widget, const SRaycastResult& hit, const int& delta, const int& pointerId);
  void InjectTouchAdd(SWidget* widget, const SRaycastResult& hit, const int& pointerId);
  void InjectTouchUpdate(SWidget* widget, const SRaycastResult& hit, const int& pointerId);
  void InjectTouchRemove(SWidget* widget, const SRaycastResult& hit, const int& pointerId);
  // Keys and text go to the focused widget; the key's values pass through untouched.
  void InjectKeyEvent(const unsigned int& message, const void*& data, const std::intptr_t& keyParameter,
                      const std::intptr_t& longParameter);
  void InjectTextEvent(const std::string& text);

  // The widget under a window position for the pointer, entering and leaving the widgets for it:
  // the overlay widgets from the top down, then the others as the window's last ray cast names them.
  SWidget* GetWidgetUnder(SWindow* window, const int& x, const int& y, const int& id);
  // A texture coordinate as the widget's pixels, repeating outside [0, 1); (0, 0) for one not finite.
  std::pair<int32_t, int32_t> ConvertTextureUvToWidgetCoordinates(SWidget* widget, const float& u, const float& v);

 private:
  SWidgetFactory* factoryFor(const std::string& type, const char* action, const char* source) const;
  void checkNameFree(const std::string& name) const;
  SWidget* record(SWidget* widget, bool overlay);
  // Inside when the pointer is already over the widget, enter otherwise.
  void hoverUnder(SWidget* widget, int id);
  void rayCastHover(SWidget* widget, int id);
  // A window position in the widget's pixels: relative to its position, or for a material widget
  // the texture coordinate of the window's last pick (or of a new pick at the position).
  std::pair<int32_t, int32_t> local(SWidget* widget, SWindow* window, int x, int y, bool pickAgain);
  static std::pair<int32_t, int32_t> relative(const SWidget* widget, int x, int y);
  static bool isMaterialWidget(const SWidget* widget);

  std::map<std::string, SWidgetFactory*> factories;
  std::map<std::string, SWidget*> widgets;
  std::map<std::string, SWidget*> overlayWidgets;
  std::multimap<unsigned short, SWidget*> zOrderIndex;
  std::set<SWidgetListener*> listeners;
  SWidget* focusedWidget = nullptr;
  std::map<int, INPUTInfo> inputInfos;
};

}  // namespace KQ7
