// Screenshots of a viewport: the grid and the large image of a request, the refusals that come
// before anything is made, a picture cut into tiles against one render of the whole, a one-tile
// capture, a transparent background, a stereo window captured as one view, the writers by extension
// and a failed save that leaves the existing file alone; the camera the same afterwards every time.
#include <OgreOverlay.h>
#include <OgreOverlayContainer.h>
#include <OgreOverlayManager.h>
#include <OgreRenderTexture.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "KQ7ScreenshotManager.h"
#include "OgreBridge.h"
#include "stereo_fixture.h"

namespace {

using S = KQ7::SScreenshotManager;
using Mode = KQ7::StereoManager::StereoMode;
namespace fs = std::filesystem;

// Everything of a camera a capture changes, compared bit for bit.
struct CameraState {
  Ogre::Vector2 offset;
  Ogre::Real lodBias, aspect;
  bool custom, autoAspect;
  Ogre::Matrix4 projection;
  explicit CameraState(Ogre::Camera* c)
      : offset(c->getFrustumOffset()), lodBias(c->getLodBias()), aspect(c->getAspectRatio()),
        custom(c->isCustomProjectionMatrixEnabled()), autoAspect(c->getAutoAspectRatio()),
        projection(c->getProjectionMatrix()) {}
  bool operator==(const CameraState& o) const {
    return std::memcmp(&offset, &o.offset, sizeof offset) == 0 && std::memcmp(&lodBias, &o.lodBias, sizeof lodBias) == 0 &&
           std::memcmp(&aspect, &o.aspect, sizeof aspect) == 0 && custom == o.custom && autoAspect == o.autoAspect &&
           std::memcmp(&projection, &o.projection, sizeof projection) == 0;
  }
};

std::string run(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
    char buffer[256];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class ScreenshotTest : public StereoTest {
 protected:
  std::string file(const std::string& name) const { return ::testing::TempDir() + "screenshot_" + name; }
  static bool captureTextureExists(const std::string& camera) {
    return Ogre::TextureManager::getSingleton().resourceExists(camera + "/ScreenShotTex", "KQ7/Internal");
  }
  // A capture of the stage's viewport, checking the camera is as it was.
  void capture(unsigned int w, unsigned int h, const std::string& path, bool overlays = false, bool transparent = false) {
    const CameraState before(ogreCamera());
    {
      S manager(viewport, w, h, overlays, transparent);
      manager.MakeScreenshot(path);
    }
    EXPECT_TRUE(CameraState(ogreCamera()) == before);
    EXPECT_FALSE(captureTextureExists("eye"));
  }
};

TEST_F(ScreenshotTest, TheGridRoundsUpAndRefusalsComeBeforeAnythingIsMade) {
  onVm([&] {
    stage(1280, 720);
    {
      S manager(viewport, 3000, 2000, false, false);
      EXPECT_EQ(manager.GetTilesAcross(), 3u);
      EXPECT_EQ(manager.GetTilesDown(), 3u);
      EXPECT_EQ(manager.GetLargeImage().getWidth(), 3840u);
      EXPECT_EQ(manager.GetLargeImage().getHeight(), 2160u);
      EXPECT_EQ(manager.GetCaptureTexture()->getName(), "eye/ScreenShotTex");
      EXPECT_EQ(manager.GetCaptureTexture()->getFSAA(), 4u);
      EXPECT_EQ(manager.GetCaptureTexture()->getWidth(), 1280u);
    }
    {
      S exact(viewport, 1280, 1440, false, false);
      EXPECT_EQ(exact.GetTilesAcross(), 1u);
      EXPECT_EQ(exact.GetTilesDown(), 2u);
    }
    KQ7::SViewPort* blind = window->CreateViewport(nullptr, 1, 0, 0, 0.5f, 0.5f);
    KQ7::SViewPort* thin = window->CreateViewport(camera, 2, 0, 0, 0, 0.5f);
    KQ7::SViewPort* small = window->CreateViewport(camera, 3, 0, 0, 0.05f, 0.05f);
    const struct {
      const char* what;
      KQ7::SViewPort* v;
      unsigned int w, h;
    } refusals[] = {{"no camera", blind, 100, 100},          {"no pixels", thin, 100, 100},
                    {"no width", viewport, 0, 100},          {"no height", viewport, 100, 0},
                    {"too many tiles", small, 64 * 65, 36 * 64}, {"too many pixels", viewport, 1280 * 64, 720 * 64},
                    {"no viewport", nullptr, 100, 100}};
    for (const auto& r : refusals) {
      SCOPED_TRACE(r.what);
      EXPECT_NE(errorText([&] { S refused(r.v, r.w, r.h, false, false); }), "no exception");
      EXPECT_FALSE(captureTextureExists("eye"));
    }
    window->DeleteViewport(small);
    window->DeleteViewport(thin);
    window->DeleteViewport(blind);
  });
}

TEST_F(ScreenshotTest, TilesMakeThePictureOneRenderOfTheWholeMakes) {
  const std::string tiled = file("tiled.png"), whole = file("whole.png");
  onVm([&] {
    stage(1280, 720);
    capture(3000, 2000, tiled);
    // The same camera drawn once into a texture of the whole size.
    Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().createManual(
        "ScreenshotTest/whole", "KQ7/Internal", Ogre::TEX_TYPE_2D, 3000, 2000, 1, 0, Ogre::PF_B8G8R8,
        Ogre::TU_RENDERTARGET, nullptr, false, 4, "");
    Ogre::RenderTarget* target = texture->getBuffer()->getRenderTarget();
    Ogre::Viewport* v = target->addViewport(ogreCamera());
    v->setBackgroundColour(viewport->GetOgreViewPortPointer()->getBackgroundColour());
    v->setMaterialScheme(viewport->GetOgreViewPortPointer()->getMaterialScheme());
    v->setOverlaysEnabled(false);
    const CameraState before(ogreCamera());
    ogreCamera()->setAutoAspectRatio(false);
    ogreCamera()->setAspectRatio(1.5f);
    ogreCamera()->setLodBias(10.0f);
    target->update(true);
    std::vector<unsigned char> rgba(3000u * 2000u * 4);
    texture->getBuffer()->blitToMemory(Ogre::PixelBox(3000, 2000, 1, Ogre::PF_A8B8G8R8, rgba.data()));
    OgreBridge::SaveImage(whole, rgba.data(), 3000, 2000);
    ogreCamera()->setAutoAspectRatio(before.autoAspect);
    ogreCamera()->setAspectRatio(before.aspect);
    ogreCamera()->setLodBias(before.lodBias);
    Ogre::TextureManager::getSingleton().remove(texture);
  });
  EXPECT_NE(run("pngcheck " + tiled).find("OK"), std::string::npos);
  EXPECT_EQ(run("identify -format %wx%h " + tiled), "3000x2000");
  const std::string ae = run("compare -metric AE -fuzz 3% " + tiled + " " + whole + " null:");
  EXPECT_LE(std::atof(ae.c_str()), 0.01 * 3000 * 2000) << ae;
  // Rows and columns where the tiles meet differ no more than the picture does on the whole.
  const std::string mean = run("compare -metric MAE " + tiled + " " + whole + " null:");
  const double overall = std::atof(mean.c_str());
  // The boundaries of 720 and 1280 pixels scaled to 2000 / 2160 and 3000 / 3840.
  for (const std::string geometry : {"3000x2+0+666", "3000x2+0+1332", "2x2000+999+0", "2x2000+1999+0"}) {
    const std::string line = run("compare -metric MAE \\( " + tiled + " -crop " + geometry + " \\) \\( " + whole +
                                 " -crop " + geometry + " \\) null:");
    EXPECT_LE(std::atof(line.c_str()), 2 * overall + 1) << geometry << ": " << line << " against " << mean;
  }
}

TEST_F(ScreenshotTest, OneTileTransparencyStereoAndTheWriters) {
  const std::string small = file("small.png"), clear = file("clear.png"), mono = file("mono.png"),
                    stereo = file("stereo.png"), jpg = file("x.jpg"), xyz = file("x.xyz"),
                    overlaid = file("overlaid.png"), tiledOverlay = file("tiled_overlay.png");
  onVm([&] {
    stage(320, 180);
    {
      S one(viewport, 160, 90, false, false);
      EXPECT_EQ(one.GetTilesAcross() * one.GetTilesDown(), 1u);
    }
    // A red panel over the top left quarter.
    Ogre::MaterialPtr red = Ogre::MaterialManager::getSingleton()
                                .getByName("KQ7/Internal/DefaultColor", "KQ7/Internal")
                                ->clone("ScreenshotTest/red", true, "KQ7/Internal");
    red->getTechnique(0)->getPass(0)->setAmbient(1, 0, 0);
    red->getTechnique(0)->getPass(0)->setDepthCheckEnabled(false);
    Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
    Ogre::Overlay* overlay = overlays.create("ScreenshotTest/overlay");
    auto* panel = static_cast<Ogre::OverlayContainer*>(overlays.createOverlayElement("Panel", "ScreenshotTest/panel"));
    panel->setDimensions(0.25f, 0.25f);
    panel->setMaterial(red);
    overlay->add2D(panel);
    overlay->show();
    capture(320, 180, overlaid, true);
    capture(640, 360, tiledOverlay, true);
    overlay->hide();
    capture(320, 180, small);
    capture(320, 180, clear, false, true);
    capture(320, 180, mono);
    viewport->RegisterStereoViewport();
    window->SetStereoMode(Mode::SIDE_BY_SIDE);
    capture(320, 180, stereo);
    EXPECT_EQ(window->GetStereoMode(), Mode::SIDE_BY_SIDE);
    window->SetStereoMode(Mode::NONE);
    capture(160, 90, jpg);
    const CameraState before(ogreCamera());
    EXPECT_NE(errorText([&] {
                S manager(viewport, 160, 90, false, false);
                manager.MakeScreenshot(xyz);
              }),
              "no exception");
    EXPECT_TRUE(CameraState(ogreCamera()) == before);
  });
  EXPECT_EQ(run("identify -format %wx%h " + small), "320x180");
  // The overlay only in a one-tile capture that asks for it.
  const std::string corner = " -format '%[fx:int(255*p{10,10}.r+0.5)],%[fx:int(255*p{10,10}.g+0.5)]' info:";
  EXPECT_EQ(run("convert " + overlaid + corner), "255,0");
  // The clear colour's green, 0.3 of 255, lies halfway between 76 and 77: Mesa's software renderer
  // takes 76 in the x86-64 build and 77 in the i386 one.
  for (const std::string& shot : {small, tiledOverlay}) {
    const std::string colour = run("convert " + shot + corner);
    EXPECT_TRUE(colour == "51,76" || colour == "51,77") << shot << ": " << colour;
  }
  EXPECT_EQ(run("identify -format %A " + clear), "True");
  EXPECT_EQ(run("convert " + clear + " -format '%[fx:int(255*p{1,1}.a)]' info:"), "0");
  // Without the flag the background is the viewport's colour (0.2, 0.3, 0.4).
  EXPECT_EQ(run("convert " + small + " -format '%[fx:int(255*p{1,1}.r+0.5)],%[fx:int(255*p{1,1}.b+0.5)]' info:"), "51,102");
  EXPECT_EQ(run("compare -metric AE " + mono + " " + stereo + " null:"), "0");
  EXPECT_EQ(run("identify -format %m " + jpg), "JPEG");
  EXPECT_FALSE(fs::exists(xyz));
}

TEST_F(ScreenshotTest, AFailedSaveLeavesTheFileThatWasThere) {
  const std::string folder = file("locked");
  fs::create_directories(folder);
  const std::string path = folder + "/kept.png";
  { std::ofstream(path, std::ios::binary) << "not a picture"; }
  // A file in place of the temporary name's directory entry cannot be made: the folder is made
  // read-only, and, for a user that may write anyway, the path is one the writer cannot open.
  chmod(folder.c_str(), 0555);
  const bool writable = access(folder.c_str(), W_OK) == 0;
  const std::string target = writable ? path + "/inside.png" : path;
  onVm([&] {
    stage(160, 90);
    const CameraState before(ogreCamera());
    EXPECT_NE(errorText([&] {
                S manager(viewport, 160, 90, false, false);
                manager.MakeScreenshot(target);
              }),
              "no exception");
    EXPECT_TRUE(CameraState(ogreCamera()) == before);
  });
  EXPECT_EQ(bytesOf(path), "not a picture");
  size_t entries = 0;
  for (const auto& entry : fs::directory_iterator(folder)) entries += entry.path() != path;
  EXPECT_EQ(entries, 0u);
  chmod(folder.c_str(), 0755);
}

}  // namespace
