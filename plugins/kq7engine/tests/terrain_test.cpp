// Terrains from height images: the sizes OGRE's terrain takes and those refused, heights that keep
// a 16-bit image's precision, blends painted by height, the light, one terrain in the program, and
// a frame of a lit terrain with its grass and rock layers. Height images are written by the tests
// as PGM files and turned into PNG files by ImageMagick.
#include <OgreTerrain.h>
#include <OgreTerrainLayerBlendMap.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <tuple>
#include <utility>
#include <vector>

#include "KQ7Node.h"
#include "KQ7Scene.h"
#include "KQ7Terrain.h"
#include "engine_fixture.h"

namespace {

// A square height image of `size` samples a side, 8 or 16 bits, rows top first.
struct HeightImage {
  int size;
  int bits;
  std::function<double(int x, int y)> sample;  // 0..1

  unsigned maximum() const { return bits == 16 ? 65535u : 255u; }
  unsigned at(int x, int y) const { return static_cast<unsigned>(sample(x, y) * maximum() + 0.5); }
};

class TerrainTest : public EngineTest {
 protected:
  KQ7::SScene* scene = nullptr;
  KQ7::SWindow* window = nullptr;

  void SetUp() override {
    EngineTest::SetUp();
    onVm([&] {
      window = makeRenderWindow(64, 48);
      scene = root().CreateScene("land");
    });
  }
  void TearDown() override {
    onVm([&] {
      window->GetOgreRenderWindowPointer()->removeAllViewports();
      root().DeleteScene(scene);
      root().DeleteRenderWindow(window);
    });
    EngineTest::TearDown();
  }

  // Writes the image as a binary PGM file, then as a PNG file of the same depth when `png`.
  static std::string write(const HeightImage& image, const std::string& name, bool png = true) {
    const std::string pgm = ::testing::TempDir() + "terrain_" + name + ".pgm";
    std::ofstream out(pgm, std::ios::binary);
    out << "P5\n" << image.size << " " << image.size << "\n" << image.maximum() << "\n";
    for (int y = 0; y < image.size; y++) {
      for (int x = 0; x < image.size; x++) {
        const unsigned v = image.at(x, y);
        if (image.bits == 16) out.put(static_cast<char>(v >> 8));
        out.put(static_cast<char>(v & 0xff));
      }
    }
    out.close();
    if (!png) return pgm;
    const std::string file = ::testing::TempDir() + "terrain_" + name + ".png";
    const std::string command = "convert '" + pgm + "' -depth " + std::to_string(image.bits) + " '" + file + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return file;
  }
  static HeightImage flat(int size, int bits = 8) {
    return {size, bits, [](int, int) { return 1.0; }};
  }
  static bool loaded(KQ7::STerrain* terrain) { return terrain->GetOgreTerrain()->isLoaded(); }
};

// A slope along x with a ripple along y, so that every sample differs from its neighbours.
const HeightImage RAMP = {65, 16, [](int x, int y) { return (x * 1000 + y * 7) / 65535.0 + 0.01; }};
// A smooth round hill in the middle.
const HeightImage BUMP = {65, 16, [](int x, int y) {
                            const double dx = (x - 32) / 12.0, dy = (y - 32) / 12.0;
                            return 0.9 * std::exp(-(dx * dx + dy * dy));
                          }};

TEST_F(TerrainTest, SizesOgresTerrainTakesBuildAndOthersAreRefused) {
  struct Case {
    int imageSize;
    unsigned short minBatch, maxBatch;
    bool builds;
  };
  const Case cases[] = {
      {513, 33, 65, true},  {512, 33, 65, false}, {513, 33, 64, false}, {65, 1, 33, false},
      {65, 2, 33, false},   {513, 33, 257, false}, {513, 65, 33, false}, {33, 17, 65, false},
      {129, 3, 129, true},
  };
  onVm([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.imageSize) + " " + std::to_string(c.minBatch) + " " + std::to_string(c.maxBatch));
      const std::string file = write(flat(c.imageSize), "size" + std::to_string(c.imageSize));
      KQ7::STerrain* terrain = scene->CreateTerrain("ground");
      const size_t before = log->text().size();
      EXPECT_EQ(terrain->DefineHeightMap(file, 100, 10, c.minBatch, c.maxBatch), c.builds);
      EXPECT_EQ(loaded(terrain), c.builds);
      if (c.builds) {
        EXPECT_EQ(terrain->GetOgreTerrain()->getSize(), c.imageSize);
      } else {
        EXPECT_EQ(log->text().substr(before), "");
      }
      scene->DeleteTerrain(terrain);
    }
  });
}

