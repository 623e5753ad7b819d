// The widget base on the test type and the bitmap widget: the new widget's flags by kind, sizes,
// stereo halves, pointer state, background corners in a tiny viewport, the texture size rule and a
// real texture's size, opacity, the material widget's blending table and what it gives back, and
// the URL and power-of-two helpers.
#include <algorithm>
#include <array>
#include <functional>
#include <memory>

#include <OgrePanelOverlayElement.h>
#include <OgreRectangle2D.h>

#include "test_widget.h"
#include "widget_fixture.h"

namespace {

// The factory is set up inside the test bodies by withFactory, and not for all tests, because some
// construct their TestWidget directly and need none.
class WidgetBaseTest : public WidgetTest {
 protected:
  // The test type's factory lives while the engine does.
  void withFactory() {
    factory = std::make_unique<TestWidgetFactory>();
    widgets().AddWidgetFactory(factory.get());
  }
  void withoutFactory() {
    // The widget manager was given a plain pointer, so the factory is taken off its list before it
    // is destroyed. Widgets of the type should be deleted before this call.
    widgets().RemoveWidgetFactory(factory.get());
    factory.reset();
  }
  // Kind 0 is an overlay with z order 3, kind 1 a background rectangle and kind 2 a widget on a
  // material, the one that uses mat and unit. It takes a size but no position. The casts hold
  // because the type name selects the test factory.
  TestWidget* make(const std::string& name, int kind, KQ7::SMaterial* mat = nullptr, unsigned short unit = 0) {
    if (kind == 0) return static_cast<TestWidget*>(widgets().CreateWidget(scene, name, 10, 20, 30, 40, viewport, 3, "TestWidget"));
    if (kind == 1) return static_cast<TestWidget*>(widgets().CreateWidget(scene, name, 10, 20, 30, 40, viewport, "TestWidget"));
    return static_cast<TestWidget*>(widgets().CreateWidget(scene, name, 30, 40, mat, 0, 0, unit, "TestWidget"));
  }
  // The four corners of a background widget's rectangle in device units: left, top, right, bottom.
  static std::array<float, 4> corners(KQ7::SWidget* w) {
    Ogre::RenderOperation op;
    w->GetOgreRectangle()->getRenderOperation(op);
    const Ogre::HardwareVertexBufferSharedPtr positions = op.vertexData->vertexBufferBinding->getBuffer(0);
    float p[12];
    // Four vertices of three floats each, in the order left top, left bottom, right top, right
    // bottom. The first and the last are enough for the rectangle: elements 0 and 1, then 9 and
    // 10.
    positions->readData(0, sizeof p, p);
    return {p[0], p[1], p[9], p[10]};
  }

