// The sky lights' node, light, gradient and frame update (see KQ7SkyLight.h).
#include "KQ7SkyLight.h"

#include <algorithm>
#include <cmath>

#include "KQ7Environment.h"
#include "KQ7Scene.h"

namespace KQ7 {

// Drives a directional light from the position of a body in the sky. Update asks the subclass for
// the direction at the clock's Julian day, turns the node so that the light shines from there, and
// takes the colour from a gradient by the body's height. The result is kept until the date, the
// place or the light colour changes. A light that casts shadows may also raise the scene manager's
// ambient colour, which is set back to the scene's own when the light is disabled or destroyed.
SSkyLight::SSkyLight(SEnvironment* environment, const std::string& name, const std::string& lightName,
                     const Ogre::ColourValue& colour)
    : SData(name), environment(environment), sceneManager(environment->GetScene()->GetOgreScenePointer()) {
  node = sceneManager->getRootSceneNode()->createChildSceneNode(name + "/Node");
  light = sceneManager->createLight(lightName);
  light->setType(Ogre::Light::LT_DIRECTIONAL);
  light->setAttenuation(100000.0f, 1.0f, 0.0f, 0.0f);
  light->setShadowFarDistance(sceneManager->getShadowFarDistance());
  UpdateShadowFarClipDistance(sceneManager->getShadowDirectionalLightExtrusionDistance());
  node->attachObject(light);
  // Hidden until SetEnable turns it on.
  light->setVisible(false);
  lightColour = colour;
  RefreshLightColourGradient();
  // The direction comes from a pure virtual method that cannot be called during construction, so
  // the first Update is forced to compute it.
  forceUpdate = true;
}

SSkyLight::~SSkyLight() {
  if (light) {
    // The light leaves the node before the node is destroyed, and is then destroyed through the
    // scene manager that made it.
    node->detachObject(light);
    sceneManager->getRootSceneNode()->removeAndDestroyChild(node->getName());
    sceneManager->destroyLight(light);
    light = nullptr;
    node = nullptr;
  }
  // Update may have replaced the ambient colour, so the scene must still be alive here to give its
  // own back.
  sceneManager->setAmbientLight(environment->GetScene()->GetAmbientLight());
  environment = nullptr;
  sceneManager = nullptr;
}

bool SSkyLight::GetEnable() const { return light && light->getVisible(); }

void SSkyLight::SetEnable(const bool& enable) {
  if (!light) return;
  light->setVisible(enable);
  if (!enable) sceneManager->setAmbientLight(environment->GetScene()->GetAmbientLight());
}

void SSkyLight::Update() {
  const SUniversalClock* clock = environment->GetUniversalClock();
  if (!clock) return;
  const double julianDay = clock->GetJulianDay();
  const float latitude = environment->GetLatitude().valueDegrees();
  const float longitude = environment->GetLongitude().valueDegrees();
  // A stopped clock at an unchanged place costs nothing per frame.
  if (!forceUpdate && lastJulianDay != 0.0 && lastJulianDay == julianDay && lastLatitude != -91.0f &&
      lastLatitude == latitude && lastLongitude != -181.0f && lastLongitude == longitude) {
    return;
  }
  const Ogre::Vector3 direction = ComputeDirectionImpl(julianDay);
  // Cleared only after the direction has been computed; without a clock the request stays pending.
  forceUpdate = false;
  lastJulianDay = julianDay;
  lastLatitude = latitude;
  lastLongitude = longitude;
  if (!light) return;
  SetLightDirection(direction);
  // The direction's y is the sine of the altitude: 30 degrees gives key 0.5 and three quarters of
  // the light colour. Below the horizon the key is held at 0, which is black.
  const Ogre::ColourValue colour = colourGradient.GetColour(std::max(0.0f, direction.y));
  light->setDiffuseColour(colour);
  light->setSpecularColour(colour);
  if (!light->getCastShadows()) return;
  // The shadow-casting light brightens the ambient colour with itself, never darkens it.
  const Ogre::ColourValue ambient = environment->GetScene()->GetAmbientLight();
  const Ogre::ColourValue lit = colour * ambient;
  if ((lit.r + lit.g + lit.b) / 3 >= (ambient.r + ambient.g + ambient.b) / 3) sceneManager->setAmbientLight(lit);
}

Ogre::Vector3 SSkyLight::GetLightDirection() const {
  if (!light) return Ogre::Vector3::ZERO;
  // The light shines along its node's -Z, so the opposite of that points toward the body.
  return -(node->_getDerivedOrientation() * Ogre::Vector3::NEGATIVE_UNIT_Z);
}

void SSkyLight::SetLightDirection(const Ogre::Vector3& towardBody) {
  if (!light) return;
  node->setDirection(-towardBody, Ogre::Node::TS_PARENT, Ogre::Vector3::NEGATIVE_UNIT_Z);
}

Ogre::ColourValue SSkyLight::GetLightColour(const float& key) const {
  return key == 1.0f ? lightColour : colourGradient.GetColour(key);
}

void SSkyLight::SetLightColour(const Ogre::ColourValue& colour) {
  lightColour = colour;
  RefreshLightColourGradient();
  // With a stopped clock Update would return early and the new colour would not reach the light.
  forceUpdate = true;
}

void SSkyLight::UpdateShadowFarClipDistance(const float& distance) {
  light->setShadowNearClipDistance(0.1f);
  light->setShadowFarClipDistance(distance);
}

Ogre::Vector3 SSkyLight::MakeDirection(const Ogre::Degree& azimuth, const Ogre::Degree& altitude) {
  const float az = azimuth.valueDegrees() * 0.017453292f;
  // The factor is pi / 180, turning degrees into radians.
  const float alt = altitude.valueDegrees() * 0.017453292f;
  // Azimuth 90 at altitude 0 gives (1, 0, 0); azimuth 0 at altitude 30 gives about (0, 0.5,
  // -0.87). The length is 1 for any pair of angles.
  return Ogre::Vector3(std::cos(alt) * std::sin(az), std::sin(alt), -std::cos(alt) * std::cos(az));
}

void SSkyLight::RefreshLightColourGradient() {
  // A fresh gradient, so that frames of the previous colour do not pile up.
  colourGradient = SColourGradient(true);
  const Ogre::ColourValue& c = lightColour;
  colourGradient.AddColourFrame(1.0f, c);
  colourGradient.AddColourFrame(0.75f, c * 0.9f);
  colourGradient.AddColourFrame(0.55f, c * 0.85f);
  colourGradient.AddColourFrame(0.5f, c * 0.75f);
  colourGradient.AddColourFrame(0.1f, c * 0.3f);
  colourGradient.AddColourFrame(0.0f, Ogre::ColourValue::Black);
}

}  // namespace KQ7
