// The water of an environment (KQ7::SWater): an environment component that, while enabled with a
// viewport, holds the water renderer's Hydrax object over the scene, keeps every setting a script
// may change across its rebuilds, and drives it each frame from the sun, the pause and the wind.
// The environment creates it with itself; the water natives read and write its settings.
#pragma once

#include "KQ7EnvironmentComponent.h"

#include <array>
#include <string>

#include "FFT.h"
#include "HydraxComponent.h"
#include "KQ7ColourGradient.h"
#include "Perlin.h"
#include "ProjectedGrid.h"
#include "RttManager.h"

namespace Hydrax {
class Hydrax;
}

namespace KQ7 {

class SScene;

class SWater : public SEnvironmentComponent, public Hydrax::RttManager::RttListener, public Ogre::RenderTargetListener {
 public:
  enum WaterGeometryType {
    WATER_GEOMETRY_INFINITE_PLANE = 0,
    WATER_GEOMETRY_FINITE_PLANE = 1,
    WATER_GEOMETRY_RADIAL_PLANE = 2
  };
  enum WaterComponentType {
    WATER_COMPONENT_SUN = 1,
    WATER_COMPONENT_FOAM = 2,
    WATER_COMPONENT_DEPTH = 3,
    WATER_COMPONENT_SMOOTH = 4,
    WATER_COMPONENT_CAUSTICS = 5,
    WATER_COMPONENT_UNDERWATER = 6,
    WATER_COMPONENT_UNDERWATER_REFLECTIONS = 7,
    WATER_COMPONENT_GODRAYS = 8
  };
  class WaterComponent;
  class WaterComponentSun;
  class WaterComponentFoam;
  class WaterComponentDepth;
  class WaterComponentSmooth;
  class WaterComponentCaustics;
  class WaterComponentUnderwater;
  class WaterComponentUnderwaterReflections;
  class WaterComponentGodRays;

  SWater(SEnvironment* environment, const std::string& name);
  SWater(SEnvironment* environment, const std::string& name, const int& width, const int& height);
  SWater(SEnvironment* environment, const std::string& name, const float& radius);
  ~SWater() override;

  Hydrax::Hydrax* GetHydrax() const { return hydrax; }
  // Throws Ogre::InvalidParametersException for a type outside 1 to 8.
  WaterComponent* GetComponent(const WaterComponentType& type) const;
  WaterComponentSun* GetSun() const { return sun; }
  WaterComponentFoam* GetFoam() const { return foam; }
  WaterComponentDepth* GetDepth() const { return depth; }
  WaterComponentSmooth* GetSmooth() const { return smooth; }
  WaterComponentCaustics* GetCaustics() const { return caustics; }
  WaterComponentUnderwater* GetUnderwater() const { return underwater; }
  WaterComponentUnderwaterReflections* GetUnderwaterReflections() const { return underwaterReflections; }
  WaterComponentGodRays* GetGodRays() const { return godRays; }
  WaterGeometryType GetGeometryType() const { return geometryType; }

  float GetInfinitePlaneStrength() const { return gridOptions.Strength; }
  void SetInfinitePlaneStrength(const float& strength);
  float GetInfinitePlaneElevation() const { return gridOptions.Elevation; }
  void SetInfinitePlaneElevation(const float& elevation);
  float GetInfinitePlaneChoppyStrength() const { return gridOptions.ChoppyStrength; }
  void SetInfinitePlaneChoppyStrength(const float& strength);
  // Crosses as a float: the setter truncates toward zero.
  float GetInfinitePlaneComplexity() const { return static_cast<float>(gridOptions.Complexity); }
  void SetInfinitePlaneComplexity(const float& complexity);
  Hydrax::Noise::Perlin::Options GetPerlinOptions() const { return perlinOptions; }
  void SetPerlinOptions(const Hydrax::Noise::Perlin::Options& options);
  Hydrax::Noise::FFT::Options GetFFTOptions() const { return fftOptions; }
  void SetFFTOptions(const Hydrax::Noise::FFT::Options& options);

  Ogre::Vector3 GetPosition();
  void SetPosition(const Ogre::Vector3& position);
  Ogre::ColourValue GetColor() const { return colour; }
  // The next frame gives the water the new colour.
  void SetColor(const Ogre::ColourValue& colour);
  // The stored speed: the water object's multiplier is 0 while the environment is paused.
  float GetAnimationSpeed() const { return animationSpeed; }
  void SetAnimationSpeed(const float& speed);

