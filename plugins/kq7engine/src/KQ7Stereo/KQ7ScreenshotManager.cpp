// The tiled screenshot (see KQ7ScreenshotManager.h): the grid and the capture texture at
// construction, then the capture with the camera and the stereo mode given back on every path.
#include "KQ7ScreenshotManager.h"

#include <OgreCamera.h>
#include <OgreImage.h>
#include <OgreRenderTexture.h>
#include <OgreRoot.h>
#include <OgreTextureManager.h>
#include <OgreViewport.h>

#include <filesystem>

#include "KQ7Camera.h"
#include "KQ7ConversionTools.h"
#include "KQ7ViewPort.h"
#include "KQ7Window.h"
#include "OgreBridge.h"

namespace KQ7 {

namespace {

// Renders a viewport's camera into an off-screen texture of the viewport's size and writes the
// picture, scaled to the requested size, to a file. The constructor checks the request, works out
// the tile grid and allocates the buffers; MakeScreenshot() then renders once, or through
// renderTiles() when the request is larger than the viewport. Two stack objects, MonoView and
// CameraState, put back the stereo mode and the camera settings they saved, also when an exception
// ends the capture. A default-constructed manager has no target, so MakeScreenshot() throws.
const char* const SOURCE = "SScreenshotManager";

// Doesn't return: the constructor relies on the throw to stop at the first failed check.
void refuse(const std::string& why) { OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, why, SOURCE); }

// The quotient rounded up.
unsigned long long tiles(unsigned long long wanted, unsigned long long size) { return (wanted + size - 1) / size; }

// The window's stereo mode, switched off for a capture and back on when it goes (the stereo output
// gives the viewport its own camera back while off).
class MonoView {
 public:
  explicit MonoView(SWindow* window) : window(window), mode(window->GetStereoMode()) {
    if (mode != StereoManager::NONE) window->SetStereoMode(StereoManager::NONE);
  }
  ~MonoView() {
    if (mode != StereoManager::NONE) window->SetStereoMode(mode);
  }

 private:
  SWindow* window;
  StereoManager::StereoMode mode;
};

// What a capture changes of the camera, given back when it goes.
class CameraState {
 public:
  // The projection matrix is saved even when it isn't a custom one; handing it back with the flag
  // off just lets OGRE compute its own again.
  explicit CameraState(Ogre::Camera* camera)
      : camera(camera), offset(camera->getFrustumOffset()), lodBias(camera->getLodBias()),
        customProjection(camera->isCustomProjectionMatrixEnabled()), projection(camera->getProjectionMatrix()),
        autoAspect(camera->getAutoAspectRatio()), aspect(camera->getAspectRatio()), shownBy(camera->getViewport()) {}
  ~CameraState() {
    camera->setAutoAspectRatio(autoAspect);
    camera->setAspectRatio(aspect);
    camera->setFrustumOffset(offset);
    camera->setLodBias(lodBias);
    camera->setCustomProjectionMatrix(customProjection, projection);
    // The capture's viewport goes with its texture: the camera must not keep it as its last.
    camera->_notifyViewport(shownBy);
    // Forgets the recorded frame times, so the time spent on the capture doesn't show up as a jump
    // in the next frame.
    Ogre::Root::getSingleton().clearEventTimes();
  }

 private:
  Ogre::Camera* camera;
  Ogre::Vector2 offset;
  Ogre::Real lodBias;
  bool customProjection;
  Ogre::Matrix4 projection;
  bool autoAspect;
  Ogre::Real aspect;
  Ogre::Viewport* shownBy;
};

}  // namespace

SScreenshotManager::SScreenshotManager() = default;

