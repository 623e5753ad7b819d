// The radial grid in a real scene: its sizes and own index layout with the wrap-around, ring
// positions and the centre's place, the normals' plain-index neighbours, option changes that move
// or rebuild, the height query, the configuration lines and the clamped steps and circles.
#include <OgreConfigFile.h>
#include <OgreDataStream.h>
#include <OgreSubMesh.h>

#include <cmath>

#include "RadialGrid.h"
#include "water_fixture.h"

namespace {

using Hydrax::MaterialManager;
using Hydrax::Module::RadialGrid;
using namespace water_test;

// Runs the radial grid inside a live water and compares its vertices, its buffers and its
// configuration text with numbers worked out by hand. Each test goes through withGrid, which
// builds the scene, camera, water and grid in that order, hands the last two to the test's body
// and takes the scene down afterwards. The bodies change the grid through options or configuration
// lines and draw a frame where new heights or normals are needed. They then read vertices by plain
// index: 0 is the centre, and 1 + circle * steps + step is any other.
class WaterRadialTest : public WaterTest {
 protected:
  // The water works on the scene's own Ogre manager, so the inner block ends its life before
  // DeleteScene takes that manager away. The references given to the body hold only while it runs.
  // Without a noise of the test's own, a default TestNoise is used.
  void withGrid(const Ogre::Vector3& position, MaterialManager::NormalMode mode, const RadialGrid::Options& options,
                const std::function<void(Hydrax::Hydrax&, RadialGrid&)>& body, Hydrax::Noise::Noise* noise = nullptr) {
    KQ7::SScene* scene = root().CreateScene("radial");
    View view = makeView(scene, "eye", 30);
    view.camera->Pitch(Ogre::Degree(-60).valueRadians(), KQ7::SNode::LOCAL_TS);
    {
      Hydrax::Hydrax water(scene->GetOgreScenePointer(), view.ogre());
      water.setPosition(position);
      auto* grid = new RadialGrid(&water, noise ? noise : new TestNoise, mode, options);
      water.setModule(grid);
      water.create();
      body(water, *grid);
    }
    root().DeleteScene(scene);
  }
  // Reads the index buffer back from the hardware as 32-bit values. The vector is sized by index
  // count but filled by byte size, so the two agree only while the grid builds 32-bit indices.
  static std::vector<uint32_t> indices(Hydrax::Mesh& mesh) {
    Ogre::HardwareIndexBufferSharedPtr buffer = mesh.getSubMesh()->indexData->indexBuffer;
    std::vector<uint32_t> read(buffer->getNumIndexes());
    buffer->readData(0, buffer->getSizeInBytes(), read.data());
    return read;
  }
  // The stream borrows the string's bytes without freeing or writing them, hence the const_cast.
  // This is enough because load finishes before the function returns, while the text is still
  // alive.
  static Ogre::ConfigFile parse(const std::string& text) {
    Ogre::ConfigFile file;
    Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(const_cast<char*>(text.data()), text.size(), false, true));
    file.load(stream, "\t:=", true);
    return file;
  }
};

