// The kit's raycast vehicle against first-principles numbers: the suspension's static compression,
// acceleration from a driving torque, the tyres' rolling rate, the braking distance, the turning
// radius, the flight of a dropped car, and the tyres' nodes.
#include <gtest/gtest.h>

#include <OgreNode.h>

#include <cmath>
#include <memory>
#include <vector>

#include "kit_test_scene.h"

namespace OgreNewt {
namespace {

using testing::kFrame;
using testing::kG;
using testing::Scene;

// A node without a scene, enough for a tyre to move.
struct TyreNode : Ogre::Node {
  Ogre::Node* createChildImpl() override { return new TyreNode; }
  Ogre::Node* createChildImpl(const Ogre::String&) override { return new TyreNode; }
};

constexpr float kMass = 100, kRadius = 0.3f, kTravel = 0.5f, kSpring = 10000, kDamper = 500;
constexpr float kHalfBase = 0.8f, kHalfTrack = 0.5f;
// The chassis's centre when every tyre just touches the floor: the tyres hang 0.25 below it.
constexpr float kTouching = 0.25f + kTravel + kRadius;

// A 100 kg box chassis (2 × 0.5 × 1) on four tyres, front at +X; front tyres steer, rear drive.
struct Car {
  Scene scene;
  Body* chassis;
  std::vector<std::unique_ptr<TyreNode>> nodes;
  std::unique_ptr<Vehicle> vehicle;