TEST_F(TerrainTest, NoImageIsRefusedAndKeepsABuiltTerrainWhileAWrongSizeUnloadsIt) {
  onVm([&] {
    const std::string text = ::testing::TempDir() + "terrain_notes.png";
    std::ofstream(text) << "no picture here\n";
    KQ7::STerrain* terrain = scene->CreateTerrain("ground");
    const size_t before = log->text().size();
    EXPECT_FALSE(terrain->DefineHeightMap(::testing::TempDir() + "terrain_missing.png", 100, 10, 33, 65));
    EXPECT_FALSE(terrain->DefineHeightMap(text, 100, 10, 33, 65));
    EXPECT_FALSE(terrain->DefineHeightMap(::testing::TempDir(), 100, 10, 33, 65));
    EXPECT_FALSE(loaded(terrain));
    EXPECT_EQ(log->text().substr(before), "");
    ASSERT_TRUE(terrain->DefineHeightMap(write(RAMP, "ramp"), 100, 20, 33, 65));
    // An image that cannot be read leaves the terrain as it was; a size it cannot take unloads it.
    EXPECT_FALSE(terrain->DefineHeightMap(text, 100, 10, 33, 65));
    EXPECT_TRUE(loaded(terrain));
    EXPECT_FALSE(terrain->DefineHeightMap(write(flat(64), "flat64"), 100, 10, 33, 65));
    EXPECT_FALSE(loaded(terrain));
    // A name that is no file is an image of the terrain's group, with its 16 bits too.
    const std::string folder = ::testing::TempDir() + "terrain_group";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(write(RAMP, "ramp"), folder + "/grouped_ramp.png",
                               std::filesystem::copy_options::overwrite_existing);
    Ogre::ResourceGroupManager::getSingleton().addResourceLocation(folder, "FileSystem", terrain->GetResourceGroup());
    EXPECT_TRUE(terrain->DefineHeightMap("grouped_ramp.png", 100, 20, 33, 65));
    EXPECT_NEAR(terrain->GetOgreTerrain()->getHeightAtPoint(64, 64), RAMP.at(64, 0) * 20.0 / 65535, 1e-4);
    scene->DeleteTerrain(terrain);
  });
}

TEST_F(TerrainTest, HeightsEqualTheImagesSamplesAndASecondImageRebuilds) {
  onVm([&] {
    KQ7::STerrain* terrain = scene->CreateTerrain("ground");
    const HeightImage ramp8 = {65, 8, RAMP.sample};
    struct Case {
      const char* name;
      const HeightImage& image;
      bool png;
    };
    const Case cases[] = {
        {"ramp16", RAMP, true}, {"bump16", BUMP, true}, {"ramppgm", RAMP, false}, {"ramp8", ramp8, true}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      ASSERT_TRUE(terrain->DefineHeightMap(write(c.image, c.name, c.png), 100, 20, 33, 65));
      Ogre::Terrain* ogre = terrain->GetOgreTerrain();
      ASSERT_EQ(ogre->getSize(), 65);
      // The terrain's rows run bottom-up: its row y is the image's row 64 - y.
      int wrong = 0;
      for (int y = 0; y < 65; y++) {
        for (int x = 0; x < 65; x++) {
          const double expected = c.image.at(x, 64 - y) * 20.0 / c.image.maximum();
          if (std::fabs(ogre->getHeightAtPoint(x, y) - expected) > 1e-4 && wrong++ < 3) {
            ADD_FAILURE() << "(" << x << ", " << y << "): " << ogre->getHeightAtPoint(x, y) << " for " << expected;
          }
        }
      }
      EXPECT_EQ(wrong, 0);
    }
    ASSERT_TRUE(terrain->DefineHeightMap(write(BUMP, "bump16"), 100, 20, 33, 65));
    const float peak = BUMP.at(32, 32) * 20.0f / 65535;
    EXPECT_NEAR(terrain->GetOgreTerrain()->getHeightAtWorldPosition(0, 0, 0), peak, peak * 0.01);
    // The image's top row lies at the far edge, z = -50.
    EXPECT_NEAR(terrain->GetOgreTerrain()->getHeightAtWorldPosition(0, 0, -50), BUMP.at(32, 0) * 20.0f / 65535, 1e-4);
    scene->DeleteTerrain(terrain);
  });
}

