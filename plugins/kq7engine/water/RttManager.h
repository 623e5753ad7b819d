// The water's render-to-texture passes (reflection, refraction, depth, depth reflection, GPU
// normal map); for now the seam the water object drives: no pass is made yet, so every pass reads
// as not existing. Owned by the water object.
#pragma once

#include <OgreSceneNode.h>
#include <OgreTexture.h>
#include <OgreViewport.h>

#include <cstdint>

namespace Hydrax {

class Hydrax;

class RttManager {
 public:
  enum RttType : uint32_t {
    RTT_REFLECTION = 0,
    RTT_REFRACTION = 1,
    RTT_DEPTH = 2,
    RTT_DEPTH_REFLECTION = 3,
    RTT_DEPTH_AIP = 4,
    RTT_GPU_NORMAL_MAP = 5
  };

  explicit RttManager(Hydrax* hydrax);

  void initialize(const RttType& type);
  void remove(const RttType& type);
  void removeAll();
  void updateAll();
  void setAutoUpdate(const bool& autoUpdate) { mAutoUpdate = autoUpdate; }
  bool isAutoUpdated() const { return mAutoUpdate; }
  bool isRttViewport(const Ogre::Viewport* viewport) const;

  const Ogre::TexturePtr& getTexture(const RttType& type) const { return mTextures[type]; }
  // The node of the passes' clip planes; none while no pass exists.
  Ogre::SceneNode* getPlanesSceneNode() const { return mPlanesSceneNode; }

 private:
  Hydrax* mHydrax;
  Ogre::SceneNode* mPlanesSceneNode;
  Ogre::TexturePtr mTextures[6];
  bool mAutoUpdate;
};

}  // namespace Hydrax
