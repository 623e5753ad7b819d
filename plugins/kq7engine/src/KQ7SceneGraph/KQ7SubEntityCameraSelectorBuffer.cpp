// The camera selection buffer (see KQ7SubEntitySelectorBuffer.h): what one camera sees, at the
// size asked for, under the selection scheme, read back one pixel at a time; the virtual pointer's
// picking.
#include "KQ7SelectionTargets.h"
#include "KQ7SubEntitySelectorBuffer.h"
#include "KQ7SubEntitySelectorMaterialSwitcher.h"

namespace KQ7 {

namespace {

const std::string OWNER = "SSubEntityCameraSelectorBuffer";

}  // namespace

SSubEntityCameraSelectorBuffer::SSubEntityCameraSelectorBuffer(Ogre::Camera* camera, unsigned width, unsigned height,
                                                               bool depth, std::nullptr_t)
    : camera(camera), requestedWidth(width), requestedHeight(height), depthAsked(depth) {}

SSubEntityCameraSelectorBuffer::SSubEntityCameraSelectorBuffer(Ogre::Camera* camera, const std::string& name,
                                                               unsigned width, unsigned height, bool depth)
    : name(SELECTION_GROUP + "/" + name),
      camera(camera),
      requestedWidth(width),
      requestedHeight(height),
      depthAsked(depth) {
  targets.reset(new SSelectionTargets(this->name, depth));
  Ogre::ResourceGroupManager::getSingleton().createResourceGroup(this->name, false);
  // The picker's rectangle needs the read-back material: without it nothing is built.
  if (!targets->HasMouseMaterial()) return;
  CreateTexture(width, height);
  CreatePicker();
  switcher = new SSubEntitySelectorMaterialSwitcher(this->name, UseDepthBuffer());
  if (!switcher->Ready()) {
    delete switcher;
    switcher = nullptr;
  }
}

SSubEntityCameraSelectorBuffer::~SSubEntityCameraSelectorBuffer() {
  if (!targets) return;
  DeleteTexture();
  DeletePicker();
  targets.reset();
  if (switcher) Ogre::MaterialManager::getSingleton().removeListener(switcher, name);
  Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
  groups.unloadResourceGroup(name, true);
  groups.clearResourceGroup(name);
  groups.destroyResourceGroup(name);
  delete switcher;
}

void SSubEntityCameraSelectorBuffer::CreateTexture(const unsigned& width, const unsigned& height) {
  unsigned w = std::max(width, 1u), h = std::max(height, 1u);
  if (SelectionTexturesPowerOfTwoOnly()) w = h = SquareSelectionSide(width, height);
  if (width == 0 || height == 0) w = h = 0;
  requestedWidth = width;
  requestedHeight = height;
  scaled = true;
  targets->CreateTextures(w, h, enabled, OWNER);
  if (!targets->HasColourTarget()) return;
  Ogre::Viewport* before = camera->getViewport();
  const Ogre::Real aspect = camera->getAspectRatio();
  targets->AddViewports(camera, 0, 0, 0, 1, 1, Ogre::FBT_COLOUR | Ogre::FBT_DEPTH,
                        0xFFFFFFFF & SELECTION_VISIBILITY_MASK);
  if (before) {
    camera->setAspectRatio(aspect);
    camera->_notifyViewport(before);
  }
  targets->DrawnTarget()->addListener(this);
}

void SSubEntityCameraSelectorBuffer::DeleteTexture() { targets->DeleteTextures(this); }

void SSubEntityCameraSelectorBuffer::CreatePicker() { targets->CreatePicker(OWNER); }

void SSubEntityCameraSelectorBuffer::DeletePicker() { targets->DeletePicker(); }

void SSubEntityCameraSelectorBuffer::SetEnable(bool on) {
  enabled = on;
  if (targets) targets->SetDrawing(on);
}

void SSubEntityCameraSelectorBuffer::UpdateBufferSize(unsigned width, unsigned height, const bool& force) {
  if (!targets) return;
  if (width == requestedWidth && height == requestedHeight && !force && targets->HasColourTarget()) return;
  DeleteTexture();
  CreateTexture(width, height);
}

void SSubEntityCameraSelectorBuffer::CreateBuffers() {
  if (!targets) return;
  DeleteTexture();
  DeletePicker();
  CreateTexture(requestedWidth, requestedHeight);
  CreatePicker();
}

void SSubEntityCameraSelectorBuffer::DestroyBuffers() {
  if (!targets) return;
  DeleteTexture();
  DeletePicker();
}

bool SSubEntityCameraSelectorBuffer::toBuffer(int& x, int& y) const {
  if (x < 0 || y < 0) return false;
  if (scaled) {
    if (static_cast<unsigned>(x) >= requestedWidth || static_cast<unsigned>(y) >= requestedHeight) return false;
    x = static_cast<int>((static_cast<float>(targets->Width()) / static_cast<float>(requestedWidth)) * x);
    y = static_cast<int>((static_cast<float>(targets->Height()) / static_cast<float>(requestedHeight)) * y);
  }
  return true;
}

Ogre::SubEntity* SSubEntityCameraSelectorBuffer::GetSelectedSubEntity(int x, int y) {
  Ogre::ColourValue pixel;
  if (!targets || !toBuffer(x, y) || !targets->ReadPixel(false, x, y, pixel)) return nullptr;
  return switcher ? switcher->GetSubEntity(pixel) : nullptr;
}

float SSubEntityCameraSelectorBuffer::GetSelectedZdepth(int x, int y) {
  Ogre::ColourValue pixel;
  if (!targets || !toBuffer(x, y) || !targets->ReadPixel(true, x, y, pixel)) return 0.0f;
  return DecodeSelectionDepth(pixel);
}

bool SSubEntityCameraSelectorBuffer::UseDepthBuffer() const {
  return targets && targets->DepthMode() && targets->HasDepthTarget();
}

void SSubEntityCameraSelectorBuffer::preRenderTargetUpdate(const Ogre::RenderTargetEvent& event) {
  if (!enabled || !switcher || !targets->IsDrawnTarget(event.source)) return;
  switcher->ResetSwitcher();
  Ogre::MaterialManager::getSingleton().addListener(switcher, name);
}

void SSubEntityCameraSelectorBuffer::postRenderTargetUpdate(const Ogre::RenderTargetEvent& event) {
  if (!enabled || !switcher || !targets->IsDrawnTarget(event.source) || !event.source->isActive()) return;
  switcher->ResetPriorizedObject();
  Ogre::MaterialManager::getSingleton().removeListener(switcher, name);
}

unsigned SSubEntityCameraSelectorBuffer::GetBufferWidth() const { return targets ? targets->Width() : 0; }

unsigned SSubEntityCameraSelectorBuffer::GetBufferHeight() const { return targets ? targets->Height() : 0; }

Ogre::RenderTarget* SSubEntityCameraSelectorBuffer::GetDrawnTarget() const {
  return targets ? targets->DrawnTarget() : nullptr;
}

Ogre::RenderTarget* SSubEntityCameraSelectorBuffer::GetColourTarget() const {
  Ogre::TexturePtr texture = GetColourTexture();
  return texture ? texture->getBuffer()->getRenderTarget() : nullptr;
}

Ogre::TexturePtr SSubEntityCameraSelectorBuffer::GetColourTexture() const {
  return targets ? targets->GetColourTexture() : Ogre::TexturePtr();
}

}  // namespace KQ7
