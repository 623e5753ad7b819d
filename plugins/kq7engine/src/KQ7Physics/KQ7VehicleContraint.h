// The raycast vehicle (KQ7::SVehicleContraint): the son body is the chassis, the tyres are scene
// nodes held inside the kit vehicle. The joint natives make and drive it; the physics world lets a
// going node's tyre go first.
#pragma once

#include <OgreMath.h>

#include "KQ7PhysicContraint.h"

namespace OgreNewt {
class Vehicle;
}

namespace KQ7 {

class SNode;

class SVehicleContraint : public SPhysicContraint {
 public:
  SVehicleContraint() : SPhysicContraint(VEHICLE) {}
  SVehicleContraint(SScene* scene, SBody* chassis);
  // A vehicle has no parent body.
  void SetParentBody(SBody*) override {}
  // Builds the kit vehicle again on the new chassis: every tyre is lost.
  void SetSonBody(SBody* body) override;
  void AddTire(SNode* node, float mass, float radius, float width, float friction, float suspensionLength,
               float spring, float damper, bool steer, bool drive);
  // The node's tyre goes before its OGRE node does.
  void RemoveTire(SNode* node);
  float GetSpeed() const;
  void SetSteerAngle(Ogre::Radian angle);
  // A torque carried in the angle type.
  void SetDrivingTorque(Ogre::Radian torque);
  void SetBrake(float brake);
  bool GetVehicleOnAir() const;
  bool GetTireOnAir(SNode* node) const;
  float GetTireAngularVelocity(SNode* node) const;
  void UpdateJoint();

 private:
  OgreNewt::Vehicle* vehicle() const;
};

}  // namespace KQ7
