// The sky's volumetric clouds: the kit's clouds made from the weather and the cloud ceiling, the
// wind, humidity and ceiling pushed when they change, and the sun gradient from the sky lights
// (see KQ7SkyComponent.h).
#include "KQ7SkyComponent.h"

#include <cmath>

#include "KQ7Environment.h"
#include "KQ7Moon.h"
#include "KQ7Sun.h"
#include "SkyX.h"

namespace KQ7 {

namespace {

// The radius of the kit's cloud shell for a cloud ceiling.
float shellRadius(float ceiling) { return ceiling * 100.0f / 7.5f; }

Ogre::Vector3 rgb(const Ogre::ColourValue& colour) { return Ogre::Vector3(colour.r, colour.g, colour.b); }

}  // namespace

SSky::CloudVolumetric::~CloudVolumetric() {
  // The sky may have no kit by now, in which case there is nothing to remove.
  if (SkyX::SkyX* skyx = GetSky()->GetSkyX()) skyx->getVCloudsManager()->remove();
}

float SSky::CloudVolumetric::SignedWindSpeed() const {
  const SEnvironment* environment = GetSky()->GetEnvironment();
  const float speed = environment->GetWindSpeed();
  return environment->GetTimeSpeedFactor() < 0 ? -speed : speed;
}

void SSky::CloudVolumetric::ApplyWindSpeed(const float& windSpeed, const float& ceiling,
                                           const Ogre::Vector2& direction) {
  // Callers check that the kit exists before they come here; this line relies on it.
  SkyX::VCloudsManager* manager = GetSky()->GetSkyX()->getVCloudsManager();
  const bool calm = direction == Ogre::Vector2::ZERO;
  // A zero direction means no wind, whatever the speed says. Otherwise the speed grows with the
  // ceiling: animation speed 1, wind 20 and ceiling 15 give 1 * 20 * 0.5 * 2 = 20.
  manager->setWindSpeed(calm ? 0.0f : GetSky()->GetAnimationSpeed() * windSpeed * 0.5f * (ceiling / 7.5f));
  manager->_updateWindSpeedConfig();
}

void SSky::CloudVolumetric::SetEnableImpl(const bool& on) {
  SSky* sky = GetSky();
  SkyX::SkyX* skyx = sky->GetSkyX();
  if (!skyx) return;
  SkyX::VCloudsManager* manager = skyx->getVCloudsManager();
  if (!on) {
    if (manager->isCreated()) manager->remove();
    return;
  }
  // The wind speed below reaches the clouds as it is, not scaled by the sky's time multiplier.
  manager->setAutoupdate(false);
  manager->_updateWindSpeedConfig();
  // Clouds that already exist are kept, so enabling again does not rebuild them.
  if (manager->isCreated()) return;
  SEnvironment* environment = sky->GetEnvironment();
  lastHumidity = environment->GetHumidity();
  lastCloudCeiling = sky->GetCloudCeiling();
  // Forced, because the remembered colours may equal the current ones although this kit has not
  // yet been given the gradient.
  CheckSunColourGradient(true);
  lastWindDirection = environment->GetWindDirection();
  lastWindSpeed = SignedWindSpeed();
  ApplyWindSpeed(lastWindSpeed, lastCloudCeiling, lastWindDirection);
  // The angle is measured from -Y towards +X: a wind of (0, -1) gives 0 degrees and (1, 0) gives
  // 90.
  manager->getVClouds()->setWindDirection(Ogre::Radian(std::atan2(lastWindDirection.x, -lastWindDirection.y)));
  // A ceiling of 7.5 gives a radius of 100, and 15 gives 200.
  manager->create(shellRadius(lastCloudCeiling));
  // Humidity 60 gives 0.6 and 0.8; from 75 up the second value stays at 1. The false applies the
  // weather at once, without SkyX's delayed response.
  manager->getVClouds()->setWheater(lastHumidity / 100.0f, std::min(lastHumidity / 75.0f, 1.0f), false);
  sky->ApplyLightning();
  manager->getVClouds()->getDataManager()->setUpdateTime(5.0f);
}

void SSky::CloudVolumetric::UnregisterCamera(Ogre::Camera* camera) {
  if (SkyX::SkyX* skyx = GetSky()->GetSkyX()) skyx->getVCloudsManager()->unregisterCamera(camera);
}

void SSky::CloudVolumetric::Update(const float&) {
  SSky* sky = GetSky();
  SkyX::SkyX* skyx = sky->GetSkyX();
  // Whether the clouds exist decides here, not the enabled flag: disabling removes them, so a
  // disabled component stops at this line.
  if (!skyx || !skyx->getVCloudsManager()->isCreated()) return;
  SkyX::VCloudsManager* manager = skyx->getVCloudsManager();
  SEnvironment* environment = sky->GetEnvironment();
  const float ceiling = sky->GetCloudCeiling();
  const Ogre::Vector2 wind = environment->GetWindDirection();
  const float speed = SignedWindSpeed();
  // The ceiling counts as well, since ApplyWindSpeed scales the speed by it. The comparisons are
  // exact, so unchanged weather pushes nothing.
  if (speed != lastWindSpeed || ceiling != lastCloudCeiling || wind != lastWindDirection) {
    ApplyWindSpeed(speed, ceiling, wind);
    if (wind != lastWindDirection) manager->getVClouds()->setWindDirection(Ogre::Radian(std::atan2(wind.x, -wind.y)));
  }
  const float humidity = environment->GetHumidity();
  if (humidity != lastHumidity) {
    // Unlike at creation, the change is passed with delayed response, so the clouds move gradually
    // to the new weather.
    manager->getVClouds()->setWheater(humidity / 100.0f, std::min(humidity / 75.0f, 1.0f), true);
  }
  CheckSunColourGradient(false);
  // The radius is given only at creation, so a new ceiling means making the clouds again.
  if (ceiling != lastCloudCeiling) {
    manager->remove();
    manager->create(shellRadius(ceiling));
  }
  // The remembered values are replaced last, because the checks above compare against the previous
  // frame's.
  lastHumidity = humidity;
  lastCloudCeiling = ceiling;
  lastWindSpeed = speed;
  lastWindDirection = wind;
}

void SSky::CloudVolumetric::CheckSunColourGradient(const bool& force) {
  SEnvironment* environment = GetSky()->GetEnvironment();
  const SSkyLight* sun = environment->GetSun();
  const SSkyLight* moon = environment->GetMoon();
  // Key 1 returns the light's own colour, from which its whole gradient is built, so comparing
  // this one colour notices any change. Both lights must exist.
  const Ogre::ColourValue sunColour = sun->GetLightColour(1.0f);
  const Ogre::ColourValue moonColour = moon->GetLightColour(1.0f);
  if (!force && sunColour == lastSunColour && moonColour == lastMoonColour) return;
  // The kit reads the gradient at (sun height + 1) / 2: 0.5 is the horizon, the sun's colours
  // above it, night's black and then the moon's below it.
  const struct {
    float position;
    const SSkyLight* light;
    float key;
  } frames[] = {{1.0f, sun, 39.0f / 47.0f},   {0.75f, sun, 27.0f / 47.0f}, {0.5625f, sun, 12.0f / 47.0f},
                {0.5f, sun, 7.0f / 47.0f},    {0.4725f, sun, 4.8f / 47.0f}, {0.45f, sun, 3.0f / 47.0f},
                {0.4125f, nullptr, 0.0f},     {0.25f, moon, 3.0f / 47.0f}, {0.0f, moon, 27.0f / 47.0f}};
  // Started from empty, so frames of the former colours do not remain among the new ones.
  sunGradient.clear();
  for (const auto& frame : frames) {
    // The position places the frame by sun height, while the key picks the colour from the light's
    // own gradient. Position 0.75 is height 0.5; position 0.4125 is height -0.175, which has no
    // light and is black.
    const Ogre::Vector3 colour = frame.light ? rgb(frame.light->GetLightColour(frame.key)) : Ogre::Vector3::ZERO;
    sunGradient.addCFrame(SkyX::ColorGradient::ColorFrame(colour, frame.position));
    sunGradient._checkBounds();
  }
  if (SkyX::SkyX* skyx = GetSky()->GetSkyX()) skyx->getVCloudsManager()->setSunGradient(sunGradient);
  // Remembered even when there was no kit to receive the gradient, which is why SetEnableImpl
  // forces a rebuild.
  lastSunColour = sunColour;
  lastMoonColour = moonColour;
}

}  // namespace KQ7
