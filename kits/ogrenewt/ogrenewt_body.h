// A rigid body of the kit world: a Bullet rigid body whose frame is its centre of mass, seen from
// outside in the body frame the node follows. The engine's node bodies own one each.
#pragma once

#include <OgreAny.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>
#include <btBulletDynamicsCommon.h>

#include <functional>
#include <memory>

#include "Newton.h"
#include "ogrenewt_collision.h"

namespace Ogre {
class Node;
}

namespace OgreNewt {
class Body;
class World;
class MaterialID;
}  // namespace OgreNewt

struct NewtonBody {
  OgreNewt::Body* kit;
};

namespace OgreNewt {

class Body {
 public:
  using ForceCallback = std::function<void(Body*, float timestep, int threadIndex)>;
  using NodeUpdateNotify = std::function<void(Body*)>;
  using TriggerCallback = std::function<void(Body* visitor)>;

  // A dynamic body of the collision, or a trigger volume (no contact response) when isTrigger.
  Body(const World* world, const CollisionPtr& collision, int type = 0, bool isTrigger = false);
  virtual ~Body();
  Body(const Body&) = delete;
  Body& operator=(const Body&) = delete;

  const World* getWorld() const { return world; }
  NewtonBody* getNewtonBody() const { return &handle; }
  Body* getNext() const;
  const CollisionPtr& getCollision() const { return collision; }
  bool isTrigger() const { return trigger; }

  void setUserData(const Ogre::Any& data) { userData = data; }
  const Ogre::Any& getUserData() const { return userData; }
  // A plain pointer to whoever owns the body, beside the user data: contact callbacks read it for
  // every touching pair of every step, where the checked cast of an Any costs a cache miss each.
  void setOwner(void* value) { owner = value; }
  void* getOwner() const { return owner; }
  void setType(int number) { typeNumber = number; }
  int getType() const { return typeNumber; }
  void setGravityEnabled(bool enabled) { gravity = enabled; }
  bool isGravityEnabled() const { return gravity; }

  void attachNode(Ogre::Node* node);
  Ogre::Node* getOgreNode() const { return node; }
  // The pose of the body frame; setting it wakes the body. The thread index is not used.
  void setPositionOrientation(const Ogre::Vector3& position, const Ogre::Quaternion& orientation, int threadIndex = -1);
  void setPositionOrientationFromNode(int threadIndex = -1);
  void updatePositionOrientation(const Ogre::Vector3& position, const Ogre::Quaternion& orientation,
                                 int threadIndex = -1);
  void getPositionOrientation(Ogre::Vector3& position, Ogre::Quaternion& orientation) const;
  // The pose to show after the steps of the current update.
  void getVisualPositionOrientation(Ogre::Vector3& position, Ogre::Quaternion& orientation) const;
  // The collision's volume centroid in body coordinates.
  Ogre::Vector3 calculateOffset() const;

  // The inertia derived from the collision's geometry about its centroid.
  void setMass(float mass);
  void setMassMatrix(float mass, const Ogre::Vector3& inertia);
  void getMassMatrix(float& mass, Ogre::Vector3& inertia) const;
  float getMass() const { return mass; }
  float getInvMass() const;

  void setVelocity(const Ogre::Vector3& velocity);
  Ogre::Vector3 getVelocity() const;
  void setOmega(const Ogre::Vector3& omega);
  Ogre::Vector3 getOmega() const;
  // The force given so far in this step, and the acceleration it gives the mass.
  Ogre::Vector3 getForce() const;
  Ogre::Vector3 getForceAcceleration() const;
  void setLinearDamping(float damping);
  float getLinearDamping() const { return linearDamping; }
  // Per axis of the body frame.
  void setAngularDamping(const Ogre::Vector3& damping);
  Ogre::Vector3 getAngularDamping() const { return angularDamping; }
  // The point the body turns about, in body coordinates.
  void setCenterOfMass(const Ogre::Vector3& centre);
  Ogre::Vector3 getCenterOfMass() const { return centreOfMass; }
  void setMaterialGroupID(const MaterialID* material);
  const MaterialID* getMaterialGroupID() const { return materialID; }
  int getMaterialGroup() const { return group; }
  void setMaterialGroup(int group);
  // A body out of the simulation neither moves nor collides.
  void enableSimulation(bool enabled);
  bool isSimulationEnabled() const { return simulated; }

