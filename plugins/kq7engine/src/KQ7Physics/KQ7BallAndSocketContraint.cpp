// The point joint's variants (controlled before limited) and rebuilds (see KQ7BallAndSocketContraint.h).
#include "KQ7BallAndSocketContraint.h"

#include "OgreNewt.h"

namespace KQ7 {

// The cone and twist limits start at zero, so a joint made with useLimits has a zero range until
// SetLimits is called.
SBallAndSocketContraint::SBallAndSocketContraint(SScene* scene, SBody* son, SBody* parent, const Ogre::Vector3& pivot,
                                                 bool useLimits)
    : SPhysicContraint(scene, son, parent, BALLANDSOCKET), pivot(pivot), useLimits(useLimits) {
  UpdateJoint();
}

void SBallAndSocketContraint::SetParentBody(SBody* body) {
  parent = body;
  UpdateJoint();
}

void SBallAndSocketContraint::SetSonBody(SBody* body) {
  son = body;
  UpdateJoint();
}

void SBallAndSocketContraint::UseLimits(bool state) {
  // An unchanged state must not rebuild: the kit joint holds the drive values, so replacing it
  // would drop the angles and velocity already set.
  if (state == useLimits) return;
  useLimits = state;
  UpdateJoint();
}

void SBallAndSocketContraint::SetControlledState(bool state) {
  if (state == controlled) return;
  controlled = state;
  UpdateJoint();
}

// The angles are stored in radians whatever the current variant is, but reach the kit only when
// the live joint is the limited one. This test must match the choice made in UpdateJoint, because
// the cast names that exact kit class. Limits set while the joint is controlled wait in the fields
// until UpdateJoint next builds a limited joint.
void SBallAndSocketContraint::SetLimits(Ogre::Radian coneAngle, Ogre::Radian minimum, Ogre::Radian maximum) {
  cone = coneAngle.valueRadians();
  twistMin = minimum.valueRadians();
  twistMax = maximum.valueRadians();
  if (joint && !controlled && useLimits) Kit<OgreNewt::BallAndSocketLimits>()->setLimits(cone, twistMin, twistMax);
}

// Null both without a joint and for the free and limited variants, which makes the setters below
// do nothing and the getters return 0.
OgreNewt::ControlledBallAndSocket* SBallAndSocketContraint::controlledJoint() const {
  return joint && controlled ? Kit<OgreNewt::ControlledBallAndSocket>() : nullptr;
}

void SBallAndSocketContraint::SetAngularVelocity(float omega) {
  if (auto* kit = controlledJoint()) kit->SetAngularVelocity(omega);
}

void SBallAndSocketContraint::SetPitchAngle(float angle) {
  if (auto* kit = controlledJoint()) kit->SetPitchAngle(angle);
}

void SBallAndSocketContraint::SetYawAngle(float angle) {
  if (auto* kit = controlledJoint()) kit->SetYawAngle(angle);
}

void SBallAndSocketContraint::SetRollAngle(float angle) {
  if (auto* kit = controlledJoint()) kit->SetRollAngle(angle);
}

float SBallAndSocketContraint::GetAngularVelocity() const {
  return controlledJoint() ? controlledJoint()->GetAngularVelocity() : 0.0f;
}

float SBallAndSocketContraint::GetPitchAngle() const { return controlledJoint() ? controlledJoint()->GetPitchAngle() : 0.0f; }

float SBallAndSocketContraint::GetYawAngle() const { return controlledJoint() ? controlledJoint()->GetYawAngle() : 0.0f; }

float SBallAndSocketContraint::GetRollAngle() const { return controlledJoint() ? controlledJoint()->GetRollAngle() : 0.0f; }

// Every variant is a point joint of the kit and reports the same way.
Ogre::Vector3 SBallAndSocketContraint::GetAngle() const {
  return joint ? Kit<OgreNewt::PointJoint>()->getJointAngle() : Ogre::Vector3::ZERO;
}

Ogre::Vector3 SBallAndSocketContraint::GetOmega() const {
  return joint ? Kit<OgreNewt::PointJoint>()->getJointOmega() : Ogre::Vector3::ZERO;
}

Ogre::Vector3 SBallAndSocketContraint::GetForce() const {
  return joint ? Kit<OgreNewt::PointJoint>()->getJointForce() : Ogre::Vector3::ZERO;
}

// The old kit joint goes first, so two joints never hold the same pair of bodies. Without a son
// the wrapper stays without joint, and a later SetSonBody builds it.
void SBallAndSocketContraint::UpdateJoint() {
  DropKitJoint();
  if (!son) return;
  if (controlled) {
    joint.reset(new OgreNewt::ControlledBallAndSocket(SonKitBody(), ParentKitBody(), pivot));
  } else if (useLimits) {
    // The typed pointer is kept for setLimits, while joint takes ownership at once. A fresh kit
    // joint knows nothing of earlier limits, so they are handed over again here.
    auto* limited = new OgreNewt::BallAndSocketLimits(SonKitBody(), ParentKitBody(), pivot);
    joint.reset(limited);
    limited->setLimits(cone, twistMin, twistMax);
  } else {
    joint.reset(new OgreNewt::BallAndSocket(SonKitBody(), ParentKitBody(), pivot));
  }
}

}  // namespace KQ7
