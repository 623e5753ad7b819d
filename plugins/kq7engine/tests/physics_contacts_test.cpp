// Physics materials and their pairs: the contact values a bounce shows, the records the step
// delivers and when it makes none, a full registry of pairs, a sleeping body's contacts, a material
// deleted during delivery, and bodies that ignore collisions.
#include <set>

#include "KQ7Physics.h"
#include "KQ7Scene.h"
#include "physics_fixture.h"

namespace {

class PhysicsContactsTest : public PhysicsTest {
 protected:
  KQ7::SMaterialID* ballMaterial = nullptr;
  KQ7::SMaterialID* floorMaterial = nullptr;
  KQ7::SMaterialPair* pair = nullptr;

  // Two materials and the pair between them, every callback on.
  void materials() {
    ballMaterial = world->CreatePhysicMaterialID("ball");
    floorMaterial = world->CreatePhysicMaterialID("floor");
    pair = world->CreatePhysicMaterialPair(ballMaterial, floorMaterial);
    pair->SetContactCallbackActivated(true);
    pair->SetOverlapStartedCallbackActivated(true);
    pair->SetOverlapEndedCallbackActivated(true);
  }
  // A static floor whose top is at y = 0.
  KQ7::SBody* floor(const std::string& name = "floor", KQ7::SMaterialID* material = nullptr) {
    KQ7::SBody* body = box(name, Ogre::Vector3(0, -0.5f, 0), Ogre::Vector3(40, 1, 40));
    body->SetMaterialID(material ? material : floorMaterial);
    return body;
  }
  // A ball of radius 0.5 and mass 1 whose bottom is `height` above the floor.
  KQ7::SBody* ball(const std::string& name, float height, const Ogre::Vector3& at = Ogre::Vector3::ZERO,
                   KQ7::SMaterialID* material = nullptr) {
    KQ7::SNode* node = scene->CreateNode(name);
    node->SetPosition(at + Ogre::Vector3(0, 0.5f + height, 0));
    KQ7::SBody* body = node->CreateEllipsoidBody(Ogre::Vector3(0.5f, 0.5f, 0.5f));
    undamped(body);
    body->SetMaterialID(material ? material : ballMaterial);
    body->SetMass(1);
    return body;
  }
  float bottom(KQ7::SBody* body) const { return body->GetParentNode()->GetGlobalPosition().y - 0.5f; }
};

TEST_F(PhysicsContactsTest, ABallBouncesByThePairsElasticityAndItsTouchingIsReported) {
  onVm([&] {
    world->SetPhysicWorldEnable(true);
    materials();
    pair->SetDefaultElasticity(0.5f);
    floor();
    KQ7::SBody* body = ball("ball", 1);
    // Down to the floor, then up to the top of the bounce.
    int frame = 0;
    while (body->GetVelocity().y <= 0 && frame++ < 120) frames(1);
    ASSERT_LT(frame, 120);
    EXPECT_EQ(count("started"), 1u);
    EXPECT_EQ((std::set<std::string>{records[0].first, records[0].second}), (std::set<std::string>{"ball", "floor"}));
    float highest = 0;
    while (body->GetVelocity().y > 0 && frame++ < 240) {
      frames(1);
      highest = std::max(highest, bottom(body));
    }
    EXPECT_NEAR(highest, 0.25f, 0.25f * 0.05f);

    // At rest on the floor: one contact record per frame, the pair registered once.
    frames(240);
    EXPECT_NEAR(bottom(body), 0, 0.01f);
    EXPECT_EQ(world->GetBodyPairSize(), 1u);
    records.clear();
    frames(5);
    EXPECT_EQ(count("contact"), 5u);
    EXPECT_EQ(count("started"), 0u);
    EXPECT_EQ(count("ended"), 0u);
    EXPECT_NEAR(records.back().position.y, 0, 0.01f);

    // Lifted away: the pair ends at the first step.
    records.clear();
    body->SetGravityEnable(false);
    body->SetPositionOrientation(Ogre::Vector3(0, 5, 0), Ogre::Quaternion::IDENTITY);
    body->SetVelocity(Ogre::Vector3::ZERO);
    frames(1);
    EXPECT_EQ(count("ended"), 1u);
    EXPECT_EQ(count("contact"), 0u);
    EXPECT_EQ(world->GetBodyPairSize(), 0u);
    frames(3);
    EXPECT_EQ(count("ended"), 1u);
  });
}

TEST_F(PhysicsContactsTest, RecordsNeedTheirFlagsAPairOfGroupsAndRoomInTheRegistry) {
  onVm([&] {
    world->SetPhysicWorldEnable(true);
    materials();
    KQ7::SMaterialID* loose = world->CreatePhysicMaterialID("loose");
    floor();
    // Without its overlap-started flag a pair registers nothing, so no overlap ends either.
    pair->SetOverlapStartedCallbackActivated(false);
    KQ7::SBody* quiet = ball("quiet", 0.05f);
    frames(30);
    EXPECT_EQ(world->GetBodyPairSize(), 0u);
    EXPECT_GT(count("contact"), 0u);
    quiet->SetGravityEnable(false);
    quiet->SetPositionOrientation(Ogre::Vector3(0, 5, 0), Ogre::Quaternion::IDENTITY);
    frames(2);
    EXPECT_EQ(count("ended"), 0u);

    // A touching pair whose groups lose their pair ends without a record.
    pair->SetOverlapStartedCallbackActivated(true);
    KQ7::SBody* moved = ball("moved", 0.05f, Ogre::Vector3(3, 0, 0));
    frames(30);
    EXPECT_EQ(world->GetBodyPairSize(), 1u);
    records.clear();
    moved->SetMaterialID(loose);
    moved->SetGravityEnable(false);
    moved->SetPositionOrientation(Ogre::Vector3(3, 5, 0), Ogre::Quaternion::IDENTITY);
    frames(2);
    EXPECT_EQ(world->GetBodyPairSize(), 0u);
    EXPECT_EQ(count("ended"), 0u);

    // A hundred pairs fill the registry: the next touching pair is kept out of it, so its overlaps
    // go unreported (with one line), while its contacts and those of the registered pairs come.
    for (int i = 0; i < 100; i++) ball("b" + std::to_string(i), 0.01f, Ogre::Vector3(-15.0f + 1.5f * (i % 20), 0, 3.0f + 1.5f * (i / 20)));
    frames(30);
    EXPECT_EQ(world->GetBodyPairSize(), 100u);
    records.clear();
    ball("late", 0.05f, Ogre::Vector3(0, 0, -5));
    frames(30);
    EXPECT_EQ(world->GetBodyPairSize(), 100u);
    EXPECT_EQ(count("started"), 0u);
    std::set<std::string> touching;
    for (const Record& record : records) {
      if (record.kind == "contact") touching.insert(record.first == "floor" ? record.second : record.first);
    }
    EXPECT_EQ(touching.size(), 101u);
    EXPECT_TRUE(touching.count("late"));
    const std::string line =
        "Physics of scene physics : 100 touching body pairs, the overlaps of further pairs are not reported";
    const std::string text = log->text();
    EXPECT_NE(text.find(line), std::string::npos) << text;
    EXPECT_EQ(text.find(line), text.rfind(line)) << text;
  });
}

TEST_F(PhysicsContactsTest, ABodyAsleepOnTheFloorStillReportsItsContactEveryStep) {
  onVm([&] {
    world->SetPhysicWorldEnable(true);
    materials();
    floor();
    KQ7::SBody* body = ball("sleeper", 0.05f);
    int frame = 0;
    while (!body->GetSleepState() && frame++ < 600) frames(1);
    ASSERT_TRUE(body->GetSleepState());
    records.clear();
    frames(5);
    EXPECT_EQ(count("contact"), 5u);
    EXPECT_EQ(count("started"), 0u);
    EXPECT_EQ(count("ended"), 0u);
    EXPECT_EQ(world->GetBodyPairSize(), 1u);
    EXPECT_TRUE(body->GetSleepState());
    EXPECT_NEAR(records.back().position.y, 0, 0.01f);
  });
}

TEST_F(PhysicsContactsTest, NodesWhoseNamesJoinAlikeMakeTwoPairs) {
  onVm([&] {
    world->SetPhysicWorldEnable(true);
    KQ7::SMaterialID* same = world->CreatePhysicMaterialID("same");
    KQ7::SMaterialPair* self = world->CreatePhysicMaterialPair(same, same);
    self->SetOverlapStartedCallbackActivated(true);
    const char* const names[][2] = {{"c", "a|b"}, {"b|c", "a"}};
    for (int i = 0; i < 2; i++) {
      KQ7::SBody* below = box(names[i][0], Ogre::Vector3(5.0f * i, 0, 0));
      below->SetMaterialID(same);
      KQ7::SBody* above = box(names[i][1], Ogre::Vector3(5.0f * i, 1.01f, 0));
      above->SetMaterialID(same);
      above->SetMass(1);
    }
    frames(30);
    EXPECT_EQ(world->GetBodyPairSize(), 2u);
    EXPECT_EQ(count("started"), 2u);
  });
}

TEST_F(PhysicsContactsTest, AMaterialDeletedDuringDeliveryDropsTheLaterRecordsOfItsPairs) {
  onVm([&] {
    world->SetPhysicWorldEnable(true);
    materials();
    KQ7::SMaterialID* other = world->CreatePhysicMaterialID("other");
    KQ7::SMaterialPair* second = world->CreatePhysicMaterialPair(other, floorMaterial);
    second->SetOverlapStartedCallbackActivated(true);
    second->SetContactCallbackActivated(true);
    KQ7::SBody* ground = floor();
    KQ7::SBody* left = ball("left", 0.01f, Ogre::Vector3(-2, 0, 0));
    KQ7::SBody* right = ball("right", 0.01f, Ogre::Vector3(2, 0, 0), other);
    onRecord = [&](const Record&) {
      if (floorMaterial) world->DeletePhysicMaterialID(floorMaterial);
      floorMaterial = nullptr;
    };
    int frame = 0;
    while (records.empty() && frame++ < 60) frames(1);
    EXPECT_EQ(records.size(), 1u);
    EXPECT_EQ(count("started"), 1u);
    // The floor went back to the default group, and the pairs of its material with it.
    EXPECT_EQ(ground->GetMaterialName(), "default");
    EXPECT_EQ(ground->GetMaterialID(), world->GetPhysicWorld()->getDefaultMaterialID());
    EXPECT_EQ(world->GetMaterialPairs().size(), 0u);
    EXPECT_EQ(world->GetMaterialIDs().count("floor"), 0u);
    EXPECT_EQ(left->GetMaterialName(), "ball");
    EXPECT_EQ(right->GetMaterialName(), "other");
    frames(10);
    EXPECT_EQ(records.size(), 1u);
  });
}

TEST_F(PhysicsContactsTest, ABodyThatIgnoresCollisionsPassesThroughAsEitherBodyOfAPair) {
  onVm([&] {
    world->SetPhysicWorldEnable(true);
    materials();
    for (const bool ballFirst : {true, false}) {
      const std::string suffix = ballFirst ? "1" : "2";
      const Ogre::Vector3 at(ballFirst ? -10.0f : 10.0f, 0, 0);
      KQ7::SBody* through = nullptr;
      if (ballFirst) through = ball("ghost" + suffix, 0.5f, at);
      KQ7::SBody* ground = box("ground" + suffix, at + Ogre::Vector3(0, -0.5f, 0), Ogre::Vector3(4, 1, 4));
      ground->SetMaterialID(floorMaterial);
      if (!ballFirst) through = ball("ghost" + suffix, 0.5f, at);
      through->SetIgnoreCollision(true);
      frames(60);
      EXPECT_LT(bottom(through), -2.0f) << suffix;
    }
  });
}

}  // namespace
