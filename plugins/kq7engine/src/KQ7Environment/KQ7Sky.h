// The sky of an environment (KQ7::SSky): an environment component that draws nothing yet; the
// environment creates it with itself and hands it its viewports and frames.
#pragma once

#include "KQ7EnvironmentComponent.h"

namespace KQ7 {

class SSky : public SEnvironmentComponent {
 public:
  SSky(SEnvironment* environment, const std::string& name) : SEnvironmentComponent(environment, name) {}
  ~SSky() override { Cleanup(); }

  void Update(const float&) override {}

 protected:
  void SetEnableImpl(const bool&) override {}
  void RegisterViewportImpl(SViewPort*) override {}
  void UnregisterViewportImpl(SViewPort*) override {}
};

}  // namespace KQ7
