// The base of an environment's sky and water (KQ7::SEnvironmentComponent): the owning environment,
// an enable flag and the viewports the component draws into, turned into calls of the subclass's
// hooks. The environment constructs its components and hands them its viewports.
#pragma once

#include "KQ7Prerequisites.h"

#include <string>
#include <vector>

#include "KQ7DataZelm.h"

namespace KQ7 {

class SEnvironment;
class SViewPort;

class SEnvironmentComponent : public SData {
 public:
  // Viewports in the order they were registered.
  using ViewportList = std::vector<SViewPort*>;

  SEnvironmentComponent(SEnvironment* environment, const std::string& name);
  // A subclass's destructor calls Cleanup() first, while its own hooks still exist.
  ~SEnvironmentComponent() override;

  virtual void Update(const float& elapsedSeconds) = 0;
  // The viewport's camera changed.
  virtual void UpdateCamera(SViewPort* viewport);

  SEnvironment* GetEnvironment() const { return environment; }
  bool GetEnable() const { return enabled; }
  void SetEnable(const bool& enable);
  // Registering a registered viewport, or unregistering one not registered, throws
  // Ogre::ItemIdentityException and changes nothing.
  void RegisterViewport(SViewPort* viewport);
  void UnregisterViewport(SViewPort* viewport);
  ViewportList GetRegisteredViewports() const { return viewports; }
  void UnregisterCamera(Ogre::Camera* camera);
  // Gives every registered viewport back through the subclass's hook.
  void Cleanup();

 protected:
  virtual void SetEnableImpl(const bool& enable) = 0;
  virtual void RegisterViewportImpl(SViewPort* viewport) = 0;
  virtual void UnregisterViewportImpl(SViewPort* viewport) = 0;
  // A camera is about to disappear.
  virtual void UnregisterCameraImpl(Ogre::Camera* camera);

 private:
  SEnvironment* environment;
  bool cleanedUp = false;
  bool enabled = false;
  ViewportList viewports;
};

}  // namespace KQ7
