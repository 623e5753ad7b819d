// The moon's colour, direction and phase (see KQ7Moon.h).
#include "KQ7Moon.h"

#include "KQ7Astronomy.h"
#include "KQ7Environment.h"

namespace KQ7 {

// Places a dim, shadowless light from the moon's horizontal position at the environment's
// longitude and latitude. The update hook stores the phase first, then returns the direction,
// while the public direction query changes no state.
SMoon::SMoon(SEnvironment* environment, const std::string& name, const std::string& lightName)
    : SSkyLight(environment, name, lightName, Ogre::ColourValue(0.155f, 0.155f, 0.155f, 1.0f)) {
  SetCastShadowEnable(false);
}

Ogre::Vector3 SMoon::GetMoonDirection(const double& julianDay) const {
  // The previous floating-point mode is kept and put back once the position is computed, so later
  // code runs in the mode it had.
  const int mode = SAstronomy::EnterHighPrecissionFloatingPointMode();
  Ogre::Degree azimuth, altitude;
  SAstronomy::GetHorizontalMoonPosition(julianDay, GetEnvironment()->GetLongitude(), GetEnvironment()->GetLatitude(),
                                        azimuth, altitude);
  SAstronomy::RestoreFloatingPointMode(mode);
  return MakeDirection(azimuth, altitude);
}

Ogre::Vector3 SMoon::ComputeDirectionImpl(const double& julianDay) {
  SAstronomy::GetMoonPhase(julianDay, phase);
  return GetMoonDirection(julianDay);
}

}  // namespace KQ7
