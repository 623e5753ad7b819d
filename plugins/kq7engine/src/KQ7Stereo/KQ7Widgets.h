// What the engine root uses of the 3D widgets: the widget registry (KQ7::SWidgetManager) with its
// factories, the bitmap widget factory and the keyboard hook. The widgets themselves arrive with
// the engine's widget subsystem.
#pragma once

#include "KQ7Prerequisites.h"

#include <map>
#include <string>

namespace KQ7 {

class SWidget;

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

 private:
  std::map<std::string, SWidgetFactory*> factories;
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
