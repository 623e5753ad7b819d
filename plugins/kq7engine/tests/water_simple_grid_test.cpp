// The simple grid in a real scene: heights, the in-place smoothing, normals and the choppy shift
// over noises of known shape, world-space sampling in the GPU normal mode, option changes that
// relay or rebuild, the height query, the configuration lines and the clamped complexity.
#include <OgreConfigFile.h>
#include <OgreDataStream.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "SimpleGrid.h"
#include "water_fixture.h"

namespace {

using Hydrax::MaterialManager;
using Hydrax::Mesh;
using Hydrax::Module::SimpleGrid;
using namespace water_test;

// A noise of a given shape; it counts its creations.
class ShapeNoise : public Hydrax::Noise::Noise {
 public:
  // The base constructor gets a fixed name, and the shape is taken by value and moved into the
  // member, so the lambda given by a helper lives as long as the noise.
  explicit ShapeNoise(std::function<float(float, float)> shape) : Noise("Shape", false), shape(std::move(shape)) {}
  void create() override {
    creations++;
    Noise::create();
  }
  // Time passing changes nothing here, so two frames of the same grid can be compared byte for
  // byte.
  void update(const float&) override {}
  float getValue(const float& x, const float& y) override { return shape(x, y); }

  std::function<float(float, float)> shape;
  // Tells a rebuild from a relay: the count is 1 after the first creation and reaches 2 when a new
  // complexity makes the grid create itself again.
  int creations = 0;
};

// Linear in both axes with different slopes, so swapped axes or a missing offset change the
// result. At (50, -20) it gives 0.5 - 0.4 + 0.1 = 0.2, before the strength is applied.
ShapeNoise* plane() {
  return new ShapeNoise([](float x, float y) { return 0.01f * x + 0.02f * y + 0.1f; });
}
// A peak of 1 at (40, 20) that falls to about 0.37 at a distance of 14.1. Its curvature is what
// smoothing needs: averaging a plane's interior vertices with their neighbours would leave them
// where they were.
ShapeNoise* bump() {
  return new ShapeNoise([](float x, float y) { return std::exp(-((x - 40) * (x - 40) + (y - 20) * (y - 20)) / 200.0f); });
}

// The sides differ, 100 along x and 50 along z, so that a mix-up of the axes shows. The height
// strength is 5 and the choppy strength 0.5; the expected values in the tests below repeat these
// numbers.
SimpleGrid::Options patchOptions(int complexity, bool smooth, bool choppy) {
  return SimpleGrid::Options(complexity, Hydrax::Size(100, 50), 5, smooth, choppy, 0.5f);
}

Ogre::Vector3 at(const Mesh::POS_NORM_UV_VERTEX& v) { return Ogre::Vector3(v.x, v.y, v.z); }

// Gives the tests a water with a simple grid in a scene of its own, and helpers that read
// configuration text, read the vertex buffer back and check the vertex layout.
class WaterSimpleGridTest : public WaterTest {
 protected:
  // Builds scene, view, water and grid, runs the body while all of them live, then tears them
  // down. References handed to the body must not be kept after it returns. With create set to
  // false the body gets a grid that has its options but was never created.
  void withGrid(Hydrax::Noise::Noise* noise, MaterialManager::NormalMode mode, const SimpleGrid::Options& options,
                const std::function<void(Hydrax::Hydrax&, SimpleGrid&, View&)>& body, bool create = true) {
    KQ7::SScene* scene = root().CreateScene("simple");
    View view = makeView(scene, "eye", 80);
    // Turns the eye, which stands at 80, to look straight down at the patch.
    view.camera->Pitch(Ogre::Degree(-90).valueRadians(), KQ7::SNode::LOCAL_TS);
    {
      Hydrax::Hydrax water(scene->GetOgreScenePointer(), view.ogre());
      // The choppy test needs this component: without it the water never reports a camera under
      // water, and the shift would not change sign.
      water.setComponents(Hydrax::HYDRAX_COMPONENT_UNDERWATER);
      auto* grid = new SimpleGrid(&water, noise, mode, options);
      water.setModule(grid);
      if (create) water.create();
      body(water, *grid, view);
    }
    root().DeleteScene(scene);
  }
  // Wraps the text without copying it: the stream is read-only and does not free the memory, which
  // is why the const_cast is harmless, and the text only has to outlive this call. A line splits
  // at a tab, colon or equals sign, so the type prefix stays part of the key, as in
  // "<int>SG_Complexity".
  static Ogre::ConfigFile parse(const std::string& text) {
    Ogre::ConfigFile file;
    Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(const_cast<char*>(text.data()), text.size(), false, true));
    file.load(stream, "\t:=", true);
    return file;
  }
  // Reads the whole hardware buffer back as vertices with normals. That fits only a buffer with
  // 32-byte vertices, so it is used with the vertex normal mode; the 20-byte layout would be
  // misread and overrun.
  static std::vector<Mesh::POS_NORM_UV_VERTEX> uploaded(Mesh& mesh) {
    std::vector<Mesh::POS_NORM_UV_VERTEX> read(mesh.getNumberOfVertices());
    mesh.getHardwareVertexBuffer()->readData(0, read.size() * sizeof(read[0]), read.data());
    return read;
  }
  // The grid's own layout: x = i / (n - 1) x width, z = j / (n - 1) x height.
  static void expectLaidOut(const std::vector<Mesh::POS_NORM_UV_VERTEX>& v, int n, float width, float height) {
    for (int i = 0; i < n; i++) {
      for (int j = 0; j < n; j++) {
        // Exact equality holds only if the division comes before the multiplication, as in the
        // grid. For n = 8, vertex 28 is i = 3, j = 4, so a 60 x 80 patch puts it at about (25.7,
        // 45.7).
        EXPECT_EQ(v[i * n + j].x, static_cast<float>(i) / (n - 1) * width) << i << " " << j;
        EXPECT_EQ(v[i * n + j].z, static_cast<float>(j) / (n - 1) * height) << i << " " << j;
      }
    }
  }
};

