// The engine render tests' meshes: testdata/meshes, converted at build time, opened as a resource
// group of a test's own.
#pragma once

#include <OgreResourceGroupManager.h>

inline void openTestMeshes(const char* group) {
  Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
  groups.addResourceLocation(KQ7_TEST_MESHES, "FileSystem", group);
  groups.initialiseResourceGroup(group);
}
