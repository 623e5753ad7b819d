// The navigation of scenes: the manager's settings and records, and floor plans of real entities
// (a 20 x 20 floor with a wall, ramps and a box, written in testdata/meshes) built into tiled
// navigation meshes, with box, cylinder and convex obstacles cut into them, frames of a fixed time.
#include <OgreLog.h>
#include <OgreLogManager.h>

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "ConvexVolume.h"
#include "InputGeom.h"
#include "KQ7Entity.h"
#include "KQ7NavigationObstacle.h"
#include "KQ7RecastCrowdManager.h"
#include "KQ7Scene.h"
#include "OgreDetourTileCache.h"
#include "OgreRecast.h"
#include "engine_fixture.h"
#include "test_meshes.h"

namespace {

const char* const GROUP = "W04Meshes";
using Crowd = KQ7::SRecastCrowdManager;

// OGRE's log lines, where the navigation kit writes.
class LogCapture : public Ogre::LogListener {
 public:
  void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel, bool, const Ogre::String&, bool&) override {
    // The mutex covers both this write and the search in has(), so a line logged from another
    // thread cannot change the vector while it is being read.
    std::lock_guard<std::mutex> hold(lock);
    lines.push_back(message);
  }
  // Compares whole lines, not substrings, so the expected text has to include prefixes such as
  // "ERROR: ". Lines are kept for the whole test, so a match may come from any earlier step; a
  // check that a message is absent must run before the step that causes it.
  bool has(const std::string& text) {
    std::lock_guard<std::mutex> hold(lock);
    for (const std::string& line : lines) {
      if (line == text) return true;
    }
    return false;
  }

 private:
  std::mutex lock;
  std::vector<std::string> lines;
};

// The horizontal distance from a segment to the rectangle [x0, x1] x [z0, z1].
float segmentToRectangle(const Ogre::Vector3& a, const Ogre::Vector3& b, float x0, float x1, float z0, float z1) {
  // Each axis contributes only what lies beyond the rectangle: with x from -0.5 to 0.5, x = 2
  // gives dx = 1.5 and x = 0.3 gives 0. A point inside therefore has distance 0.
  const auto pointToRectangle = [&](float x, float z) {
    const float dx = std::max({x0 - x, 0.0f, x - x1}), dz = std::max({z0 - z, 0.0f, z - z1});
    return std::sqrt(dx * dx + dz * dz);
  };
  // Sampled finely: the segments are a few units long, the distances compared tenths.
  float nearest = 1e9f;
  // Both ends are among the 1001 samples. On a segment of 16 units the samples are 0.016 apart, so
  // the result is at most 0.008 above the true distance and, apart from rounding, not below it.
  for (int i = 0; i <= 1000; i++) {
    const Ogre::Vector3 p = a + (b - a) * (i / 1000.0f);
    nearest = std::min(nearest, pointToRectangle(p.x, p.z));
  }
  return nearest;
}

// The sum over neighbouring points gives 0 for an empty list or a single point. A failed path
// search thus shows up as length 0 in the length checks instead of reading out of range.
float pathLength(const std::vector<Ogre::Vector3>& points) {
  float length = 0;
  for (size_t i = 1; i < points.size(); i++) length += points[i].distance(points[i - 1]);
  return length;
}

// Gives each test an empty scene, its crowd manager and a listener on the default log. The
// pointers are set in SetUp inside onVm, and the tests keep their engine calls inside onVm too.
class NavigationTest : public EngineTest {
 protected:
  KQ7::SScene* scene = nullptr;
  KQ7::SWindow* window = nullptr;
  Crowd* crowd = nullptr;
  LogCapture log;
  void SetUp() override {
    EngineTest::SetUp();
    onVm([&] {
      window = makeRenderWindow(160, 120);
      openTestMeshes(GROUP);
      Ogre::MaterialPtr ground = Ogre::MaterialManager::getSingleton().create("W04/Ground", GROUP);
      ground->getTechnique(0)->getPass(0)->setDiffuse(Ogre::ColourValue(0.8f, 0.8f, 0.7f));
      ground->getTechnique(0)->getPass(0)->setAmbient(Ogre::ColourValue(0.8f, 0.8f, 0.7f));
      scene = root().CreateScene("nav");
      // The clock returns the same value on each call, so frame times do not depend on how fast
      // the machine runs.
      scene->SetFrameClock([](bool) { return 16000; });
      crowd = scene->GetRecastCrowdManager();
      Ogre::LogManager::getSingleton().getDefaultLog()->addListener(&log);
    });
  }
  void TearDown() override {
    // The log holds a plain pointer to the listener, which is a member of this fixture. It has to
    // be taken off before the fixture is destroyed, or later log lines would go to a dead object.
    onVm([&] { Ogre::LogManager::getSingleton().getDefaultLog()->removeListener(&log); });
    EngineTest::TearDown();
  }
  // The position is set before the type because setting an obstacle type records the obstacle at
  // once, from where the entity then stands. Callers can ask the manager for the obstacle or
  // convex volume straight after this call, without a frame in between.
  KQ7::SEntity* place(const std::string& name, const std::string& mesh, const Ogre::Vector3& position,
                      Crowd::RecastCrowdType type) {
    KQ7::SEntity* entity = scene->CreateEntity(GROUP, name, mesh, false);
    entity->SetPosition(position);
    entity->SetRecastCrowdType(type);
    return entity;
  }
  // Runs the part of a frame in which the manager does its pending work: rebuilding the mesh,
  // cutting or restoring obstacles and handing over moved convex volumes. Nothing is rendered, so
  // tests call it between a change and the check of its effect on the mesh.
  void step() { scene->PreUpdate(); }
  std::vector<Ogre::Vector3> path(const Ogre::Vector3& from, const Ogre::Vector3& to) {
    std::vector<Ogre::Vector3> points;
    // EXPECT is used because the ASSERT macros only compile in functions that return void. After a
    // failure the caller still gets the points, possibly none, and must cope with that.
    EXPECT_TRUE(crowd->GetBuilder()->findPath(from, to, points));
    return points;
  }
  // Random mesh positions, each checked to lie on the floor.
  std::vector<Ogre::Vector3> randomFloorPoints(int count) {
    std::vector<Ogre::Vector3> points;
    for (int i = 0; i < count; i++) {
      Ogre::Vector3 p;
      EXPECT_TRUE(crowd->GetNavigationRandomPosition(p));
      // The height may differ from the floor at 0 by less than 0.15, which is the default cell
      // height; x and z are held to the floor's half width of 10.
      EXPECT_LT(std::fabs(p.y), 0.15f) << p;
      EXPECT_LE(std::fabs(p.x), 10.0f) << p;
      EXPECT_LE(std::fabs(p.z), 10.0f) << p;
      points.push_back(p);
    }
    return points;
  }
};

