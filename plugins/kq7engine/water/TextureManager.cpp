// The processor-side normal map: its texture's making and removal, and the copy of an image into
// its texels, each value clamped to a byte.
#include "TextureManager.h"

#include <OgreHardwarePixelBuffer.h>
#include <OgreTextureManager.h>

#include <algorithm>
#include <cstdint>

#include "Hydrax.h"
#include "HydraxLog.h"

namespace Hydrax {

namespace {

// A float outside a byte's range has no byte: it is clamped first, then truncated.
uint8_t toByte(float value) {
  // Written as a negated comparison so that not a number, which fails every comparison, gives 0
  // along with negative values.
  if (!(value > 0)) return 0;
  // Clamping comes before the cast because converting a float beyond the byte range is undefined;
  // 300.0 becomes 255 and 254.9 becomes 254.
  return static_cast<uint8_t>(std::min(value, 255.0f));
}

}  // namespace

TextureManager::TextureManager(Hydrax* hydrax) : mTextureName("HydraxNormalMap"), mCreated(false), mHydrax(hydrax) {}

TextureManager::~TextureManager() {
  remove();
  mTexture.reset();
}

void TextureManager::create(const Size& size) {
  // The old texture goes first, so a repeated call with another size never meets its own name.
  remove();
  _createTexture(mTexture, mTextureName, size);
  // Reloaded only once the texture is registered under its name, so that the material can pick it
  // up.
  mHydrax->getMaterialManager()->reload(MaterialManager::MAT_WATER);
  mCreated = true;
}

void TextureManager::remove() {
  if (!mCreated) return;
  // The pointer is null once Ogre's texture manager is gone; then only the reference held here is
  // dropped.
  if (Ogre::TextureManager* textures = Ogre::TextureManager::getSingletonPtr()) {
    if (textures->resourceExists(mTextureName, Ogre::RGN_AUTODETECT)) textures->remove(mTextureName, Ogre::RGN_AUTODETECT);
  }
  mTexture.reset();
  mCreated = false;
}

bool TextureManager::_createTexture(Ogre::TexturePtr& texture, const std::string& name, const Size& size) {
  try {
    Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
    // createManual throws for a name already in use, so any texture still registered under it is
    // removed, even one that remove() skipped because mCreated was false.
    if (textures.resourceExists(name, Ogre::RGN_AUTODETECT)) textures.remove(name, Ogre::RGN_AUTODETECT);
    texture = textures.createManual(name, "Hydrax", Ogre::TEX_TYPE_2D, size.Width, size.Height, 1, 0,
                                    Ogre::PF_B8G8R8A8, Ogre::TU_DYNAMIC_WRITE_ONLY, nullptr, false, 0);
    texture->load();
    return true;
  } catch (const Ogre::Exception& e) {
    texture.reset();
    logMessage(e.getFullDescription());
    return false;
  }
}

bool TextureManager::_updateNormalMap(Image& image) {
  // Both are checked because create() sets the flag even when _createTexture caught an exception
  // and left the pointer empty.
  if (!mCreated || !mTexture) {
    logMessage("Error in TextureManager::_updateNormalMap, create() does not called.");
    return false;
  }
  if (image.getChannels() != Image::TYPE_RGB) {
    logMessage("Error in TextureManager::_updateNormalMap, Image type isn't correct.");
    return false;
  }
  const int width = static_cast<int>(mTexture->getWidth()), height = static_cast<int>(mTexture->getHeight());
  // A 256 x 256 texture needs a 257 x 257 image; the image's last column and row are not copied.
  if (image.getWidth() - 1 != width || image.getHeight() - 1 != height) {
    logMessage("Error in TextureManager::update, Update size doesn't correspond to " + mTextureName + " texture size");
    return false;
  }
  Ogre::HardwarePixelBufferSharedPtr buffer = mTexture->getBuffer();
  uint8_t* data = static_cast<uint8_t*>(buffer->lock(Ogre::HardwareBuffer::HBL_NORMAL));
  const size_t capacity = buffer->getSizeInBytes();
  size_t at = 0;
  // One run from the buffer's start, a column of texels after the other.
  for (int x = 0; x < width; x++) {
    for (int y = 0; y < height && at + 4 <= capacity; y++, at += 4) {
      // Channels are written in reverse for the blue-first format: an image value of (10, 20, 30)
      // is stored as 30, 20, 10, 255.
      data[at] = toByte(image.getValue(x, y, 2));
      data[at + 1] = toByte(image.getValue(x, y, 1));
      data[at + 2] = toByte(image.getValue(x, y, 0));
      data[at + 3] = 255;
    }
  }
  buffer->unlock();
  return true;
}

}  // namespace Hydrax
