// The sky's controller reads the environment's lights (see KQ7SkyAstronomicalModel.h).
#include "KQ7SkyAstronomicalModel.h"

#include "KQ7Moon.h"

namespace KQ7 {

Ogre::Vector3 SSkyAstronomicalModel::getSunDirection() { return sun->GetLightDirection(); }
Ogre::Vector3 SSkyAstronomicalModel::getMoonDirection() { return moon->GetLightDirection(); }
float SSkyAstronomicalModel::getMoonPhase() { return moon->GetPhase(); }

}  // namespace KQ7