TEST_F(NavigationTest, ANewManagerHasTheDefaultsAndDerivesItsCells) {
  onVm([&] {
    EXPECT_EQ(crowd->GetTileSize(), 32);
    const OgreRecastConfigParams p = crowd->GetParameters();
    const float floats[] = {p.getCellSize(),      p.getCellHeight(),          p.getAgentMaxSlope(), p.getAgentHeight(),
                            p.getAgentMaxClimb(), p.getAgentRadius(),         p.getEdgeMaxLen(),    p.getEdgeMaxError(),
                            p.getRegionMinSize(), p.getRegionMergeSize(),     p.getDetailSampleDist(),
                            p.getDetailSampleMaxError(), p.getDetailSampleDistWorld(), p.getDetailSampleMaxErrorWorld()};
    // The last two values are derived: the sample distance 60 times the cell size 0.1 gives 6, and
    // the sample error 1 times the cell height 0.15 gives 0.15.
    const float floatDefaults[] = {0.1f, 0.15f, 30, 1.7f, 0.35f, 0.2f, 12, 1.3f, 20, 15, 60, 1, 6, 0.15f};
    for (size_t i = 0; i < sizeof(floats) / sizeof(floats[0]); i++) EXPECT_FLOAT_EQ(floats[i], floatDefaults[i]) << i;
    const int ints[] = {p.getVertsPerPoly(), p.getWalkableHeight(), p.getWalkableClimb(), p.getWalkableRadius(),
                        p.getMaxEdgeLen(),   p.getMinRegionArea(),  p.getMergeRegionArea()};
    // Lengths become cell counts. The height rounds up (1.7 / 0.15 = 11.3, so 12) so that the
    // agent fits, while the climb rounds down (0.35 / 0.15 = 2.3, so 2). The radius is 0.2 / 0.1 =
    // 2 and the edge length 12 / 0.1 = 120. The region sizes are squared: 20 gives 400 and 15
    // gives 225.
    const int intDefaults[] = {6, 12, 2, 2, 120, 400, 225};
    for (size_t i = 0; i < sizeof(ints) / sizeof(ints[0]); i++) EXPECT_EQ(ints[i], intDefaults[i]) << i;
    EXPECT_FALSE(p.getKeepInterResults());
    Ogre::Vector3 where(1, 2, 3);
    // Before the first build there is no mesh to search: the query reports failure and leaves the
    // caller's vector as it was.
    EXPECT_FALSE(crowd->GetNavigationPosition(where));
    EXPECT_EQ(where, Ogre::Vector3(1, 2, 3));
    EXPECT_FALSE(crowd->GetNavigationRandomPosition(where));

    // Sizes are cut toward zero to a multiple of 8: 13 becomes 8, 7 becomes 0, and -13 becomes -8
    // rather than -16. The setter does not reject 0 or negative sizes.
    const int sizes[][2] = {{13, 8}, {7, 0}, {-13, -8}, {32, 32}, {0, 0}};
    for (const auto& size : sizes) {
      crowd->SetTileSize(size[0]);
      EXPECT_EQ(crowd->GetTileSize(), size[1]) << size[0];
    }
    EXPECT_TRUE(crowd->IsRebuildPending());

    // The arguments are radius, height, slope, climb, cell size, cell height, minimum region and
    // merge region. With cells of 0.25 the edge length, still at its default of 12, becomes 48
    // cells, and the detail distance 60 * 0.25 = 15, so values not passed here are derived again
    // as well.
    crowd->SetParameters(0.5f, 2, 45, 0.75f, 0.25f, 0.25f, 10, 12);
    const OgreRecastConfigParams q = crowd->GetParameters();
    EXPECT_EQ(q.getWalkableHeight(), 8);
    EXPECT_EQ(q.getWalkableClimb(), 3);
    EXPECT_EQ(q.getWalkableRadius(), 2);
    EXPECT_EQ(q.getMaxEdgeLen(), 48);
    EXPECT_EQ(q.getMinRegionArea(), 100);
    EXPECT_EQ(q.getMergeRegionArea(), 144);
    EXPECT_FLOAT_EQ(q.getDetailSampleDistWorld(), 15);
    EXPECT_FLOAT_EQ(q.getDetailSampleMaxErrorWorld(), 0.25f);
    EXPECT_FLOAT_EQ(q.getEdgeMaxError(), 1.3f);
    EXPECT_EQ(q.getVertsPerPoly(), 6);
    EXPECT_FLOAT_EQ(q.getAgentMaxSlope(), 45);

    // Quotients that are not finite or do not fit an int are stored as 0.
    crowd->SetParameters(0.2f, 1.7f, 30, 0.35f, 0, 1e-30f, 20, 1e6f);
    const OgreRecastConfigParams r = crowd->GetParameters();
    EXPECT_EQ(r.getWalkableRadius(), 0);
    EXPECT_EQ(r.getMaxEdgeLen(), 0);
    EXPECT_EQ(r.getWalkableHeight(), 0);
    EXPECT_EQ(r.getMergeRegionArea(), 0);
  });
}