TEST_F(WaterRadialTest, DefaultsAndTheIndexLayoutWithItsWrapAround) {
  onVm([&] {
    withGrid(Ogre::Vector3::ZERO, MaterialManager::NM_VERTEX, RadialGrid::Options(),
             [&](Hydrax::Hydrax& water, RadialGrid& grid) {
               Hydrax::Mesh& mesh = *water.getMesh();
               EXPECT_EQ(grid.getName(), "RadialGridVertex");
               // The two counts together fix the defaults at 250 steps and 250 circles: 250 x 250
               // + 1 = 62501 vertices, and 250 x 3 for the centre fan plus 249 x 250 x 6 for the
               // rings = 374250 indices.
               EXPECT_EQ(mesh.getSubMesh()->vertexData->vertexCount, 62501u);
               EXPECT_EQ(mesh.getSubMesh()->indexData->indexCount, 374250u);
               EXPECT_EQ(mesh.getSubMesh()->vertexData->vertexDeclaration->getElementCount(), 2u);
               // A vertex takes eight floats, position, normal and texture coordinates, although
               // the declaration names only two elements. The stride must follow the struct and
               // not the declaration.
               EXPECT_EQ(mesh.getHardwareVertexBuffer()->getVertexSize(), 32u);
               root().Update();
             });
    RadialGrid::Options small;
    // Four steps and three circles make 13 vertices: the centre 0, then 1 to 4, 5 to 8 and 9 to
    // 12. The indices number 4 x 3 + 2 x 4 x 6 = 60. The wrap shows in the last quad of the first
    // ring, triangles 4, 1, 8 and 1, 5, 8.
    small.Steps = 4;
    small.Circles = 3;
    withGrid(Ogre::Vector3::ZERO, MaterialManager::NM_RTT, small, [&](Hydrax::Hydrax& water, RadialGrid& grid) {
      EXPECT_EQ(grid.getName(), "RadialGridRtt");
      EXPECT_EQ(water.getMesh()->getHardwareVertexBuffer()->getVertexSize(), 20u);
      EXPECT_EQ(water.getMesh()->getSubMesh()->vertexData->vertexDeclaration->getElementCount(), 1u);
      // The centre fan, then each ring's quads; the last step of each joins step 0.
      EXPECT_EQ(indices(*water.getMesh()),
                (std::vector<uint32_t>{2,  1, 0, 3, 2,  0, 4,  3,  0, 1, 4,  0, 1,  2,  5, 2, 6,  5, 2, 3,
                                       6,  3, 7, 6, 3,  4, 7,  4,  8, 7, 4,  1, 8,  1,  5, 8, 5,  6, 9, 6,
                                       10, 9, 6, 7, 10, 7, 11, 10, 7, 8, 11, 8, 12, 11, 8, 5, 12, 5, 9, 12}));
      root().Update();
      EXPECT_NE(grid._getPositionVertices(), nullptr);
    });
    // The texture normal mode keeps no vertices at all and still draws its frame.
    withGrid(Ogre::Vector3::ZERO, MaterialManager::NM_TEXTURE, small, [&](Hydrax::Hydrax& water, RadialGrid& grid) {
      root().Update();
      EXPECT_EQ(grid._getPositionVertices(), nullptr);
      EXPECT_EQ(grid._getNormalVertices(), nullptr);
      EXPECT_FALSE(water.getMesh()->getHardwareVertexBuffer());
    });
  });
}

TEST_F(WaterRadialTest, RingsFollowTheSpacingAndTheCentreSitsOffByTheTruncatedHalf) {
  onVm([&] {
    RadialGrid::Options options;
    options.Steps = 8;
    options.Circles = 4;
    // The fraction makes the truncation visible. The size 20.6 becomes 20, so the node moves back
    // by 10 to (40, 3, -30), while the centre vertex stays at local 10.3. It therefore lands at
    // world x 50.3, 0.3 away from the water's position.
    options.Radius = 10.3f;
    options.StepSizeLin = 1;
    options.StepSizeCube = 0;
    // Choppy waves would shift x and z, and the ring positions below could not be compared with
    // plain circle arithmetic.
    options.ChoppyWaves = false;
    withGrid(Ogre::Vector3(50, 3, -20), MaterialManager::NM_VERTEX, options,
             [&](Hydrax::Hydrax& water, RadialGrid& grid) {
               Hydrax::Mesh& mesh = *water.getMesh();
               EXPECT_EQ(mesh.getOptions().Size, Hydrax::Size(20, 20));
               EXPECT_EQ(mesh.getSceneNode()->getPosition(), Ogre::Vector3(40, 3, -30));
               const Hydrax::Mesh::POS_NORM_UV_VERTEX* v = grid._getNormalVertices();
               EXPECT_FLOAT_EQ(v[0].x, 10.3f);
               EXPECT_FLOAT_EQ(v[0].z, 10.3f);
               const Ogre::Vector3 centre = mesh.getWorldSpacePosition(Ogre::Vector3(v[0].x, 0, v[0].z));
               EXPECT_NEAR(centre.x - 50, 0.3f, 1e-4);
               EXPECT_NEAR(centre.z + 20, 0.3f, 1e-4);
               // Linear spacing: circle i at (i + 1) / 4 of the radius; step 2 of 8 a quarter turn round.
               EXPECT_NEAR(v[1 + 1 * 8 + 0].x, 10.3f + 10.3f * 2 / 4, 1e-4);
               // Index 27 is step 2 of the outermost circle, which has the full radius. A quarter
               // turn puts all of it on z, giving 20.6, and leaves x at the centre's 10.3.
               EXPECT_NEAR(v[1 + 3 * 8 + 2].z, 10.3f + 10.3f, 1e-4);
               EXPECT_NEAR(v[1 + 3 * 8 + 2].x, 10.3f, 1e-4);
               for (int k = 0; k < 33; k++) EXPECT_EQ(v[k].ny, -1) << k;

               // A new radius moves the vertices in place; new circles rebuild the module and the mesh.
               Ogre::Entity* entity = mesh.getEntity();
               options.Radius = 20;
               grid.setOptions(options);
               // The same entity pointer shows that nothing was rebuilt. The vertices are fetched
               // again below instead of through the earlier pointer, which need not survive an
               // option change.
               EXPECT_EQ(mesh.getEntity(), entity);
               EXPECT_EQ(mesh.getSubMesh()->vertexData->vertexCount, 33u);
               EXPECT_FLOAT_EQ(grid._getNormalVertices()[0].x, 20);
               EXPECT_EQ(mesh.getSceneNode()->getPosition(), Ogre::Vector3(30, 3, -40));
               options.Circles = 5;
               grid.setOptions(options);
               EXPECT_NE(mesh.getSubMesh(), nullptr);
               EXPECT_EQ(mesh.getSubMesh()->vertexData->vertexCount, 41u);
               EXPECT_EQ(mesh.getMaterialName(), "_Hydrax_Water_Material");
               // A created water's new position moves the node by the truncated half size (40 x 40 here).
               water.setPosition(Ogre::Vector3(10, 2, 10));
               EXPECT_EQ(mesh.getSceneNode()->getPosition(), Ogre::Vector3(-10, 2, -10));
               root().Update();
             });
  });
}