TEST_F(TerrainTest, LayersOneAndTwoAreBlendedByHeight) {
  struct Case {
    float height;
    float layer1, layer2;
  };
  const Case cases[] = {{40, 0.5f, 1}, {20, 0, 0}, {27.5f, 0, 0.5f}};
  onVm([&] {
    KQ7::STerrain* terrain = scene->CreateTerrain("ground");
    const std::string file = write(flat(65), "flat65");
    for (const Case& c : cases) {
      SCOPED_TRACE(c.height);
      ASSERT_TRUE(terrain->DefineHeightMap(file, 100, c.height, 17, 33));
      Ogre::Terrain* ogre = terrain->GetOgreTerrain();
      ASSERT_EQ(ogre->getLayerCount(), 3);
      EXPECT_EQ(ogre->getLayerTextureName(2, 0), "terraindef/dirt_grayrocky_diffusespecular.dds");
      EXPECT_FLOAT_EQ(ogre->getLayerWorldSize(1), 20);
      const size_t last = ogre->getLayerBlendMapSize() - 1;
      for (size_t at : {size_t(0), last / 2, last}) {
        EXPECT_NEAR(ogre->getLayerBlendMap(1)->getBlendValue(at, last - at), c.layer1, 1.0 / 255);
        EXPECT_NEAR(ogre->getLayerBlendMap(2)->getBlendValue(at, at), c.layer2, 1.0 / 255);
      }
    }
    scene->DeleteTerrain(terrain);
  });
}

TEST_F(TerrainTest, TheOptionsAreSetAndTheLightChangesTheCompositeColoursAndTheLightMapDirection) {
  onVm([&] {
    scene->SetAmbientLight(Ogre::ColourValue(0.2f, 0.3f, 0.4f, 1));
    KQ7::STerrain* terrain = scene->CreateTerrain("ground");
    const Ogre::TerrainGlobalOptions& options = *terrain->GetGlobalOptions();
    EXPECT_EQ(&options, Ogre::TerrainGlobalOptions::getSingletonPtr());
    EXPECT_FLOAT_EQ(options.getMaxPixelError(), 8);
    EXPECT_FLOAT_EQ(options.getCompositeMapDistance(), 2000);
    EXPECT_EQ(options.getCompositeMapAmbient(), Ogre::ColourValue(0.2f, 0.3f, 0.4f, 1));
    EXPECT_EQ(options.getCompositeMapDiffuse(), Ogre::ColourValue::White);
    EXPECT_EQ(options.getLightMapSize(), 256);
    EXPECT_TRUE(options.getCastsDynamicShadows());
    EXPECT_EQ(terrain->GetOgreTerrain()->getResourceGroup(), "KQ7/Internal/TERRAIN/ground");
    auto others = [&] {
      return std::make_tuple(options.getMaxPixelError(), options.getCompositeMapDistance(), options.getLightMapSize(),
                             options.getCastsDynamicShadows(), options.getSkirtSize(), options.getCompositeMapSize(),
                             options.getLayerBlendMapSize());
    };
    const auto before = others();
    // The light map is cast along the light's direction, made a unit one; no direction keeps the last.
    const struct {
      Ogre::Vector3 given, kept;
    } directions[] = {{Ogre::Vector3(0, -1, 0), Ogre::Vector3(0, -1, 0)},
                      {Ogre::Vector3(3, -4, 0), Ogre::Vector3(0.6f, -0.8f, 0)},
                      {Ogre::Vector3::ZERO, Ogre::Vector3(0.6f, -0.8f, 0)}};
    for (const auto& row : directions) {
      terrain->UpdateLight(Ogre::ColourValue(0.1f, 0.2f, 0.3f, 1), Ogre::ColourValue(0.7f, 0.6f, 0.5f, 1), row.given);
      EXPECT_EQ(options.getCompositeMapAmbient(), Ogre::ColourValue(0.1f, 0.2f, 0.3f, 1));
      EXPECT_EQ(options.getCompositeMapDiffuse(), Ogre::ColourValue(0.7f, 0.6f, 0.5f, 1));
      EXPECT_TRUE(options.getLightMapDirection().positionEquals(row.kept, 1e-6f)) << options.getLightMapDirection();
      EXPECT_EQ(others(), before);
    }
    scene->DeleteTerrain(terrain);
  });
}

