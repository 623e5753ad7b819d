// The frames a projected-grid water draws under a camera 10 above it pitched 20 degrees down: a
// flat surface white below the horizon the camera predicts, then Perlin waves that move in time.
#include <OgreLight.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Perlin.h"
#include "water_fixture.h"

namespace {

using Hydrax::MaterialManager;
using Hydrax::Module::ProjectedGrid;
using namespace water_test;

// An opaque colour in the VM's colour integer: red from bit 23, green from 15, blue from 7.
int vmColour(int r, int g, int b) { return (r << 23) | (g << 15) | (b << 7) | 0x7E; }

class WaterFramesTest : public WaterTest {
 protected:
  static constexpr int kWidth = 320, kHeight = 240;

  void withWater(Hydrax::Noise::Noise* noise, const std::function<void(Hydrax::Hydrax&, View&)>& body) {
    KQ7::SScene* scene = root().CreateScene("frames");
    // The lit frames' ambient, kept by the scene: its environment's sun puts it back on the manager.
    scene->SetAmbientLight(Ogre::ColourValue(0.2f, 0.2f, 0.2f));
    View view = makeView(scene, "eye", 10, kWidth, kHeight);
    view.viewport->SetBackgroundColour(vmColour(0x20, 0x30, 0x60));
    view.camera->SetFOVy(Ogre::Degree(45).valueRadians());
    view.camera->SetFarClipDistance(20000);
    view.camera->Pitch(Ogre::Degree(-20).valueRadians(), KQ7::SNode::LOCAL_TS);
    {
      Hydrax::Hydrax water(scene->GetOgreScenePointer(), view.ogre());
      ProjectedGrid::Options options;
      options.Complexity = 128;
      water.setModule(new ProjectedGrid(&water, noise, waterPlane(), MaterialManager::NM_VERTEX, options));
      water.create();
      // These frames show the grid's shape: the surface is drawn plain white, not shaded.
      water.getMesh()->setMaterialName("BaseWhiteNoLighting");
      body(water, view);
    }
    root().DeleteScene(scene);
    root().DeleteRenderWindow(view.window);
  }
  bool isBackground(const std::array<unsigned char, 4>& p) {
    return std::abs(p[0] - 0x20) <= 2 && std::abs(p[1] - 0x30) <= 2 && std::abs(p[2] - 0x60) <= 2;
  }
  bool isWhite(const std::array<unsigned char, 4>& p) { return p[0] >= 250 && p[1] >= 250 && p[2] >= 250; }
  // Pixels on a coarse lattice below the horizon.
  std::vector<std::array<unsigned char, 4>> waterSamples(KQ7::SWindow* window) {
    std::vector<std::array<unsigned char, 4>> samples;
    for (int y = 30; y < kHeight; y += 20) {
      for (int x = 10; x < kWidth; x += 20) samples.push_back(pixelAt(window, x, y));
    }
    return samples;
  }
};

TEST_F(WaterFramesTest, AFlatSurfaceIsWhiteBelowThePredictedHorizon) {
  onVm([&] {
    withWater(new TestNoise, [&](Hydrax::Hydrax&, View& view) {
      root().Update();
      root().Update();
      // The horizon stands tan(pitch) / tan(fov / 2) of the half height above the centre.
      const double horizon =
          kHeight / 2.0 * (1 - std::tan(Ogre::Degree(20).valueRadians()) / std::tan(Ogre::Degree(22.5).valueRadians()));
      for (int x : {2, kWidth / 2, kWidth - 3}) {
        for (int y = 0; y < kHeight; y++) {
          if (y < horizon - 2) {
            EXPECT_TRUE(isBackground(pixelAt(view.window, x, y))) << x << " " << y;
          }
          if (y > horizon + 2) {
            EXPECT_TRUE(isWhite(pixelAt(view.window, x, y))) << x << " " << y;
          }
        }
      }
      EXPECT_TRUE(frameMatches(view.window, "w07_flat"));
    });
  });
}

TEST_F(WaterFramesTest, PerlinWavesShowAndMoveInTime) {
  onVm([&] {
    auto* perlin = new Hydrax::Noise::Perlin();
    perlin->setSeed(7);
    withWater(perlin, [&](Hydrax::Hydrax& water, View& view) {
      // Lit white, so that the waves' normals show. The grid's normals face down, as its border's
      // (0, -1, 0) do: the light shines up at them.
      Ogre::SceneManager* manager = water.getSceneManager();
      Ogre::Light* sun = manager->createLight("sun");
      sun->setType(Ogre::Light::LT_DIRECTIONAL);
      Ogre::SceneNode* sunNode = manager->getRootSceneNode()->createChildSceneNode();
      sunNode->attachObject(sun);
      sunNode->setDirection(Ogre::Vector3(0.3f, 1, -0.6f), Ogre::Node::TS_WORLD);
      water.getMesh()->setMaterialName("BaseWhite");
      root().Update();
      root().Update();
      EXPECT_TRUE(frameMatches(view.window, "w07_perlin"));
      const std::vector<std::array<unsigned char, 4>> first = waterSamples(view.window);
      // The flat surface is white all over the water's area; the waves are not.
      EXPECT_GT(std::count_if(first.begin(), first.end(), [&](const auto& p) { return !isWhite(p); }), 20);
      water.update(1);
      root().Update();
      EXPECT_TRUE(frameMatches(view.window, "w07_perlin_later"));
      const std::vector<std::array<unsigned char, 4>> later = waterSamples(view.window);
      int changed = 0;
      for (size_t i = 0; i < first.size(); i++) changed += first[i] != later[i];
      EXPECT_GT(changed, 20);
      manager->destroySceneNode(sunNode);
      manager->destroyLight(sun);
    });
  });
}

}  // namespace
