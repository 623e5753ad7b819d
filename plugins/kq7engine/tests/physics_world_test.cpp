// The scene's physics: the world's switches and step, bodies under gravity and queued forces,
// move and rotate requests, reset, ray casts and the impulse point, on scenes stepped frame by frame.
#include "KQ7Physics.h"
#include "KQ7Scene.h"
#include "physics_fixture.h"

namespace {

using PhysicsWorldTest = PhysicsTest;

// The scene's frames still run while the world is switched off, but bodies hold their poses; a
// reset is the one thing that gets through. The test builds up to that: rates, an idle body, a
// reset, then the switch.
TEST_F(PhysicsWorldTest, ANewWorldIsOffAndAResetMadeWhileOffWaitsForTheFirstStep) {
  onVm([&] {
    EXPECT_FALSE(world->GetPhysicWorldEnable());
    EXPECT_EQ(world->GetPhysicFPS(), 120);
    EXPECT_EQ(world->GetPhysicGravity(), Ogre::Vector3(0, -9.81f, 0));
    EXPECT_EQ(world->GetMaxBodyPair(), 100u);
    // A rate of 30 is refused without an error and the old 120 stays, while 1000 is taken. Each
    // time the wrapper's value and the Newton world's own rate are compared, since the two must
    // not drift apart.
    world->SetPhysicFPS(30);
    EXPECT_EQ(world->GetPhysicFPS(), 120);
    EXPECT_FLOAT_EQ(world->GetPhysicWorld()->getUpdateFPS(), 120);
    world->SetPhysicFPS(1000);
    EXPECT_EQ(world->GetPhysicFPS(), 1000);
    EXPECT_FLOAT_EQ(world->GetPhysicWorld()->getUpdateFPS(), 1000);
    world->SetPhysicFPS(120);

    KQ7::SBody* body = box("falling", Ogre::Vector3(0, 5, 0));
    body->SetMass(1);
    // The body has mass and gravity is set, so only the world's switch keeps it at 5 through these
    // 30 frames.
    frames(30);
    EXPECT_EQ(body->GetParentNode()->GetGlobalPosition(), Ogre::Vector3(0, 5, 0));
    // The reset is the kit's at the next step, which a world that is off still makes.
    body->GetParentNode()->SetPosition(Ogre::Vector3(0, 7, 0));
    world->ResetPhysicWorld();
    EXPECT_TRUE(world->GetResetPhysicWorld());
    // The node is back from 7 to its stored height of 5 before a frame has run; the flag alone
    // stays up until the step that clears it.
    EXPECT_EQ(body->GetParentNode()->GetGlobalPosition(), Ogre::Vector3(0, 5, 0));
    frames(1);
    EXPECT_FALSE(world->GetResetPhysicWorld());
    EXPECT_EQ(body->GetParentNode()->GetGlobalPosition(), Ogre::Vector3(0, 5, 0));
    world->SetPhysicWorldEnable(true);
    frames(1);
    EXPECT_LT(body->GetParentNode()->GetGlobalPosition().y, 5.0f);
  });
}

// Frames here add up to real durations: 60 of them are one second, which is two sub-steps a frame
// at the default rate of 120.
TEST_F(PhysicsWorldTest, BodiesFallWithTheWorldsGravityAndDriveTheirSubtrees) {
  onVm([&] {
    world->SetPhysicWorldEnable(true);
    KQ7::SBody* falling = box("falling", Ogre::Vector3(0, 10, 0));
    falling->SetMass(1);
    KQ7::SNode* carried = scene->CreateNode("carried");
    carried->AttachToParent(falling->GetParentNode());
    // Set after attaching, so it is an offset from the parent; the check below expects the
    // parent's position plus (1, 0, 0).
    carried->SetPosition(Ogre::Vector3(1, 0, 0));
    KQ7::SBody* carriedBody = carried->CreateBoxBody(Ogre::Vector3(0.2f, 0.2f, 0.2f));
    KQ7::SBody* weightless = box("weightless", Ogre::Vector3(5, 10, 0));
    weightless->SetMass(1);
    weightless->SetGravityEnable(false);
    // No mass is set here, so gravity does not move the body, unlike the weightless one, which has
    // mass but its gravity switched off.
    KQ7::SBody* fixed = box("fixed", Ogre::Vector3(-5, 10, 0));
    KQ7::SNode* follower = scene->CreateNode("follower");
    follower->AttachToParent(fixed->GetParentNode());
    KQ7::SBody* followerBody = follower->CreateBoxBody(Ogre::Vector3(0.2f, 0.2f, 0.2f));

    frames(60);
    const float fallen = 10 - falling->GetParentNode()->GetGlobalPosition().y;
    // Half of 9.81 times one second squared is 4.905. The 2 % leaves room for stepping: updating
    // velocity before position over 120 steps lands about 1/120, or 0.8 %, too far.
    EXPECT_NEAR(fallen, 4.905f, 4.905f * 0.02f);
    EXPECT_NEAR(weightless->GetParentNode()->GetGlobalPosition().y, 10, 1e-6);
    EXPECT_NEAR(fixed->GetParentNode()->GetGlobalPosition().y, 10, 1e-6);
    // The massless child of a falling body is moved by the node-update callback.
    expectNear(carriedBody->GetPosition(), carried->GetGlobalPosition(), 1e-5f);
    expectNear(carried->GetGlobalPosition(), falling->GetParentNode()->GetGlobalPosition() + Ogre::Vector3(1, 0, 0),
               1e-4f);
    // A massless body's children still follow their nodes when it is moved.
    fixed->GetParentNode()->GetOgreSceneNodePointer()->setPosition(Ogre::Vector3(-5, 12, 0));
    // The Ogre node was moved directly, past the SNode, so the change has to be flagged by hand
    // for the next frame to carry it to the child's body.
    fixed->GetParentNode()->SetDirty(true);
    frames(1);
    expectNear(followerBody->GetPosition(), Ogre::Vector3(-5, 12, 0), 1e-5f);

    world->SetPhysicGravity(Ogre::Vector3(0, 0, -5));
    KQ7::SBody* sideways = box("sideways", Ogre::Vector3(20, 0, 0));
    sideways->SetMass(1);
    frames(60);
    // Half of 5 times one second squared is 2.5, now along negative z. The body is made 20 units
    // away, clear of the others.
    EXPECT_NEAR(-sideways->GetParentNode()->GetGlobalPosition().z, 2.5f, 2.5f * 0.02f);
  });
}

// Each body gets its own height, so that none runs into another, and gravity is zero, so that a
// velocity comes from the tested force alone.
TEST_F(PhysicsWorldTest, ForcesActInTheCallbacksOrderAndOneShotValuesLastOneSubStep) {
  onVm([&] {
    world->SetPhysicWorldEnable(true);
    world->SetPhysicGravity(Ogre::Vector3::ZERO);
    KQ7::SBody* pushed = box("pushed", Ogre::Vector3(0, 0, 0));
    pushed->SetMass(1);
    pushed->SetForce(Ogre::Vector3(120, 0, 0));
    frames(1);
    // 120 units of force on a mass of 1 for one sub-step of 1/120 s give a speed of 1. The frame
    // has two sub-steps, so a force that lasted the whole frame would give 2.
    EXPECT_NEAR(pushed->GetVelocity().x, 1.0f, 0.01f);
    EXPECT_EQ(pushed->GetForce(), Ogre::Vector3::ZERO);

    KQ7::SBody* steady = box("steady", Ogre::Vector3(0, 10, 0));
    steady->SetMass(1);
    steady->SetConstantForce(Ogre::Vector3(10, 0, 0));
    frames(60);
    // The constant force acts in all 120 sub-steps: 10 on a mass of 1 for one second gives 10, and
    // the value is still set afterwards.
    EXPECT_NEAR(steady->GetVelocity().x, 10.0f, 0.1f);
    EXPECT_EQ(steady->GetConstantForce(), Ogre::Vector3(10, 0, 0));

    KQ7::SBody* turned = box("turned", Ogre::Vector3(0, 20, 0), Ogre::Vector3(1, 1, 1),
                             Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_Y));
    turned->SetMass(1);
    turned->SetLocalForce(Ogre::Vector3(120, 0, 0));
    frames(1);
    // A quarter turn about y carries the body's own x axis to the world's negative z, so the local
    // force shows up there and not along x.
    EXPECT_NEAR(turned->GetVelocity().z, -1.0f, 0.01f);
    EXPECT_NEAR(turned->GetVelocity().x, 0.0f, 0.01f);
    EXPECT_EQ(turned->GetLocalForce(), Ogre::Vector3::ZERO);

    // A frozen body with a force but no velocity stays frozen; a request wakes it.
    KQ7::SBody* frozen = box("frozen", Ogre::Vector3(0, 30, 0));
    frozen->SetMass(1);
    frozen->SetFreezeState(true);
    frozen->SetForce(Ogre::Vector3(120, 0, 0));
    frames(1);
    EXPECT_TRUE(frozen->GetFreezeState());
    EXPECT_EQ(frozen->GetParentNode()->GetGlobalPosition(), Ogre::Vector3(0, 30, 0));
    frozen->MoveToPosition(Ogre::Vector3(1, 30, 0), 0.3f);
    frames(1);
    EXPECT_FALSE(frozen->GetFreezeState());
    EXPECT_GT(frozen->GetParentNode()->GetGlobalPosition().x, 0.0f);
  });
}

