// The physics tests' scene: a world stepped in frames of a fixed length, boxes made by the node
// factories without damping, and a recorder in place of the physics natives' delivery.
#pragma once

#include <string>
#include <vector>

#include "KQ7Node.h"
#include "KQ7Physics.h"
#include "KQ7Scene.h"
#include "engine_fixture.h"

class PhysicsTest : public EngineTest {
 protected:
  struct Record {
    std::string kind;
    KQ7::SMaterialPair* pair;
    std::string first, second;
    Ogre::Vector3 position;
  };

  KQ7::SScene* scene = nullptr;
  KQ7::SPhysicWorld* world = nullptr;
  // The frame's length in microseconds: 1/60 s.
  uint64_t clock = 16667;
  std::vector<Record> records;
  std::vector<KQ7::SBody*> impulses;
  // Run by the recorder after it keeps a record.
  std::function<void(const Record&)> onRecord;

  void SetUp() override {
    EngineTest::SetUp();
    onVm([&] {
      scene = root().CreateScene("physics");
      world = scene->GetPhysicsWorld();
      scene->SetFrameClock([this](bool) { return clock; });
      KQ7::SPhysicDelivery& delivery = KQ7::PhysicDelivery();
      saved = delivery;
      delivery.overlapStarted = recorder("started");
      delivery.contact = recorder("contact");
      delivery.overlapEnded = recorder("ended");
      delivery.impulseHit = [this](KQ7::SBody* body) { impulses.push_back(body); };
    });
  }
  void TearDown() override {
    onVm([&] {
      KQ7::PhysicDelivery() = saved;
      if (scene) root().DeleteScene(scene);
    });
    EngineTest::TearDown();
  }

  // The scene's pre-update: its physics step without drawing a frame.
  void frames(int count) {
    for (int i = 0; i < count; i++) scene->PreUpdate();
  }
  // A box body of the node factory, without damping.
  KQ7::SBody* box(const std::string& name, const Ogre::Vector3& position,
                  const Ogre::Vector3& size = Ogre::Vector3(1, 1, 1),
                  const Ogre::Quaternion& orientation = Ogre::Quaternion::IDENTITY) {
    KQ7::SNode* node = scene->CreateNode(name);
    node->SetPosition(position);
    node->SetOrientation(orientation);
    KQ7::SBody* body = node->CreateBoxBody(size);
    undamped(body);
    return body;
  }
  static void undamped(KQ7::SBody* body) {
    body->SetLinearDamping(0);
    body->SetAngularDamping(Ogre::Vector3::ZERO);
  }
  size_t count(const std::string& kind) const {
    size_t n = 0;
    for (const Record& record : records) n += record.kind == kind;
    return n;
  }
  static void expectNear(const Ogre::Vector3& actual, const Ogre::Vector3& expected, float tolerance) {
    EXPECT_TRUE(actual.positionEquals(expected, tolerance)) << actual << " expected " << expected;
  }

 private:
  std::function<void(Mmachine*, KQ7::SMaterialPair*, KQ7::MCOLL*)> recorder(const std::string& kind) {
    return [this, kind](Mmachine*, KQ7::SMaterialPair* pair, KQ7::MCOLL* record) {
      records.push_back(Record{kind, pair, record->firstNode, record->secondNode, record->position});
      if (onRecord) onRecord(records.back());
    };
  }
  KQ7::SPhysicDelivery saved;
};