// The list of mesh entities, obstacles stored before any mesh, box margins, convex volumes that
// follow their node, off-mesh links, and what stays when the last mesh entity goes.
TEST_F(NavigationTest, TheManagerKeepsItsRecordsAcrossRebuilds) {
  onVm([&] {
    KQ7::SEntity* box = place("box", "platform.mesh", Ogre::Vector3(5, 1, 5), Crowd::RECAST_BOX_OBSTACLE);
    ASSERT_NE(crowd->GetObstacle(box), nullptr);
    EXPECT_TRUE(crowd->IsRebuildPending());
    step();
    // An obstacle alone does not create a tile cache; that takes at least one mesh entity. The
    // obstacle's record waits and gets its reference in the first build.
    EXPECT_EQ(crowd->GetTileCache(), nullptr);

    KQ7::SEntity* floor = place("floor", "floor.mesh", Ogre::Vector3::ZERO, Crowd::RECAST_NAVIGATION_MESH);
    // Setting the type has already listed the floor, so this explicit call must not add a second
    // entry.
    crowd->AddNavigationMesh(floor);
    ASSERT_EQ(crowd->GetNavigationMeshes().size(), 1u);
    EXPECT_EQ(crowd->GetNavigationMeshes()[0], floor->getOgreEntityPointer());
    step();
    ASSERT_NE(crowd->GetTileCache(), nullptr);
    EXPECT_FALSE(crowd->IsRebuildPending());
    const unsigned int ref = crowd->GetObstacle(box)->GetObstacleRef();
    ASSERT_NE(ref, 0u);
    Ogre::Vector3 low, high;
    ASSERT_TRUE(crowd->GetTileCache()->getObstacleBounds(ref, low, high));
    // The platform at (5, 1, 5) spans 4 to 6 in x and z and 0 to 2 in y. The agent radius of 0.2
    // is added on each side, vertically too, which gives 3.8, -0.2, 3.8 up to 6.2, 2.2, 6.2.
    EXPECT_TRUE(low.positionEquals(Ogre::Vector3(3.8f, -0.2f, 3.8f), 1e-4f)) << low;
    EXPECT_TRUE(high.positionEquals(Ogre::Vector3(6.2f, 2.2f, 6.2f), 1e-4f)) << high;
    // The box is cut: the mesh point nearest to its centre lies outside the grown box.
    Ogre::Vector3 nearest(5, 0, 5);
    ASSERT_TRUE(crowd->GetNavigationPosition(nearest));
    // The grown box reaches 1.2 from its centre along x or z. The larger of the two offsets is
    // compared, since one of them alone may be small beside the box; 1.1 allows for one cell of
    // 0.1.
    EXPECT_GE(std::max(std::fabs(nearest.x - 5), std::fabs(nearest.z - 5)), 1.1f) << nearest;

    // A margin of 0.01 or less leaves the box bare.
    crowd->SetParameters(0.01f, 1.7f, 30, 0.35f, 0.1f, 0.15f, 20, 15);
    KQ7::SEntity* bare = place("bare", "platform.mesh", Ogre::Vector3(-5, 1, -5), Crowd::RECAST_BOX_OBSTACLE);
    step();
    ASSERT_TRUE(crowd->GetTileCache()->getObstacleBounds(crowd->GetObstacle(bare)->GetObstacleRef(), low, high));
    EXPECT_TRUE(low.positionEquals(Ogre::Vector3(-6, 0, -6), 1e-4f)) << low;
    EXPECT_TRUE(high.positionEquals(Ogre::Vector3(-4, 2, -4), 1e-4f)) << high;
    // The radius goes back to 0.2 because the convex volume further down takes its margin from it:
    // its expected lower edge is -5 - 1 - 0.2 = -6.2.
    crowd->SetParameters(0.2f, 1.7f, 30, 0.35f, 0.1f, 0.15f, 20, 15);

    // Twice the same entity is one entry; removing one that is not listed still asks for a rebuild.
    crowd->AddNavigationMesh(floor);
    EXPECT_EQ(crowd->GetNavigationMeshes().size(), 1u);
    step();
    crowd->RemoveNavigationMesh(box);
    EXPECT_TRUE(crowd->IsRebuildPending());
    EXPECT_EQ(crowd->GetNavigationMeshes().size(), 1u);
    step();

    // A convex volume keeps its hull for a move of 0.2, is rebuilt for one of 0.3 and handed over
    // again at the next frame.
    KQ7::SEntity* block = place("block", "platform.mesh", Ogre::Vector3(-5, 1, 5), Crowd::RECAST_CONVEX_OBSTACLE);
    // The pointer stays in use through the moves and the frame below, as the manager rebuilds the
    // hull in the same object. Unlike the box obstacle, the hull is grown only sideways: its
    // heights stay at 0 and 2.
    const KQ7::SConvexVolume* volume = crowd->GetConvexVolume(block);
    ASSERT_NE(volume, nullptr);
    EXPECT_TRUE(volume->IsUpdated());
    EXPECT_EQ(volume->nverts, 4);
    EXPECT_FLOAT_EQ(volume->bmin[0], -6.2f);
    EXPECT_FLOAT_EQ(volume->bmax[2], 6.2f);
    EXPECT_FLOAT_EQ(volume->hmin, 0);
    EXPECT_FLOAT_EQ(volume->hmax, 2);
    block->SetPosition(Ogre::Vector3(-4.8f, 1, 5));
    EXPECT_FLOAT_EQ(volume->bmin[0], -6.2f);
    EXPECT_TRUE(volume->IsUpdated());
    // The distance counts from where the hull was last built, not from the previous position: -4.7
    // is only 0.1 from -4.8 but 0.3 from -5. The new lower edge is -4.7 - 1 - 0.2 = -5.9, and
    // IsUpdated stays false until a frame has handed the volume over.
    block->SetPosition(Ogre::Vector3(-4.7f, 1, 5));
    EXPECT_FLOAT_EQ(volume->bmin[0], -5.9f);
    EXPECT_FALSE(volume->IsUpdated());
    step();
    EXPECT_TRUE(volume->IsUpdated());

    // Off-mesh links reach the input geometry in list order, with area 5 and flags 8.
    KQ7::OffConnectionParams first, second;
    first.radius = 0.5f;
    first.bidirectional = true;
    first.start = Ogre::Vector3(-8, 0, -8);
    first.end = Ogre::Vector3(-7, 0, -8);
    second.radius = 0.75f;
    // The second link leaves bidirectional at its default, which the check for direction 0 below
    // relies on.
    second.start = Ogre::Vector3(8, 0, 8);
    second.end = Ogre::Vector3(7, 0, 7);
    crowd->SetOffConnectionList({first, second});
    step();
    const InputGeom* geometry = crowd->GetTileCache()->getInputGeom();
    ASSERT_EQ(geometry->getOffMeshConnectionCount(), 2);
    // Each link takes six floats, its start and then its end, so the second link begins at index
    // 6.
    const float expected[] = {-8, 0, -8, -7, 0, -8, 8, 0, 8, 7, 0, 7};
    for (int i = 0; i < 12; i++) EXPECT_FLOAT_EQ(geometry->getOffMeshConnectionVerts()[i], expected[i]) << i;
    EXPECT_FLOAT_EQ(geometry->getOffMeshConnectionRads()[1], 0.75f);
    EXPECT_EQ(geometry->getOffMeshConnectionDirs()[0], 1);
    EXPECT_EQ(geometry->getOffMeshConnectionDirs()[1], 0);
    for (int i = 0; i < 2; i++) {
      EXPECT_EQ(geometry->getOffMeshConnectionAreas()[i], 5);
      EXPECT_EQ(geometry->getOffMeshConnectionFlags()[i], 8);
    }

    // The last mesh entity gone, the next frame deletes the tile cache and the builder; the
    // obstacles stay and come back with a new mesh entity.
    floor->SetRecastCrowdType(Crowd::RECAST_NONE);
    step();
    EXPECT_EQ(crowd->GetTileCache(), nullptr);
    EXPECT_EQ(crowd->GetBuilder(), nullptr);
    // The two are the platforms "box" and "bare". The convex volume is kept in a record of its own
    // and is not in this count, nor in the tile cache's count below.
    EXPECT_EQ(crowd->GetObstacleCount(), 2u);
    EXPECT_NE(crowd->GetConvexVolume(block), nullptr);
    floor->SetRecastCrowdType(Crowd::RECAST_NAVIGATION_MESH);
    step();
    ASSERT_NE(crowd->GetTileCache(), nullptr);
    EXPECT_NE(crowd->GetObstacle(box)->GetObstacleRef(), 0u);
    EXPECT_EQ(crowd->GetTileCache()->getObstacleCount(), 2);
  });
}