// A request is used up by the next frame whether or not a sub-step ran in it. Clearing only after
// a real sub-step would leave an old target to act in a later frame.
TEST_F(PhysicsWorldTest, MoveAndRotateRequestsLastOneUpdate) {
  onVm([&] {
    world->SetPhysicWorldEnable(true);
    world->SetPhysicGravity(Ogre::Vector3::ZERO);
    // One sub-step a frame.
    clock = 8334;
    KQ7::SBody* mover = box("mover", Ogre::Vector3(0, 0, 0));
    mover->SetMass(1);
    mover->MoveToPosition(Ogre::Vector3(10, 0, 0), 0.3f);
    frames(1);
    // The factor is the share of the way covered in the sub-step: 0.3 of 10 is 3.
    EXPECT_NEAR(mover->GetParentNode()->GetGlobalPosition().x, 3.0f, 3.0f * 0.05f);
    EXPECT_FALSE(mover->IsMoving());
    // Having covered 3 units in 1/120 s the body is still very fast; without this it would drift
    // on and the comparison with the stored position would fail.
    mover->SetVelocity(Ogre::Vector3::ZERO);

    // A frame too short for a sub-step drops the request.
    const Ogre::Vector3 before = mover->GetParentNode()->GetGlobalPosition();
    clock = 1000;
    mover->MoveToPosition(Ogre::Vector3(20, 0, 0), 0.3f);
    mover->RotateToOrientation(Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_Y), 0.3f);
    frames(1);
    EXPECT_FALSE(mover->IsMoving());
    EXPECT_FALSE(mover->IsRotating());
    clock = 8334;
    // This frame is long enough for a sub-step, so a request that had survived the short frame
    // would move or turn the body here.
    frames(1);
    expectNear(mover->GetParentNode()->GetGlobalPosition(), before, 1e-5f);
    EXPECT_NEAR(mover->GetOmega().length(), 0, 1e-6);

    mover->MoveToPosition(Ogre::Vector3(20, 0, 0), 0.3f);
    mover->RotateToOrientation(Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_Y), 0.3f);
    mover->SetPositionOrientation(before, Ogre::Quaternion::IDENTITY);
    // Setting a pose cancels the pending move but leaves the rotation request standing; only the
    // reset further down drops that too.
    EXPECT_FALSE(mover->IsMoving());
    EXPECT_TRUE(mover->IsRotating());
    mover->Reset();
    EXPECT_FALSE(mover->IsRotating());
  });
}