TEST_F(WaterSimpleGridTest, HeightsNormalsAndTheUpload) {
  onVm([&] {
    // Declared outside withGrid so that it hears the creation lines and also the line written when
    // the water goes.
    HydraxLines log;
    withGrid(plane(), MaterialManager::NM_VERTEX, patchOptions(16, false, false),
             [&](Hydrax::Hydrax& water, SimpleGrid& grid, View&) {
               EXPECT_EQ(grid.getName(), "SimpleGridVertex");
               EXPECT_TRUE(log.has("Creating SimpleGridVertex module."));
               EXPECT_TRUE(log.has("SimpleGridVertex created."));
               Mesh& mesh = *water.getMesh();
               EXPECT_EQ(mesh.getNumberOfVertices(), 256);
               // Eight floats: three for the position, three for the normal and two for the
               // texture coordinates.
               EXPECT_EQ(mesh.getHardwareVertexBuffer()->getVertexSize(), 32u);
               EXPECT_FALSE(grid.hasChoppyCopy());
               root().Update();
               const std::vector<Mesh::POS_NORM_UV_VERTEX>& v = grid.getVertices();
               ASSERT_EQ(v.size(), 256u);
               expectLaidOut(v, 16, 100, 50);
               for (int i = 0; i < 16; i++) {
                 for (int j = 0; j < 16; j++) {
                   const Mesh::POS_NORM_UV_VERTEX& p = v[i * 16 + j];
                   // Heights are sampled at the grid's own coordinates in this mode. Vertex 17
                   // lies at about (6.67, 3.33), where the plane gives 0.233, so its height is
                   // about 1.17.
                   EXPECT_EQ(p.y, grid.getNoise()->getValue(p.x, p.z) * 5) << i << " " << j;
                   EXPECT_EQ(p.tu, 0);
                   EXPECT_EQ(p.tv, 0);
                   // A vertex on the edge lacks a neighbour on one side, so no central difference
                   // can be taken; it is expected to carry a fixed normal pointing down.
                   const bool border = i == 0 || j == 0 || i == 15 || j == 15;
                   // The cross product of the difference along x with the one along z, left
                   // unnormalised. On this plane the differences are about (13.33, 0.67, 0) and
                   // (0, 0.67, 6.67), which gives about (4.4, -88.9, 8.9). Swapping the operands
                   // would flip the normal.
                   const Ogre::Vector3 expected =
                       border ? Ogre::Vector3(0, -1, 0)
                              : (at(v[(i + 1) * 16 + j]) - at(v[(i - 1) * 16 + j])).crossProduct(at(v[i * 16 + j + 1]) -
                                                                                                 at(v[i * 16 + j - 1]));
                   EXPECT_EQ(Ogre::Vector3(p.nx, p.ny, p.nz), expected) << i << " " << j;
                 }
               }
               // A plane tilted along both axes: the unnormalised normal points down.
               EXPECT_LT(v[17].ny, 0);
               const std::vector<Mesh::POS_NORM_UV_VERTEX> gpu = uploaded(mesh);
               ASSERT_EQ(gpu.size(), v.size());
               // Comparing bytes covers position, normal and texture coordinates at once, and is
               // stricter than float equality, which takes 0 and -0 as the same.
               for (size_t k = 0; k < v.size(); k++) ASSERT_EQ(std::memcmp(&gpu[k], &v[k], sizeof(v[k])), 0) << k;
             });
    // withGrid has returned by now, so the water is gone and has taken its module with it.
    EXPECT_TRUE(log.has("SimpleGridVertex destroyed."));
  });
}

