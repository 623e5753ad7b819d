// Node bodies over their shapes: clamped sizes, base scale, rotation and offsets seen through ray
// casts, the fluid mode, the debug lines, and lifetimes that end inside delivery or with the scene.
#include "KQ7Entity.h"
#include "KQ7Physics.h"
#include "KQ7Scene.h"
#include "KQ7Skeleton.h"
#include "physics_fixture.h"
#include "test_meshes.h"

namespace {

// Drives node bodies through the fixture's shared world and scene, with the work of each test run
// inside onVm. The shape test never steps the world: it measures bodies from outside with reach,
// whose rays all end at the origin, so a body has to be deleted before the next one there is
// measured. The fluid, lifetime and repeat tests enable the world, advance it with frames and read
// back positions, velocities or pair counts. The remaining tests look at what a body reports after
// a switch of mode or of its debug lines.
class PhysicsBodiesTest : public PhysicsTest {
 protected:
  // Where a ray from `from` toward the origin first meets the bodies, as a distance from the origin.
  float reach(const Ogre::Vector3& from) {
    // The hit is measured from the ray's start, so it is taken from the full length: from (10, 0,
    // 0) a hit at 9 gives a reach of 1. A miss gives -1, which no expected reach equals.
    float distance = -1;
    Ogre::Vector3 normal;
    if (!world->PhysicsRayCast(from, -from, from.length(), distance, normal)) return -1;
    return from.length() - distance;
  }
};

TEST_F(PhysicsBodiesTest, ShapesClampTheirSizesAndKeepTheirProportionsTurnsAndCentres) {
  onVm([&] {
    KQ7::SNode* plain = scene->CreateNode("plain");
    // Zero and negative sizes both end at the minimum of 0.0001; a negative one is not turned
    // positive. The 2 shows that each axis is clamped by itself.
    KQ7::SShapeBox direct("direct", plain, Ogre::Vector3(0, 2, -1));
    EXPECT_EQ(direct.GetSize(), Ogre::Vector3(0.0001f, 2, 0.0001f));
    // The same limit holds through the node's own call, here also for a size that is positive but
    // too small.
    KQ7::SBody* thin = plain->CreateBoxBody(Ogre::Vector3(1e-6f, 2, -1));
    ASSERT_NE(thin, nullptr);
    EXPECT_EQ(static_cast<KQ7::SShapeBox*>(thin->GetShape())->GetSize(), Ogre::Vector3(0.0001f, 2, 0.0001f));
    plain->DeleteBody();

    KQ7::SShapeBox offset("offset", plain, Ogre::Vector3(1, 1, 1), Ogre::Vector3(0, 1, 0));
    EXPECT_EQ(offset.GetComputedOffset(), Ogre::Vector3(0, 1, 0));
    EXPECT_EQ(offset.GetBaseOffset(), Ogre::Vector3(0, 1, 0));

    // Three different radii, so that two swapped axes would show in the rays below.
    KQ7::SBody* ellipsoid = plain->CreateEllipsoidBody(Ogre::Vector3(1, 2, 4));
    EXPECT_EQ(ellipsoid->GetShape()->GetBaseScale(), Ogre::Vector3(1, 2, 4));
    EXPECT_NEAR(reach(Ogre::Vector3(10, 0, 0)), 1, 0.01f);
    EXPECT_NEAR(reach(Ogre::Vector3(0, 10, 0)), 2, 0.01f);
    EXPECT_NEAR(reach(Ogre::Vector3(0, 0, 10)), 4, 0.01f);
    plain->DeleteBody();

    KQ7::SBody* capsule = plain->CreateCapsuleBody(0.5f, 3);
    // A quarter turn about Z, w = z = cos 45°, which carries the shape's X axis onto Y. The
    // capsule therefore stands upright: half its height of 3 along Y, its radius of 0.5 along X.
    const Ogre::Quaternion& turn = capsule->GetShape()->GetBaseRotation();
    EXPECT_NEAR(turn.w, 0.7071068f, 1e-6f);
    EXPECT_NEAR(turn.z, 0.7071068f, 1e-6f);
    EXPECT_NEAR(reach(Ogre::Vector3(0, 10, 0)), 1.5f, 0.01f);
    EXPECT_NEAR(reach(Ogre::Vector3(10, 0, 0)), 0.5f, 0.01f);
    // The node's scale works along the node's axes, not those of the turned shape: doubling Y
    // takes the reach from 1.5 to 3.
    plain->SetScale(Ogre::Vector3(1, 2, 1));
    EXPECT_NEAR(reach(Ogre::Vector3(0, 10, 0)), 3, 0.01f);
    // The node serves the later shapes too, so its scale has to go back to one.
    plain->SetScale(Ogre::Vector3(1, 1, 1));
    plain->DeleteBody();

    KQ7::SBody* cone = plain->CreateConeBody(0.5f, 2);
    // Unlike the capsule, the cone stays unturned and lies along X. Its height of 2 is centred on
    // the node, so tip and base are both 1 away.
    EXPECT_EQ(cone->GetShape()->GetBaseRotation(), Ogre::Quaternion::IDENTITY);
    EXPECT_NEAR(reach(Ogre::Vector3(10, 0, 0)), 1, 0.01f);
    EXPECT_NEAR(reach(Ogre::Vector3(-10, 0, 0)), 1, 0.01f);
    plain->DeleteBody();

    KQ7::SBody* mirrored = plain->CreateBoxBody(Ogre::Vector3(1, 1, 1));
    // A scale of -4 on a unit box gives a half width of 2; the sign must not lose the hit.
    mirrored->SetScale(Ogre::Vector3(-4, 1, 1));
    EXPECT_NEAR(reach(Ogre::Vector3(10, 0, 0)), 2, 0.01f);
    plain->DeleteBody();

    KQ7::SEntity* cube = scene->CreateEntity("cube", KQ7::SEntity::PREFAB_CUBE);
    KQ7::SBody* hull = cube->CreateConvexHullBody(0.01f);
    ASSERT_NE(hull, nullptr);
    EXPECT_EQ(hull->GetShape()->GetComputedOffset(), Ogre::Vector3::ZERO);
    cube->DeleteBody();
    KQ7::SBody* tree = cube->CreateTreeBody(true);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetShape()->GetComputedOffset(), Ogre::Vector3::ZERO);
  });
}

