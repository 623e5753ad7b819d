// The projected grid under a real camera: when it re-projects, the projector's clip distances,
// place and aim, the grid laid on the plane inside the camera's frame, the normal modes, choppy
// waves, option changes, the height query, the configuration lines and the clamped complexity.
#include <OgreConfigFile.h>
#include <OgreDataStream.h>

#include <cmath>
#include <memory>

#include "water_fixture.h"

namespace {

using Hydrax::MaterialManager;
using Hydrax::Module::ProjectedGrid;
using namespace water_test;

// Runs each test body on a water that is already created but not yet drawn, so the first
// root().Update() in a body is the grid's first projection.
class WaterGridTest : public WaterTest {
 protected:
  // A water with a projected grid over the given noise, seen by one camera 10 above the plane
  // and pitched 20 degrees down.
  void withGrid(Hydrax::Noise::Noise* noise, MaterialManager::NormalMode mode, const ProjectedGrid::Options& options,
                const std::function<void(Hydrax::Hydrax&, ProjectedGrid&, View&)>& body) {
    // The body gets the view by reference, as most tests steer the camera through it. The inner
    // scope destroys the water before the scene whose manager it was given.
    KQ7::SScene* scene = root().CreateScene("grid");
    View view = makeView(scene, "eye", 10);
    view.camera->Pitch(Ogre::Degree(-20).valueRadians(), KQ7::SNode::LOCAL_TS);
    {
      Hydrax::Hydrax water(scene->GetOgreScenePointer(), view.ogre());
      auto* grid = new ProjectedGrid(&water, noise, waterPlane(), mode, options);
      water.setModule(grid);
      water.create();
      body(water, *grid, view);
    }
    root().DeleteScene(scene);
  }
  // The stream reads the string's own bytes and does not free them; it is read only, so the
  // const_cast changes nothing. The file is loaded before the function returns, so the text need
  // not live longer than the call.
  static Ogre::ConfigFile parse(const std::string& text) {
    Ogre::ConfigFile file;
    Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(const_cast<char*>(text.data()), text.size(), false, true));
    file.load(stream, "\t:=", true);
    return file;
  }
};

TEST_F(WaterGridTest, OnlyAMovedOrTurnedCameraReprojects) {
  onVm([&] {
    withGrid(new TestNoise, MaterialManager::NM_VERTEX, gridOptions(16),
             [&](Hydrax::Hydrax& water, ProjectedGrid& grid, View& view) {
               root().Update();
               // The first frame has no earlier camera to compare with and projects once. The next
               // one finds the camera where it was and must leave the count alone.
               EXPECT_EQ(grid._getReprojections(), 1);
               root().Update();
               EXPECT_EQ(grid._getReprojections(), 1);
               // The move is a thousandth of a unit and the turn below a hundredth of a radian, so
               // a coarse tolerance in the comparison with the last camera would fail here.
               view.camera->SetPosition(Ogre::Vector3(0, 10.001f, 0));
               root().Update();
               EXPECT_EQ(grid._getReprojections(), 2);
               view.camera->Yaw(0.01f, KQ7::SNode::LOCAL_TS);
               root().Update();
               EXPECT_EQ(grid._getReprojections(), 3);
               // The water's own height moving re-projects too.
               water.setPosition(Ogre::Vector3(0, 0.5f, 0));
               root().Update();
               EXPECT_EQ(grid._getReprojections(), 4);
               ProjectedGrid::Options forced = grid.getOptions();
               // With this option each frame projects even under a still camera: two frames take
               // the count from 4 to 6, and setOptions itself adds none.
               forced.ForceRecalculateGeometry = true;
               grid.setOptions(forced);
               root().Update();
               root().Update();
               EXPECT_EQ(grid._getReprojections(), 6);
               // An option out of the finite numbers leaves the grid as it was.
               const Hydrax::Mesh::POS_NORM_UV_VERTEX before = grid._getNormalVertices()[17];
               forced.Strength = std::nanf("");
               grid.setOptions(forced);
               // The camera moves and the forced option is still on, so this frame has two reasons
               // to project, yet the count must stay at 6.
               view.camera->SetPosition(Ogre::Vector3(1, 10, 0));
               root().Update();
               EXPECT_EQ(grid._getReprojections(), 6);
               EXPECT_EQ(grid._getNormalVertices()[17].x, before.x);
               EXPECT_EQ(grid._getNormalVertices()[17].y, before.y);
               // A finite strength lets the grid recover on the next frame, without being created
               // again.
               forced.Strength = 35;
               grid.setOptions(forced);
               root().Update();
               EXPECT_EQ(grid._getReprojections(), 7);
             });
  });
}

