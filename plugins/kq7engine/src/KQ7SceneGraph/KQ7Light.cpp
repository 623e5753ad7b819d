// The light node's attenuation, colours, spot cone, shadow distances and shaft rules (see KQ7Light.h).
#include "KQ7Light.h"

#include <cmath>
#include <limits>

#include "KQ7ConversionTools.h"
#include "KQ7Scene.h"

namespace KQ7 {

namespace {

// Drives an OGRE light from settings kept in the node and keeps an optional light shaft in step
// with it. The node stores the range and cone angles as set, because directional and rectangle
// lights put other values into OGRE; a change of type can then work them out again. Setters store
// their value, pass it on through applyRangeAttenuation or applySpotCone, and call
// UpdateVolumetric where the shaft depends on it. That method alone decides whether a shaft
// exists. Changes of visibility or shadow casting also reapply the scene's shadow type.
constexpr float MIN_RANGE = 0.01f;
// SetPowerScale compares with >=, so a value that is not a number also ends up at this floor.
constexpr float MIN_POWER_SCALE = 0.01f;
constexpr float DIRECTIONAL_RANGE = 100000.0f;

// A range below the floor, or not a number, is the floor.
float clampedRange(float value) { return value >= MIN_RANGE ? value : MIN_RANGE; }

// Infinite and null boxes have no meaningful corners to subtract, so they are answered first.
Ogre::Vector3 boxSize(const Ogre::AxisAlignedBox& box) {
  if (box.isInfinite()) return Ogre::Vector3(std::numeric_limits<float>::infinity());
  if (box.isNull()) return Ogre::Vector3::ZERO;
  return box.getMaximum() - box.getMinimum();
}

// The box's centre as it is stored, whatever its extent.
Ogre::Vector3 boxCenter(const Ogre::AxisAlignedBox& box) { return (box.getMinimum() + box.getMaximum()) * 0.5f; }

}  // namespace

SLight::SLight(SScene* scene, const std::string& name)
    : SNode(scene, name, TYPE_LIGHT), light(scene->GetOgreScenePointer()->createLight(name)) {
  Ogre::SceneManager* manager = scene->GetOgreScenePointer();
  light->setShadowFarDistance(manager->getShadowFarDistance());
  light->setShadowNearClipDistance(0.1f);
  light->setShadowFarClipDistance(manager->getShadowDirectionalLightExtrusionDistance());
  // The cone fields start from OGRE's own values, so the first applySpotCone does not change a
  // cone that nobody has set.
  innerAngle = light->getSpotlightInnerAngle().valueRadians();
  outerAngle = light->getSpotlightOuterAngle().valueRadians();
  falloff = light->getSpotlightFalloff();
  SetMovableObject(light);
  GetOgreSceneNodePointer()->attachObject(light);
  applyRangeAttenuation(range);
  UpdateVolumetric(false);
}

// The shaft was created with a pointer to this light, so it goes first. The node's pointer is
// cleared before the base class destructor runs.
SLight::~SLight() {
  deleteShaft();
  light->detachFromParent();
  GetParentScene()->GetOgreScenePointer()->destroyLight(light);
  SetMovableObject(nullptr);
}

void SLight::SetType(const LightType& newType) {
  type = newType;
  // OGRE plays a rectangle light as a spotlight. The cast needs the other LightType values to
  // equal OGRE's.
  light->setType(type == LT_RECTANGLE ? Ogre::Light::LT_SPOTLIGHT : static_cast<Ogre::Light::LightTypes>(type));
  applySpotCone();
  applyRangeAttenuation(range);
  UpdateVolumetric(false);
  // Forces a new shaft, where the call before would only adjust an existing one.
  UpdateVolumetric(true);
}

// The shaft's colour is the diffuse colour times the power scale, so a change of either must reach
// it.
void SLight::SetDiffuseColour(const Ogre::ColourValue& colour) {
  light->setDiffuseColour(colour);
  UpdateVolumetric(false);
}

void SLight::SetDiffuseColour(const int& colour) { SetDiffuseColour(ConversionTools::ZelmToOgreColorRGBA(colour)); }

int SLight::GetDiffuseColour() const { return ConversionTools::OgreToZelmColorRGBA(light->getDiffuseColour()); }

void SLight::SetSpecularColour(const Ogre::ColourValue& colour) { light->setSpecularColour(colour); }

void SLight::SetSpecularColour(const int& colour) { SetSpecularColour(ConversionTools::ZelmToOgreColorRGBA(colour)); }

int SLight::GetSpecularColour() const { return ConversionTools::OgreToZelmColorRGBA(light->getSpecularColour()); }

void SLight::SetPowerScale(const float& scale) {
  light->setPowerScale(scale >= MIN_POWER_SCALE ? scale : MIN_POWER_SCALE);
  UpdateVolumetric(false);
}

// Takes the caller's falloff terms instead of deriving them; a directional light keeps only the
// constant one. A later SetType replaces them with terms derived from the stored range.
void SLight::SetAttenuation(const float& newRange, const float& constant, const float& linear, const float& quadratic) {
  range = clampedRange(newRange);
  if (type == LT_DIRECTIONAL) {
    light->setAttenuation(DIRECTIONAL_RANGE, constant, 0.0f, 0.0f);
  } else {
    light->setAttenuation(newRange, constant, linear, quadratic);
  }
}

void SLight::SetAttenuation(const float& newRange) {
  applyRangeAttenuation(newRange);
  UpdateVolumetric(false);
}

Ogre::Vector4 SLight::GetAttenuation() const {
  return Ogre::Vector4(light->getAttenuationRange(), light->getAttenuationConstant(), light->getAttenuationLinear(),
                       light->getAttenuationQuadric());
}

// Terms derived from a range of 0 would be infinite and light nothing: the floor is used instead.
void SLight::applyRangeAttenuation(float newRange) {
  range = clampedRange(newRange);
  if (type == LT_DIRECTIONAL) {
    light->setAttenuation(DIRECTIONAL_RANGE, 1.0f, 0.0f, 0.0f);
  } else {
    // A range of 10 gives 0.045 and 0.075. At that distance the divisor is 1 + 0.45 + 7.5 = 8.95,
    // so about a ninth of the light is left at the edge, whatever the range.
    light->setAttenuation(range, 1.0f, 0.45f / range, 7.5f / (range * range));
  }
}

void SLight::UpdateShadowFarDistance(const float& distance) {
  // A distance set on the light itself wins over the scene's.
  if (ownShadowFarDistance == 0) light->setShadowFarDistance(distance);
}

void SLight::UpdateShadowFarClipDistance(const float& distance) {
  light->setShadowNearClipDistance(0.1f);
  light->setShadowFarClipDistance(distance);
}

void SLight::SetShadowFarDistance(const float& distance) {
  // Setting 0 gives the light back to the scene: the next UpdateShadowFarDistance applies again.
  ownShadowFarDistance = distance;
  light->setShadowFarDistance(distance);
}

// The shaft uses only the outer angle, so unlike SetSpotlightOuterAngle this leaves it alone.
void SLight::SetSpotlightInnerAngle(const float& radians) {
  innerAngle = radians;
  applySpotCone();
}

void SLight::SetSpotlightOuterAngle(const float& radians) {
  outerAngle = radians;
  applySpotCone();
  UpdateVolumetric(false);
}

void SLight::SetSpotlightFalloff(const float& value) {
  falloff = value;
  applySpotCone();
}

// A rectangle light lights the half-space in front of it, at full strength on its axis and fading to
// nothing at its own plane; equal inner and outer angles would divide by zero in OGRE's spot term.
void SLight::applySpotCone() {
  if (type == LT_RECTANGLE) {
    // OGRE takes the full angle of the cone, so pi reaches 90 degrees to each side of the axis.
    // The stored angles are untouched and return when the type changes back to a spot.
    light->setSpotlightRange(Ogre::Radian(0.0f), Ogre::Radian(Ogre::Math::PI), 1.0f);
  } else {
    light->setSpotlightRange(Ogre::Radian(innerAngle), Ogre::Radian(outerAngle), falloff);
  }
}

void SLight::SetSourceSize(const float& width, const float& height) {
  sourceSize = Ogre::Vector2(width, height);
  UpdateVolumetric(false);
}

void SLight::SetVisible(const bool& visible) {
  // Must come first, as UpdateVolumetric asks the OGRE light whether it is visible.
  light->setVisible(visible);
  if (volumetricFlag) {
    if (visible) {
      UpdateVolumetric(false);
    } else {
      deleteShaft();
    }
  }
  reapplySceneShadowType();
}

void SLight::SetVolumetric(const bool& volumetric) {
  volumetricFlag = volumetric;
  UpdateVolumetric(false);
}

// Brings the shaft in line with the light: it is deleted when the light is hidden or not
// volumetric, created when missing or when a rebuild is asked for, and otherwise only given new
// settings. Callers can therefore use it after any change.
void SLight::UpdateVolumetric(const bool& rebuild) {
  float fov = Ogre::Math::DegreesToRadians(120.0f);
  float distance = range;
  switch (type) {
    case LT_POINT:
      fov = Ogre::Math::DegreesToRadians(160.0f);
      break;
    case LT_DIRECTIONAL:
      distance = DIRECTIONAL_RANGE;
      break;
    case LT_SPOT:
    case LT_RECTANGLE:
      fov = outerAngle;
      // The shaft reaches ten times the light's range: a spot of range 50 gives a distance of 500
      // and a near clip of 5.
      distance = 10.0f * range;
      break;
  }
  if (!volumetricFlag || !light->isVisible()) {
    deleteShaft();
    return;
  }
  if (rebuild || !shaft) {
    deleteShaft();
    shaft = SLightShaft::Create(this, 0.0001f, distance * 0.01f, distance, Ogre::Radian(fov));
  }
  // Creation may yield no shaft, and the light then goes on without one.
  if (!shaft) return;
  shaft->SetColor(light->getDiffuseColour() * light->getPowerScale());
  shaft->SetLightFov(Ogre::Radian(fov));
  shaft->SetLightClipping(distance * 0.01f, distance);
  // Fades over the light's own range, not the longer clipping distance; a range of 10 gives 0.45
  // and 0.075.
  shaft->SetAttenuation(range, 0.1f, 4.5f / range, 7.5f / (range * range));
}

void SLight::deleteShaft() {
  delete shaft;
  // The null pointer tells the next UpdateVolumetric to create a shaft, and makes a second call
  // harmless.
  shaft = nullptr;
}

// Switching the scene's shadows off and on again rebuilds the technique, so the change shows.
void SLight::reapplySceneShadowType() {
  SScene* scene = GetParentScene();
  // Must be read before the switch to none, which would overwrite it.
  const SShadowManager::ShadowType current = scene->GetShadowType();
  scene->SetShadowType(SShadowManager::SHADOW_NONE);
  scene->SetShadowType(current);
}

void SLight::SetCastShadows(bool castShadows) {
  light->setCastShadows(castShadows);
  reapplySceneShadowType();
}

bool SLight::GetCastShadows() { return light->getCastShadows(); }

void SLight::SetRenderingDistance(float distance) { light->setRenderingDistance(distance); }

float SLight::GetRenderingDistance() { return light->getRenderingDistance(); }

Ogre::Vector3 SLight::GetBoundingBoxSize(bool children) {
  return children ? GetSonsBoundingBox() : boxSize(light->getBoundingBox());
}

// The children flag has no effect on the centre, only on the size.
Ogre::Vector3 SLight::GetBoundingBoxCenter(bool) { return boxCenter(light->getBoundingBox()); }

Ogre::Vector3 SLight::GetWorldBoundingBoxSize(bool children) {
  // Passing true makes OGRE work out the world box again from the node's current transform.
  return children ? GetSonsWorldBoundingBox() : boxSize(light->getWorldBoundingBox(true));
}

Ogre::Vector3 SLight::GetWorldBoundingBoxCenter(bool) { return boxCenter(light->getWorldBoundingBox(true)); }

}  // namespace KQ7