// A box of 1 m³ and mass 1 dropped into a fluid whose top is at y = 0.
TEST_F(PhysicsBodiesTest, AFluidFloatsBodiesByItsVolumeRatio) {
  onVm([&] {
    world->SetPhysicWorldEnable(true);
    // The expected depth is about one minus the ratio, as the box is 1 high: 0.9 leaves 0.10 under
    // the surface. At 1.0 the box may sit just at the top.
    const float ratios[] = {0.9f, 0.5f, 1.0f};
    const float depths[] = {0.10f, 0.50f, 0.01f};
    const float tolerances[] = {0.02f, 0.05f, 0.02f};
    for (int i = 0; i < 3; i++) {
      // Pools 10 wide at steps of 20 leave a gap of 10, so the earlier ones can stay while the
      // next is tested.
      const float x = 20.0f * i;
      KQ7::SBody* pool = box("pool" + std::to_string(i), Ogre::Vector3(x, -2, 0), Ogre::Vector3(10, 4, 10));
      pool->SetFluidState(true);
      pool->SetFluidVolumeRatio(ratios[i]);
      KQ7::SBody* floating = box("floating" + std::to_string(i), Ogre::Vector3(x, 0.5f, 0));
      floating->SetMass(1);
      // Kept awake, so that it cannot come to rest early, before it has found its depth.
      floating->SetAutoSleep(false);
      frames(600);
      // With its centre at 0.5 the box just touches the surface, depth 0; a centre at 0.4 means
      // 0.1 is under.
      const float depth = -(floating->GetParentNode()->GetGlobalPosition().y - 0.5f);
      EXPECT_FALSE(std::isnan(depth)) << ratios[i];
      EXPECT_NEAR(depth, depths[i], tolerances[i]) << ratios[i];
    }
    // Without its gravity a visitor is left alone.
    KQ7::SBody* still = box("still", Ogre::Vector3(0, -0.5f, 0), Ogre::Vector3(0.5f, 0.5f, 0.5f));
    still->SetMass(1);
    still->SetGravityEnable(false);
    still->SetVelocity(Ogre::Vector3(0, 0.5f, 0));
    // One frame is enough: any lift or drag from the first pool, which surrounds this box, would
    // already change the 0.5.
    frames(1);
    EXPECT_NEAR(still->GetVelocity().y, 0.5f, 1e-5f);
  });
}

