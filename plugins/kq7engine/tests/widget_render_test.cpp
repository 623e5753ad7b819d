// What the widgets draw in a 320 x 240 window over a blue background, against pictures drawn by
// ImageMagick: overlay widgets at their pixels, with opacity and stacking, hidden and shown; a
// background widget behind a scene square; a material widget on a square, hidden, deleted and with
// transparent pixels; and the same frame after OGRE reloads every texture.
#include <cmath>

#include "widget_fixture.h"

namespace {

// Adds to WidgetTest a square to carry materials, plain coloured materials, and a check of one
// pixel. A test registers a material with coloured() first and passes its name to square(), which
// looks it up in the same resource group. Sharp-edged results are compared as whole pictures with
// drawnAs or sameAs; near() serves single points, such as blended colours. Each check follows a
// frame(), because a change to a widget shows only in the next rendering.
class WidgetRenderTest : public WidgetTest {
 protected:
  // An unlit square of side 4 at the origin facing the camera: pixels 120..199 x 80..159.
  Ogre::Entity* square(const std::string& name, const std::string& materialName, float z = 0) {
    Ogre::SceneManager* manager = scene->GetOgreScenePointer();
    Ogre::Entity* entity = manager->createEntity(name, Ogre::SceneManager::PT_PLANE);
    Ogre::SceneNode* node = manager->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 0, z));
    // OGRE's prefab plane is 200 units wide, so 200 * 0.02 gives the side of 4. It covers 80
    // pixels, 40 to each side of the window's centre (160, 120).
    node->setScale(Ogre::Vector3(0.02f));
    node->attachObject(entity);
    entity->setMaterialName(materialName, group());
    return entity;
  }
  // A wrapped material of one colour drawn by a texture of 2 x 2 texels of that colour.
  KQ7::SMaterial* coloured(const std::string& name, const Ogre::ColourValue& colour) {
    Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().createManual(
        name + "Texture", group(), Ogre::TEX_TYPE_2D, 2, 2, 0, Ogre::PF_A8R8G8B8);
    std::vector<Ogre::uint32> texels(4);
    // Opaque yellow (1, 1, 0) becomes 0xFFFFFF00, since ColourValue's alpha defaults to 1.
    for (Ogre::uint32& t : texels) Ogre::PixelUtil::packColour(colour, Ogre::PF_A8R8G8B8, &t);
    // The PixelBox only points at texels; the blit copies them before the vector goes out of
    // scope.
    texture->getBuffer()->blitFromMemory(Ogre::PixelBox(2, 2, 1, Ogre::PF_A8R8G8B8, texels.data()));
    Ogre::MaterialPtr ogre = Ogre::MaterialManager::getSingleton().create(name, group());
    // A newly created OGRE material already has one technique with one pass, so index 0 exists.
    Ogre::Pass* pass = ogre->getTechnique(0)->getPass(0);
    // Without this the scene's lights would change the colour, and the pictures expect pure
    // yellow.
    pass->setLightingEnabled(false);
    pass->createTextureUnitState(name + "Texture");
    return scene->CreateMaterial(group(), name, false);
  }
  ::testing::AssertionResult near(int x, int y, int r, int g, int b, int tolerance = 3) {
    const std::array<unsigned char, 4> got = pixelAt(window, x, y);
    // The bytes are promoted to int before the subtraction, so a negative difference reaches
    // std::abs intact.
    if (std::abs(got[0] - r) > tolerance || std::abs(got[1] - g) > tolerance || std::abs(got[2] - b) > tolerance) {
      return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << int(got[0]) << " "
                                           << int(got[1]) << " " << int(got[2]) << ", expected " << r << " " << g
                                           << " " << b;
    }
    return ::testing::AssertionSuccess();
  }
};

// ImageMagick's rectangles include both corners: 10..73 and 74..137 are 64 columns each, and
// 20..83 is 64 rows, together the 128 x 64 widget at (10, 20). The name lime stands for (0, 255,
// 0), like ColourValue::Green; ImageMagick's green is darker.
const char* const RED_GREEN_AT_10_20 = "-fill red -draw 'rectangle 10,20 73,83' -fill lime -draw 'rectangle 74,20 137,83'";

TEST_F(WidgetRenderTest, OverlayWidgetsCoverTheirPixelsBlendAndStack) {
  onVm([&] {
    stage();
    const std::string bare = snapshot("overlay_bare");
    KQ7::SBitmapWidget* w = overlay("halves", 10, 20, 128, 64);
    TestBitmap halves(128, 64, Ogre::ColourValue::Red, Ogre::ColourValue::Green);
    w->UpdateRawData(halves.get());
    frame();
    EXPECT_TRUE(drawnAs("overlay_halves", RED_GREEN_AT_10_20));
    const std::string shown = snapshot("overlay_shown");
    w->Hide();
    frame();
    EXPECT_TRUE(sameAs("overlay_hidden", bare));
    w->Show();
    frame();
    EXPECT_TRUE(sameAs("overlay_shown_again", shown));
    w->SetOpacity(0.5f);
    frame();
    // Half of red (255, 0, 0) over half of blue (0, 0, 255) is 127.5 in both channels, which the
    // tolerance accepts rounded either way. Column 40 lies in the red half, column 100 in the
    // green one.
    EXPECT_TRUE(near(40, 50, 128, 0, 128));
    EXPECT_TRUE(near(100, 50, 0, 128, 128));
    // This widget's rectangle contains (60, 60), which is sampled below, so it has to go first.
    widgets().DeleteWidget(w);

    // Two overlapping squares: the higher z-order on top, then a foreground widget above it, then
    // the focused one when it rises on focus.
    TestBitmap red(100, 100, Ogre::ColourValue::Red, Ogre::ColourValue::Red);
    TestBitmap green(100, 100, Ogre::ColourValue::Green, Ogre::ColourValue::Green);
    // low covers 50..149 and high 100..199 in both directions: (120, 120) lies in both, (60, 60)
    // in low alone.
    KQ7::SBitmapWidget* low = overlay("low", 50, 50, 100, 100, 1);
    KQ7::SBitmapWidget* high = overlay("high", 100, 100, 100, 100, 2);
    low->UpdateRawData(red.get());
    high->UpdateRawData(green.get());
    frame();
    EXPECT_TRUE(near(120, 120, 0, 255, 0));
    EXPECT_TRUE(near(60, 60, 255, 0, 0));
    low->SetForeground(true);
    frame();
    EXPECT_TRUE(near(120, 120, 255, 0, 0));
    low->SetForeground(false);
    frame();
    EXPECT_TRUE(near(120, 120, 0, 255, 0));
    // Foreground is off again and low still has the smaller z-order, so only the focus can bring
    // it above high.
    low->SetTopOnFocus(true);
    low->TakeFocus();
    frame();
    EXPECT_TRUE(near(120, 120, 255, 0, 0));
    widgets().DeleteWidget(low);
    widgets().DeleteWidget(high);
    frame();
    EXPECT_TRUE(sameAs("overlay_all_gone", bare));
  });
}