  std::unique_ptr<TestWidgetFactory> factory;
};

TEST_F(WidgetBaseTest, ANewWidgetsFlagsAndPlacementByKind) {
  onVm([&] {
    stage();
    withFactory();
    KQ7::SMaterial* mat = material("kinds");
    struct Expected {
      bool overlay, rect, ignore;
      float threshold;
      unsigned int zOrder;
      KQ7::SPoint<int> position;
    };
    // The index is the kind passed to make. The material widget has no place on the screen and
    // reports (0, 0), also after SetPosition further down.
    const Expected expected[] = {
        {true, false, true, 0.04f, 3, {10, 20}},
        {false, true, false, 0.0f, 0, {10, 20}},
        {false, false, false, 0.0f, 0, {0, 0}},
    };
    for (int kind = 0; kind < 3; kind++) {
      TestWidget* w = make("kind" + std::to_string(kind), kind, mat);
      const Expected& e = expected[kind];
      EXPECT_EQ(w->GetIsOverlayed(), e.overlay) << kind;
      EXPECT_EQ(w->GetIs2DRect(), e.rect) << kind;
      EXPECT_EQ(w->GetIgnoreTransparentPixels(), e.ignore) << kind;
      EXPECT_EQ(w->GetIgnoreTransparentPixelsTreshold(), e.threshold) << kind;
      EXPECT_EQ(w->GetZOrder(), e.zOrder) << kind;
      EXPECT_EQ(w->GetPosition(), e.position) << kind;
      EXPECT_TRUE(w->GetVisible() && w->GetMouseEnable() && w->GetKeyboardEnable()) << kind;
      EXPECT_FALSE(w->GetTransparency() || w->GetForeground() || w->GetTopOnFocus() || w->GetIsStereo()) << kind;
      EXPECT_EQ(w->GetOpacity(), 1.0f);
      EXPECT_EQ(w->GetTextureRatio(), 1.0f);
      EXPECT_EQ(w->GetType(), "TestWidget");
      // Every type but the bitmap widget has its texture from the start.
      ASSERT_TRUE(w->GetTexture()) << kind;
      EXPECT_EQ(w->GetTexture()->getWidth(), 30u) << kind;
      EXPECT_EQ(w->GetTexture()->getHeight(), 40u) << kind;
      // The same size asks nothing of the type; a new one does.
      w->SetSize(30, 40);
      EXPECT_EQ(w->sizeCalls, 0) << kind;
      w->SetSize(KQ7::SPoint<unsigned short>(31, 40));
      EXPECT_EQ(w->sizeCalls, 1) << kind;
      w->SetPosition(5, 6);
      EXPECT_EQ(w->GetPosition(), kind == 2 ? KQ7::SPoint<int>(0, 0) : KQ7::SPoint<int>(5, 6)) << kind;
      widgets().DeleteWidget(w);
    }
    EXPECT_TRUE(logged(">>>> Widget texture creation : 30x40"));
    withoutFactory();
  });
}

TEST_F(WidgetBaseTest, StereoHalvesPointerStateAndRealPixels) {
  onVm([&] {
    stage();
    withFactory();
    TestWidget* w = make("stereo", 0);
    auto* panel = static_cast<Ogre::PanelOverlayElement*>(w->GetOgrePanel());
    using UV = std::array<float, 4>;
    auto uv = [&] {
      UV r;
      panel->getUV(r[0], r[1], r[2], r[3]);
      return r;
    };
    struct Case {
      KQ7::SWidget::StereoMode mode;
      UV left, right;
    };
    // Each window is left, top, right, bottom in texture coordinates. In the bottom-top mode the
    // left eye's picture is the lower half, the reverse of top-bottom.
    const Case cases[] = {
        {KQ7::SWidget::STEREO_SIDE_BY_SIDE, {0, 0, 0.5f, 1}, {0.5f, 0, 1, 1}},
        {KQ7::SWidget::STEREO_TOP_BOTTOM, {0, 0, 1, 0.5f}, {0, 0.5f, 1, 1}},
        {KQ7::SWidget::STEREO_BOTTOM_TOP, {0, 0.5f, 1, 1}, {0, 0, 1, 0.5f}},
    };
    for (const Case& c : cases) {
      w->SetStereo(c.mode);
      EXPECT_EQ(uv(), c.left) << c.mode;
      EXPECT_TRUE(w->GetIsStereo());
      w->SetStereoEye(false);
      EXPECT_EQ(uv(), c.right) << c.mode;
      w->SetStereoEye(true);
      EXPECT_EQ(uv(), c.left) << c.mode;
    }
    w->SetStereo(KQ7::SWidget::STEREO_NONE);
    EXPECT_EQ(uv(), (UV{0, 0, 1, 1}));
    // Without stereo both eyes see the whole texture, so choosing the right one must not move the
    // window.
    w->SetStereoEye(false);
    EXPECT_EQ(uv(), (UV{0, 0, 1, 1}));
    w->SetStereo(KQ7::SWidget::STEREO_SIDE_BY_SIDE);
    w->SetStereoEye(false);
    // A mode outside the named ones still counts as stereo but moves nothing: the right half
    // chosen before stays, and so it does when the eye changes.
    w->SetStereo(static_cast<KQ7::SWidget::StereoMode>(5));
    EXPECT_TRUE(w->GetIsStereo());
    EXPECT_EQ(uv(), (UV{0.5f, 0, 1, 1}));
    w->SetStereoEye(true);
    EXPECT_EQ(uv(), (UV{0.5f, 0, 1, 1}));
    // The background rectangle shows the same windows through its corners' coordinates.
    TestWidget* rect = make("stereoRect", 1);
    // In this test the name hides the fixture's corners. It reads u and v for each vertex from the
    // third buffer, in the same vertex order as the positions, so 0, 0.5, 0, 1 is the left edge of
    // the lower half.
    auto corners = [&] {
      Ogre::RenderOperation op;
      rect->GetOgreRectangle()->getRenderOperation(op);
      std::array<float, 8> uvs;
      op.vertexData->vertexBufferBinding->getBuffer(2)->readData(0, sizeof uvs, uvs.data());
      return uvs;
    };
    rect->SetStereo(KQ7::SWidget::STEREO_BOTTOM_TOP);
    EXPECT_EQ(corners(), (std::array<float, 8>{0, 0.5f, 0, 1, 1, 0.5f, 1, 1}));
    rect->SetStereoEye(false);
    EXPECT_EQ(corners(), (std::array<float, 8>{0, 0, 0, 0.5f, 1, 0, 1, 0.5f}));
    rect->SetStereo(KQ7::SWidget::STEREO_NONE);
    EXPECT_EQ(corners(), (std::array<float, 8>{0, 0, 0, 1, 1, 0, 1, 1}));
    widgets().DeleteWidget(rect);

    w->SetInputOver(7, true);
    // The same pointer enters twice and leaves once, and that one call must clear it: pointers are
    // remembered by number, not counted. The mouse-over state lasts until the last of them has
    // left.
    w->SetInputOver(7, true);
    w->SetInputOver(3, true);
    EXPECT_TRUE(w->GetInputOver(7) && w->GetMouseOver());
    w->SetInputOver(7, false);
    EXPECT_FALSE(w->GetInputOver(7));
    EXPECT_TRUE(w->GetMouseOver());
    w->SetInputOver(3, false);
    EXPECT_FALSE(w->GetMouseOver());

    // Scale halves the drawn size about the centre; an offset of a tenth moves by a tenth.
    w->SetScale(0.5f, 0.5f);
    EXPECT_EQ(w->GetRealPixelSize(), (KQ7::SPoint<unsigned short>(15, 20)));
    // At half scale 15 of 30 and 20 of 40 pixels are free. Half of that goes on each side: 7.5,
    // cut to 7, and 10.
    EXPECT_EQ(w->GetRealPixelPosition(), (KQ7::SPoint<int>(10 + 7, 20 + 10)));
    w->SetScale(1, 1);
    w->SetLeftOffset(0.1f);
    // The offset is a share of the viewport's width, 0.1 x 320 = 32 pixels, and not of the
    // widget's own 30.
    EXPECT_EQ(w->GetRealPixelPosition(), (KQ7::SPoint<int>(10 + 32, 20)));
    widgets().DeleteWidget(w);
    withoutFactory();
  });
}

TEST_F(WidgetBaseTest, ABackgroundWidgetKeepsItsCornersInAFourPixelViewport) {
  onVm([&] {
    stage();
    withFactory();
    TestWidget* w = make("corners", 1);
    // 320 x 240: (10, 20) to (40, 60) in pixels.
    const std::array<float, 4> placed = corners(w);
    // Device units run from -1 to 1 with y pointing up. Pixel x = 10 gives 20 / 320 - 1 = -0.9375,
    // and pixel y = 20 gives 1 - 40 / 240, about 0.83.
    EXPECT_NEAR(placed[0], 10 * 2.0f / 320 - 1, 1e-6f);
    EXPECT_NEAR(placed[1], 1 - 20 * 2.0f / 240, 1e-6f);
    EXPECT_NEAR(placed[2], 40 * 2.0f / 320 - 1, 1e-6f);
    EXPECT_NEAR(placed[3], 1 - 60 * 2.0f / 240, 1e-6f);
    // Viewport sizes are shares of the window, so 4 / 320 and 4 / 240 give four pixels each way.
    // The 50 is the z order by which the viewport is removed again.
    Ogre::Viewport* tiny = window->GetOgreRenderWindowPointer()->addViewport(
        camera->GetOgreCameraPointer(), 50, 0, 0, 4.0f / 320, 4.0f / 240);
    ASSERT_EQ(tiny->getActualWidth(), 4);
    w->SetCurrentViewport(tiny);
    w->SetPosition(100, 100);
    EXPECT_EQ(corners(w), placed);
    // The widget lets go of the small viewport here, before the window removes it below. Moving it
    // without a viewport must leave the corners alone as well.
    w->SetCurrentViewport(nullptr);
    w->SetPosition(10, 20);
    EXPECT_EQ(corners(w), placed);
    window->GetOgreRenderWindowPointer()->removeViewport(50);
    widgets().DeleteWidget(w);
    withoutFactory();
  });
}

TEST_F(WidgetBaseTest, TextureSizesFollowTheRatioAndTheCompensation) {
  onVm([&] {
    stage();
    struct Case {
      unsigned int width, height;
      float ratio;
      bool compensate, bitmap;
      unsigned int wantWidth, wantHeight;
    };
    // Compensation takes the next lower power of two, 300 to 256 and 100 to 64, and an exact power
    // also drops a step, 256 to 128. Bitmap sizes go up, 640 to 1024. A result below one, such as
    // 100 x 0.001, is raised to 1.
    const Case cases[] = {
        {300, 100, 1.0f, false, false, 300, 100}, {300, 100, 1.0f, true, false, 256, 64},
        {256, 256, 1.0f, true, false, 128, 128},  {100, 50, 0.5f, false, false, 50, 25},
        {100, 50, 0.001f, false, false, 1, 1},    {640, 480, 1.0f, true, true, 1024, 512},
        {640, 480, 1.0f, false, true, 640, 480},  {0, 0, 1.0f, true, true, 1, 1},
    };
    for (const Case& c : cases) {
      const KQ7::SPoint<unsigned int> s =
          KQ7::SWidget::TextureSizeFor(c.width, c.height, c.ratio, c.compensate, c.bitmap);
      EXPECT_EQ(s.x, c.wantWidth) << c.width << " " << c.ratio << " " << c.compensate;
      EXPECT_EQ(s.y, c.wantHeight) << c.height << " " << c.ratio << " " << c.compensate;
    }
    // The real texture, and the same with the compensation flag up.
    TestWidget w(scene, "sized", 0, 0, 300, 100, viewport, 0);
    EXPECT_FALSE(w.IsCompensateNPOT());
    EXPECT_EQ(w.GetTexture()->getWidth(), 300u);
    // The handle identifies the texture, so an equal one after setting the same ratio proves that
    // nothing was created anew.
    const Ogre::ResourceHandle first = w.GetTexture()->getHandle();
    w.SetTextureRatio(1.0f);
    EXPECT_EQ(w.GetTexture()->getHandle(), first);
    w.SetTextureRatio(0.5f);
    EXPECT_EQ(w.GetTexture()->getWidth(), 150u);
    // The unit has to be pointed at the new texture as well, or the widget would go on showing the
    // old one.
    EXPECT_EQ(w.GetWidgetTextureUnit()->_getTexturePtr(), w.GetTexture());
    w.SetTextureRatio(1.0f);
    w.compensate();
    w.CreateTexture(true);
    EXPECT_EQ(w.GetTexture()->getWidth(), 256u);
    EXPECT_EQ(w.GetTexture()->getHeight(), 64u);
    // Cleared to transparent black.
    std::vector<unsigned char> texels(256 * 64 * 4, 0xff);
    w.GetTexture()->getBuffer()->blitToMemory(Ogre::PixelBox(256, 64, 1, Ogre::PF_A8R8G8B8, texels.data()));
    EXPECT_EQ(std::count(texels.begin(), texels.end(), 0), long(texels.size()));

    for (const auto& c : {std::make_pair(1.5f, 1.0f), std::make_pair(-2.0f, 0.0f), std::make_pair(0.25f, 0.25f)}) {
      w.SetOpacity(c.first);
      EXPECT_EQ(w.GetOpacity(), c.second) << c.first;
    }
  });
}

TEST_F(WidgetBaseTest, AMaterialWidgetsBlendingTableAndWhatItGivesBack) {
  onVm([&] {
    stage();
    withFactory();
    KQ7::SMaterial* mat = material("blended", 2);
    Ogre::Pass* pass = mat->getOgreMaterialPointer()->getTechnique(0)->getPass(0);
    struct Case {
      bool transparency;
      float opacity;
      unsigned short unit;
      Ogre::SceneBlendFactor source, destination;
      bool depthWrite;  // with depth write off before the widget
    };
    // Only an opaque widget at full opacity replaces what lies beneath, and depth write comes back
    // on just when it sits on unit 0. Transparency or a lower opacity alone is enough for alpha
    // blending without depth write.
    const Case cases[] = {
        {false, 1.0f, 0, Ogre::SBF_ONE, Ogre::SBF_ZERO, true},
        {false, 1.0f, 1, Ogre::SBF_ONE, Ogre::SBF_ZERO, false},
        {false, 0.5f, 0, Ogre::SBF_SOURCE_ALPHA, Ogre::SBF_ONE_MINUS_SOURCE_ALPHA, false},
        {true, 1.0f, 0, Ogre::SBF_SOURCE_ALPHA, Ogre::SBF_ONE_MINUS_SOURCE_ALPHA, false},
        {true, 1.0f, 1, Ogre::SBF_SOURCE_ALPHA, Ogre::SBF_ONE_MINUS_SOURCE_ALPHA, false},
        {false, 0.5f, 1, Ogre::SBF_SOURCE_ALPHA, Ogre::SBF_ONE_MINUS_SOURCE_ALPHA, false},
    };
    for (const Case& c : cases) {
      // This blending is neither of the two a widget sets, so finding it again after Hide or
      // deletion shows that the old state was restored.
      pass->setSceneBlending(Ogre::SBF_DEST_COLOUR, Ogre::SBF_ZERO);
      pass->setDepthWriteEnabled(false);
      Ogre::TextureUnitState* unit = pass->getTextureUnitState(c.unit);
      TestWidget* w = make("blend", 2, mat, c.unit);
      EXPECT_EQ(mat->GetAssociatedWidget(), w);
      w->SetTransparency(c.transparency);
      w->SetOpacity(c.opacity);
      if (!c.transparency && c.opacity == 1.0f) w->SetOpacity(1.0f);
      const std::string what = std::to_string(c.transparency) + " " + std::to_string(c.opacity) + " " +
                               std::to_string(c.unit);
      EXPECT_EQ(pass->getSourceBlendFactor(), c.source) << what;
      EXPECT_EQ(pass->getDestBlendFactor(), c.destination) << what;
      EXPECT_EQ(pass->getDepthWriteEnabled(), c.depthWrite) << what;
      EXPECT_EQ(unit->_getTexturePtr(), w->GetTexture()) << what;
      const Ogre::LayerBlendModeEx& alpha = unit->getAlphaBlendMode();
      EXPECT_EQ(alpha.operation, Ogre::LBX_MODULATE) << what;
      // At full opacity the texture's alpha is multiplied by the current one. Below that the
      // second factor is a fixed value, the opacity itself.
      EXPECT_EQ(alpha.source2, c.opacity == 1.0f ? Ogre::LBS_CURRENT : Ogre::LBS_MANUAL) << what;
      if (c.opacity != 1.0f) EXPECT_EQ(alpha.alphaArg2, c.opacity) << what;

      // Hidden: the pass as it was, and opacity leaves it alone.
      w->Hide();
      EXPECT_EQ(pass->getSourceBlendFactor(), Ogre::SBF_DEST_COLOUR) << what;
      EXPECT_FALSE(pass->getDepthWriteEnabled()) << what;
      EXPECT_EQ(unit->getTextureName(), "blackpix.jpg") << what;
      // Changes made while hidden must not reach the pass, since the material has its own look
      // back.
      w->SetOpacity(0.3f);
      w->SetTransparency(!c.transparency);
      EXPECT_EQ(pass->getSourceBlendFactor(), Ogre::SBF_DEST_COLOUR) << what;
      EXPECT_EQ(unit->getAlphaBlendMode().source2, Ogre::LBS_CURRENT) << what;
      w->Show();
      EXPECT_EQ(unit->_getTexturePtr(), w->GetTexture()) << what;
      // Deleted while shown, so the destructor's path has to restore the pass by itself without a
      // Hide before it.
      widgets().DeleteWidget(w);
      EXPECT_EQ(pass->getSourceBlendFactor(), Ogre::SBF_DEST_COLOUR) << what;
      EXPECT_EQ(pass->getDestBlendFactor(), Ogre::SBF_ZERO) << what;
      EXPECT_FALSE(pass->getDepthWriteEnabled()) << what;
      EXPECT_EQ(unit->getTextureName(), "blackpix.jpg") << what;
      EXPECT_EQ(mat->GetAssociatedWidget(), nullptr) << what;
    }
    // An index past the material's lists makes no widget and leaves the material free.
    for (unsigned short unit : {2, 9}) {
      EXPECT_THROW(make("outside", 2, mat, unit), std::out_of_range);
      EXPECT_EQ(mat->GetAssociatedWidget(), nullptr);
    }
    EXPECT_THROW(widgets().CreateWidget(scene, "outside", 8, 8, mat, 1, 0, 0, "TestWidget"), std::out_of_range);
    // Also shows that the refused widgets left no entry behind, since each one that was made has
    // been deleted.
    EXPECT_TRUE(widgets().GetWidgetList().empty());
    withoutFactory();
  });
}

TEST_F(WidgetBaseTest, UrlsAndPowersOfTwo) {
  onVm([&] {
    stage();
    TestWidget w(scene);
    EXPECT_EQ(w.CheckUrl("images/a.png"), "http://images/a.png");
    // One slash doesn't make a scheme, so the prefix is added here as for a plain path. Addresses
    // with a full scheme stay as they are, in capitals too.
    EXPECT_EQ(w.CheckUrl("ftp:/"), "http://ftp:/");
    EXPECT_EQ(w.CheckUrl("HTTPS://Example.org/x"), "HTTPS://Example.org/x");
    EXPECT_EQ(w.CheckUrl("file:///tmp/a"), "file:///tmp/a");
    // The result is the largest power not above the number, so 256 stays 256 here, unlike in the
    // texture size rule. Zero gives zero, and the largest value gives the top bit without
    // overflowing.
    for (const auto& c : {std::make_pair(0u, 0u), std::make_pair(1u, 1u), std::make_pair(255u, 128u),
                          std::make_pair(256u, 256u), std::make_pair(0xffffffffu, 0x80000000u)}) {
      EXPECT_EQ(KQ7::prevPOW2(c.first), c.second) << c.first;
    }
  });
}

}  // namespace