TEST_F(WaterRadialTest, HeightsAndNormalsTakeTheirNeighboursByPlainIndex) {
  onVm([&] {
    RadialGrid::Options options;
    options.Steps = 3;
    options.Circles = 2;
    options.Radius = 10;
    options.ChoppyWaves = false;
    options.Strength = 2;
    // A surface sloping along x: heights 0.1 x (world) x 2, sampled at water + object position.
    withGrid(
        Ogre::Vector3(5, 1, 0), MaterialManager::NM_VERTEX, options,
        [&](Hydrax::Hydrax& water, RadialGrid& grid) {
          water.update(0.1f);
          root().Update();
          const Hydrax::Mesh::POS_NORM_UV_VERTEX* v = grid._getNormalVertices();
          // The noise is sampled at the water's x plus the vertex's local x. The centre, at local
          // 10, gets 0.1 x (5 + 10) x 2 = 3. The water's own height of 1 is not part of the
          // vertex's y.
          for (int k = 0; k < 7; k++) EXPECT_NEAR(v[k].y, 0.1f * (5 + v[k].x) * 2, 1e-4) << k;
          // Fewer than four steps: q is 0 and the centre's normal is the zero vector.
          EXPECT_EQ(Ogre::Vector3(v[0].nx, v[0].ny, v[0].nz), Ogre::Vector3::ZERO);
          // Circle 0's step 0 takes the centre as its previous neighbour, not step 2 of its circle.
          auto at = [&](int k) { return Ogre::Vector3(v[k].x, v[k].y, v[k].z); };
          // One span runs from index 0 to index 2, the other from index 3 to index 0. Their cross
          // product is compared without normalising, so the stored normal's length is checked
          // along with its direction.
          const Ogre::Vector3 expected = (at(2) - at(0)).crossProduct(at(0) - at(3));
          EXPECT_NEAR(v[1].nx, expected.x, 1e-4);
          EXPECT_NEAR(v[1].ny, expected.y, 1e-4);
          EXPECT_NEAR(v[1].nz, expected.z, 1e-4);
          // The outer circle keeps its normals.
          EXPECT_EQ(v[4].ny, -1);
          // The query takes its point as it is and adds the water's height: 0.1 x 2 x 2 + 1 = 1.4.
          // The slope runs along x only, so the 9 has no effect.
          EXPECT_FLOAT_EQ(grid.getHeigth(Ogre::Vector2(2, 9)), 0.1f * 2 * 2 + 1);
        },
        new TestNoise(0, 0.1f));
  });
}

