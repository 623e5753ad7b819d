// What the stereo modes show in a 320 x 240 window, against the two eyes rendered without stereo
// with the camera placed by hand: the anaglyphs' channels, the interlaces' parity rules, the halves
// of side by side and up-down, the mono frame, and everything given back when stereo goes off.
#include <algorithm>
#include <cmath>

#include "stereo_fixture.h"
#include "widget_fixture.h"

namespace {

using Mode = KQ7::StereoManager::StereoMode;

class StereoRenderTest : public StereoTest {
 protected:
  // Each half of the window shows one eye squeezed to half width, taking one of each two columns.
  static bool squeezedHalves(const Frame& out, const Frame& L, const Frame& R, int x, int y) {
    const int half = out.width / 2;
    const Frame& e = x < half ? L : R;
    const int ex = (x % half) * 2;
    return close(out.at(x, y), e.at(ex, y), 7) || close(out.at(x, y), e.at(ex + 1, y), 7);
  }
};

TEST_F(StereoRenderTest, EachCompositingModeCombinesTheTwoEyes) {
  onVm([&] {
    stage();
    const Frame mono = shot("mono");
    const Frame L = eye(-0.03f, "left"), R = eye(0.03f, "right");
    ASSERT_GT(changed(L, R), 100u) << "the eyes see the same";
    struct Case {
      Mode mode;
      const char* name;
      double share;  // percent of pixels that may differ
      std::function<bool(const Frame&, int, int)> matches;
    };
    const int H = 240;
    const Case cases[] = {
        {Mode::ANAGLYPH_RC, "anaglyph_rc", 0.1,
         [&](const Frame& o, int x, int y) { return close(o.at(x, y), L.at(x, y), 1) && close(o.at(x, y), R.at(x, y), 6); }},
        {Mode::ANAGLYPH_YB, "anaglyph_yb", 0.1,
         [&](const Frame& o, int x, int y) { return close(o.at(x, y), L.at(x, y), 3) && close(o.at(x, y), R.at(x, y), 4); }},
        {Mode::INTERLACED_V, "interlaced_v", 0.1,
         [&](const Frame& o, int x, int y) { return close(o.at(x, y), (x % 2 ? R : L).at(x, y), 7); }},
        {Mode::INTERLACED_H, "interlaced_h", 0.1,
         [&](const Frame& o, int x, int y) { return close(o.at(x, y), (y % 2 ? R : L).at(x, y), 7); }},
        {Mode::INTERLACED_CB, "interlaced_cb", 0.1,
         [&](const Frame& o, int x, int y) { return close(o.at(x, y), ((x + y) % 2 ? R : L).at(x, y), 7); }},
        // A squeezed half takes one of each two eye columns (rows); point sampling may take either.
        {Mode::SIDE_BY_SIDE, "side_by_side", 2.0,
         [&](const Frame& o, int x, int y) { return squeezedHalves(o, L, R, x, y); }},
        {Mode::UP_DOWN, "up_down", 2.0,
         [&](const Frame& o, int x, int y) {
           const Frame& e = y < H / 2 ? L : R;
           const int ey = (y % (H / 2)) * 2;
           return close(o.at(x, y), e.at(x, ey), 7) || close(o.at(x, y), e.at(x, ey + 1), 7);
         }},
        {Mode::MONO, "mono_mode", 0.0,
         [&](const Frame& o, int x, int y) { return close(o.at(x, y), mono.at(x, y), 7, 0); }},
    };
    for (const Case& c : cases) {
      window->SetStereoMode(c.mode);
      const Frame out = shot(c.name);
      EXPECT_LE(differing(out, [&](int x, int y) { return c.matches(out, x, y); }), c.share) << c.name;
      window->SetStereoMode(Mode::NONE);
    }
    EXPECT_EQ(changed(shot("mono_again"), mono), 0u);
  });
}

TEST_F(StereoRenderTest, SwitchingOffGivesTheCameraBackBitForBit) {
  onVm([&] {
    stage();
    Ogre::Camera* c = ogreCamera();
    cameraNode()->setPosition(0.25f, -0.5f, 0.75f);
    c->setFrustumOffset(Ogre::Vector2(0.01f, -0.02f));
    const Frame mono = shot("restore_mono");
    const Ogre::Vector3 position = cameraNode()->getPosition();
    const Ogre::Vector2 offset = c->getFrustumOffset();
    const Ogre::Real aspect = c->getAspectRatio();
    const Ogre::Radian fov = c->getFOVy();
    const bool custom = c->isCustomProjectionMatrixEnabled();
    window->SetStereoMode(Mode::SIDE_BY_SIDE);
    shot("restore_stereo");
    window->SetStereoMode(Mode::NONE);
    EXPECT_EQ(cameraNode()->getPosition(), position);
    EXPECT_EQ(c->getFrustumOffset(), offset);
    EXPECT_EQ(c->getAspectRatio(), aspect);
    EXPECT_EQ(c->getFOVy(), fov);
    EXPECT_EQ(c->isCustomProjectionMatrixEnabled(), custom);
    EXPECT_EQ(viewport->GetOgreViewPortPointer()->getCamera(), c);
    EXPECT_EQ(changed(shot("restore_back"), mono), 0u);
  });
}

TEST_F(StereoRenderTest, DistortionMeshesShowTheirEyesThroughTheirUvParameters) {
  onVm([&] {
    stage();
    const Frame L = eye(-0.03f, "oculus_left"), R = eye(0.03f, "oculus_right");
    // One quad per half of the window, its texture coordinates over the whole eye image.
    auto half = [](float left) {
      return std::vector<Ogre::Vector3>{{left, 1, 0}, {left + 1, 1, 0}, {left + 1, -1, 0}, {left, -1, 0}};
    };
    const std::vector<std::vector<Ogre::Vector2>> uvs = {{{0, 0}}, {{1, 0}}, {{1, 1}}, {{0, 1}}};
    const std::vector<int> indices = {0, 1, 2, 0, 2, 3};
    window->SetStereoMeshLeft(half(-1), uvs, {}, {}, indices);
    window->SetStereoMeshRight(half(0), uvs, {}, {}, indices);
    window->SetStereoMeshRttSize(KQ7::SPoint<int>(320, 240), KQ7::SPoint<int>(320, 240));
    window->SetStereoMode(Mode::OCULUS);
    const Frame out = shot("oculus");
    EXPECT_LE(differing(out, [&](int x, int y) { return squeezedHalves(out, L, R, x, y); }), 2.0);
    // A UV scale of (0.5, 1): each half shows the left half of its eye, one texel a pixel.
    window->SetStereoMeshUVConfig(Ogre::Vector2(0.5f, 1), Ogre::Vector2::ZERO, Ogre::Vector2(0.5f, 1),
                                  Ogre::Vector2::ZERO);
    const Frame scaled = shot("oculus_scaled");
    EXPECT_LE(differing(scaled, [&](int x, int y) { return close(scaled.at(x, y), (x < 160 ? L : R).at(x % 160, y), 7); }),
              2.0);
    window->SetStereoMode(Mode::NONE);
  });
}

// CARDBOARD's eyes are half as wide as the viewport: each half of the window is its eye as drawn
// into a half-width viewport, texel for pixel.
TEST_F(StereoRenderTest, CardboardShowsEachHalfWidthEyeInItsHalf) {
  onVm([&] {
    stage();
    Ogre::Viewport* v = viewport->GetOgreViewPortPointer();
    v->setDimensions(0, 0, 0.5f, 1);
    const Frame L = eye(-0.03f, "cardboard_left"), R = eye(0.03f, "cardboard_right");
    v->setDimensions(0, 0, 1, 1);
    window->SetStereoMode(Mode::CARDBOARD);
    const Frame out = shot("cardboard");
    EXPECT_LE(differing(out, [&](int x, int y) { return close(out.at(x, y), (x < 160 ? L : R).at(x % 160, y), 7); }),
              0.1);
    window->SetStereoMode(Mode::NONE);
  });
}

// With the view rotated, the node that carries the distortion meshes is rolled a quarter turn
// clockwise: the left eye's half-window quad lies over the top half, the right one's over the
// bottom half, each eye image turned with it.
TEST_F(StereoRenderTest, TheRotatedViewTurnsTheDistortionMeshesAQuarterTurn) {
  onVm([&] {
    stage();
    const Frame L = eye(-0.03f, "rotated_left"), R = eye(0.03f, "rotated_right");
    auto half = [](float left) {
      return std::vector<Ogre::Vector3>{{left, 1, 0}, {left + 1, 1, 0}, {left + 1, -1, 0}, {left, -1, 0}};
    };
    const std::vector<std::vector<Ogre::Vector2>> uvs = {{{0, 0}}, {{1, 0}}, {{1, 1}}, {{0, 1}}};
    const std::vector<int> indices = {0, 1, 2, 0, 2, 3};
    window->SetStereoMeshLeft(half(-1), uvs, {}, {}, indices);
    window->SetStereoMeshRight(half(0), uvs, {}, {}, indices);
    window->SetStereoMeshRttSize(KQ7::SPoint<int>(320, 240), KQ7::SPoint<int>(320, 240));
    window->SetStereoRotateView(true);
    window->SetStereoMode(Mode::OCULUS);
    const Frame out = shot("rotated");
    // A window point (X, Y) in [-1, 1] (Y up) shows the mesh point (-Y, X); in a half quad whose
    // left edge is at x0 that is the texel (x - x0, (1 - y) / 2) of its eye.
    auto matches = [&](int px, int py) {
      const float X = (px + 0.5f) / 160.0f - 1.0f, Y = 1.0f - (py + 0.5f) / 120.0f;
      const float x = -Y, y = X;
      const bool left = x < 0;
      const Frame& e = left ? L : R;
      const float u = x - (left ? -1.0f : 0.0f), v = (1.0f - y) / 2.0f;
      const int ex = static_cast<int>(u * 320), ey = static_cast<int>(v * 240);
      for (int dy = -1; dy <= 1; dy++) {
        for (int dx = -2; dx <= 2; dx++) {
          const int sx = std::min(std::max(ex + dx, 0), 319), sy = std::min(std::max(ey + dy, 0), 239);
          if (close(out.at(px, py), e.at(sx, sy), 7)) return true;
        }
      }
      return false;
    };
    EXPECT_LE(differing(out, matches), 2.0);
    window->SetStereoMode(Mode::NONE);
    window->SetStereoRotateView(false);
  });
}

TEST_F(StereoRenderTest, TwoViewportsEachShowTheirOwnEyes) {
  onVm([&] {
    stage();
    KQ7::SCamera* other = scene->CreateCamera("otherEye");
    other->GetOgreCameraPointer()->getParentSceneNode()->yaw(Ogre::Degree(20));
    KQ7::SViewPort* second = window->CreateViewport(other, 1, 0.5f, 0, 0.5f, 1);
    second->GetOgreViewPortPointer()->setBackgroundColour(Ogre::ColourValue(0.5f, 0.1f, 0.1f));
    viewport->GetOgreViewPortPointer()->setDimensions(0, 0, 0.5f, 1);
    window->WindowMovedOrResized();
    const Frame mono = shot("two_mono");
    window->SetStereoMode(Mode::MONO);
    EXPECT_EQ(changed(shot("two_stereo_mono"), mono), 0u);
    window->SetStereoMode(Mode::NONE);
    EXPECT_EQ(changed(shot("two_back"), mono), 0u);
  });
}

TEST_F(StereoRenderTest, AViewportsCompositorRunsOnBothEyesAndSwitchesThroughTheManager) {
  onVm([&] {
    stage();
    window->SetStereoMode(Mode::SIDE_BY_SIDE);
    const Frame plain = shot("compositor_plain");
    window->SetStereoMode(Mode::NONE);
    Ogre::CompositorManager& compositors = Ogre::CompositorManager::getSingleton();
    Ogre::Viewport* main = viewport->GetOgreViewPortPointer();
    compositors.addCompositor(main, "FlipVertically");
    compositors.setCompositorEnabled(main, "FlipVertically", true);
    window->SetStereoMode(Mode::SIDE_BY_SIDE);
    // Both eyes drawn upside down, each in its half.
    const Frame flipped = shot("compositor_flipped");
    EXPECT_LE(differing(flipped, [&](int x, int y) { return close(flipped.at(x, y), plain.at(x, 239 - y), 7); }), 0.5);
    // Switched off through the viewport: both eyes as before, the viewport's own one untouched.
    EXPECT_TRUE(viewport->UpdateStereoCompositorState("FlipVertically", false));
    EXPECT_EQ(changed(shot("compositor_off"), plain), 0u);
    EXPECT_FALSE(compositors.getCompositorChain(main)->getCompositor("FlipVertically")->getEnabled());
    window->SetStereoMode(Mode::NONE);
    // Behind the viewport's fourteen ambient-occlusion compositors and its HDR compositor.
    EXPECT_EQ(compositors.getCompositorChain(main)->getNumCompositors(), 16u);
    compositors.removeCompositor(main, "FlipVertically");
  });
}

// The first column from the left, between `from` and `to`, of row y whose red is above 200 and
// green below 50; -1 without any.
int firstRed(const Frame& f, int y, int from, int to) {
  for (int x = from; x < to; x++) {
    if (f.at(x, y)[0] > 200 && f.at(x, y)[1] < 50) return x;
  }
  return -1;
}

TEST_F(StereoRenderTest, AnOverlayWidgetIsMovedPerEyeByItsOffset) {
  onVm([&] {
    stage(320, 240, false);
    auto* widget = static_cast<KQ7::SBitmapWidget*>(KQ7::SWidgetManager::getSingleton().CreateWidget(
        scene, "marker", 140, 100, 40, 40, viewport, 0, "BitmapWidget"));
    TestBitmap red(40, 40, Ogre::ColourValue::Red, Ogre::ColourValue::Red);
    widget->UpdateRawData(red.get());
    const int mono = firstRed(shot("widget_mono"), 120, 0, 320);
    ASSERT_GE(mono, 0);
    window->SetStereoMode(Mode::SIDE_BY_SIDE);
    const Frame out = shot("widget_side_by_side");
    // The offset of an eye, a share of its width: -2 tan(FOVy / 2) (W / H) e f.
    const double share = -2 * std::tan(ogreCamera()->getFOVy().valueRadians() / 2) * (320.0 / 240.0) *
                         ogreCamera()->getFocalLength();
    const double left = (mono + share * -0.03 * 320) / 2, right = 160 + (mono + share * 0.03 * 320) / 2;
    EXPECT_NEAR(firstRed(out, 120, 0, 160), left, 1.0);
    EXPECT_NEAR(firstRed(out, 120, 160, 320), right, 1.0);
    window->SetStereoMode(Mode::NONE);
    KQ7::SWidgetManager::getSingleton().DeleteWidget(widget);
  });
}

// The mean column of the pixels of row y whose red is above 200 (the bars are red); -1 without any.
double barColumn(const Frame& f, int y, int from, int to) {
  double sum = 0;
  int n = 0;
  for (int x = from; x < to; x++) {
    if (f.at(x, y)[0] > 200) {
      sum += x;
      n++;
    }
  }
  return n ? sum / n : -1;
}

TEST_F(StereoRenderTest, ABarAtTheFocalLengthHasNoDisparityAndAFartherOneThePinholeShift) {
  onVm([&] {
    stage(320, 240, false);
    ogreCamera()->setFocalLength(5);
    Ogre::SceneManager* manager = scene->GetOgreScenePointer();
    Ogre::MaterialPtr red = Ogre::MaterialManager::getSingleton().create("barRed", Ogre::RGN_DEFAULT);
    red->getTechnique(0)->getPass(0)->setLightingEnabled(false);
    red->getTechnique(0)->getPass(0)->setDiffuse(Ogre::ColourValue::Red);
    red->getTechnique(0)->getPass(0)->setSelfIllumination(Ogre::ColourValue::Red);
    auto bar = [&](const std::string& name, float z, float y) {
      Ogre::Entity* entity = manager->createEntity(name, Ogre::SceneManager::PT_CUBE);
      entity->setMaterial(red);
      Ogre::SceneNode* node = manager->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, y, z));
      node->setScale(Ogre::Vector3(0.0005f * -z, 0.004f * -z, 0.0001f));
      node->attachObject(entity);
    };
    bar("focal", -5, 0.6f * 5 * 0.2f);
    bar("far", -20, -0.6f * 20 * 0.2f);
    window->SetStereoMode(Mode::ANAGLYPH_RC);
    frame();
    const auto* record = window->GetStereoManager().GetViewportData(viewport->GetOgreViewPortPointer());
    const Frame L = eyePixels(record->leftTexture), R = eyePixels(record->rightTexture);
    window->WriteContentsToFile(::testing::TempDir() + "stereo_bars.png");
    const int focalRow = 120 - 30, farRow = 120 + 30;
    const double lf = barColumn(L, focalRow, 0, 320), rf = barColumn(R, focalRow, 0, 320);
    const double ln = barColumn(L, farRow, 0, 320), rn = barColumn(R, farRow, 0, 320);
    ASSERT_GE(lf, 0);
    ASSERT_GE(ln, 0);
    EXPECT_NEAR(lf, rf, 1.0);
    // Pinhole: the eyes 0.06 apart converge at 5; a point at 20 lies 0.06 (1 - 5 / 20) farther
    // right for the right eye at the focal plane, whose width is 2 x 5 tan(FOVx / 2).
    const double tanX = std::tan(ogreCamera()->getFOVy().valueRadians() / 2) * 320.0 / 240.0;
    const double shift = 0.06 * (1 - 5.0 / 20.0) / (2 * 5 * tanX) * 320;
    EXPECT_NEAR(rn - ln, shift, 1.0) << ln << " " << rn;
    window->SetStereoMode(Mode::NONE);
  });
}

}  // namespace
