// The engine's raycast vehicle on node bodies and tyre nodes: a car's suspension, drive and rolling
// tyres against first-principles numbers, tyre nodes that go first, and a chassis that goes.
#include <cmath>

#include "KQ7Physics.h"
#include "KQ7Scene.h"
#include "physics_fixture.h"

namespace {

constexpr float kG = 9.81f;
constexpr float kMass = 100, kRadius = 0.3f, kTravel = 0.5f, kSpring = 10000, kDamper = 500;
// The chassis's centre when the tyres, 0.25 below it, just touch the floor.
constexpr float kTouching = 0.25f + kTravel + kRadius;

class PhysicsVehiclesTest : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    onVm([&] {
      world->SetPhysicWorldEnable(true);
      box("floor", Ogre::Vector3(0, -0.5f, 0), Ogre::Vector3(40, 1, 40));
      chassis = box("chassis", Ogre::Vector3(0, kTouching, 0), Ogre::Vector3(2, 0.5f, 1));
      chassis->SetMass(kMass);
      car = new KQ7::SVehicleContraint(scene, chassis);
      world->AddPhysicContraint(car);
      // Front tyres at +X steer, rear tyres drive.
      for (const float x : {0.8f, -0.8f})
        for (const float z : {0.5f, -0.5f}) {
          KQ7::SNode* node = scene->CreateNode("tyre" + std::to_string(tyres.size()));
          node->SetPosition(Ogre::Vector3(x, kTouching - 0.25f, z));
          car->AddTire(node, 10, kRadius, 0.2f, grip, kTravel, kSpring, kDamper, x > 0, x < 0);
          tyres.push_back(node);
        }
    });
  }
  float height() { return chassis->GetParentNode()->GetGlobalPosition().y; }

  // The tyres' friction.
  float grip = 1;
  KQ7::SBody* chassis = nullptr;
  KQ7::SVehicleContraint* car = nullptr;
  std::vector<KQ7::SNode*> tyres;
};

TEST_F(PhysicsVehiclesTest, ACarSettlesOnItsSpringsAndDrivenItAcceleratesOnRollingTyres) {
  onVm([&] {
    frames(120);
    const float compression = kMass * kG / (4 * kSpring);
    EXPECT_NEAR(kTouching - height(), compression, compression * 0.1f);
    EXPECT_FALSE(car->GetVehicleOnAir());
    car->SetDrivingTorque(Ogre::Radian(30));
    frames(120);
    // 30 N·m on two rear tyres of 0.3 m: 200 N on 100 kg, 4 m/s after 2 s.
    EXPECT_NEAR(car->GetSpeed(), 14.4f, 1.44f);
    const float speed = car->GetSpeed() / 3.6f;
    const Ogre::Vector3 centre = chassis->GetParentNode()->GetGlobalPosition();
    for (KQ7::SNode* tyre : tyres) {
      EXPECT_FALSE(car->GetTireOnAir(tyre));
      EXPECT_NEAR(car->GetTireAngularVelocity(tyre), speed / kRadius, 0.05f * speed / kRadius);
      // Its node stands at its wheel: one radius above the floor, under its corner of the chassis.
      EXPECT_NEAR(tyre->GetGlobalPosition().y, kRadius, 0.01f);
      EXPECT_NEAR(std::fabs(tyre->GetGlobalPosition().x - centre.x), 0.8f, 0.01f);
    }
    car->SetBrake(30);
    car->SetDrivingTorque(Ogre::Radian(0));
    frames(120);
    EXPECT_NEAR(car->GetSpeed(), 0, 0.05f);
  });
}

TEST_F(PhysicsVehiclesTest, ATyreNodeThatGoesLeavesThreeAndAGoneChassisAnswersTheDefaults) {
  onVm([&] {
    frames(30);
    scene->DeleteNode(tyres[1]);
    car->SetDrivingTorque(Ogre::Radian(30));
    frames(60);
    EXPECT_GT(car->GetSpeed(), 1);
    EXPECT_FALSE(car->GetTireOnAir(tyres[0]));
    KQ7::SNode* stranger = scene->CreateNode("stranger");
    EXPECT_TRUE(car->GetTireOnAir(stranger));
    EXPECT_EQ(car->GetTireAngularVelocity(stranger), 0);
    // A node of another scene, which would go without telling this scene's vehicles, is no tyre.
    KQ7::SScene* elsewhere = root().CreateScene("elsewhere");
    KQ7::SNode* foreign = elsewhere->CreateNode("foreign");
    car->AddTire(foreign, 1, kRadius, 0.1f, 1, kTravel, kSpring, kDamper, false, true);
    root().DeleteScene(elsewhere);
    frames(2);
    // A parent body is no vehicle's.
    car->SetParentBody(chassis);
    EXPECT_EQ(car->GetParentBody(), nullptr);
    chassis->GetParentNode()->DeleteBody();
    EXPECT_EQ(car->GetSonBody(), nullptr);
    EXPECT_EQ(car->GetSpeed(), 0);
    EXPECT_TRUE(car->GetVehicleOnAir());
    EXPECT_TRUE(car->GetTireOnAir(tyres[0]));
    EXPECT_EQ(car->GetTireAngularVelocity(tyres[0]), 0);
    car->AddTire(stranger, 1, kRadius, 0.1f, 1, kTravel, kSpring, kDamper, false, true);
    frames(2);
    EXPECT_EQ(world->GetPhysicContraintList().count(car), 1u);
    scene->DeleteNode(tyres[0]);
  });
}

// Tyres of friction -1, which the vehicle gives 0.01.
class PhysicsSlipperyVehiclesTest : public PhysicsVehiclesTest {
 protected:
  PhysicsSlipperyVehiclesTest() { grip = -1; }
};

TEST_F(PhysicsSlipperyVehiclesTest, TyresWithoutFrictionHoldLittleMoreThanAHundredthOfTheirLoad) {
  onVm([&] {
    frames(120);
    car->SetDrivingTorque(Ogre::Radian(30));
    frames(120);
    // Each rear tyre pushes with at most 0.01 of its 245 N: 0.05 m/s², 0.35 km/h after 2 s.
    EXPECT_GT(car->GetSpeed(), 0.1f);
    EXPECT_LT(car->GetSpeed(), 1.0f);
  });
}

}  // namespace
