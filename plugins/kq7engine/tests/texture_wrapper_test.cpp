// The texture wrapper: adopting OGRE's texture of the name, files that do not load, manual textures
// and their bounds, what deleting a wrapper removes, bitmap blits scaled to the texture (drawn on a
// quad and compared with ImageMagick's own scaling) and kept over OGRE's reloads; and a lit
// material's ambient colour set through the wrapper, drawn under white ambient light.
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <OgreRectangle2D.h>

#include "KQ7Material.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "KQ7Texture.h"
#include "OgreBridge.h"
#include "engine_fixture.h"

namespace {

// A 24-bit bitmap of the 2D plugin's layout (blue, green, red; rows padded to four bytes).
struct Bitmap {
  std::vector<uint8_t> bytes;
  KQ7::ObjBitmap fields;
  Bitmap(int width, int height, const std::function<std::array<uint8_t, 3>(int, int)>& rgb) {
    fields.width = width;
    fields.height = height;
    fields.bitsPerPixel = 24;
    fields.bytesPerPixel = 3;
    fields.bytesPerLine = (width * 3 + 3) / 4 * 4;
    bytes.resize(static_cast<size_t>(fields.bytesPerLine) * height);
    for (int y = 0; y < height; y++) {
      for (int x = 0; x < width; x++) {
        const auto c = rgb(x, y);
        uint8_t* p = &bytes[static_cast<size_t>(y) * fields.bytesPerLine + x * 3];
        p[0] = c[2];
        p[1] = c[1];
        p[2] = c[0];
      }
    }
    fields.pixels = bytes.data();
  }
  // The same pixels as an RGBA picture.
  void save(const std::string& path) const {
    std::vector<unsigned char> rgba;
    for (int y = 0; y < fields.height; y++) {
      for (int x = 0; x < fields.width; x++) {
        const uint8_t* p = &bytes[static_cast<size_t>(y) * fields.bytesPerLine + x * 3];
        rgba.insert(rgba.end(), {p[2], p[1], p[0], 255});
      }
    }
    OgreBridge::SaveImage(path, rgba.data(), fields.width, fields.height);
  }
};

// Red across, green down, blue in slow waves: smooth, so that two bilinear scalings that place
// their samples a fraction of a source pixel apart still agree within a few levels.
std::array<uint8_t, 3> pattern(int x, int y) {
  const double wave = 128.0 + 100.0 * std::sin(x / 25.0) * std::cos(y / 16.0);
  return {static_cast<uint8_t>(x * 255 / 99), static_cast<uint8_t>(y * 255 / 49), static_cast<uint8_t>(wave)};
}

class TextureWrapperTest : public EngineTest {
 protected:
  KQ7::SScene* scene() { return root().GetScene("s") ? root().GetScene("s") : root().CreateScene("s"); }
  size_t occurrences(const std::string& part) const {
    size_t count = 0;
    const std::string text = log->text();
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count++;
    return count;
  }
  // The RGBA texel at (x, y) of the texture's top level.
  static std::array<uint8_t, 4> texel(const Ogre::TexturePtr& texture, size_t x, size_t y) {
    std::vector<uint8_t> pixels(texture->getWidth() * texture->getHeight() * 4);
    Ogre::PixelBox box(texture->getWidth(), texture->getHeight(), 1, Ogre::PF_BYTE_RGBA, pixels.data());
    texture->getBuffer()->blitToMemory(box);
    const size_t at = (y * texture->getWidth() + x) * 4;
    return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
  }
};

TEST_F(TextureWrapperTest, AKnownNameIsAdoptedAndAFileThatDoesNotLoadLeavesNoTexture) {
  onVm([&] {
    KQ7::SScene* s = scene();
    Ogre::TexturePtr known = Ogre::TextureManager::getSingleton().createManual(
        "known", "sGeneral", Ogre::TEX_TYPE_2D, 4, 4, 0, Ogre::PF_BYTE_RGBA);
    KQ7::STexture* adopted = s->CreateTexture("sGeneral", "known", "some file.png", 640, 480);
    EXPECT_EQ(adopted->getOgreTexturePointer(), known);

    KQ7::STexture* missing = s->CreateTexture("sGeneral", "missing", "no such file.png", 0, 0);
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(missing->getOgreTexturePointer());
    EXPECT_EQ(occurrences("An exception has occurred: "), 1u);
    EXPECT_FALSE(Ogre::TextureManager::getSingleton().getByName("missing", "sGeneral"));
    // Blits into a wrapper without texture do nothing.
    Bitmap bitmap(4, 4, pattern);
    missing->BlitTexture(&bitmap.fields);
  });
}

TEST_F(TextureWrapperTest, ManualTexturesTakeTheRenderTargetFormatAndBoundedSizes) {
  onVm([&] {
    KQ7::SScene* s = scene();
    KQ7::STexture* manual = s->CreateTexture("sGeneral", "manual", "", 640, 480);
    ASSERT_TRUE(manual->getOgreTexturePointer());
    EXPECT_EQ(manual->getOgreTexturePointer()->getWidth(), 640u);
    EXPECT_EQ(manual->getOgreTexturePointer()->getHeight(), 480u);
    Ogre::PixelFormat format = Ogre::PF_A8R8G8B8;
    root().GetRttPixelFormat(format, true, false);
    EXPECT_EQ(manual->getOgreTexturePointer()->getFormat(), format);
    EXPECT_TRUE(manual->getOgreTexturePointer()->isManuallyLoaded());

    const std::pair<int, int> refused[] = {{0, 8}, {8, 0}, {-4, 8}, {16385, 8}, {8, KQ7::STexture::MAX_SIZE + 1}};
    int n = 0;
    for (const auto& size : refused) {
      KQ7::STexture* none = s->CreateTexture("sGeneral", "refused" + std::to_string(n++), "", size.first, size.second);
      EXPECT_FALSE(none->getOgreTexturePointer()) << size.first << " x " << size.second;
    }
    EXPECT_TRUE(logged("[WARNING] Texture size out of range : 16385 x 8"));

    // Deleting the wrapper of a manual texture removes it from OGRE.
    s->DeleteTexture(manual);
    EXPECT_FALSE(Ogre::TextureManager::getSingleton().getByName("manual", "sGeneral"));
  });
}

TEST_F(TextureWrapperTest, DeletingAFileTexturesWrapperLeavesOgresTexture) {
  onVm([&] {
    const std::string folder = ::testing::TempDir() + "texture_wrapper_files";
    std::filesystem::create_directories(folder);
    Bitmap(8, 8, pattern).save(folder + "/pattern.png");
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.addResourceLocation(folder, "FileSystem", "TextureFiles");
    groups.initialiseResourceGroup("TextureFiles");
    KQ7::SScene* s = scene();
    KQ7::STexture* file = s->CreateTexture("TextureFiles", "t", "pattern.png", 0, 0);
    ASSERT_TRUE(file->getOgreTexturePointer());
    // OGRE's texture bears the file's name.
    EXPECT_EQ(file->getOgreTexturePointer()->getName(), "pattern.png");
    EXPECT_EQ(file->getOgreTexturePointer()->getWidth(), 8u);
    s->DeleteTexture(file);
    EXPECT_TRUE(Ogre::TextureManager::getSingleton().getByName("pattern.png", "TextureFiles"));
    groups.destroyResourceGroup("TextureFiles");
    std::filesystem::remove_all(folder);
  });
}

TEST_F(TextureWrapperTest, ABitmapIsScaledToTheTextureAtEveryLevel) {
  onVm([&] {
    KQ7::STexture* texture = scene()->CreateTexture("sGeneral", "scaled", "", 256, 256);
    ASSERT_TRUE(texture->getOgreTexturePointer());
    Bitmap large(512, 512, [](int, int) { return std::array<uint8_t, 3>{10, 200, 30}; });
    texture->BlitTexture(&large.fields);
    for (const auto& at : {std::pair<size_t, size_t>{0, 0}, {255, 255}, {128, 40}}) {
      const auto c = texel(texture->getOgreTexturePointer(), at.first, at.second);
      EXPECT_EQ(c[0], 10);
      EXPECT_EQ(c[1], 200);
      EXPECT_EQ(c[2], 30);
    }
    // The alpha layer becomes the alpha channel.
    Bitmap alpha(512, 512, [](int, int) { return std::array<uint8_t, 3>{0, 0, 0}; });
    alpha.fields.bitsPerPixel = 8;
    alpha.fields.bytesPerPixel = 1;
    alpha.fields.bytesPerLine = 512;
    std::fill(alpha.bytes.begin(), alpha.bytes.begin() + 512 * 512, 77);
    texture->BlitAlphaTexture(&large.fields, &alpha.fields);
    EXPECT_EQ(texel(texture->getOgreTexturePointer(), 5, 5)[3], 77);
  });
}

// The blitted texture on a quad over the whole window, read back, against the pattern scaled by
// ImageMagick; a reload of every texture brings the same frame back.
TEST_F(TextureWrapperTest, ABlittedTextureDrawsThePatternScaledAndSurvivesAReload) {
  onVm([&] {
    KQ7::SWindow* window = makeRenderWindow(256, 256);
    KQ7::SScene* s = scene();
    KQ7::STexture* texture = s->CreateTexture("sGeneral", "blitted", "", 256, 256);
    ASSERT_TRUE(texture->getOgreTexturePointer());
    // Before any blit a reload leaves the texture as OGRE made it.
    Ogre::TextureManager::getSingleton().reloadAll();
    Bitmap bitmap(100, 50, pattern);
    texture->BlitTexture(&bitmap.fields);

    KQ7::SMaterial* material = s->CreateMaterial("sGeneral", "quad", false);
    material->SetLightingEnabled(false);
    KQ7::SPass* pass = material->GetTechnique(0)->GetPass(0);
    pass->SetTexture(0, texture, "diffuse");
    pass->GetTextureUnitState(0)->setTextureFiltering(Ogre::TFO_NONE);
    Ogre::SceneManager* manager = s->GetOgreScenePointer();
    Ogre::Camera* camera = manager->createCamera("eye");
    manager->getRootSceneNode()->attachObject(camera);
    auto* quad = new Ogre::Rectangle2D(true);
    quad->setCorners(-1, 1, 1, -1);
    quad->setBoundingBox(Ogre::AxisAlignedBox::BOX_INFINITE);
    quad->setMaterial(material->getOgreMaterialPointer());
    manager->getRootSceneNode()->attachObject(quad);
    window->GetOgreRenderWindowPointer()->addViewport(camera);

    const std::string dir = ::testing::TempDir();
    bitmap.save(dir + "blit_pattern.png");
    ASSERT_EQ(std::system(("convert '" + dir + "blit_pattern.png' -filter Triangle -resize '256x256!' '" + dir +
                           "blit_pattern_256.png'")
                              .c_str()),
              0);
    FrameTolerance tolerance;
    tolerance.fuzzPercent = 3.0;
    tolerance.sharePercent = 0.0;
    for (int i = 0; i < 2; i++) root().Update();
    window->WriteContentsToFile(dir + "blit_frame.png");
    EXPECT_TRUE(framesMatch(dir + "blit_frame.png", dir + "blit_pattern_256.png", tolerance));

    Ogre::TextureManager::getSingleton().reloadAll();
    for (int i = 0; i < 2; i++) root().Update();
    window->WriteContentsToFile(dir + "blit_frame_reloaded.png");
    EXPECT_TRUE(framesMatch(dir + "blit_frame_reloaded.png", dir + "blit_pattern_256.png", tolerance));

    window->GetOgreRenderWindowPointer()->removeAllViewports();
    manager->getRootSceneNode()->detachObject(quad);
    delete quad;
    root().DeleteScene(s);
    root().DeleteRenderWindow(window);
  });
}

// A lit material without lights shows its ambient colour times the scene's white ambient light.
TEST_F(TextureWrapperTest, TheAmbientColourSetThroughTheWrapperIsDrawnUnderWhiteAmbientLight) {
  onVm([&] {
    KQ7::SWindow* window = makeRenderWindow(64, 48);
    KQ7::SScene* s = scene();
    s->SetAmbientLight(Ogre::ColourValue::White);
    KQ7::SMaterial* material = s->CreateMaterial("sGeneral", "ambient", false);
    material->SetDiffuseColor(0.0f, 0.0f, 0.0f, 1.0f);
    Ogre::SceneManager* manager = s->GetOgreScenePointer();
    Ogre::Camera* camera = manager->createCamera("eye");
    camera->setNearClipDistance(0.1f);
    Ogre::SceneNode* eye = manager->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 0, 60));
    eye->attachObject(camera);
    Ogre::Entity* cube = manager->createEntity("cube", Ogre::SceneManager::PT_CUBE);
    cube->setMaterial(material->getOgreMaterialPointer());
    manager->getRootSceneNode()->attachObject(cube);
    window->GetOgreRenderWindowPointer()->addViewport(camera)->setBackgroundColour(Ogre::ColourValue::Black);

    const std::array<unsigned char, 3> expected = {51, 102, 153};
    auto drawnNear = [&](const char* form) {
      for (int i = 0; i < 2; i++) root().Update();
      const auto c = pixelAt(window, 32, 24);
      for (int k = 0; k < 3; k++) EXPECT_NEAR(c[k], expected[k], 1) << form << " channel " << k;
    };
    material->SetAmbientColor(0.2f, 0.4f, 0.6f, 1.0f);
    drawnNear("floats");
    material->SetAmbientColor(0.0f, 0.0f, 0.0f, 1.0f);
    material->SetAmbientColor(KQ7::ConversionTools::OgreToZelmColorRGBA(Ogre::ColourValue(0.2f, 0.4f, 0.6f, 1.0f)));
    drawnNear("integer");

    window->GetOgreRenderWindowPointer()->removeAllViewports();
    root().DeleteScene(s);
    root().DeleteRenderWindow(window);
  });
}

}  // namespace
