// The texture the water fills on the processor: the normal map "HydraxNormalMap" of the texture
// normal mode, copied from a three-channel image. Owned by the water object.
#pragma once

#include <OgreTexture.h>

#include <string>

#include "Image.h"
#include "Size.h"

namespace Hydrax {

class Hydrax;

class TextureManager {
 public:
  explicit TextureManager(Hydrax* hydrax);
  ~TextureManager();
  TextureManager(const TextureManager&) = delete;
  TextureManager& operator=(const TextureManager&) = delete;

  // A new texture of that size in place of the old one; the water material takes it.
  void create(const Size& size);
  void remove();
  // Copies the image, one texel larger than the texture each way, into the texture's texels as
  // blue, green, red, 255; false with a log line for a wrong type or size or before create.
  bool _updateNormalMap(Image& image);
  bool _createTexture(Ogre::TexturePtr& texture, const std::string& name, const Size& size);

  bool isCreated() const { return mCreated; }
  const Ogre::TexturePtr& getTexture() const { return mTexture; }
  const std::string& getTextureName() const { return mTextureName; }

 private:
  Ogre::TexturePtr mTexture;
  std::string mTextureName;
  bool mCreated;
  Hydrax* mHydrax;
};

}  // namespace Hydrax