TEST_F(PhysicsWorldTest, AResetRestoresTheStoredPoseAndKeepsWhatIsTheBodys) {
  onVm([&] {
    world->SetPhysicWorldEnable(true);
    KQ7::SBody* body = box("body", Ogre::Vector3(1, 2, 3));
    KQ7::SMaterialID* material = world->CreatePhysicMaterialID("steel");
    body->SetMaterialID(material);
    body->SetMass(2);
    body->SetFluidVolumeRatio(0.5f);
    body->SetFluidViscosity(0.7f);
    // The body falls for ten frames, so that the reset has a pose to undo.
    frames(10);
    body->SetVelocity(Ogre::Vector3(1, 1, 1));
    body->SetOmega(Ogre::Vector3(1, 0, 0));
    body->SetForce(Ogre::Vector3(1, 0, 0));
    body->SetTorque(Ogre::Vector3(1, 0, 0));
    body->SetConstantForce(Ogre::Vector3(1, 0, 0));
    body->SetConstantTorque(Ogre::Vector3(1, 0, 0));
    body->SetGlobalForce(Ogre::Vector3(1, 0, 0));
    body->SetLocalForce(Ogre::Vector3(0, 1, 0));
    body->SetLocalLocationForce(Ogre::Vector3(0, 0, 1));
    body->SetGlobalLocationForce(Ogre::Vector3(0, 1, 1));
    body->Reset();
    expectNear(body->GetParentNode()->GetGlobalPosition(), Ogre::Vector3(1, 2, 3), 1e-6f);
    EXPECT_EQ(body->GetVelocity(), Ogre::Vector3::ZERO);
    EXPECT_EQ(body->GetOmega(), Ogre::Vector3::ZERO);
    // These five are wiped together with both velocities.
    for (const Ogre::Vector3& cleared : {body->GetForce(), body->GetTorque(), body->GetConstantForce(),
                                         body->GetConstantTorque(), body->GetGlobalForce()}) {
      EXPECT_EQ(cleared, Ogre::Vector3::ZERO);
    }
    // The local force and the two location forces outlive the reset, so a caller who wants them
    // gone has to zero them itself.
    EXPECT_EQ(body->GetLocalForce(), Ogre::Vector3(0, 1, 0));
    EXPECT_EQ(body->GetLocalLocationForce(), Ogre::Vector3(0, 0, 1));
    EXPECT_EQ(body->GetGlobalLocationForce(), Ogre::Vector3(0, 1, 1));
    EXPECT_FLOAT_EQ(body->GetFluidWaterToVolumeRatio(), 0.5f);
    EXPECT_FLOAT_EQ(body->GetFluidViscosity(), 0.7f);
    EXPECT_FLOAT_EQ(body->GetMass(), 2);
    EXPECT_EQ(body->GetMaterialName(), "steel");
  });
}

