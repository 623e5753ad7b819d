// The one road of every water message: OGRE's default log at the normal level, behind "[Hydrax] ".
// Called by the modules, the noises and the water's managers.
#pragma once

#include <string>

namespace Hydrax {

void logMessage(const std::string& text);

}  // namespace Hydrax