// A low light from either side: the hill's shadow in the built terrain's light map falls on the
// side away from the light.
TEST_F(TerrainTest, TheLightMapShadowsTheSideAwayFromTheLight) {
  onVm([&] {
    KQ7::STerrain* terrain = scene->CreateTerrain("ground");
    ASSERT_TRUE(terrain->DefineHeightMap(write(BUMP, "bump"), 100, 40, 33, 65));
    // Mean light-map brightness of a band across the middle, on the left or the right of the hill.
    auto side = [&](bool right) {
      Ogre::Image map;
      terrain->GetOgreTerrain()->getLightmap()->convertToImage(map);
      const size_t size = map.getWidth(), y0 = size * 9 / 20, y1 = size * 11 / 20;
      const size_t x0 = right ? size * 13 / 20 : size / 10, x1 = right ? size * 9 / 10 : size * 7 / 20;
      double sum = 0;
      for (size_t y = y0; y < y1; y++)
        for (size_t x = x0; x < x1; x++) sum += map.getColourAt(x, y, 0).r;
      return sum / ((y1 - y0) * (x1 - x0));
    };
    const Ogre::ColourValue grey(0.3f, 0.3f, 0.3f), white(1, 1, 1);
    terrain->UpdateLight(grey, white, Ogre::Vector3(1, -0.2f, 0));
    EXPECT_GT(side(false), side(true) + 0.5) << side(false) << " " << side(true);
    terrain->UpdateLight(grey, white, Ogre::Vector3(-1, -0.2f, 0));
    EXPECT_GT(side(true), side(false) + 0.5) << side(false) << " " << side(true);
    scene->DeleteTerrain(terrain);
  });
}

TEST_F(TerrainTest, OneTerrainInTheProgramUntilItIsDeleted) {
  onVm([&] {
    KQ7::SScene* other = root().CreateScene("other");
    KQ7::STerrain* first = scene->CreateTerrain("ground");
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    EXPECT_TRUE(groups.resourceExists(first->GetResourceGroup(), "terraindef/grass_green-01_normalheight.dds"));
    EXPECT_EQ(errorText([&] { scene->CreateTerrain("hill"); }), "There can be only one singleton");
    EXPECT_EQ(errorText([&] { other->CreateTerrain("ground"); }), "There can be only one singleton");
    EXPECT_FALSE(groups.resourceGroupExists("KQ7/Internal/TERRAIN/hill"));
    EXPECT_EQ(scene->GetTerrainList().size(), 1u);
    EXPECT_TRUE(other->GetTerrainList().empty());
    EXPECT_TRUE(first->DefineHeightMap(write(RAMP, "ramp"), 100, 20, 33, 65));
    scene->DeleteTerrain(first);
    EXPECT_FALSE(groups.resourceGroupExists("KQ7/Internal/TERRAIN/ground"));
    EXPECT_EQ(Ogre::TerrainGlobalOptions::getSingletonPtr(), nullptr);
    KQ7::STerrain* next = other->CreateTerrain("hill");
    EXPECT_EQ(other->GetTerrainList().at("hill"), next);
    EXPECT_EQ(next->GetParentScene(), other);
    root().DeleteScene(other);
    EXPECT_EQ(Ogre::TerrainGlobalOptions::getSingletonPtr(), nullptr);
  });
}

// Where a world point lands in the window of the camera.
std::pair<int, int> onScreen(Ogre::Camera* camera, const Ogre::Vector3& point, int width, int height) {
  const Ogre::Vector3 p = camera->getProjectionMatrix() * (camera->getViewMatrix() * point);
  return {static_cast<int>((p.x * 0.5f + 0.5f) * width), static_cast<int>((0.5f - p.y * 0.5f) * height)};
}

