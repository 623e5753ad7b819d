// The water's log line: no log manager (a program that made none) drops the line instead of failing.
#include "HydraxLog.h"

#include <OgreException.h>
#include <OgreLogManager.h>

namespace Hydrax {

void logMessage(const std::string& text) {
  if (Ogre::LogManager* logs = Ogre::LogManager::getSingletonPtr()) {
    logs->logMessage("[Hydrax] " + text, Ogre::LML_NORMAL, false);
  }
}

void logError(const std::exception& error) {
  const Ogre::Exception* ogre = dynamic_cast<const Ogre::Exception*>(&error);
  logMessage(ogre ? ogre->getDescription() : std::string(error.what()));
}

}  // namespace Hydrax