// The input geometry takes the triangles of every sub-mesh in world space (a skinned entity in its
// binding pose), and nothing of lines.
TEST_F(NavigationTest, TheInputGeometryReadsTrianglesInWorldSpace) {
  onVm([&] {
    KQ7::SEntity* skinned = place("skinned", "skinned.mesh", Ogre::Vector3(1, 2, 3), Crowd::RECAST_NONE);
    skinned->SetScale(Ogre::Vector3(2, 2, 2));
    KQ7::SEntity* lines = place("lines", "lines.mesh", Ogre::Vector3::ZERO, Crowd::RECAST_NONE);
    KQ7::SEntity* parts = place("parts", "two_parts.mesh", Ogre::Vector3(0, 0, -4), Crowd::RECAST_NONE);
    // The geometry is built directly from a list, so the entities carry no navigation type and the
    // manager plays no part. The list also holds a null pointer, which has to be skipped.
    const InputGeom geometry({skinned->getOgreEntityPointer(), lines->getOgreEntityPointer(), nullptr,
                              parts->getOgreEntityPointer()});
    ASSERT_EQ(geometry.getTriCount(), 3);
    const float* v = geometry.getVerts();
    const int* t = geometry.getTris();
    // The third corner of the first triangle belongs to the skinned entity: the local point (0, 1,
    // 0), scaled by 2 and moved by (1, 2, 3), lands on (1, 4, 3).
    const Ogre::Vector3 top(v[t[2] * 3], v[t[2] * 3 + 1], v[t[2] * 3 + 2]);
    EXPECT_TRUE(top.positionEquals(Ogre::Vector3(1, 4, 3), 1e-5f)) << top;
    EXPECT_FLOAT_EQ(geometry.getMeshBoundsMin()[0], -1);
    EXPECT_FLOAT_EQ(geometry.getMeshBoundsMin()[2], -4);
    EXPECT_FLOAT_EQ(geometry.getMeshBoundsMax()[1], 4);
    EXPECT_FLOAT_EQ(geometry.getMeshBoundsMax()[2], 3);
    // Three triangles have nine indices. As the vertices of all entities share one array, the
    // indices of later ones have to be shifted by the vertices before them, and none may point
    // past the end.
    for (int i = 0; i < 9; i++) EXPECT_LT(t[i], geometry.getVertCount());
  });
}

