// The light node (KQ7::SLight, node type 3) over its OGRE light; the scene's CreateLight makes it
// and the light and shadow natives drive it: range attenuation, a floor on the power scale, shadow
// distances that follow the scene unless set here, and the rules of its volumetric shaft.
#pragma once

#include "KQ7LightShaft.h"
#include "KQ7Node.h"

namespace KQ7 {

class SLight : public SNode {
 public:
  // OGRE's light types, and the rectangle light, which OGRE 1.12 draws as a spot lighting the
  // half-space in front of the light.
  enum LightType { LT_POINT = 0, LT_DIRECTIONAL = 1, LT_SPOT = 2, LT_RECTANGLE = 3 };

  SLight(SScene* scene, const std::string& name);
  ~SLight() override;

  Ogre::Light* GetOgreLight() const { return light; }
  Ogre::Light* GetOgreLightPointer() const { return light; }
  void SetType(const LightType& newType);
  int GetType() const { return type; }

  void SetDiffuseColour(const Ogre::ColourValue& colour);
  void SetDiffuseColour(const int& colour);
  int GetDiffuseColour() const;
  void SetSpecularColour(const Ogre::ColourValue& colour);
  void SetSpecularColour(const int& colour);
  int GetSpecularColour() const;
  void SetPowerScale(const float& scale);
  float GetPowerScale() const { return light->getPowerScale(); }

  // Four terms as given (a directional light keeps only its constant); the range alone derives the
  // three others from it.
  void SetAttenuation(const float& newRange, const float& constant, const float& linear, const float& quadratic);
  void SetAttenuation(const float& newRange);
  Ogre::Vector4 GetAttenuation() const;

  // Takes the scene's distance only while the light has no shadow far distance of its own.
  void UpdateShadowFarDistance(const float& distance);
  void UpdateShadowFarClipDistance(const float& distance);
  // A distance of its own; 0 gives it up, and the light follows the scene again.
  void SetShadowFarDistance(const float& distance);
  float GetShadowFarDistance() const { return light->getShadowFarDistance(); }

  // The spot cone the script set; a rectangle light keeps it for its shaft and for a later spot.
  void SetSpotlightInnerAngle(const float& radians);
  float GetSpotlightInnerAngle() const { return innerAngle; }
  void SetSpotlightOuterAngle(const float& radians);
  float GetSpotlightOuterAngle() const { return outerAngle; }
  void SetSpotlightFalloff(const float& value);
  float GetSpotlightFalloff() const { return falloff; }
  void SetSourceSize(const float& width, const float& height);
  Ogre::Vector2 GetSourceSize() const { return sourceSize; }

  using SNode::SetVisible;
  // The OGRE light, its shaft and the scene's shadows; the node's SetVisible calls it.
  void SetVisible(const bool& visible);
  bool GetVisible() const { return light->isVisible(); }
  void SetVolumetric(const bool& volumetric);
  bool GetVolumetric() const { return volumetricFlag; }
  SLightShaft* GetLightShaft() const { return shaft; }
  // Makes, feeds or deletes the shaft as the light's state asks; `rebuild` makes it anew.
  void UpdateVolumetric(const bool& rebuild);

  void SetCastShadows(bool castShadows) override;
  bool GetCastShadows() override;
  void SetRenderingDistance(float distance) override;
  float GetRenderingDistance() override;
  Ogre::Vector3 GetBoundingBoxSize(bool children) override;
  Ogre::Vector3 GetBoundingBoxCenter(bool children) override;
  Ogre::Vector3 GetWorldBoundingBoxSize(bool children) override;
  Ogre::Vector3 GetWorldBoundingBoxCenter(bool children) override;

 private:
  void applyRangeAttenuation(float newRange);
  void applySpotCone();
  void reapplySceneShadowType();
  void deleteShaft();

  Ogre::Light* light;
  float ownShadowFarDistance = 0.0f;
  SLightShaft* shaft = nullptr;
  bool volumetricFlag = false;
  float range = 1000.0f;
  LightType type = LT_POINT;
  float innerAngle;
  float outerAngle;
  float falloff;
  Ogre::Vector2 sourceSize = Ogre::Vector2::ZERO;
};

}  // namespace KQ7
