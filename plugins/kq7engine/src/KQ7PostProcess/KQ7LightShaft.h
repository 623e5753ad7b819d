// What a light asks of its volumetric shaft (KQ7::SLightShaft): the light node makes, feeds and
// deletes it. The drawing shafts come with the post-processing subsystem, which installs their
// factory; until one is installed no shaft is made and a light only keeps its volumetric flag.
#pragma once

#include <functional>

#include "KQ7Prerequisites.h"

namespace KQ7 {

class SNode;

class SLightShaft {
 public:
  // Makes the shaft of a light node: (node, minimum step, near clip, far clip, field of view).
  using Factory = std::function<SLightShaft*(SNode*, float, float, float, Ogre::Radian)>;

  virtual ~SLightShaft() = default;
  virtual void SetLightFov(Ogre::Radian fov) = 0;
  virtual void SetLightClipping(float nearDistance, float farDistance) = 0;
  virtual void SetColor(const Ogre::ColourValue& colour) = 0;
  virtual void SetAttenuation(float range, float constant, float linear, float quadratic) = 0;

  // The factory the lights use from now on; an empty one makes no shaft.
  static void SetFactory(Factory factory) { factoryFunction() = std::move(factory); }
  // A new shaft, or null while no factory is installed.
  static SLightShaft* Create(SNode* node, float minimumStep, float nearClip, float farClip, Ogre::Radian fov) {
    Factory& factory = factoryFunction();
    return factory ? factory(node, minimumStep, nearClip, farClip, fov) : nullptr;
  }

 private:
  static Factory& factoryFunction() {
    static Factory factory;
    return factory;
  }
};

}  // namespace KQ7
