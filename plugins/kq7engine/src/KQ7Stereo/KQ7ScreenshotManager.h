// Pictures of a viewport at any size (KQ7::SScreenshotManager): the view cut into tiles of the
// viewport's size, each rendered off-screen with an off-centre frustum, assembled, scaled to the
// requested size and saved by the file's extension. The viewport natives build one per request.
#pragma once

#include <OgreHardwarePixelBuffer.h>
#include <OgrePixelFormat.h>
#include <OgreTexture.h>

#include <string>
#include <vector>

namespace KQ7 {

class SViewPort;

class SScreenshotManager {
 public:
  // The most tiles and large-image pixels a request may take.
  static const unsigned long long MAX_TILES = 4096;
  static const unsigned long long MAX_PIXELS = 1ull << 29;

  SScreenshotManager();
  // Refuses, with OGRE's invalid-parameters exception and nothing made, a viewport without camera
  // or pixels, a size of 0 and a grid or large image past the limits above.
  SScreenshotManager(SViewPort* viewport, unsigned int width, unsigned int height, bool showOverlays,
                     bool transparentBackground);
  ~SScreenshotManager();
  SScreenshotManager(const SScreenshotManager&) = delete;
  SScreenshotManager& operator=(const SScreenshotManager&) = delete;

  // Renders and saves to `path`; the camera and the window's stereo mode are as before on every
  // way out, also when the save fails.
  void MakeScreenshot(std::string path);

  unsigned int GetTilesAcross() const { return tilesAcross; }
  unsigned int GetTilesDown() const { return tilesDown; }
  const Ogre::PixelBox& GetLargeImage() const { return largeImage; }
  const Ogre::TexturePtr& GetCaptureTexture() const { return captureTexture; }

 private:
  void renderTiles(Ogre::Camera* camera, Ogre::Viewport* capture);

  unsigned int tilesAcross = 0, tilesDown = 0;
  unsigned int viewportWidth = 0, viewportHeight = 0;
  unsigned int requestedWidth = 0, requestedHeight = 0;
  bool showOverlays = false;
  bool transparentBackground = false;
  Ogre::TexturePtr captureTexture;
  Ogre::RenderTarget* captureTarget = nullptr;
  Ogre::HardwarePixelBufferSharedPtr captureBuffer;
  std::vector<unsigned char> largeBytes;
  Ogre::PixelBox largeImage;
  SViewPort* viewport = nullptr;
};

}  // namespace KQ7