  explicit Car(float height = kTouching) {
    scene.floor();
    chassis = scene.box(Ogre::Vector3(2, 0.5f, 1), kMass, Ogre::Vector3(0, height, 0));
    vehicle = std::make_unique<Vehicle>(chassis);
    for (const float x : {kHalfBase, -kHalfBase})
      for (const float z : {kHalfTrack, -kHalfTrack}) {
        nodes.push_back(std::make_unique<TyreNode>());
        nodes.back()->setPosition(x, height - 0.25f, z);
        vehicle->AddSingleSuspensionTire(nodes.back().get(), 10, kRadius, 0.2f, 1, kTravel, kSpring, kDamper, x > 0,
                                         x < 0);
      }
  }
  float height() const { return Scene::position(chassis).y; }
  float speed() const { return chassis->getVelocity().x; }
  Ogre::Node* rear() const { return nodes[2].get(); }
};

TEST(VehicleTest, SettlesWithEachSuspensionCompressedByItsShareOfTheWeight) {
  Car car;
  car.scene.run(240);
  const float compression = kMass * kG / (4 * kSpring);
  EXPECT_NEAR(kTouching - car.height(), compression, compression * 0.1f);
  EXPECT_FALSE(car.vehicle->getVehicleOnAir());
  // Each tyre's node stands at its wheel's centre, one radius above the floor, under its corner.
  for (const auto& node : car.nodes) {
    EXPECT_NEAR(node->getPosition().y, kRadius, 1e-3f);
    EXPECT_NEAR(std::fabs(node->getPosition().x), kHalfBase, 1e-3f);
    EXPECT_FALSE(car.vehicle->getTireOnAir(node.get()));
  }
  // A heavier chassis on the same springs sinks by its weight.
  car.chassis->setMass(2 * kMass);
  car.scene.run(240);
  EXPECT_NEAR(kTouching - car.height(), 2 * compression, compression * 0.2f);
}

TEST(VehicleTest, DrivingTorqueAcceleratesAndTheTyresRollAtSpeedOverRadius) {
  Car car;
  car.scene.run(120);
  car.vehicle->setDrivingTorque(Ogre::Radian(30));
  car.scene.run(120);
  // Two tyres pushing with 30 / 0.3 N each give 100 kg 2 m/s²: 4 m/s after 2 s.
  EXPECT_NEAR(car.vehicle->getSpeed(), 14.4f, 1.44f);
  EXPECT_NEAR(car.vehicle->getSpeed(), 3.6f * car.speed(), 0.01f);
  for (const auto& node : car.nodes)
    EXPECT_NEAR(car.vehicle->getTireAngularVelocity(node.get()), car.speed() / kRadius, 0.05f * car.speed() / kRadius);
  // The node's turn about the axle follows: a rolling tyre's mark moves on.
  const Ogre::Quaternion before = car.rear()->getOrientation();
  car.scene.run(1);
  EXPECT_FALSE(car.rear()->getOrientation().equals(before, Ogre::Radian(1e-3f)));
}

TEST(VehicleTest, BrakeStopsWithinTheDistanceOfItsDeceleration) {
  Car car;
  car.scene.run(120);
  car.chassis->setVelocity(Ogre::Vector3(4, 0, 0));
  const float start = Scene::position(car.chassis).x;
  car.vehicle->setBrake(30);
  int frames = 0;
  while (car.speed() > 0.01f && frames < 600) {
    car.scene.run(1);
    frames++;
  }
  // a = 4 b / (r m) = 4 m/s²: 4 m/s stops after v² / (2 a) = 2 m, in 1 s.
  EXPECT_NEAR(Scene::position(car.chassis).x - start, 2.0f, 0.2f);
  EXPECT_NEAR(frames * kFrame, 1.0f, 0.1f);
  car.scene.run(60);
  EXPECT_NEAR(car.speed(), 0, 0.01f);
}

TEST(VehicleTest, SteeringTurnsWithTheRadiusOfItsWheelbase) {
  Car car;
  car.scene.run(120);
  car.chassis->setVelocity(Ogre::Vector3(2, 0, 0));
  car.vehicle->setSteerAngle(Ogre::Radian(0.2f));
  car.scene.run(60);
  const float yawRate = car.chassis->getOmega().y;
  EXPECT_GT(yawRate, 0);
  const float radius = car.chassis->getVelocity().length() / yawRate;
  const float expected = 2 * kHalfBase / std::tan(0.2f);
  EXPECT_NEAR(radius, expected, expected * 0.2f);
}

TEST(VehicleTest, DroppedItIsOnAirUntilItLands) {
  Car car(kTouching + 1);
  int airborne = 0;
  for (int i = 0; i < 120 && car.vehicle->getVehicleOnAir(); i++) {
    for (const auto& node : car.nodes) ASSERT_TRUE(car.vehicle->getTireOnAir(node.get()));
    car.scene.run(1);
    airborne++;
  }
  // Falling 1 m takes √(2 / g) = 0.45 s.
  EXPECT_NEAR(airborne * kFrame, std::sqrt(2 / kG), 0.05f);
  EXPECT_FALSE(car.vehicle->getVehicleOnAir());
}

TEST(VehicleTest, TyresCountToSixteenAndGoWithTheirNodes) {
  Car car;
  TyreNode stranger;
  EXPECT_TRUE(car.vehicle->getTireOnAir(&stranger));
  EXPECT_EQ(car.vehicle->getTireAngularVelocity(&stranger), 0);
  std::vector<std::unique_ptr<TyreNode>> more;
  for (int i = 0; i < 13; i++) {
    more.push_back(std::make_unique<TyreNode>());
    car.vehicle->AddSingleSuspensionTire(more.back().get(), 1, kRadius, 0.1f, 1, kTravel, kSpring, kDamper, false,
                                         false);
  }
  EXPECT_EQ(car.vehicle->getTireCount(), Vehicle::MAX_TIRES);
  EXPECT_TRUE(car.vehicle->getTireOnAir(more.back().get()));
  for (auto& node : more) EXPECT_EQ(car.vehicle->removeTire(node.get()) , node != more.back());
  // A tyre whose node goes leaves the car on its other three, which it goes on driving.
  EXPECT_TRUE(car.vehicle->removeTire(car.nodes[1].get()));
  EXPECT_FALSE(car.vehicle->removeTire(car.nodes[1].get()));
  car.nodes[1].reset();
  EXPECT_EQ(car.vehicle->getTireCount(), 3);
  car.vehicle->setDrivingTorque(Ogre::Radian(30));
  car.scene.run(60);
  EXPECT_GT(car.vehicle->getSpeed(), 0);
  EXPECT_FALSE(car.vehicle->getTireOnAir(car.nodes[0].get()));
}

TEST(VehicleTest, AStaticChassisStandsStillOnItsTyres) {
  Car car;
  car.chassis->setMass(0);
  car.vehicle->setDrivingTorque(Ogre::Radian(30));
  car.scene.run(60);
  EXPECT_EQ(car.vehicle->getSpeed(), 0);
  EXPECT_FLOAT_EQ(car.height(), kTouching);
}

}  // namespace
}  // namespace OgreNewt
