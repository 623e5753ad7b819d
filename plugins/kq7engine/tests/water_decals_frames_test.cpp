// The frames of a decal on calm water seen from 20 above, looking straight down: an opaque red
// square covers the rectangle its corners project to, at half transparency it is half-way between
// red and the water, and out of view it costs the water material no pass.
#include <OgreHardwarePixelBuffer.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>

#include <cmath>
#include <vector>

#include "water_fixture.h"

namespace {

using Hydrax::Decal;
using Hydrax::MaterialManager;
using namespace water_test;

// Each test passes its checks to withWater as a body. An ASSERT that fails there returns from the
// body alone, so the texture, scene and window are still removed.
class WaterDecalsFramesTest : public WaterTest {
 protected:
  static constexpr int kWidth = 320, kHeight = 240;

  struct Rect {
    int x0, y0, x1, y1;
  };

  void withWater(const std::function<void(Hydrax::Hydrax&, View&)>& body) {
    KQ7::SScene* scene = root().CreateScene("decal_frames");
    View view = makeView(scene, "eye", 20, kWidth, kHeight);
    view.viewport->SetBackgroundColour(vmColour(0x20, 0x30, 0x60));
    // With 90 degrees of height, a camera 20 above the water sees 20 units either way along z: 240
    // rows over 40 units, or 6 pixels per unit.
    view.camera->SetFOVy(Ogre::Degree(90).valueRadians());
    view.camera->SetNearClipDistance(1);
    view.camera->SetFarClipDistance(2000);
    // Looking down this way puts negative z at the top of the frame, so a decal at z -10 lies in
    // the upper half.
    view.camera->Pitch(Ogre::Degree(-90).valueRadians(), KQ7::SNode::LOCAL_TS);
    redTexture();
    {
      // The water lives in a block of its own because it must be gone before its scene and window
      // are deleted.
      Hydrax::Hydrax water(scene->GetOgreScenePointer(), view.ogre());
      Hydrax::Module::ProjectedGrid::Options options = gridOptions(64);
      options.Strength = 0.05f;
      // The default TestNoise is 0 everywhere, which keeps the surface at y = 0, the height
      // projected() assumes.
      water.setModule(new Hydrax::Module::ProjectedGrid(&water, new TestNoise, waterPlane(),
                                                        MaterialManager::NM_VERTEX, options));
      water.create();
      body(water, view);
    }
    // The texture manager refuses a second texture of the same name, so the next test could not
    // create its own without this.
    Ogre::TextureManager::getSingleton().remove("w11_red", "General");
    root().DeleteScene(scene);
    root().DeleteRenderWindow(view.window);
  }
  // An opaque red 8 x 8 texture.
  static void redTexture() {
    Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().createManual(
        "w11_red", "General", Ogre::TEX_TYPE_2D, 8, 8, 0, Ogre::PF_BYTE_RGBA);
    // The vector starts as zeros, so only red and alpha need writing.
    std::vector<Ogre::uint8> pixels(8 * 8 * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
      pixels[i] = 255;
      pixels[i + 3] = 255;
    }
    texture->getBuffer()->blitFromMemory(Ogre::PixelBox(8, 8, 1, Ogre::PF_BYTE_RGBA, pixels.data()));
  }
  // The pixel rectangle that the water points (x0, z0) and (x1, z1) project to.
  static Rect projected(Ogre::Camera* camera, float x0, float z0, float x1, float z1) {
    // The minimum starts at the far edge and the maximum at 0, so the first corner inside the
    // window replaces all four values.
    Rect r{kWidth, kHeight, 0, 0};
    for (float x : {x0, x1}) {
      for (float z : {z0, z1}) {
        // OGRE's product of a 4 x 4 matrix and a Vector3 divides by w, so this is already in the
        // range -1 to 1 for points in view.
        const Ogre::Vector3 ndc = camera->getProjectionMatrix() * (camera->getViewMatrix() * Ogre::Vector3(x, 0, z));
        const int px = static_cast<int>(std::lround((ndc.x + 1) / 2 * kWidth));
        // Rows count downwards while y points up, hence the flip: z -12 gives y 0.6 and row 48, z
        // -8 gives 0.4 and row 72.
        const int py = static_cast<int>(std::lround((1 - ndc.y) / 2 * kHeight));
        r = Rect{std::min(r.x0, px), std::min(r.y0, py), std::max(r.x1, px), std::max(r.y1, py)};
      }
    }
    return r;
  }
  static bool isRed(const std::array<unsigned char, 4>& p) { return p[0] >= 250 && p[1] <= 5 && p[2] <= 5; }
  static Ogre::Camera* ogreCamera(View& view) { return view.ogre()->getCamera(); }
};

TEST_F(WaterDecalsFramesTest, AnOpaqueDecalCoversTheRectangleItsCornersProjectTo) {
  onVm([&] {
    withWater([&](Hydrax::Hydrax& water, View& view) {
      Decal* decal = water.getDecalsManager()->add("w11_red");
      decal->setPosition(Ogre::Vector2(0, -10));
      decal->setSize(Ogre::Vector2(4, 4));
      root().Update();
      root().Update();
      EXPECT_TRUE(frameMatches(view.window, "w11_decal"));
      const Rect r = projected(ogreCamera(view), -2, -12, 2, -8);
      // A tiny rectangle would leave no inside pixels to test, and the count below could be 0
      // without a decal.
      ASSERT_GT(r.x1 - r.x0, 10);
      ASSERT_GT(r.y1 - r.y0, 10);
      int wrong = 0;
      for (int y = r.y0 - 6; y <= r.y1 + 6; y++) {
        for (int x = r.x0 - 6; x <= r.x1 + 6; x++) {
          // Two pixels either side of an edge are left unjudged for rasterisation: with edges at
          // rows 48 and 72, rows 50 to 70 must be red and rows before 46 or after 74 must not.
          const bool inside = x >= r.x0 + 2 && x <= r.x1 - 2 && y >= r.y0 + 2 && y <= r.y1 - 2;
          const bool outside = x < r.x0 - 2 || x > r.x1 + 2 || y < r.y0 - 2 || y > r.y1 + 2;
          const bool red = isRed(pixelAt(view.window, x, y));
          if ((inside && !red) || (outside && red)) wrong++;
        }
      }
      EXPECT_EQ(wrong, 0) << r.x0 << "," << r.y0 << " to " << r.x1 << "," << r.y1;
    });
  });
}

TEST_F(WaterDecalsFramesTest, HalfTransparentTheDecalIsHalfWayBetweenRedAndTheWater) {
  onVm([&] {
    withWater([&](Hydrax::Hydrax& water, View& view) {
      root().Update();
      root().Update();
      const Rect r = projected(ogreCamera(view), -2, -12, 2, -8);
      // Taken before the decal exists, from the same pixels as the later mean; the inset of 3
      // keeps the decal's edges out.
      const Ogre::Vector3 plain = mean(view.window, r.x0 + 3, r.y0 + 3, r.x1 - 3, r.y1 - 3);
      Decal* decal = water.getDecalsManager()->add("w11_red");
      decal->setPosition(Ogre::Vector2(0, -10));
      decal->setSize(Ogre::Vector2(4, 4));
      decal->setTransparency(0.5f);
      root().Update();
      EXPECT_TRUE(frameMatches(view.window, "w11_decal_half"));
      const Ogre::Vector3 half = mean(view.window, r.x0 + 3, r.y0 + 3, r.x1 - 3, r.y1 - 3);
      // Blending by source alpha at 0.5 gives half of each colour: water of (0.2, 0.3, 0.5) would
      // become (0.6, 0.15, 0.25).
      const Ogre::Vector3 expected = (plain + Ogre::Vector3(1, 0, 0)) / 2;
      EXPECT_NEAR(half.x, expected.x, 0.02f) << plain << " " << half;
      EXPECT_NEAR(half.y, expected.y, 0.02f) << plain << " " << half;
      EXPECT_NEAR(half.z, expected.z, 0.02f) << plain << " " << half;
    });
  });
}

TEST_F(WaterDecalsFramesTest, ADecalOutOfViewLeavesTheWaterMaterialWithoutItsPass) {
  onVm([&] {
    withWater([&](Hydrax::Hydrax& water, View& view) {
      Decal* decal = water.getDecalsManager()->add("w11_red");
      // The decal spans z -42 to -38, well past the -20 where the view of the water ends.
      decal->setPosition(Ogre::Vector2(0, -40));
      decal->setSize(Ogre::Vector2(4, 4));
      Ogre::Technique* technique = water.getMaterialManager()->getMaterial(MaterialManager::MAT_WATER)->getTechnique(0);
      // Adding the decal gives it a pass at once, behind the water's own; the frames below take it
      // away again.
      EXPECT_EQ(technique->getNumPasses(), 2);
      root().Update();
      root().Update();
      EXPECT_EQ(decal->getRegisteredPass(), nullptr);
      EXPECT_EQ(technique->getNumPasses(), 1);
      EXPECT_TRUE(frameMatches(view.window, "w11_out_of_view"));
      // Brought into view it is drawn again.
      decal->setPosition(Ogre::Vector2(0, -10));
      // The decals' update can skip a camera that stands still, so a rise of half a unit makes it
      // look again.
      view.camera->SetPosition(Ogre::Vector3(0, 20.5f, 0));
      root().Update();
      root().Update();
      EXPECT_EQ(technique->getNumPasses(), 2);
      // From 20.5 up the decal covers about rows 50 to 73, so row 60 in the middle column is
      // inside it.
      EXPECT_TRUE(isRed(pixelAt(view.window, kWidth / 2, kHeight / 4)));
    });
  });
}

}  // namespace
