// The sky of an environment (KQ7::SSky): an environment component that, while enabled, holds the
// sky kit's SkyX object over the scene, attached to every registered viewport's render target and
// driven by the environment's sun, moon and clock. The environment creates it with itself.
#pragma once

#include "KQ7EnvironmentComponent.h"

#include <string>

#include "AtmosphereManager.h"

namespace SkyX {
class SkyX;
}

namespace KQ7 {

class SScene;
class SSkyAstronomicalModel;

class SSky : public SEnvironmentComponent, public Ogre::RenderTargetListener {
 public:
  enum SkyComponentType { SKY_COMPONENT_CLOUD_LAYERED = 1, SKY_COMPONENT_CLOUD_VOLUMETRIC = 2 };
  class SkyComponent;
  class CloudLayered;
  class CloudVolumetric;

  SSky(SEnvironment* environment, const std::string& name);
  ~SSky() override;

  SkyX::SkyX* GetSkyX() const { return skyx; }
  CloudLayered* GetCloudLayered() const { return cloudLayered; }
  // Null where the render system has no 3D textures.
  CloudVolumetric* GetCloudVolumetric() const { return cloudVolumetric; }
  // Throws Ogre::InvalidParametersException for a type other than 1 or 2.
  SkyComponent* GetComponent(const SkyComponentType& type) const;

  float GetAnimationSpeed() const { return animationSpeed; }
  void SetAnimationSpeed(const float& speed) { animationSpeed = speed; }
  bool GetHDREnable() const { return lightingMode == 1; }
  void SetHDREnable(const bool& enable);
  // Reaches the kit's lightning while the volumetric clouds are enabled; stored in any case.
  bool GetLightningEnable() const { return lightningEnabled; }
  void SetLightningEnable(const bool& enable);
  // One bolt of 12 to 29 segments, while the volumetric clouds are enabled and lightning is on.
  void AddLightning(Ogre::Vector3 position, Ogre::Vector3 direction, float length);
  float GetCloudCeiling() const { return cloudCeiling; }
  // Moves every cloud layer with the ceiling, so that their heights above it stay.
  void SetCloudCeiling(const float& ceiling);
  const SkyX::AtmosphereManager::Options& GetAtmosphereOptions() const { return atmosphereOptions; }

  // A bare OGRE viewport not registered with the environment (the stereo output's eyes).
  void AddViewport(Ogre::Viewport* viewport);
  void RemoveViewport(Ogre::Viewport* viewport);

  void Update(const float& seconds) override;

 protected:
  void SetEnableImpl(const bool& enable) override;
  void RegisterViewportImpl(SViewPort* viewport) override;
  void UnregisterViewportImpl(SViewPort* viewport) override;
  void UnregisterCameraImpl(Ogre::Camera* camera) override;

 private:
  void Attach(Ogre::Viewport* viewport);
  void Detach(Ogre::Viewport* viewport);
  // Runs the work on the viewport with its stereo registration taken out around it.
  template <typename Work>
  void OutsideStereo(SViewPort* viewport, Work work);
  void ApplyMoonTexture();
  void ApplyTimeMultiplier();
  // The lightning settings of the kit's volumetric clouds: the flag and the sky's fixed values.
  void ApplyLightning();

  SScene* scene;
  SkyX::SkyX* skyx = nullptr;
  SkyX::AtmosphereManager::Options atmosphereOptions;
  SSkyAstronomicalModel* controller = nullptr;
  CloudVolumetric* cloudVolumetric = nullptr;
  CloudLayered* cloudLayered = nullptr;
  float animationSpeed = 1.0f;
  float cloudCeiling = 100.0f;
  std::string moonTextureApplied = "SkyX_Moon.png";
  int32_t lightingMode = 0;
  bool lightningEnabled = false;
};

}  // namespace KQ7
