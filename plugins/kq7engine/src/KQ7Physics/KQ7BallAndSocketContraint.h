// The point joint (KQ7::SBallAndSocketContraint): free, limited by a cone and a twist range, or
// controlled. The joint natives make and drive it; its kit joint is built again whenever a body or
// the variant changes, the limits surviving.
#pragma once

#include <OgreMath.h>
#include <OgreVector.h>

#include "KQ7PhysicContraint.h"

namespace OgreNewt {
class ControlledBallAndSocket;
}

namespace KQ7 {

class SBallAndSocketContraint : public SPhysicContraint {
 public:
  SBallAndSocketContraint() : SPhysicContraint(BALLANDSOCKET) {}
  SBallAndSocketContraint(SScene* scene, SBody* son, SBody* parent, const Ogre::Vector3& pivot, bool useLimits);
  void SetParentBody(SBody* body) override;
  void SetSonBody(SBody* body) override;
  void UseLimits(bool state);
  void SetControlledState(bool state);
  bool GetUseLimits() const { return useLimits; }
  bool GetControlledState() const { return controlled; }
  void SetLimits(Ogre::Radian cone, Ogre::Radian twistMin, Ogre::Radian twistMax);
  // The drive of a controlled joint; nothing, and 0, otherwise. The kit joint keeps the values.
  void SetAngularVelocity(float omega);
  void SetPitchAngle(float angle);
  void SetYawAngle(float angle);
  void SetRollAngle(float angle);
  float GetAngularVelocity() const;
  float GetPitchAngle() const;
  float GetYawAngle() const;
  float GetRollAngle() const;
  Ogre::Vector3 GetAngle() const;
  Ogre::Vector3 GetOmega() const;
  Ogre::Vector3 GetForce() const;
  void UpdateJoint();

 private:
  OgreNewt::ControlledBallAndSocket* controlledJoint() const;

  Ogre::Vector3 pivot = Ogre::Vector3::ZERO;
  float cone = 0, twistMin = 0, twistMax = 0;
  bool controlled = false;
  bool useLimits = false;
};

}  // namespace KQ7
