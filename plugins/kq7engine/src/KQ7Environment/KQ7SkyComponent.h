// The parts of the sky that carry its clouds (KQ7::SSky::SkyComponent) and the two cloud
// components: the numbered cloud layers, whose settings outlive the kit's layers, and the
// volumetric clouds with their lightning, which push the weather into the kit as it changes. The
// sky owns and drives them.
#pragma once

#include "KQ7Sky.h"

#include <map>
#include <memory>
#include <vector>

#include "CloudLayer.h"
#include "ColorGradient.h"

namespace KQ7 {

class SSky::SkyComponent {
 public:
  SkyComponent(SSky* sky, const SkyComponentType& type) : sky(sky), type(type) {}
  virtual ~SkyComponent() = default;

  virtual void SetEnableImpl(const bool&) {}
  virtual void UnregisterCamera(Ogre::Camera*) {}
  virtual void Update(const float& seconds) = 0;

  bool GetEnabled() const { return enabled; }
  // The hook first, then the flag, changed or not.
  void SetEnabled(const bool& on) {
    SetEnableImpl(on);
    enabled = on;
  }
  SkyComponentType GetType() const { return type; }
  SSky* GetSky() const { return sky; }

 private:
  SSky* sky;
  bool enabled = false;
  SkyComponentType type;
};

class SSky::CloudLayered : public SSky::SkyComponent {
 public:
  explicit CloudLayered(SSky* sky) : SkyComponent(sky, SKY_COMPONENT_CLOUD_LAYERED) {}
  ~CloudLayered() override;

  // The smallest free index from 1.
  unsigned int AddLayer(const float& heightFromCeiling, const float& scale, const float& attenuationDistance,
                        const float& attenuationDetail, const float& heightVolume, const float& volumetricDisplacement);
  // Every operation naming an index without a layer throws Ogre::ItemIdentityException and
  // changes nothing.
  void RemoveLayer(const unsigned int& index);
  void RemoveAllLayers();
  std::vector<int> GetLayerIndexes() const;
  SkyX::CloudLayer::Options& GetLayerOptions(const unsigned int& index);
  void SetParameters(const unsigned int& index, const float& heightFromCeiling, const float& scale,
                     const float& attenuationDistance, const float& attenuationDetail, const float& heightVolume,
                     const float& volumetricDisplacement);

  float GetHeightFromCloudCeiling(const unsigned int& index);
  void SetHeightFromCloudCeiling(const unsigned int& index, const float& height);
  float GetScale(const unsigned int& index) { return Get(index, &SkyX::CloudLayer::Options::Scale); }
  void SetScale(const unsigned int& index, const float& v) { Set(index, &SkyX::CloudLayer::Options::Scale, v); }
  float GetAttenuationDistance(const unsigned int& index) {
    return Get(index, &SkyX::CloudLayer::Options::DistanceAttenuation);
  }
  void SetAttenuationDistance(const unsigned int& index, const float& v) {
    Set(index, &SkyX::CloudLayer::Options::DistanceAttenuation, v);
  }
  float GetAttenuationDetail(const unsigned int& index) {
    return Get(index, &SkyX::CloudLayer::Options::DetailAttenuation);
  }
  void SetAttenuationDetail(const unsigned int& index, const float& v) {
    Set(index, &SkyX::CloudLayer::Options::DetailAttenuation, v);
  }
  float GetHeightVolume(const unsigned int& index) { return Get(index, &SkyX::CloudLayer::Options::HeightVolume); }
  void SetHeightVolume(const unsigned int& index, const float& v) {
    Set(index, &SkyX::CloudLayer::Options::HeightVolume, v);
  }
  float GetVolumetricDisplacement(const unsigned int& index) {
    return Get(index, &SkyX::CloudLayer::Options::VolumetricDisplacement);
  }
  void SetVolumetricDisplacement(const unsigned int& index, const float& v) {
    Set(index, &SkyX::CloudLayer::Options::VolumetricDisplacement, v);
  }

  // Pushes the index's record into its kit layer, making the layer when it has none.
  void ApplyLayerOptions(const unsigned int& index);
  void SetEnableImpl(const bool& on) override;
  void Update(const float& seconds) override;

 private:
  float Get(const unsigned int& index, float SkyX::CloudLayer::Options::*field);
  void Set(const unsigned int& index, float SkyX::CloudLayer::Options::*field, const float& value);
  // The layers' time multiplier for the environment's wind speed and clock speed.
  float TimeMultiplier() const;
  Ogre::Vector2 WindDirection() const;

  std::map<unsigned int, std::unique_ptr<SkyX::CloudLayer::Options>> layerParameters;
  std::map<unsigned int, SkyX::CloudLayer*> kitLayers;
};

class SSky::CloudVolumetric : public SSky::SkyComponent {
 public:
  explicit CloudVolumetric(SSky* sky) : SkyComponent(sky, SKY_COMPONENT_CLOUD_VOLUMETRIC) {}
  ~CloudVolumetric() override;

  // Rebuilds the sun gradient when the sun's or the moon's colour changed, or always when forced.
  void CheckSunColourGradient(const bool& force);
  const SkyX::ColorGradient& GetSunGradient() const { return sunGradient; }
  void SetEnableImpl(const bool& on) override;
  void UnregisterCamera(Ogre::Camera* camera) override;
  void Update(const float& seconds) override;

 private:
  // The wind speed, negated while the clock runs backwards.
  float SignedWindSpeed() const;
  void ApplyWindSpeed(const float& windSpeed, const float& ceiling, const Ogre::Vector2& direction);

  float lastHumidity = 0;
  SkyX::ColorGradient sunGradient;
  Ogre::ColourValue lastMoonColour = Ogre::ColourValue(1, 1, 1, 1);
  Ogre::ColourValue lastSunColour = Ogre::ColourValue(1, 1, 1, 1);
  float lastCloudCeiling = 0;
  float lastWindSpeed = 0;
  Ogre::Vector2 lastWindDirection = Ogre::Vector2(0, 0);
};

}  // namespace KQ7
