// The HDR effect drawn: a uniform grey scene measured, adapted frame by frame at a fixed frame time
// and tone-mapped as the media's formulas say (with the default amounts and with another gamma),
// and a white square's bloom equal to its bright pass convolved with the kernel across and down.
#include <OgreCompositorInstance.h>
#include <OgreControllerManager.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreTechnique.h>

#include <cmath>

#include "KQ7HdrHandler.h"
#include "KQ7HdrLogic.h"
#include "stereo_fixture.h"

namespace {

using H = KQ7::SHdrHandler;
const std::string GROUP = "KQ7/Internal";
const std::string TEXTURE = "KQ7/Internal/Hdr/Input/Texture/";

// Red, green and blue of each texel of a floating-point texture, rows top first.
struct FloatImage {
  int width = 0, height = 0;
  std::vector<float> rgb;
  float at(int x, int y, int c) const { return rgb[(static_cast<size_t>(y) * width + x) * 3 + c]; }
};

class HdrRenderTest : public StereoTest {
 protected:
  void TearDown() override {
    if (Ogre::ControllerManager::getSingletonPtr()) Ogre::ControllerManager::getSingleton().setFrameDelay(0);
    H::mGamma = 1.0f;
    StereoTest::TearDown();
  }
  // A scene of nothing but the background colour, HDR on, OGRE's frame time fixed at `dt`.
  void grey(float g, float dt) {
    stage(64, 48, false);
    viewport->GetOgreViewPortPointer()->setBackgroundColour(Ogre::ColourValue(g, g, g));
    Ogre::ControllerManager::getSingleton().setFrameDelay(dt);
    viewport->SetHDREnable(true);
  }
  FloatImage texture(const std::string& name) {
    Ogre::TexturePtr t = hdr()->getTextureInstance(TEXTURE + name, 0);
    FloatImage image;
    image.width = static_cast<int>(t->getWidth());
    image.height = static_cast<int>(t->getHeight());
    image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
    t->getBuffer()->blitToMemory(Ogre::PixelBox(t->getWidth(), t->getHeight(), 1, Ogre::PF_FLOAT32_RGB, image.rgb.data()));
    return image;
  }
  float single(const std::string& name) { return texture(name).at(0, 0, 0); }
  Ogre::CompositorInstance* hdr() const { return viewport->GetHDRhandler()->GetInstance(); }
  void oneFrame() { root().Update(); }
  // What the tone mapping of the media gives for a uniform grey g, adapted to its own luminance.
  static double toneMapped(double g, double gamma) {
    const double key = 1.03 - 2.0 / (2.0 + std::log10(g + 1.0));
    double t = g * key / (g + 0.001);
    t = t / (1.0 + t);
    const double bright = std::max(g * key / (g + 0.001) - 1.0, 0.0);
    const double bloom = bright * 1.0638 * 1.0638;
    return std::pow((1 - 0.3) * g + 0.3 * t + 0.2 * bloom, 1.0 / gamma);
  }
};

TEST_F(HdrRenderTest, AGreySceneIsMeasuredAdaptedAndToneMapped) {
  onVm([&] {
    const float g = 0.5f, dt = 0.15f;
    grey(g, dt);
    oneFrame();
    EXPECT_NEAR(single("lum0"), g, 0.01 * g);
    // Each frame takes away the same share of the distance to the measured luminance.
    float distance = std::fabs(g - single("adaptedLum"));
    const double factor = std::exp(-dt / 0.5);
    for (int i = 0; i < 20; i++) {
      oneFrame();
      const float next = std::fabs(g - single("adaptedLum"));
      if (distance > 1e-3f) EXPECT_NEAR(next / distance, factor, 0.01 * factor) << "frame " << i;
      distance = next;
    }
    EXPECT_NEAR(single("adaptedLum"), g, 0.01 * g);
    for (int i = 0; i < 20; i++) oneFrame();
    const Frame plain = shot("hdr_grey");
    const double expected = toneMapped(g, 1.0) * 255;
    EXPECT_NEAR(plain.at(32, 24)[0], expected, 2.0);
    EXPECT_NEAR(plain.at(5, 40)[1], expected, 2.0);
    viewport->SetHDRGamma(2.2f);
    const Frame gamma = shot("hdr_grey_gamma");
    EXPECT_NEAR(gamma.at(32, 24)[0], toneMapped(g, 2.2) * 255, 2.0);
  });
}

TEST_F(HdrRenderTest, TheBloomIsTheBrightPassBlurredAcrossAndDown) {
  onVm([&] {
    grey(0.0f, 0.1f);
    Ogre::SceneManager* manager = scene->GetOgreScenePointer();
    Ogre::MaterialPtr white = Ogre::MaterialManager::getSingleton()
                                  .getByName("KQ7/Internal/DefaultColor", GROUP)
                                  ->clone("HdrRenderTest/white", true, GROUP);
    white->getTechnique(0)->getPass(0)->setAmbient(1, 1, 1);
    Ogre::Entity* square = manager->createEntity("square", Ogre::SceneManager::PT_PLANE);
    square->setMaterial(white);
    Ogre::SceneNode* node = manager->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 0, -10));
    node->setScale(Ogre::Vector3(0.01f));
    node->attachObject(square);
    for (int i = 0; i < 5; i++) oneFrame();
    shot("hdr_square");
    const FloatImage bright = texture("brightpass"), bloom = texture("bloom0");
    ASSERT_EQ(bright.width, 128);
    KQ7::SHdrListener* l = static_cast<KQ7::SHdrListener*>(H::GetLogic()->GetListener(hdr()));
    const float* w = l->GetSampleWeights();
    // The kernel in texels: sample i sits i (or i - 7 to the other side) texels from the centre.
    auto offset = [](int i) { return i == 0 ? 0 : (i <= 7 ? i : -(i - 7)); };
    auto clampTo = [](int v, int n) { return std::min(std::max(v, 0), n - 1); };
    std::vector<float> across(static_cast<size_t>(128) * 128 * 3);
    for (int y = 0; y < 128; y++) {
      for (int x = 0; x < 128; x++) {
        for (int c = 0; c < 3; c++) {
          float sum = 0;
          for (int i = 0; i < 15; i++) sum += w[i * 4 + c] * bright.at(clampTo(x + offset(i), 128), y, c);
          across[(static_cast<size_t>(y) * 128 + x) * 3 + c] = sum;
        }
      }
    }
    float peak = 0, worst = 0;
    for (int y = 0; y < 128; y++) {
      for (int x = 0; x < 128; x++) {
        float sum = 0;
        for (int i = 0; i < 15; i++) sum += w[i * 4] * across[(static_cast<size_t>(clampTo(y + offset(i), 128)) * 128 + x) * 3];
        peak = std::max(peak, sum);
        worst = std::max(worst, std::fabs(sum - bloom.at(x, y, 0)));
      }
    }
    EXPECT_GT(peak, 0.1f);
    EXPECT_LE(worst, 0.02f * peak);
  });
}

}  // namespace
