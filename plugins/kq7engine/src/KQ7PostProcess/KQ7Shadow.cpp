// The shadow technique base and the stencil technique (see KQ7Shadow.h).
#include "KQ7Shadow.h"

#include "KQ7Root.h"
#include "KQ7Scene.h"

namespace KQ7 {

namespace {

// Asked each time: before the device exists there are no capabilities.
bool hasHardwareStencil() {
  Ogre::RenderSystem* system = SRoot::getSingleton().GetOgreRenderSystem();
  const Ogre::RenderSystemCapabilities* capabilities = system ? system->getCapabilities() : nullptr;
  return capabilities && capabilities->hasCapability(Ogre::RSC_HWSTENCIL);
}

// The manager's lighting values are OGRE's detail bits, so or-ing in the stencil bit gives a
// complete technique: MODULATIVE (2) with stencil (0x10) is 0x12, stencil modulative.
Ogre::ShadowTechnique stencilTechnique(const SShadowManager* manager) {
  return static_cast<Ogre::ShadowTechnique>(manager->GetLightingTechnique() | Ogre::SHADOWDETAILTYPE_STENCIL);
}

}  // namespace

// The scene manager is fetched through the scene member, so scene must stay declared ahead of
// ogreScene in the class.
SShadow::SShadow(SShadowManager* manager, const std::string& name, const SShadowManager::ShadowType& type)
    : SData(name),
      scene(manager->GetParentScene()),
      ogreScene(scene->GetOgreScenePointer()),
      shadowManager(manager),
      shadowType(type) {
  // Set in the base constructor, so it already holds when a derived constructor's body starts to
  // work on materials.
  manager->building = this;
}

SShadow::~SShadow() { ogreScene->setShadowTechnique(Ogre::SHADOWTYPE_NONE); }

void SShadow::SetCameraSetup(Ogre::ShadowCameraSetupPtr setup) {
  cameraSetup = setup;
  ogreScene->setShadowCameraSetup(cameraSetup);
}

SShadowStencil::SShadowStencil(SShadowManager* manager) : SShadow(manager, "Stencil", SShadowManager::SHADOW_STENCIL) {
  // The object still exists then and reports SHADOW_STENCIL, though OGRE's technique was left
  // alone.
  if (!hasHardwareStencil()) return;
  // OGRE's media has no such material: the lookup then gives empty materials, which is what we want.
  Ogre::MaterialPtr volumes =
      Ogre::MaterialManager::getSingleton().getByName("Ogre/StencilShadowVolumes", Ogre::RGN_AUTODETECT);
  ogreScene->setShadowTextureCasterMaterial(volumes);
  ogreScene->setShadowTextureReceiverMaterial(volumes);
  ogreScene->setShadowTexturePixelFormat(Ogre::PF_X8R8G8B8);
  // Comes last, once the materials and the pixel format are in place.
  ogreScene->setShadowTechnique(stencilTechnique(manager));
}

SShadowStencil::~SShadowStencil() {
  ogreScene->setShadowTextureCasterMaterial(Ogre::MaterialPtr());
  ogreScene->setShadowTextureReceiverMaterial(Ogre::MaterialPtr());
  // Count, back faces and self-shadowing are reset although this constructor never set them, so a
  // self-shadow choice made through the manager ends with this technique.
  ogreScene->setShadowTextureCount(1);
  ogreScene->setShadowTexturePixelFormat(Ogre::PF_X8R8G8B8);
  ogreScene->setShadowCasterRenderBackFaces(false);
  ogreScene->setShadowTextureSelfShadow(false);
  ogreScene->setShadowTechnique(Ogre::SHADOWTYPE_NONE);
}

void SShadowStencil::UpdateShadowTechnique() {
  if (hasHardwareStencil()) ogreScene->setShadowTechnique(stencilTechnique(shadowManager));
}

}  // namespace KQ7
