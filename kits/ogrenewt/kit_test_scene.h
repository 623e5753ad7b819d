// A small world for the kit's tests: rate 120, updates of 1/60 s, no damping, and gravity 9.81
// added by each body's force callback unless a case turns it off.
#pragma once

#include <memory>
#include <vector>

#include "OgreNewt.h"

namespace OgreNewt {
namespace testing {

// A Scene steps a small world whose bodies it owns. The shape helpers go through add, which poses
// a body and installs a force callback, and run then advances the world. The callback holds the
// Scene's address and reads its gravity field when it is called, so a case can change gravity
// after adding bodies, but the Scene has to stay where it is.
constexpr float kG = 9.81f;
constexpr float kFrame = 1.0f / 60.0f;

struct Scene {
  World world{120.0f, 10, "test"};
  // Declared after the world so that the bodies are destroyed first, while their world still
  // exists.
  std::vector<std::unique_ptr<Body>> bodies;
  Ogre::Vector3 gravity{0, -kG, 0};

  Scene() { world.setUpdateFPS(120.0f, 10); }

  Body* add(const CollisionPtr& collision, float mass, const Ogre::Vector3& position,
            const Ogre::Quaternion& orientation = Ogre::Quaternion::IDENTITY, bool isTrigger = false) {
    bodies.push_back(std::make_unique<Body>(&world, collision, 0, isTrigger));
    Body* body = bodies.back().get();
    body->setPositionOrientation(position, orientation);
    body->setLinearDamping(0);
    body->setAngularDamping(Ogre::Vector3::ZERO);
    // The turning point goes to the collision's centroid, the point about which setMass derives
    // the inertia.
    body->setCenterOfMass(body->calculateOffset());
    body->setMass(mass);
    body->setCustomForceAndTorqueCallback([this](Body* b, float, int) {
      if (b->isGravityEnabled()) b->addForce(gravity * b->getMass());
    });
    return body;
  }
  Body* box(const Ogre::Vector3& size, float mass, const Ogre::Vector3& position,
            const Ogre::Quaternion& orientation = Ogre::Quaternion::IDENTITY) {
    return add(std::make_shared<CollisionPrimitives::Box>(&world, size, 0), mass, position, orientation);
  }
  Body* ball(float radius, float mass, const Ogre::Vector3& position) {
    return add(std::make_shared<CollisionPrimitives::Ellipsoid>(&world, Ogre::Vector3(radius), 0), mass, position);
  }
  // A static floor whose top is y = 0.
  Body* floor(const Ogre::Quaternion& orientation = Ogre::Quaternion::IDENTITY) {
    // The centre is lowered along the turned y axis, so a tilted floor's top face still passes
    // through the origin.
    return box(Ogre::Vector3(40, 1, 40), 0, orientation * Ogre::Vector3(0, -0.5f, 0), orientation);
  }
  void run(int updates, float dt = kFrame) {
    for (int i = 0; i < updates; i++) world.update(dt);
  }
  static Ogre::Vector3 position(const Body* body) {
    Ogre::Vector3 p;
    Ogre::Quaternion q;
    body->getPositionOrientation(p, q);
    return p;
  }
};

}  // namespace testing
}  // namespace OgreNewt
