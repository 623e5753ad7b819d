// The engine's joints between node bodies: a hinged pendulum's period, limits stored before they
// are used, drive values that do not outlive their variant, and joints whose bodies go or are built
// again.
#include <cmath>

#include "KQ7Physics.h"
#include "KQ7Scene.h"
#include "physics_fixture.h"

namespace {

// Both the expected period and the launch speeds below are computed from this, so it has to equal
// the gravity the world applies.
constexpr float kG = 9.81f;
// Turns frame counts into seconds. It has to match the fixture's clock of 16667 microseconds, or
// the measured period is off by their ratio.
constexpr float kFrame = 1.0f / 60.0f;

class PhysicsJointsTest : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    // The world exists once the base SetUp has run, so enabling it comes second.
    onVm([&] { world->SetPhysicWorldEnable(true); });
  }
  // A dynamic box of 1 kg and 0.1 m hanging at the origin, 1 m below the point (0, 1, 0).
  KQ7::SBody* bob(const std::string& name = "bob") {
    KQ7::SBody* body = box(name, Ogre::Vector3::ZERO, Ogre::Vector3(0.1f, 0.1f, 0.1f));
    body->SetMass(1);
    return body;
  }
  Ogre::Vector3 position(KQ7::SBody* body) { return body->GetParentNode()->GetGlobalPosition(); }
  // The widest angle from -Y of the arm from (0, 1, 0) to the body over the frames.
  float widestSwing(KQ7::SBody* body, int count) {
    // The angle has no sign, so swings to either side count alike. Each pass steps the world
    // first, so the starting pose is not measured and the call leaves the scene count frames
    // further on.
    float widest = 0;
    for (int i = 0; i < count; i++) {
      frames(1);
      const Ogre::Vector3 arm = (position(body) - Ogre::Vector3(0, 1, 0)).normalisedCopy();
      // Rounding can lift the dot product of two unit vectors just above 1, where acos gives NaN;
      // the min prevents that.
      widest = std::max(widest, std::acos(std::min(1.0f, arm.dotProduct(Ogre::Vector3::NEGATIVE_UNIT_Y))));
    }
    return widest;
  }
};

TEST_F(PhysicsJointsTest, AHingeBetweenTwoBodiesSwingsWithThePendulumsPeriod) {
  onVm([&] {
    KQ7::SBody* stand = box("stand", Ogre::Vector3(0, 1.5f, 0));
    KQ7::SBody* son = bob();
    KQ7::SHingeContraint* hinge =
        new KQ7::SHingeContraint(scene, son, stand, Ogre::Vector3(0, 1, 0), Ogre::Vector3::UNIT_Z, false);
    world->AddPhysicContraint(hinge);
    // A push of 0.2 m/s swings a 1 m arm to about 0.2 / sqrt(9.81) = 0.064 rad, small enough that
    // the small-angle period holds far within the 1% tolerance.
    son->SetVelocity(Ogre::Vector3(0.2f, 0, 0));
    double last = -1, sum = 0;
    int periods = 0;
    float previous = hinge->GetAngle();
    for (int i = 1; i <= 400; i++) {
      frames(1);
      const float now = hinge->GetAngle();
      // An upward zero crossing happens once per period. The starting angle of 0 is not below
      // zero, so the launch itself is not taken for one.
      if (previous < 0 && now >= 0) {
        // Interpolates the crossing between two frames: with angles -0.01 and 0.03 it lies 0.25 of
        // a frame after frame i - 1. Whole frames would be too coarse for a tolerance of about
        // 0.02 s.
        const double t = (i - 1 + previous / (previous - now)) * kFrame;
        // The first crossing has no predecessor and just starts the measurement.
        if (last >= 0) {
          sum += t - last;
          periods++;
        }
        last = t;
      }
      previous = now;
    }
    // 400 frames last 6.7 s, which holds two full periods of about 2 s between crossings. The
    // assertion also keeps the division below from running on zero periods.
    ASSERT_GT(periods, 1);
    const double expected = 2 * M_PI * std::sqrt(1.0 / kG);
    EXPECT_NEAR(sum / periods, expected, expected * 0.01);
  });
}

