// The environment components' flag, viewport list and clean-up (see KQ7EnvironmentComponent.h).
#include "KQ7EnvironmentComponent.h"

#include <algorithm>

#include "plugin_kernel.h"

namespace KQ7 {

SEnvironmentComponent::SEnvironmentComponent(SEnvironment* environment, const std::string& name)
    : SData(name), environment(environment) {}

SEnvironmentComponent::~SEnvironmentComponent() {
  // A throwing destructor would end the process: a missed clean-up is a programming error that is
  // reported, and the list is freed all the same.
  if (!cleanedUp) {
    const char* description =
        "Did you call \"Cleanup\" function in the SEnvironmentComponent inherited class destructor?";
    const char* source = "SEnvironmentComponent::~SEnvironmentComponent";
    if (Ogre::LogManager* logs = Ogre::LogManager::getSingletonPtr()) {
      logs->logMessage(std::string(source) + ": " + description, Ogre::LML_CRITICAL);
    }
    if (ww) ww->MMechostr(2, "%s: %s\n", source, description);
  }
  environment = nullptr;
}

void SEnvironmentComponent::UpdateCamera(SViewPort*) {}
void SEnvironmentComponent::UnregisterCameraImpl(Ogre::Camera*) {}

void SEnvironmentComponent::SetEnable(const bool& enable) {
  if (enabled == enable) return;
  enabled = enable;
  SetEnableImpl(enable);
}

void SEnvironmentComponent::RegisterViewport(SViewPort* viewport) {
  if (std::find(viewports.begin(), viewports.end(), viewport) != viewports.end()) {
    OGRE_EXCEPT(Ogre::Exception::ERR_DUPLICATE_ITEM, "The viewport already exist in the list of associated viewports!",
                "SEnvironmentComponent::RegisterViewport");
  }
  viewports.push_back(viewport);
  RegisterViewportImpl(viewport);
}

void SEnvironmentComponent::UnregisterViewport(SViewPort* viewport) {
  if (std::find(viewports.begin(), viewports.end(), viewport) == viewports.end()) {
    OGRE_EXCEPT(Ogre::Exception::ERR_DUPLICATE_ITEM, "Cannot find the viewport in the list of associated viewports!",
                "SEnvironmentComponent::UnregisterViewport");
  }
  UnregisterViewportImpl(viewport);
  // Looked up again: the hook may have changed the list.
  viewports.erase(std::remove(viewports.begin(), viewports.end(), viewport), viewports.end());
}

void SEnvironmentComponent::UnregisterCamera(Ogre::Camera* camera) { UnregisterCameraImpl(camera); }

void SEnvironmentComponent::Cleanup() {
  const ViewportList copy = viewports;
  for (SViewPort* viewport : copy) UnregisterViewport(viewport);
  cleanedUp = true;
}

}  // namespace KQ7
