// The kit's Bullet world and dispatcher: the dispatcher asks the material table and the contact
// callbacks whether two bodies collide at each step, the world hands the kit each step between its
// collision detection and its solver. Only world.cpp makes them.
#pragma once

#include <btBulletDynamicsCommon.h>

#include "ogrenewt_world.h"

namespace OgreNewt {
namespace detail {

class KitDispatcher : public btCollisionDispatcher {
 public:
  KitDispatcher(World* world, btCollisionConfiguration* configuration);
  World* kitWorld() const { return world; }

 private:
  static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);
  World* world;
};

class KitDynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  KitDynamicsWorld(World* world, btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                   btConstraintSolver* solver, btCollisionConfiguration* configuration)
      : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration), world(world) {}

 protected:
  void solveConstraints(btContactSolverInfo& info) override {
    world->beforeSolver(info.m_timeStep);
    btDiscreteDynamicsWorld::solveConstraints(info);
  }

 private:
  World* world;
};

// The kit body of a Bullet object (every object of a kit world is one).
inline Body* kitBody(const btCollisionObject* object) {
  return object ? static_cast<Body*>(object->getUserPointer()) : nullptr;
}

}  // namespace detail
}  // namespace OgreNewt
