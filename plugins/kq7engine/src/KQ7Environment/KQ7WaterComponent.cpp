// The water effects' flags, defaults, accessors and pushes into the water object, and the sun's
// frame step (see KQ7WaterComponent.h).
#include "KQ7WaterComponent.h"

#include "Hydrax.h"
#include "KQ7Environment.h"

namespace KQ7 {

// Keeps each water effect's flag and parameters in its own fields and mirrors them into the Hydrax
// object whenever Water() returns one. Setters store first and push second, so a value set without
// water is kept; getters refresh the field from the water when it is there. Enabling runs from
// SetEnabled through ApplyEnable to the kind's ApplyParameters, and then to the owner, which
// applies the component types. Depth and underwater also re-apply the effects that depend on them,
// and the sun alone has a frame step, which writes the environment's light straight into the
// water.
void SWater::WaterComponent::SetEnabled(const bool& on) {
  if (enabled == on) return;
  enabled = on;
  if (Water()) ApplyEnable();
}

void SWater::WaterComponent::ApplyEnable() {
  if (!Water()) return;
  // A disabled effect skips its parameters but still reaches the owner's call below, which is how
  // switching off takes it out of the active set. The parameters go in before the types are
  // applied.
  if (enabled) ApplyParameters();
  owner->ApplyHydraxComponentTypes();
}

void SWater::WaterComponent::Leave() {
  if (!enabled) return;
  // The flag drops before the owner is called, so GetEnabled() already answers false while the
  // types are applied. It also makes a second Leave() do nothing.
  enabled = false;
  if (Water()) owner->ApplyHydraxComponentTypes();
}

// Sun.

SWater::WaterComponentSun::WaterComponentSun(SWater* owner)
    : WaterComponent(owner, WATER_COMPONENT_SUN, Hydrax::HYDRAX_COMPONENT_SUN) {
  // The call sits in each kind's constructor because ApplyParameters is pure virtual in the base
  // and could not be dispatched from there. The effect is still disabled at this point; only its
  // defaults are pushed.
  if (Water()) ApplyParameters();
}

void SWater::WaterComponentSun::ApplyParameters() {
  Hydrax::Hydrax* water = Water();
  if (!water) return;
  water->setSunPosition(position);
  water->setSunStrength(strength);
  water->setSunArea(area);
  // Hydrax takes the colour as three floats, so alpha is not passed on.
  water->setSunColor(Ogre::Vector3(colour.r, colour.g, colour.b));
}

void SWater::WaterComponentSun::SetParameters(const Ogre::Vector3& newPosition, const float& newStrength,
                                              const float& newArea, const Ogre::ColourValue& newColour) {
  position = newPosition;
  strength = newStrength;
  area = newArea;
  colour = newColour;
  // ApplyParameters reads the fields, so they must all be assigned before this call. Without water
  // it returns at once and the new values wait in the fields.
  ApplyParameters();
}

Ogre::Vector3 SWater::WaterComponentSun::GetPosition() {
  // Update moves the sun in the water object without touching this field, so the field can lag
  // behind until it is read back here. A later ApplyParameters pushes whatever the field then
  // holds.
  if (Water()) position = Water()->getSunPosition();
  return position;
}

void SWater::WaterComponentSun::SetPosition(const Ogre::Vector3& value) {
  position = value;
  if (Water()) Water()->setSunPosition(value);
}

float SWater::WaterComponentSun::GetStrength() {
  if (Water()) strength = Water()->getSunStrength();
  return strength;
}

void SWater::WaterComponentSun::SetStrength(const float& value) {
  strength = value;
  if (Water()) Water()->setSunStrength(value);
}

float SWater::WaterComponentSun::GetArea() {
  if (Water()) area = Water()->getSunArea();
  return area;
}

void SWater::WaterComponentSun::SetArea(const float& value) {
  area = value;
  if (Water()) Water()->setSunArea(value);
}

Ogre::ColourValue SWater::WaterComponentSun::GetColor() {
  if (Water()) {
    const Ogre::Vector3 c = Water()->getSunColor();
    // Alpha cannot come back from a Vector3, so it is set to 1. After SetColor(1, 0.9, 0.6, 0.5)
    // this returns alpha 1 with water and 0.5 without it.
    colour = Ogre::ColourValue(c.x, c.y, c.z, 1.0f);
  }
  return colour;
}

void SWater::WaterComponentSun::SetColor(const Ogre::ColourValue& value) {
  colour = value;
  if (Water()) Water()->setSunColor(Ogre::Vector3(value.r, value.g, value.b));
}

// The elapsed time is ignored: each step copies the light's current state rather than advancing
// anything.
void SWater::WaterComponentSun::Update(const float&) {
  Hydrax::Hydrax* water = Water();
  if (!water || !water->isCreated()) return;
  // Asks the water object's own component set, not the enabled flag, so the pushes below follow
  // what Hydrax really has active.
  const bool active = water->isComponent(Hydrax::HYDRAX_COMPONENT_SUN);
  SSun* light = owner->GetEnvironment()->GetSun();
  const Ogre::Vector3 direction = light ? light->GetLightDirection() : Ogre::Vector3::ZERO;
  // Black is the starting value and stays when the light is too low: a direction with y = -0.05
  // takes the light's colour, one with y = -0.1 leaves zero.
  Ogre::Vector3 sunColour = Ogre::Vector3::ZERO;
  // Just below the horizon the sun still lights the waves; lower down their glitter is black.
  if (static_cast<double>(direction.y) > -0.07) {
    const Ogre::ColourValue c = light->GetLightColour(1.0f);
    sunColour = Ogre::Vector3(c.r, c.g, c.b);
  }
  if (active) {
    // The direction is stretched into a far position: (0, 1, 0) becomes (0, 10000, 0), the same as
    // the field's default. Strength and area are left as they were set.
    water->setSunPosition(direction * 10000.0f);
    water->setSunColor(sunColour);
  }
}

// Foam.

SWater::WaterComponentFoam::WaterComponentFoam(SWater* owner)
    : WaterComponent(owner, WATER_COMPONENT_FOAM, Hydrax::HYDRAX_COMPONENT_FOAM) {
  if (Water()) ApplyParameters();
}

// The enabled flag is not consulted here, so SetParameters on a disabled effect still updates the
// water object's foam values without making the foam active.
void SWater::WaterComponentFoam::ApplyParameters() {
  Hydrax::Hydrax* water = Water();
  if (!water) return;
  water->setFoamMaxDistance(maxDistance);
  water->setFoamScale(scale);
  water->setFoamStart(start);
  water->setFoamTransparency(transparency);
}

void SWater::WaterComponentFoam::SetParameters(const float& newMaxDistance, const float& newScale,
                                               const float& newStart, const float& newTransparency) {
  maxDistance = newMaxDistance;
  scale = newScale;
  start = newStart;
  transparency = newTransparency;
  ApplyParameters();
}

float SWater::WaterComponentFoam::GetMaxDistance() {
  // Reading writes the water's value into the field, so the last value read is still answered if
  // the water object goes away.
  if (Water()) maxDistance = Water()->getFoamMaxDistance();
  return maxDistance;
}

void SWater::WaterComponentFoam::SetMaxDistance(const float& value) {
  maxDistance = value;
  if (Water()) Water()->setFoamMaxDistance(value);
}

float SWater::WaterComponentFoam::GetScale() {
  if (Water()) scale = Water()->getFoamScale();
  return scale;
}

void SWater::WaterComponentFoam::SetScale(const float& value) {
  scale = value;
  if (Water()) Water()->setFoamScale(value);
}

float SWater::WaterComponentFoam::GetStart() {
  if (Water()) start = Water()->getFoamStart();
  return start;
}

void SWater::WaterComponentFoam::SetStart(const float& value) {
  start = value;
  if (Water()) Water()->setFoamStart(value);
}

float SWater::WaterComponentFoam::GetTransparency() {
  if (Water()) transparency = Water()->getFoamTransparency();
  return transparency;
}

void SWater::WaterComponentFoam::SetTransparency(const float& value) {
  transparency = value;
  if (Water()) Water()->setFoamTransparency(value);
}

// Depth.

SWater::WaterComponentDepth::WaterComponentDepth(SWater* owner)
    : WaterComponent(owner, WATER_COMPONENT_DEPTH, Hydrax::HYDRAX_COMPONENT_DEPTH) {
  // This also reaches ApplyDependents, so the owner's smooth and caustics getters are called while
  // this object is still being constructed.
  if (Water()) ApplyParameters();
}

// Uses ApplyEnable rather than ApplyParameters so that each dependent goes by its own flag: an
// enabled one pushes its values again, a disabled one does not, and both end in the owner's call.
// Neither calls back into depth, so the chain stops here. A dependent the owner does not have is
// skipped.
void SWater::WaterComponentDepth::ApplyDependents() {
  if (owner->GetSmooth()) owner->GetSmooth()->ApplyEnable();
  if (owner->GetCaustics()) owner->GetCaustics()->ApplyEnable();
}

void SWater::WaterComponentDepth::ApplyParameters() {
  Hydrax::Hydrax* water = Water();
  if (!water) return;
  water->setDepthLimit(depthLimit);
  water->setDistLimit(distanceLimit);
  // Runs after both limits are in the water object, so the dependents are applied on top of the
  // new depth settings.
  ApplyDependents();
}

void SWater::WaterComponentDepth::SetParameters(const float& newDepthLimit, const float& newDistanceLimit) {
  depthLimit = newDepthLimit;
  distanceLimit = newDistanceLimit;
  ApplyParameters();
}

float SWater::WaterComponentDepth::GetDepthLimit() {
  if (Water()) depthLimit = Water()->getDepthLimit();
  return depthLimit;
}

// Pushes the one limit only. Unlike SetParameters, it does not re-apply the smooth shore and the
// caustics.
void SWater::WaterComponentDepth::SetDepthLimit(const float& value) {
  depthLimit = value;
  if (Water()) Water()->setDepthLimit(value);
}

float SWater::WaterComponentDepth::GetDistanceLimit() {
  if (Water()) distanceLimit = Water()->getDistLimit();
  return distanceLimit;
}

void SWater::WaterComponentDepth::SetDistanceLimit(const float& value) {
  distanceLimit = value;
  if (Water()) Water()->setDistLimit(value);
}

// Smooth shore.

SWater::WaterComponentSmooth::WaterComponentSmooth(SWater* owner)
    : WaterComponent(owner, WATER_COMPONENT_SMOOTH, Hydrax::HYDRAX_COMPONENT_SMOOTH) {
  if (Water()) ApplyParameters();
}

void SWater::WaterComponentSmooth::ApplyParameters() {
  if (Water()) Water()->setSmoothPower(power);
}

float SWater::WaterComponentSmooth::GetPower() {
  if (Water()) power = Water()->getSmoothPower();
  return power;
}

void SWater::WaterComponentSmooth::SetPower(const float& value) {
  power = value;
  // With a single parameter, the full push and the single push are the same, so the setter reuses
  // ApplyParameters and its water check.
  ApplyParameters();
}

// Caustics.

SWater::WaterComponentCaustics::WaterComponentCaustics(SWater* owner)
    : WaterComponent(owner, WATER_COMPONENT_CAUSTICS, Hydrax::HYDRAX_COMPONENT_CAUSTICS) {
  if (Water()) ApplyParameters();
}

void SWater::WaterComponentCaustics::ApplyParameters() {
  Hydrax::Hydrax* water = Water();
  if (!water) return;
  water->setCausticsScale(scale);
  water->setCausticsPower(power);
  water->setCausticsEnd(end);
}

// The flag is left alone. Called without water, SetParameters(2, 4, 0.5) changes just the three
// fields; ApplyEnable can push them later, once water exists and the effect is enabled.
void SWater::WaterComponentCaustics::SetParameters(const float& newScale, const float& newPower, const float& newEnd) {
  scale = newScale;
  power = newPower;
  end = newEnd;
  ApplyParameters();
}

float SWater::WaterComponentCaustics::GetScale() {
  if (Water()) scale = Water()->getCausticsScale();
  return scale;
}

void SWater::WaterComponentCaustics::SetScale(const float& value) {
  scale = value;
  if (Water()) Water()->setCausticsScale(value);
}

float SWater::WaterComponentCaustics::GetPower() {
  if (Water()) power = Water()->getCausticsPower();
  return power;
}

void SWater::WaterComponentCaustics::SetPower(const float& value) {
  power = value;
  if (Water()) Water()->setCausticsPower(value);
}

float SWater::WaterComponentCaustics::GetEnd() {
  if (Water()) end = Water()->getCausticsEnd();
  return end;
}

void SWater::WaterComponentCaustics::SetEnd(const float& value) {
  end = value;
  if (Water()) Water()->setCausticsEnd(value);
}

// Underwater.

void SWater::WaterComponentUnderwater::ApplyParameters() {
  // The underwater effect has no values of its own, so applying it means only re-applying its
  // dependents. No water check is needed because ApplyEnable makes its own. God rays come back
  // only if their own flag is set.
  if (owner->GetUnderwaterReflections()) owner->GetUnderwaterReflections()->ApplyEnable();
  if (owner->GetGodRays()) owner->GetGodRays()->ApplyEnable();
}

// God rays.

SWater::WaterComponentGodRays::WaterComponentGodRays(SWater* owner)
    : WaterComponent(owner, WATER_COMPONENT_GODRAYS, Hydrax::HYDRAX_COMPONENT_UNDERWATER_GODRAYS) {
  if (Water()) ApplyParameters();
}

void SWater::WaterComponentGodRays::ApplyParameters() {
  Hydrax::Hydrax* water = Water();
  if (!water) return;
  water->_setGodRaysExposure(exposure);
  water->_setGodRaysIntensity(intensity);
  // Exposure and intensity are set on the water object itself, while the other four values belong
  // to its god rays manager. The single accessors below are split the same way.
  Hydrax::GodRaysManager* rays = water->getGodRaysManager();
  rays->setSimulationSpeed(speed);
  rays->setRaysSize(raysSize);
  rays->setNumberOfRays(numberOfRays);
  rays->setObjectIntersectionsEnabled(intersections);
}

void SWater::WaterComponentGodRays::SetParameters(const Ogre::Vector3& newExposure, const float& newIntensity,
                                                  const float& newSpeed, const int& newNumberOfRays,
                                                  const float& newRaysSize, const bool& newIntersections) {
  exposure = newExposure;
  intensity = newIntensity;
  speed = newSpeed;
  numberOfRays = newNumberOfRays;
  raysSize = newRaysSize;
  intersections = newIntersections;
  ApplyParameters();
}

Ogre::Vector3 SWater::WaterComponentGodRays::GetExposure() {
  if (Water()) exposure = Water()->getGodRaysExposure();
  return exposure;
}

void SWater::WaterComponentGodRays::SetExposure(const Ogre::Vector3& value) {
  exposure = value;
  if (Water()) Water()->_setGodRaysExposure(value);
}

float SWater::WaterComponentGodRays::GetIntensity() {
  if (Water()) intensity = Water()->getGodRaysIntensity();
  return intensity;
}

void SWater::WaterComponentGodRays::SetIntensity(const float& value) {
  intensity = value;
  if (Water()) Water()->_setGodRaysIntensity(value);
}

float SWater::WaterComponentGodRays::GetSpeed() {
  if (Water()) speed = Water()->getGodRaysManager()->getSimulationSpeed();
  return speed;
}

void SWater::WaterComponentGodRays::SetSpeed(const float& value) {
  speed = value;
  if (Water()) Water()->getGodRaysManager()->setSimulationSpeed(value);
}

int SWater::WaterComponentGodRays::GetNumberOfRays() {
  // The manager may hold a different count from the one requested, so the field is replaced by the
  // count really in use.
  if (Water()) numberOfRays = Water()->getGodRaysManager()->getNumberOfRays();
  return numberOfRays;
}

void SWater::WaterComponentGodRays::SetNumberOfRays(const int& value) {
  // Stores the request as given. Without water, GetNumberOfRays answers this raw number; with
  // water it answers the manager's count.
  numberOfRays = value;
  if (Water()) Water()->getGodRaysManager()->setNumberOfRays(value);
}

float SWater::WaterComponentGodRays::GetRaysSize() {
  if (Water()) raysSize = Water()->getGodRaysManager()->getRaysSize();
  return raysSize;
}

void SWater::WaterComponentGodRays::SetRaysSize(const float& value) {
  raysSize = value;
  if (Water()) Water()->getGodRaysManager()->setRaysSize(value);
}

bool SWater::WaterComponentGodRays::GetRaysIntersectionEnable() {
  if (Water()) intersections = Water()->getGodRaysManager()->isObjectIntersectionsEnabled();
  return intersections;
}

void SWater::WaterComponentGodRays::SetRaysIntersectionEnable(const bool& value) {
  // Stored before the push, as in the other setters, so that a later ApplyParameters repeats this
  // choice.
  intersections = value;
  if (Water()) Water()->getGodRaysManager()->setObjectIntersectionsEnabled(value);
}

}  // namespace KQ7