TEST_F(WaterSimpleGridTest, SmoothingInPlaceLeavesTheBorder) {
  onVm([&] {
    // The two modes keep their vertices in different arrays, one with normals and one without, so
    // the smoothing has to be checked on both.
    for (MaterialManager::NormalMode mode : {MaterialManager::NM_VERTEX, MaterialManager::NM_RTT}) {
      withGrid(bump(), mode, patchOptions(12, true, false), [&](Hydrax::Hydrax& water, SimpleGrid& grid, View&) {
        root().Update();
        // The GPU normal mode samples at world positions: the node stands half the size back.
        const Ogre::Vector3 node = mode == MaterialManager::NM_RTT
                                       ? water.getMesh()->getSceneNode()->_getDerivedPosition()
                                       : Ogre::Vector3::ZERO;
        const int n = 12;
        std::vector<float> y(n * n);
        for (int i = 0; i < n; i++) {
          for (int j = 0; j < n; j++) {
            // The expected height before smoothing. In the GPU normal mode a water at the origin
            // has its node at (-50, 0, -25), so the samples run from -50 to 50 along x and from
            // -25 to 25 along z, and the bump still lies inside.
            y[i * n + j] = grid.getNoise()->getValue(static_cast<float>(i) / (n - 1) * 100 + node.x,
                                                     static_cast<float>(j) / (n - 1) * 50 + node.z) * 5;
          }
        }
        // A copy from before the smoothing, needed to show that the border kept its sampled
        // heights.
        const std::vector<float> raw = y;
        for (int i = 1; i < n - 1; i++) {
          for (int j = 1; j < n - 1; j++) {
            const int k = i * n + j;
            // The order of the loops matters because the array is overwritten as it is read: the
            // neighbours at k - 1 and k - n may already be smoothed, while those at k + 1 and k +
            // n are still raw. Vertex (1, 2) thus averages in the new height of (1, 1). Smoothing
            // into a second array would give other numbers, and even the order of the sum counts
            // for the exact comparison.
            y[k] = 0.2f * (y[k] + y[k + 1] + y[k - 1] + y[k + n] + y[k - n]);
          }
        }
        for (int k = 0; k < n * n; k++) {
          const float got = mode == MaterialManager::NM_VERTEX ? grid.getVertices()[k].y : grid.getUVVertices()[k].y;
          EXPECT_EQ(got, y[k]) << k;
          const int i = k / n, j = k % n;
          // The loops above skip the outer ring, so these heights must equal the raw samples as
          // well as the expected array.
          if (i == 0 || j == 0 || i == n - 1 || j == n - 1) {
            EXPECT_EQ(got, raw[k]) << k;
          }
        }
      });
    }
  });
}

