// The bridge's generated programs: 1.12's high-level program manager under the engine's names.
// Called by the water's material manager.
#include <OgreHighLevelGpuProgramManager.h>
#include <OgreResourceGroupManager.h>

#include "OgreBridge.h"

namespace OgreBridge {

Ogre::GpuProgram* CreateGpuProgram(const std::string& name, const std::string& group, const std::string& language,
                                   bool vertex) {
  return Ogre::HighLevelGpuProgramManager::getSingleton()
      .createProgram(name, group, language, vertex ? Ogre::GPT_VERTEX_PROGRAM : Ogre::GPT_FRAGMENT_PROGRAM)
      .get();
}

bool GpuProgramExists(const std::string& name, const std::string& group) {
  return Ogre::HighLevelGpuProgramManager::getSingleton().resourceExists(name, group);
}

void RemoveGpuProgram(const std::string& name) {
  Ogre::HighLevelGpuProgramManager& programs = Ogre::HighLevelGpuProgramManager::getSingleton();
  if (programs.resourceExists(name, Ogre::RGN_AUTODETECT)) programs.remove(name, Ogre::RGN_AUTODETECT);
}

}  // namespace OgreBridge