TEST_F(WaterGridTest, TheProjectorClipsPlacesAndAimsAsTheCameraAsks) {
  onVm([&] {
    withGrid(new TestNoise, MaterialManager::NM_VERTEX, gridOptions(16),
             [&](Hydrax::Hydrax&, ProjectedGrid& grid, View& view) {
               // Each row gives the camera's clip distances and those expected on the projector's
               // temporary camera: near is raised to at least 0.01, far is cut to 9999. A far
               // distance of 0 means infinite in OGRE and is passed on as 0.
               const struct {
                 float nearClip, farClip, nearUsed, farUsed;
               } clips[] = {{0.001f, 0, 0.01f, 0}, {5, 20000, 5, 9999}, {1, 500, 1, 500}};
               for (const auto& row : clips) {
                 // On OGRE's camera: the engine's own keeps its far clip finite.
                 view.camera->GetOgreCameraPointer()->setNearClipDistance(row.nearClip);
                 view.camera->GetOgreCameraPointer()->setFarClipDistance(row.farClip);
                 // The small turn makes this frame project again, so that the temporary camera is
                 // set up from the row's distances.
                 view.camera->Yaw(0.01f, KQ7::SNode::LOCAL_TS);
                 root().Update();
                 EXPECT_FLOAT_EQ(grid._getTemporaryCamera()->getNearClipDistance(), row.nearUsed) << row.nearClip;
                 EXPECT_FLOAT_EQ(grid._getTemporaryCamera()->getFarClipDistance(), row.farUsed) << row.farClip;
               }

               // 10 under the plane: lifted by Strength + Elevation - 2h = 105, to 95 above it.
               view.camera->SetPosition(Ogre::Vector3(0, -10, 0));
               root().Update();
               EXPECT_NEAR(grid._getProjectingCamera()->getRealPosition().y, 95, 1e-3);
               // 10 above it: lifted to Strength + Elevation.
               view.camera->SetPosition(Ogre::Vector3(0, 10, 0));
               root().Update();
               EXPECT_NEAR(grid._getProjectingCamera()->getRealPosition().y, 85, 1e-3);

               // Looking straight up, above the plane: the projector looks along the mirrored direction.
               view.camera->SetOrientation(Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_X));
               root().Update();
               const Ogre::Vector3 aim = grid._getProjectingCamera()->getRealDirection();
               EXPECT_NEAR(aim.y, -1, 1e-4) << aim;
             });
  });
}

