// The camera selection buffer (see KQ7SubEntitySelectorBuffer.h): what one camera sees, at the
// size asked for, under the selection scheme, read back one pixel at a time; the virtual pointer's
// picking.
#include "KQ7SelectionTargets.h"
#include "KQ7SubEntitySelectorBuffer.h"
#include "KQ7SubEntitySelectorMaterialSwitcher.h"

namespace KQ7 {

namespace {

// Draws one camera's view into selection targets while switched on, with the switcher listening to
// OGRE's material manager just for the time of each rendering. The two target callbacks form a
// pair: the first forgets the last picture's colours and adds the listener, the second undoes the
// switcher's scene changes and removes it. The colour assignments stay until the next rendering,
// so a picture kept after SetEnable(false) can still be asked.
const std::string OWNER = "SSubEntityCameraSelectorBuffer";

}  // namespace

SSubEntityCameraSelectorBuffer::SSubEntityCameraSelectorBuffer(Ogre::Camera* camera, unsigned width, unsigned height,
                                                               bool depth, std::nullptr_t)
    : SSelectionBuffer(depth, width, height), camera(camera) {}

SSubEntityCameraSelectorBuffer::SSubEntityCameraSelectorBuffer(Ogre::Camera* camera, const std::string& name,
                                                               unsigned width, unsigned height, bool depth)
    : SSelectionBuffer(name, depth, 1, OWNER), camera(camera) {
  sourceWidth = width;
  sourceHeight = height;
  // The base class starts with drawing on, so this has to come before build() makes the targets.
  drawing = false;
  build(width, height);
}

void SSubEntityCameraSelectorBuffer::AddSelectionViewports() {
  // OGRE ties a camera to the viewport last made for it, so its own viewport and aspect ratio are
  // noted here and put back below. A camera that had no viewport stays with the selection one.
  Ogre::Viewport* before = camera->getViewport();
  const Ogre::Real aspect = camera->getAspectRatio();
  targets->AddViewports(camera, 0, 0, 0, 1, 1, Ogre::FBT_COLOUR | Ogre::FBT_DEPTH,
                        0xFFFFFFFF & SELECTION_VISIBILITY_MASK);
  if (before) {
    camera->setAspectRatio(aspect);
    camera->_notifyViewport(before);
  }
}

void SSubEntityCameraSelectorBuffer::SetEnable(bool on) {
  drawing = on;
  if (targets) targets->SetDrawing(on);
}

void SSubEntityCameraSelectorBuffer::UpdateBufferSize(unsigned width, unsigned height, const bool& force) {
  resize(width, height, force);
}

void SSubEntityCameraSelectorBuffer::CreateBuffers() { rebuild(sourceWidth, sourceHeight); }

void SSubEntityCameraSelectorBuffer::preRenderTargetUpdate(const Ogre::RenderTargetEvent& event) {
  if (!drawing || !switcher || !targets->IsDrawnTarget(event.source)) return;
  // Must precede the rendering: techniques remembered for the last picture would otherwise be
  // answered again.
  switcher->ResetSwitcher();
  Ogre::MaterialManager::getSingleton().addListener(switcher, name);
}

void SSubEntityCameraSelectorBuffer::postRenderTargetUpdate(const Ogre::RenderTargetEvent& event) {
  if (!drawing || !switcher || !targets->IsDrawnTarget(event.source) || !event.source->isActive()) return;
  switcher->ResetPriorizedObject();
  Ogre::MaterialManager::getSingleton().removeListener(switcher, name);
}

Ogre::RenderTarget* SSubEntityCameraSelectorBuffer::GetColourTarget() const {
  Ogre::TexturePtr texture = GetColourTexture();
  return texture ? texture->getBuffer()->getRenderTarget() : nullptr;
}

}  // namespace KQ7
