// The shadow textures' compositor pass (see KQ7ShadowCompositor.h).
#include "KQ7ShadowCompositor.h"

#include <OgreCompositorChain.h>
#include <OgreCompositorManager.h>

#include <memory>

namespace KQ7 {

namespace {

// OGRE's compositor manager holds just a raw pointer to this pass, so it has to stay alive until
// Unregister has taken the name back.
std::unique_ptr<ShadowCompositorPass> registered;

}  // namespace

const char* const ShadowCompositorPass::NAME = "KQ7/ShadowTextures";

void ShadowCompositorRenderOperation::execute(Ogre::SceneManager* sm, Ogre::RenderSystem*) {
  if (!instance->getEnabled() || sm->getShadowTechnique() == Ogre::SHADOWTYPE_NONE) return;
  Ogre::Viewport* viewport = instance->getChain()->getViewport();
  Ogre::Camera* camera = viewport ? viewport->getCamera() : nullptr;
  if (!camera) return;
  // The chain is in the middle of its own rendering here, and drawing the shadow textures changes
  // the scene manager's state. The paused context is handed back afterwards so that the chain goes
  // on where it stopped.
  Ogre::SceneManager::RenderContext* context = sm->_pauseRendering();
  sm->prepareShadowTextures(camera, viewport);
  sm->_resumeRendering(context);
}

Ogre::CompositorInstance::RenderSystemOperation* ShadowCompositorPass::createOperation(
    Ogre::CompositorInstance* instance, const Ogre::CompositionPass*) {
  return OGRE_NEW ShadowCompositorRenderOperation(instance);
}

void ShadowCompositorPass::Register() {
  if (registered) return;
  registered.reset(new ShadowCompositorPass());
  Ogre::CompositorManager::getSingleton().registerCustomCompositionPass(NAME, registered.get());
}

// The manager forgets the name before the pass is destroyed; where the manager is already gone,
// only the pass is released.
void ShadowCompositorPass::Unregister() {
  if (!registered) return;
  if (Ogre::CompositorManager* compositors = Ogre::CompositorManager::getSingletonPtr()) {
    compositors->unregisterCustomCompositionPass(NAME);
  }
  registered.reset();
}

}  // namespace KQ7
