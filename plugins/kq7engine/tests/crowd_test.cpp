// Crowds of characters walking the floor plan of testdata/meshes (a 20 x 20 floor, a wall, a
// platform), in frames of 1/60 s of the scene's clock: their defaults, walks around the wall and
// between each other, a jump over a gap, wandering, stops, rebuilds, program moves and bodies, with
// the character events they post recorded by a handler of the test's own.
#include <OgreLog.h>
#include <OgreLogManager.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "KQ7CrowdManagerInst.h"
#include "KQ7Entity.h"
#include "KQ7ObjectNatives.h"
#include "KQ7Physics.h"
#include "KQ7RecastCrowdManager.h"
#include "KQ7Scene.h"
#include "engine_fixture.h"
#include "test_meshes.h"

namespace {

// The fixture opens the test meshes, makes a scene with a fixed clock step and takes that scene's
// crowd manager. Tests first place meshes and run a frame, which builds the navigation mesh and
// its crowd, then turn nodes into characters and drive them with frame(). Each character steers a
// Detour agent, and the node follows it. Events travel separately: the crowd posts them, the VM
// runs recordEvent, and codes() lets the VM run before it reads the shared list.
const char* const GROUP = "W05Meshes";
using Crowd = KQ7::SRecastCrowdManager;
// 30 seconds of frames.
const int HALF_MINUTE = 1800;

// The events the crowd posts, as (node, code), in the order the VM ran their handler.
std::vector<std::pair<intptr_t, int>> posted;

// The node arrives as the integer form of its pointer; codes() makes the same cast to find a
// node's events.
int recordEvent(Mmachine*, intptr_t node, intptr_t code) {
  posted.emplace_back(node, static_cast<int>(code));
  return 0;
}

// OGRE's log lines, where the navigation kit writes.
class KitLog : public Ogre::LogListener {
 public:
  // The lock keeps a line logged from another thread from changing the vector while count() reads
  // it.
  void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel, bool, const Ogre::String&, bool&) override {
    std::lock_guard<std::mutex> hold(lock);
    lines.push_back(message);
  }
  // Compares whole lines, so a message with anything before or after the text is not counted.
  int count(const std::string& text) {
    std::lock_guard<std::mutex> hold(lock);
    return static_cast<int>(std::count(lines.begin(), lines.end(), text));
  }

 private:
  std::mutex lock;
  std::vector<std::string> lines;
};

// Leaves height out, because the mesh the characters stand on lies slightly above the floor the
// targets are given on.
float horizontal(const Ogre::Vector3& a, const Ogre::Vector3& b) {
  return std::hypot(a.x - b.x, a.z - b.z);
}

// Holds one scene at a time for the helpers to work on. The scene and crowd pointers must name the
// same scene, so whoever exchanges one has to set the other.
class CrowdTest : public EngineTest {
 protected:
  KQ7::SScene* scene = nullptr;
  // Belongs to the scene and goes with it; makeScene() points it at the newest scene.
  Crowd* crowd = nullptr;
  // Registered with OGRE's log by address, so it has to be removed before the fixture is
  // destroyed.
  KitLog kitLog;
  int savedEvent = -1;

