// What the engine uses of the 3D widgets: the widget registry (KQ7::SWidgetManager) with its
// factories and the input it routes, the widget base, the bitmap widget factory and the keyboard
// hook. The widget kinds themselves arrive with the engine's widget subsystem.
#pragma once

#include "KQ7Prerequisites.h"
#include "KQ7Raycast.h"

#include <map>
#include <string>
#include <vector>

namespace KQ7 {

class SWindow;

// A mouse button as the widgets number them.
using MouseButtonId = int;

// A 2D widget shown on a material (see SMaterial::GetAssociatedWidget).
class SWidget {
 public:
  virtual ~SWidget() = default;
  // Whether the widget takes mouse input.
  virtual bool GetMouseEnable() const = 0;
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

class SWidgetFactory {
 public:
  virtual ~SWidgetFactory() = default;
  virtual std::string GetType() const = 0;
};

class SBitmapWidgetFactory : public SWidgetFactory {
 public:
  std::string GetType() const override { return "BitmapWidget"; }
};

class SWidgetManager : public Ogre::Singleton<SWidgetManager> {
 public:
  SWidgetManager() = default;
  virtual ~SWidgetManager() = default;
  // Registers the factory under its type name; an existing entry is replaced.
  void AddWidgetFactory(SWidgetFactory* factory);
  SWidgetFactory* GetWidgetFactory(const std::string& type) const;
  void DeleteWidget(SWidget* widget);

  // The input of a render window for the widgets under its pointer. Until the widgets arrive the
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
  void keep(const char* operation, SWindow* window, std::vector<int> values);
  void keep(const char* operation, SWidget* widget, const SRaycastResult& hit, std::vector<int> values);

  std::map<std::string, SWidgetFactory*> factories;
  SInjectedInput lastInput;
};

class SKeyboardHook {
 public:
  SKeyboardHook();
  ~SKeyboardHook();
  static SKeyboardHook* GetInstance() { return instance; }

 private:
  static SKeyboardHook* instance;
};

}  // namespace KQ7
