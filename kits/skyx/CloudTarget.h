// A camera's picture of the volumetric clouds at half its viewport's resolution: the clouds alone,
// seen from the volumetric clouds' own small scene through a camera that copies the real one, in a
// render texture of its own, which the clouds' composite then lays over the sky of that camera's
// viewport. The volumetric clouds keep one in each of their per-camera records.
#pragma once

#include <string>

#include <OgreCamera.h>
#include <OgreTexture.h>
#include <OgreViewport.h>

namespace SkyX {
namespace VClouds {

class CloudTarget {
 public:
  // The texture's resource name and group.
  CloudTarget(const std::string& name, const std::string& group) : name(name), group(group) {}
  ~CloudTarget();
  CloudTarget(const CloudTarget&) = delete;
  CloudTarget& operator=(const CloudTarget&) = delete;

  // Draws what `mirror` sees into a texture of half `shownIn`'s size (made again when that size
  // changed) over a clear background.
  void draw(Ogre::Camera* mirror, const Ogre::Viewport* shownIn);
  const Ogre::TexturePtr& getTexture() const { return texture; }

 private:
  void make(Ogre::Camera* mirror, unsigned width, unsigned height);

  std::string name;
  std::string group;
  Ogre::TexturePtr texture;
};

}  // namespace VClouds
}  // namespace SkyX
