// The primitive, navigation and terrain natives as scripts call them, on a real scene in a window:
// the terrain package's rows, primitives with their defaults and refusals, the navigation settings
// with the values refused one by one, points on a floor's navigation mesh, and a ramp terrain with
// the batch-size repairs. The ramp image is written as PGM and turned into a 16-bit PNG by ImageMagick.
#include <OgreMeshSerializer.h>
#include <OgreSubMesh.h>
#include <OgreTerrain.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "InputGeom.h"
#include "KQ7Entity.h"
#include "KQ7RecastCrowdManager.h"
#include "KQ7Scene.h"
#include "KQ7Terrain.h"
#include "OgreDetourTileCache.h"
#include "KQ7TerrainNatives.h"
#include "engine_fixture.h"
#include "objects.h"
#include "partitions.h"

namespace fs = std::filesystem;

namespace {

// One expected entry of the native table: the script name, the argument count and the type
// signature.
struct Row {
  const char* name;
  int arity;
  const char* type;
};

const Row TERRAIN_ROWS[] = {
    {"KQ7TerrainCreate", 2, "fun [KQ7_SCENE S] KQ7_TERRAIN"},
    {"KQ7TerrainDelete", 1, "fun [KQ7_TERRAIN] I"},
    {"KQ7TerrainSetHeightMap", 6, "fun [KQ7_TERRAIN P F F I I] I"},
};

TEST(TerrainPackageTableTest, ThreeNativesInTheirOrder) {
  // Fatal on purpose: the loop indexes both tables with one bound, and a shorter native table
  // would be read past its end.
  ASSERT_EQ(KQ7::natKQ7TerrainCount, std::size(TERRAIN_ROWS));
  for (size_t i = 0; i < std::size(TERRAIN_ROWS); i++) {
    SCOPED_TRACE(TERRAIN_ROWS[i].name);
    EXPECT_STREQ(KQ7::natKQ7Terrain[i].name, TERRAIN_ROWS[i].name);
    EXPECT_EQ(KQ7::natKQ7Terrain[i].kind, TERRAIN_ROWS[i].arity);
    EXPECT_STREQ(KQ7::natKQ7Terrain[i].type, TERRAIN_ROWS[i].type);
    EXPECT_NE(KQ7::natKQ7Terrain[i].value, 0);
  }
  EXPECT_EQ(KQ7::ZELMfreeTerrain(), 0);
}

// The scene "main" in `s` on an unplugged channel, with one partition of the test's own.
class ShapesNativesTest : public EngineTest {
 protected:
  // An ASSERT inside the lambda returns from the lambda only, but GoogleTest does not run a test's
  // body after a fatal failure in SetUp, so the tests can rely on the window and the scene.
  void SetUp() override {
    EngineTest::SetUp();
    // A writable array, because mkdtemp replaces the X characters in place.
    char name[] = "/tmp/kq7shapes.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    parts_ = name;
    fs::create_directories(parts_ + "/one");
    onVm([&] {
      // The list of partitions is emptied before the test's folder is registered, and initialised
      // only after that.
      SPdesallocpackdir();
      SPregistPart((parts_ + "/one/").c_str(), "0", 2);
      SPinitpack();
      // Script globals hold the handles from one evaluated expression to the next; the tests store
      // objects in o and the terrain in t.
      ASSERT_EQ(compile("typeof chn = Chn;;\n"
                        "typeof s = KQ7_SCENE;;\n"
                        "typeof o = KQ7_OBJECT;;\n"
                        "typeof t = KQ7_TERRAIN;;\n"
                        "fun unplugged() = set chn = _openchannel nil nil nil; 0;;\n"),
                0)
          << log->text();
      // Fills chn, so it has to come before the scene is created on that channel.
      ASSERT_EQ(evaluate("unplugged"), 1) << log->text();
      window = makeRenderWindow(32, 32);
      ASSERT_NE(window, nullptr);
      ASSERT_EQ(evaluate("set s = KQ7SceneCreate chn \"main\""), 1) << log->text();
      scene = root().GetScene("main");
      ASSERT_NE(scene, nullptr);
    });
  }
  // Undoes SetUp backwards: the channel and the partitions go while the VM is still there, then
  // the engine, and the folder last.
  void TearDown() override {
    onVm([&] {
      evaluate("_killchannel chn");
      SPdesallocpackdir();
    });
    EngineTest::TearDown();
    fs::remove_all(parts_);
  }

