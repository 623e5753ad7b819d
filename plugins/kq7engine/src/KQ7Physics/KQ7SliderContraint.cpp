// The slider's operations on its kit joint and its rebuilds (see KQ7SliderContraint.h).
#include "KQ7SliderContraint.h"

#include <algorithm>

#include "OgreNewt.h"

namespace KQ7 {

// Keeps the pivot, the pin and three on/off flags, and passes every other setting straight to the
// kit joint. Construction and either change of body end in UpdateJoint, which replaces the joint
// and sets the flags on it again. Limit values, spring strength, friction and motor velocity are
// not kept here, so they must be given again after a rebuild. Without a joint the flag setters
// still record their state, the other setters do nothing and the getters give zero.
SSliderContraint::SSliderContraint(SScene* scene, SBody* son, SBody* parent, const Ogre::Vector3& pivot,
                                   const Ogre::Vector3& pin, bool useLimits, bool useSpring)
    : SPhysicContraint(scene, son, parent, SLIDER), pivot(pivot), pin(pin), useLimits(useLimits), useSpring(useSpring) {
  UpdateJoint();
}

OgreNewt::Slider* SSliderContraint::slider() const { return Kit<OgreNewt::Slider>(); }

void SSliderContraint::SetParentBody(SBody* body) {
  parent = body;
  UpdateJoint();
}

void SSliderContraint::SetSonBody(SBody* body) {
  son = body;
  UpdateJoint();
}

void SSliderContraint::UseLimits(bool state) {
  useLimits = state;
  if (joint) slider()->enableLimits(state);
}

void SSliderContraint::UseMotor(bool state) {
  useMotor = state;
  if (joint) slider()->enableMotor(state);
}

void SSliderContraint::UseSpring(bool state) {
  useSpring = state;
  if (joint) slider()->enableSpring(state);
}

void SSliderContraint::SetLimits(float min, float max) {
  // The lower limit is held at or below the upper one: SetLimits(5, 2) reaches the kit as (2, 2),
  // not swapped to (2, 5).
  if (joint) slider()->setLimits(std::min(min, max), max);
}

void SSliderContraint::SetSpring(float spring, float damper) {
  if (joint) slider()->setSpring(spring, damper);
}

void SSliderContraint::SetFriction(float friction) {
  if (joint) slider()->setFriction(friction);
}

void SSliderContraint::SetMotorVelocity(float velocity, float strength) {
  if (joint) slider()->setMotorVelocity(velocity, strength);
}

float SSliderContraint::GetVelocity() const { return joint ? slider()->getJointVelocity() : 0.0f; }

float SSliderContraint::GetDistance() const { return joint ? slider()->getDistance() : 0.0f; }

Ogre::Vector3 SSliderContraint::GetForce() const { return joint ? slider()->getJointForce() : Ogre::Vector3::ZERO; }

void SSliderContraint::UpdateJoint() {
  // The old joint goes before the son is checked, so a null son leaves no joint at all.
  DropKitJoint();
  if (!son) return;
  auto* made = new OgreNewt::Slider(SonKitBody(), ParentKitBody(), pivot, pin);
  joint.reset(made);
  made->enableLimits(useLimits);
  made->enableSpring(useSpring);
  made->enableMotor(useMotor);
}

}  // namespace KQ7