TEST_F(PhysicsBodiesTest, SwitchingToFluidRebuildsOnceAndKeepsWhatItSays) {
  onVm([&] {
    KQ7::SBody* body = box("body", Ogre::Vector3::ZERO, Ogre::Vector3(1, 2, 3));
    // An inertia unlike the box's own, to show below that the rebuild replaces it while the mass
    // stays.
    body->SetMassMatrix(2, Ogre::Vector3(5, 5, 5));
    body->SetAutoSleep(false);
    body->SetCenterOfMass(Ogre::Vector3(0.1f, 0.2f, 0.3f));
    body->SetUpJoint(Ogre::Vector3::UNIT_Y);
    body->SetFluidState(true);
    OgreNewt::Body* rebuilt = body->getOgreNewtBodyPointer();
    EXPECT_NE(rebuilt, nullptr);
    EXPECT_TRUE(rebuilt->isTrigger());
    // Asking for the state it already has must not rebuild, so the native pointer stays the same.
    body->SetFluidState(true);
    EXPECT_EQ(body->getOgreNewtBodyPointer(), rebuilt);
    EXPECT_FALSE(body->GetAutoSleep());
    expectNear(body->GetCenterOfMass(), Ogre::Vector3(0.1f, 0.2f, 0.3f), 1e-6f);
    // The up joint does not survive the rebuild, while auto sleep and the centre of mass do.
    EXPECT_FALSE(body->HasUpJoint());
    float mass;
    Ogre::Vector3 inertia;
    body->GetMassMatrix(mass, inertia);
    EXPECT_FLOAT_EQ(mass, 2);
    // The box's own inertia, m (b² + c²) / 12 about X.
    EXPECT_NEAR(inertia.x, 2 * (4 + 9) / 12.0f, 1e-3f);
    body->SetFluidState(false);
    EXPECT_FALSE(body->getOgreNewtBodyPointer()->isTrigger());
  });
}

TEST_F(PhysicsBodiesTest, DebugLinesAreOneObjectOnTheNodeUntilHidden) {
  onVm([&] {
    KQ7::SBody* body = box("lined", Ogre::Vector3::ZERO);
    body->ShowDebug(true);
    Ogre::ManualObject* lines = body->GetDebugLines();
    ASSERT_NE(lines, nullptr);
    // Showing twice must keep the first object, as its name is made from the node's and can exist
    // only once in the scene manager.
    body->ShowDebug(true);
    EXPECT_EQ(body->GetDebugLines(), lines);
    Ogre::SceneManager* manager = scene->GetOgreScenePointer();
    EXPECT_TRUE(manager->hasManualObject("KQ7BODY_lined"));
    EXPECT_EQ(lines->getParentSceneNode(), body->GetParentNode()->GetOgreSceneNodePointer());
    ASSERT_EQ(lines->getSections().size(), 1u);
    EXPECT_EQ(lines->getSections()[0]->getMaterialName(), "newtondebug");
    EXPECT_GT(lines->getSections()[0]->getRenderOperation()->vertexData->vertexCount, 0u);
    body->ShowDebug(false);
    // Hiding destroys the object instead of just detaching it, which frees its name.
    EXPECT_EQ(body->GetDebugLines(), nullptr);
    EXPECT_FALSE(manager->hasManualObject("KQ7BODY_lined"));

    // A bone's lines hang on the bone.
    openTestMeshes("PhysicsBones");
    Ogre::MaterialManager::getSingleton().create("E05/Quad", "PhysicsBones");
    KQ7::SEntity* skinned = scene->CreateEntity("PhysicsBones", "skinned", "skinned.mesh", false);
    KQ7::SSkeleton* skeleton = scene->CreateSkeleton("skinnedSkeleton", skinned, false);
    KQ7::SBone* arm = skeleton->GetBone("skinned.arm");
    ASSERT_NE(arm, nullptr);
    KQ7::SBody* armBody = arm->CreateBoxBody(Ogre::Vector3(0.2f, 0.2f, 0.2f));
    ASSERT_NE(armBody, nullptr);
    armBody->ShowDebug(true);
    ASSERT_NE(armBody->GetDebugLines(), nullptr);
    // An object on a bone hangs from a tag point, so there is no scene node of its own to compare
    // as above.
    EXPECT_TRUE(armBody->GetDebugLines()->isParentTagPoint());
    EXPECT_TRUE(manager->hasManualObject("KQ7BODY_skinned.arm"));
    armBody->ShowDebug(false);
    EXPECT_FALSE(manager->hasManualObject("KQ7BODY_skinned.arm"));
  });
}

