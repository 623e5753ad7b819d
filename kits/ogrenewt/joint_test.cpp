// The kit's joints against first-principles numbers: pendulum periods, cone, twist and hinge
// limits, the hinge's motors, torque and brake, and its reaction force.
#include <gtest/gtest.h>

#include <cmath>

#include "kit_test_scene.h"

namespace OgreNewt {
namespace {

using testing::kFrame;
using testing::kG;
using testing::Scene;

// Times between successive upward zero crossings of x over `updates` frames.
template <typename Read>
double period(Scene& scene, int updates, Read read) {
  // A negative last means no crossing has been seen yet, so the first crossing only starts the
  // clock and a period is counted from the second on.
  double last = -1, sum = 0;
  int count = 0;
  float previous = read();
  for (int i = 1; i <= updates; i++) {
    scene.run(1);
    const float now = read();
    if (previous < 0 && now >= 0) {
      // Interpolates linearly inside the frame. With previous = -1 and now = 3 the fraction is -1
      // / -4 = 0.25, so the crossing lies a quarter of the way from update i - 1 to update i.
      const double t = (i - 1 + previous / (previous - now)) * kFrame;
      if (last >= 0) {
        sum += t - last;
        count++;
      }
      last = t;
    }
    previous = now;
  }
  // With fewer than two crossings there is nothing to average. The 0 then fails the caller's
  // comparison instead of dividing by zero.
  return count ? sum / count : 0;
}

// Small-swing period 2π√(L/g) for an arm of 1 m. It holds only for small angles, which is why the
// period tests launch at a gentle 0.2 m/s.
const double kPendulum = 2 * M_PI * std::sqrt(1.0 / kG);

TEST(JointTest, BallPendulumKeepsItsLengthAndPeriod) {
  Scene scene;
  Body* ball = scene.ball(0.05f, 1, Ogre::Vector3(0, 0, 0));
  BallAndSocket joint(ball, nullptr, Ogre::Vector3(0, 1, 0));
  ball->setVelocity(Ogre::Vector3(0.2f, 0, 0));
  double worst = 0;
  // The reader has a second job: period() calls it before the first frame and after each later
  // one, so the arm length is checked all through the swing.
  const double measured = period(scene, 300, [&] {
    worst = std::max(worst, std::fabs(Scene::position(ball).distance(Ogre::Vector3(0, 1, 0)) - 1.0));
    return Scene::position(ball).x;
  });
  EXPECT_LT(worst, 0.001);
  EXPECT_NEAR(measured, kPendulum, kPendulum * 0.01);
  EXPECT_EQ(joint.getCollisionState(), 0);
  EXPECT_FLOAT_EQ(joint.getStiffness(), 0.9f);
}

TEST(JointTest, HingePendulumAboutZKeepsThePeriodAndTheRightHandSign) {
  Scene scene;
  Body* ball = scene.ball(0.05f, 1, Ogre::Vector3(0, 0, 0));
  Hinge joint(ball, nullptr, Ogre::Vector3(0, 1, 0), Ogre::Vector3(0, 0, 1));
  ball->setVelocity(Ogre::Vector3(0.2f, 0, 0));
  // A few frames let the launch velocity build up an angle clear of zero before its sign is
  // tested.
  scene.run(3);
  // Moving toward +X below the pivot turns it counter-clockwise about +Z.
  EXPECT_GT(joint.getJointAngle(), 0);
  EXPECT_GT(joint.getJointAngularVelocity(), 0);
  // The measurement starts mid-swing, which does no harm because timing begins at the first upward
  // crossing of the angle.
  const double measured = period(scene, 300, [&] { return joint.getJointAngle(); });
  EXPECT_NEAR(measured, kPendulum, kPendulum * 0.01);
}

TEST(JointTest, LimitsHoldWhileSwinging) {
  // Energy balance v²/2 = g(1 - cos θ) for a 1 m arm. This launch speed would carry a free
  // pendulum to 1.2 rad, so a limit at 0.5 really has to stop it.
  const float push = std::sqrt(2 * kG * (1 - std::cos(1.2f)));
  {
    Scene scene;
    Body* ball = scene.ball(0.05f, 1, Ogre::Vector3(0, 0, 0));
    Hinge joint(ball, nullptr, Ogre::Vector3(0, 1, 0), Ogre::Vector3(0, 0, 1));
    joint.setLimits(-0.5f, 0.5f);
    joint.enableLimits(true);
    ball->setVelocity(Ogre::Vector3(push, 0, 0));
    float widest = 0;
    for (int i = 0; i < 180; i++) {
      scene.run(1);
      widest = std::max(widest, std::fabs(joint.getJointAngle()));
    }
    // The upper bound allows 0.03 rad of overshoot. The lower bound proves that the swing got as
    // far as the limit, since a joint that barely moved would pass the first check alone.
    EXPECT_LT(widest, 0.53f);
    EXPECT_GT(widest, 0.45f);
  }
  {
    Scene scene;
    Body* ball = scene.ball(0.05f, 1, Ogre::Vector3(0, 0, 0));
    BallAndSocketLimits joint(ball, nullptr, Ogre::Vector3(0, 1, 0));
    // The first value is the half-angle of the cone, the other two bound the twist about the arm.
    joint.setLimits(0.5f, -0.2f, 0.2f);
    ball->setVelocity(Ogre::Vector3(push, 0, 0));
    float widest = 0, twist = 0;
    for (int i = 0; i < 180; i++) {
      scene.run(1);
      const Ogre::Vector3 arm = (Scene::position(ball) - Ogre::Vector3(0, 1, 0)).normalisedCopy();
      // Rounding can push the dot product of two unit vectors just above 1, where acos returns
      // NaN, hence the min.
      widest = std::max(widest, std::acos(std::min(1.0f, arm.dotProduct(Ogre::Vector3::NEGATIVE_UNIT_Y))));
      // Projecting the angle vector on the arm leaves the twist and drops the swing. The push
      // gives no spin about the arm, so this should stay near zero.
      twist = std::max(twist, std::fabs(joint.getJointAngle().dotProduct(arm)));
    }
    EXPECT_LT(widest, 0.53f);
    EXPECT_GT(widest, 0.45f);
    EXPECT_LT(twist, 0.03f);
  }
  {
    Scene scene;
    Body* ball = scene.ball(0.05f, 1, Ogre::Vector3(0, 0, 0));
    BallAndSocketLimits joint(ball, nullptr, Ogre::Vector3(0, 1, 0));
    joint.setLimits(0.5f, -0.2f, 0.2f);
    // The arm hangs along Y, so this spin is pure twist. At 3 rad/s it meets the 0.2 limit after
    // about 0.07 s, early in the run.
    ball->setOmega(Ogre::Vector3(0, 3, 0));
    float twist = 0;
    for (int i = 0; i < 120; i++) {
      scene.run(1);
      twist = std::max(twist, std::fabs(joint.getJointAngle().y));
    }
    EXPECT_LT(twist, 0.23f);
    EXPECT_GT(twist, 0.15f);
  }
}

TEST(JointTest, ControlledBallTurnsToItsPitchAtItsAngularVelocity) {
  Scene scene;
  scene.gravity = Ogre::Vector3::ZERO;
  Body* ball = scene.ball(0.5f, 1, Ogre::Vector3::ZERO);
  ControlledBallAndSocket joint(ball, nullptr, Ogre::Vector3::ZERO);
  joint.SetPitchAngle(0.5f);
  joint.SetAngularVelocity(1);
  float reachedAt = -1;
  for (int i = 1; i <= 60; i++) {
    scene.run(1);
    // Keeps the first time the angle comes within 0.03 of its target. Turning at 1 rad/s passes
    // 0.47 rad at about 0.47 s, so the 0.45 bound below rejects a joint that jumps straight to the
    // pitch.
    if (reachedAt < 0 && joint.getJointAngle().x > 0.5f - 0.03f) reachedAt = i * kFrame;
  }
  EXPECT_NEAR(joint.getJointAngle().x, 0.5f, 0.03f);
  EXPECT_GE(reachedAt, 0.45f);
  EXPECT_NEAR(joint.getJointAngle().y, 0, 1e-3);
}

// A free disc about Z with inertia 0.5 about its axis and no gravity.
struct Disc {
  Scene scene;
  Body* body;
  // Declared after the scene so that it is destroyed first, while the scene that made its body
  // still exists.
  std::unique_ptr<Hinge> joint;
  Disc() {
    scene.gravity = Ogre::Vector3::ZERO;
    body = scene.ball(1.0f, 1, Ogre::Vector3::ZERO);
    // Replaces the ball's own inertia to keep the arithmetic simple: a torque of 1 gives 1 / 0.5 =
    // 2 rad/s².
    body->setMassMatrix(1, Ogre::Vector3(0.5f, 0.5f, 0.5f));
    joint = std::make_unique<Hinge>(body, nullptr, Ogre::Vector3::ZERO, Ogre::Vector3::UNIT_Z);
  }
};

TEST(JointTest, HingeOmegaMotorRemovesItsFractionEachStep) {
  {
    Disc disc;
    disc.joint->enableMotor(true);
    // The second argument is the share of the remaining speed error removed per step. At 1 the
    // motor reaches its target at once and then holds it.
    disc.joint->setDesiredOmega(2, 1);
    disc.scene.run(60);
    EXPECT_NEAR(disc.joint->getJointAngularVelocity(), 2, 0.05);
  }
  {
    Disc disc;
    disc.joint->enableMotor(true);
    disc.joint->setDesiredOmega(2, 0.5f);
    disc.scene.run(5);
    // At a strength of 0.5 the error halves per step. Getting from 2 to below 0.002 takes ten
    // halvings, 2 / 1024 = 0.00195, so five frames must contain at least ten steps.
    EXPECT_LT(std::fabs(disc.joint->getJointAngularVelocity() - 2), 2 * 0.001);
  }
  {
    Disc disc;
    disc.joint->setDesiredOmega(2, 1);
    disc.scene.run(30);
    EXPECT_NEAR(disc.joint->getJointAngularVelocity(), 0, 1e-4) << "the motor is off";
  }
}

TEST(JointTest, HingeTorqueAndBrake) {
  {
    Disc disc;
    disc.joint->setTorque(1);
    disc.scene.run(60);
    // 2 rad/s² over 60 frames, one second, gives 2 rad/s.
    EXPECT_NEAR(disc.joint->getJointAngularVelocity(), 2, 0.04);
  }
  Disc disc;
  disc.body->setOmega(Ogre::Vector3(0, 0, 10));
  // The brake is a torque bound of 1, so it slows the disc by at most 2 rad/s². From 10 rad/s
  // about 5 remain after 150 frames, and the disc stands still after 300.
  disc.joint->setBrake(1);
  disc.scene.run(150);
  EXPECT_GT(disc.joint->getJointAngularVelocity(), 4.0 - 0.2);
  disc.scene.run(150);
  // A brake may stop the disc but must not drive it backwards, so the speed has to settle at zero.
  EXPECT_NEAR(disc.joint->getJointAngularVelocity(), 0, 0.01);
  // A negative value releases the brake, after which the torque must act as it did on the fresh
  // disc above.
  disc.joint->setBrake(-1);
  disc.joint->setTorque(1);
  disc.scene.run(60);
  EXPECT_NEAR(disc.joint->getJointAngularVelocity(), 2, 0.04) << "released";
}

TEST(JointTest, HingeAngleMotorHoldsAnArmWhenStrongEnough) {
  // Gravity pulls on the 1 kg arm with kG * 0.5, about 4.9, at the level position. One bound lies
  // above that torque and the other below it.
  for (const float bound : {6.0f, 2.0f}) {
    Scene scene;
    Body* arm = scene.ball(0.02f, 1, Ogre::Vector3(0.5f, 0, 0));
    Hinge joint(arm, nullptr, Ogre::Vector3::ZERO, Ogre::Vector3::UNIT_Z);
    joint.enableMotor(true);
    joint.setDesiredAngle(0, -bound, bound);
    scene.run(120);
    if (bound > 4.9f) {
      EXPECT_NEAR(joint.getJointAngle(), 0, 0.02);
    } else {
      // An arm along +X that falls toward -Y turns clockwise about +Z, so its angle goes negative.
      EXPECT_LT(joint.getJointAngle(), -0.5f);
    }
  }
}

TEST(JointTest, HangingArmReportsItsWeight) {
  Scene scene;
  Body* arm = scene.ball(0.02f, 1, Ogre::Vector3(0, -0.5f, 0));
  Hinge joint(arm, nullptr, Ogre::Vector3::ZERO, Ogre::Vector3::UNIT_Z);
  scene.run(60);
  const Ogre::Vector3 force = joint.getJointForce();
  // At rest the pin carries the whole weight. The sign is that of the force on the arm, upward
  // against gravity.
  EXPECT_NEAR(force.y, kG, kG * 0.05);
  EXPECT_NEAR(force.x, 0, 0.05);
  // Stiffness is clamped to the range 0 to 1 on both sides.
  joint.setStiffness(3.5f);
  EXPECT_FLOAT_EQ(joint.getStiffness(), 1);
  joint.setStiffness(-1);
  EXPECT_FLOAT_EQ(joint.getStiffness(), 0);
}

TEST(JointTest, CollisionStateLetsTheJoinedBodiesTouch) {
  Scene scene;
  scene.gravity = Ogre::Vector3::ZERO;
  Body* a = scene.box(Ogre::Vector3(1, 1, 1), 1, Ogre::Vector3(0, 0, 0));
  Body* b = scene.box(Ogre::Vector3(1, 1, 1), 1, Ogre::Vector3(0.9f, 0, 0));
  // The centres start 0.9 apart and the pivot sits midway. Colliding boxes would be pushed toward
  // a distance of 1, past the 0.95 checked below.
  BallAndSocket joint(b, a, Ogre::Vector3(0.45f, 0, 0));
  scene.run(10);
  EXPECT_LT(Scene::position(b).x - Scene::position(a).x, 0.95f) << "overlapping boxes stay overlapped";
  joint.setCollisionState(1);
  EXPECT_EQ(joint.getCollisionState(), 1);
}

}  // namespace
}  // namespace OgreNewt