SScreenshotManager::SScreenshotManager(SViewPort* shown, unsigned int width, unsigned int height, bool overlays,
                                       bool transparent)
    : requestedWidth(width), requestedHeight(height), showOverlays(overlays), transparentBackground(transparent),
      viewport(shown) {
  if (!shown || !shown->GetCamera() || !shown->GetCamera()->GetOgreCameraPointer()) refuse("The viewport has no camera");
  // Tested while still signed: a negative size would turn into a huge one in the casts below.
  if (shown->GetWidthPixels() <= 0 || shown->GetHeightPixels() <= 0) refuse("The viewport has no pixels");
  if (width == 0 || height == 0) refuse("A screenshot needs a width and a height");
  viewportWidth = static_cast<unsigned int>(shown->GetWidthPixels());
  viewportHeight = static_cast<unsigned int>(shown->GetHeightPixels());
  // Rounded up so that the grid covers the request: 1920 by 1080 from a viewport of 800 by 600
  // takes 3 by 2 tiles, a large image of 2400 by 1200.
  const unsigned long long across = tiles(width, viewportWidth), down = tiles(height, viewportHeight);
  if (across * down > MAX_TILES) refuse("A screenshot of that size needs too many tiles");
  if (across * viewportWidth * down * viewportHeight > MAX_PIXELS) refuse("A screenshot of that size is too large");
  tilesAcross = static_cast<unsigned int>(across);
  tilesDown = static_cast<unsigned int>(down);

  // No extra mipmaps and 4 samples of antialiasing; alpha is stored only for a transparent
  // background.
  captureTexture = Ogre::TextureManager::getSingleton().createManual(
      shown->GetCamera()->GetName() + "/ScreenShotTex", "KQ7/Internal", Ogre::TEX_TYPE_2D, viewportWidth,
      viewportHeight, 1, 0, transparent ? Ogre::PF_B8G8R8A8 : Ogre::PF_B8G8R8, Ogre::TU_RENDERTARGET, nullptr, false,
      4, "");
  captureTarget = captureTexture->getBuffer()->getRenderTarget();
  captureBuffer = captureTexture->getBuffer();
  // The target's preferred format serves for all the buffers in main memory, so their sizes must
  // come from it and not from the format requested above.
  const Ogre::PixelFormat format = captureTarget->suggestPixelFormat();
  const size_t largeWidth = static_cast<size_t>(tilesAcross) * viewportWidth;
  const size_t largeHeight = static_cast<size_t>(tilesDown) * viewportHeight;
  largeBytes.resize(largeWidth * largeHeight * Ogre::PixelUtil::getNumElemBytes(format));
  // The box only points into largeBytes, so that vector must not be resized afterwards.
  largeImage = Ogre::PixelBox(Ogre::Box(0, 0, 0, static_cast<Ogre::uint32>(largeWidth),
                                        static_cast<Ogre::uint32>(largeHeight), 1),
                              format, largeBytes.data());
}

SScreenshotManager::~SScreenshotManager() {
  // Drops this object's hold on the pixel buffer before the texture that owns it is removed.
  captureBuffer.reset();
  if (captureTexture) Ogre::TextureManager::getSingleton().remove(captureTexture);
}

void SScreenshotManager::renderTiles(Ogre::Camera* camera, Ogre::Viewport* capture) {
  // An overlay would be drawn whole into each tile, so a tiled picture has none, whatever
  // showOverlays says.
  capture->setOverlaysEnabled(false);
  const Ogre::RealRect extents = camera->getFrustumExtents();
  // Doubling the right edge gives the full width only because MakeScreenshot() has zeroed the
  // frustum offset, which centres the view. With right = 1.2 and 3 tiles, each is 0.8 wide and
  // they start at -1.2, -0.4 and 0.4. Rows go down from the top edge, as image rows do.
  const Ogre::Real tileWidth = 2 * extents.right / static_cast<Ogre::Real>(tilesAcross);
  const Ogre::Real tileHeight = 2 * extents.top / static_cast<Ogre::Real>(tilesDown);
  const Ogre::PixelFormat format = largeImage.format;
  std::vector<unsigned char> tile(static_cast<size_t>(viewportWidth) * viewportHeight * Ogre::PixelUtil::getNumElemBytes(format));
  const Ogre::PixelBox tileBox(viewportWidth, viewportHeight, 1, format, tile.data());
  for (unsigned int r = 0; r < tilesDown; r++) {
    for (unsigned int c = 0; c < tilesAcross; c++) {
      const Ogre::Real left = extents.left + static_cast<Ogre::Real>(c) * tileWidth;
      const Ogre::Real top = extents.top - static_cast<Ogre::Real>(r) * tileHeight;
      camera->setFrustumExtents(left, left + tileWidth, top, top - tileHeight);
      Ogre::Root::getSingleton().clearEventTimes();
      captureTarget->update(true);
      // Through a tile of its own: the large image's rows are longer than the buffer's.
      captureBuffer->blitToMemory(tileBox);
      Ogre::PixelUtil::bulkPixelConversion(
          tileBox, largeImage.getSubVolume(Ogre::Box(c * viewportWidth, r * viewportHeight, (c + 1) * viewportWidth,
                                                     (r + 1) * viewportHeight)));
    }
  }
  // CameraState doesn't save the extents; without this the camera would go on showing just the
  // last tile.
  camera->resetFrustumExtents();
}