  void SetUp() override {
    EngineTest::SetUp();
    onVm([&] {
      openTestMeshes(GROUP);
      scene = makeScene("crowd");
      // The crowd posts to the event number it finds here; the test's handler records.
      savedEvent = KQ7::OBJECT_CHARACTER_EVENT;
      KQ7::OBJECT_CHARACTER_EVENT = ww->OBJgetUserEvent();
      ww->OBJdefEvent(KQ7::OBJECT_CHARACTER_EVENT, recordEvent);
      posted.clear();
      Ogre::LogManager::getSingleton().getDefaultLog()->addListener(&kitLog);
      // Wandering characters draw their destinations and speeds at random; a fixed seed makes a
      // run repeatable.
      std::srand(1);
    });
  }
  // The event number and the log outlive the test, so both are put back before the engine fixture
  // closes down. The scene is null if setting up failed before it was made.
  void TearDown() override {
    onVm([&] {
      KQ7::OBJECT_CHARACTER_EVENT = savedEvent;
      Ogre::LogManager::getSingleton().getDefaultLog()->removeListener(&kitLog);
      if (scene) root().DeleteScene(scene);
    });
    EngineTest::TearDown();
  }
  KQ7::SScene* makeScene(const std::string& name) {
    KQ7::SScene* made = root().CreateScene(name);
    // Microseconds per frame, the same whatever the argument: 60 frames make 1.00002 s of scene
    // time, however long they really take.
    made->SetFrameClock([](bool) { return 16667; });
    crowd = made->GetRecastCrowdManager();
    return made;
  }
  // The entity is in position before it joins the navigation mesh. Nothing is built yet; that
  // waits for the next frame.
  KQ7::SEntity* place(const std::string& name, const std::string& mesh, const Ogre::Vector3& position) {
    KQ7::SEntity* entity = scene->CreateEntity(GROUP, name, mesh, false);
    entity->SetPosition(position);
    entity->SetRecastCrowdType(Crowd::RECAST_NAVIGATION_MESH);
    return entity;
  }
  // The floor (and the wall across its middle) built into the navigation mesh.
  void floorPlan(bool wall) {
    place("floor", "floor.mesh", Ogre::Vector3::ZERO);
    if (wall) place("wall", "wall.mesh", Ogre::Vector3::ZERO);
    // The crowd exists only once a frame has built the mesh, and characters need it to get an
    // agent.
    frame();
    ASSERT_NE(crowd->GetCrowd(), nullptr);
  }
  // The position comes first, since the agent is created at the node's place when the node becomes
  // a character. With a crowd present it has its agent at once, before another frame.
  KQ7::SNode* character(const std::string& name, const Ogre::Vector3& position) {
    KQ7::SNode* node = scene->CreateNode(name);
    node->SetPosition(position);
    node->SetRecastCrowdType(Crowd::RECAST_CHARACTER);
    return node;
  }
  // Looked up anew at each use: a rebuild recreates the characters, and a pointer kept across it
  // would be stale.
  KQ7::SCharacter* live(KQ7::SNode* node) const { return crowd->GetCharacter(node); }
  void frame() { scene->PreUpdate(); }
  // Frames until the character stands within four radii of its destination, at most `limit`; the
  // frames it took.
  int walk(KQ7::SNode* node, int limit = HALF_MINUTE) {
    for (int i = 1; i <= limit; i++) {
      frame();
      // A character can count as arrived while it is still slowing down, so both conditions are
      // awaited; the stop has then been posted as well.
      if (live(node)->destinationReached() && !live(node)->isMoving()) return i;
    }
    // One more than the limit stands for a walk that never ended: with the default, 1800 still
    // passes the callers' check and 1801 fails it.
    return limit + 1;
  }
  // The codes of the events posted so far for the node, once the VM has run them.
  std::vector<int> codes(KQ7::SNode* node) {
    // Posted events reach the handler only while the VM runs its events, so these run first. The
    // result holds everything since the start of the test, not just what is new since the last
    // call.
    runEventsFor(30);
    std::vector<int> found;
    for (const auto& event : posted) {
      if (event.first == reinterpret_cast<intptr_t>(node)) found.push_back(event.second);
    }
    return found;
  }
};

