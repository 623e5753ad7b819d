// The rendering on request that the cube map and the render to texture share (see
// KQ7RenderTargetNodes.h): OGRE calls the frame listener around each frame while the node renders
// on request; the nodes' flag setters come here.
#include <OgreRoot.h>

#include "KQ7RenderTargetNodes.h"

namespace KQ7 {

SUpdateOnRequestNode::SUpdateOnRequestNode(SScene* scene, const std::string& name, NodeType type,
                                           const char* sizeError, const char* sizeSource)
    : SNode(scene, name, type), sizeError(sizeError), sizeSource(sizeSource) {
  Ogre::Root::getSingleton().addFrameListener(this);
}

SUpdateOnRequestNode::~SUpdateOnRequestNode() {
  if (!autoUpdate) Ogre::Root::getSingleton().removeFrameListener(this);
}

void SUpdateOnRequestNode::EnableRendering() {
  if (rendering || !texture) return;
  StartRendering();
  rendering = true;
}

void SUpdateOnRequestNode::DisableRendering() {
  if (!rendering) return;
  if (texture) StopRendering();
  rendering = false;
}

bool SUpdateOnRequestNode::frameStarted(const Ogre::FrameEvent&) {
  if (enabled && updateRequested) EnableRendering();
  return true;
}

bool SUpdateOnRequestNode::frameEnded(const Ogre::FrameEvent&) {
  if (enabled && updateRequested) {
    DisableRendering();
    updateRequested = false;
  }
  return true;
}

void SUpdateOnRequestNode::setAutoUpdate(bool enable, bool dropRequest) {
  if (enable == autoUpdate) return;
  if (enable) {
    Ogre::Root::getSingleton().removeFrameListener(this);
    autoUpdate = true;
    EnableRendering();
  } else {
    autoUpdate = false;
    if (dropRequest) updateRequested = false;
    DisableRendering();
    Ogre::Root::getSingleton().addFrameListener(this);
  }
}

void SUpdateOnRequestNode::setEnable(bool enable) {
  if (!texture || !Bindable() || enable == enabled) return;
  DisableRendering();
  if (enable) {
    enabled = true;
    SetTextureUnit();
    updateRequested = true;
    if (autoUpdate) EnableRendering();
  } else {
    enabled = false;
    updateRequested = false;
    ResetTextureUnit();
  }
}

void SUpdateOnRequestNode::SetSize(unsigned int newSize) {
  if (newSize == size) return;
  if (!IsRenderTargetSize(newSize)) OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, sizeError, sizeSource);
  const bool wasEnabled = enabled;
  setEnable(false);
  // The new targets start inactive; an every-frame node goes on rendering into them.
  const bool wasRendering = rendering;
  DisableRendering();
  CreateTexture(newSize);
  size = newSize;
  if (wasRendering) EnableRendering();
  setEnable(wasEnabled);
}

}  // namespace KQ7
