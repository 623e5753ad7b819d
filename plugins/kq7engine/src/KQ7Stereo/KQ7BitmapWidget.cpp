// The bitmap widget: texture and staging buffer sized from the incoming pixels, the three updates
// with their load events, the reload from the staging buffer and the transparent-pixel test (see
// KQ7BitmapWidget.h).
#include "KQ7BitmapWidget.h"

#include <cstdlib>
#include <cstring>

#include "KQ7WidgetManager.h"
#include "plugin_kernel.h"

namespace KQ7 {

namespace {

// Keeps a widget's pixels in a staging buffer in main memory and copies them to its texture. Each
// update checks its input, lets CheckSizeAndAlloc() remake texture and buffer if size or alpha
// changed, fills the buffer and calls upload() between the load-start and load-end events. The
// buffer stays after the upload because loadResource() sends it again when the texture is reloaded
// and CheckPixelAlpha() reads it for its transparency test. Both rely on stagingFormat describing
// the bytes the buffer holds at that moment.
bool sideAccepted(int side) { return side > 0 && static_cast<unsigned int>(side) <= SWidget::MAX_TEXTURE_SIDE; }

}  // namespace

SBitmapWidget::SBitmapWidget(SScene* scene, const std::string& name, const int& left, const int& top,
                             const unsigned short& width, const unsigned short& height, SViewPort* viewport,
                             const unsigned int& zOrder)
    : SWidget(scene, name, left, top, width, height, viewport, zOrder, "BitmapWidget") {
  CommonConstructorSequence();
}

SBitmapWidget::SBitmapWidget(SScene* scene, const std::string& name, const int& left, const int& top,
                             const unsigned short& width, const unsigned short& height, SViewPort* viewport)
    : SWidget(scene, name, left, top, width, height, viewport, "BitmapWidget") {
  CommonConstructorSequence();
}

SBitmapWidget::SBitmapWidget(SScene* scene, const std::string& name, const unsigned short& width,
                             const unsigned short& height, SMaterial* material, const unsigned short& technique,
                             const unsigned short& pass, const unsigned short& textureUnit)
    : SWidget(scene, name, width, height, material, technique, pass, textureUnit, "BitmapWidget") {
  CommonConstructorSequence();
}

SBitmapWidget::~SBitmapWidget() { freeStaging(); }

void SBitmapWidget::CommonConstructorSequence() {
  bufferWidth = bufferHeight = 0;
  stagingBuffer = nullptr;
  stagingBytes = 0;
  alpha = false;
}

// Can be called repeatedly, as free() accepts null; the memory comes from calloc(), so delete
// would be wrong here.
void SBitmapWidget::freeStaging() {
  free(stagingBuffer);
  stagingBuffer = nullptr;
  stagingBytes = 0;
}

// The buffer's sides are read back from the texture actually made, since they can differ from the
// base size. If no texture results, both sides are 0 and no staging buffer exists, a state that
// ready() reports to the updates.
void SBitmapWidget::remake(unsigned int baseWidth, unsigned int baseHeight, bool withAlpha) {
  textureWidth = baseWidth;
  textureHeight = baseHeight;
  // The old pixels go before the new texture is made: should its creation reach loadResource(),
  // there is nothing of the former size left to upload.
  freeStaging();
  CreateTexture(withAlpha);
  alpha = withAlpha;
  if (!texture) {
    bufferWidth = bufferHeight = 0;
    return;
  }
  // A level of 64 by 32 gets at least 64 * 32 * 4 = 8192 bytes, so packed rows of 3 or 4 bytes a
  // pixel both fit.
  const Ogre::HardwarePixelBufferSharedPtr level = texture->getBuffer(0, 0);
  bufferWidth = static_cast<unsigned int>(level->getWidth());
  bufferHeight = static_cast<unsigned int>(level->getHeight());
  // Room for four bytes a pixel, or more when the texture's own format takes more.
  const size_t bytes = std::max<size_t>(size_t(bufferWidth) * bufferHeight * 4,
                                        Ogre::PixelUtil::getMemorySize(bufferWidth, bufferHeight, 1,
                                                                       level->getFormat()));
  // Cleared, as the texture is: a reload before the first pixels shows the same transparent black.
  stagingBuffer = static_cast<unsigned char*>(calloc(bytes, 1));
  stagingBytes = stagingBuffer ? bytes : 0;
  stagingFormat = level->getFormat();
}

void SBitmapWidget::CheckSizeAndAlloc(const unsigned int& baseWidth, const unsigned int& baseHeight,
                                      const bool& withAlpha) {
  const SPoint<unsigned int> target = TextureSizeFor(baseWidth, baseHeight, textureRatio, compensateNPOT, true);
  // Frames of the same size and kind reuse the texture; going from 3 to 4 bytes a pixel changes
  // the alpha flag and remakes it.
  if (texture && target.x == bufferWidth && target.y == bufferHeight && withAlpha == alpha) return;
  remake(baseWidth, baseHeight, withAlpha);
}

void SBitmapWidget::SetSizeImpl(const unsigned short& newWidth, const unsigned short& newHeight) {
  const SPoint<unsigned int> target = TextureSizeFor(newWidth, newHeight, textureRatio, compensateNPOT, true);
  if (target.x == bufferWidth && target.y == bufferHeight) return;
  // Keeps the present alpha choice. The remake drops the old pixels, so the widget stays blank
  // until the next update.
  remake(newWidth, newHeight, alpha);
}

bool SBitmapWidget::ready() const {
  if (texture && stagingBuffer) return true;
  if (ww) ww->MMechostr(16, ">>>> SBitmapWidget : Texture creation failed.\n");
  return false;
}

// Needs a texture and a filled staging buffer, which callers check first. The source has the same
// size as the level, so the blit at most converts from stagingFormat to the texture's format.
void SBitmapWidget::upload() {
  const Ogre::HardwarePixelBufferSharedPtr level = texture->getBuffer(0, 0);
  const Ogre::PixelBox source(bufferWidth, bufferHeight, 1, stagingFormat, stagingBuffer);
  level->blitFromMemory(source, Ogre::Box(0, 0, 0, level->getWidth(), level->getHeight(), level->getDepth()));
}

void SBitmapWidget::UpdateRawData(const unsigned char* data, int pixelsWide, int pixelsHigh, int bytesPerPixel,
                                  size_t length, size_t stride) {
  if (!data || bytesPerPixel < 3 || bytesPerPixel > 4 || !sideAccepted(pixelsWide) || !sideAccepted(pixelsHigh)) {
    return;
  }
  const uint64_t rowBytes = uint64_t(pixelsWide) * bytesPerPixel;
  // The last row needs only its pixels, not a whole stride: 100 by 10 pixels of 3 bytes with a
  // stride of 304 need 9 * 304 + 300 = 3036 bytes. The 64-bit arithmetic keeps the products from
  // wrapping.
  if (stride < rowBytes || length < uint64_t(pixelsHigh - 1) * stride + rowBytes) return;
  CheckSizeAndAlloc(pixelsWide, pixelsHigh, bytesPerPixel == 4);
  if (!ready()) return;
  SWidgetManager& widgets = SWidgetManager::getSingleton();
  widgets._FireOnLoadStart(this);
  if (static_cast<unsigned int>(pixelsWide) == bufferWidth && static_cast<unsigned int>(pixelsHigh) == bufferHeight) {
    // Copies row by row to drop the padding: the staging rows are packed, as upload() and
    // CheckPixelAlpha() assume.
    for (int y = 0; y < pixelsHigh; y++) memcpy(stagingBuffer + y * rowBytes, data + y * stride, rowBytes);
    stagingFormat = bytesPerPixel == 4 ? Ogre::PF_A8R8G8B8 : Ogre::PF_R8G8B8;
  } else {
    // When the sizes differ, the converter fills the whole buffer in the texture's own format, so
    // stagingFormat must be set before it is passed on.
    stagingFormat = texture->getBuffer(0, 0)->getFormat();
    ConversionTools::ZelmBitmapGetRGBA(data, pixelsWide, pixelsHigh, bytesPerPixel, static_cast<int>(stride),
                                       bufferWidth, bufferHeight, stagingFormat, stagingBuffer);
  }
  upload();
  widgets._FireOnLoadEnd(this);
}

void SBitmapWidget::updateFromBitmap(ObjBitmap* bitmap, ObjBitmap* alphaLayer) {
  if (!bitmap || !sideAccepted(bitmap->width) || !sideAccepted(bitmap->height)) return;
  // The presence of an alpha layer alone decides whether the texture has alpha; a single bitmap
  // gives an opaque one.
  CheckSizeAndAlloc(bitmap->width, bitmap->height, alphaLayer != nullptr);
  if (!ready()) return;
  SWidgetManager& widgets = SWidgetManager::getSingleton();
  widgets._FireOnLoadStart(this);
  stagingFormat = texture->getBuffer(0, 0)->getFormat();
  ConversionTools::ZelmBitmapGetRGBA(bitmap, alphaLayer, bufferWidth, bufferHeight, stagingFormat, stagingBuffer);
  upload();
  widgets._FireOnLoadEnd(this);
}

void SBitmapWidget::UpdateRawData(ObjBitmap* bitmap) { updateFromBitmap(bitmap, nullptr); }

void SBitmapWidget::UpdateRawData(ObjBitmap* bitmap, ObjBitmap* alphaLayer) { updateFromBitmap(bitmap, alphaLayer); }

void SBitmapWidget::loadResource(Ogre::Resource* resource) {
  try {
    // A reload after an unload has to make the texture's storage again before it is written.
    static_cast<Ogre::Texture*>(resource)->createInternalResources();
    if (stagingBuffer && texture) upload();
  } catch (const Ogre::Exception& e) {
    // OGRE reloads inside a frame: the texture keeps its cleared content and the frame goes on.
    if (!reloadWarned) {
      Ogre::LogManager::getSingleton().logMessage("Widget texture reload failed: " + e.getDescription(),
                                                  Ogre::LML_WARNING);
    }
    reloadWarned = true;
  }
  textureLoaded = true;
}

bool SBitmapWidget::CheckPixelAlpha(const int& x, const int& y) {
  if (!texture || !textureWidth || !textureHeight || !width || !height) return false;
  // Maps widget coordinates to texture pixels: x = 50 in a widget 200 wide over a texture width of
  // 100 gives 25. At x = 200 the result is 100, just outside, and the test below rejects it.
  const int tx = static_cast<int>(static_cast<float>(x) / width * textureWidth);
  const int ty = static_cast<int>(static_cast<float>(y) / height * textureHeight);
  if (tx < 0 || ty < 0 || static_cast<unsigned int>(tx) >= textureWidth ||
      static_cast<unsigned int>(ty) >= textureHeight) {
    return false;
  }
  // Without alpha every point inside is opaque, so the buffer isn't read.
  if (!alpha) return true;
  if (!stagingBuffer || static_cast<unsigned int>(tx) >= bufferWidth || static_cast<unsigned int>(ty) >= bufferHeight) {
    return false;
  }
  // The offset counts packed pixels: with 4 bytes a pixel and a buffer 64 wide, pixel 3, 2 starts
  // at (2 * 64 + 3) * 4 = 524.
  const size_t pixelBytes = Ogre::PixelUtil::getNumElemBytes(stagingFormat);
  Ogre::ColourValue colour;
  Ogre::PixelUtil::unpackColour(&colour, stagingFormat,
                                stagingBuffer + (size_t(ty) * bufferWidth + size_t(tx)) * pixelBytes);
  // An alpha equal to the threshold still counts as transparent.
  return colour.a > transparentThreshold;
}

void SBitmapWidget::LoadURL(const std::string& url) {
  // The event has to go out before the throw, which ends the method; listeners hear of the failure
  // as well as the caller.
  SWidgetManager::getSingleton()._FireOnLoadError(this, 0, url);
  OGRE_EXCEPT(Ogre::Exception::ERR_NOT_IMPLEMENTED,
              "Cannot directly load an URL in a Bitmap widget, use \"UpdateRawData\" function!",
              "SBitmapWidget::LoadURL");
}

void SBitmapWidget::LoadFile(const std::string& file) {
  SWidgetManager::getSingleton()._FireOnLoadError(this, 0, file);
  OGRE_EXCEPT(Ogre::Exception::ERR_NOT_IMPLEMENTED,
              "Cannot load a file directly in a Bitmap widget, use \"UpdateRawData\" function!",
              "SBitmapWidget::LoadFile");
}

}  // namespace KQ7
