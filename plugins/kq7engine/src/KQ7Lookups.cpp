// The shared look-ups (see KQ7Lookups.h).
#include "KQ7Lookups.h"

#include "KQ7Prerequisites.h"
#include "KQ7Root.h"

namespace KQ7 {

// Answers questions about scenes and resource groups by name, and copes with a root or a group
// manager that does not exist.
SScene* getSceneByName(const std::string& name) {
  SRoot* root = SRoot::getSingletonPtr();
  return root ? root->GetScene(name) : nullptr;
}

bool checkGroupExists(const std::string& name) {
  Ogre::ResourceGroupManager* groups = Ogre::ResourceGroupManager::getSingletonPtr();
  if (!groups) return false;
  for (const std::string& group : groups->getResourceGroups()) {
    if (group == name) return true;
  }
  return false;
}

bool checkGroupProtected(const std::string& name) {
  static const char* const PROTECTED[] = {Ogre::RGN_DEFAULT, Ogre::RGN_INTERNAL,
                                          Ogre::RGN_AUTODETECT, "Bootstrap", "Hydrax", "SkyX"};
  for (const char* group : PROTECTED) {
    if (name == group) return true;
  }
  // The first twelve characters decide, so longer names such as "KQ7/InternalMaps" are protected
  // too; a shorter name never compares equal.
  return name.compare(0, 12, "KQ7/Internal") == 0;
}

}  // namespace KQ7