TEST_F(WaterSimpleGridTest, ChoppyShiftsDoNotAccumulateAndTurnUnderWater) {
  onVm([&] {
    withGrid(bump(), MaterialManager::NM_VERTEX, patchOptions(10, false, true),
             [&](Hydrax::Hydrax& water, SimpleGrid& grid, View& view) {
               EXPECT_TRUE(grid.hasChoppyCopy());
               root().Update();
               // The shift's sign depends on this flag, so the test makes sure that the eye at 80
               // counts as above water first.
               ASSERT_FALSE(water._isCurrentFrameUnderwater());
               // A copy, not a reference, since the next frame writes the grid's array again.
               const std::vector<Mesh::POS_NORM_UV_VERTEX> first = grid.getVertices();
               root().Update();
               const std::vector<Mesh::POS_NORM_UV_VERTEX>& second = grid.getVertices();
               // The noise stands still, so a second frame that shifted the already shifted
               // positions would differ here. Equal bytes show that it starts from the undisplaced
               // grid.
               for (size_t k = 0; k < first.size(); k++) {
                 ASSERT_EQ(std::memcmp(&first[k], &second[k], sizeof(first[k])), 0) << k;
               }
               // Rebuilds the expected positions from the undisplaced layout, with s = 1 above
               // water and s = -1 below. Interior vertices move along x and z by their own normal
               // times 0.5, while the border stays put and keeps the patch's outline.
               auto expectShifted = [&](float s) {
                 const std::vector<Mesh::POS_NORM_UV_VERTEX>& v = grid.getVertices();
                 for (int i = 0; i < 10; i++) {
                   for (int j = 0; j < 10; j++) {
                     const Mesh::POS_NORM_UV_VERTEX& p = v[i * 10 + j];
                     const bool border = i == 0 || j == 0 || i == 9 || j == 9;
                     const float x = static_cast<float>(i) / 9 * 100, z = static_cast<float>(j) / 9 * 50;
                     EXPECT_EQ(p.x, border ? x : x + p.nx * (0.5f * s)) << i << " " << j;
                     EXPECT_EQ(p.z, border ? z : z + p.nz * (0.5f * s)) << i << " " << j;
                   }
                 }
               };
               expectShifted(1);
               // The module reads the flag the previous frame's check left.
               view.camera->SetPosition(Ogre::Vector3(0, -30, 0));
               // This frame steps the module with the old flag and then finds the camera under
               // water; only the next frame shifts the other way. With a single update the check
               // for -1 would fail.
               root().Update();
               ASSERT_TRUE(water._isCurrentFrameUnderwater());
               root().Update();
               expectShifted(-1);
               const std::vector<Mesh::POS_NORM_UV_VERTEX>& under = grid.getVertices();
               // Vertex 55 is i = 5, j = 5, at about (55.6, 27.8) on the slope of the bump, where
               // the normal leans along x. The two directions therefore give different positions.
               EXPECT_NE(under[55].x, first[55].x);
             });
  });
}

TEST_F(WaterSimpleGridTest, GpuNormalModeSamplesAtWorldPositions) {
  onVm([&] {
    // The vertex mode is the counterexample: same water, same place, but its heights must not
    // depend on where the node stands.
    for (MaterialManager::NormalMode mode : {MaterialManager::NM_RTT, MaterialManager::NM_VERTEX}) {
      withGrid(plane(), mode, patchOptions(8, false, false), [&](Hydrax::Hydrax& water, SimpleGrid& grid, View&) {
        // The node stands half the size before the water position: it lands at (50, 0, -20).
        water.setPosition(Ogre::Vector3(100, 0, 5));
        ASSERT_EQ(water.getMesh()->getSceneNode()->_getDerivedPosition(), Ogre::Vector3(50, 0, -20));
        root().Update();
        const bool world = mode == MaterialManager::NM_RTT;
        EXPECT_EQ(grid.getName(), world ? "SimpleGridRtt" : "SimpleGridVertex");
        // Just one of the two arrays is filled, and the mode decides which.
        EXPECT_EQ(grid.getVertices().empty(), world);
        EXPECT_EQ(grid.getUVVertices().empty(), !world);
        for (int i = 0; i < 8; i++) {
          for (int j = 0; j < 8; j++) {
            const float x = static_cast<float>(i) / 7 * 100, z = static_cast<float>(j) / 7 * 50;
            const float y = world ? grid.getUVVertices()[i * 8 + j].y : grid.getVertices()[i * 8 + j].y;
            // The node's offset makes the modes distinguishable: the first vertex samples (50,
            // -20) in one mode and gets 0.2 x 5 = 1, and (0, 0) in the other, where it gets 0.1 x
            // 5 = 0.5.
            const float expected = world ? grid.getNoise()->getValue(x + 50, z - 20) * 5 : grid.getNoise()->getValue(x, z) * 5;
            EXPECT_FLOAT_EQ(y, expected) << i << " " << j;
          }
        }
      });
    }
  });
}