void SScreenshotManager::MakeScreenshot(std::string path) {
  if (!captureTarget) OGRE_EXCEPT(Ogre::Exception::ERR_INVALID_STATE, "The screenshot has no viewport", SOURCE);
  // Must come before the camera is fetched, since switching stereo off can change which camera the
  // viewport has. Destruction runs in reverse order, so the camera is restored before stereo
  // returns.
  const MonoView mono(viewport->GetParentWindow());
  Ogre::Camera* camera = viewport->GetCamera()->GetOgreCameraPointer();
  const CameraState kept(camera);
  // A second capture would otherwise add another viewport at z-order 0, which OGRE refuses.
  captureTarget->removeAllViewports();
  Ogre::Viewport* capture = captureTarget->addViewport(camera, 0, 0, 0, 1, 1);
  // The capture's own viewport would set the aspect ratio of its tile otherwise.
  camera->setAutoAspectRatio(false);
  // Uses the request's ratio, not the grid's. For 1920 by 1080 the view is 1.78 wide to high but
  // fills 2400 by 1200; scaling by 0.8 across and 0.9 down removes that distortion.
  camera->setAspectRatio(static_cast<float>(requestedWidth) / static_cast<float>(requestedHeight));
  camera->setFrustumOffset(Ogre::Vector2(0, 0));
  // A high bias makes OGRE choose more detailed meshes than the distance would call for.
  camera->setLodBias(10.0f);
  camera->setCustomProjectionMatrix(false, Ogre::Matrix4::IDENTITY);
  capture->setClearEveryFrame(true, Ogre::FBT_COLOUR | Ogre::FBT_DEPTH);
  capture->setBackgroundColour(transparentBackground ? Ogre::ColourValue(1, 1, 1, 0)
                                                     : viewport->GetOgreViewPortPointer()->getBackgroundColour());
  capture->setOverlaysEnabled(showOverlays);
  // The OGRE viewport's scheme: the engine's name of it drops the shader generator's prefix.
  capture->setMaterialScheme(viewport->GetOgreViewPortPointer()->getMaterialScheme());

  const Ogre::PixelFormat format = largeImage.format;
  const size_t pixelBytes = Ogre::PixelUtil::getNumElemBytes(format);
  std::vector<unsigned char> single;
  // Copies the box, not the pixels: source still refers to the large image's memory until the
  // single render replaces it.
  Ogre::PixelBox source = largeImage;
  if (tilesAcross > 1 || tilesDown > 1) {
    renderTiles(camera, capture);
  } else {
    captureTarget->update(true);
    single.resize(static_cast<size_t>(viewportWidth) * viewportHeight * pixelBytes);
    source = Ogre::PixelBox(viewportWidth, viewportHeight, 1, format, single.data());
    captureTarget->copyContentsToMemory(Ogre::Box(0, 0, viewportWidth, viewportHeight), source,
                                        Ogre::RenderTarget::FB_AUTO);
  }
  std::vector<unsigned char> scaled(static_cast<size_t>(requestedWidth) * requestedHeight * pixelBytes);
  const Ogre::PixelBox target(requestedWidth, requestedHeight, 1, format, scaled.data());
  Ogre::Image::scale(source, target, Ogre::Image::FILTER_LINEAR);
  single.clear();
  Ogre::Image image;
  // The false flag leaves the memory with scaled, which therefore has to outlive the image.
  image.loadDynamicImage(scaled.data(), requestedWidth, requestedHeight, 1, format, false);
  if (!OgreBridge::CanSaveImage(path)) {
    OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, "No image writer for \"" + path + "\"", SOURCE);
  }
  std::filesystem::path file(path);
  if (!ConversionTools::SaveOgreImage(image, file)) {
    OGRE_EXCEPT(Ogre::Exception::ERR_CANNOT_WRITE_TO_FILE, "The screenshot could not be written to \"" + path + "\"",
                SOURCE);
  }
}

}  // namespace KQ7
