// What the stereo modes show in a 320 x 240 window, against the two eyes rendered without stereo
// with the camera placed by hand: the anaglyphs' channels, the interlaces' parity rules, the halves
// of side by side and up-down, the mono frame, and everything given back when stereo goes off.
#include "stereo_fixture.h"

namespace {

using Mode = KQ7::StereoManager::StereoMode;

class StereoRenderTest : public StereoTest {};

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
    const int W = 320, H = 240;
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
         [&](const Frame& o, int x, int y) {
           const Frame& e = x < W / 2 ? L : R;
           const int ex = (x % (W / 2)) * 2;
           return close(o.at(x, y), e.at(ex, y), 7) || close(o.at(x, y), e.at(ex + 1, y), 7);
         }},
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

}  // namespace
