// The hinge (KQ7::SHingeContraint): turns about one pin, with limits, motors, a torque and a brake.
// The joint natives make and drive it; only a change of body rebuilds its kit joint.
#pragma once

#include <OgreMath.h>
#include <OgreVector.h>

#include "KQ7PhysicContraint.h"

namespace OgreNewt {
class Hinge;
}

namespace KQ7 {

class SHingeContraint : public SPhysicContraint {
 public:
  SHingeContraint() : SPhysicContraint(HINGE) {}
  SHingeContraint(SScene* scene, SBody* son, SBody* parent, const Ogre::Vector3& pivot, const Ogre::Vector3& pin,
                  bool useLimits);
  void SetParentBody(SBody* body) override;
  void SetSonBody(SBody* body) override;
  void UseLimits(bool state);
  void UseMotor(bool state);
  bool GetUseLimits() const { return useLimits; }
  bool GetUseMotor() const { return useMotor; }
  void SetLimits(Ogre::Radian min, Ogre::Radian max);
  float GetAngle() const;
  float GetAngularVelocity() const;
  Ogre::Vector3 GetForce() const;
  Ogre::Vector3 GetPin() const;
  void SetMotorOmega(Ogre::Radian omega, float strength);
  void SetMotorAngle(Ogre::Radian angle, float minFriction, float maxFriction);
  void SetTorque(float torque);
  void SetBrake(float brake);
  void UpdateJoint();

 private:
  OgreNewt::Hinge* hinge() const;

  Ogre::Vector3 pivot = Ogre::Vector3::ZERO;
  Ogre::Vector3 pin = Ogre::Vector3::UNIT_Y;
  bool useLimits = false;
  bool useMotor = false;
};

}  // namespace KQ7