TEST_F(CrowdTest, ANewCharacterHasTheDefaultsAndStandsStill) {
  onVm([&] {
    floorPlan(false);
    KQ7::SNode* node = character("c", Ogre::Vector3(-8, 0, 0));
    const KQ7::CharacterParams* params = crowd->GetCharacterParams(node);
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->radius, 0.25f);
    EXPECT_EQ(params->height, 2.0f);
    EXPECT_EQ(params->maxSpeed, 1.0f);
    EXPECT_EQ(params->lookingDirection, Ogre::Vector3::UNIT_X);
    KQ7::SCharacter* c = live(node);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->getAgent(), nullptr);
    EXPECT_EQ(c->getAgent()->params.radius, 0.25f);
    EXPECT_EQ(c->getAgent()->params.height, 2.0f);
    EXPECT_EQ(c->getAgent()->params.maxSpeed, 1.0f);
    EXPECT_EQ(c->getAgent()->params.maxAcceleration, 8.0f);
    EXPECT_EQ(c->getAgent()->params.collisionQueryRange, 3.0f);
    EXPECT_EQ(c->getRelativeLookingDirection(), Ogre::Vector3::UNIT_X);
    EXPECT_EQ(crowd->GetCharacterSpeed(node), 1.0f);
    // A new character is paused until it gets a destination, which is why the 60 frames below
    // leave it in place and post nothing.
    EXPECT_TRUE(c->isPaused());
    for (int i = 0; i < 60; i++) frame();
    // Standing on the mesh, which lies a little above the floor.
    EXPECT_TRUE(node->GetGlobalPosition().positionEquals(Ogre::Vector3(-8, 0, 0), 0.1f)) << node->GetGlobalPosition();
    EXPECT_EQ(crowd->GetCharacterVelocity(node), Ogre::Vector3::ZERO);
    EXPECT_TRUE(codes(node).empty());

    // No character: zeros. A fixed speed range in automatic mode gives its one speed.
    KQ7::SNode* plain = scene->CreateNode("plain");
    EXPECT_EQ(crowd->GetCharacterVelocity(plain), Ogre::Vector3::ZERO);
    EXPECT_EQ(crowd->GetCharacterSpeed(plain), 0.0f);
    // Setting a speed on a node that is no character has no effect and must not turn it into one.
    crowd->SetCharacterSpeed(plain, 3);
    EXPECT_EQ(crowd->GetCharacterParams(plain), nullptr);
    crowd->SetCharacterPositionAuto(node, true);
    crowd->SetCharacterRandomSpeedRange(node, 2, 2);
    EXPECT_EQ(crowd->GetCharacterSpeed(node), 2.0f);
  });
}

TEST_F(CrowdTest, ACharacterWalksAroundTheWallAndPostsMovingStoppedAndReached) {
  onVm([&] {
    floorPlan(true);
    KQ7::SNode* node = character("c", Ogre::Vector3(-8, 0, 0));
    // With false the character follows a path over the mesh and so gets around the wall; true,
    // used in the velocity test, heads straight for the point.
    node->SetRecastCharacterDestination(Ogre::Vector3(8, 0, 0), false);
    int frames = 0;
    // The loop of walk() written out, because the wall has to be checked in every frame and not
    // just at the end.
    for (; frames < HALF_MINUTE; frames++) {
      frame();
      const Ogre::Vector3 p = node->GetGlobalPosition();
      // The wall is taken as |x| < 0.5 and |z| < 5: a character at (0.3, 0, 4) is inside it, one
      // at (0.3, 0, 5.2) is passing its end.
      ASSERT_FALSE(std::fabs(p.x) < 0.5f && std::fabs(p.z) < 5.0f) << "inside the wall at frame " << frames << ": " << p;
      if (live(node)->destinationReached() && !live(node)->isMoving()) break;
    }
    EXPECT_LT(frames, HALF_MINUTE);
    EXPECT_LT(horizontal(node->GetGlobalPosition(), Ogre::Vector3(8, 0, 0)), 1.0f) << node->GetGlobalPosition();
    // Code 1 is moving, 0 stopped and 2 destination reached, each posted once and in this order.
    EXPECT_EQ(codes(node), (std::vector<int>{1, 0, 2}));
    // The total over all nodes, so nothing was posted for any other node either.
    EXPECT_EQ(posted.size(), 3u);
  });
}

