// The moon of an environment (KQ7::SMoon): a dim sky light without shadows placed by the
// astronomy's lunar position, with the phase of its last update and the texture the sky draws.
#pragma once

#include "KQ7SkyLight.h"

namespace KQ7 {

class SMoon : public SSkyLight {
 public:
  SMoon(SEnvironment* environment, const std::string& name, const std::string& lightName);

  // Leaves the stored phase alone.
  Ogre::Vector3 GetMoonDirection(const double& julianDay) const;
  // -1 new moon, 0 full moon, toward +1 before the next new moon.
  float GetPhase() const { return phase; }
  std::string GetTextureName() const { return textureName; }
  void SetTextureName(const std::string& name) { textureName = name; }

 protected:
  Ogre::Vector3 ComputeDirectionImpl(const double& julianDay) override;

 private:
  float phase = 0.0f;
  std::string textureName = "SkyX_Moon.png";
};

}  // namespace KQ7