TEST_F(WaterGridTest, OnAFlatNoiseEveryVertexLiesOnThePlaneInsideTheWidenedFrame) {
  onVm([&] {
    // A thin slab and no lift: the projector frames what the camera sees of the plane.
    ProjectedGrid::Options options = gridOptions(32);
    // Choppy waves would shift vertices sideways, and a large Strength or Elevation would lift the
    // projector off the camera. Both would spoil the comparison with the camera's own frame.
    options.ChoppyWaves = false;
    options.Strength = 0.01f;
    options.Elevation = 0;
    withGrid(new TestNoise, MaterialManager::NM_VERTEX, options,
             [&](Hydrax::Hydrax& water, ProjectedGrid& grid, View& view) {
               view.camera->SetPosition(Ogre::Vector3(40, 10, -25));
               view.camera->SetFarClipDistance(20000);
               root().Update();
               const Ogre::Camera* camera = view.camera->GetOgreCameraPointer();
               // Takes world positions to the camera's screen, where the frame runs from -1 to 1
               // on both axes. OGRE divides by w when this matrix is multiplied with a Vector3, so
               // the loop needs no division of its own.
               const Ogre::Matrix4 seen = camera->getProjectionMatrix() * Ogre::Matrix4(camera->getViewMatrix());
               const Ogre::Vector3 node = water.getMesh()->getSceneNode()->getPosition();
               // The mesh node follows the camera in x and z and stays at the water's height. The
               // vertices are relative to it, so the node's position is added before they are put
               // on the screen.
               EXPECT_EQ(node, Ogre::Vector3(40, 0, -25));
               // Started at the opposite ends of the frame, so that the vertices themselves set
               // both values.
               float lowest = 1, highest = -1;
               for (int k = 0; k < 32 * 32; k++) {
                 const Hydrax::Mesh::POS_NORM_UV_VERTEX& v = grid._getNormalVertices()[k];
                 ASSERT_EQ(v.y, 0) << k;
                 const Ogre::Vector3 screen = seen * (Ogre::Vector3(v.x, v.y, v.z) + node);
                 // A fifth of the grid more on each side at the far edge: 0.4 of the frame's width of 2.
                 EXPECT_LE(std::fabs(screen.x), 1.4f + 5e-3f) << k;
                 EXPECT_LE(screen.y, 1 + 5e-3f) << k;
                 EXPECT_GE(screen.y, -1 - 5e-3f) << k;
                 lowest = std::min(lowest, screen.y);
                 highest = std::max(highest, screen.y);
               }
               // It reaches from the frame's bottom to just under the horizon.
               EXPECT_NEAR(lowest, -1, 1e-2);
               // With the camera pitched 20 degrees down, the horizon lies 20 degrees above the
               // middle of the picture. On the screen that is tan(20) over the tangent of half the
               // opening: 45 degrees, for example, would give 0.364 / 0.414 = 0.88.
               const float horizon =
                   std::tan(Ogre::Degree(20).valueRadians()) / std::tan(camera->getFOVy().valueRadians() / 2);
               EXPECT_NEAR(highest, horizon, 2e-2);
               EXPECT_FLOAT_EQ(grid.getHeigth(Ogre::Vector2(3, 4)), 0);
               // The query adds the water's own height at once, without a frame in between: flat
               // noise gives 0 and then 2.
               water.setPosition(Ogre::Vector3(0, 2, 0));
               EXPECT_FLOAT_EQ(grid.getHeigth(Ogre::Vector2(3, 4)), 2);
             });
  });
}

TEST_F(WaterGridTest, TheRttModesKeepNoVerticesAndChoppyStrengthZeroDisplacesNothing) {
  onVm([&] {
    withGrid(new TestNoise, MaterialManager::NM_TEXTURE, gridOptions(16),
             [&](Hydrax::Hydrax& water, ProjectedGrid& grid, View&) {
               EXPECT_EQ(grid.getName(), "ProjectedGridRtt");
               EXPECT_EQ(grid.getMeshOptions().VertexType, 3);
               // Twenty bytes are five floats, which leaves no room for a normal beside the
               // position: three and three would take 24.
               EXPECT_EQ(water.getMesh()->getHardwareVertexBuffer()->getVertexSize(), 20u);
               root().Update();
               EXPECT_EQ(grid._getNormalVertices(), nullptr);
               EXPECT_EQ(grid._getPositionVertices(), nullptr);
             });
    // Unlike the texture mode above, this one keeps an array of positions on the CPU, but still
    // none with normals.
    withGrid(new TestNoise, MaterialManager::NM_RTT, gridOptions(16), [&](Hydrax::Hydrax&, ProjectedGrid& grid, View&) {
      root().Update();
      EXPECT_NE(grid._getPositionVertices(), nullptr);
      EXPECT_EQ(grid._getNormalVertices(), nullptr);
    });

    // A sloping surface, so that the normals lean and choppy waves would move the vertices.
    std::vector<Hydrax::Mesh::POS_NORM_UV_VERTEX> plain, zero, choppy;
    // Three runs that differ in the choppy options alone: off, on with strength 0, and on with the
    // usual strength. Each stores its vertices through its pointer for the comparison after the
    // loop.
    const struct {
      bool on;
      float strength;
      std::vector<Hydrax::Mesh::POS_NORM_UV_VERTEX>* out;
    } rows[] = {{false, 3.75f, &plain}, {true, 0, &zero}, {true, 3.75f, &choppy}};
    for (const auto& row : rows) {
      ProjectedGrid::Options options = gridOptions(16);
      options.ChoppyWaves = row.on;
      options.ChoppyStrength = row.strength;
      withGrid(new TestNoise(0, 0.05f), MaterialManager::NM_VERTEX, options,
               [&](Hydrax::Hydrax&, ProjectedGrid& grid, View&) {
                 root().Update();
                 root().Update();
                 // Copies all 16 * 16 = 256 vertices, because the grid and its array are gone once
                 // withGrid returns.
                 row.out->assign(grid._getNormalVertices(), grid._getNormalVertices() + 256);
               });
    }
    int moved = 0;
    for (int k = 0; k < 256; k++) {
      // Compared exactly: with strength 0 the shift must add nothing at all, not just something
      // small.
      EXPECT_EQ(zero[k].x, plain[k].x) << k;
      EXPECT_EQ(zero[k].z, plain[k].z) << k;
      EXPECT_EQ(choppy[k].y, plain[k].y) << k;
      if (choppy[k].x != plain[k].x) moved++;
    }
    // The border is not shifted, which leaves 14 * 14 = 196 inner vertices; more than half of them
    // have to move in x.
    EXPECT_GT(moved, 100);
  });
}