TEST_F(CrowdTest, TenCharactersCrossingKeepTheirDistanceAndAllArrive) {
  onVm([&] {
    floorPlan(false);
    std::vector<KQ7::SNode*> nodes;
    std::vector<Ogre::Vector3> targets;
    for (int i = 0; i < 10; i++) {
      // The integer division pairs the characters: 0 and 1 share z = -4 at x = -8 and 8, 8 and 9
      // share z = 4. Each pair walks head-on along one line and has to give way.
      const float side = i % 2 ? 8.0f : -8.0f, z = -4.0f + (i / 2) * 2.0f;
      nodes.push_back(character("c" + std::to_string(i), Ogre::Vector3(side, 0, z)));
      targets.emplace_back(-side, 0, z);
      nodes.back()->SetRecastCharacterDestination(targets.back(), false);
    }
    float nearest = 1e9f;
    int frames = 0;
    for (; frames < HALF_MINUTE; frames++) {
      frame();
      for (size_t a = 0; a < nodes.size(); a++) {
        for (size_t b = a + 1; b < nodes.size(); b++) {
          // The smallest distance of any pair in any frame; a brief overlap in mid-walk would not
          // show in the final positions.
          nearest = std::min(nearest, horizontal(nodes[a]->GetGlobalPosition(), nodes[b]->GetGlobalPosition()));
        }
      }
      if (std::all_of(nodes.begin(), nodes.end(), [&](KQ7::SNode* n) { return live(n)->destinationReached(); })) break;
    }
    EXPECT_LT(frames, HALF_MINUTE);
    // Two radii of 0.25 make 0.5 between centres. The avoidance is allowed to squeeze that by a
    // quarter, to 0.375.
    EXPECT_GE(nearest, 0.75f * 0.5f);
    for (size_t i = 0; i < nodes.size(); i++) {
      EXPECT_LT(horizontal(nodes[i]->GetGlobalPosition(), targets[i]), 1.0f) << i << " " << nodes[i]->GetGlobalPosition();
    }
  });
}

TEST_F(CrowdTest, AnOffMeshLinkCarriesACharacterOverTheGapOntoThePlatform) {
  onVm([&] {
    place("floor", "floor.mesh", Ogre::Vector3::ZERO);
    // The platform's top at the floor's height, 4 m beyond its edge.
    place("platform", "platform.mesh", Ogre::Vector3(15, -1, 0));
    // The floor ends at x = 10 and the platform begins at 14, so both link ends lie half a metre
    // inside their surface. They need that margin, as the navigation mesh stops short of an edge
    // by the agent's radius.
    KQ7::OffConnectionParams link;
    link.radius = 0.5f;
    link.bidirectional = true;
    link.start = Ogre::Vector3(9.5f, 0, 0);
    link.end = Ogre::Vector3(14.5f, 0, 0);
    // Set before the frame that builds the mesh, so that the link goes into that build.
    crowd->SetOffConnectionList({link});
    frame();
    KQ7::SNode* node = character("c", Ogre::Vector3(6, 0, 0));
    node->SetRecastCharacterDestination(Ogre::Vector3(15, 0, 0), false);
    EXPECT_LE(walk(node), HALF_MINUTE);
    EXPECT_LT(horizontal(node->GetGlobalPosition(), Ogre::Vector3(15, 0, 0)), 1.0f) << node->GetGlobalPosition();
    const std::vector<int> seen = codes(node);
    // Code 3 is posted for the link, once for one crossing.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 3), 1) << ::testing::PrintToString(seen);
  });
}

TEST_F(CrowdTest, AnAutomaticCharacterWandersOnTheMeshAtRandomSpeeds) {
  onVm([&] {
    floorPlan(false);
    KQ7::SNode* node = character("c", Ogre::Vector3(0, 0, 0));
    crowd->SetCharacterPositionAuto(node, true);
    std::set<float> speeds;
    int targets = 0;
    // The first destination is already chosen here, so the count of targets starts with the first
    // change, which is the first arrival.
    Ogre::Vector3 destination = live(node)->getDestination();
    for (int i = 0; i < 2 * HALF_MINUTE; i++) {
      frame();
      speeds.insert(live(node)->getMaxSpeed());
      if (live(node)->getDestination() != destination) {
        destination = live(node)->getDestination();
        targets++;
      }
      const Ogre::Vector3 p = node->GetGlobalPosition();
      // The floor is 20 x 20 around the origin, so leaving it means passing 10 on either axis. The
      // height allowance covers the gap between floor and mesh.
      ASSERT_TRUE(std::fabs(p.x) <= 10 && std::fabs(p.z) <= 10 && std::fabs(p.y) < 0.15f) << p;
    }
    EXPECT_GE(targets, 2);
    // The default random range is half open: 0.5 may be drawn, 1.5 may not.
    for (float speed : speeds) {
      EXPECT_GE(speed, 0.5f);
      EXPECT_LT(speed, 1.5f);
    }
    // Each arrival posted one target-reached, whether or not the agent stopped first.
    const std::vector<int> seen = codes(node);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 2), targets) << ::testing::PrintToString(seen);
  });
}

