// The sun of an environment (KQ7::SSun): the shadow-casting sky light placed by the astronomy's
// solar position for the environment's date and place.
#pragma once

#include "KQ7SkyLight.h"

namespace KQ7 {

class SSun : public SSkyLight {
 public:
  SSun(SEnvironment* environment, const std::string& name, const std::string& lightName);

  Ogre::Vector3 GetSunDirection(const double& julianDay) const;

 protected:
  Ogre::Vector3 ComputeDirectionImpl(const double& julianDay) override;
};

}  // namespace KQ7
