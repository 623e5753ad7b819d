// The water's eight effects (KQ7::SWater::WaterComponent and its kinds): each keeps its enable flag
// and parameters while the water object does not exist, and pushes them into it when it does. The
// water component owns them; the water natives read and write them.
#pragma once

#include "KQ7Water.h"

namespace KQ7 {

class SWater::WaterComponent {
 public:
  WaterComponent(SWater* owner, const WaterComponentType& type, const Hydrax::HydraxComponent& bit)
      : owner(owner), bit(bit), type(type) {}
  // A kind's destructor calls Leave() first, while its own kind still exists.
  virtual ~WaterComponent() = default;

  virtual void Update(const float&) {}
  virtual void ApplyParameters() = 0;

  WaterComponentType GetType() const { return type; }
  Hydrax::HydraxComponent GetBit() const { return bit; }
  bool GetEnabled() const { return enabled; }
  void SetEnabled(const bool& on);
  // Pushes the parameters when enabled, then the owner's active set.
  void ApplyEnable();

 protected:
  Hydrax::Hydrax* Water() const { return owner->GetHydrax(); }
  // Drops the effect from the water object's active set on the way out.
  void Leave();

  SWater* owner;

 private:
  Hydrax::HydraxComponent bit;
  WaterComponentType type;
  bool enabled = false;
};

class SWater::WaterComponentSun : public SWater::WaterComponent {
 public:
  explicit WaterComponentSun(SWater* owner);
  ~WaterComponentSun() override { Leave(); }
  // Follows the environment's sun while the effect is active.
  void Update(const float& seconds) override;
  void ApplyParameters() override;
  void SetParameters(const Ogre::Vector3& position, const float& strength, const float& area,
                     const Ogre::ColourValue& colour);
  Ogre::Vector3 GetPosition();
  void SetPosition(const Ogre::Vector3& value);
  float GetStrength();
  void SetStrength(const float& value);
  float GetArea();
  void SetArea(const float& value);
  Ogre::ColourValue GetColor();
  void SetColor(const Ogre::ColourValue& value);

 private:
  Ogre::Vector3 position{0, 10000, 0};
  float strength = 1.75f;
  float area = 1500.0f;
  Ogre::ColourValue colour{1.0f, 0.9f, 0.6f, 1.0f};
};

class SWater::WaterComponentFoam : public SWater::WaterComponent {
 public:
  explicit WaterComponentFoam(SWater* owner);
  ~WaterComponentFoam() override { Leave(); }
  void ApplyParameters() override;
  void SetParameters(const float& maxDistance, const float& scale, const float& start, const float& transparency);
  float GetMaxDistance();
  void SetMaxDistance(const float& value);
  float GetScale();
  void SetScale(const float& value);
  float GetStart();
  void SetStart(const float& value);
  float GetTransparency();
  void SetTransparency(const float& value);

 private:
  float maxDistance = 75000000.0f;
  float scale = 0.075f;
  float start = 0.0f;
  float transparency = 1.0f;
};

class SWater::WaterComponentDepth : public SWater::WaterComponent {
 public:
  explicit WaterComponentDepth(SWater* owner);
  ~WaterComponentDepth() override { Leave(); }
  // The smooth shore and the caustics need depth: they are applied again after it.
  void ApplyParameters() override;
  void SetParameters(const float& depthLimit, const float& distanceLimit);
  float GetDepthLimit();
  void SetDepthLimit(const float& value);
  float GetDistanceLimit();
  void SetDistanceLimit(const float& value);

 private:
  void ApplyDependents();

  float depthLimit = 9.0f;
  float distanceLimit = 9.0f;
};

class SWater::WaterComponentSmooth : public SWater::WaterComponent {
 public:
  explicit WaterComponentSmooth(SWater* owner);
  ~WaterComponentSmooth() override { Leave(); }
  void ApplyParameters() override;
  float GetPower();
  void SetPower(const float& value);

 private:
  float power = 5.0f;
};

class SWater::WaterComponentCaustics : public SWater::WaterComponent {
 public:
  explicit WaterComponentCaustics(SWater* owner);
  ~WaterComponentCaustics() override { Leave(); }
  void ApplyParameters() override;
  void SetParameters(const float& scale, const float& power, const float& end);
  float GetScale();
  void SetScale(const float& value);
  float GetPower();
  void SetPower(const float& value);
  float GetEnd();
  void SetEnd(const float& value);

 private:
  float scale = 2.35f;
  float power = 5.0f;
  float end = 0.55f;
};

class SWater::WaterComponentUnderwater : public SWater::WaterComponent {
 public:
  explicit WaterComponentUnderwater(SWater* owner)
      : WaterComponent(owner, WATER_COMPONENT_UNDERWATER, Hydrax::HYDRAX_COMPONENT_UNDERWATER) {}
  ~WaterComponentUnderwater() override { Leave(); }
  // The reflections seen from under water and the god rays need it: they are applied again after it.
  void ApplyParameters() override;
};

class SWater::WaterComponentUnderwaterReflections : public SWater::WaterComponent {
 public:
  explicit WaterComponentUnderwaterReflections(SWater* owner)
      : WaterComponent(owner, WATER_COMPONENT_UNDERWATER_REFLECTIONS, Hydrax::HYDRAX_COMPONENT_UNDERWATER_REFLECTIONS) {
  }
  ~WaterComponentUnderwaterReflections() override { Leave(); }
  void ApplyParameters() override {}
};

class SWater::WaterComponentGodRays : public SWater::WaterComponent {
 public:
  explicit WaterComponentGodRays(SWater* owner);
  ~WaterComponentGodRays() override { Leave(); }
  void ApplyParameters() override;
  void SetParameters(const Ogre::Vector3& exposure, const float& intensity, const float& speed, const int& numberOfRays,
                     const float& raysSize, const bool& intersections);
  Ogre::Vector3 GetExposure();
  void SetExposure(const Ogre::Vector3& value);
  float GetIntensity();
  void SetIntensity(const float& value);
  float GetSpeed();
  void SetSpeed(const float& value);
  int GetNumberOfRays();
  // The god rays' manager keeps the count within its bounds.
  void SetNumberOfRays(const int& value);
  float GetRaysSize();
  void SetRaysSize(const float& value);
  bool GetRaysIntersectionEnable();
  void SetRaysIntersectionEnable(const bool& value);

 private:
  Ogre::Vector3 exposure{0.76f, 12.46f, 12.29f};
  float intensity = 0.015f;
  float speed = 1.0f;
  int32_t numberOfRays = 100;
  float raysSize = 0.0254f;
  bool intersections = true;
};

}  // namespace KQ7
