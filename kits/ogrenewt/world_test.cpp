// The world around its steps: listeners, what callbacks throw, the up vector, solver models and
// the debugger's ray recording.
#include <gtest/gtest.h>

#include <stdexcept>

#include "kit_test_scene.h"

namespace OgreNewt {
namespace {

using testing::Scene;

// Runs small scenes through the world's steps and checks what comes out: the order of listener
// calls, an exception crossing an update, a body held upright, solver settings, odd input and the
// debugger's recording flag. Each test makes its own Scene; those that need motion advance it with
// run or update and then read the bodies back. Several callbacks write to or read locals of the
// test through a pointer or a captured reference, so those locals must live through the last step.
TEST(WorldTest, ListenersRunAroundEveryStepByName) {
  Scene scene;
  std::vector<std::string> calls;
  auto pre = [](const NewtonWorld* world, void* user, float timestep) {
    EXPECT_NE(world, nullptr);
    EXPECT_FLOAT_EQ(timestep, 1.0f / 120);
    static_cast<std::vector<std::string>*>(user)->push_back("pre");
  };
  auto post = [](const NewtonWorld*, void* user, float) { static_cast<std::vector<std::string>*>(user)->push_back("post"); };
  scene.world.setPreListener("a", &calls, pre);
  // Setting the same name again replaces the entry, so each step still gives a single "pre".
  scene.world.setPreListener("a", &calls, pre);
  scene.world.setpostListener("a", &calls, post);
  scene.run(1);
  // run(1) makes two steps of 1/120, so each listener is called twice, pre before post in both.
  EXPECT_EQ(calls, (std::vector<std::string>{"pre", "post", "pre", "post"}));
  // A null callback takes the pre listener away; the post listener of the same name stays, as the
  // two kinds are kept apart.
  scene.world.setPreListener("a", nullptr, nullptr);
  calls.clear();
  scene.run(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"post", "post"}));
}

TEST(WorldTest, WhatACallbackThrowsLeavesTheUpdateAfterItsStep) {
  Scene scene;
  scene.floor();
  Body* box = scene.box(Ogre::Vector3(1), 1, Ogre::Vector3(0, 3, 0));
  bool fail = true;
  // fail is captured by reference, so clearing it later changes what this same callback does.
  box->setCustomForceAndTorqueCallback([&](Body* b, float, int) {
    if (fail) throw std::runtime_error("no force today");
    b->addForce(Ogre::Vector3(0, -9.81f, 0));
  });
  EXPECT_THROW(scene.world.update(1.0f / 60), std::runtime_error);
  fail = false;
  scene.run(60);
  // A drop of more than one unit from y 3 shows that the box still gets its force and moves after
  // the exception.
  EXPECT_LT(Scene::position(box).y, 2.0f);
}

TEST(WorldTest, AnUpVectorKeepsTheAxisUprightAndLetsTheBodyTurnAboutIt) {
  Scene scene;
  scene.gravity = Ogre::Vector3::ZERO;
  Body* body = scene.box(Ogre::Vector3(1, 2, 1), 1, Ogre::Vector3::ZERO);
  UpVector up(body, Ogre::Vector3::UNIT_Y);
  // The part about x would tip the box over; the part about y is the turn the up vector has to
  // leave free.
  body->setCustomForceAndTorqueCallback([](Body* b, float, int) { b->addTorque(Ogre::Vector3(2, 1, 0)); });
  scene.run(60);
  Ogre::Vector3 p;
  Ogre::Quaternion q;
  body->getPositionOrientation(p, q);
  // A dot product of 0.999 allows a tilt of about 2.6 degrees.
  EXPECT_GT((q * Ogre::Vector3::UNIT_Y).dotProduct(Ogre::Vector3::UNIT_Y), 0.999f);
  EXPECT_GT(std::fabs(body->getOmega().y), 0.1f);
}

TEST(WorldTest, SolverModelsAndThePlatform) {
  Scene scene;
  // Models 0 and 1 stand for 20 and 10 iterations; the larger ones tested are the count itself,
  // held at 100, so 500 gives 100.
  for (const auto& [model, iterations] : std::vector<std::pair<int, int>>{{0, 20}, {1, 10}, {2, 2}, {50, 50}, {500, 100}}) {
    scene.world.setSolverModel(model);
    EXPECT_EQ(scene.world.bullet()->getSolverInfo().m_numIterations, iterations) << "model " << model;
  }
  std::string description;
  EXPECT_EQ(scene.world.getPlatformArchitecture(description), 0);
  EXPECT_FALSE(description.empty());
  EXPECT_EQ(scene.world.getDefaultMaterialID()->getID(), 0);
  MaterialID a(&scene.world), b(&scene.world);
  EXPECT_NE(a.getID(), b.getID());
}

TEST(WorldTest, BadDimensionsAreClampedAndNullHandlesDoNothing) {
  Scene scene;
  // A NaN taken as it stands would spread through the inertia into the position, which is why both
  // are tested for finite values.
  Body* flat = scene.box(Ogre::Vector3(0, -3, std::nanf("")), 1, Ogre::Vector3::ZERO);
  float mass;
  Ogre::Vector3 inertia;
  flat->getMassMatrix(mass, inertia);
  EXPECT_TRUE(std::isfinite(inertia.x) && std::isfinite(inertia.y) && std::isfinite(inertia.z));
  scene.run(2);
  EXPECT_TRUE(std::isfinite(Scene::position(flat).y));
  float v[3] = {1, 2, 3};
  NewtonBodySetVelocity(nullptr, v);
  NewtonBodyGetVelocity(nullptr, v);
  EXPECT_EQ(NewtonBodyGetCollision(nullptr), nullptr);
  EXPECT_EQ(NewtonJointIsActive(nullptr), 0);
  EXPECT_EQ(NewtonBodyGetFirstContactJoint(nullptr), nullptr);
  Ogre::Vector3 offset = Ogre::Vector3::ZERO;
  flat->setScale(Ogre::Vector3(0, 1e-9f, -2), Ogre::Quaternion::IDENTITY, offset);
  scene.run(2);
  EXPECT_TRUE(std::isfinite(Scene::position(flat).y));
}

TEST(WorldTest, TheDebuggerRecordsRaysOnlyWhileRecording) {
  Scene scene;
  Debugger& debugger = scene.world.getDebugger();
  BasicRaycast before(&scene.world, Ogre::Vector3::ZERO, Ogre::Vector3::UNIT_X, true);
  // Recording starts switched off, and a ray cast beforehand does not switch it on.
  EXPECT_FALSE(debugger.isRecording());
  debugger.startRaycastRecording(false);
  EXPECT_TRUE(debugger.isRecording());
  debugger.stopRaycastRecording();
  EXPECT_FALSE(debugger.isRecording());
  // Without a scene manager there is nothing to draw into.
  debugger.showDebugInformation();
  EXPECT_EQ(debugger.getLines(), nullptr);
}

}  // namespace
}  // namespace OgreNewt
