// The sky kit's volumetric clouds manager (SkyX::VCloudsManager): a seam that keeps its values and
// draws nothing; the sky asks it to follow the time multiplier and to forget leaving cameras.
#pragma once

#include <OgreCamera.h>

namespace SkyX {

class VCloudsManager {
 public:
  // Derives the clouds' wind from the sky's time multiplier.
  void _updateWindSpeedConfig();
  void unregisterCamera(Ogre::Camera* camera);
};

}  // namespace SkyX
