// The widget factory base: its type and its resource group (see KQ7WidgetFactory.h).
#include "KQ7WidgetFactory.h"

#include "KQ7Prerequisites.h"
#include "KQ7Widget.h"

namespace KQ7 {

// A second factory of a type finds the group made: the widgets use it only to name their objects.
SWidgetFactory::SWidgetFactory(const std::string& type) : type(type) {
  Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
  const std::string group = SWidget::GroupNameOf(type);
  if (!groups.resourceGroupExists(group)) groups.createResourceGroup(group, true);
}

SWidgetFactory::~SWidgetFactory() {
  // OGRE's resource system may already be gone when the root deletes the factory.
  if (Ogre::ResourceGroupManager* groups = Ogre::ResourceGroupManager::getSingletonPtr()) {
    const std::string group = SWidget::GroupNameOf(type);
    if (groups->resourceGroupExists(group)) groups->destroyResourceGroup(group);
  }
}

}  // namespace KQ7
