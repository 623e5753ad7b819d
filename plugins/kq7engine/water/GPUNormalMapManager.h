// The owner of what the water's GPU normal map needs: its render target (three channels of 16
// bits), the noise's height textures and its normal-map material. Filled by the noises when they
// create their GPU normal-map resources; created and removed by them and the water object.
#pragma once

#include <OgreMaterial.h>
#include <OgreTexture.h>

#include <vector>

namespace Hydrax {

class Hydrax;
class RttManager;

class GPUNormalMapManager {
 public:
  explicit GPUNormalMapManager(Hydrax* hydrax);
  ~GPUNormalMapManager();

  // Makes the normal-map target and rebuilds the water materials' units on it: a noise calls it
  // as the last step of making its resources.
  void create();
  // Removes every listed texture, the target and the normal-map material with its programs from
  // OGRE's managers; nothing when the manager is not created.
  void remove();

  Hydrax* getHydrax() const { return mHydrax; }
  RttManager* getRttManager() const { return mRttManager; }
  bool isCreated() const { return mCreated; }

  void setNormalMapMaterial(const Ogre::MaterialPtr& material) { mNormalMapMaterial = material; }
  const Ogre::MaterialPtr& getNormalMapMaterial() const { return mNormalMapMaterial; }

  void addTexture(const Ogre::TexturePtr& texture) { mTextures.push_back(texture); }
  // Entry index of the list; an index outside it answers an empty pointer.
  Ogre::TexturePtr getTexture(const int& index) const;
  size_t getTextureCount() const { return mTextures.size(); }

 private:
  Hydrax* mHydrax;
  RttManager* mRttManager;
  bool mCreated;
  Ogre::MaterialPtr mNormalMapMaterial;
  std::vector<Ogre::TexturePtr> mTextures;
};

}  // namespace Hydrax