TEST_F(NavigationTest, ThePathGoesAroundTheWall) {
  onVm([&] {
    place("floor", "floor.mesh", Ogre::Vector3::ZERO, Crowd::RECAST_NAVIGATION_MESH);
    // Here the wall is part of the mesh input and not an obstacle, so the gap of 0.2 checked below
    // comes from the agent radius applied during the build.
    place("wall", "wall.mesh", Ogre::Vector3::ZERO, Crowd::RECAST_NAVIGATION_MESH);
    step();
    const std::vector<Ogre::Vector3> points = path(Ogre::Vector3(-8, 0, 0), Ogre::Vector3(8, 0, 0));
    ASSERT_GE(points.size(), 3u);
    EXPECT_GT(pathLength(points), 16.0f);
    EXPECT_TRUE(points.back().positionEquals(Ogre::Vector3(8, 0, 0), 0.2f)) << points.back();
    for (size_t i = 1; i < points.size(); i++) {
      EXPECT_GE(segmentToRectangle(points[i - 1], points[i], -0.5f, 0.5f, -5, 5), 0.2f - 1e-3f)
          << points[i - 1] << " to " << points[i];
    }
  });
}

TEST_F(NavigationTest, ABoxObstacleIsCutAfterItsFrameAndLeavesWithTheNextOne) {
  onVm([&] {
    place("floor", "floor.mesh", Ogre::Vector3::ZERO, Crowd::RECAST_NAVIGATION_MESH);
    step();
    EXPECT_NEAR(pathLength(path(Ogre::Vector3(-8, 0, 0), Ogre::Vector3(8, 0, 0))), 16.0f, 0.05f);
    KQ7::SEntity* wall = place("wall", "wall.mesh", Ogre::Vector3::ZERO, Crowd::RECAST_BOX_OBSTACLE);
    step();
    const std::vector<Ogre::Vector3> around = path(Ogre::Vector3(-8, 0, 0), Ogre::Vector3(8, 0, 0));
    // The straight way is 16 long. Round the wall's end, past corners 0.2 away at (-0.7, 5.2) and
    // (0.7, 5.2), it is about 8.96 + 1.4 + 8.96 = 19.3, so 16.5 separates the two clearly.
    EXPECT_GT(pathLength(around), 16.5f);
    for (size_t i = 1; i < around.size(); i++) {
      EXPECT_GE(segmentToRectangle(around[i - 1], around[i], -0.5f, 0.5f, -5, 5), 0.2f - 1e-3f)
          << around[i - 1] << " to " << around[i];
    }
    wall->SetRecastCrowdType(Crowd::RECAST_NONE);
    // The record disappears at once, but the hole in the mesh closes only in the next step, after
    // which the straight path is back.
    EXPECT_EQ(crowd->GetObstacle(wall), nullptr);
    step();
    EXPECT_NEAR(pathLength(path(Ogre::Vector3(-8, 0, 0), Ogre::Vector3(8, 0, 0))), 16.0f, 0.05f);
  });
}

