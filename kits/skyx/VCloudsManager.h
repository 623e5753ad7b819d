// The sky kit's volumetric clouds manager (SkyX::VCloudsManager): makes and removes the volumetric
// clouds, hands them the wind speed (scaled by the sky's time multiplier while the automatic
// update is on) and keeps the sun gradient they read their colour from.
#pragma once

#include <OgreCamera.h>

#include "ColorGradient.h"
#include "VClouds.h"

namespace SkyX {

class SkyX;

class VCloudsManager {
 public:
  explicit VCloudsManager(SkyX* skyx) : skyx(skyx), vclouds(skyx) {}

  void create(const float& radius);
  void remove();
  bool isCreated() const { return vclouds.isCreated(); }
  void setAutoupdate(const bool& on);
  bool isAutoupdate() const { return autoupdate; }
  void setWindSpeed(const float& speed);
  float getWindSpeed() const { return windSpeed; }
  void setSunGradient(const ColorGradient& gradient);
  const ColorGradient& getSunGradient() const { return sunGradient; }
  // Gives the volumetric clouds the wind speed, through the time multiplier while automatic.
  void _updateWindSpeedConfig();
  void unregisterCamera(Ogre::Camera* camera);
  VClouds::VClouds* getVClouds() { return &vclouds; }

 private:
  SkyX* skyx;
  VClouds::VClouds vclouds;
  bool autoupdate = true;
  float windSpeed = 800.0f;
  ColorGradient sunGradient;
};

}  // namespace SkyX
