// Where the navigation kit's lines go: OGRE's log at the normal level, and Recast's own build
// messages through an rcContext that writes there. The builder, the tile cache and the input
// geometry log through it.
#pragma once

#include <Recast.h>

#include <string>

namespace OgreRecastLog {

// A line in OGRE's log (nothing while OGRE has no log manager).
void Line(const std::string& text);

}  // namespace OgreRecastLog

class OgreRecastContext : public rcContext {
 public:
  OgreRecastContext() : rcContext(true) { enableTimer(false); }

 protected:
  void doLog(const rcLogCategory category, const char* message, const int length) override;
};
