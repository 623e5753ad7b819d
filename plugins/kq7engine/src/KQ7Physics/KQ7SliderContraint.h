// The slider (KQ7::SSliderContraint): slides along one pin, with limits, a spring, friction and a
// motor. The joint natives make and drive it; only a change of body rebuilds its kit joint.
#pragma once

#include <OgreVector.h>

#include "KQ7PhysicContraint.h"

namespace OgreNewt {
class Slider;
}

namespace KQ7 {

class SSliderContraint : public SPhysicContraint {
 public:
  SSliderContraint() : SPhysicContraint(SLIDER) {}
  SSliderContraint(SScene* scene, SBody* son, SBody* parent, const Ogre::Vector3& pivot, const Ogre::Vector3& pin,
                   bool useLimits, bool useSpring);
  void SetParentBody(SBody* body) override;
  void SetSonBody(SBody* body) override;
  void UseLimits(bool state);
  void UseMotor(bool state);
  void UseSpring(bool state);
  void SetLimits(float min, float max);
  void SetSpring(float spring, float damper);
  void SetFriction(float friction);
  void SetMotorVelocity(float velocity, float strength);
  float GetVelocity() const;
  float GetDistance() const;
  Ogre::Vector3 GetForce() const;
  void UpdateJoint();

 private:
  OgreNewt::Slider* slider() const;

  Ogre::Vector3 pivot = Ogre::Vector3::ZERO;
  Ogre::Vector3 pin = Ogre::Vector3::UNIT_Y;
  bool useLimits = false;
  bool useMotor = false;
  bool useSpring = false;
};

}  // namespace KQ7