// The world is never enabled and no frame is run: casts see bodies as soon as they are created.
TEST_F(PhysicsWorldTest, RayCastsFindTheNearestHitAndEveryHitInOrder) {
  onVm([&] {
    box("near", Ogre::Vector3(0, 0, 0));
    box("middle", Ogre::Vector3(0, -3, 0));
    box("far", Ogre::Vector3(0, -6, 0));
    float distance = 0;
    Ogre::Vector3 normal;
    KQ7::SBody* hit = world->PhysicsRayCast(Ogre::Vector3(0, 10, 0), Ogre::Vector3(0, -1, 0), 100, distance, normal);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->GetParentNode()->GetName(), "near");
    // The ray starts at 10 and the unit box's top face is at 0.5, hence 9.5, with the normal
    // pointing back up at the start.
    EXPECT_NEAR(distance, 9.5f, 0.002f);
    expectNear(normal, Ogre::Vector3(0, 1, 0), 1e-4f);
    EXPECT_EQ(world->PhysicsRayCast(Ogre::Vector3(5, 10, 0), Ogre::Vector3(0, -1, 0), 100, distance, normal), nullptr);

    // The direction is given with lengths 1 and 5 to show that only its heading counts: distances
    // stay in world units and the reach stays 100.
    for (const float length : {1.0f, 5.0f}) {
      const std::vector<KQ7::MRAYINFO> hits =
          world->PhysicsRayCast(Ogre::Vector3(0, 10, 0), Ogre::Vector3(0, -length, 0), 100);
      ASSERT_EQ(hits.size(), 3u) << length;
      EXPECT_EQ(hits[0].body->GetParentNode()->GetName(), "near");
      EXPECT_EQ(hits[1].body->GetParentNode()->GetName(), "middle");
      EXPECT_EQ(hits[2].body->GetParentNode()->GetName(), "far");
      EXPECT_NEAR(hits[0].distance, 9.5f, 0.002f);
      // The top faces of the lower boxes are at -2.5 and -5.5, so the distances are 12.5 and 15.5.
      EXPECT_NEAR(hits[1].distance, 12.5f, 0.002f);
      EXPECT_NEAR(hits[2].distance, 15.5f, 0.002f);
    }
  });
}

TEST_F(PhysicsWorldTest, TheImpulsePointPushesAwayWithItsFallOffAndPostsItsHits) {
  onVm([&] {
    world->SetPhysicWorldEnable(true);
    world->SetPhysicGravity(Ogre::Vector3::ZERO);
    KQ7::SBody* near = box("near", Ogre::Vector3(1, 0, 0));
    near->SetMass(1);
    KQ7::SBody* fixed = box("fixed", Ogre::Vector3(-1, 0, 0));
    // Its nearest face lies exactly at the radius.
    KQ7::SBody* edge = box("edge", Ogre::Vector3(0, 0, 1.5f));
    edge->SetMass(1);
    world->ApplyImpulsePoint(Ogre::Vector3::ZERO, 1, 1);
    // The near face is 0.5 from the point. The result fits a squared fall-off, 1 - 0.5 * 0.5 =
    // 0.75; a linear one would give 0.5.
    EXPECT_NEAR(near->GetVelocity().x, 0.75f, 0.75f * 0.02f);
    EXPECT_NEAR(near->GetVelocity().y, 0, 1e-4);
    EXPECT_NEAR(edge->GetVelocity().length(), 0, 1e-5);
    // The hits are posted during the call itself, with no frame in between. A set is compared
    // because their order is not part of the contract. The edge body is listed although its push
    // has fallen to zero, and so is the massless one.
    std::set<KQ7::SBody*> hits(impulses.begin(), impulses.end());
    EXPECT_EQ(hits, (std::set<KQ7::SBody*>{near, fixed, edge}));
    frames(10);
    EXPECT_EQ(fixed->GetParentNode()->GetGlobalPosition(), Ogre::Vector3(-1, 0, 0));
    // The list keeps growing from call to call, so it is emptied before the next check.
    impulses.clear();
    world->ApplyImpulsePoint(Ogre::Vector3::ZERO, 0, 1);
    EXPECT_TRUE(impulses.empty());
  });
}

}  // namespace