TEST_F(WaterGridTest, EveryInnerVertexTakesTheNormalAndShiftOfItsOwnNeighbours) {
  onVm([&] {
    // Thirteen inner columns, so that runs of four and a remainder both occur in each row; a
    // camera turned off the axes, so that both parts of the shift count.
    using Vertex = Hydrax::Mesh::POS_NORM_UV_VERTEX;
    // Fifteen vertices a side give 13 inner columns, which is three runs of four and one left
    // over. A multiple of four inside would leave the remainder untested.
    constexpr int n = 15;
    std::vector<Vertex> plain, choppy;
    Ogre::Vector3 direction;
    for (const bool on : {false, true}) {
      ProjectedGrid::Options options = gridOptions(n);
      options.ChoppyWaves = on;
      withGrid(new TestNoise(0, 0.05f), MaterialManager::NM_VERTEX, options,
               [&](Hydrax::Hydrax&, ProjectedGrid& grid, View& view) {
                 // Turned about the world's upright axis, so the pitch of 20 degrees stays. The
                 // horizontal direction then has parts of about sin(35) = 0.57 and cos(35) = 0.82.
                 view.camera->Yaw(Ogre::Degree(35).valueRadians(), KQ7::SNode::WORLD_TS);
                 root().Update();
                 direction = view.camera->GetOgreCameraPointer()->getDerivedDirection();
                 (on ? choppy : plain).assign(grid._getNormalVertices(), grid._getNormalVertices() + n * n);
               });
    }
    Ogre::Vector2 horizontal(direction.x, direction.z);
    horizontal.normalise();
    const float ax = std::fabs(horizontal.x), az = std::fabs(horizontal.y);
    // Guards the set-up: if either part were near zero, one half of the shift formula would drop
    // out and the checks below would prove less than they seem to.
    ASSERT_GT(ax, 0.5f);
    ASSERT_GT(az, 0.5f);
    const auto at = [&](int k) { return Ogre::Vector3(plain[k].x, plain[k].y, plain[k].z); };
    // Taken from default options, so the formula holds as long as gridOptions() leaves this value
    // alone.
    const float strength = ProjectedGrid::Options().ChoppyStrength;
    // The distance in the horizontal plane; the height difference is left out on purpose, as the
    // expected shift is built from the flat spacing.
    const auto apart = [&](int a, int b) {
      return Ogre::Vector2(plain[a].x - plain[b].x, plain[a].z - plain[b].z).length();
    };
    // Starts at 1 and stops before the last row and column, because a border vertex lacks one of
    // the four neighbours used here.
    for (int r = 1; r < n - 1; r++) {
      for (int c = 1; c < n - 1; c++) {
        const int k = r * n + c;
        // The neighbours come from the plain grid, which shows that normals do not depend on
        // shifted positions. The order of the factors matters: swapped, the normal would point the
        // other way. The stored normal is not normalised, so its length is compared too.
        const Ogre::Vector3 normal = (at(k + n) - at(k - n)).crossProduct(at(k + 1) - at(k - 1));
        EXPECT_FLOAT_EQ(plain[k].nx, normal.x) << k;
        EXPECT_FLOAT_EQ(plain[k].ny, normal.y) << k;
        EXPECT_FLOAT_EQ(plain[k].nz, normal.z) << k;
        Ogre::Vector3 unit = normal;
        unit.normalise();
        // The two spacings are not measured alike: d1 is the gap to the next row taken at column 1
        // and serves the whole row, while d2 is the gap from this vertex to its right neighbour.
        const float d1 = apart(r * n + 1, (r + 1) * n + 1), d2 = apart(k, k + 1);
        // The weights change places between the axes: x takes d1 with ax and d2 with az, while z
        // takes d1 with az and d2 with ax. The camera turned off the axes makes a mix-up of the
        // two visible.
        EXPECT_FLOAT_EQ(choppy[k].x, plain[k].x + (d1 * ax + d2 * az) * unit.x * strength) << k;
        EXPECT_FLOAT_EQ(choppy[k].z, plain[k].z + (d1 * az + d2 * ax) * unit.z * strength) << k;
        EXPECT_EQ(choppy[k].y, plain[k].y) << k;
        // Without this, a slope that gave no shift would let the lines above pass with nothing
        // tested.
        EXPECT_NE(choppy[k].x, plain[k].x) << k;
      }
    }
  });
}

