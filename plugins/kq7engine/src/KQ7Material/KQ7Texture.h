// The engine's wrapper of an OGRE texture (KQ7::STexture), kept by the scene's texture registry
// under its resource group and name; the material natives blit 2D-plugin bitmaps into it. For the
// manual textures it makes it is OGRE's loader too, so that a reload brings the last blit back.
#pragma once

#include "KQ7Prerequisites.h"

#include <string>

#include "KQ7ConversionTools.h"
#include "KQ7DataZelm.h"

namespace KQ7 {

class SScene;

class STexture : public SData, public Ogre::ManualResourceLoader {
 public:
  // The largest side of a manual texture.
  static constexpr int MAX_SIZE = 16384;

  // OGRE's texture of that name in the group; else the file loaded as a 2D texture; else, for an
  // empty file name, a manual texture of width by height (each side up to MAX_SIZE) in the root's
  // render-target format. A file that does not load, or a size out of bounds, leaves the wrapper
  // without texture (logged).
  STexture(SScene* scene, const std::string& group, const std::string& name, const std::string& file,
           const int& width, const int& height);
  // OGRE's texture of that name in the group, or a new one made from the image; OGRE's failures
  // are logged and leave the wrapper without texture.
  STexture(SScene* scene, const std::string& group, const std::string& name, Ogre::Image image);
  // Removes the texture from OGRE when it is a manual one; a file's texture stays.
  ~STexture() override;

  SScene* GetScene() const { return scene; }
  std::string GetGroupName() const { return groupName; }
  Ogre::TexturePtr getOgreTexturePointer() const { return texture; }

  // The bitmap (and its 8-bit alpha layer) written into every level, scaled to its size; the image
  // is kept for reloads. Nothing without texture.
  void BlitTexture(ObjBitmap* bitmap);
  void BlitAlphaTexture(ObjBitmap* bitmap, ObjBitmap* alpha);
  // OGRE's reload of a manual texture: the kept image goes back in.
  void loadResource(Ogre::Resource* resource) override;

 private:
  void releaseImage();
  // The kept image into every level of the texture.
  void writeLevels(Ogre::Texture& target) const;

  SScene* scene;
  std::string groupName;
  Ogre::TexturePtr texture;
  int width;
  int height;
  Ogre::PixelBox image;
};

}  // namespace KQ7