TEST_F(NavigationTest, RandomPositionsAvoidCylinderAndConvexObstacles) {
  onVm([&] {
    place("floor", "floor.mesh", Ogre::Vector3::ZERO, Crowd::RECAST_NAVIGATION_MESH);
    KQ7::SNode* post = scene->CreateNode("post");
    // A plain node can be an obstacle too. It has no mesh to take a size from, so its radius is
    // set before the type that records the cylinder.
    post->SetRecastRadius(1);
    post->SetRecastCrowdType(Crowd::RECAST_CYLINDER_OBSTACLE);
    step();
    for (const Ogre::Vector3& p : randomFloorPoints(1000)) {
      EXPECT_GE(std::hypot(p.x, p.z), 1.0f) << p;
    }
    // The cylinder stood at the same spot, so it is removed before the block is added; otherwise
    // its hole could hide a missing cut by the convex volume.
    post->SetRecastCrowdType(Crowd::RECAST_NONE);
    KQ7::SEntity* block = place("block", "platform.mesh", Ogre::Vector3(0, 1, 0), Crowd::RECAST_CONVEX_OBSTACLE);
    step();
    // Tests the bare platform, half width 1, and not the hull grown by the agent radius, so points
    // on the edge of the hole do not fail.
    const auto inside = [](const Ogre::Vector3& p, float x) { return std::fabs(p.x - x) < 1 && std::fabs(p.z) < 1; };
    for (const Ogre::Vector3& p : randomFloorPoints(1000)) EXPECT_FALSE(inside(p, 0)) << p;
    // Moved by 3 along x, the hole follows at the next frame.
    block->SetPosition(Ogre::Vector3(3, 1, 0));
    step();
    int atTheOldPlace = 0;
    for (const Ogre::Vector3& p : randomFloorPoints(1000)) {
      EXPECT_FALSE(inside(p, 3)) << p;
      atTheOldPlace += inside(p, 0) ? 1 : 0;
    }
    // The old place covers 4 of the floor's 400 square units, about one in a hundred, so it takes
    // a large sample to show that the hole there has closed.
    EXPECT_GT(atTheOldPlace, 0);
  });
}

TEST_F(NavigationTest, TwoHundredObstaclesInOneFrameAndTheLimit) {
  onVm([&] {
    place("floor", "floor.mesh", Ogre::Vector3::ZERO, Crowd::RECAST_NAVIGATION_MESH);
    step();
    std::vector<Ogre::Vector3> centres;
    for (int i = 0; i < 200; i++) {
      KQ7::SNode* post = scene->CreateNode("post" + std::to_string(i));
      // Fifteen posts fill a row and the integer division picks the row: i = 16 stands at (-7.75,
      // -7.75). The last x is 8.5 and the last z 7.25, so the centres are all on the floor.
      const Ogre::Vector3 centre(-9 + (i % 15) * 1.25f, 0, -9 + (i / 15) * 1.25f);
      post->SetPosition(centre);
      post->SetRecastCrowdType(Crowd::RECAST_CYLINDER_OBSTACLE);
      centres.push_back(centre);
    }
    step();
    for (const Ogre::Vector3& centre : centres) {
      Ogre::Vector3 nearest = centre;
      ASSERT_TRUE(crowd->GetNavigationPosition(nearest));
      EXPECT_GE(std::hypot(nearest.x - centre.x, nearest.z - centre.z), 0.1f) << centre;
    }
    for (int i = 200; i < 1024; i++) {
      KQ7::SNode* post = scene->CreateNode("post" + std::to_string(i));
      post->SetPosition(Ogre::Vector3(-9.5f + (i % 32) * 0.6f, 0, -9.5f + (i / 32) * 0.6f));
      post->SetRecastCrowdType(Crowd::RECAST_CYLINDER_OBSTACLE);
      // With the tile cache already built, an obstacle gets its reference as soon as its type is
      // set, without a frame. This loop fills the cache up to 1024 obstacles, all but the first
      // 200 still waiting to be cut.
      EXPECT_NE(crowd->GetObstacle(post)->GetObstacleRef(), 0u) << i;
    }
    EXPECT_FALSE(log.has("OgreDetourTileCache: obstacle limit reached"));
    KQ7::SNode* last = scene->CreateNode("last");
    last->SetRecastCrowdType(Crowd::RECAST_CYLINDER_OBSTACLE);
    // The obstacle beyond the limit still has a record with the manager, but its reference is 0,
    // meaning that the tile cache did not take it. The step that follows has to cope with such a
    // record.
    EXPECT_EQ(crowd->GetObstacle(last)->GetObstacleRef(), 0u);
    EXPECT_TRUE(log.has("OgreDetourTileCache: obstacle limit reached"));
    step();
  });
}