// A hill of rock rising out of a grass plain, seen from above at a slant and lit by the scene's sun
// from one side, then from the other.
TEST_F(TerrainTest, ALitTerrainDrawsItsGrassAndRockLayers) {
  onVm([&] {
    KQ7::SWindow* view = makeRenderWindow(320, 240, "terrain_view");
    Ogre::SceneManager* manager = scene->GetOgreScenePointer();
    scene->SetAmbientLight(Ogre::ColourValue(0.35f, 0.35f, 0.35f));
    Ogre::Camera* camera = manager->createCamera("eye");
    camera->setNearClipDistance(1);
    camera->setFarClipDistance(1000);
    camera->setAutoAspectRatio(true);
    KQ7::SNode* eye = scene->CreateNode("eyeNode");
    eye->GetOgreSceneNodePointer()->attachObject(camera);
    eye->SetPosition(Ogre::Vector3(0, 150, 170));
    eye->LookAt(Ogre::Vector3(0, 0, 10), KQ7::SNode::WORLD_TS, Ogre::Vector3::NEGATIVE_UNIT_Z);
    view->GetOgreRenderWindowPointer()->addViewport(camera)->setBackgroundColour(Ogre::ColourValue(0.2f, 0.3f, 0.4f));
    Ogre::Light* light = manager->createLight("sun");
    light->setType(Ogre::Light::LT_DIRECTIONAL);
    KQ7::SNode* sun = scene->CreateNode("sunNode");
    sun->GetOgreSceneNodePointer()->attachObject(light);
    const Ogre::Vector3 shining(-0.5f, -1, -0.3f);
    sun->SetDirection(shining, KQ7::SNode::WORLD_TS, Ogre::Vector3::NEGATIVE_UNIT_Z);

    const HeightImage hill = {513, 16, [](int x, int y) {
                                const double dx = (x - 256) / 110.0, dy = (y - 256) / 110.0;
                                return 0.15 + 0.75 * std::exp(-(dx * dx + dy * dy));
                              }};
    KQ7::STerrain* terrain = scene->CreateTerrain("ground");
    ASSERT_TRUE(terrain->DefineHeightMap(write(hill, "hill"), 200, 60, 33, 65));
    // Its light map is cast along this light (the scene's own sun is another).
    terrain->UpdateLight(scene->GetOgreScenePointer()->getAmbientLight(), Ogre::ColourValue::White, shining);
    for (int i = 0; i < 2; i++) root().Update();
    EXPECT_TRUE(frameMatches(view, "w06_terrain"));
    // The top of the hill (height 54) is rock: grey; the plain near the camera (height 9) grass.
    Ogre::Terrain* ogre = terrain->GetOgreTerrain();
    const Ogre::Vector3 top(0, ogre->getHeightAtWorldPosition(0, 0, 0), 0);
    const Ogre::Vector3 plain(-70, ogre->getHeightAtWorldPosition(-70, 0, 80), 80);
    EXPECT_GT(top.y, 30);
    EXPECT_LT(plain.y, 25);
    const auto [tx, ty] = onScreen(camera, top, 320, 240);
    const auto rock = pixelAt(view, tx, ty);
    EXPECT_LT(std::abs(rock[0] - rock[1]), 20) << int(rock[0]) << " " << int(rock[1]) << " " << int(rock[2]);
    EXPECT_LT(std::abs(rock[1] - rock[2]), 20) << int(rock[0]) << " " << int(rock[1]) << " " << int(rock[2]);
    const auto [gx, gy] = onScreen(camera, plain, 320, 240);
    const auto grass = pixelAt(view, gx, gy);
    EXPECT_GT(grass[1], grass[0] + 20) << int(grass[0]) << " " << int(grass[1]) << " " << int(grass[2]);
    EXPECT_GT(grass[1], grass[2] + 20) << int(grass[0]) << " " << int(grass[1]) << " " << int(grass[2]);
    // The scene's sun lights the terrain: the side of the hill it shines on is the brighter one.
    auto brightness = [&](float x) {
      const auto [sx, sy] = onScreen(camera, Ogre::Vector3(x, ogre->getHeightAtWorldPosition(x, 0, 0), 0), 320, 240);
      const auto p = pixelAt(view, sx, sy);
      return p[0] + p[1] + p[2];
    };
    EXPECT_GT(brightness(22), brightness(-22) + 30) << brightness(22) << " " << brightness(-22);

    view->GetOgreRenderWindowPointer()->removeAllViewports();
    root().DeleteRenderWindow(view);
  });
}

// Built, drawn and deleted with what it made: its group, its options.
TEST_F(TerrainTest, ADrawnTerrainGoesWithItsGroupAndOptions) {
  onVm([&] {
    Ogre::SceneManager* manager = scene->GetOgreScenePointer();
    Ogre::Camera* camera = manager->createCamera("eye");
    camera->setNearClipDistance(1);
    camera->setAutoAspectRatio(true);
    KQ7::SNode* eye = scene->CreateNode("eyeNode");
    eye->GetOgreSceneNodePointer()->attachObject(camera);
    eye->SetPosition(Ogre::Vector3(0, 80, 90));
    eye->LookAt(Ogre::Vector3(0, 0, 0), KQ7::SNode::WORLD_TS, Ogre::Vector3::NEGATIVE_UNIT_Z);
    window->GetOgreRenderWindowPointer()->addViewport(camera);
    Ogre::Light* light = manager->createLight("sun");
    light->setType(Ogre::Light::LT_DIRECTIONAL);
    KQ7::STerrain* terrain = scene->CreateTerrain("ground");
    ASSERT_TRUE(terrain->DefineHeightMap(write(BUMP, "bump16"), 100, 40, 33, 65));
    for (int i = 0; i < 2; i++) root().Update();
    scene->DeleteTerrain(terrain);
    EXPECT_TRUE(scene->GetTerrainList().empty());
    EXPECT_FALSE(Ogre::ResourceGroupManager::getSingleton().resourceGroupExists("KQ7/Internal/TERRAIN/ground"));
    EXPECT_EQ(Ogre::TerrainGlobalOptions::getSingletonPtr(), nullptr);
    root().Update();
  });
}

}  // namespace