TEST_F(PhysicsJointsTest, LimitsSetBeforeTheyAreUsedHoldOnceTheyAre) {
  onVm([&] {
    KQ7::SBody* son = bob();
    auto* ball = new KQ7::SBallAndSocketContraint(scene, son, nullptr, Ogre::Vector3(0, 1, 0), false);
    world->AddPhysicContraint(ball);
    // The limits are given while the joint does not use them yet, so they have to be stored for
    // the UseLimits call that follows.
    ball->SetLimits(Ogre::Radian(0.5f), Ogre::Radian(-0.2f), Ogre::Radian(0.2f));
    ball->UseLimits(true);
    // Energy gives the speed that would carry a free 1 m pendulum to 1.2 rad: sqrt(2 * 9.81 * (1 -
    // 0.362)) = 3.54 m/s, far past the 0.5 rad limit.
    son->SetVelocity(Ogre::Vector3(std::sqrt(2 * kG * (1 - std::cos(1.2f))), 0, 0));
    const float widest = widestSwing(son, 120);
    EXPECT_LT(widest, 0.53f);
    // The lower bound shows that the bob really reached the limit; a joint that froze it would
    // pass the upper bound alone.
    EXPECT_GT(widest, 0.45f);
  });
}

TEST_F(PhysicsJointsTest, ControlWinsOverLimitsAndGivesThemBackWhenItEnds) {
  onVm([&] {
    KQ7::SBody* son = bob();
    auto* ball = new KQ7::SBallAndSocketContraint(scene, son, nullptr, Ogre::Vector3(0, 1, 0), true);
    world->AddPhysicContraint(ball);
    ball->SetControlledState(true);
    // Set while control is on, these limits must be kept in the background, because they are not
    // given again after control ends.
    ball->SetLimits(Ogre::Radian(0.5f), Ogre::Radian(-0.2f), Ogre::Radian(0.2f));
    ball->SetAngularVelocity(2);
    EXPECT_FLOAT_EQ(ball->GetAngularVelocity(), 2);
    ball->SetControlledState(false);
    EXPECT_EQ(ball->GetAngularVelocity(), 0);
    son->SetVelocity(Ogre::Vector3(std::sqrt(2 * kG * (1 - std::cos(1.2f))), 0, 0));
    // The launch would reach 1.2 rad, so staying under 0.53 shows the stored limits at work again
    // without a UseLimits call.
    EXPECT_LT(widestSwing(son, 120), 0.53f);
  });
}

TEST_F(PhysicsJointsTest, DriveValuesOfAnUncontrolledJointAreNotKept) {
  onVm([&] {
    KQ7::SBody* son = bob();
    son->SetGravityEnable(false);
    // The pivot is the body's own centre and gravity is off, so neither weight nor a lever arm
    // turns the box and the drive can be judged alone.
    auto* ball = new KQ7::SBallAndSocketContraint(scene, son, nullptr, Ogre::Vector3::ZERO, false);
    world->AddPhysicContraint(ball);
    ball->SetPitchAngle(0.5f);
    EXPECT_EQ(ball->GetPitchAngle(), 0);
    ball->SetControlledState(true);
    // Switching control on must not revive the angle given before it; the second of frames that
    // follows checks that the body does not turn either.
    EXPECT_EQ(ball->GetPitchAngle(), 0);
    frames(60);
    EXPECT_NEAR(ball->GetAngle().length(), 0, 1e-3);
    ball->SetPitchAngle(0.5f);
    ball->SetAngularVelocity(1);
    // At 1 rad/s the 0.5 rad target takes half of this second, which leaves time to settle on it.
    frames(60);
    EXPECT_NEAR(ball->GetAngle().x, 0.5f, 0.03f);
    EXPECT_FLOAT_EQ(ball->GetPitchAngle(), 0.5f);
  });
}

TEST_F(PhysicsJointsTest, AJointLosingItsParentHoldsToTheWorldAndLosingItsSonAnswersTheDefaults) {
  onVm([&] {
    KQ7::SBody* stand = box("stand", Ogre::Vector3(0, 1.5f, 0));
    stand->SetMass(1);
    stand->SetGravityEnable(false);
    KQ7::SBody* son = bob();
    son->SetGravityEnable(false);
    auto* hinge = new KQ7::SHingeContraint(scene, son, stand, Ogre::Vector3(0, 1, 0), Ogre::Vector3::UNIT_Z, false);
    world->AddPhysicContraint(hinge);
    hinge->SetStiffness(0.5f);
    EXPECT_FLOAT_EQ(hinge->GetStiffness(), 0.5f);
    // Deleting the parent must leave the joint itself alive, since the pointer is used to the end
    // of the test. The stiffness goes from the set 0.5 back to 0.9.
    stand->GetParentNode()->DeleteBody();
    EXPECT_EQ(hinge->GetParentBody(), nullptr);
    EXPECT_FLOAT_EQ(hinge->GetStiffness(), 0.9f);
    son->SetGravityEnable(true);
    son->SetVelocity(Ogre::Vector3(1, 0, 0));
    float drift = 0;
    for (int i = 0; i < 120; i++) {
      frames(1);
      // Tracks the worst change of the 1 m arm over two seconds; the z check beside it shows that
      // the motion stays in the plane across the hinge's Z axis.
      drift = std::max(drift, std::fabs(position(son).distance(Ogre::Vector3(0, 1, 0)) - 1));
      EXPECT_LT(std::fabs(position(son).z), 1e-3f);
    }
    EXPECT_LT(drift, 1e-3f);
    // A live hinge answers a real angle here, which tells it apart from the 0 it answers below
    // once its son is gone.
    EXPECT_NE(hinge->GetAngle(), 0);
    son->GetParentNode()->DeleteBody();
    EXPECT_EQ(hinge->GetSonBody(), nullptr);
    EXPECT_EQ(hinge->GetAngle(), 0);
    EXPECT_EQ(hinge->GetForce(), Ogre::Vector3::ZERO);
    EXPECT_EQ(hinge->GetStiffness(), 0);
    EXPECT_FALSE(hinge->GetCollisionState());
    // Setters and world steps must also cope with a joint that has no body, and the world must
    // still list it.
    hinge->SetTorque(1);
    frames(2);
    EXPECT_EQ(world->GetPhysicContraintList().count(hinge), 1u);
  });
}