TEST_F(WaterSimpleGridTest, TheTextureNormalModeKeepsNoArray) {
  onVm([&] {
    // Smoothing and choppy waves are both asked for on purpose: in this mode there is no vertex
    // array on the CPU for them to work on.
    withGrid(plane(), MaterialManager::NM_TEXTURE, patchOptions(8, true, true),
             [&](Hydrax::Hydrax& water, SimpleGrid& grid, View&) {
               EXPECT_EQ(grid.getName(), "SimpleGridRtt");
               // Five floats, a position and texture coordinates, with no normal.
               EXPECT_EQ(water.getMesh()->getHardwareVertexBuffer()->getVertexSize(), 20u);
               // Two frames show that the frame step does not fill an array later either.
               root().Update();
               root().Update();
               EXPECT_TRUE(grid.getVertices().empty());
               EXPECT_TRUE(grid.getUVVertices().empty());
               EXPECT_FALSE(grid.hasChoppyCopy());
             });
  });
}

TEST_F(WaterSimpleGridTest, OptionChangesRelayOrRebuild) {
  onVm([&] {
    // The pointer is kept to read the creation count and to check that the grid still holds the
    // same noise after a rebuild.
    ShapeNoise* noise = bump();
    withGrid(noise, MaterialManager::NM_VERTEX, patchOptions(8, false, false),
             [&](Hydrax::Hydrax& water, SimpleGrid& grid, View&) {
               Mesh& mesh = *water.getMesh();
               mesh.setMaterialName("BaseWhite");
               root().Update();
               EXPECT_EQ(noise->creations, 1);
               const std::vector<Mesh::POS_NORM_UV_VERTEX> before = grid.getVertices();
               // Held to compare identity: an unchanged pointer after the new size shows that the
               // mesh was laid out again and not created again.
               const Ogre::MeshPtr ogreMesh = mesh.getMesh();

               // A changed copy is handed back whole, which is how the tests here alter single
               // options. Size and strength leave the vertex count alone, so they need no rebuild.
               SimpleGrid::Options options = grid.getOptions();
               options.MeshSize = Hydrax::Size(60, 80);
               options.Strength = 7;
               grid.setOptions(options);
               EXPECT_EQ(grid.getNoise(), noise);
               EXPECT_EQ(noise->creations, 1);
               EXPECT_EQ(mesh.getMesh(), ogreMesh);
               EXPECT_EQ(mesh.getOptions().Size, Hydrax::Size(60, 80));
               EXPECT_EQ(water.getDecalsManager()->getWaterStrength(), 7);
               // The positions follow the new size at once, before a frame has run.
               expectLaidOut(grid.getVertices(), 8, 60, 80);
               // The heights still carry the old strength of 5, since they are computed in the
               // frame step; the new 7 has so far only reached the decals.
               for (size_t k = 0; k < before.size(); k++) EXPECT_EQ(grid.getVertices()[k].y, before[k].y) << k;

               // Switched on, the choppy copy is taken at once from the undisplaced grid.
               options.ChoppyWaves = true;
               grid.setOptions(options);
               ASSERT_TRUE(grid.hasChoppyCopy());
               root().Update();
               root().Update();
               const std::vector<Mesh::POS_NORM_UV_VERTEX>& shifted = grid.getVertices();
               // Vertex 63 is the far corner of the 8 x 8 grid, a border vertex, and so it sits
               // exactly at the patch's size despite the shift.
               EXPECT_EQ(shifted[63].x, 60);
               EXPECT_EQ(shifted[63].z, 80);
               // Vertex 28 is i = 3, j = 4, an interior one. Its shift starts from the new 60 x 80
               // layout, so a copy left from the 100 x 50 patch would show here.
               EXPECT_EQ(shifted[28].x, 3.0f / 7 * 60 + shifted[28].nx * 0.5f);
               EXPECT_EQ(shifted[28].z, 4.0f / 7 * 80 + shifted[28].nz * 0.5f);

               // The frame step gave the mesh the water's material again; the rebuild keeps it.
               const std::string carried = mesh.getMaterialName();
               // A new complexity changes the vertex count from 64 to 144, so mesh, arrays and
               // noise are created again, while the noise object itself stays the same.
               options.Complexity = 12;
               grid.setOptions(options);
               EXPECT_EQ(noise->creations, 2);
               EXPECT_EQ(grid.getNoise(), noise);
               EXPECT_EQ(mesh.getNumberOfVertices(), 144);
               EXPECT_EQ(mesh.getMaterialName(), carried);
               // The name is held by the mesh wrapper and by the entity's sub-entity; the rebuild
               // must set both.
               EXPECT_EQ(mesh.getEntity()->getSubEntity(0)->getMaterialName(), carried);
               EXPECT_EQ(grid.getVertices().size(), 144u);
               root().Update();
               const std::vector<Mesh::POS_NORM_UV_VERTEX> gpu = uploaded(mesh);
               ASSERT_EQ(gpu.size(), 144u);
               // Checks that the frame after the rebuild writes into the new buffer: vertex 70 is
               // i = 5, j = 10, an interior vertex.
               EXPECT_EQ(gpu[70].y, grid.getVertices()[70].y);
             });
    // On a grid never created the options still reach the mesh and the strength.
    withGrid(bump(), MaterialManager::NM_VERTEX, patchOptions(8, false, false),
             [&](Hydrax::Hydrax& water, SimpleGrid& grid, View&) {
               SimpleGrid::Options options = grid.getOptions();
               options.MeshSize = Hydrax::Size(40, 30);
               options.Strength = 9;
               options.Complexity = 20;
               // Even a changed complexity must not create the grid here: the options are stored
               // and passed on, and the arrays stay empty.
               grid.setOptions(options);
               EXPECT_FALSE(grid.isCreated());
               EXPECT_EQ(water.getMesh()->getOptions().Size, Hydrax::Size(40, 30));
               EXPECT_EQ(water.getMesh()->getOptions().Complexity, 20);
               EXPECT_EQ(water.getMesh()->getOptions().Strength, 9);
               EXPECT_EQ(water.getDecalsManager()->getWaterStrength(), 9);
               EXPECT_TRUE(grid.getVertices().empty());
             },
             false);
  });
}