  // The geometry switches need a water object; each installs a new module on a fresh noise.
  void SetGeometryTypeInfinitePlane() { CreateInfinitePlaneGeometry(); }
  void SetGeometryTypeFinitePlane(const int& width, const int& height) { CreateFinitePlaneGeometry(width, height); }
  void SetGeometryTypeRadialPlane(const float& radius) { CreateRadialPlaneGeometry(radius); }
  void CreateInfinitePlaneGeometry();
  void CreateFinitePlaneGeometry(const int& width, const int& height);
  void CreateRadialPlaneGeometry(const float& radius);
  // New noises of the stored options, not installed: the caller owns them.
  Hydrax::Noise::Noise* CreatePerlinNoise() const;
  Hydrax::Noise::Noise* CreateFftNoise() const;
  Hydrax::Noise::Noise* CreateRealNoise() const;

  void RefreshWaterColourGradient();
  // The water object's active set from the enabled sub-components.
  void ApplyHydraxComponentTypes();

  // A bare OGRE viewport drawn with the same water (the stereo output's eyes).
  void AddViewport(Ogre::Viewport* viewport);
  void RemoveViewport(Ogre::Viewport* viewport);

  void Update(const float& seconds) override;
  void UpdateCamera(SViewPort* viewport) override;

  void preRenderTargetUpdate(const Hydrax::RttManager::RttType& type) override;
  void postRenderTargetUpdate(const Hydrax::RttManager::RttType& type) override;
  void preViewportUpdate(const Ogre::RenderTargetViewportEvent&) override {}

 protected:
  void SetEnableImpl(const bool& enable) override;
  void RegisterViewportImpl(SViewPort* viewport) override;
  void UnregisterViewportImpl(SViewPort* viewport) override;

 private:
  void CommonConstructorsSequence(const WaterGeometryType& type);
  // The eight effects in the order they are enabled and applied: sun first, god rays last.
  std::array<WaterComponent*, 8> Components() const;
  bool Initialize();
  // Builds the water object in a guard: a failure leaves the component without one and is logged.
  void Build();
  void TearDown();
  // Runs the work with the viewport's stereo registration taken out around it.
  template <typename Work>
  void OutsideStereo(Work work);
  // A fresh noise of the kind the current noise has, for a module that replaces the current one.
  Hydrax::Noise::Noise* NoiseForNewModule() const;
  void InstallModule(Hydrax::Module::Module* module, const WaterGeometryType& type);
  void ApplyGridOptions();
  void ApplyWind();
  // Hides or shows SkyX's dome and moon around the water's depth passes.
  void SetSkyVisibleInDepth(const bool& visible);

  SScene* scene = nullptr;
  WaterComponentSun* sun = nullptr;
  WaterComponentFoam* foam = nullptr;
  WaterComponentDepth* depth = nullptr;
  WaterComponentSmooth* smooth = nullptr;
  WaterComponentCaustics* caustics = nullptr;
  WaterComponentUnderwater* underwater = nullptr;
  WaterComponentUnderwaterReflections* underwaterReflections = nullptr;
  WaterComponentGodRays* godRays = nullptr;
  WaterGeometryType geometryType = WATER_GEOMETRY_INFINITE_PLANE;
  Hydrax::Hydrax* hydrax = nullptr;
  Hydrax::Module::Module* module = nullptr;
  Hydrax::Module::ProjectedGrid::Options gridOptions;
  Hydrax::Noise::Noise* noise = nullptr;
  Hydrax::Noise::Perlin::Options perlinOptions;
  Hydrax::Noise::FFT::Options fftOptions;
  SViewPort* viewport = nullptr;
  Ogre::ColourValue colour;
  SColourGradient colourGradient{true};
  int32_t finiteWidth = 0;
  int32_t finiteHeight = 0;
  float radialRadius = 0.0f;
  Ogre::Vector3 position = Ogre::Vector3::ZERO;
  float animationSpeed = 1.0f;
  Ogre::Vector2 lastWind = Ogre::Vector2::ZERO;
};

}  // namespace KQ7
