// The sky kit's controller for an environment (KQ7::SSkyAstronomicalModel): the directions of the
// environment's sun and moon lights and the moon's phase, read by the kit at every update.
#pragma once

#include "KQ7Prerequisites.h"

#include "Controller.h"

namespace KQ7 {

class SSkyLight;
class SMoon;

class SSkyAstronomicalModel : public SkyX::Controller {
 public:
  // The sky deletes its controller itself.
  SSkyAstronomicalModel(SSkyLight* sun, SMoon* moon) : SkyX::Controller(false), sun(sun), moon(moon) {}

  void update(const float&) override {}
  Ogre::Vector3 getSunDirection() override;
  Ogre::Vector3 getMoonDirection() override;
  float getMoonPhase() override;

 private:
  SSkyLight* sun;
  SMoon* moon;
};

}  // namespace KQ7
