// A scene's environment (KQ7::SEnvironment): its universal clock, its place on Earth, wind and
// humidity, the sun and the moon lights, the sky and the water, and the viewports they draw into.
// The scene makes one with itself (and anew when it is cleared); OGRE calls its frame hook.
#pragma once

#include "KQ7Prerequisites.h"

#include <map>
#include <string>
#include <vector>

#include "KQ7DataZelm.h"
#include "KQ7EnvironmentComponent.h"
#include "KQ7Moon.h"
#include "KQ7Sun.h"
#include "KQ7UniversalClock.h"

namespace KQ7 {

class SScene;
class SViewPort;
class SSky;
class SWater;

class SEnvironment : public SData, public Ogre::FrameListener, public Ogre::RenderTargetListener {
 public:
  using ViewportList = SEnvironmentComponent::ViewportList;

  SEnvironment(SScene* scene, const std::string& name);
  ~SEnvironment() override;

  SScene* GetScene() const { return scene; }
  SUniversalClock* GetUniversalClock() const { return clock; }
  SWater* GetWater() const { return water; }
  SSky* GetSky() const { return sky; }
  SSun* GetSun() const { return sun; }
  SMoon* GetMoon() const { return moon; }

  bool GetEnable() const { return enabled; }
  void SetEnable(const bool& enable);
  // What the sky and the water are given while the environment is on.
  bool GetSkyEnable() const { return skyWanted; }
  void SetSkyEnable(const bool& enable);
  bool GetWaterEnable() const { return waterWanted; }
  void SetWaterEnable(const bool& enable);

  float GetWindSpeed() const { return windSpeed; }
  void SetWindSpeed(const float& speed) { windSpeed = speed; }
  Ogre::Vector2 GetWindDirection() const { return windDirection; }
  // Normalised; a zero vector stays zero.
  void SetWindDirection(const Ogre::Vector2& direction);
  float GetHumidity() const { return humidity; }
  // Kept within 0 to 100 percent.
  void SetHumidity(const float& percent);
  float GetTimeSpeedFactor() const;
  void SetTimeSpeedFactor(const float& factor);
  bool GetPaused() const { return paused; }
  void SetPaused(const bool& pause) { paused = pause; }
  SDateTime GetDateTime() const;
  void SetDateTime(const SDateTime& date);
  Ogre::Degree GetLatitude() const { return latitude; }
  void SetLatitude(const Ogre::Degree& degrees) { latitude = degrees; }
  Ogre::Degree GetLongitude() const { return longitude; }
  void SetLongitude(const Ogre::Degree& degrees) { longitude = degrees; }

  // Registering a registered viewport throws Ogre::ItemIdentityException; unregistering one that is
  // not registered does nothing.
  void RegisterViewport(SViewPort* viewport);
  void UnregisterViewport(SViewPort* viewport);
  void UnregisterAllViewports();
  bool IsRegisteredViewport(SViewPort* viewport) const;
  bool IsRegisteredViewport(Ogre::Viewport* viewport) const;
  // In the order they were registered.
  ViewportList GetRegisteredViewports() const { return viewports; }
  void UnregisterCamera(Ogre::Camera* camera);
  void UpdateCamera(SViewPort* viewport);

  // A component attached its own listener to, or detached it from, the viewport's render target:
  // the environment's listener follows the component's.
  void _NotifyEnvironmentComponentRegisterRenderTarget(Ogre::Viewport* viewport);
  void _NotifyEnvironmentComponentUnRegisterRenderTarget(Ogre::Viewport* viewport);

  // Advances the clock by the frame's seconds, then updates the lights and the components.
  bool frameStarted(const Ogre::FrameEvent& event) override;

 private:
  ViewportList viewports;
  std::map<Ogre::RenderTarget*, int32_t> renderTargetCounts;
  SScene* scene;
  SWater* water = nullptr;
  SSky* sky = nullptr;
  SSun* sun = nullptr;
  SMoon* moon = nullptr;
  bool paused = false;
  bool enabled = false;
  bool skyWanted = false;
  bool waterWanted = false;
  SUniversalClock* clock = nullptr;
  Ogre::Degree latitude{45.0f};
  Ogre::Degree longitude{0.0f};
  float windSpeed = 1.0f;
  Ogre::Vector2 windDirection{1.0f, 0.0f};
  float humidity = 25.0f;
};

}  // namespace KQ7