TEST_F(WaterRadialTest, ChoppyShiftsFollowTheUnitNormalsAndDoNotGatherOverFrames) {
  onVm([&] {
    using Vertex = Hydrax::Mesh::POS_NORM_UV_VERTEX;
    constexpr int steps = 6, circles = 4, count = steps * circles + 1;
    std::vector<Vertex> upright, early, late;
    // The order matters: both passes write late, so the choppy one has to come last for late to be
    // comparable with early.
    for (const bool on : {false, true}) {
      RadialGrid::Options options;
      options.Steps = steps;
      options.Circles = circles;
      options.Radius = 10;
      options.ChoppyWaves = on;
      withGrid(
          Ogre::Vector3(5, 0, 0), MaterialManager::NM_VERTEX, options,
          [&](Hydrax::Hydrax&, RadialGrid& grid) {
            root().Update();
            (on ? early : upright).assign(grid._getNormalVertices(), grid._getNormalVertices() + count);
            for (int i = 0; i < 3; i++) root().Update();
            late.assign(grid._getNormalVertices(), grid._getNormalVertices() + count);
          },
          new TestNoise(0, 0.1f));
    }
    const float strength = RadialGrid::Options().ChoppyStrength;
    const auto apart = [&](int a, int b) {
      return Ogre::Vector2(upright[a].x - upright[b].x, upright[a].z - upright[b].z).length();
    };
    int moved = 0;
    for (int k = 0; k < count; k++) {
      // Exact equality after three more frames holds only if each frame shifts from the unshifted
      // positions. Shifts added to the previous frame's result would drift.
      EXPECT_EQ(late[k].x, early[k].x) << k;
      EXPECT_EQ(late[k].z, early[k].z) << k;
      // Heights and normals are those of the upright grid; only x and z move.
      EXPECT_EQ(early[k].y, upright[k].y) << k;
      EXPECT_EQ(early[k].nx, upright[k].nx) << k;
      EXPECT_EQ(early[k].nz, upright[k].nz) << k;
      // Integer division truncates towards zero, so the centre gives -1 / 6 = 0 and would pass for
      // a vertex of circle 0. That is why k == 0 is tested separately.
      const int circle = (k - 1) / steps;
      if (k == 0 || circle == circles - 1) {
        EXPECT_EQ(early[k].x, upright[k].x) << k;
        EXPECT_EQ(early[k].z, upright[k].z) << k;
        continue;
      }
      const int first = 1 + circle * steps;
      // Both distances are measured at step 0 and serve the whole circle: d1 outwards to the next
      // circle, d2 along the circle to step 1. The outermost circle has left the loop by now; its
      // first + steps would be 19 + 6 = 25, past the last index 24.
      const float d1 = apart(first, first + steps), d2 = apart(first, first + 1);
      // Two different unit vectors are needed. h is the horizontal direction alone, with z held in
      // its y, and weighs the two distances. m is the whole normal, so a nearly upright one gives
      // a small shift.
      Ogre::Vector2 h(upright[k].nx, upright[k].nz);
      h.normalise();
      Ogre::Vector3 m(upright[k].nx, upright[k].ny, upright[k].nz);
      m.normalise();
      EXPECT_FLOAT_EQ(early[k].x, upright[k].x + (d2 * std::fabs(h.x) + d1 * std::fabs(h.y)) * m.x * strength) << k;
      EXPECT_FLOAT_EQ(early[k].z, upright[k].z + (d1 * std::fabs(h.x) + d2 * std::fabs(h.y)) * m.z * strength) << k;
      if (early[k].x != upright[k].x) moved++;
    }
    // Without this count the comparisons above would also pass if no vertex had moved. Of the 18
    // vertices free to move, more than 6 must have done so.
    EXPECT_GT(moved, steps);
  });
}

TEST_F(WaterRadialTest, SmoothingTakesItsNeighboursByPlainIndexWithoutTheCentre) {
  onVm([&] {
    RadialGrid::Options options;
    options.Steps = 4;
    options.Circles = 3;
    options.Radius = 10;
    options.Smooth = true;
    options.ChoppyWaves = false;
    options.Strength = 1;
    withGrid(
        Ogre::Vector3(5, 0, 0), MaterialManager::NM_VERTEX, options,
        [&](Hydrax::Hydrax&, RadialGrid& grid) {
          root().Update();
          const Hydrax::Mesh::POS_NORM_UV_VERTEX* v = grid._getNormalVertices();
          // The height before smoothing can be worked out again from x alone, because the noise
          // slopes only along x and choppy waves are off.
          auto raw = [&](int k) { return 0.1f * (5 + v[k].x); };
          // Index 5 is step 0 of circle 1; its "left" neighbour 4 is the last step of circle 0.
          EXPECT_NEAR(v[5].y, 0.2f * (raw(5) + raw(6) + raw(4) + raw(9) + raw(1)), 1e-5);
          // Circle 0 and the centre are not smoothed.
          for (int k : {0, 1, 2, 3, 4}) EXPECT_NEAR(v[k].y, raw(k), 1e-5) << k;
          // Index 7 lies on the same circle as the smoothed index 5 but keeps its raw height, so
          // smoothing does not cover the whole circle.
          EXPECT_NEAR(v[7].y, raw(7), 1e-5);
        },
        new TestNoise(0, 0.1f));
  });
}