namespace OgreNewt {
namespace {

using testing::kFrame;
using testing::kG;
using testing::Scene;

// A 1 kg body on a pin along X through the origin, without gravity unless `falling`.
struct Slide {
  Scene scene;
  Body* body;
  // Destroyed before the scene, being declared after it.
  std::unique_ptr<Slider> joint;
  explicit Slide(const Ogre::Vector3& pin = Ogre::Vector3::UNIT_X, bool falling = false) {
    if (!falling) scene.gravity = Ogre::Vector3::ZERO;
    body = scene.box(Ogre::Vector3(0.2f, 0.2f, 0.2f), 1, Ogre::Vector3::ZERO);
    joint = std::make_unique<Slider>(body, nullptr, Ogre::Vector3::ZERO, pin);
  }
};

TEST(SliderTest, ASpringOscillatesWithItsPeriodAndTheDamperTakesItsShare) {
  // 2π√(m/k) with 1 kg and a spring constant of 100, about 0.628 s.
  const double period = 2 * M_PI * std::sqrt(1.0 / 100.0);
  for (const float damper : {0.0f, 0.5f}) {
    Slide slide;
    slide.joint->enableSpring(true);
    slide.joint->setSpring(100, damper);
    slide.body->setVelocity(Ogre::Vector3(1, 0, 0));
    std::vector<double> crossings;
    std::vector<float> peaks;
    float previous = 0, peak = 0;
    for (int i = 1; i <= 240; i++) {
      slide.scene.run(1);
      const float x = slide.joint->getDistance();
      EXPECT_NEAR(Scene::position(slide.body).y, 0, 1e-4);
      if (previous < 0 && x >= 0) {
        crossings.push_back((i - 1 + previous / (previous - x)) * kFrame);
        // Stores the highest point since the previous upward crossing, then starts over. Launch is
        // at zero moving up, so the first entry is the first full peak.
        peaks.push_back(peak);
        peak = 0;
      }
      peak = std::max(peak, x);
      previous = x;
    }
    // Must be an ASSERT, because peaks[2] is read below. 240 frames are 4 s, room for about six
    // periods.
    ASSERT_GE(crossings.size(), 4u);
    const double measured = (crossings.back() - crossings.front()) / (crossings.size() - 1);
    EXPECT_NEAR(measured, period, period * 0.03) << damper;
    const double ratio = peaks[2] / peaks[1];
    // Damping shrinks the amplitude by exp(-cT / 2m) per period: about 0.855 for a damper of 0.5,
    // and exactly 1 without one.
    EXPECT_NEAR(ratio, std::exp(-damper * period / 2), std::exp(-damper * period / 2) * 0.05) << damper;
  }
}

TEST(SliderTest, LimitsFrictionAndMotor) {
  {
    Slide slide(Ogre::Vector3::UNIT_Y, true);
    // A reversed pair is given first and must leave no trace once the valid range of -1 to 0
    // follows.
    slide.joint->setLimits(0, -1);
    slide.joint->setLimits(-1, 0);
    slide.joint->enableLimits(true);
    slide.scene.run(120);
    EXPECT_NEAR(slide.joint->getDistance(), -1, 0.01);
    EXPECT_NEAR(Scene::position(slide.body).y, -1, 0.01);
  }
  {
    Slide slide;
    slide.joint->setFriction(5);
    slide.body->setVelocity(Ogre::Vector3(2, 0, 0));
    slide.scene.run(12);
    // A friction force of 5 on 1 kg takes off 5 m/s², so 12 frames, 0.2 s, leave 2 - 1 = 1 m/s.
    // The next 12 use up the rest, and friction must then hold the body, not reverse it.
    EXPECT_NEAR(slide.joint->getJointVelocity(), 2 - 5 * 0.2f, 0.05);
    slide.scene.run(12);
    EXPECT_NEAR(slide.joint->getJointVelocity(), 0, 0.05);
  }
  {
    Slide slide;
    slide.joint->enableMotor(true);
    slide.joint->setMotorVelocity(1, 1);
    slide.scene.run(30);
    EXPECT_NEAR(slide.joint->getJointVelocity(), 1, 0.02);
    float before = slide.joint->getDistance();
    slide.scene.run(1);
    // The reported velocity has to agree with the distance actually covered in one frame.
    EXPECT_NEAR((slide.joint->getDistance() - before) / kFrame, slide.joint->getJointVelocity(), 0.02);
  }
}

}  // namespace
}  // namespace OgreNewt