TEST_F(NavigationTest, SlopesAndTheNearestPosition) {
  struct Case {
    const char* mesh;
    float angle;
    bool walkable;
  };
  const Case cases[] = {{"ramp25.mesh", 25, true}, {"ramp40.mesh", 40, false}};
  for (const Case& c : cases) {
    // A failed ASSERT leaves only this lambda, so the next ramp is still tried.
    onVm([&] {
      scene->clearOgreScene();
      // Clearing the scene may replace its manager, so the pointer is fetched again before the
      // ramp is placed.
      crowd = scene->GetRecastCrowdManager();
      place("floor", "floor.mesh", Ogre::Vector3::ZERO, Crowd::RECAST_NAVIGATION_MESH);
      place("ramp", c.mesh, Ogre::Vector3(2, 0, 0), Crowd::RECAST_NAVIGATION_MESH);
      step();
      // The probe at x = 4 is 2 units up a ramp that starts at x = 2: the surface is at 2 *
      // tan(25) = 0.93 or 2 * tan(40) = 1.68. The default slope limit of 30 degrees lies between
      // the two ramps.
      const float height = 2 * std::tan(Ogre::Degree(c.angle).valueRadians());
      Ogre::Vector3 onRamp(4, height + 0.1f, 0);
      const bool found = crowd->GetNavigationPosition(onRamp);
      // Success of the query is not enough: above a ramp that is too steep, it may still find the
      // floor or another spot nearby. The height and x have to match the ramp as well.
      const bool onTheRamp = found && std::fabs(onRamp.y - height) < 0.3f && std::fabs(onRamp.x - 4) < 0.3f;
      EXPECT_EQ(onTheRamp, c.walkable) << c.mesh << " " << onRamp;
      Ogre::Vector3 dropped(3, 5, 3);
      ASSERT_TRUE(crowd->GetNavigationPosition(dropped));
      EXPECT_NEAR(dropped.x, 3, 0.1f);
      EXPECT_NEAR(dropped.z, 3, 0.1f);
      EXPECT_NEAR(dropped.y, 0, 0.15f);
    });
  }
}

TEST_F(NavigationTest, SmallTilesAndAZeroCellSize) {
  onVm([&] {
    place("floor", "floor.mesh", Ogre::Vector3::ZERO, Crowd::RECAST_NAVIGATION_MESH);
    crowd->SetTileSize(0);
    step();
    ASSERT_NE(crowd->GetTileCache(), nullptr);
    EXPECT_EQ(crowd->GetTileCache()->getTileSize(), 8);
    EXPECT_TRUE(log.has("OgreDetourTileCache: tile size 0 below 8, 8 used"));
    Ogre::Vector3 p(3, 1, 3);
    EXPECT_TRUE(crowd->GetNavigationPosition(p));

    // The tile size is put back to a valid one, so the refusals below come from the parameters
    // alone.
    crowd->SetTileSize(32);
    crowd->SetParameters(0.2f, 1.7f, 30, 0.35f, 0, 0.15f, 20, 15);
    // Called directly instead of through a frame because the result is needed. After a refusal the
    // builder still exists, but position queries fail, so a builder that is not null does not
    // prove there is a mesh.
    EXPECT_FALSE(crowd->UpdateNavigationMesh());
    EXPECT_TRUE(log.has("OgreDetourTileCache: cell size 0 is not above 0"));
    EXPECT_TRUE(log.has("ERROR: could not generate useable navmesh from mesh using detourTileCache."));
    ASSERT_NE(crowd->GetBuilder(), nullptr);
    EXPECT_FALSE(crowd->GetNavigationPosition(p));
    // Settings Recast cannot work with never reach it: each is refused with its reason.
    struct Refusal {
      float radius, height, cellSize;
      const char* line;
    };
    // Each row breaks one limit. A height of 0.3 is 2 cells of 0.15. With cells of 0.001 the floor
    // is 20000 cells or 625 tiles of 32 a side, 390625 in all, and the message counts four layers
    // for each. The radius of 0.05 in that row keeps it at 50 cells, within the limit of 120 that
    // the last row exceeds with 50 / 0.1 = 500.
    const Refusal refusals[] = {
        {0.2f, 0.3f, 0.1f, "OgreDetourTileCache: walkable height of 2 cells is below 3"},
        {0.05f, 1.7f, 0.001f,
         "OgreDetourTileCache: 1562500 tile layers need more than 14 tile bits, leaving fewer than 8 polygon bits "
         "in 32-bit polygon references"},
        {50, 1.7f, 0.1f, "OgreDetourTileCache: walkable radius of 500 cells is outside 0 to 120"},
    };
    for (const Refusal& r : refusals) {
      crowd->SetParameters(r.radius, r.height, 30, 0.35f, r.cellSize, 0.15f, 20, 15);
      EXPECT_FALSE(crowd->UpdateNavigationMesh()) << r.line;
      EXPECT_TRUE(log.has(r.line)) << r.line;
      EXPECT_FALSE(crowd->GetNavigationPosition(p));
    }
    // Obstacles handed to a cache that could not build are refused without harm.
    KQ7::SNode* post = scene->CreateNode("post");
    post->SetRecastCrowdType(Crowd::RECAST_CYLINDER_OBSTACLE);
    EXPECT_EQ(crowd->GetObstacle(post)->GetObstacleRef(), 0u);
    step();
  });
}

