// The hinge's operations on its kit joint and its rebuilds (see KQ7HingeContraint.h).
#include "KQ7HingeContraint.h"

#include <algorithm>

#include "OgreNewt.h"

namespace KQ7 {

// Builds the kit hinge at once through UpdateJoint; a null son leaves the object without one until
// SetSonBody gives it a body.
SHingeContraint::SHingeContraint(SScene* scene, SBody* son, SBody* parent, const Ogre::Vector3& pivot,
                                 const Ogre::Vector3& pin, bool useLimits)
    : SPhysicContraint(scene, son, parent, HINGE), pivot(pivot), pin(pin), useLimits(useLimits) {
  UpdateJoint();
}

OgreNewt::Hinge* SHingeContraint::hinge() const { return Kit<OgreNewt::Hinge>(); }

void SHingeContraint::SetParentBody(SBody* body) {
  parent = body;
  UpdateJoint();
}

// A null son drops the kit joint and builds none. RebuildKitJoint passes the son already held, so
// an early return for an unchanged body would break the rebuild.
void SHingeContraint::SetSonBody(SBody* body) {
  son = body;
  UpdateJoint();
}

void SHingeContraint::UseLimits(bool state) {
  // Kept even without a kit joint, since UpdateJoint applies the flag to the next one.
  useLimits = state;
  if (joint) hinge()->enableLimits(state);
}

void SHingeContraint::UseMotor(bool state) {
  useMotor = state;
  if (joint) hinge()->enableMotor(state);
}

void SHingeContraint::SetLimits(Ogre::Radian min, Ogre::Radian max) {
  if (!joint) return;
  const float high = max.valueRadians();
  // The lower limit is held at or below the upper one: min 2 and max 1 reach the kit as 1 and 1.
  // Neither is stored here, so a rebuild loses them.
  hinge()->setLimits(std::min(min.valueRadians(), high), high);
}

float SHingeContraint::GetAngle() const { return joint ? hinge()->getJointAngle() : 0.0f; }

float SHingeContraint::GetAngularVelocity() const { return joint ? hinge()->getJointAngularVelocity() : 0.0f; }

Ogre::Vector3 SHingeContraint::GetForce() const { return joint ? hinge()->getJointForce() : Ogre::Vector3::ZERO; }

Ogre::Vector3 SHingeContraint::GetPin() const { return joint ? hinge()->getJointPin() : Ogre::Vector3::ZERO; }

void SHingeContraint::SetMotorOmega(Ogre::Radian omega, float strength) {
  if (joint) hinge()->setDesiredOmega(omega.valueRadians(), strength);
}

void SHingeContraint::SetMotorAngle(Ogre::Radian angle, float minFriction, float maxFriction) {
  if (joint) hinge()->setDesiredAngle(angle.valueRadians(), minFriction, maxFriction);
}

void SHingeContraint::SetTorque(float torque) {
  if (joint) hinge()->setTorque(torque);
}

void SHingeContraint::SetBrake(float brake) {
  if (joint) hinge()->setBrake(brake);
}

void SHingeContraint::UpdateJoint() {
  // The old joint goes first, with its wait for a running update. The two flags are then put back,
  // while motor targets, torque and brake have to be set again.
  DropKitJoint();
  if (!son) return;
  auto* made = new OgreNewt::Hinge(SonKitBody(), ParentKitBody(), pivot, pin);
  joint.reset(made);
  made->enableLimits(useLimits);
  made->enableMotor(useMotor);
}

}  // namespace KQ7
