// The kit's joints between two bodies (or a body and the world) on Bullet's constraints: the point
// joint free, limited by a cone and a twist range or turned to given angles, the slider, and the
// hinge with its limits, motors, torque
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
  // Run by the world after the steps of an update, once the bodies' nodes have moved.
  virtual void afterUpdate() {}

 protected:
  Joint(const Body* child, const Body* parent);
  // Takes the constraint and puts it in the world (the parent's side is Bullet's body A).
  void attach(std::unique_ptr<btTypedConstraint> made);
  // Has the world run the step hooks of a joint that is no Bullet constraint.
  void enlist();
  const World* kitWorld() const { return world; }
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

 protected:
  // The son's orientation in the parent's frame at creation.
  btQuaternion start;

 private:
  int collision = 0;
  float stiffness = 0.9f;
  bool listed = false;
};

// What the three point joints report: the son's turn since creation as a rotation vector, its
// angular velocity relative to the parent, and the force at the pivot.
class PointJoint : public Joint {
 public:
  Ogre::Vector3 getJointAngle() const { return relativeTurn(); }
  Ogre::Vector3 getJointOmega() const { return relativeOmega(); }
  Ogre::Vector3 getJointForce() const { return reactionForce(); }

 protected:
  using Joint::Joint;
  void attachPoint(const Ogre::Vector3& pivot);
};

class BallAndSocket : public PointJoint {
 public:
  BallAndSocket(const Body* child, const Body* parent, const Ogre::Vector3& pivot);
};

// The cone's axis runs from the pivot to the son's centre of mass at creation (-Y when they meet);
// the twist turns about that axis.
class BallAndSocketLimits : public PointJoint {
 public:
  BallAndSocketLimits(const Body* child, const Body* parent, const Ogre::Vector3& pivot);
  void setLimits(float cone, float twistMin, float twistMax);

 protected:
  void applyErrorReduction(float erp) override;

 private:
  btTransform parentFrame;
  btConeTwistConstraint* cone = nullptr;
};

// Turns the son toward pitch, yaw and roll (turns about X, Y and Z of the parent's frame, the
// world's without parent, from where the son stood at creation) at most at the angular velocity, 1 rad/s until set.
class ControlledBallAndSocket : public PointJoint {
 public:
  ControlledBallAndSocket(const Body* child, const Body* parent, const Ogre::Vector3& pivot);
  void SetAngularVelocity(float omega) { speed = omega; }
  void SetPitchAngle(float angle) { pitch = angle; }
  void SetYawAngle(float angle) { yaw = angle; }
  void SetRollAngle(float angle) { roll = angle; }
  float GetAngularVelocity() const { return speed; }
  float GetPitchAngle() const { return pitch; }
  float GetYawAngle() const { return yaw; }
  float GetRollAngle() const { return roll; }
  void beforeStep(float timestep) override;

 private:
  float speed = 1, pitch = 0, yaw = 0, roll = 0;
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

// Slides the son along the pin, its turn locked; the distance is the son's displacement along the
// pin since creation.
class Slider : public Joint {
 public:
  Slider(const Body* child, const Body* parent, const Ogre::Vector3& pivot, const Ogre::Vector3& pin);
  void enableLimits(bool state);
  void enableSpring(bool state) { springOn = state; }
  void enableMotor(bool state) { motorOn = state; }
  void setLimits(float min, float max);
  // While the spring is on: -spring x - damper v along the pin, every step.
  void setSpring(float spring, float damper);
  // Resists sliding with a force of at most friction.
  void setFriction(float friction);
  // As the hinge's omega motor, along the pin.
  void setMotorVelocity(float velocity, float strength);
  float getJointVelocity() const;
  float getDistance() const;
  Ogre::Vector3 getJointForce() const { return reactionForce(); }
  void beforeStep(float timestep) override;

 private:
  Ogre::Vector3 pin() const;
  btSliderConstraint* slider = nullptr;
  bool limitsOn = false, springOn = false, motorOn = false;
  float low = 0, high = 0;
  float spring = 0, damper = 0;
  float velocity = 0, strength = 0;
};

}  // namespace OgreNewt