TEST_F(WaterGridTest, ChoppyShiftsDoNotGatherOverStillFramesAndTheBorderIsDrawnAsProjected) {
  onVm([&] {
    // A sloping surface whose heights follow x: a shift fed back into the grid would move them.
    using Vertex = Hydrax::Mesh::POS_NORM_UV_VERTEX;
    std::vector<Vertex> plain, early, late;
    // The order counts: both passes write `late`, and the choppy one comes second, so the
    // comparison below sets late against early frames of the same choppy grid.
    for (const bool on : {false, true}) {
      ProjectedGrid::Options options = gridOptions(16);
      options.ChoppyWaves = on;
      withGrid(new TestNoise(0, 0.05f), MaterialManager::NM_VERTEX, options,
               [&](Hydrax::Hydrax&, ProjectedGrid& grid, View&) {
                 root().Update();
                 root().Update();
                 (on ? early : plain).assign(grid._getNormalVertices(), grid._getNormalVertices() + 256);
                 // Four more frames with the camera still. A shift added to shifted positions
                 // would grow with each of them.
                 for (int i = 0; i < 4; i++) root().Update();
                 late.assign(grid._getNormalVertices(), grid._getNormalVertices() + 256);
               });
    }
    const auto normal = [](const Vertex& v) { return Ogre::Vector3(v.nx, v.ny, v.nz); };
    // The comparisons are exact, since frames with the same input should give the same floats.
    for (int k = 0; k < 256; k++) {
      EXPECT_EQ(late[k].x, early[k].x) << k;
      EXPECT_EQ(late[k].y, early[k].y) << k;
      EXPECT_EQ(late[k].z, early[k].z) << k;
      EXPECT_EQ(normal(late[k]), normal(early[k])) << k;
      EXPECT_EQ(early[k].tu, 0) << k;
      EXPECT_EQ(early[k].tv, 0) << k;
      // The normals are formed on the grid before the shift.
      EXPECT_EQ(normal(early[k]), normal(plain[k])) << k;
      // Vertices are stored row by row: index 17 is row 1, column 1, and 31 is row 1, column 15,
      // on the border.
      const int row = k / 16, column = k % 16;
      if (row == 0 || row == 15 || column == 0 || column == 15) {
        EXPECT_EQ(early[k].x, plain[k].x) << k;
        EXPECT_EQ(early[k].z, plain[k].z) << k;
        // The border normal is the constant (0, -1, 0) although the surface slopes, because no
        // normal is formed from neighbours there.
        EXPECT_EQ(normal(early[k]), Ogre::Vector3(0, -1, 0)) << k;
      }
    }
  });
}

