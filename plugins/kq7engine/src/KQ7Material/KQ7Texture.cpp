// The texture wrapper's life with its OGRE texture, bitmap blits and the reload of manual textures
// (see KQ7Texture.h).
#include "KQ7Texture.h"

#include <cstdlib>

#include <OgreBitwise.h>
#include <OgreMaterialManager.h>
#include <OgreTechnique.h>

#include "KQ7Root.h"
#include "KQ7VmObjects.h"

namespace KQ7 {

namespace {

void logOgreError(const Ogre::Exception& e) {
  Ogre::LogManager::getSingleton().logMessage("An exception has occurred: " + e.getDescription(), Ogre::LML_NORMAL);
}

// Whether the render system wants sides that are powers of two.
bool wantsPowersOfTwo() {
  Ogre::RenderSystem* system = Ogre::Root::getSingletonPtr() ? Ogre::Root::getSingleton().getRenderSystem() : nullptr;
  const Ogre::RenderSystemCapabilities* caps = system ? system->getCapabilities() : nullptr;
  return caps && (!caps->hasCapability(Ogre::RSC_NON_POWER_OF_2_TEXTURES) || caps->getNonPOW2TexturesLimited());
}

// The levels below the top one; a count still unresolved counts none.
size_t lowerLevels(const Ogre::Texture& texture) {
  const Ogre::uint32 count = texture.getNumMipmaps();
  return count == static_cast<Ogre::uint32>(Ogre::MIP_UNLIMITED) ? 0 : count;
}

// Every texture unit of every material that shows the texture is made blank.
void blankUnitsShowing(const Ogre::Texture* shown) {
  Ogre::MaterialManager* materials = Ogre::MaterialManager::getSingletonPtr();
  if (!materials) return;
  for (const auto& entry : materials->getResourceIterator()) {
    Ogre::Material* material = static_cast<Ogre::Material*>(entry.second.get());
    for (Ogre::Technique* technique : material->getTechniques()) {
      for (Ogre::Pass* pass : technique->getPasses()) {
        for (Ogre::TextureUnitState* unit : pass->getTextureUnitStates()) {
          if (unit->_getTexturePtr().get() == shown) unit->setBlank();
        }
      }
    }
  }
}

}  // namespace

STexture::STexture(SScene* scene, const std::string& group, const std::string& name, const std::string& file,
                   const int& width, const int& height)
    : SData(name), scene(scene), groupName(group), width(width), height(height) {
  Ogre::TextureManager& manager = Ogre::TextureManager::getSingleton();
  try {
    texture = manager.getByName(name, group);
  } catch (const Ogre::Exception&) {
    texture.reset();
  }
  if (texture) return;
  try {
    if (!file.empty()) {
      texture = manager.load(file, group, Ogre::TEX_TYPE_2D, Ogre::MIP_DEFAULT, 1.0f, Ogre::PF_UNKNOWN, false);
      return;
    }
    if (width <= 0 || height <= 0 || width > MAX_SIZE || height > MAX_SIZE) {
      Ogre::LogManager::getSingleton().logMessage(
          "[WARNING] Texture size out of range : " + std::to_string(width) + " x " + std::to_string(height),
          Ogre::LML_NORMAL);
      return;
    }
    if (wantsPowersOfTwo()) {
      this->width = static_cast<int>(Ogre::Bitwise::firstPO2From(static_cast<Ogre::uint32>(width)));
      this->height = static_cast<int>(Ogre::Bitwise::firstPO2From(static_cast<Ogre::uint32>(height)));
    }
    Ogre::PixelFormat format = Ogre::PF_A8R8G8B8;
    if (SRoot* root = SRoot::getSingletonPtr()) root->GetRttPixelFormat(format, true, false);
    texture = manager.createManual(name, group, Ogre::TEX_TYPE_2D, static_cast<Ogre::uint>(this->width),
                                   static_cast<Ogre::uint>(this->height), 1, Ogre::MIP_DEFAULT, format,
                                   Ogre::TU_STATIC_WRITE_ONLY, this, false, 0, Ogre::BLANKSTRING);
    texture->load(false);
  } catch (const Ogre::Exception& e) {
    logOgreError(e);
    texture.reset();
  }
}

STexture::STexture(SScene* scene, const std::string& group, const std::string& name, Ogre::Image image)
    : SData(name),
      scene(scene),
      groupName(group),
      width(static_cast<int>(image.getWidth())),
      height(static_cast<int>(image.getHeight())) {
  Ogre::TextureManager& manager = Ogre::TextureManager::getSingleton();
  try {
    texture = manager.getByName(name, group);
    if (!texture) texture = manager.loadImage(name, group, image, Ogre::TEX_TYPE_2D);
  } catch (const Ogre::Exception& e) {
    logOgreError(e);
    texture.reset();
  }
}

STexture::~STexture() {
  ForgetVmObject(KQ7TEXTURE, this);
  if (texture && texture->isManuallyLoaded()) {
    // Units that still show the texture hold it alive, and a material loaded later (the shader
    // generator loads its material while letting a technique go) would reload it through this
    // wrapper, its loader: they are blanked first.
    blankUnitsShowing(texture.get());
    const Ogre::ResourceHandle handle = texture->getHandle();
    texture.reset();
    // The scene may have let OGRE's texture go already; OGRE refuses unknown handles.
    Ogre::TextureManager* manager = Ogre::TextureManager::getSingletonPtr();
    if (manager && manager->getByHandle(handle)) {
      manager->unload(handle);
      manager->remove(handle);
    }
  }
  releaseImage();
}

void STexture::releaseImage() {
  free(image.data);
  image = Ogre::PixelBox();
}

void STexture::BlitTexture(ObjBitmap* bitmap) { BlitAlphaTexture(bitmap, nullptr); }

// The bitmap is converted once, at the texture's size and in its format, into the kept image, which
// then goes into every level as a reload puts it back: OGRE scales it to the levels below.
void STexture::BlitAlphaTexture(ObjBitmap* bitmap, ObjBitmap* alpha) {
  if (!texture) return;
  const Ogre::uint32 width = texture->getWidth();
  const Ogre::uint32 height = texture->getHeight();
  const Ogre::PixelFormat format = texture->getFormat();
  if (!image.data || image.getWidth() != width || image.getHeight() != height || image.format != format) {
    releaseImage();
    void* block = calloc(1, Ogre::PixelUtil::getMemorySize(width, height, 1, format));
    if (!block) return;
    image = Ogre::PixelBox(width, height, 1, format, block);
  }
  ConversionTools::ZelmBitmapGetRGBA(bitmap, alpha, image);
  writeLevels(*texture);
}

void STexture::writeLevels(Ogre::Texture& target) const {
  for (size_t level = 0; level <= lowerLevels(target); level++) target.getBuffer(0, level)->blitFromMemory(image);
}

void STexture::loadResource(Ogre::Resource* resource) {
  auto* loaded = static_cast<Ogre::Texture*>(resource);
  // A reload freed the GPU texture: it is made again before anything goes in.
  loaded->createInternalResources();
  if (image.data) writeLevels(*loaded);
}

}  // namespace KQ7
