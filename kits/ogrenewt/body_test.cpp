// Bodies against first principles: falling, forces and impulses, damping, sleep and freeze, fast
// bodies, the centre of mass, the move and rotate forces, stepping and repeatability.
#include <gtest/gtest.h>

#include <cmath>

#include "kit_test_scene.h"

namespace OgreNewt {
namespace {

using testing::kFrame;
using testing::kG;
using testing::Scene;

// At 120 steps a second, with velocity updated before position, the fall after one second sums to
// 0.5 g times 121/120, slightly more than the exact curve. The first check therefore allows 2
// percent, and the second pins the stepped value itself.
TEST(BodyTest, FallsAsGravitySaysAndAStaticBodyStays) {
  Scene scene;
  Body* falling = scene.box(Ogre::Vector3(1), 1, Ogre::Vector3(0, 100, 0));
  Body* fixed = scene.box(Ogre::Vector3(1), 0, Ogre::Vector3(5, 100, 0));
  scene.run(60);
  const float fallen = 100 - Scene::position(falling).y;
  EXPECT_NEAR(fallen, 0.5f * kG, 0.02f * 0.5f * kG);
  EXPECT_NEAR(fallen, 4.95f, 0.01f);
  EXPECT_LT(Scene::position(fixed).distance(Ogre::Vector3(5, 100, 0)), 1e-6f);
}

// The body begins static, with mass 0, and is frozen on top of that. Giving it a mass has to clear
// the freeze as well, or it would hang in place. Half a second of fall covers about 1.2 m, so the
// limit of 9 leaves some room.
TEST(BodyTest, AMassGivenWhileFrozenStartsTheFall) {
  Scene scene;
  Body* body = scene.box(Ogre::Vector3(1), 0, Ogre::Vector3(0, 10, 0));
  NewtonBodySetFreezeState(body->getNewtonBody(), 1);
  EXPECT_EQ(NewtonBodyGetFreezeState(body->getNewtonBody()), 1);
  body->setMass(1);
  EXPECT_EQ(NewtonBodyGetFreezeState(body->getNewtonBody()), 0);
  scene.run(30);
  EXPECT_LT(Scene::position(body).y, 9.0f);
}

TEST(BodyTest, ForcesAndImpulsesChangeVelocitiesByWhatTheyCarry) {
  Scene scene;
  scene.gravity = Ogre::Vector3::ZERO;
  Body* kicked = scene.box(Ogre::Vector3(1), 1, Ogre::Vector3(0, 0, 0));
  // The callback runs once a step, so the flag limits the force to a single step: 120 N for 1/120
  // s on 1 kg gives 1 m/s.
  bool once = true;
  kicked->setCustomForceAndTorqueCallback([&](Body* b, float, int) {
    if (once) b->addForce(Ogre::Vector3(120, 0, 0));
    once = false;
  });
  Body* pushed = scene.box(Ogre::Vector3(1), 1, Ogre::Vector3(0, 0, 10));
  // The force is renewed on every step, so 10 N on 1 kg for one second adds up to 10 m/s.
  pushed->setCustomForceAndTorqueCallback([](Body* b, float, int) { b->addForce(Ogre::Vector3(10, 0, 0)); });
  Body* turned = scene.box(Ogre::Vector3(1, 2, 3), 2, Ogre::Vector3(0, 0, 20));
  const float torque = 3;
  // The box has a different inertia about each axis, and the torque lies along one of its
  // principal axes, so the spin stays on X and grows to torque times one second over inertia.x.
  turned->setCustomForceAndTorqueCallback([&](Body* b, float, int) { b->addTorque(Ogre::Vector3(torque, 0, 0)); });
  scene.run(60);
  EXPECT_NEAR(kicked->getVelocity().x, 1.0f, 0.01f);
  EXPECT_NEAR(pushed->getVelocity().x, 10.0f, 0.1f);
  float mass;
  Ogre::Vector3 inertia;
  turned->getMassMatrix(mass, inertia);
  EXPECT_NEAR(turned->getOmega().x, torque * 1.0f / inertia.x, 0.02f * torque / inertia.x);

  Body* ball = scene.ball(0.5f, 2, Ogre::Vector3(0, 0, 30));
  ball->setCustomForceAndTorqueCallback(nullptr);
  // No step runs from here on, so the velocity has to change within the call. The vector is a
  // change of velocity, not a momentum: this 2 kg ball gains the full 1 m/s, where a momentum of 1
  // would give 0.5.
  NewtonBodyAddImpulse(ball->getNewtonBody(), Ogre::Vector3(1, 0, 0).ptr(), Ogre::Vector3(0, 0, 30).ptr());
  EXPECT_NEAR(ball->getVelocity().x, 1.0f, 1e-4f);
  EXPECT_NEAR(ball->getOmega().length(), 0.0f, 1e-4f);
  // At the top of the sphere the point's own velocity changes by the given amount.
  const Ogre::Vector3 top(0, 0.5f, 30);
  // The velocity of a point on the body is v + ω × r, with r measured from the ball's centre.
  const Ogre::Vector3 before = ball->getVelocity() + ball->getOmega().crossProduct(top - Ogre::Vector3(0, 0, 30));
  NewtonBodyAddImpulse(ball->getNewtonBody(), Ogre::Vector3(1, 0, 0).ptr(), top.ptr());
  const Ogre::Vector3 after = ball->getVelocity() + ball->getOmega().crossProduct(top - Ogre::Vector3(0, 0, 30));
  EXPECT_NEAR((after - before).x, 1.0f, 0.01f);
  EXPECT_NEAR((after - before).y, 0.0f, 0.01f);
  // An off-centre push divides its effect between travel and spin. For a solid sphere of radius
  // 0.5 the centre gains 1/3.5, about 0.29 m/s, and the spin about 1.43 rad/s supplies the other
  // 0.71 m/s at the top.
  EXPECT_GT(ball->getOmega().length(), 0.1f);

  Body* wall = scene.box(Ogre::Vector3(1), 0, Ogre::Vector3(0, 0, 40));
  NewtonBodyAddImpulse(wall->getNewtonBody(), Ogre::Vector3(1, 0, 0).ptr(), Ogre::Vector3(0, 0, 40).ptr());
  // A static body must ignore the impulse entirely, so the comparison is exact.
  EXPECT_EQ(wall->getVelocity(), Ogre::Vector3::ZERO);
}

TEST(BodyTest, DampingTakesATenthASecond) {
  Scene scene;
  scene.gravity = Ogre::Vector3::ZERO;
  Body* body = scene.box(Ogre::Vector3(1), 1, Ogre::Vector3::ZERO);
  // This body is built directly rather than through the scene's helper, so the value read is the
  // class's own default.
  EXPECT_FLOAT_EQ(Body(&scene.world, std::make_shared<CollisionPrimitives::Box>(&scene.world, Ogre::Vector3(1), 0))
                      .getLinearDamping(),
                  0.1f);
  body->setLinearDamping(0.1f);
  // A coefficient is the share lost in a whole second, compounded over the steps: 10 m/s keeps 0.9
  // and becomes 9, and 2 rad/s about Y keeps 0.5 and becomes 1. Simply subtracting 0.5/120 of the
  // spin each step would end near 1.21, which the angular check rejects.
  body->setAngularDamping(Ogre::Vector3(0.1f, 0.5f, 0.1f));
  body->setVelocity(Ogre::Vector3(10, 0, 0));
  body->setOmega(Ogre::Vector3(0, 2, 0));
  scene.run(60);
  EXPECT_NEAR(body->getVelocity().x, 9.0f, 0.09f);
  EXPECT_NEAR(body->getOmega().y, 1.0f, 0.01f);
}

TEST(BodyTest, RestingBodiesSleepUnlessTheyMayNot) {
  Scene scene;
  scene.floor();
  Body* resting = scene.box(Ogre::Vector3(1), 1, Ogre::Vector3(0, 0.5f, 0));
  Body* awake = scene.box(Ogre::Vector3(1), 1, Ogre::Vector3(5, 0.5f, 0));
  // The two boxes differ only in this flag and in where they stand, so after three seconds a
  // difference in sleep state comes from the flag.
  NewtonBodySetAutoSleep(awake->getNewtonBody(), 0);
  scene.run(180);
  EXPECT_EQ(NewtonBodyGetSleepState(resting->getNewtonBody()), 1);
  EXPECT_EQ(NewtonBodyGetSleepState(awake->getNewtonBody()), 0);
}

TEST(BodyTest, ABodySlidingSlowlyOnIceStaysAwake) {
  Scene scene;
  Body* ice = scene.floor();
  MaterialID slippery(&scene.world);
  MaterialPair pair(&scene.world, &slippery, scene.world.getDefaultMaterialID());
  pair.setDefaultFriction(0, 0);
  ice->setMaterialGroupID(&slippery);
  Body* box = scene.box(Ogre::Vector3(1), 1, Ogre::Vector3(0, 0.5f, 0));
  // Without friction nothing slows the box, so 0.1 m/s must survive five seconds. Sleep triggered
  // by low speed alone would stop it halfway through a legitimate slide.
  box->setVelocity(Ogre::Vector3(0.1f, 0, 0));
  scene.run(300);
  EXPECT_EQ(NewtonBodyGetSleepState(box->getNewtonBody()), 0);
  EXPECT_NEAR(box->getVelocity().x, 0.1f, 0.005f);
}

TEST(BodyTest, AFrozenBodyIgnoresForcesUntilItsVelocityIsSet) {
  Scene scene;
  Body* body = scene.box(Ogre::Vector3(1), 1, Ogre::Vector3(0, 10, 0));
  NewtonBodySetFreezeState(body->getNewtonBody(), 1);
  scene.run(10);
  EXPECT_LT(Scene::position(body).distance(Ogre::Vector3(0, 10, 0)), 1e-6f);
  // Setting a velocity also clears the freeze, and gravity acts again from then on. Ten frames at
  // 1 m/s cover about 0.17 m, hence the 0.1 limit on x.
  body->setVelocity(Ogre::Vector3(1, 0, 0));
  EXPECT_EQ(NewtonBodyGetFreezeState(body->getNewtonBody()), 0);
  scene.run(10);
  EXPECT_GT(Scene::position(body).x, 0.1f);
  EXPECT_LT(Scene::position(body).y, 10.0f);
}

TEST(BodyTest, AFastSmallBallPassesAThinWallUnlessItsCollisionIsContinuous) {
  // Each mode gets a new scene, so the second ball meets an untouched wall.
  for (bool continuous : {false, true}) {
    Scene scene;
    scene.gravity = Ogre::Vector3::ZERO;
    scene.box(Ogre::Vector3(0.02f, 4, 4), 0, Ogre::Vector3(5, 0, 0));
    Body* ball = scene.ball(0.05f, 1, Ogre::Vector3::ZERO);
    NewtonBodySetContinuousCollisionMode(ball->getNewtonBody(), continuous ? 1 : 0);
    // At 100 m/s a step of 1/120 s covers 0.83 m, while ball and wall overlap along only 0.12 m of
    // the path (0.02 of wall plus 0.1 of ball). Testing end positions alone cannot be relied on to
    // stop the ball before the wall.
    ball->setVelocity(Ogre::Vector3(100, 0, 0));
    scene.run(12);
    if (continuous)
      EXPECT_LT(Scene::position(ball).x, 5.0f) << "continuous";
    else
      EXPECT_GT(Scene::position(ball).x, 5.0f) << "discrete";
  }
}

TEST(BodyTest, ABodyTurnsAboutItsCentreOfMass) {
  Scene scene;
  scene.gravity = Ogre::Vector3::ZERO;
  Body* body = scene.box(Ogre::Vector3(0.5f), 1, Ogre::Vector3::ZERO);
  const float com[3] = {1, 0, 0};
  // The centre of mass lies 1 m from the body's origin, outside the box itself. Spin alone leaves
  // that point at rest, so half a turn carries the origin around it from x = 0 to x = 2.
  NewtonBodySetCentreOfMass(body->getNewtonBody(), com);
  body->setOmega(Ogre::Vector3(0, 0, 1));
  // π seconds at 1/120 s a step.
  const int steps = static_cast<int>(std::lround(M_PI * 120));
  // A frame is two steps, so an odd count needs one more step by hand: π times 120 rounds to 377,
  // which is 188 frames and then a single 1/120 s update.
  scene.run(steps / 2);
  scene.world.update((steps % 2) / 120.0f);
  EXPECT_LT(Scene::position(body).distance(Ogre::Vector3(2, 0, 0)), 0.01f);
}

TEST(BodyTest, MoveAndRotateReachTheirTargets) {
  Scene scene;
  scene.gravity = Ogre::Vector3::ZERO;
  Body* body = scene.box(Ogre::Vector3(1), 1, Ogre::Vector3::ZERO);
  const Ogre::Quaternion quarter(Ogre::Degree(90), Ogre::Vector3::UNIT_Y);
  // Both calls are repeated each step, so the body must not only arrive but also hold its target
  // instead of coasting past it during the remaining steps.
  body->setCustomForceAndTorqueCallback([&](Body* b, float timestep, int) {
    b->MoveToPosition(Ogre::Vector3(1, 0, 0), 1, timestep);
    b->RotateToOrientation(quarter, 1, timestep);
  });
  scene.run(3);
  Ogre::Vector3 p;
  Ogre::Quaternion q;
  body->getPositionOrientation(p, q);
  EXPECT_LT(p.distance(Ogre::Vector3(1, 0, 0)), 0.01f);
  Ogre::Radian angle;
  Ogre::Vector3 axis;
  (q.Inverse() * quarter).ToAngleAxis(angle, axis);
  // The product of the inverse orientation and the target is the rotation still to be made, so its
  // angle measures the error whatever the axis.
  EXPECT_LT(std::fabs(angle.valueRadians()), 0.01f);
}

TEST(BodyTest, StepsCarryTheRestAndACapLosesTheExcess) {
  Scene scene;
  scene.gravity = Ogre::Vector3::ZERO;
  int steps = 0;
  Body* body = scene.box(Ogre::Vector3(1), 1, Ogre::Vector3::ZERO);
  body->setCustomForceAndTorqueCallback([&](Body*, float timestep, int) {
    EXPECT_FLOAT_EQ(timestep, 1.0f / 120);
    steps++;
  });
  // Time short of a whole step is carried over: 0.75 of a step runs nothing, and a second 0.75
  // makes 1.5, which runs one step and leaves half.
  scene.world.update(0.75f / 120);
  EXPECT_EQ(steps, 0);
  scene.world.update(0.75f / 120);
  EXPECT_EQ(steps, 1);
  // One second is worth 120 steps, but the cap lets three run, taking the count from 1 to 4. The
  // following update adds just one; had the excess been kept, it would have run three again.
  scene.world.setUpdateFPS(120, 3);
  scene.world.update(1.0f);
  EXPECT_EQ(steps, 4);
  scene.world.update(1.0f / 120);
  EXPECT_EQ(steps, 5);
}

// Two runs of one scene of a stack and tumbling bodies give the same numbers to the bit.
TEST(BodyTest, TwoRunsGiveTheSamePositions) {
  // The scene is built anew inside the lambda, so nothing carries over from the first run to the
  // second. The growing tilt and sideways offset make the stack topple into many contacts, where a
  // change in solving order would show.
  auto run = [] {
    Scene scene;
    scene.floor();
    std::vector<Body*> bodies;
    for (int i = 0; i < 8; i++)
      bodies.push_back(scene.box(Ogre::Vector3(1), 1, Ogre::Vector3(0.1f * i, 0.6f + 1.2f * i, 0),
                                 Ogre::Quaternion(Ogre::Degree(7.0f * i), Ogre::Vector3::UNIT_Z)));
    bodies.push_back(scene.ball(0.3f, 2, Ogre::Vector3(0.2f, 12, 0.1f)));
    scene.run(120);
    std::vector<float> out;
    for (Body* b : bodies) {
      const Ogre::Vector3 p = Scene::position(b);
      out.insert(out.end(), {p.x, p.y, p.z});
    }
    return out;
  };
  EXPECT_EQ(run(), run());
}

TEST(BodyTest, BodiesAreVisitedInCreationOrder) {
  Scene scene;
  Body* a = scene.box(Ogre::Vector3(1), 1, Ogre::Vector3::ZERO);
  Body* b = scene.box(Ogre::Vector3(1), 0, Ogre::Vector3(3, 0, 0));
  Body* c = scene.box(Ogre::Vector3(1), 1, Ogre::Vector3(6, 0, 0));
  // Turning the static body into a dynamic one must not move it in the world's list.
  b->setMass(2);
  EXPECT_EQ(scene.world.getFirstBody(), a);
  EXPECT_EQ(a->getNext(), b);
  EXPECT_EQ(b->getNext(), c);
  EXPECT_EQ(c->getNext(), nullptr);
  std::vector<const NewtonBody*> found;
  // Along X the boxes span -0.5 to 0.5, 2.5 to 3.5 and 5.5 to 6.5, so an upper bound of 3.6 takes
  // in the first two and leaves out the third.
  const float lo[3] = {-1, -1, -1}, hi[3] = {3.6f, 1, 1};
  NewtonWorldForEachBodyInAABBDo(
      scene.world.getNewtonWorld(), lo, hi,
      [](const NewtonBody* body, void* user) { static_cast<std::vector<const NewtonBody*>*>(user)->push_back(body); },
      &found);
  EXPECT_EQ(found, (std::vector<const NewtonBody*>{a->getNewtonBody(), b->getNewtonBody()}));
}

}  // namespace
}  // namespace OgreNewt