TEST_F(WaterSimpleGridTest, HeightQueryInBothModes) {
  onVm([&] {
    for (MaterialManager::NormalMode mode : {MaterialManager::NM_VERTEX, MaterialManager::NM_RTT}) {
      withGrid(plane(), mode, patchOptions(8, false, false), [&](Hydrax::Hydrax& water, SimpleGrid& grid, View&) {
        water.setPosition(Ogre::Vector3(100, 3, 5));
        root().Update();
        Hydrax::Noise::Noise* noise = grid.getNoise();
        if (mode == MaterialManager::NM_RTT) {
          // The height is noise times strength plus the water's own height. At (75, -10) the plane
          // gives 0.65, so the answer is 0.65 x 5 + 3 = 6.25.
          EXPECT_FLOAT_EQ(grid.getHeigth(Ogre::Vector2(75, -10)), noise->getValue(75, -10) * 5 + 3);
          // Sampling at world positions has no edge, so a point far outside the patch is answered
          // as well: 13.1 x 5 + 3 = 68.5.
          EXPECT_FLOAT_EQ(grid.getHeigth(Ogre::Vector2(-500, 900)), noise->getValue(-500, 900) * 5 + 3);
        } else {
          // The node stands at (50, 3, -20): (75, -10) is about a quarter along x and a fifth along z.
          const Ogre::Vector2 g = water.getMesh()->getGridPosition(Ogre::Vector2(75, -10));
          EXPECT_NEAR(g.x, 0.25f, 0.02f);
          EXPECT_NEAR(g.y, 0.2f, 0.02f);
          // The relative position is scaled back to the grid's own units, about (25, 10), where
          // the plane gives about 0.55 and the height is about 5.75.
          EXPECT_FLOAT_EQ(grid.getHeigth(Ogre::Vector2(75, -10)), noise->getValue(g.x * 100, g.y * 50) * 5 + 3);
          // A point off the patch is answered as if its grid position were (-1, -1), which samples
          // the noise at (-100, -50): -1.9 x 5 + 3 = -6.5. The result is a number like others, so
          // callers can't tell from it that they missed the patch.
          EXPECT_FLOAT_EQ(grid.getHeigth(Ogre::Vector2(-500, 900)), noise->getValue(-100, -50) * 5 + 3);
        }
      });
    }
  });
}

