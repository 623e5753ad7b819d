// The kit's joints on Bullet's point, cone-twist, hinge and slider constraints (see ogrenewt_joint.h); the
// controlled point joint's drive, the hinge's motors, torque and brake and the slider's spring and
// motor act from the step hook.
#include <algorithm>
#include <cmath>

#include "ogrenewt_body.h"
#include "ogrenewt_joint.h"
#include "ogrenewt_world.h"

namespace OgreNewt {

namespace {

btVector3 bt(const Ogre::Vector3& v) { return btVector3(v.x, v.y, v.z); }
Ogre::Vector3 ogre(const btVector3& v) { return Ogre::Vector3(v.x(), v.y(), v.z()); }

// A frame, in the coordinates of `pose`, whose axis `column` (0 for X, 2 for Z) is the world
// direction `axis` and whose origin is the world point `pivot`.
btTransform axisFrame(const btTransform& pose, const btVector3& axis, const btVector3& pivot, int column) {
  const btVector3 a = pose.getBasis().transpose() * axis.normalized();
  btVector3 b, c;
  btPlaneSpace1(a, b, c);
  btMatrix3x3 basis;
  if (column == 0) {
    basis.setValue(a.x(), b.x(), c.x(), a.y(), b.y(), c.y(), a.z(), b.z(), c.z());
  } else {
    basis.setValue(b.x(), c.x(), a.x(), b.y(), c.y(), a.y(), b.z(), c.z(), a.z());
  }
  return btTransform(basis, pose.invXform(pivot));
}

// The inverse of a body's inertia about the axis through the pivot (0 for a body that cannot move).
float inverseInertia(const btRigidBody& body, const btVector3& pivot, const btVector3& pin) {
  if (body.getInvMass() <= 0) return 0;
  const btVector3 arm = body.getCenterOfMassPosition() - pivot;
  const btVector3 across = arm - pin * pin.dot(arm);
  const float own = pin.dot(body.getInvInertiaTensorWorld() * pin);
  if (own <= 0) return 0;
  return 1.0f / (1.0f / own + across.length2() / body.getInvMass());
}

// Turns a body about the axis through the pivot by the angular impulse, its centre moving with it.
void turn(btRigidBody& body, const btVector3& pivot, const btVector3& pin, float impulse) {
  const float inverse = inverseInertia(body, pivot, pin);
  if (inverse <= 0) return;
  const float omega = impulse * inverse;
  body.setAngularVelocity(body.getAngularVelocity() + pin * omega);
  body.setLinearVelocity(body.getLinearVelocity() + (pin * omega).cross(body.getCenterOfMassPosition() - pivot));
}

}  // namespace

Joint::Joint(const Body* child, const Body* parent)
    : world(child ? child->getWorld() : nullptr), child(child), parent(parent) {
  start = parentRigid().getOrientation().inverse() * sonRigid().getOrientation();
}

Joint::~Joint() {
  if (!listed) return;
  world->removeJoint(this);
  if (bullet) world->bullet()->removeConstraint(bullet.get());
}

void Joint::enlist() {
  world->addJoint(this);
  listed = true;
}

btRigidBody& Joint::sonRigid() const { return *child->rigid(); }

btRigidBody& Joint::parentRigid() const { return parent ? *parent->rigid() : btTypedConstraint::getFixedBody(); }

void Joint::attach(std::unique_ptr<btTypedConstraint> made) {
  bullet = std::move(made);
  bullet->setJointFeedback(&feedback);
  bullet->enableFeedback(true);
  applyErrorReduction(stiffness);
  world->bullet()->addConstraint(bullet.get(), collision == 0);
  enlist();
}

void Joint::applyErrorReduction(float erp) { bullet->setParam(BT_CONSTRAINT_ERP, erp, -1); }

void Joint::setCollisionState(int state) {
  collision = state ? 1 : 0;
  if (!bullet) return;
  // Bullet fixes the joined pair's collision when the constraint joins the world.
  world->bullet()->removeConstraint(bullet.get());
  world->bullet()->addConstraint(bullet.get(), collision == 0);
}

void Joint::setStiffness(float value) {
  stiffness = std::min(1.0f, std::max(0.0f, value));
  if (bullet) applyErrorReduction(stiffness);
}

Ogre::Vector3 Joint::reactionForce() const { return ogre(feedback.m_appliedForceBodyB); }

Ogre::Vector3 Joint::relativeTurn() const {
  const btQuaternion now = parentRigid().getOrientation().inverse() * sonRigid().getOrientation() * start.inverse();
  btScalar angle = now.getAngleShortestPath();
  if (angle < SIMD_EPSILON) return Ogre::Vector3::ZERO;
  const btVector3 axis = (now.getW() < 0 ? -now : now).getAxis();
  return ogre(quatRotate(parentRigid().getOrientation(), axis * angle));
}

Ogre::Vector3 Joint::relativeOmega() const {
  return ogre(sonRigid().getAngularVelocity() - parentRigid().getAngularVelocity());
}

void PointJoint::attachPoint(const Ogre::Vector3& pivot) {
  const btVector3 p = bt(pivot);
  attach(std::make_unique<btPoint2PointConstraint>(parentRigid(), sonRigid(),
                                                   parentRigid().getWorldTransform().invXform(p),
                                                   sonRigid().getWorldTransform().invXform(p)));
}

BallAndSocket::BallAndSocket(const Body* child, const Body* parent, const Ogre::Vector3& pivot)
    : PointJoint(child, parent) {
  attachPoint(pivot);
}

ControlledBallAndSocket::ControlledBallAndSocket(const Body* child, const Body* parent, const Ogre::Vector3& pivot)
    : PointJoint(child, parent) {
  attachPoint(pivot);
}

// The son's angular velocity is set to carry it toward the target within one step, no faster than
// the joint's speed.
void ControlledBallAndSocket::beforeStep(float timestep) {
  btRigidBody& son = sonRigid();
  btRigidBody& base = parentRigid();
  const btQuaternion turn = btQuaternion(btVector3(0, 1, 0), yaw) * btQuaternion(btVector3(1, 0, 0), pitch) *
                            btQuaternion(btVector3(0, 0, 1), roll);
  // In the parent's frame: where the son is to be and where it is.
  const btQuaternion target = turn * start;
  const btQuaternion now = base.getOrientation().inverse() * son.getOrientation();
  btQuaternion error = target * now.inverse();
  if (error.getW() < 0) error = -error;
  const btScalar angle = error.getAngle();
  btVector3 omega(0, 0, 0);
  if (angle > SIMD_EPSILON && speed > 0) omega = error.getAxis() * std::min<btScalar>(angle / timestep, speed);
  son.setAngularVelocity(base.getAngularVelocity() + quatRotate(base.getOrientation(), omega));
  son.activate();
}

BallAndSocketLimits::BallAndSocketLimits(const Body* child, const Body* parent, const Ogre::Vector3& pivot)
    : PointJoint(child, parent) {
  const btVector3 p = bt(pivot);
  btVector3 axis = sonRigid().getCenterOfMassPosition() - p;
  if (axis.length2() < SIMD_EPSILON) axis = btVector3(0, -1, 0);
  parentFrame = axisFrame(parentRigid().getWorldTransform(), axis, p, 0);
  auto made = std::make_unique<btConeTwistConstraint>(parentRigid(), sonRigid(), parentFrame,
                                                      axisFrame(sonRigid().getWorldTransform(), axis, p, 0));
  // A ball on a long arm turns far more readily than it swings: the solver needs more passes over
  // this constraint for the limit to hold the swing as well.
  made->setOverrideNumSolverIterations(100);
  cone = made.get();
  attach(std::move(made));
  setLimits(0, 0, 0);
}

void BallAndSocketLimits::applyErrorReduction(float erp) {
  for (int axis = 0; axis < 3; axis++) constraint()->setParam(BT_CONSTRAINT_ERP, erp, axis);
}

// Bullet's twist range is symmetric: the parent's frame turns to the middle of [min, max].
void BallAndSocketLimits::setLimits(float coneAngle, float twistMin, float twistMax) {
  const float middle = (twistMin + twistMax) / 2;
  const float span = std::max(0.0f, (twistMax - twistMin) / 2);
  btTransform frame = parentFrame;
  frame.setBasis(frame.getBasis() * btMatrix3x3(btQuaternion(btVector3(1, 0, 0), middle)));
  cone->setFrames(frame, cone->getBFrame());
  cone->setLimit(std::max(0.0f, coneAngle), std::max(0.0f, coneAngle), span, 0.8f, 1.0f);
}

Hinge::Hinge(const Body* child, const Body* parent, const Ogre::Vector3& pivot, const Ogre::Vector3& pin)
    : Joint(child, parent) {
  const btVector3 p = bt(pivot);
  const btVector3 axis = pin.isZeroLength() ? btVector3(0, 1, 0) : bt(pin);
  auto made = std::make_unique<btHingeConstraint>(parentRigid(), sonRigid(),
                                                  axisFrame(parentRigid().getWorldTransform(), axis, p, 2),
                                                  axisFrame(sonRigid().getWorldTransform(), axis, p, 2));
  hinge = made.get();
  attach(std::move(made));
  enableLimits(false);
}

void Hinge::enableLimits(bool state) {
  limitsOn = state;
  // A low bound above the high one leaves Bullet's hinge free.
  if (state) {
    hinge->setLimit(-high, -low);
  } else {
    hinge->setLimit(1, -1);
  }
}

void Hinge::setLimits(float min, float max) {
  low = std::min(min, max);
  high = max;
  if (limitsOn) hinge->setLimit(-high, -low);
}

void Hinge::setDesiredOmega(float omega, float fraction) {
  motor = Motor::Omega;
  target = omega;
  strength = fraction;
}

void Hinge::setDesiredAngle(float angle, float minFriction, float maxFriction) {
  motor = Motor::Angle;
  target = angle;
  lowTorque = minFriction;
  highTorque = maxFriction;
}

// Bullet measures its hinge's angle (and drives its motor) the other way round.
float Hinge::getJointAngle() const { return -hinge->getHingeAngle(); }

Ogre::Vector3 Hinge::getJointPin() const {
  return ogre(parentRigid().getWorldTransform().getBasis() * hinge->getAFrame().getBasis().getColumn(2));
}

float Hinge::getJointAngularVelocity() const { return relativeOmega().dotProduct(getJointPin()); }

void Hinge::beforeStep(float timestep) {
  const btVector3 pin = bt(getJointPin());
  btRigidBody& son = sonRigid();
  btRigidBody& base = parentRigid();
  if (torque != 0) {
    son.applyTorque(pin * torque);
    base.applyTorque(-pin * torque);
    son.activate();
    base.activate();
  }
  if (brake >= 0) {
    hinge->enableAngularMotor(true, 0, brake * timestep);
    son.activate();
    return;
  }
  if (!motorOn || motor == Motor::None) {
    hinge->enableMotor(false);
    return;
  }
  son.activate();
  hinge->enableMotor(false);
  const btVector3 pivot = base.getWorldTransform() * hinge->getAFrame().getOrigin();
  const float inverse = inverseInertia(son, pivot, pin) + inverseInertia(base, pivot, pin);
  if (inverse <= 0) return;
  if (motor == Motor::Angle) {
    // Half the angle left is asked of each step, within the torque the bounds allow.
    float goal = target;
    if (limitsOn) goal = std::min(high, std::max(low, goal));
    const float wanted = 0.5f * (goal - getJointAngle()) / timestep - getJointAngularVelocity();
    const float impulse = std::min(std::max(0.0f, highTorque) * timestep,
                                   std::max(std::min(0.0f, lowTorque) * timestep, wanted / inverse));
    turn(son, pivot, pin, impulse);
    turn(base, pivot, pin, -impulse);
    return;
  }
  if (strength <= 0) return;
  // The impulse about the pin that removes that fraction of the gap between the two bodies.
  const float gap = strength * (target - getJointAngularVelocity());
  turn(son, pivot, pin, gap / inverse);
  turn(base, pivot, pin, -gap / inverse);
}

Slider::Slider(const Body* child, const Body* parent, const Ogre::Vector3& pivot, const Ogre::Vector3& pin)
    : Joint(child, parent) {
  const btVector3 p = bt(pivot);
  const btVector3 axis = pin.isZeroLength() ? btVector3(0, 1, 0) : bt(pin);
  auto made = std::make_unique<btSliderConstraint>(parentRigid(), sonRigid(),
                                                   axisFrame(parentRigid().getWorldTransform(), axis, p, 0),
                                                   axisFrame(sonRigid().getWorldTransform(), axis, p, 0), true);
  slider = made.get();
  // A stop holds without a bounce; the turn about the pin stays locked.
  slider->setRestitutionLimLin(0);
  slider->setLowerAngLimit(0);
  slider->setUpperAngLimit(0);
  attach(std::move(made));
  enableLimits(false);
}

void Slider::enableLimits(bool state) {
  limitsOn = state;
  // A low bound above the high one leaves Bullet's slider free.
  slider->setLowerLinLimit(state ? low : 1);
  slider->setUpperLinLimit(state ? high : -1);
}

void Slider::setLimits(float min, float max) {
  low = std::min(min, max);
  high = max;
  if (limitsOn) enableLimits(true);
}

void Slider::setSpring(float k, float c) {
  spring = k;
  damper = c;
}

void Slider::setFriction(float friction) {
  slider->setPoweredLinMotor(friction > 0);
  slider->setTargetLinMotorVelocity(0);
  slider->setMaxLinMotorForce(std::max(0.0f, friction));
}

void Slider::setMotorVelocity(float target, float fraction) {
  velocity = target;
  strength = fraction;
}

Ogre::Vector3 Slider::pin() const {
  return ogre(parentRigid().getWorldTransform().getBasis() * slider->getFrameOffsetA().getBasis().getColumn(0));
}

float Slider::getDistance() const {
  const btVector3 pivotA = parentRigid().getWorldTransform() * slider->getFrameOffsetA().getOrigin();
  const btVector3 pivotB = sonRigid().getWorldTransform() * slider->getFrameOffsetB().getOrigin();
  return (pivotB - pivotA).dot(bt(pin()));
}

float Slider::getJointVelocity() const {
  return (sonRigid().getLinearVelocity() - parentRigid().getLinearVelocity()).dot(bt(pin()));
}

void Slider::beforeStep(float) {
  const btVector3 axis = bt(pin());
  btRigidBody& son = sonRigid();
  btRigidBody& base = parentRigid();
  if (springOn) {
    const btVector3 force = axis * (-spring * getDistance() - damper * getJointVelocity());
    son.applyCentralForce(force);
    base.applyCentralForce(-force);
    son.activate();
  }
  if (!motorOn || strength <= 0) return;
  const float inverse = son.getInvMass() + base.getInvMass();
  if (inverse <= 0) return;
  const btVector3 impulse = axis * (strength * (velocity - getJointVelocity()) / inverse);
  son.applyCentralImpulse(impulse);
  base.applyCentralImpulse(-impulse);
  son.activate();
}

}  // namespace OgreNewt
