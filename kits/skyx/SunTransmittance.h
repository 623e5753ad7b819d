// The share of each wave length of the sunlight that reaches the air at a height within the
// atmosphere's shell, tabulated by the atmosphere manager for the dome's fragment program, which
// reads it at every sample of its view rays instead of integrating toward the sun there.
#pragma once

#include <array>

#include <OgreVector.h>

#include "AtmosphereManager.h"

namespace SkyX {

class SunTransmittance {
 public:
  static const int NODES = 32;

  // The height over which the air's density falls by e: a quarter of the shell's thickness.
  static float scaleHeight(const AtmosphereManager::Options& options);
  // The radius of the first node: one scale depth under the ground, where the rays that pass
  // under the horizon are already dark.
  static float lowestRadius(const AtmosphereManager::Options& options);
  // The radius between two nodes; the last node lies on the outer radius.
  static float nodeSpacing(const AtmosphereManager::Options& options);
  // Red, green and blue transmittance at each node for the sun along `sun` (normalised here):
  // the air of each node is lit as the air straight above the observer at that height, and 0
  // where the planet stands between it and the sun.
  static std::array<Ogre::Vector3, NODES> table(const AtmosphereManager::Options& options, Ogre::Vector3 sun);
};

}  // namespace SkyX
