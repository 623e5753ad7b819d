// The texture wrapper's life with its OGRE texture (see KQ7Texture.h).
#include "KQ7Texture.h"

#include <algorithm>

#include "KQ7Root.h"
#include "KQ7VmObjects.h"
#include "KQ7ZELM.h"

namespace KQ7 {

namespace {

void logOgreError(const Ogre::Exception& e) {
  ww->MMechostr(2, "An exception has occurred: %s\n", e.getDescription().c_str());
}

}  // namespace

STexture::STexture(SScene* scene, const std::string& group, const std::string& name, const std::string& file,
                   const int& width, const int& height)
    : SData(name), scene(scene), groupName(group) {
  Ogre::TextureManager& manager = Ogre::TextureManager::getSingleton();
  texture = manager.getByName(name, group);
  if (texture) return;
  try {
    Ogre::Image image;
    image.load(file, group);
    texture = manager.loadImage(name, group, image, Ogre::TEX_TYPE_2D);
  } catch (const Ogre::Exception& e) {
    logOgreError(e);
    Ogre::PixelFormat format = Ogre::PF_A8R8G8B8;
    if (SRoot* root = SRoot::getSingletonPtr()) root->GetRttPixelFormat(format, true, false);
    // OGRE refuses textures without pixels.
    texture = manager.createManual(name, group, Ogre::TEX_TYPE_2D, static_cast<Ogre::uint>(std::max(width, 1)),
                                   static_cast<Ogre::uint>(std::max(height, 1)), 0, format);
  }
}

STexture::STexture(SScene* scene, const std::string& group, const std::string& name, Ogre::Image image)
    : SData(name), scene(scene), groupName(group) {
  Ogre::TextureManager& manager = Ogre::TextureManager::getSingleton();
  try {
    texture = manager.getByName(name, group);
    if (texture) {
      texture->unload();
      texture->loadImage(image);
    } else {
      texture = manager.loadImage(name, group, image, Ogre::TEX_TYPE_2D);
    }
  } catch (const Ogre::Exception& e) {
    logOgreError(e);
  }
}

STexture::~STexture() {
  ForgetVmObject(KQ7TEXTURE, this);
  if (!texture) return;
  const Ogre::ResourceHandle handle = texture->getHandle();
  texture.reset();
  // The scene removed it already when it deleted the texture; OGRE refuses unknown handles.
  Ogre::TextureManager* manager = Ogre::TextureManager::getSingletonPtr();
  if (manager && manager->getByHandle(handle)) manager->remove(handle);
}

}  // namespace KQ7
