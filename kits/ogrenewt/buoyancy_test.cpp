// Buoyancy: a box in a trigger fluid, pushed by the submerged volume's weight of fluid as the
// engine applies it, floats with the share of its volume its density says.
#include <gtest/gtest.h>

#include "kit_test_scene.h"

namespace OgreNewt {
namespace {

using testing::kG;
using testing::Scene;

// The depth of a 1 m box's bottom below the plane of a fluid of `density` after ten seconds.
float floatingDepth(float mass, float density, Ogre::Vector3* velocity) {
  Scene scene;
  Body* fluid = scene.add(std::make_shared<CollisionPrimitives::Box>(&scene.world, Ogre::Vector3(2, 1, 1), 0), 0,
                          Ogre::Vector3(0, -0.5f, 0), Ogre::Quaternion::IDENTITY, true);
  Body* box = scene.box(Ogre::Vector3(1), mass, Ogre::Vector3(0, 0.45f, 0));
  int visits = 0;
  fluid->setTriggerInsideCallback([&](Body* visitor) {
    visits++;
    EXPECT_EQ(visitor, box);
    const NewtonBody* body = visitor->getNewtonBody();
    float matrix[16], com[3], accel[3], alpha[3];
    NewtonBodyGetMatrix(body, matrix);
    NewtonBodyGetCentreOfMass(body, com);
    const Ogre::Vector3 origin = Scene::position(visitor) + Ogre::Vector3(com[0], com[1], com[2]);
    const float gravity[3] = {0, -kG, 0}, plane[4] = {0, 1, 0, 0};
    NewtonConvexCollisionCalculateBuoyancyAcceleration(NewtonBodyGetCollision(body), matrix, origin.ptr(), gravity,
                                                       plane, density, 0.99f, accel, alpha);
    visitor->setVelocity(visitor->getVelocity() * 0.99f);
    visitor->setOmega(visitor->getOmega() * 0.99f);
    NewtonBodyAddForce(body, accel);
    NewtonBodyAddTorque(body, alpha);
  });
  scene.run(600);
  EXPECT_GT(visits, 500);
  *velocity = box->getVelocity();
  return -(Scene::position(box).y - 0.5f);
}

TEST(BuoyancyTest, DensityDecidesHowDeepABoxFloats) {
  for (float mass : {1.0f, 5.0f}) {
    Ogre::Vector3 velocity;
    EXPECT_NEAR(floatingDepth(mass, 10 * mass, &velocity), 0.1f, 0.02f) << "mass " << mass;
    EXPECT_LT(velocity.length(), 0.01f);
  }
}

TEST(BuoyancyTest, OnlyTheSubmergedPartCountsAndItsCentrePlacesTheTorque) {
  Scene scene;
  auto box = std::make_shared<CollisionPrimitives::Box>(&scene.world, Ogre::Vector3(1, 2, 1), 0);
  float matrix[16];
  Converters::QuatPosToMatrix(Ogre::Quaternion::IDENTITY, Ogre::Vector3(0, 0.5f, 0), matrix);
  const float origin[3] = {0, 0.5f, 0}, gravity[3] = {0, -10, 0}, plane[4] = {0, 1, 0, 0};
  float accel[3], alpha[3];
  NewtonConvexCollisionCalculateBuoyancyAcceleration(box->getNewtonCollision(), matrix, origin, gravity, plane, 3, 0.9f,
                                                     accel, alpha);
  // Half a cubic metre below y = 0, its centre under the origin: no torque; a plane under the box
  // leaves nothing.
  EXPECT_NEAR(accel[1], 3 * 0.5f * 10, 1e-3f);
  EXPECT_NEAR(Ogre::Vector3(alpha[0], alpha[1], alpha[2]).length(), 0, 1e-4f);
  const float sideways[3] = {0.5f, 0.5f, 0};
  NewtonConvexCollisionCalculateBuoyancyAcceleration(box->getNewtonCollision(), matrix, sideways, gravity, plane, 3,
                                                     0.9f, accel, alpha);
  EXPECT_NEAR(alpha[2], -0.5f * 15, 1e-3f);
  const float below[4] = {0, 1, 0, 2};
  NewtonConvexCollisionCalculateBuoyancyAcceleration(box->getNewtonCollision(), matrix, origin, gravity, below, 3,
                                                     0.9f, accel, alpha);
  EXPECT_EQ(Ogre::Vector3(accel[0], accel[1], accel[2]), Ogre::Vector3::ZERO);
}

}  // namespace
}  // namespace OgreNewt