  // Evaluates the expression each time it is called, side effects included, so a creating call
  // must not be repeated just to look at its answer. A failed evaluation is reported but does not
  // stop the test.
  bool isNil(const std::string& expression) {
    EXPECT_EQ(evaluate(expression), 1) << log->text();
    return result() == NIL;
  }
  int intOf(const std::string& expression) {
    EXPECT_EQ(evaluate(expression), 1) << log->text();
    return resultInt();
  }
  // The fields of a tuple result, each read as a float but the integer field `intField`.
  std::vector<float> floatsOf(const std::string& expression, int intField = -1) {
    EXPECT_EQ(evaluate(expression), 1) << log->text();
    std::vector<float> out;
    // A nil answer becomes an empty vector, which callers notice by its size.
    if (result() == NIL) return out;
    const int32_t block = OTOP(result());
    for (int i = 0; i < ww->MMsize(m, block); i++) {
      const int32_t v = ww->MMfetch(m, block, i);
      // A word equal to ITOO(0) is read as 0.0 without going through OTOF. The default intField of
      // -1 matches no index, so then every field is taken as a float.
      out.push_back(i == intField ? static_cast<float>(OTOI(v)) : (v == ITOO(0) ? 0.0f : OTOF(v)));
    }
    return out;
  }
  // Answered floats lose their lowest bit.
  void expectParams(const std::vector<float>& expected) {
    // Field 6, the tile size, is the only integer among the nine.
    const std::vector<float> got = floatsOf("KQ7SceneGetNavigationMeshParams s", 6);
    ASSERT_EQ(got.size(), expected.size());
    // For values below 64 the lowest bit of a float is worth at most about 0.0000038, so 1e-5
    // covers its loss.
    for (size_t i = 0; i < got.size(); i++) EXPECT_NEAR(got[i], expected[i], 1e-5) << "value " << i;
  }
  Ogre::Vector3 pointOf(const std::string& expression) {
    const std::vector<float> v = floatsOf(expression);
    EXPECT_EQ(v.size(), 3u) << expression;
    // NAN makes every less-than check on the point fail, so a nil answer cannot pass for a point
    // near the origin.
    return v.size() == 3 ? Ogre::Vector3(v[0], v[1], v[2]) : Ogre::Vector3(NAN, NAN, NAN);
  }
  // The cast is unchecked: pass only names of nodes that were created as entities.
  KQ7::SEntity* entity(const std::string& name) { return static_cast<KQ7::SEntity*>(scene->GetNode(name)); }
  static size_t vertexCount(KQ7::SEntity* e) {
    // A mesh keeps its vertices either shared or in the submesh, depending on how it was built;
    // only the first submesh is counted.
    const Ogre::MeshPtr mesh = e->GetMesh();
    return mesh->sharedVertexData ? mesh->sharedVertexData->vertexCount
                                  : mesh->getSubMesh(0)->vertexData->vertexCount;
  }
  static size_t indexCount(KQ7::SEntity* e) { return e->GetMesh()->getSubMesh(0)->indexData->indexCount; }

  // How many nodes of the XML file the path selects; -1 when it cannot be read.
  static int xmlCount(const std::string& file, const std::string& path) {
    // The path sits in single quotes and the file name in none, so the path must not contain a
    // single quote nor the file name a space. A missing tool prints nothing to the pipe, which
    // gives -1 and fails the comparison.
    FILE* pipe = popen(("xmlstarlet sel -t -v 'count(" + path + ")' " + file).c_str(), "r");
    int n = -1;
    if (pipe) {
      if (fscanf(pipe, "%d", &n) != 1) n = -1;
      pclose(pipe);
    }
    return n;
  }