TEST_F(NavigationTest, OneSeedGivesTheSameRandomPositions) {
  onVm([&] {
    place("floor", "floor.mesh", Ogre::Vector3::ZERO, Crowd::RECAST_NAVIGATION_MESH);
    place("wall", "wall.mesh", Ogre::Vector3::ZERO, Crowd::RECAST_NAVIGATION_MESH);
    step();
    std::vector<Ogre::Vector3> runs[2];
    for (auto& run : runs) {
      // Restarting the C library's generator with the same seed has to repeat the whole sequence.
      // Both kinds of query draw from it in turn, so their order is the same in the two runs, and
      // the results are compared exactly.
      std::srand(77);
      for (int i = 0; i < 20; i++) {
        Ogre::Vector3 p;
        ASSERT_TRUE(crowd->GetNavigationRandomPosition(p));
        run.push_back(p);
        // The vector is both input and output: it holds the centre of the search and is then
        // overwritten by the position found. The result is held to twice the radius of 1.5, not to
        // the exact circle.
        Ogre::Vector3 q(2, 0, 2);
        ASSERT_TRUE(crowd->GetNavigationRandomPosition(q, 1.5f));
        EXPECT_LT(q.distance(Ogre::Vector3(2, 0, 2)), 3.0f) << q;
        run.push_back(q);
      }
    }
    EXPECT_EQ(runs[0], runs[1]);
  });
}

// A window looking down on the floor: the drawn navigation mesh changes the floor's pixels.
TEST_F(NavigationTest, TheDebugDrawingShowsTheMesh) {
  onVm([&] {
    Ogre::SceneManager* manager = scene->GetOgreScenePointer();
    scene->SetAmbientLight(Ogre::ColourValue(0.5f, 0.5f, 0.5f));
    Ogre::Camera* camera = manager->createCamera("eye");
    camera->setNearClipDistance(0.1f);
    camera->setAutoAspectRatio(true);
    KQ7::SNode* eye = scene->CreateNode("eyeNode");
    eye->GetOgreSceneNodePointer()->attachObject(camera);
    // The small offset in z keeps the view direction from being exactly parallel to the vertical
    // axis.
    eye->SetPosition(Ogre::Vector3(0, 25, 0.01f));
    eye->LookAt(Ogre::Vector3(0, 0, 0), KQ7::SNode::WORLD_TS, Ogre::Vector3::NEGATIVE_UNIT_Z);
    window->GetOgreRenderWindowPointer()->addViewport(camera)->setBackgroundColour(Ogre::ColourValue(0.2f, 0.3f, 0.4f));
    place("floor", "floor.mesh", Ogre::Vector3::ZERO, Crowd::RECAST_NAVIGATION_MESH);
    const auto frame = [&] {
      for (int i = 0; i < 2; i++) root().Update();
      // The pixel (80, 60) is the middle of the 160 x 120 window, where the camera looks at the
      // centre of the floor.
      return pixelAt(window, 80, 60);
    };
    const auto plain = frame();
    crowd->ShowDebug(true);
    const auto drawn = frame();
    EXPECT_NE(plain, drawn);
    Ogre::ManualObject* object = crowd->GetBuilder()->getDebugObject();
    ASSERT_NE(object, nullptr);
    EXPECT_GT(object->getNumSections(), 0u);
    // Shown already: nothing is drawn again.
    object->clear();
    crowd->ShowDebug(true);
    EXPECT_EQ(object->getNumSections(), 0u);
    crowd->GetTileCache()->drawNavMesh();
    crowd->ShowDebug(false);
    EXPECT_FALSE(object->isVisible());
    EXPECT_EQ(frame(), plain);
    // The viewport refers to a camera of this scene, so it is taken off the window before the
    // scene is torn down.
    window->GetOgreRenderWindowPointer()->removeAllViewports();
  });
}

// A build with obstacles of the three kinds, a frame, and the last mesh entity removed.
TEST_F(NavigationTest, ABuildWithObstaclesAFrameAndTheLastMeshEntityRemoved) {
  onVm([&] {
    KQ7::SEntity* floor = place("floor", "floor.mesh", Ogre::Vector3::ZERO, Crowd::RECAST_NAVIGATION_MESH);
    place("wall", "wall.mesh", Ogre::Vector3(4, 0, 0), Crowd::RECAST_BOX_OBSTACLE);
    place("block", "platform.mesh", Ogre::Vector3(-4, 1, 0), Crowd::RECAST_CONVEX_OBSTACLE);
    scene->CreateNode("post")->SetRecastCrowdType(Crowd::RECAST_CYLINDER_OBSTACLE);
    // Debug drawing is switched on before the first build, when there is no mesh to draw yet, so
    // the build and the later removal both run with it active.
    crowd->ShowDebug(true);
    step();
    ASSERT_NE(crowd->GetTileCache(), nullptr);
    // The wall's box and the post's cylinder are counted; the convex block is not, as it is no
    // obstacle of the tile cache.
    EXPECT_EQ(crowd->GetTileCache()->getObstacleCount(), 2);
    // The entity is deleted outright instead of losing its type first, so the manager must drop it
    // from its list by itself. The next step would otherwise work on a dead entity.
    scene->DeleteEntity(floor);
    step();
    EXPECT_EQ(crowd->GetTileCache(), nullptr);
    EXPECT_EQ(crowd->GetObstacleCount(), 2u);
  });
}

}  // namespace