// Bodies, materials and pairs going while the world runs, inside delivery and with their scene.
TEST_F(PhysicsBodiesTest, BodiesMaterialsAndPairsEndCleanlyWhereverTheyEnd) {
  onVm([&] {
    world->SetPhysicWorldEnable(true);
    KQ7::SMaterialID* a = world->CreatePhysicMaterialID("a");
    KQ7::SMaterialID* b = world->CreatePhysicMaterialID("b");
    KQ7::SMaterialPair* ab = world->CreatePhysicMaterialPair(a, b);
    // This second pair is the one still counted after ab is deleted during delivery.
    world->CreatePhysicMaterialPair(a, a);
    ab->SetOverlapStartedCallbackActivated(true);
    ab->SetContactCallbackActivated(true);
    ab->SetOverlapEndedCallbackActivated(true);
    KQ7::SBody* ground = box("ground", Ogre::Vector3(0, -0.5f, 0), Ogre::Vector3(20, 1, 20));
    ground->SetMaterialID(b);
    KQ7::SBody* dropped = box("dropped", Ogre::Vector3(0, 0.52f, 0));
    dropped->SetMaterialID(a);
    dropped->SetMass(1);
    // A second box on the same pair of materials, so that ab is deleted while another body still
    // uses it.
    KQ7::SBody* other = box("other", Ogre::Vector3(3, 0.52f, 0));
    other->SetMaterialID(a);
    other->SetMass(1);
    // The first record deletes its own body's node and the pair.
    onRecord = [&](const Record& record) {
      onRecord = nullptr;
      // Either body of a record may come first, so the one that is not the ground is picked.
      if (KQ7::SNode* node = scene->GetNode(record.first == "ground" ? record.second : record.first)) {
        node->DeleteBody();
      }
      world->DeletePhysicMaterialPair(ab);
    };
    frames(20);
    EXPECT_EQ(world->GetMaterialPairs().size(), 1u);
    // A paired body deleted outright, and the fluid mode both ways with a visitor inside.
    KQ7::SBody* paired = box("paired", Ogre::Vector3(6, 0.52f, 0));
    paired->SetMass(1);
    frames(10);
    // Deleted after ten frames in which it could settle on the ground, with the world still
    // running.
    scene->GetNode("paired")->DeleteBody();
    KQ7::SBody* pool = box("pool", Ogre::Vector3(-6, 0, 0), Ogre::Vector3(2, 2, 2));
    pool->SetFluidState(true);
    box("swimmer", Ogre::Vector3(-6, 0, 0), Ogre::Vector3(0.5f, 0.5f, 0.5f))->SetMass(1);
    frames(10);
    pool->SetFluidState(false);
    frames(5);
    pool->SetFluidState(true);
    frames(5);
    // A clear takes the nodes and their bodies; the materials stay with the world.
    scene->clearOgreScene();
    KQ7::SBody* again = box("again", Ogre::Vector3::ZERO);
    again->SetMaterialID(a);
    again->SetMass(1);
    // Leaves debug lines alive as well for the end of the scene.
    again->ShowDebug(true);
    frames(5);
    // The scene deleted with all of it alive (TearDown).
  });
}

TEST_F(PhysicsBodiesTest, TwoRunsOfOneCaseGiveTheSamePositions) {
  auto run = [&](const std::string& prefix) {
    std::vector<Ogre::Vector3> positions;
    onVm([&] {
      world->SetPhysicWorldEnable(true);
      box(prefix + "ground", Ogre::Vector3(100, -0.5f, 0), Ogre::Vector3(20, 1, 20));
      std::vector<KQ7::SBody*> bodies;
      for (int i = 0; i < 10; i++) {
        // Each box starts 1.1 above the last and 0.3 to the side, so the stack topples and its
        // boxes hit one another, where a difference in order between runs would show.
        KQ7::SBody* body = box(prefix + std::to_string(i), Ogre::Vector3(100 + 0.3f * i, 1.0f + 1.1f * i, 0.1f * i));
        body->SetMass(1);
        bodies.push_back(body);
      }
      frames(120);
      // Positions are copied out before the clear, which takes the nodes with it.
      for (KQ7::SBody* body : bodies) positions.push_back(body->GetParentNode()->GetGlobalPosition());
      scene->clearOgreScene();
    });
    return positions;
  };
  const std::vector<Ogre::Vector3> first = run("x");
  // The same names can be used again because the first run cleared the scene.
  const std::vector<Ogre::Vector3> second = run("x");
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); i++) {
    // Compares the bits of all three floats, so even the smallest drift fails, as would a zero of
    // the other sign.
    EXPECT_EQ(std::memcmp(first[i].ptr(), second[i].ptr(), sizeof(float) * 3), 0) << first[i] << second[i];
  }
}

}  // namespace
