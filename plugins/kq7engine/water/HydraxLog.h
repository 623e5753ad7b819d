// The one road of every water message: OGRE's default log at the normal level, behind "[Hydrax] ".
// Called by the modules, the noises and the water's managers.
#pragma once

#include <exception>
#include <string>

namespace Hydrax {

void logMessage(const std::string& text);
// An error caught where it must not go on: OGRE's description, or the text of any other error.
void logError(const std::exception& error);

}  // namespace Hydrax
