// What a compiled resource script may ask of a frame and of memory, read on OGRE's final tree of
// it, after imports, inheritance and variables and before translation (KQ7::SScriptRules): a
// pass's iterations, materials that are their own shadow caster or receiver, directly or not, and
// the textures of a compositor technique refuse the script; a particle system's quota, emitted
// emitters, particle sizes and emission rates past their bounds are brought to them.
#pragma once

#include <OgreScriptCompiler.h>

#include <string>
#include <vector>

#include "KQ7ScriptLimits.h"

namespace KQ7 {

class SScriptRules {
 public:
  explicit SScriptRules(const SScriptLimits& limits) : limits(limits) {}

  // False, with the reason, when the tree asks what the bounds refuse. Values brought to a bound
  // are changed in the tree, each with a note ("file line N: ..."). The materials of `group` that
  // OGRE holds already count among the shadow materials a material may lead to.
  bool Apply(Ogre::AbstractNodeList& nodes, const std::string& group, std::string& reason,
             std::vector<std::string>& notes) const;

  // The screen a texture sized after its target is counted at.
  static constexpr double TARGET_WIDTH = 3840, TARGET_HEIGHT = 2160;

 private:
  const SScriptLimits limits;
};

}  // namespace KQ7