TEST_F(CrowdTest, TheSameSeedGivesTheSameWalk) {
  onVm([&] {
    const auto run = [&](const std::string& name) {
      KQ7::SScene* walk = makeScene(name);
      // The helpers act on the member, so the new scene takes its place and the fixture's own
      // waits in the local variable; makeScene() has already set the matching crowd.
      std::swap(walk, scene);
      floorPlan(true);
      // Seeded again after the floor is built and just before the characters, so both runs draw
      // the same numbers from the same point on.
      std::srand(1);
      std::vector<KQ7::SNode*> nodes;
      for (int i = 0; i < 3; i++) {
        nodes.push_back(character("c" + std::to_string(i), Ogre::Vector3(-8, 0, -3.0f + 3 * i)));
        crowd->SetCharacterPositionAuto(nodes.back(), true);
      }
      for (int i = 0; i < 600; i++) frame();
      std::vector<Ogre::Vector3> where;
      for (KQ7::SNode* n : nodes) where.push_back(n->GetGlobalPosition());
      std::swap(walk, scene);
      root().DeleteScene(walk);
      // The crowd of the deleted scene is gone with it, so the pointer returns to that of the
      // fixture's scene.
      crowd = scene->GetRecastCrowdManager();
      return where;
    };
    // Compared exactly, without a tolerance. The calls may run in either order, as each seeds for
    // itself and cleans up its scene.
    EXPECT_EQ(run("first"), run("second"));
  });
}

TEST_F(CrowdTest, StopPostsAStopAndResumeWalksOn) {
  onVm([&] {
    floorPlan(false);
    KQ7::SNode* node = character("c", Ogre::Vector3(-8, 0, 0));
    node->SetRecastCharacterDestination(Ogre::Vector3(8, 0, 0), false);
    for (int i = 0; i < 60; i++) frame();
    EXPECT_EQ(codes(node), (std::vector<int>{1}));
    crowd->StopCharacter(node);
    // The stop is posted by the call itself; no frame runs in between.
    EXPECT_EQ(codes(node), (std::vector<int>{1, 0}));
    const Ogre::Vector3 stopped = node->GetGlobalPosition();
    for (int i = 0; i < 60; i++) frame();
    EXPECT_TRUE(node->GetGlobalPosition().positionEquals(stopped, 0.01f)) << node->GetGlobalPosition() << stopped;
    EXPECT_EQ(codes(node), (std::vector<int>{1, 0}));
    crowd->ResumeCharacter(node);
    EXPECT_LE(walk(node), HALF_MINUTE);
    // Resuming posts a second moving event, and the arrival adds its own stopped and reached.
    EXPECT_EQ(codes(node), (std::vector<int>{1, 0, 1, 0, 2}));
  });
}

TEST_F(CrowdTest, ARebuildRecreatesTheCharacterWithItsDestination) {
  onVm([&] {
    floorPlan(false);
    KQ7::SNode* node = character("c", Ogre::Vector3(-8, 0, -8));
    node->SetRecastCharacterDestination(Ogre::Vector3(8, 0, 8), false);
    crowd->SetCharacterSpeed(node, 2);
    for (int i = 0; i < 60; i++) frame();
    const Ogre::Vector3 halfway = node->GetGlobalPosition();
    // A new tile size makes the mesh obsolete, and the next frame rebuilds it together with its
    // characters.
    crowd->SetTileSize(48);
    frame();
    ASSERT_NE(live(node), nullptr);
    EXPECT_EQ(live(node)->getMaxSpeed(), 2.0f);
    EXPECT_LT(horizontal(live(node)->getPosition(), halfway), 0.2f);
    // No destination is set again after the rebuild, so arriving shows that the old one was
    // carried over.
    EXPECT_LE(walk(node), HALF_MINUTE);
    EXPECT_LT(horizontal(node->GetGlobalPosition(), Ogre::Vector3(8, 0, 8)), 1.0f);
  });
}

