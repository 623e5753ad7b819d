// The frames of a finite 100 x 100 water over an FFT noise seen from straight above: the waves
// move in a second of water time, and a calm wind draws what a flat plane of its material draws.
#include <OgreLight.h>

#include <array>
#include <string>
#include <vector>

#include "FFT.h"
#include "SimpleGrid.h"
#include "frame_compare.h"
#include "water_fixture.h"

namespace {

using Hydrax::MaterialManager;
using Hydrax::Module::SimpleGrid;
using namespace water_test;

int vmColour(int r, int g, int b) { return (r << 23) | (g << 15) | (b << 7) | 0x7E; }

class WaterSimpleGridFramesTest : public WaterTest {
 protected:
  static constexpr int kWidth = 160, kHeight = 120;

  // Draws the patch over the noise; `frames` takes its pictures, named by `shoot`.
  void withWater(Hydrax::Noise::Noise* noise, const std::function<void(Hydrax::Hydrax&, View&)>& frames) {
    KQ7::SScene* scene = root().CreateScene("patch");
    // The lit frames' ambient, kept by the scene: its environment's sun puts it back on the manager.
    scene->SetAmbientLight(Ogre::ColourValue(0.2f, 0.2f, 0.2f));
    View view = makeView(scene, "eye", 150, kWidth, kHeight);
    view.viewport->SetBackgroundColour(vmColour(0x20, 0x30, 0x60));
    view.camera->SetFOVy(Ogre::Degree(45).valueRadians());
    view.camera->Pitch(Ogre::Degree(-90).valueRadians(), KQ7::SNode::LOCAL_TS);
    {
      Hydrax::Hydrax water(scene->GetOgreScenePointer(), view.ogre());
      water.setModule(new SimpleGrid(&water, noise, MaterialManager::NM_VERTEX, SimpleGrid::Options()));
      water.create();
      // Lit white from low below: the grid's normals face down, as its border's (0, -1, 0) do,
      // and a grazing light shows their slopes.
      Ogre::SceneManager* manager = water.getSceneManager();
      Ogre::Light* sun = manager->createLight("sun");
      sun->setType(Ogre::Light::LT_DIRECTIONAL);
      Ogre::SceneNode* sunNode = manager->getRootSceneNode()->createChildSceneNode();
      sunNode->attachObject(sun);
      sunNode->setDirection(Ogre::Vector3(1, 0.3f, -0.5f), Ogre::Node::TS_WORLD);
      water.getMesh()->setMaterialName("BaseWhite");
      frames(water, view);
      manager->destroySceneNode(sunNode);
      manager->destroyLight(sun);
    }
    root().DeleteScene(scene);
    root().DeleteRenderWindow(view.window);
  }
  std::string shoot(View& view, const std::string& name) {
    const std::string file = ::testing::TempDir() + name + ".png";
    view.window->WriteContentsToFile(file);
    return file;
  }
  static std::vector<std::array<unsigned char, 4>> pixels(View& view) {
    Ogre::RenderWindow* w = view.window->GetOgreRenderWindowPointer();
    std::vector<std::array<unsigned char, 4>> read(static_cast<size_t>(w->getWidth()) * w->getHeight());
    Ogre::PixelBox box(w->getWidth(), w->getHeight(), 1, Ogre::PF_A8B8G8R8, read.data());
    w->copyContentsToMemory(Ogre::Box(0, 0, w->getWidth(), w->getHeight()), box, Ogre::RenderTarget::FB_AUTO);
    return read;
  }
  static bool isBackground(const std::array<unsigned char, 4>& p) {
    return std::abs(p[0] - 0x20) <= 2 && std::abs(p[1] - 0x30) <= 2 && std::abs(p[2] - 0x60) <= 2;
  }
  static Hydrax::Noise::FFT* ocean(const Ogre::Vector2& wind) {
    Hydrax::Noise::FFT::Options options;
    options.WindDirection = wind;
    auto* noise = new Hydrax::Noise::FFT(options);
    noise->setSeed(9);
    return noise;
  }
};

TEST_F(WaterSimpleGridFramesTest, WavesMoveInASecond) {
  onVm([&] {
    withWater(ocean(Ogre::Vector2(4, 5)), [&](Hydrax::Hydrax& water, View& view) {
      root().Update();
      root().Update();
      shoot(view, "simple_grid_waves");
      const auto first = pixels(view);
      water.update(1);
      root().Update();
      shoot(view, "simple_grid_waves_later");
      const auto later = pixels(view);
      size_t waterPixels = 0, changed = 0;
      for (size_t k = 0; k < first.size(); k++) {
        if (isBackground(first[k])) continue;
        waterPixels++;
        changed += first[k] != later[k];
      }
      EXPECT_GT(waterPixels, first.size() / 3);
      EXPECT_GE(changed * 20, waterPixels) << changed << " of " << waterPixels;
    });
  });
}

TEST_F(WaterSimpleGridFramesTest, ACalmWindDrawsAFlatPlane) {
  onVm([&] {
    std::string calm, flat;
    withWater(ocean(Ogre::Vector2(0, 0)), [&](Hydrax::Hydrax& water, View& view) {
      water.update(0.5f);
      root().Update();
      root().Update();
      calm = shoot(view, "simple_grid_calm");
    });
    withWater(new TestNoise(0), [&](Hydrax::Hydrax&, View& view) {
      root().Update();
      root().Update();
      flat = shoot(view, "simple_grid_flat");
    });
    FrameTolerance tolerance;
    tolerance.fuzzPercent = 3;
    tolerance.sharePercent = 0.5;
    EXPECT_TRUE(framesMatch(calm, flat, tolerance));
  });
}

}  // namespace
