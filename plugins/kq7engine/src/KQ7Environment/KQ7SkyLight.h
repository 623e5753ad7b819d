// The base of an environment's sun and moon (KQ7::SSkyLight): a directional OGRE light on a node of
// its own, pointed toward the body when the date or the place changed and coloured by the body's
// height. The environment updates it every frame; the scene reads it for shadows and terrains.
#pragma once

#include "KQ7Prerequisites.h"

#include <string>

#include "KQ7ColourGradient.h"
#include "KQ7DataZelm.h"

namespace KQ7 {

class SEnvironment;

class SSkyLight : public SData {
 public:
  // `lightName` names the OGRE light: OGRE lists directional lights by their names.
  SSkyLight(SEnvironment* environment, const std::string& name, const std::string& lightName,
            const Ogre::ColourValue& colour);
  ~SSkyLight() override;

  SEnvironment* GetEnvironment() const { return environment; }
  Ogre::Light* GetOgreLight() const { return light; }
  bool GetEnable() const;
  // Shows or hides the light; switching off gives the scene back its own ambient colour.
  void SetEnable(const bool& enable);
  // Recomputes direction and colours when the clock, the latitude or the longitude moved (exact
  // comparison), or when asked to by a colour change.
  void Update();
  // The unit vector toward the body as the light points now.
  Ogre::Vector3 GetLightDirection() const;
  void SetLightDirection(const Ogre::Vector3& towardBody);
  // The light colour itself at key 1, else the gradient's colour at the key (the body's height).
  Ogre::ColourValue GetLightColour(const float& key) const;
  void SetLightColour(const Ogre::ColourValue& colour);
  bool GetCastShadowEnable() const { return light->getCastShadows(); }
  void SetCastShadowEnable(const bool& enable) { light->setCastShadows(enable); }
  void UpdateShadowFarDistance(const float& distance) { light->setShadowFarDistance(distance); }
  void UpdateShadowFarClipDistance(const float& distance);
  // Azimuth 0 is north (-Z), 90 east (+X); +Y is up. Single precision throughout.
  static Ogre::Vector3 MakeDirection(const Ogre::Degree& azimuth, const Ogre::Degree& altitude);
  void RefreshLightColourGradient();

 protected:
  // The unit vector from the observer toward the body at that Julian day.
  virtual Ogre::Vector3 ComputeDirectionImpl(const double& julianDay) = 0;

 private:
  SEnvironment* environment;
  Ogre::SceneManager* sceneManager;
  Ogre::Light* light = nullptr;
  Ogre::SceneNode* node = nullptr;
  double lastJulianDay = 0.0;
  float lastLatitude = -91.0f;
  float lastLongitude = -181.0f;
  Ogre::ColourValue lightColour = Ogre::ColourValue::White;
  SColourGradient colourGradient{true};
  bool forceUpdate = false;
};

}  // namespace KQ7
