// A colour ramp over 0..1 through colour keys (KQ7::SColourGradient), used by the environment's
// sky lights and water to turn a normalised quantity into a colour.
#pragma once

#include "KQ7Prerequisites.h"

#include <map>
#include <utility>

namespace KQ7 {

class SColourGradient {
 public:
  explicit SColourGradient(const bool& useBounds);
  SColourGradient(const Ogre::ColourValue& start, const Ogre::ColourValue& end);

  // Stores the colour under t, replacing the colour a key t already had.
  void AddColourFrame(const float& t, const Ogre::ColourValue& colour);
  // The colour at t (clamped to 0..1); the bounds act as keys at 0 and 1 when they are used.
  Ogre::ColourValue GetColour(const float& t) const;
  Ogre::ColourValue Interpolate(const std::pair<const float, Ogre::ColourValue>& a,
                                const std::pair<const float, Ogre::ColourValue>& b, const float& t) const;

 private:
  bool useBounds;
  std::map<float, Ogre::ColourValue> keys;
  Ogre::ColourValue startColour;
  Ogre::ColourValue endColour;
};

}  // namespace KQ7
