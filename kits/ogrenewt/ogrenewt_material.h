// Material groups, the pair of two groups with its contact callback, and the contact joint and
// contacts the callback reads during a step. The engine's physics materials own these.
#pragma once

#include <OgreVector.h>

#include "Newton.h"

class btPersistentManifold;

namespace OgreNewt {

class World;
class Body;
class ContactJoint;

class MaterialID {
 public:
  explicit MaterialID(const World* world);
  // The world's default group 0.
  MaterialID(const World* world, int id) : world(world), id(id) {}
  virtual ~MaterialID();
  MaterialID(const MaterialID&) = delete;
  MaterialID& operator=(const MaterialID&) = delete;
  int getID() const { return id; }
  const World* getWorld() const { return world; }

 private:
  const World* world;
  int id;
};

class ContactCallback {
 public:
  ContactCallback() = default;
  virtual ~ContactCallback() = default;
  // Asked at every step for each pair of bodies of the two groups whose boxes overlap: 0 lets them
  // pass through each other for that step.
  virtual int onAABBOverlap(Body* /*body0*/, Body* /*body1*/, int /*threadIndex*/) { return 1; }
  // Called after each step's collision detection for each touching pair of the two groups.
  virtual void contactsProcess(ContactJoint& /*joint*/, float /*timeStep*/, int /*threadIndex*/) {}
};

class MaterialPair {
 public:
  MaterialPair(const World* world, const MaterialID* mat1, const MaterialID* mat2);
  virtual ~MaterialPair();
  MaterialPair(const MaterialPair&) = delete;
  MaterialPair& operator=(const MaterialPair&) = delete;
  void setContactCallback(ContactCallback* callback);
  void setDefaultElasticity(float elasticity);
  void setDefaultFriction(float staticFriction, float kineticFriction);
  void setDefaultSoftness(float softness);
  void setDefaultSurfaceThickness(float thickness);
  void setDefaultCollidable(int state);

 private:
  const World* world;
  int id0, id1;
  ContactCallback* callback = nullptr;
};

}  // namespace OgreNewt

// One contact point of a contact joint, as the material calls read it.
struct NewtonMaterial {
  const btPersistentManifold* manifold = nullptr;
  int point = 0;
  float timestep = 0;
};

namespace OgreNewt {

// One point of a contact joint; false once the joint has no further point.
class Contact {
 public:
  Contact() = default;
  Contact(const btPersistentManifold* manifold, int point, float timestep);
  explicit operator bool() const { return material.manifold != nullptr; }
  Contact getNext() const;
  // The impulse of the last step's solver at the point, over the step: on body 0.
  void getForce(Ogre::Vector3& force) const;
  // Midway between the surfaces; the normal along which `body` is pushed.
  void getPositionAndNormal(Ogre::Vector3& position, Ogre::Vector3& normal, const Body* body) const;
  // Speed of approach along the normal before the step's solver.
  float getNormalSpeed() const;
  NewtonMaterial* getMaterial() const { return &material; }

 private:
  mutable NewtonMaterial material;
};

// The contacts of two touching bodies in one step.
class ContactJoint {
 public:
  ContactJoint(const btPersistentManifold* manifold, float timestep) : manifold(manifold), timestep(timestep) {}
  Body* getBody0() const;
  Body* getBody1() const;
  Contact getFirstContact() const;
  int getContactCount() const;
  NewtonJoint* getNewtonJoint() const;

 private:
  const btPersistentManifold* manifold;
  float timestep;
};

}  // namespace OgreNewt