TEST_F(WaterRadialTest, ClampsSavesAndLoadsItsOptions) {
  onVm([&] {
    RadialGrid::Options options;
    options.Steps = 2;
    options.Circles = 1;
    withGrid(Ogre::Vector3::ZERO, MaterialManager::NM_VERTEX, options, [&](Hydrax::Hydrax& water, RadialGrid& grid) {
      EXPECT_EQ(grid.getOptions().Steps, 3);
      EXPECT_EQ(grid.getOptions().Circles, 2);
      HydraxLines log;
      RadialGrid::Options big = grid.getOptions();
      big.Steps = 5000;
      big.Circles = 4096;
      grid.setOptions(big);
      EXPECT_EQ(grid.getOptions().Steps, 4096);
      EXPECT_EQ(grid.getOptions().Circles, 255);
      EXPECT_TRUE(log.has("RadialGrid Steps 5000 used as 4096."));
      EXPECT_TRUE(log.has("RadialGrid Circles 4096 used as 255."));
      // The mesh is rebuilt from the clamped numbers, 4096 x 255 + 1 = 1044481 vertices, and not
      // from the numbers asked for.
      EXPECT_EQ(water.getMesh()->getSubMesh()->vertexData->vertexCount, 4096u * 255 + 1);

      big.Steps = 6;
      big.Circles = 5;
      big.Strength = 7;
      grid.setOptions(big);
      std::string text;
      grid.saveCfg(text);
      EXPECT_EQ(text,
                "#Module options\nModule=RadialGridVertex\n\n<int>RG_Steps=6\n<int>RG_Circles=5\n"
                "<float>RG_Radius=100\n<bool>RG_Smooth=false\n<bool>RG_ChoppyWaves=true\n"
                "<float>RG_ChoppyStrength=3.5\n<float>RG_StepSizeCube=1e-05\n<float>RG_StepSizeFive=0\n"
                "<float>RG_StepSizeLin=0.1\n<float>RG_Strength=7\n\n");
      log.lines.clear();
      Ogre::ConfigFile file = parse(text + "");
      Ogre::ConfigFile changed = parse(
          "Module=RadialGridVertex\n<int>RG_Steps=12\n<int>RG_Circles=9\n<float>RG_Radius=40\n"
          "<bool>RG_Smooth=true\n<float>RG_StepSizeLin=1\n<float>RG_Strength=2\n");
      EXPECT_TRUE(grid.loadCfg(changed));
      EXPECT_EQ(grid.getOptions().Steps, 12);
      EXPECT_EQ(grid.getOptions().Circles, 9);
      EXPECT_FLOAT_EQ(grid.getOptions().Radius, 40);
      EXPECT_TRUE(grid.getOptions().Smooth);
      // The text loaded has no line for choppy waves, and the grid had them on. A missing boolean
      // reads as false; it keeps neither the current value nor the default.
      EXPECT_FALSE(grid.getOptions().ChoppyWaves);
      EXPECT_FLOAT_EQ(grid.getOptions().Strength, 2);
      EXPECT_EQ(water.getMesh()->getOptions().Size, Hydrax::Size(80, 80));
      EXPECT_TRUE(grid.loadCfg(file));
      EXPECT_EQ(grid.getOptions().Steps, 6);
      Ogre::ConfigFile other = parse("Module=ProjectedGridVertex\n<int>RG_Steps=20\n");
      // The module name is checked before anything is applied: a line for another module makes
      // loadCfg return false, and its 20 steps are not taken.
      EXPECT_FALSE(grid.loadCfg(other));
      EXPECT_EQ(grid.getOptions().Steps, 6);
      root().Update();
    });
  });
}

}  // namespace
