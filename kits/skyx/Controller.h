// What the sky kit reads at every update (SkyX::Controller): the directions toward the sun and the
// moon and the moon's phase; the engine's sky derives its astronomical model from it.
#pragma once

#include <OgreVector.h>

namespace SkyX {

class Controller {
 public:
  // With deleteBySkyX the SkyX object that is given the controller deletes it with itself.
  explicit Controller(const bool& deleteBySkyX) : deleteBySkyX(deleteBySkyX) {}
  virtual ~Controller() = default;

  virtual void update(const float& seconds) = 0;
  // Unit vectors from the observer toward the body.
  virtual Ogre::Vector3 getSunDirection() = 0;
  virtual Ogre::Vector3 getMoonDirection() = 0;
  // -1 new moon, 0 full moon, +1 new moon again.
  virtual float getMoonPhase() = 0;

  bool getDeleteBySkyX() const { return deleteBySkyX; }

 private:
  bool deleteBySkyX;
};

}  // namespace SkyX
