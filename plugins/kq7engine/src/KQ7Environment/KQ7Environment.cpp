// The environment's viewports and the sky lights' shadow clips (see KQ7Environment.h).
#include "KQ7Environment.h"

namespace KQ7 {

void SSkyLight::UpdateShadowFarClipDistance(const float& distance) {
  light->setShadowNearClipDistance(0.1f);
  light->setShadowFarClipDistance(distance);
}

void SEnvironment::RegisterViewport(SViewPort* viewport) {
  if (!viewports.insert(viewport).second) {
    OGRE_EXCEPT(Ogre::Exception::ERR_DUPLICATE_ITEM, "This viewport is already registered in the environment",
                "SEnvironment::RegisterViewport");
  }
}

}  // namespace KQ7