  std::string parts_;
  KQ7::SWindow* window = nullptr;
  KQ7::SScene* scene = nullptr;
};

TEST_F(ShapesNativesTest, PrimitivesTakeTheirDefaultsAndRefusalsMakeNothing) {
  onVm([&] {
    // The three nil arguments must come out as radius 1, 8 rings and 8 segments, the values the
    // reference sphere is built with directly through the scene.
    ASSERT_FALSE(isNil("set o = KQ7SphereCreate s nil \"ball\" nil nil nil"));
    KQ7::SEntity* reference = scene->CreateSphere("mainGeneral", "reference", 1.0f, 8, 8);
    EXPECT_EQ(vertexCount(entity("ball")), 81u);
    EXPECT_EQ(vertexCount(entity("ball")), vertexCount(reference));
    EXPECT_EQ(indexCount(entity("ball")), indexCount(reference));
    EXPECT_FLOAT_EQ(entity("ball")->GetMesh()->getBoundingSphereRadius(), reference->GetMesh()->getBoundingSphereRadius());
    // OGRE's converter reads the ball's mesh as the serializer writes it: 9 x 9 vertices, two faces
    // for each of the 8 x 9 cells between rings.
    const std::string mesh = parts_ + "/ball.mesh", xml = mesh + ".xml";
    Ogre::MeshSerializer().exportMesh(entity("ball")->GetMesh().get(), mesh);
    ASSERT_EQ(std::system(("OgreXMLConverter -q " + mesh + " " + xml + " > /dev/null").c_str()), 0);
    EXPECT_EQ(xmlCount(xml, "//sharedgeometry/vertexbuffer/vertex"), 81);
    EXPECT_EQ(xmlCount(xml, "//submesh/faces/face"), 144);

    // A plane has no default size, so nil is refused and no node is left behind.
    EXPECT_TRUE(isNil("KQ7PlaneCreate s nil \"nosize\" nil nil nil"));
    EXPECT_EQ(scene->GetNode("nosize"), nullptr);
    ASSERT_FALSE(isNil("KQ7PlaneCreate s nil \"floor\" [2.0 3.0] nil nil"));
    // Without segments the plane is a single cell with four corners.
    EXPECT_EQ(vertexCount(entity("floor")), 4u);
    const Ogre::AxisAlignedBox box = entity("floor")->GetMesh()->getBounds();
    // OGRE pads a mesh's bounds by a hundredth of its size on each side.
    EXPECT_NEAR(box.getSize().x, 2.0f * 1.02f, 1e-4);
    EXPECT_NEAR(box.getSize().z, 3.0f * 1.02f, 1e-4);
    ASSERT_FALSE(isNil("KQ7PlaneCreate s nil \"grid\" [2.0 2.0] [4 2] [1.0 1.0]"));
    // 4 by 2 segments need (4 + 1) * (2 + 1) = 15 vertices.
    EXPECT_EQ(vertexCount(entity("grid")), 15u);

    ASSERT_FALSE(isNil("KQ7ConeCreate s nil \"cone\" nil 2.0 nil"));
    EXPECT_FLOAT_EQ(entity("cone")->GetMesh()->getBounds().getSize().y, 2.0f);
    ASSERT_FALSE(isNil("KQ7OctahedronCreate s nil \"gem\" nil nil nil"));

    // Taken after the last successful creation, so that each refusal below can be held against one
    // count; a half-made node left in the scene would raise it.
    const size_t nodes = scene->GetNodeList().size();
    // The name is already taken: the exception this raises is caught and logged, and the script
    // gets nil.
    EXPECT_TRUE(isNil("KQ7SphereCreate s nil \"ball\" nil nil nil"));
    EXPECT_TRUE(logged("An exception has occurred: "));
    EXPECT_TRUE(isNil("KQ7SphereCreate s nil \"flat\" 1.0 0 8"));
    EXPECT_TRUE(logged("A sphere needs at least one ring and one segment"));
    EXPECT_TRUE(isNil("KQ7ConeCreate s \"Missing\" \"lost\" nil nil nil"));
    EXPECT_TRUE(isNil("KQ7SphereCreate s nil nil nil nil nil"));
    EXPECT_TRUE(isNil("KQ7SphereCreate nil nil \"none\" nil nil nil"));
    EXPECT_EQ(scene->GetNodeList().size(), nodes);
  });
}

TEST_F(ShapesNativesTest, NavigationSettingsRefuseBadValuesOneByOne) {
  onVm([&] {
    const std::vector<float> defaults = {0.2f, 1.7f, 30, 0.35f, 0.1f, 0.15f, 32, 20, 15};
    expectParams(defaults);
    // No mesh has been built yet, so the three point queries answer nil.
    EXPECT_TRUE(isNil("KQ7SceneGetNavigationRandomPosition s"));
    EXPECT_TRUE(isNil("KQ7SceneGetNavigationRandomPositionInCircle s [0.0 0.0 0.0] nil"));
    EXPECT_TRUE(isNil("KQ7SceneGetNavigationPosition s [0.0 0.0 0.0]"));
    EXPECT_TRUE(isNil("KQ7SceneGetNavigationMeshParams nil"));

    EXPECT_FALSE(isNil("KQ7SceneSetNavigationMeshParams s nil nil nil nil nil nil 37 nil nil"));
    EXPECT_EQ(floatsOf("KQ7SceneGetNavigationMeshParams s", 6)[6], 32.0f);

    KQ7::SRecastCrowdManager* crowd = scene->GetRecastCrowdManager();
    EXPECT_EQ(intOf("KQ7SceneUpdateNavigationMesh s"), 0);
    EXPECT_FALSE(crowd->IsRebuildPending());
    // All values nil changes no setting, yet the call still asks for a rebuild.
    EXPECT_FALSE(isNil("KQ7SceneSetNavigationMeshParams s nil nil nil nil nil nil nil nil nil"));
    EXPECT_TRUE(crowd->IsRebuildPending());
    std::vector<float> expected = defaults;
    expectParams(expected);

    // Seven of the nine values are good. The cell size of 0.0 and the tile size of 5 are each
    // logged and skipped, so those two fields keep 0.1 and 32 while the rest take effect: the call
    // is not all or nothing.
    EXPECT_FALSE(isNil("KQ7SceneSetNavigationMeshParams s 0.5 2.0 40.0 0.5 0.0 0.2 5 10.0 8.0"));
    EXPECT_TRUE(logged("KQ7SceneSetNavigationMeshParams : bad value cell size\n"));
    EXPECT_TRUE(logged("KQ7SceneSetNavigationMeshParams : bad value tile size\n"));
    expected = {0.5f, 2.0f, 40, 0.5f, 0.1f, 0.2f, 32, 10, 8};
    expectParams(expected);

    // Negative numbers are written as a subtraction. The four bad ones are refused and the tile
    // size of 16 in the same call is still taken.
    EXPECT_FALSE(isNil("KQ7SceneSetNavigationMeshParams s (0.0 -. 0.1) (0.0 -. 0.1) nil (0.0 -. 0.1) nil (0.0 -. 0.1) 16 nil nil"));
    for (const char* name : {"agent radius", "agent height", "agent maximum climb", "cell height"}) {
      EXPECT_TRUE(logged(std::string("bad value ") + name + "\n")) << name;
    }
    expected[6] = 16;
    expectParams(expected);
    EXPECT_TRUE(isNil("KQ7SceneSetNavigationMeshParams nil nil nil nil nil nil nil 16 nil nil"));
  });
}

TEST_F(ShapesNativesTest, PointsLieOnTheFloorsNavigationMesh) {
  onVm([&] {
    ASSERT_FALSE(isNil("set o = KQ7PlaneCreate s nil \"floor\" [20.0 20.0] [4 4] nil"));
    // The type is set before the update, which builds the mesh from the objects marked for it.
    ASSERT_EQ(intOf("KQ7ObjectSetNavigationType o KQ7_NAVIGATION_MESH"), 1);
    EXPECT_EQ(intOf("KQ7SceneUpdateNavigationMesh s"), 0);
    const float cellHeight = 0.15f;
    for (int i = 0; i < 100; i++) {
      const Ogre::Vector3 p = pointOf("KQ7SceneGetNavigationRandomPosition s");
      // The mesh's height is only as fine as its cells, so a point may lie off the floor by up to
      // the default cell height of 0.15.
      EXPECT_LT(std::fabs(p.y), cellHeight) << p;
      EXPECT_LE(std::fabs(p.x), 10.0f) << p;
      EXPECT_LE(std::fabs(p.z), 10.0f) << p;
    }
    for (int i = 0; i < 20; i++) {
      // A nil radius stands for 1. The centre is (2, 0, -3), which is why 3 is added to z below;
      // the extra 0.1 is the default cell size.
      const Ogre::Vector3 p = pointOf("KQ7SceneGetNavigationRandomPositionInCircle s [2.0 0.0 (0.0 -. 3.0)] nil");
      EXPECT_LE(Ogre::Vector2(p.x - 2.0f, p.z + 3.0f).length(), 1.0f + 0.1f) << p;
    }
    // The query point hangs 5 above the floor and must come down to y = 0 with x and z kept.
    const Ogre::Vector3 nearest = pointOf("KQ7SceneGetNavigationPosition s [3.0 5.0 3.0]");
    EXPECT_NEAR(nearest.x, 3.0f, 0.1f);
    EXPECT_NEAR(nearest.y, 0.0f, cellHeight);
    EXPECT_NEAR(nearest.z, 3.0f, 0.1f);
    EXPECT_TRUE(isNil("KQ7SceneGetNavigationPosition s nil"));
    EXPECT_TRUE(isNil("KQ7SceneGetNavigationRandomPositionInCircle s nil 2.0"));

    // A cone's box, 2 wide, cut out of the floor by the frames after it became an obstacle.
    ASSERT_FALSE(isNil("set o = KQ7ConeCreate s nil \"post\" 1.0 2.0 nil"));
    ASSERT_EQ(intOf("KQ7ObjectSetNavigationType o KQ7_NAVIGATION_BOX_OBSTACLE"), 1);
    // An obstacle needs no call to KQ7SceneUpdateNavigationMesh: two frames are enough to cut it
    // out.
    scene->PreUpdate();
    scene->PreUpdate();
    EXPECT_EQ(scene->GetRecastCrowdManager()->GetObstacleCount(), 1u);
    // The box covers about 4 of the floor's 400 square units. If points spread evenly, 300 draws
    // would land at least one in an uncut box with a chance of about 95 %.
    for (int i = 0; i < 300; i++) {
      const Ogre::Vector3 p = pointOf("KQ7SceneGetNavigationRandomPosition s");
      EXPECT_FALSE(std::fabs(p.x) < 1.0f && std::fabs(p.z) < 1.0f) << p;
    }
  });
}

TEST_F(ShapesNativesTest, ConnectionsWithoutBothEndsAreLeftOutAndNilClearsThem) {
  onVm([&] {
    KQ7::SRecastCrowdManager* crowd = scene->GetRecastCrowdManager();
    ASSERT_FALSE(isNil("set o = KQ7PlaneCreate s nil \"floor\" [20.0 20.0] nil nil"));
    ASSERT_EQ(intOf("KQ7ObjectSetNavigationType o KQ7_NAVIGATION_MESH"), 1);
    EXPECT_EQ(intOf("KQ7SceneUpdateNavigationMesh s"), 0);
    // Four list entries of which two count: the second has no end point and the third is nil. The
    // last is kept in spite of its gaps, as a nil coordinate and a nil radius are read as 0.
    EXPECT_EQ(intOf("KQ7SceneSetNavigationMeshConnections s "
                    "[[0.0 0.0 0.0] [4.0 1.0 0.0] 0.5 1]::"
                    "[[1.0 0.0 0.0] nil 0.5 1]::nil::"
                    "[[2.0 nil 0.0] [6.0 1.0 0.0] nil 0]::nil"),
              0);
    // Setting connections only marks the mesh as outdated; they reach the geometry with the next
    // update.
    EXPECT_TRUE(crowd->IsRebuildPending());
    EXPECT_EQ(intOf("KQ7SceneUpdateNavigationMesh s"), 0);
    ASSERT_NE(crowd->GetTileCache(), nullptr);
    const InputGeom* geometry = crowd->GetTileCache()->getInputGeom();
    ASSERT_EQ(geometry->getOffMeshConnectionCount(), 2);
    // Each connection is six floats, start then end, so two of them make 12.
    const std::vector<float> ends(geometry->getOffMeshConnectionVerts(), geometry->getOffMeshConnectionVerts() + 12);
    EXPECT_EQ(ends, std::vector<float>({0, 0, 0, 4, 1, 0, 2, 0, 0, 6, 1, 0}));
    EXPECT_FLOAT_EQ(geometry->getOffMeshConnectionRads()[0], 0.5f);
    EXPECT_FLOAT_EQ(geometry->getOffMeshConnectionRads()[1], 0.0f);
    EXPECT_EQ(geometry->getOffMeshConnectionDirs()[0], 1);
    EXPECT_EQ(geometry->getOffMeshConnectionDirs()[1], 0);
    EXPECT_EQ(geometry->getOffMeshConnectionAreas()[0], 5);
    EXPECT_EQ(geometry->getOffMeshConnectionFlags()[1], 8);

    EXPECT_EQ(intOf("KQ7SceneSetNavigationMeshConnections s nil"), 0);
    EXPECT_TRUE(crowd->IsRebuildPending());
    EXPECT_EQ(intOf("KQ7SceneUpdateNavigationMesh s"), 0);
    // The geometry is fetched again through the tile cache, and the pointer taken before the
    // rebuild is not used.
    EXPECT_EQ(crowd->GetTileCache()->getInputGeom()->getOffMeshConnectionCount(), 0);
    EXPECT_TRUE(isNil("KQ7SceneSetNavigationMeshConnections nil nil"));
    EXPECT_TRUE(isNil("KQ7SceneUpdateNavigationMesh nil"));
  });
}

TEST_F(ShapesNativesTest, ACharacterCrossesTheGapBetweenTwoFloorsOnAConnection) {
  onVm([&] {
    // Every frame counts as 1/60 s whatever the machine's speed, so the frame limits below are
    // fixed spans of simulated time.
    scene->SetFrameClock([](bool) { return 16667; });
    // Two 8 x 8 floors, 4 m apart along x: -4 to 4 and 8 to 16.
    ASSERT_FALSE(isNil("set o = KQ7PlaneCreate s nil \"near\" [8.0 8.0] nil nil"));
    ASSERT_EQ(intOf("KQ7ObjectSetNavigationType o KQ7_NAVIGATION_MESH"), 1);
    ASSERT_FALSE(isNil("set o = KQ7PlaneCreate s nil \"far\" [8.0 8.0] nil nil"));
    ASSERT_EQ(intOf("KQ7ObjectSetPosition o [12.0 0.0 0.0]"), 1);
    ASSERT_EQ(intOf("KQ7ObjectSetNavigationType o KQ7_NAVIGATION_MESH"), 1);
    // Both ends lie half a unit inside their floors, whose edges are at 4 and 8. A navigation mesh
    // stops short of the edge by about the agent's radius, so an end right on the edge could miss
    // it.
    EXPECT_EQ(intOf("KQ7SceneSetNavigationMeshConnections s [[3.5 0.0 0.0] [8.5 0.0 0.0] 0.5 1]::nil"), 0);
    EXPECT_EQ(intOf("KQ7SceneUpdateNavigationMesh s"), 0);
    ASSERT_FALSE(isNil("set o = KQ7SceneNodeCreate s \"walker\""));
    ASSERT_EQ(intOf("KQ7ObjectSetPosition o [0.0 0.0 0.0]"), 1);
    ASSERT_EQ(intOf("KQ7ObjectSetNavigationType o KQ7_NAVIGATION_CHARACTER"), 1);
    ASSERT_EQ(intOf("KQ7ObjectSetCharacterDestination o [12.0 0.0 0.0] 0"), 1);
    KQ7::SNode* walker = scene->GetNode("walker");
    auto distance = [&] {
      const Ogre::Vector3 p = walker->GetGlobalPosition();
      return Ogre::Vector2(p.x - 12.0f, p.z).length();
    };
    // At most 1800 frames, 30 simulated seconds. The loop stops within 0.5 of the goal and the
    // check allows 1.0.
    for (int i = 0; i < 1800 && distance() > 0.5f; i++) scene->PreUpdate();
    EXPECT_LT(distance(), 1.0f) << walker->GetGlobalPosition();

    // Without the connection the walker, back on the near floor, stays there.
    EXPECT_EQ(intOf("KQ7SceneSetNavigationMeshConnections s nil"), 0);
    EXPECT_EQ(intOf("KQ7SceneUpdateNavigationMesh s"), 0);
    ASSERT_EQ(intOf("KQ7ObjectSetPosition o [0.0 0.0 0.0]"), 1);
    ASSERT_EQ(intOf("KQ7ObjectSetCharacterDestination o [12.0 0.0 0.0] 0"), 1);
    // Ten simulated seconds in which the walker may go up to the near floor's edge at 4 but not
    // over the gap.
    for (int i = 0; i < 600; i++) scene->PreUpdate();
    EXPECT_LE(walker->GetGlobalPosition().x, 4.0f) << walker->GetGlobalPosition();
  });
}

// A ramp along x: 0 at the left edge, the 16-bit maximum at the right one.
std::string writeRamp(const std::string& folder, int size) {
  const std::string pgm = folder + "/ramp.pgm", png = folder + "/ramp" + std::to_string(size) + ".png";
  std::ofstream out(pgm, std::ios::binary);
  // A maximum above 255 makes PGM samples two bytes wide, the high byte first, which is the order
  // of the two puts below.
  out << "P5\n" << size << " " << size << "\n65535\n";
  for (int y = 0; y < size; y++) {
    for (int x = 0; x < size; x++) {
      // The last column divides out to exactly 65535, so size must be at least 2. With size 65 the
      // middle column, x = 32, gives 32768, half the height.
      const unsigned v = static_cast<unsigned>(65535.0 * x / (size - 1) + 0.5);
      out.put(static_cast<char>(v >> 8));
      out.put(static_cast<char>(v & 0xff));
    }
  }
  // Closed before the converter runs, or the end of the image could still sit in the stream's
  // buffer.
  out.close();
  const std::string command = "convert '" + pgm + "' -depth 16 '" + png + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return png;
}

TEST_F(ShapesNativesTest, ARampTerrainTakesTheRepairedSizes) {
  // 65 is a power of two plus one, as OGRE's terrain requires; 64 is not and serves as the refused
  // size. Both calls write the same PGM, but the PNG names carry the size.
  writeRamp(parts_ + "/one", 65);
  writeRamp(parts_ + "/one", 64);
  onVm([&] {
    EXPECT_TRUE(isNil("KQ7TerrainCreate s nil"));
    EXPECT_TRUE(isNil("KQ7TerrainCreate nil \"land\""));
    ASSERT_FALSE(isNil("set t = KQ7TerrainCreate s \"land\"")) << log->text();
    // Reads the handle left by the evaluation just above, so no other expression may be evaluated
    // in between.
    auto* terrain = static_cast<KQ7::STerrain*>(zelm::pointerOf(m, result()));
    ASSERT_NE(terrain, nullptr);
    Ogre::Terrain* ogre = terrain->GetOgreTerrain();

    // A world size of 0 and a negative height are repaired to 100 and 1, and nil batch sizes
    // become 33 and 65.
    EXPECT_EQ(intOf("KQ7TerrainSetHeightMap t _checkpack \"ramp65.png\" 0.0 (0.0 -. 2.0) nil nil"), 1) << log->text();
    EXPECT_FLOAT_EQ(ogre->getWorldSize(), 100.0f);
    EXPECT_EQ(ogre->getMinBatchSize(), 33);
    EXPECT_EQ(ogre->getMaxBatchSize(), 65);
    // The input scale of 1 makes the ramp one unit high; its middle is half of that.
    EXPECT_NEAR(ogre->getHeightAtWorldPosition(Ogre::Vector3(0, 0, 0)), 0.5f, 0.005f);
    // The terrain is centred on the origin, so x = 49.9 is 99.9 % of the way up the ramp; the
    // exact edge at 50 is avoided.
    EXPECT_NEAR(ogre->getHeightAtWorldPosition(Ogre::Vector3(49.9f, 0, 0)), 1.0f, 0.01f);

    EXPECT_EQ(intOf("KQ7TerrainSetHeightMap t _checkpack \"ramp65.png\" 50.0 8.0 17 65"), 1) << log->text();
    EXPECT_FLOAT_EQ(ogre->getWorldSize(), 50.0f);
    EXPECT_EQ(ogre->getMinBatchSize(), 17);
    EXPECT_EQ(ogre->getMaxBatchSize(), 65);
    // The middle of a ramp now 8 high is 4. The same Ogre terrain object is reloaded, so the
    // pointer taken above still serves.
    EXPECT_NEAR(ogre->getHeightAtWorldPosition(Ogre::Vector3(0, 0, 0)), 4.0f, 0.04f);
    EXPECT_EQ(intOf("KQ7TerrainSetHeightMap t _checkpack \"ramp65.png\" 50.0 8.0 17 nil"), 1) << log->text();
    // A nil maximum follows the minimum, one size up: 17 gives 33, just as 33 gave 65 in the first
    // call.
    EXPECT_EQ(ogre->getMaxBatchSize(), 33);

    // The log already holds earlier text, so the search for an exception further down starts here.
    const size_t before = log->text().size();
    EXPECT_TRUE(isNil("KQ7TerrainSetHeightMap t _checkpack \"ramp65.png\" 50.0 8.0 33 257"));
    // A refused call must leave the terrain loaded before it in place.
    EXPECT_TRUE(ogre->isLoaded());
    EXPECT_TRUE(isNil("KQ7TerrainSetHeightMap t _checkpack \"ramp65.png\" 50.0 8.0 257 nil"));
    EXPECT_TRUE(ogre->isLoaded());
    EXPECT_TRUE(isNil("KQ7TerrainSetHeightMap t _checkpack \"ramp64.png\" 50.0 8.0 nil nil"));
    EXPECT_TRUE(isNil("KQ7TerrainSetHeightMap t nil 50.0 8.0 nil nil"));
    // Bad sizes and a missing file are turned down by the native's own checks, before OGRE gets to
    // throw.
    EXPECT_EQ(log->text().find("An exception has occurred", before), std::string::npos);

    EXPECT_EQ(intOf("KQ7TerrainDelete t"), 1);
    // Deleting twice answers 1 both times, and the stale handle then gives nil for a height map.
    // The Ogre pointer is not touched after this point.
    EXPECT_EQ(intOf("KQ7TerrainDelete t"), 1);
    EXPECT_TRUE(isNil("KQ7TerrainSetHeightMap t _checkpack \"ramp65.png\" 50.0 8.0 nil nil"));
    EXPECT_TRUE(isNil("KQ7TerrainDelete nil"));
    // Deleting a terrain does not keep the scene from getting another one.
    ASSERT_FALSE(isNil("KQ7TerrainCreate s \"again\"")) << log->text();
  });
}

}  // namespace