TEST_F(WaterGridTest, OptionsRebuildOnlyForANewComplexityWhichIsKeptWithinItsBounds) {
  onVm([&] {
    withGrid(new TestNoise(0.5f), MaterialManager::NM_VERTEX, gridOptions(16),
             [&](Hydrax::Hydrax& water, ProjectedGrid& grid, View&) {
               // Created after the grid, so the log does not hold the line of the first creation
               // and the check below can look for a second one.
               HydraxLines log;
               root().Update();
               // The entity's address serves as the sign of a rebuild: a change of strength has to
               // keep the same entity.
               Ogre::Entity* entity = water.getMesh()->getEntity();
               ProjectedGrid::Options options = grid.getOptions();
               options.Strength = 12;
               grid.setOptions(options);
               EXPECT_EQ(water.getMesh()->getEntity(), entity);
               EXPECT_FALSE(log.has("Creating ProjectedGridVertex module."));
               // The new strength has to reach the decals and the mesh options as well as the
               // grid. The height query uses it too: the noise's 0.5 times 12 gives 6.
               EXPECT_FLOAT_EQ(water.getDecalsManager()->getWaterStrength(), 12);
               EXPECT_FLOAT_EQ(water.getMesh()->getOptions().Strength, 12);
               EXPECT_FLOAT_EQ(grid.getHeigth(Ogre::Vector2(1, 2)), 6);

               // The bounds are 2 and 1024. The row of 100000 therefore builds a mesh of 1024 *
               // 1024 = 1048576 vertices, and the last row shows that a value within the bounds is
               // kept.
               const struct { int given, used; } limits[] = {{0, 2}, {1, 2}, {-5, 2}, {100000, 1024}, {24, 24}};
               for (const auto& row : limits) {
                 // Cleared for each row, because the check below also needs the line to be absent
                 // when the value was not changed.
                 log.lines.clear();
                 options.Complexity = row.given;
                 grid.setOptions(options);
                 EXPECT_EQ(grid.getOptions().Complexity, row.used) << row.given;
                 EXPECT_EQ(water.getMesh()->getSubMesh()->vertexData->vertexCount,
                           static_cast<size_t>(row.used * row.used));
                 // Compares two truths: the line must be there if the value was clamped and must
                 // be missing if it was not.
                 EXPECT_EQ(log.has("ProjectedGrid Complexity " + std::to_string(row.given) + " used as " +
                                   std::to_string(row.used) + "."),
                           row.given != row.used)
                     << row.given;
                 root().Update();
               }
               EXPECT_TRUE(log.lines.empty() || !log.has("ProjectedGrid Complexity 24 used as 24."));
               // The rebuilt meshes must still carry the water's material after all these changes.
               EXPECT_EQ(water.getMesh()->getMaterialName(), "_Hydrax_Water_Material");

               std::string text;
               grid.saveCfg(text);
               // The whole text is compared, so order and spelling of the keys count.
               // PG_ChoopyStrength is spelled the same way in the text that loadCfg reads below.
               EXPECT_EQ(text,
                         "#Module options\nModule=ProjectedGridVertex\n\n"
                         "<float>PG_ChoopyStrength=3.75\n<bool>PG_ChoppyWaves=true\n<int>PG_Complexity=24\n"
                         "<float>PG_Elevation=50\n<bool>PG_ForceRecalculateGeometry=false\n<bool>PG_Smooth=false\n"
                         "<float>PG_Strength=12\n\n");
               // Emptied so that the exact list of lines below holds just what loading writes.
               log.lines.clear();
               Ogre::ConfigFile file = parse(
                   "Module=ProjectedGridVertex\n<float>PG_ChoopyStrength=1.5\n<bool>PG_ChoppyWaves=false\n"
                   "<bool>PG_Smooth=true\n<float>PG_Elevation=7\n<float>PG_Strength=3\n");
               EXPECT_TRUE(grid.loadCfg(file));
               EXPECT_FLOAT_EQ(grid.getOptions().ChoppyStrength, 1.5f);
               EXPECT_FALSE(grid.getOptions().ChoppyWaves);
               EXPECT_TRUE(grid.getOptions().Smooth);
               EXPECT_FLOAT_EQ(grid.getOptions().Elevation, 7);
               EXPECT_FLOAT_EQ(grid.getOptions().Strength, 3);
               // The missing complexity reads 0 and is clamped.
               EXPECT_EQ(grid.getOptions().Complexity, 2);
               // The lines are compared in order. Going from 24 to 2 is a new complexity, so the
               // module is created again between reading the options and the closing line.
               EXPECT_EQ(log.lines, (std::vector<std::string>{
                                        "ProjectedGridVertex options entry found.", "\tReading options...",
                                        "ProjectedGrid Complexity 0 used as 2.", "Creating ProjectedGridVertex module.",
                                        "ProjectedGridVertex created.", "\tOptions readed."}));
               Ogre::ConfigFile other = parse("Module=RadialGridVertex\n<float>PG_Strength=9\n");
               // A text for another module is refused as a whole: the strength stays 3, although
               // the text offers 9 under a key this grid knows.
               EXPECT_FALSE(grid.loadCfg(other));
               EXPECT_FLOAT_EQ(grid.getOptions().Strength, 3);
               // Draws the smallest grid, two vertices a side, where each vertex is on the border
               // and there is none inside to form normals for.
               root().Update();
             });
  });
}

}  // namespace