TEST_F(WaterSimpleGridTest, ConfigurationLinesAndTheClampedComplexity) {
  onVm([&] {
    HydraxLines log;
    withGrid(plane(), MaterialManager::NM_VERTEX, SimpleGrid::Options(24, Hydrax::Size(70, 90), 12.5f, true, false, 0.25f),
             [&](Hydrax::Hydrax&, SimpleGrid& grid, View&) {
               std::string data;
               grid.saveCfg(data);
               // The whole text is compared, so the order of the keys, their type prefixes and the
               // blank lines are all part of the format.
               EXPECT_EQ(data,
                         "#Module options\nModule=SimpleGridVertex\n\n<int>SG_Complexity=24\n<size>SG_MeshSize=70x90\n"
                         "<float>SG_Strength=12.5\n<bool>SG_Smooth=true\n<bool>SG_ChoppyWaves=false\n"
                         "<float>SG_ChoppyStrength=0.25\n\n");
               // Puts other options in place first, so that the values checked after loading must
               // have come from the text.
               grid.setOptions(SimpleGrid::Options());
               Ogre::ConfigFile file = parse(data);
               ASSERT_TRUE(grid.loadCfg(file));
               const SimpleGrid::Options& o = grid.getOptions();
               EXPECT_EQ(o.Complexity, 24);
               EXPECT_EQ(o.MeshSize, Hydrax::Size(70, 90));
               EXPECT_EQ(o.Strength, 12.5f);
               EXPECT_TRUE(o.Smooth);
               EXPECT_FALSE(o.ChoppyWaves);
               EXPECT_EQ(o.ChoppyStrength, 0.25f);
               // A section for another module is refused as a whole: the complexity stays at 24
               // and does not become 30.
               Ogre::ConfigFile other = parse("Module=ProjectedGridVertex\n<int>SG_Complexity=30\n");
               EXPECT_FALSE(grid.loadCfg(other));
               EXPECT_EQ(grid.getOptions().Complexity, 24);

               // A missing key reads 0, clamped to two vertices a side.
               log.lines.clear();
               Ogre::ConfigFile empty = parse("Module=SimpleGridVertex\n");
               ASSERT_TRUE(grid.loadCfg(empty));
               EXPECT_EQ(grid.getOptions().Complexity, 2);
               EXPECT_TRUE(log.has("SimpleGrid Complexity 0 used as 2."));
               // One value below and one above the range of 2 to 1024. A side of one vertex would
               // make the divisor n - 1 of the layout zero. The frame after each change shows that
               // the clamped grid can also be stepped and drawn.
               for (int c : {1, 5000}) {
                 SimpleGrid::Options options = grid.getOptions();
                 options.Complexity = c;
                 grid.setOptions(options);
                 root().Update();
               }
               EXPECT_TRUE(log.has("SimpleGrid Complexity 1 used as 2."));
               EXPECT_TRUE(log.has("SimpleGrid Complexity 5000 used as 1024."));
               EXPECT_EQ(grid.getOptions().Complexity, 1024);
               EXPECT_EQ(grid.getVertices().size(), 1024u * 1024u);
             });
    // The constructor clamps too, not just setOptions: 0 becomes 2, and the mesh is created with
    // four vertices, all of them on the border.
    withGrid(plane(), MaterialManager::NM_VERTEX, patchOptions(0, false, false),
             [&](Hydrax::Hydrax& water, SimpleGrid& grid, View&) {
               EXPECT_EQ(grid.getOptions().Complexity, 2);
               EXPECT_EQ(water.getMesh()->getNumberOfVertices(), 4);
               root().Update();
             });
  });
}

}  // namespace