  // Forces act for the step they are given in.
  void addForce(const Ogre::Vector3& force);
  void addTorque(const Ogre::Vector3& torque);
  void addLocalForce(const Ogre::Vector3& force, const Ogre::Vector3& point);
  void addGlobalForce(const Ogre::Vector3& force, const Ogre::Vector3& point);
  // The velocity change of a world point through the mass and inertia.
  void addImpulse(const Ogre::Vector3& pointDeltaVelocity, const Ogre::Vector3& point);

  // Places the collision at (orientation, offset) scaled by the magnitude of each component;
  // nothing when the scale equals the last one.
  void setScale(const Ogre::Vector3& scale, const Ogre::Quaternion& orientation, Ogre::Vector3& offset);
  const NewtonCollision* getNewtonCollision() const { return shapeInstance; }

  void setCustomForceAndTorqueCallback(ForceCallback callback) { forceCallback = std::move(callback); }
  void setNodeUpdateNotify(NodeUpdateNotify notify) { nodeNotify = std::move(notify); }
  void setTriggerInsideCallback(TriggerCallback callback) { triggerCallback = std::move(callback); }

  // Forces that take the body to a position or orientation, `gain` of the way in one step.
  void MoveToPosition(const Ogre::Vector3& target, const float& gain, float timestep);
  void RotateToOrientation(const Ogre::Quaternion& target, const float& gain, float timestep);

  // Sleep, freeze, auto-sleep and continuous collision, as the Newton calls see them.
  void setFrozen(bool frozen);
  bool isFrozen() const;
  void setAutoSleep(bool on);
  bool getAutoSleep() const { return autoSleep; }
  void setContinuousCollision(bool on);
  bool getContinuousCollision() const { return continuous; }
  void wake();

  // The kit's side of a step.
  btRigidBody* rigid() const { return body.get(); }
  void beginStep(btScalar timestep);
  void runForceCallback(btScalar timestep);
  void runTriggerCallback(Body* visitor);
  bool hasTriggerCallback() const { return static_cast<bool>(triggerCallback); }
  void notifyNode();
  btTransform bodyFrame() const;
  void setBodyFrame(const btTransform& frame);
  // The world goes first: the body stays, out of any simulation.
  void leaveWorld();

 private:
  bool isStatic() const;
  void rebuildShape();
  void applyMass();
  void reinsert();

  const World* world;
  CollisionPtr collision;
  mutable NewtonBody handle{this};
  bool trigger;
  int typeNumber;
  bool gravity = true;
  Ogre::Any userData;
  void* owner = nullptr;
  Ogre::Node* node = nullptr;
  // The collision as it stands until a scale is given, then the body's own scaled instance.
  const NewtonCollision* shapeInstance = nullptr;
  std::unique_ptr<NewtonCollision> ownInstance;
  std::unique_ptr<btCompoundShape> wrapper;
  std::unique_ptr<btRigidBody> body;
  Ogre::Vector3 centreOfMass = Ogre::Vector3::ZERO;
  float mass = 0;
  btVector3 inertia{0, 0, 0};
  float linearDamping = 0.1f;
  Ogre::Vector3 angularDamping{0.1f, 0.1f, 0.1f};
  // The factors of one step's angular damping, kept for the step length and damping they are of.
  btVector3 damping{1, 1, 1};
  btScalar dampedStep = 0;
  Ogre::Vector3 dampedBy = Ogre::Vector3::ZERO;
  const MaterialID* materialID = nullptr;
  int group = 0;
  bool simulated = true;
  bool autoSleep = true;
  bool continuous = false;
  bool inWorld = false;
  bool derivedInertia = false;
  bool scaled = false;
  Ogre::Vector3 givenScale = Ogre::Vector3::UNIT_SCALE;
  bool frozenStatic = false;
  ForceCallback forceCallback;
  NodeUpdateNotify nodeNotify;
  TriggerCallback triggerCallback;
};

}  // namespace OgreNewt
