// The GPU normal-map manager: its target's options, what create makes and reloads, and what it
// takes out of OGRE on remove.
#include "GPUNormalMapManager.h"

#include <OgreGpuProgram.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>

#include "Hydrax.h"

namespace Hydrax {

namespace {

// A program goes back to the manager that made it: OGRE keeps high-level programs apart from the
// assembler ones.
void removeProgram(const Ogre::GpuProgramPtr& program) {
  if (!program) return;
  program->unload();
  if (Ogre::ResourceManager* creator = program->getCreator()) creator->remove(program);
}

}  // namespace

GPUNormalMapManager::GPUNormalMapManager(Hydrax* hydrax)
    : mHydrax(hydrax), mRttManager(hydrax ? hydrax->getRttManager() : nullptr), mCreated(false) {
  // Without a Hydrax there is no target to configure; the texture list and the material still
  // work.
  if (!mRttManager) return;
  mRttManager->setNumberOfChannels(RttManager::RTT_GPU_NORMAL_MAP, 3);
  mRttManager->setBitsPerChannel(RttManager::RTT_GPU_NORMAL_MAP, 16);
}

GPUNormalMapManager::~GPUNormalMapManager() {
  // On a manager that was never created this does nothing, so the lines below merely drop its
  // references and leave the resources in OGRE's managers.
  remove();
  mTextures.clear();
  mNormalMapMaterial.reset();
}

void GPUNormalMapManager::create() {
  // The target comes first, because the materials reloaded next get units that read from it.
  if (mRttManager) mRttManager->initialize(RttManager::RTT_GPU_NORMAL_MAP);
  if (mHydrax) {
    MaterialManager* materials = mHydrax->getMaterialManager();
    materials->reload(MaterialManager::MAT_WATER);
    if (mHydrax->isComponent(HYDRAX_COMPONENT_UNDERWATER)) materials->reload(MaterialManager::MAT_UNDERWATER);
  }
  mCreated = true;
}

void GPUNormalMapManager::remove() {
  // Textures and a material handed over before create stay listed and registered here.
  if (!mCreated) return;
  if (Ogre::TextureManager* textures = Ogre::TextureManager::getSingletonPtr()) {
    for (const Ogre::TexturePtr& texture : mTextures) {
      if (texture) textures->remove(texture);
    }
  }
  mTextures.clear();
  if (mRttManager) mRttManager->remove(RttManager::RTT_GPU_NORMAL_MAP);
  if (mNormalMapMaterial) {
    // The programs are reachable only through the material's first pass, so they are removed
    // before the material is. A material without techniques or passes skips that step.
    Ogre::Technique* technique = mNormalMapMaterial->getNumTechniques() ? mNormalMapMaterial->getTechnique(0) : nullptr;
    Ogre::Pass* pass = technique && technique->getNumPasses() ? technique->getPass(0) : nullptr;
    if (pass && pass->hasVertexProgram()) removeProgram(pass->getVertexProgram());
    if (pass && pass->hasFragmentProgram()) removeProgram(pass->getFragmentProgram());
    if (Ogre::MaterialManager* materials = Ogre::MaterialManager::getSingletonPtr()) materials->remove(mNormalMapMaterial);
    mNormalMapMaterial.reset();
  }
  mCreated = false;
}

Ogre::TexturePtr GPUNormalMapManager::getTexture(const int& index) const {
  // The sign is tested before the cast, which would turn -1 into a huge unsigned index.
  if (index < 0 || static_cast<size_t>(index) >= mTextures.size()) return Ogre::TexturePtr();
  return mTextures[index];
}

}  // namespace Hydrax
