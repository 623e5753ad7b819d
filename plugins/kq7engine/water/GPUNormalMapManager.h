// The owner of what the water's GPU normal map needs from a noise: the noise's height textures and
// its normal-map material. Filled by the noises when they create their GPU normal-map resources.
#pragma once

#include <OgreMaterial.h>
#include <OgreTexture.h>

#include <vector>

namespace Hydrax {

class Hydrax;

class GPUNormalMapManager {
 public:
  explicit GPUNormalMapManager(Hydrax* hydrax);
  ~GPUNormalMapManager();

  // Starts the normal-map render target and reloads the water materials so that they read it; a
  // noise calls it as the last step of making its resources. A manager without a water object
  // only keeps its list.
  void create();
  // Removes every listed texture, the render target and the normal-map material with its
  // programs from OGRE's managers; nothing when the manager is not created.
  void remove();

  Hydrax* getHydrax() const { return mHydrax; }
  bool isCreated() const { return mCreated; }

  void setNormalMapMaterial(const Ogre::MaterialPtr& material) { mNormalMapMaterial = material; }
  const Ogre::MaterialPtr& getNormalMapMaterial() const { return mNormalMapMaterial; }

  void addTexture(const Ogre::TexturePtr& texture) { mTextures.push_back(texture); }
  // Entry index of the list; an index outside it answers an empty pointer.
  Ogre::TexturePtr getTexture(const int& index) const;
  size_t getTextureCount() const { return mTextures.size(); }

 private:
  Hydrax* mHydrax;
  bool mCreated;
  Ogre::MaterialPtr mNormalMapMaterial;
  std::vector<Ogre::TexturePtr> mTextures;
};

}  // namespace Hydrax