TEST_F(PhysicsJointsTest, ReversedLimitsCloseOnTheSmallerBound) {
  onVm([&] {
    KQ7::SBody* son = bob();
    son->SetGravityEnable(false);
    auto* slider = new KQ7::SSliderContraint(scene, son, nullptr, Ogre::Vector3::ZERO, Ogre::Vector3::UNIT_X, true, false);
    world->AddPhysicContraint(slider);
    // The larger bound comes first on purpose. The slider starts at 0, inside -1 to 3, yet is
    // expected to be drawn to -1 and held there.
    slider->SetLimits(3, -1);
    frames(60);
    EXPECT_NEAR(slider->GetDistance(), -1, 0.01f);
    son->SetVelocity(Ogre::Vector3(2, 0, 0));
    frames(30);
    EXPECT_NEAR(slider->GetDistance(), -1, 0.01f);
    slider->UseLimits(false);
    son->SetVelocity(Ogre::Vector3(2, 0, 0));
    // The same push that the limits withstood now moves the slider freely: from -1, 2 m/s for 0.5
    // s ends at 0. Without gravity or damping the speed stays 2.
    frames(30);
    EXPECT_NEAR(slider->GetDistance(), 0, 0.02f);
    EXPECT_NEAR(slider->GetVelocity(), 2, 0.01f);

    // Five metres along Z keeps this second body clear of the slider's bob.
    KQ7::SBody* arm = box("arm", Ogre::Vector3(0, 0, 5), Ogre::Vector3(0.1f, 0.1f, 0.1f));
    arm->SetMass(1);
    arm->SetGravityEnable(false);
    auto* hinge = new KQ7::SHingeContraint(scene, arm, nullptr, Ogre::Vector3(0, 0, 5), Ogre::Vector3::UNIT_Z, true);
    world->AddPhysicContraint(hinge);
    hinge->SetLimits(Ogre::Radian(1.0f), Ogre::Radian(0.5f));
    frames(60);
    EXPECT_NEAR(hinge->GetAngle(), 0.5f, 0.03f);
    // Detaching the son without deleting it must give the same zero answers as a joint whose son
    // was deleted.
    slider->SetSonBody(nullptr);
    EXPECT_EQ(slider->GetDistance(), 0);
    EXPECT_EQ(slider->GetVelocity(), 0);
    EXPECT_EQ(slider->GetForce(), Ogre::Vector3::ZERO);
  });
}

TEST_F(PhysicsJointsTest, ABodyThatBuildsItsKitBodyAgainKeepsItsJoints) {
  onVm([&] {
    KQ7::SBody* son = bob();
    auto* hinge = new KQ7::SHingeContraint(scene, son, nullptr, Ogre::Vector3(0, 1, 0), Ogre::Vector3::UNIT_Z, false);
    world->AddPhysicContraint(hinge);
    son->SetFluidState(true);
    son->SetFluidState(false);
    son->SetVelocity(Ogre::Vector3(1, 0, 0));
    frames(30);
    // A hinge lost in the rebuild would let the bob fall freely, about 1.2 m in these 0.5 s, and
    // end more than 2 m from the pivot instead of 1.
    EXPECT_NEAR(position(son).distance(Ogre::Vector3(0, 1, 0)), 1, 1e-3f);
    EXPECT_GT(hinge->GetAngle(), 0.1f);
    world->RemovePhysicContraint(hinge);
  });
}

}  // namespace