TEST_F(CrowdTest, AProgramMoveTeleportsTheAgentToTheMeshAndKeepsItsDestination) {
  onVm([&] {
    floorPlan(false);
    KQ7::SNode* node = character("c", Ogre::Vector3(-8, 0, 0));
    node->SetRecastCharacterDestination(Ogre::Vector3(8, 0, 0), false);
    for (int i = 0; i < 30; i++) frame();
    node->SetGlobalPosition(Ogre::Vector3(0, 3, 6));
    // Checked before any frame: the agent moves during the call, and from 3 m up it lands on the
    // mesh below the given point.
    EXPECT_TRUE(live(node)->getPosition().positionEquals(Ogre::Vector3(0, 0, 6), 0.1f)) << live(node)->getPosition();
    frame();
    EXPECT_LT(horizontal(node->GetGlobalPosition(), Ogre::Vector3(0, 0, 6)), 0.1f) << node->GetGlobalPosition();
    EXPECT_LE(walk(node), HALF_MINUTE);
    EXPECT_LT(horizontal(node->GetGlobalPosition(), Ogre::Vector3(8, 0, 0)), 1.0f);
  });
}

// A body with mass trails its agent, moved by the physics; one of mass 0 is placed with the node.
TEST_F(CrowdTest, ABodyWithMassCarriesItsCharacterAndOneWithoutIsPlaced) {
  onVm([&] {
    floorPlan(false);
    scene->GetPhysicsWorld()->SetPhysicWorldEnable(true);
    struct Case {
      float mass;
      bool trails;
    };
    for (const Case& c : {Case{2.0f, true}, Case{0.0f, false}}) {
      KQ7::SNode* node = scene->CreateNode("body" + std::to_string(c.mass));
      // The mass doubles as the lane: the heavy body walks along z = 2, the massless one along z =
      // 0.
      node->SetPosition(Ogre::Vector3(-8, 0, c.mass));
      KQ7::SBody* body = node->CreateCylinderBody(0.25f, 2);
      ASSERT_NE(body, nullptr);
      body->SetMass(c.mass);
      // place() gives the floor no body, so under gravity this one would have nothing to rest on.
      body->SetGravityEnable(false);
      node->SetRecastCrowdType(Crowd::RECAST_CHARACTER);
      node->SetRecastCharacterDestination(Ogre::Vector3(8, 0, c.mass), false);
      float lag = 0;
      int frames = 0;
      for (; frames < 2 * HALF_MINUTE; frames++) {
        frame();
        // The largest horizontal distance between node and agent during the walk tells the two
        // cases apart.
        lag = std::max(lag, horizontal(node->GetGlobalPosition(), live(node)->getPosition()));
        // The agent may arrive ahead of a body that trails it, so the node's own distance is
        // awaited too.
        if (live(node)->destinationReached() && !live(node)->isMoving() &&
            horizontal(node->GetGlobalPosition(), Ogre::Vector3(8, 0, c.mass)) < 1.0f) {
          break;
        }
      }
      EXPECT_LT(frames, 2 * HALF_MINUTE) << c.mass << " " << node->GetGlobalPosition();
      if (c.trails) {
        EXPECT_GT(lag, 0.01f);
      } else {
        EXPECT_LT(lag, 1e-4f);
      }
      // Takes the character out of the crowd, so that it is no obstacle for the next case.
      node->SetRecastCrowdType(Crowd::RECAST_NONE);
    }
  });
}

