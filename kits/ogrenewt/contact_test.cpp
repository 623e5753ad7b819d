// Materials and contacts against first principles: bounce heights, sliding distances, slopes,
// pairs that do not collide, what a contact callback reads, stacks and the cache.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "kit_test_scene.h"

namespace OgreNewt {
namespace {

using testing::kG;
using testing::Scene;

// A contact callback built from two functions.
class Callback : public ContactCallback {
 public:
  // By default every overlapping pair is accepted and its contacts are left as they are, so a test
  // replaces only the function it needs.
  std::function<int(Body*, Body*)> overlap = [](Body*, Body*) { return 1; };
  std::function<void(ContactJoint&)> process = [](ContactJoint&) {};
  int onAABBOverlap(Body* a, Body* b, int) override { return overlap(a, b); }
  void contactsProcess(ContactJoint& joint, float, int) override { process(joint); }
};

// The highest point a ball reaches after its first bounce.
float bounceHeight(float elasticity, bool setElasticity) {
  // The ball's centre starts at 1.1 with a radius of 0.1, a fall of exactly 1, so the result is
  // also the fraction of the drop that is regained.
  Scene scene;
  scene.floor();
  // Without this call the world's own default applies and the elasticity argument has no effect.
  if (setElasticity)
    NewtonMaterialSetDefaultElasticity(scene.world.getNewtonWorld(), 0, 0, elasticity);
  Body* ball = scene.ball(0.1f, 1, Ogre::Vector3(0, 1.1f, 0));
  bool bounced = false;
  float highest = 0;
  for (int i = 0; i < 240; i++) {
    scene.world.update(1.0f / 60);
    // Stays true from the first upward velocity on, so the height of the initial fall is never
    // recorded.
    bounced = bounced || ball->getVelocity().y > 0;
    if (bounced) highest = std::max(highest, Scene::position(ball).y - 0.1f);
    // Falling again means the top has been passed. Going on would let later, lower bounces run for
    // nothing.
    if (bounced && ball->getVelocity().y < 0) break;
  }
  return highest;
}

TEST(ContactTest, ABallBouncesToTheSquareOfItsElasticity) {
  // The speed after the bounce is e times the speed before it, and height goes with the square of
  // speed: 0.5 gives 0.25 of the drop, 0.8 gives 0.64.
  for (float e : {0.5f, 0.8f})
    EXPECT_NEAR(bounceHeight(e, true), e * e, 0.05f * e * e) << "elasticity " << e;
  EXPECT_NEAR(bounceHeight(0.4f, false), 0.16f, 0.05f * 0.16f) << "the default elasticity";
}

// How far a 1 m box launched at 5 m/s slides on a floor of kinetic friction mu.
float slide(float mu) {
  Scene scene;
  scene.floor();
  NewtonMaterialSetDefaultFriction(scene.world.getNewtonWorld(), 0, 0, mu, mu);
  Body* box = scene.box(Ogre::Vector3(1), 1, Ogre::Vector3(0, 0.5f, 0));
  // Lets the box settle on the floor, so that the slide is measured from a body already in
  // contact.
  scene.run(10);
  const float start = Scene::position(box).x;
  box->setVelocity(Ogre::Vector3(5, 0, 0));
  scene.run(420);
  return Scene::position(box).x - start;
}

TEST(ContactTest, ASlidingBoxStopsWhereKineticFrictionSays) {
  for (float mu : {0.5f, 0.2f}) {
    // The distance is v² / (2 mu g): 25 / kG for a mu of 0.5 and 62.5 / kG for 0.2.
    const float expected = 25 / (2 * mu * kG);
    EXPECT_NEAR(slide(mu), expected, 0.05f * expected) << "mu " << mu;
  }
}

TEST(ContactTest, ABoxOnASlopeHoldsOrSlidesByItsFrictions) {
  const Ogre::Quaternion tilt(Ogre::Degree(20), Ogre::Vector3::UNIT_Z);
  struct Case {
    float staticMu, kineticMu;
  };
  // The tangent of 20 degrees is about 0.364. Static friction of 0.5 is above it and holds the
  // box; 0.3 is below it and lets the box slide.
  for (const Case& c : {Case{0.5f, 0.4f}, Case{0.3f, 0.2f}}) {
    Scene scene;
    scene.floor(tilt);
    NewtonMaterialSetDefaultFriction(scene.world.getNewtonWorld(), 0, 0, c.staticMu, c.kineticMu);
    // The offset is turned along with the box, so its lower face lies flush on the tilted floor.
    Body* box = scene.box(Ogre::Vector3(1), 1, tilt * Ogre::Vector3(0, 0.5f, 0), tilt);
    scene.run(6);
    const Ogre::Vector3 start = Scene::position(box);
    // The box may already be moving after the settling run, so the gain in speed is compared, not
    // the speed itself.
    const float speed = box->getVelocity().length();
    scene.run(120);
    const float moved = Scene::position(box).distance(start);
    if (c.staticMu == 0.5f) {
      EXPECT_LT(moved, 0.01f);
    } else {
      // Gravity along the slope less kinetic friction: kG (0.342 - 0.188), about 0.154 kG. The run
      // of 120 counts as two seconds, hence the factor of 2 below.
      const float a = kG * (std::sin(Ogre::Math::PI / 9) - 0.2f * std::cos(Ogre::Math::PI / 9));
      EXPECT_NEAR(box->getVelocity().length() - speed, a * 2, 0.05f * a * 2);
    }
  }
}

TEST(ContactTest, PairsThatDoNotCollidePassThrough) {
  // Way 0 switches the pair off through its default and way 1 through a callback that answers 0.
  // The callback is attached only in way 1, so each route is tested alone.
  for (int way = 0; way < 2; way++) {
    Scene scene;
    scene.floor();
    MaterialID ghost(&scene.world);
    MaterialPair pair(&scene.world, &ghost, scene.world.getDefaultMaterialID());
    Callback callback;
    if (way == 0) pair.setDefaultCollidable(0);
    callback.overlap = [](Body*, Body*) { return 0; };
    if (way == 1) pair.setContactCallback(&callback);
    Body* ball = scene.ball(0.2f, 1, Ogre::Vector3(0, 1, 0));
    ball->setMaterialGroupID(&ghost);
    // The group is also set by its id through Newton's own call, and both ways of reading it back
    // must agree.
    NewtonBodySetMaterialGroupID(ball->getNewtonBody(), ghost.getID());
    EXPECT_EQ(ball->getMaterialGroupID(), &ghost);
    EXPECT_EQ(NewtonBodyGetMaterialGroupID(ball->getNewtonBody()), ghost.getID());
    scene.run(60);
    EXPECT_LT(Scene::position(ball).y, -1.0f) << "way " << way;
  }
}

TEST(ContactTest, AnOverlapAnswerChangedBetweenStepsActsAtTheNext) {
  Scene scene;
  scene.floor();
  MaterialID material(&scene.world);
  MaterialPair pair(&scene.world, &material, scene.world.getDefaultMaterialID());
  Callback callback;
  int answer = 1;
  // Captures answer by reference, so changing the variable later changes what the callback
  // returns.
  callback.overlap = [&](Body*, Body*) { return answer; };
  pair.setContactCallback(&callback);
  Body* box = scene.box(Ogre::Vector3(1), 1, Ogre::Vector3(0, 0.5f, 0));
  box->setMaterialGroupID(&material);
  scene.run(60);
  EXPECT_NEAR(Scene::position(box).y, 0.5f, 0.01f);
  answer = 0;
  // One step of free fall gives kG / 120 downward. The contact on which the box has been resting
  // must not hold it for even that step.
  scene.world.update(1.0f / 120);
  EXPECT_LT(box->getVelocity().y, -0.05f);
}

struct Touch {
  Ogre::Vector3 position, normal, force;
  float speed = 0;
  // Which body comes first in the joint is not fixed, and the direction of the normal depends on
  // it.
  bool ballIsBody0 = false;
  int contacts = 0;
};

TEST(ContactTest, AFallingBallsFirstContactAndItsRestingForce) {
  Scene scene;
  Body* floor = scene.floor();
  MaterialID material(&scene.world);
  MaterialPair pair(&scene.world, &material, scene.world.getDefaultMaterialID());
  // No bounce for this pair, so the ball stays on the floor after landing and its resting force
  // can be read.
  NewtonMaterialSetDefaultElasticity(scene.world.getNewtonWorld(), material.getID(), 0, 0);
  Callback callback;
  std::vector<Touch> touches;
  callback.process = [&](ContactJoint& joint) {
    Touch touch;
    Contact contact = joint.getFirstContact();
    // A failed assertion returns from this callback only; the test itself goes on to the checks
    // below.
    ASSERT_TRUE(static_cast<bool>(contact));
    touch.ballIsBody0 = joint.getBody0() != floor;
    NewtonMaterialGetContactPositionAndNormal(contact.getMaterial(), joint.getBody0()->getNewtonBody(),
                                              touch.position.ptr(), touch.normal.ptr());
    touch.speed = NewtonMaterialGetContactNormalSpeed(contact.getMaterial());
    contact.getForce(touch.force);
    // Walks contact to the end of the list, so everything read from the first contact has to come
    // before this loop.
    for (; contact; contact = contact.getNext()) touch.contacts++;
    touches.push_back(touch);
  };
  pair.setContactCallback(&callback);
  Body* ball = scene.ball(0.1f, 2, Ogre::Vector3(0, 1.1f, 0));
  ball->setMaterialGroupID(&material);
  scene.run(60);
  ASSERT_FALSE(touches.empty());
  // Refers into touches, which the next run appends to, so it must not be used after that run.
  const Touch& first = touches.front();
  // A fall of 1 ends at the speed √(2 g · 1).
  EXPECT_NEAR(first.speed, std::sqrt(2 * kG * 1.0f), 0.03f * std::sqrt(2 * kG));
  // The normal points toward body 0: up when that is the ball, down when it is the floor.
  EXPECT_LT(first.normal.distance(Ogre::Vector3(0, first.ballIsBody0 ? 1.0f : -1.0f, 0)), 0.01f);
  EXPECT_NEAR(first.position.y, 0, 0.01f);
  // At the first touch no contact force has been worked out yet, so the callback reads zero.
  EXPECT_EQ(first.force, Ogre::Vector3::ZERO);
  scene.run(60);
  const Touch& resting = touches.back();
  // At rest the floor carries the ball's weight, its mass of 2 times kG.
  EXPECT_NEAR(resting.force.dotProduct(resting.normal), 2 * kG, 0.05f * 2 * kG);

  NewtonJoint* joint = NewtonBodyGetFirstContactJoint(ball->getNewtonBody());
  ASSERT_NE(joint, nullptr);
  EXPECT_EQ(NewtonJointIsActive(joint), 1);
  const NewtonBody* other = NewtonJointGetBody0(joint) == ball->getNewtonBody() ? NewtonJointGetBody1(joint)
                                                                                 : NewtonJointGetBody0(joint);
  EXPECT_EQ(other, floor->getNewtonBody());
  EXPECT_EQ(NewtonBodyGetNextContactJoint(ball->getNewtonBody(), joint), nullptr);
  // Lifted well clear of the floor, much farther than one step of falling can undo. The joint may
  // then be gone or merely inactive, and both are accepted below.
  ball->setPositionOrientation(Scene::position(ball) + Ogre::Vector3(0, 0.1f, 0), Ogre::Quaternion::IDENTITY);
  scene.world.update(1.0f / 60);
  joint = NewtonBodyGetFirstContactJoint(ball->getNewtonBody());
  EXPECT_TRUE(joint == nullptr || NewtonJointIsActive(joint) == 0);
}

TEST(ContactTest, ABoxRestingOnAFaceOffersFourContacts) {
  Scene scene;
  scene.floor();
  MaterialID material(&scene.world);
  MaterialPair pair(&scene.world, &material, scene.world.getDefaultMaterialID());
  Callback callback;
  int most = 0;
  callback.process = [&](ContactJoint& joint) {
    int count = 0;
    for (Contact c = joint.getFirstContact(); c; c = c.getNext()) count++;
    // Keeps the largest count of all the callbacks, since a single step may offer fewer contacts.
    most = std::max(most, count);
  };
  pair.setContactCallback(&callback);
  Body* box = scene.box(Ogre::Vector3(1), 1, Ogre::Vector3(0, 0.5f, 0));
  box->setMaterialGroupID(&material);
  scene.run(30);
  EXPECT_GE(most, 4);
}

TEST(ContactTest, AStackOfTenStandsAndAnInvalidatedCacheLeavesItStanding) {
  Scene scene;
  scene.world.setSolverModel(0);
  scene.floor();
  std::vector<Body*> stack;
  // The boxes start exactly face to face, with centres from 0.5 to 9.5, so nothing has to drop
  // into place.
  for (int i = 0; i < 10; i++) stack.push_back(scene.box(Ogre::Vector3(1), 1, Ogre::Vector3(0, 0.5f + i, 0)));
  scene.run(30);
  // Measured after a short settling run. The later check thus allows for the first sag but not for
  // drift, before or after the cache is dropped.
  const Ogre::Vector3 top = Scene::position(stack.back());
  scene.run(150);
  NewtonInvalidateCache(scene.world.getNewtonWorld());
  scene.run(150);
  EXPECT_LT(Scene::position(stack.back()).distance(top), 0.01f);
}

}  // namespace
}  // namespace OgreNewt
