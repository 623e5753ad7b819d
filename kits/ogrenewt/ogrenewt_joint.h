// The kit's joints between two bodies (or a body and the world) on Bullet's constraints: the point
// joint free or limited by a cone and a twist range, and the hinge with its limits, motors, torque
// and brake. The engine's joint wrappers own one each.
#pragma once

#include <OgreVector.h>

#include <btBulletDynamicsCommon.h>

#include <memory>

namespace OgreNewt {

class Body;
class World;

// Pivots and pins are world coordinates at creation; the son (child) moves, the parent may be null
// for the world. Forces are what the joint applies to the son, in newtons, world frame.
class Joint {
 public:
  virtual ~Joint();
  Joint(const Joint&) = delete;
  Joint& operator=(const Joint&) = delete;

  // 1: the two joined bodies collide with each other; 0 (the default): they do not.
  void setCollisionState(int state);
  int getCollisionState() const { return collision; }
  // In [0, 1], scales the constraint's error reduction; 0.9 by default.
  void setStiffness(float stiffness);
  float getStiffness() const { return stiffness; }
  const Body* getBody0() const { return child; }
  const Body* getBody1() const { return parent; }
  // Run by the world at the start of each of its steps, before its solver.
  virtual void beforeStep(float) {}

 protected:
  Joint(const Body* child, const Body* parent);
  // Takes the constraint and puts it in the world (the parent's side is Bullet's body A).
  void attach(std::unique_ptr<btTypedConstraint> made);
  btTypedConstraint* constraint() const { return bullet.get(); }
  btRigidBody& sonRigid() const;
  btRigidBody& parentRigid() const;
  Ogre::Vector3 reactionForce() const;
  // Relative turn of the son since creation, as a rotation vector; relative angular velocity.
  Ogre::Vector3 relativeTurn() const;
  Ogre::Vector3 relativeOmega() const;
  virtual void applyErrorReduction(float erp);

 private:
  const World* world;
  const Body* child;
  const Body* parent;
  std::unique_ptr<btTypedConstraint> bullet;
  btJointFeedback feedback;
  btQuaternion start;
  int collision = 0;
  float stiffness = 0.9f;
};

class BallAndSocket : public Joint {
 public:
  BallAndSocket(const Body* child, const Body* parent, const Ogre::Vector3& pivot);
  Ogre::Vector3 getJointAngle() const { return relativeTurn(); }
  Ogre::Vector3 getJointOmega() const { return relativeOmega(); }
  Ogre::Vector3 getJointForce() const { return reactionForce(); }
};

// The cone's axis runs from the pivot to the son's centre of mass at creation (-Y when they meet);
// the twist turns about that axis.
class BallAndSocketLimits : public Joint {
 public:
  BallAndSocketLimits(const Body* child, const Body* parent, const Ogre::Vector3& pivot);
  void setLimits(float cone, float twistMin, float twistMax);
  Ogre::Vector3 getJointAngle() const { return relativeTurn(); }
  Ogre::Vector3 getJointOmega() const { return relativeOmega(); }
  Ogre::Vector3 getJointForce() const { return reactionForce(); }

 protected:
  void applyErrorReduction(float erp) override;

 private:
  btTransform parentFrame;
  btConeTwistConstraint* cone = nullptr;
};

class Hinge : public Joint {
 public:
  Hinge(const Body* child, const Body* parent, const Ogre::Vector3& pivot, const Ogre::Vector3& pin);
  void enableLimits(bool state);
  void enableMotor(bool state) { motorOn = state; }
  void setLimits(float min, float max);
  // Removes the fraction strength of the gap between omega and the relative angular velocity at
  // each step; strength 0 or less drives nothing.
  void setDesiredOmega(float omega, float strength);
  // Drives toward the angle with a torque between minFriction (negative) and maxFriction.
  void setDesiredAngle(float angle, float minFriction, float maxFriction);
  // About the pin, to the son, and the opposite to the parent, every step.
  void setTorque(float torque) { this->torque = torque; }
  // Holds the hinge with a friction torque of at most brake; -1 lets it go.
  void setBrake(float brake) { this->brake = brake; }
  // Signed by the right-hand rule about the pin, 0 at creation.
  float getJointAngle() const;
  float getJointAngularVelocity() const;
  Ogre::Vector3 getJointForce() const { return reactionForce(); }
  Ogre::Vector3 getJointPin() const;
  void beforeStep(float timestep) override;

 private:
  enum class Motor { None, Omega, Angle };
  btHingeConstraint* hinge = nullptr;
  bool limitsOn = false;
  bool motorOn = false;
  float low = 0, high = 0;
  Motor motor = Motor::None;
  float target = 0, strength = 0, lowTorque = 0, highTorque = 0;
  float torque = 0;
  float brake = -1;
};

}  // namespace OgreNewt
