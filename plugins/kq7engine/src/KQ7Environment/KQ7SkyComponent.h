// The parts of the sky that carry its clouds (KQ7::SSky::SkyComponent) and the two cloud
// components, which keep their flag and draw nothing yet; the sky owns and drives them.
#pragma once

#include "KQ7Sky.h"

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
  void Update(const float&) override {}
};

class SSky::CloudVolumetric : public SSky::SkyComponent {
 public:
  explicit CloudVolumetric(SSky* sky) : SkyComponent(sky, SKY_COMPONENT_CLOUD_VOLUMETRIC) {}
  void Update(const float&) override {}
};

}  // namespace KQ7
