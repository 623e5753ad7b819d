// The sun's colour and direction (see KQ7Sun.h).
#include "KQ7Sun.h"

#include "KQ7Astronomy.h"
#include "KQ7Environment.h"

namespace KQ7 {

// Supplies the sky light with the sun's direction, worked out from the Julian day and the
// environment's longitude and latitude.
SSun::SSun(SEnvironment* environment, const std::string& name, const std::string& lightName)
    : SSkyLight(environment, name, lightName, Ogre::ColourValue(0.8f, 0.8f, 0.8f, 1.0f)) {
  SetCastShadowEnable(true);
}

Ogre::Vector3 SSun::GetSunDirection(const double& julianDay) const {
  // The astronomy runs in its own floating-point mode; the former one is put back before
  // MakeDirection does its single-precision work.
  const int mode = SAstronomy::EnterHighPrecissionFloatingPointMode();
  Ogre::Degree azimuth, altitude;
  SAstronomy::GetHorizontalSunPosition(julianDay, GetEnvironment()->GetLongitude(), GetEnvironment()->GetLatitude(),
                                       azimuth, altitude);
  SAstronomy::RestoreFloatingPointMode(mode);
  return MakeDirection(azimuth, altitude);
}

Ogre::Vector3 SSun::ComputeDirectionImpl(const double& julianDay) { return GetSunDirection(julianDay); }

}  // namespace KQ7
