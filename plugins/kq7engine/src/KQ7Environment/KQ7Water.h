// The water of an environment (KQ7::SWater): an environment component that draws nothing yet; the
// environment creates it with itself and hands it its viewports and frames.
#pragma once

#include "KQ7EnvironmentComponent.h"

namespace KQ7 {

class SWater : public SEnvironmentComponent {
 public:
  SWater(SEnvironment* environment, const std::string& name) : SEnvironmentComponent(environment, name) {}
  ~SWater() override { Cleanup(); }

  void Update(const float&) override {}
  // An OGRE viewport drawn with the water, or no longer (the stereo output's eye viewports); the
  // water that draws nothing yet has nothing to attach.
  void AddViewport(Ogre::Viewport*) {}
  void RemoveViewport(Ogre::Viewport*) {}

 protected:
  void SetEnableImpl(const bool&) override {}
  void RegisterViewportImpl(SViewPort*) override {}
  void UnregisterViewportImpl(SViewPort*) override {}
};

}  // namespace KQ7
