// Where the navigation kit's lines go (see OgreRecastLog.h).
#include "OgreRecastLog.h"

#include <OgreLogManager.h>

namespace OgreRecastLog {

void Line(const std::string& text) {
  if (Ogre::LogManager* log = Ogre::LogManager::getSingletonPtr()) log->logMessage(text);
}

}  // namespace OgreRecastLog

void OgreRecastContext::doLog(const rcLogCategory category, const char* message, const int length) {
  // Progress lines would fill the log at every tile; errors and warnings are what a user needs.
  if (category == RC_LOG_PROGRESS) return;
  const char* kind = category == RC_LOG_ERROR ? "error" : "warning";
  OgreRecastLog::Line(std::string("Recast ") + kind + ": " + std::string(message, length > 0 ? length : 0));
}
