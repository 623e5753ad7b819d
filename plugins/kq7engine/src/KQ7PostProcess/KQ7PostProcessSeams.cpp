// The post-processing pieces the root creates and resets (see KQ7PostProcessSeams.h).
#include "KQ7PostProcessSeams.h"

#include <OgreCompositorInstance.h>
#include <OgreCompositorManager.h>

namespace KQ7 {

bool SHdrHandler::compositorCreated = false;

SCompositor::~SCompositor() { SetViewport(nullptr); }

void SCompositor::SetViewport(Ogre::Viewport* target) {
  Ogre::CompositorManager& manager = Ogre::CompositorManager::getSingleton();
  if (instance) {
    enabled = instance->getEnabled();
    manager.removeCompositor(ogreViewport, GetName());
    instance = nullptr;
  }
  ogreViewport = target;
  if (!target) return;
  // OGRE answers no instance for a name it has no compositor of; the compositor then waits.
  instance = manager.addCompositor(target, GetName());
  if (!instance) return;
  instance->setScheme(scheme);
  instance->setEnabled(enabled);
}

void SCompositor::SetEnable(bool enable) {
  enabled = enable;
  if (instance) instance->setEnabled(enable);
}

void SHdrHandler::Reset() { compositorCreated = false; }

}  // namespace KQ7
