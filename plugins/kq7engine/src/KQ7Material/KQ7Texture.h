// The engine's wrapper of an OGRE texture (KQ7::STexture), kept by the scene's texture registry
// under its resource group and name.
#pragma once

#include "KQ7Prerequisites.h"

#include <string>

#include "KQ7DataZelm.h"

namespace KQ7 {

class SScene;

class STexture : public SData {
 public:
  // OGRE's texture of that name in the group; else the file loaded as a 2D texture; else, when the
  // file does not load (logged), a blank texture of width by height in the render-target format.
  STexture(SScene* scene, const std::string& group, const std::string& name, const std::string& file,
           const int& width, const int& height);
  // OGRE's texture of that name in the group, or a new one, filled from the image; OGRE's
  // failures are logged.
  STexture(SScene* scene, const std::string& group, const std::string& name, Ogre::Image image);
  // Removes the wrapped texture from OGRE's texture manager.
  ~STexture() override;

  SScene* GetScene() const { return scene; }
  std::string GetGroupName() const { return groupName; }
  Ogre::TexturePtr getOgreTexturePointer() const { return texture; }

 private:
  SScene* scene;
  std::string groupName;
  Ogre::TexturePtr texture;
};

}  // namespace KQ7