TEST_F(CrowdTest, AFullCrowdLeavesTheLastCharacterWithoutAgentAndSaysSoOnce) {
  onVm([&] {
    floorPlan(false);
    std::vector<KQ7::SNode*> nodes;
    for (int i = 0; i < OgreDetourCrowd::MAX_AGENTS + 2; i++) {
      // Rows of 16, 1.2 m apart and 1.1 m from row to row, keep them all on the floor: number 17
      // stands at (-7.8, 0, -7.9). Two more are made than the crowd has room for.
      nodes.push_back(character("c" + std::to_string(i), Ogre::Vector3(-9.0f + (i % 16) * 1.2f, 0, -9.0f + (i / 16) * 1.1f)));
    }
    // The last free place has index MAX_AGENTS - 1; both characters after it get -1.
    EXPECT_GE(live(nodes[OgreDetourCrowd::MAX_AGENTS - 1])->getAgentID(), 0);
    EXPECT_EQ(live(nodes[OgreDetourCrowd::MAX_AGENTS])->getAgentID(), -1);
    EXPECT_EQ(live(nodes.back())->getAgentID(), -1);
    // Two characters found no place, but the message comes once per crowd.
    EXPECT_EQ(kitLog.count("OgreDetourCrowd: crowd full, character not added"), 1);
    // A character without an agent still takes a destination; it just never moves.
    nodes.back()->SetRecastCharacterDestination(Ogre::Vector3(5, 0, 5), false);
    for (int i = 0; i < 10; i++) frame();
    EXPECT_EQ(crowd->GetCharacterVelocity(nodes.back()), Ogre::Vector3::ZERO);
    // The rebuild makes a crowd of its own, which says it again.
    crowd->SetTileSize(48);
    frame();
    EXPECT_EQ(kitLog.count("OgreDetourCrowd: crowd full, character not added"), 2);
  });
}

// A straight walk by velocity toward a point, a velocity of the program's and a walk straight ahead;
// the node turns to look where it walks, and drops back onto the mesh when asked.
TEST_F(CrowdTest, VelocitiesTurnTheNodeToWhereItWalks) {
  onVm([&] {
    floorPlan(false);
    KQ7::SNode* node = character("c", Ogre::Vector3(-8, 0, 0));
    // Drops the height, so that only the compass direction is compared. The dot product of two
    // such unit vectors is above 0.99 when they are less than about 8 degrees apart.
    const auto heading = [&](const Ogre::Vector3& v) {
      Ogre::Vector3 flat(v.x, 0, v.z);
      return flat.normalisedCopy();
    };
    node->SetRecastCharacterDestination(Ogre::Vector3(0, 0, 8), true);
    for (int i = 0; i < 60; i++) frame();
    // From (-8, 0, 0) to (0, 0, 8) is (8, 0, 8), a diagonal.
    const Ogre::Vector3 toward = Ogre::Vector3(8, 0, 8).normalisedCopy();
    EXPECT_NEAR(crowd->GetCharacterVelocity(node).length(), 1.0f, 0.05f);
    EXPECT_GT(heading(crowd->GetCharacterVelocity(node)).dotProduct(toward), 0.99f) << crowd->GetCharacterVelocity(node);
    EXPECT_GT(heading(live(node)->getLookingDirection()).dotProduct(toward), 0.99f) << live(node)->getLookingDirection();

    // Replaces the walk to the point; half the maximum speed shows that the given length is kept
    // and not raised to 1.
    crowd->SetCharacterVelocity(node, Ogre::Vector3(0, 0, -0.5f));
    for (int i = 0; i < 60; i++) frame();
    EXPECT_TRUE(crowd->GetCharacterVelocity(node).positionEquals(Ogre::Vector3(0, 0, -0.5f), 0.05f))
        << crowd->GetCharacterVelocity(node);
    EXPECT_GT(heading(live(node)->getLookingDirection()).dotProduct(Ogre::Vector3::NEGATIVE_UNIT_Z), 0.99f);

    crowd->SetCharacterLookingDirection(node, Ogre::Vector3::UNIT_Z);
    live(node)->moveForward();
    for (int i = 0; i < 30; i++) frame();
    // Compared with where the character looks now, not with the direction set above, since it
    // turns as it walks.
    EXPECT_GT(heading(crowd->GetCharacterVelocity(node)).dotProduct(heading(live(node)->getLookingDirection())), 0.99f);
    EXPECT_NEAR(crowd->GetCharacterVelocity(node).length(), 1.0f, 0.05f);

    crowd->StopCharacter(node);
    const Ogre::Vector3 p = node->GetGlobalPosition();
    node->SetGlobalPosition(Ogre::Vector3(p.x, 2, p.z), true, false, false);
    live(node)->clipToTerrainHeight();
    // The agent's height is the measure rather than 0, because the mesh lies a little above the
    // floor.
    EXPECT_NEAR(node->GetGlobalPosition().y, live(node)->getPosition().y, 1e-4f);
  });
}

}  // namespace
