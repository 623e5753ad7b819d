// The bitmap widget: textures and staging buffers sized from the pixels (with and without the
// power-of-two compensation), updates that reuse or re-create them, updates refused without a
// trace, the transparent-pixel test, a new size clearing the widget, the refused loads, and a
// thousand widgets of each kind made and deleted without a trace in OGRE's tables.
#include <algorithm>
#include <cstdlib>
#include <functional>

#include <OgreOverlayManager.h>

#include "widget_fixture.h"

namespace {

// A bitmap widget whose staging buffer the tests read, optionally with the compensation flag up.
class OpenBitmapWidget : public KQ7::SBitmapWidget {
 public:
  OpenBitmapWidget(KQ7::SScene* scene, const std::string& name, KQ7::SViewPort* viewport, bool compensate)
      : SBitmapWidget(scene, name, 0, 0, 640, 480, viewport, 0) {
    compensateNPOT = compensate;
  }
  size_t staged() const { return stagingBytes; }
  Ogre::PixelFormat stagedFormat() const { return stagingFormat; }
  const unsigned char* staging() const { return stagingBuffer; }
  bool withAlpha() const { return alpha; }
};

class BitmapWidgetTest : public WidgetTest {
 protected:
  // Packed pixels of one colour (blue, green, red, alpha order), `bytes` a pixel.
  static std::vector<unsigned char> solid(int width, int height, int bytes, std::array<unsigned char, 4> bgra) {
    std::vector<unsigned char> data(size_t(width) * height * bytes);
    for (size_t i = 0; i < data.size(); i++) data[i] = bgra[i % bytes];
    return data;
  }
  static void send(KQ7::SBitmapWidget* w, const std::vector<unsigned char>& data, int width, int height, int bytes) {
    w->UpdateRawData(data.data(), width, height, bytes, data.size(), size_t(width) * bytes);
  }
};

TEST_F(BitmapWidgetTest, PixelsSizeTheTextureAndTheStagingBuffer) {
  onVm([&] {
    stage();
    const std::vector<unsigned char> red = solid(640, 480, 4, {0, 0, 255, 255});
    {
      OpenBitmapWidget w(scene, "plain", viewport, false);
      EXPECT_FALSE(w.GetTexture());
      send(&w, red, 640, 480, 4);
      ASSERT_TRUE(w.GetTexture());
      EXPECT_EQ(w.GetTexture()->getWidth(), 640u);
      EXPECT_EQ(w.GetTexture()->getHeight(), 480u);
      EXPECT_EQ(w.staged(), 1228800u);
      EXPECT_EQ(w.stagedFormat(), Ogre::PF_A8R8G8B8);
      EXPECT_EQ(listener.taken(), (std::vector<std::string>{"start plain", "end plain"}));
      std::vector<unsigned char> texels(640 * 480 * 4);
      w.GetTexture()->getBuffer()->blitToMemory(Ogre::PixelBox(640, 480, 1, Ogre::PF_A8R8G8B8, texels.data()));
      EXPECT_EQ(texels, red);
    }
    {
      OpenBitmapWidget w(scene, "compensated", viewport, true);
      send(&w, red, 640, 480, 4);
      ASSERT_TRUE(w.GetTexture());
      EXPECT_EQ(w.GetTexture()->getWidth(), 1024u);
      EXPECT_EQ(w.GetTexture()->getHeight(), 512u);
      EXPECT_EQ(w.staged(), 1024u * 512 * 4);
      EXPECT_EQ(w.stagedFormat(), w.GetTexture()->getFormat());
      std::vector<unsigned char> texels(1024 * 512 * 4);
      w.GetTexture()->getBuffer()->blitToMemory(Ogre::PixelBox(1024, 512, 1, Ogre::PF_A8R8G8B8, texels.data()));
      // The scaler's rounding may leave a colour one step short.
      const std::vector<unsigned char> scaledRed = solid(1024, 512, 4, {0, 0, 255, 255});
      const auto differ = std::mismatch(texels.begin(), texels.end(), scaledRed.begin(),
                                        [](unsigned char a, unsigned char b) { return std::abs(a - b) <= 1; });
      EXPECT_EQ(differ.first, texels.end()) << "first difference at byte " << (differ.first - texels.begin());
    }
  });
}

TEST_F(BitmapWidgetTest, UpdatesReuseOrRemakeTheTextureAndRefusalsLeaveNoTrace) {
  onVm([&] {
    stage();
    OpenBitmapWidget w(scene, "updated", viewport, false);
    const std::vector<unsigned char> rgb = solid(20, 10, 3, {0, 255, 0, 0});
    send(&w, rgb, 20, 10, 3);
    ASSERT_TRUE(w.GetTexture());
    const Ogre::ResourceHandle first = w.GetTexture()->getHandle();
    EXPECT_FALSE(w.withAlpha());
    EXPECT_EQ(w.stagedFormat(), Ogre::PF_R8G8B8);
    send(&w, rgb, 20, 10, 3);
    EXPECT_EQ(w.GetTexture()->getHandle(), first);
    // A new ratio waits for pixels of another target size.
    w.SetTextureRatio(0.5f);
    EXPECT_EQ(w.GetTexture()->getHandle(), first);
    send(&w, rgb, 20, 10, 3);
    EXPECT_EQ(w.GetTexture()->getWidth(), 10u);
    w.SetTextureRatio(1.0f);
    send(&w, rgb, 20, 10, 3);
    const Ogre::ResourceHandle plain = w.GetTexture()->getHandle();
    const std::vector<unsigned char> rgba = solid(20, 10, 4, {0, 255, 0, 128});
    send(&w, rgba, 20, 10, 4);
    EXPECT_NE(w.GetTexture()->getHandle(), plain);
    EXPECT_TRUE(w.withAlpha());
    EXPECT_TRUE(Ogre::PixelUtil::hasAlpha(w.GetTexture()->getFormat()));
    const Ogre::ResourceHandle second = w.GetTexture()->getHandle();
    listener.taken();

    // Rows padded to 4 bytes: a 5-pixel row of 3 bytes takes 16.
    std::vector<unsigned char> padded(16 * 2 + 15, 7);
    std::vector<unsigned char> big(size_t(20000) * 3, 1);
    struct Refused {
      const char* what;
      const unsigned char* data;
      int width, height, bytes;
      size_t length, stride;
    };
    const Refused refused[] = {
        {"2 bytes a pixel", rgba.data(), 20, 10, 2, rgba.size(), 40},
        {"5 bytes a pixel", rgba.data(), 8, 5, 5, rgba.size(), 40},
        {"width 0", rgba.data(), 0, 10, 4, rgba.size(), 80},
        {"height -1", rgba.data(), 20, -1, 4, rgba.size(), 80},
        {"width 20000", big.data(), 20000, 1, 3, big.size(), big.size()},
        {"a short buffer", rgba.data(), 20, 10, 4, rgba.size() - 1, 80},
        {"rows shorter than the width", rgba.data(), 20, 10, 4, rgba.size(), 79},
        {"padded rows one byte short", padded.data(), 5, 3, 3, padded.size() - 1, 16},
        {"no pixels", nullptr, 20, 10, 4, rgba.size(), 80},
    };
    for (const Refused& r : refused) {
      w.UpdateRawData(r.data, r.width, r.height, r.bytes, r.length, r.stride);
      EXPECT_EQ(w.GetTexture()->getHandle(), second) << r.what;
      EXPECT_TRUE(listener.taken().empty()) << r.what;
    }
    w.UpdateRawData(static_cast<KQ7::ObjBitmap*>(nullptr));
    KQ7::ObjBitmap empty;
    w.UpdateRawData(&empty);
    EXPECT_TRUE(listener.taken().empty());

    // The padded rows are read row by row.
    w.UpdateRawData(padded.data(), 5, 3, 3, padded.size(), 16);
    EXPECT_EQ(w.GetTexture()->getWidth(), 5u);
    EXPECT_EQ(listener.taken().size(), 2u);
    EXPECT_TRUE(std::all_of(w.staging(), w.staging() + 45, [](unsigned char c) { return c == 7; }));

    // A new size clears the widget, texture and staging buffer, until the next pixels.
    w.SetSize(50, 60);
    EXPECT_EQ(w.GetTexture()->getWidth(), 50u);
    EXPECT_EQ(w.GetTexture()->getHeight(), 60u);
    EXPECT_TRUE(std::all_of(w.staging(), w.staging() + w.staged(), [](unsigned char c) { return c == 0; }));
    // Read back as colour only: this texture has no alpha channel.
    std::vector<unsigned char> texels(50 * 60 * 3, 0xff);
    w.GetTexture()->getBuffer()->blitToMemory(Ogre::PixelBox(50, 60, 1, Ogre::PF_R8G8B8, texels.data()));
    EXPECT_EQ(std::count(texels.begin(), texels.end(), 0), long(texels.size()));

    // A side past the largest texture is not made: the widget is left without one, and says so.
    w.SetTextureRatio(2.0f);
    const std::vector<unsigned char> wide = solid(10000, 1, 3, {1, 2, 3, 0});
    send(&w, wide, 10000, 1, 3);
    EXPECT_FALSE(w.GetTexture());
    EXPECT_TRUE(listener.taken().empty());
    EXPECT_TRUE(logged(">>>> SBitmapWidget : Texture creation failed."));
    EXPECT_TRUE(logged(">>>> Widget texture creation : 20000x2"));
    w.SetTextureRatio(1.0f);
    send(&w, wide, 10000, 1, 3);
    ASSERT_TRUE(w.GetTexture());
    EXPECT_EQ(w.GetTexture()->getWidth(), 10000u);
  });
}

TEST_F(BitmapWidgetTest, TransparentPixelsAndRefusedLoads) {
  onVm([&] {
    stage();
    KQ7::SBitmapWidget* w = overlay("alpha", 0, 0, 40, 20);
    EXPECT_FALSE(w->CheckPixelAlpha(5, 5));
    TestBitmap colour(40, 20, Ogre::ColourValue::Red, Ogre::ColourValue::Green);
    w->UpdateRawData(colour.get());
    for (const auto& p : {std::make_pair(0, 0), std::make_pair(39, 19), std::make_pair(25, 3)}) {
      EXPECT_TRUE(w->CheckPixelAlpha(p.first, p.second)) << p.first << "," << p.second;
    }
    EXPECT_FALSE(w->CheckPixelAlpha(40, 0));
    EXPECT_FALSE(w->CheckPixelAlpha(-1, 5));
    // Alpha 0 on the left, 255 on the right: equal to the threshold is no hit.
    TestBitmap layer(40, 20, static_cast<unsigned char>(0), static_cast<unsigned char>(255));
    w->UpdateRawData(colour.get(), layer.get());
    struct Case {
      float threshold;
      int x;
      bool hit;
    };
    for (const Case& c : {Case{0.0f, 5, false}, Case{0.0f, 30, true}, Case{1.0f, 30, false}, Case{0.5f, 30, true}}) {
      w->SetIgnoreTransparentPixels(true, c.threshold);
      EXPECT_EQ(w->CheckPixelAlpha(c.x, 10), c.hit) << c.threshold << " " << c.x;
    }
    w->UpdateRawData(colour.get(), nullptr);
    EXPECT_TRUE(w->CheckPixelAlpha(5, 10));
    listener.taken();

    struct Load {
      std::function<void()> call;
      std::string description, source, report;
    };
    const Load loads[] = {
        {[&] { w->LoadURL("http://x/y.png"); },
         "Cannot directly load an URL in a Bitmap widget, use \"UpdateRawData\" function!", "SBitmapWidget::LoadURL",
         "error alpha 0 http://x/y.png"},
        {[&] { w->LoadFile("a.png"); },
         "Cannot load a file directly in a Bitmap widget, use \"UpdateRawData\" function!", "SBitmapWidget::LoadFile",
         "error alpha 0 a.png"},
    };
    for (const Load& l : loads) {
      std::vector<std::string> before;
      try {
        l.call();
        ADD_FAILURE() << "no exception";
      } catch (const Ogre::UnimplementedException& e) {
        before = listener.taken();
        EXPECT_EQ(e.getDescription(), l.description);
        EXPECT_EQ(e.getSource(), l.source);
      }
      EXPECT_EQ(before, std::vector<std::string>{l.report});
    }
    widgets().DeleteWidget(w);
  });
}

// OGRE's tables as counts: overlays, the widgets' overlay elements, scene nodes, materials, textures.
struct OgreCounts {
  size_t overlays, elements, nodes, materials, textures;
  bool operator==(const OgreCounts& o) const {
    return overlays == o.overlays && elements == o.elements && nodes == o.nodes && materials == o.materials &&
           textures == o.textures;
  }
};

size_t countOf(Ogre::ResourceManager& manager) {
  size_t n = 0;
  for (auto it = manager.getResourceIterator(); it.hasMoreElements(); it.moveNext()) n++;
  return n;
}

class WidgetCountsTest : public BitmapWidgetTest {
 protected:
  OgreCounts counts(const std::vector<std::string>& names) {
    Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
    OgreCounts c{0, 0, scene->GetOgreScenePointer()->getRootSceneNode()->numChildren(),
                 countOf(Ogre::MaterialManager::getSingleton()), countOf(Ogre::TextureManager::getSingleton())};
    for (auto it = overlays.getOverlayIterator(); it.hasMoreElements(); it.moveNext()) c.overlays++;
    for (const std::string& name : names) {
      c.elements += overlays.hasOverlayElement("KQ7/Internal/Widgets/BitmapWidget/Overlays/Panels/" + name);
    }
    return c;
  }
  // Makes and deletes `count` widgets of each kind, each fed once, and says whether OGRE's tables
  // came back to what they were.
  void makeAndDelete(int count) {
    stage(64, 48);
    KQ7::SMaterial* mat = material("carrier");
    std::vector<std::string> names;
    for (int i = 0; i < count; i++) names.push_back("n" + std::to_string(i));
    const std::vector<unsigned char> pixels = solid(8, 4, 4, {1, 2, 3, 4});
    // The placeholder texture that every widget without pixels shows stays once loaded.
    widgets().DeleteWidget(overlay("first", 0, 0, 8, 4));
    const OgreCounts before = counts(names);
    for (const std::string& name : names) {
      KQ7::SBitmapWidget* made[] = {overlay(name, 1, 2, 8, 4), background(name + "b", 1, 2, 8, 4),
                                    onMaterial(name + "m", 8, 4, mat)};
      for (KQ7::SBitmapWidget* w : made) send(w, pixels, 8, 4, 4);
      if (name == names.front()) {
        EXPECT_EQ(counts(names).overlays, before.overlays + 1);
        EXPECT_EQ(counts(names).textures, before.textures + 3);
      }
      for (KQ7::SBitmapWidget* w : made) widgets().DeleteWidget(w);
    }
    frame();
    EXPECT_TRUE(counts(names) == before);
    EXPECT_EQ(mat->GetAssociatedWidget(), nullptr);
  }
};

TEST_F(WidgetCountsTest, AThousandWidgetsOfEachKindLeaveOgresTablesAsTheyWere) {
  onVm([&] { makeAndDelete(1000); });
}

// The Valgrind pass's form.
TEST_F(WidgetCountsTest, AFewWidgetsOfEachKindLeaveOgresTablesAsTheyWere) {
  onVm([&] { makeAndDelete(5); });
}

}  // namespace
