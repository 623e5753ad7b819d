// The physics benchmarks' scene, N one-metre boxes of 1 kg dropped in a grid onto a static floor,
// and its peer: a plain Bullet program that writes each body's pose into a plain OGRE scene node
// and brings it up to date every update. Used by physics_engine_bench and physics_script_bench.
#pragma once

#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace plain_bullet {

constexpr float kRate = 120.0f;
constexpr float kFrame = 1.0f / 60.0f;

inline Ogre::Vector3 gridPlace(int i, int n) {
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
  return Ogre::Vector3(1.5f * (i % side - side / 2), 2.0f, 1.5f * (i / side - side / 2));
}

inline float floorSize(int n) { return 1.5f * std::ceil(std::sqrt(static_cast<float>(n))) + 10; }

// Milliseconds per update of plain Bullet with the poses written into plain OGRE scene nodes.
inline double bulletRun(Ogre::Root* root, int n, int updates) {
  Ogre::SceneManager* manager = root->createSceneManager();
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher(&configuration);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
  world.setGravity(btVector3(0, -9.81f, 0));
  btBoxShape floorShape(btVector3(floorSize(n) / 2, 0.5f, floorSize(n) / 2));
  btRigidBody floor(0, nullptr, &floorShape);
  floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
  world.addRigidBody(&floor);
  btBoxShape boxShape(btVector3(0.5f, 0.5f, 0.5f));
  btVector3 inertia;
  boxShape.calculateLocalInertia(1, inertia);
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<Ogre::SceneNode*> nodes;
  for (int i = 0; i < n; i++) {
    bodies.push_back(std::make_unique<btRigidBody>(1, nullptr, &boxShape, inertia));
    const Ogre::Vector3 p = gridPlace(i, n);
    bodies.back()->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
    world.addRigidBody(bodies.back().get());
    nodes.push_back(manager->getRootSceneNode()->createChildSceneNode(p));
  }
  float sink = 0;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < updates; i++) {
    world.stepSimulation(kFrame, 2, 1 / kRate);
    for (int b = 0; b < n; b++) {
      const btTransform& pose = bodies[b]->getWorldTransform();
      const btQuaternion q = pose.getRotation();
      nodes[b]->setPosition(pose.getOrigin().x(), pose.getOrigin().y(), pose.getOrigin().z());
      nodes[b]->setOrientation(q.w(), q.x(), q.y(), q.z());
      sink += nodes[b]->_getDerivedPosition().y;
    }
  }
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / updates;
  for (auto& body : bodies) world.removeRigidBody(body.get());
  world.removeRigidBody(&floor);
  root->destroySceneManager(manager);
  return sink == -1.0f ? -1 : ms;
}

inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace plain_bullet