TEST_F(WidgetRenderTest, ABackgroundWidgetLiesBehindTheScene) {
  onVm([&] {
    stage();
    square("front", coloured("frontColour", Ogre::ColourValue(1, 1, 0))->GetName());
    KQ7::SBitmapWidget* w = background("behind", 40, 40, 160, 120);
    TestBitmap red(160, 120, Ogre::ColourValue::Red, Ogre::ColourValue::Red);
    w->UpdateRawData(red.get());
    frame();
    // The yellow rectangle is drawn second and so covers the red one where they overlap, as the
    // square must cover the widget.
    EXPECT_TRUE(drawnAs("background_behind",
                        "-fill red -draw 'rectangle 40,40 199,159' -fill yellow -draw 'rectangle 120,80 199,159'"));
    widgets().DeleteWidget(w);
  });
}

TEST_F(WidgetRenderTest, AMaterialWidgetShowsOnTheSquareAndGivesItsTextureBack) {
  onVm([&] {
    stage();
    KQ7::SMaterial* mat = coloured("carried", Ogre::ColourValue(1, 1, 0));
    square("carrier", mat->GetName());
    frame();
    const std::string before = snapshot("material_before");
    EXPECT_TRUE(drawnAs("material_plain", "-fill yellow -draw 'rectangle 120,80 199,159'"));
    KQ7::SBitmapWidget* w = onMaterial("skin", 64, 64, mat);
    TestBitmap halves(64, 64, Ogre::ColourValue::Red, Ogre::ColourValue::Green);
    w->UpdateRawData(halves.get());
    frame();
    EXPECT_TRUE(drawnAs("material_widget",
                        "-fill red -draw 'rectangle 120,80 159,159' -fill lime -draw 'rectangle 160,80 199,159'"));
    w->Hide();
    frame();
    EXPECT_TRUE(sameAs("material_hidden", before));
    w->Show();
    frame();
    EXPECT_TRUE(drawnAs("material_shown",
                        "-fill red -draw 'rectangle 120,80 159,159' -fill lime -draw 'rectangle 160,80 199,159'"));
    // Transparent on the left: the background shows through there.
    TestBitmap layer(64, 64, static_cast<unsigned char>(0), static_cast<unsigned char>(255));
    // The second bitmap gives the opacity: 0 on the left half, 255 on the right. The expected
    // picture has blue on the left, not yellow, so the material's own texture must not show
    // through either.
    w->UpdateRawData(halves.get(), layer.get());
    w->SetTransparency(true);
    frame();
    EXPECT_TRUE(drawnAs("material_transparent", "-fill lime -draw 'rectangle 160,80 199,159'"));
    // The widget is deleted while transparency is on; matching the first snapshot therefore needs
    // the square opaque again as well as yellow.
    widgets().DeleteWidget(w);
    frame();
    EXPECT_TRUE(sameAs("material_deleted", before));
  });
}

TEST_F(WidgetRenderTest, EveryWidgetShowsTheSamePixelsAfterTheTexturesReload) {
  onVm([&] {
    stage();
    KQ7::SMaterial* mat = coloured("reloaded", Ogre::ColourValue(1, 1, 0));
    square("carrier", mat->GetName(), 1);
    TestBitmap halves(64, 32, Ogre::ColourValue::Red, Ogre::ColourValue::Green);
    // All three widgets are 64 x 32, so one bitmap can fill each of them.
    KQ7::SBitmapWidget* made[] = {overlay("o", 10, 10, 64, 32), background("b", 220, 10, 64, 32),
                                  onMaterial("m", 64, 32, mat)};
    for (KQ7::SBitmapWidget* w : made) w->UpdateRawData(halves.get());
    frame();
    const std::string before = snapshot("reload_before");
    // No UpdateRawData follows the reload, so the widgets must restore their pixels themselves for
    // the two snapshots to match.
    Ogre::TextureManager::getSingleton().reloadAll();
    frame();
    EXPECT_TRUE(sameAs("reload_after", before));
    for (KQ7::SBitmapWidget* w : made) {
      EXPECT_TRUE(w->GetTextureLoaded()) << w->GetName();
      widgets().DeleteWidget(w);
    }
  });
}

}  // namespace
