// The widget registry and keyboard hook the root owns (see KQ7Widgets.h).
#include "KQ7Widgets.h"

template <>
KQ7::SWidgetManager* Ogre::Singleton<KQ7::SWidgetManager>::msSingleton = nullptr;

namespace KQ7 {

SKeyboardHook* SKeyboardHook::instance = nullptr;

void SWidgetManager::AddWidgetFactory(SWidgetFactory* factory) {
  if (factory) factories[factory->GetType()] = factory;
}

SWidgetFactory* SWidgetManager::GetWidgetFactory(const std::string& type) const {
  auto it = factories.find(type);
  return it == factories.end() ? nullptr : it->second;
}

void SWidgetManager::DeleteWidget(SWidget*) {}

SKeyboardHook::SKeyboardHook() { instance = this; }

SKeyboardHook::~SKeyboardHook() {
  if (instance == this) instance = nullptr;
}

}  // namespace KQ7
