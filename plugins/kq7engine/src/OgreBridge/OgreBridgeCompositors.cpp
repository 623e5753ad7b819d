// The compositor chain relay (see OgreBridge.h): the engine's viewports pass their changes on to
// their compositor chains themselves, the resizes to the instances that are alive only.
#include <OgreCompositorChain.h>
#include <OgreCompositorInstance.h>
#include <OgreCompositorManager.h>
#include <OgreViewport.h>

#include "OgreBridge.h"

namespace OgreBridge {

CompositorChainRelay::CompositorChainRelay(Ogre::Viewport* viewport) : viewport(viewport) {
  viewport->addListener(this);
  Take();
}

CompositorChainRelay::~CompositorChainRelay() {
  viewport->removeListener(this);
  // The chain hears of the viewport's end itself again, which takes it down as OGRE does.
  if (Ogre::CompositorChain* chain = relayed()) viewport->addListener(chain);
}

void CompositorChainRelay::Take() {
  Ogre::CompositorManager* manager = Ogre::CompositorManager::getSingletonPtr();
  if (!manager || !manager->hasCompositorChain(viewport)) return;
  taken = manager->getCompositorChain(viewport);
  viewport->removeListener(taken);
}

Ogre::CompositorChain* CompositorChainRelay::relayed() const {
  Ogre::CompositorManager* manager = Ogre::CompositorManager::getSingletonPtr();
  if (!taken || !manager || !manager->hasCompositorChain(viewport)) return nullptr;
  return manager->getCompositorChain(viewport) == taken ? taken : nullptr;
}

void CompositorChainRelay::viewportCameraChanged(Ogre::Viewport* changed) {
  if (Ogre::CompositorChain* chain = relayed()) chain->viewportCameraChanged(changed);
}

void CompositorChainRelay::viewportDimensionsChanged(Ogre::Viewport*) {
  Ogre::CompositorChain* chain = relayed();
  if (!chain) return;
  for (Ogre::CompositorInstance* instance : chain->getCompositorInstances()) {
    if (instance->getAlive()) instance->notifyResized();
  }
}

void CompositorChainRelay::viewportDestroyed(Ogre::Viewport* destroyed) {
  Ogre::CompositorChain* chain = relayed();
  taken = nullptr;
  if (chain) chain->viewportDestroyed(destroyed);
}

}  // namespace OgreBridge
