// The window selection buffer (see KQ7SubEntitySelectorBuffer.h): the window's viewports rendered
// again at a quarter of its size under the selection scheme, and the one-pixel read-back that the
// window's picking asks.
#include "KQ7SubEntitySelectorBuffer.h"

#include <OgreOverlay.h>
#include <OgreOverlayContainer.h>
#include <OgreOverlayManager.h>

#include "KQ7Camera.h"
#include "KQ7SelectionTargets.h"
#include "KQ7SubEntitySelectorMaterialSwitcher.h"
#include "KQ7ViewPort.h"
#include "KQ7Window.h"

namespace KQ7 {

namespace {

const std::string OWNER = "SSubEntitySelectorBuffer";

// The frame buffers a selection viewport clears: those its window viewport clears, or both when
// that one clears neither.
unsigned clearedBuffers(const SViewPort* viewport) {
  const unsigned buffers =
      (viewport->GetClearColor() ? Ogre::FBT_COLOUR : 0u) | (viewport->GetClearDepth() ? Ogre::FBT_DEPTH : 0u);
  return buffers ? buffers : (Ogre::FBT_COLOUR | Ogre::FBT_DEPTH);
}

}  // namespace

SSubEntitySelectorBuffer::SSubEntitySelectorBuffer(SWindow* window, bool depth, std::nullptr_t)
    : window(window), depthAsked(depth) {}

SSubEntitySelectorBuffer::SSubEntitySelectorBuffer(SWindow* window, bool depth)
    : name(SELECTION_GROUP + "/" + window->GetOgreRenderWindowPointer()->getName()), window(window), depthAsked(depth) {
  targets.reset(new SSelectionTargets(name, depth));
  Ogre::ResourceGroupManager::getSingleton().createResourceGroup(name, false);
  renderWindow = window->GetOgreRenderWindowPointer();
  if (!targets->HasMouseMaterial()) return;
  CreateTexture(renderWindow->getWidth(), renderWindow->getHeight());
  CreatePicker();
  switcher = new SSubEntitySelectorMaterialSwitcher(name, UseDepthBuffer());
  if (!switcher->Ready()) {
    delete switcher;
    switcher = nullptr;
  }
}

SSubEntitySelectorBuffer::~SSubEntitySelectorBuffer() {
  if (!targets) return;
  DeleteDebugOverlay();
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

void SSubEntitySelectorBuffer::AddViewport(SViewPort* viewport) { viewports[viewport] = nullptr; }

void SSubEntitySelectorBuffer::RemoveViewport(SViewPort* viewport) { viewports.erase(viewport); }

void SSubEntitySelectorBuffer::CreateTexture(const unsigned& width, const unsigned& height) {
  unsigned w = std::max(width / 4, 1u), h = std::max(height / 4, 1u);
  if (SelectionTexturesPowerOfTwoOnly()) w = h = SquareSelectionSide(width, height);
  // A window without pixels has nothing to pick.
  if (width == 0 || height == 0) w = h = 0;
  scaled = true;
  windowWidth = width;
  windowHeight = height;
  targets->CreateTextures(w, h, true, OWNER);
  if (!targets->HasColourTarget()) return;
  const auto registered = viewports;
  for (const auto& entry : registered) {
    SViewPort* viewport = entry.first;
    if (!viewport->GetCamera()) continue;
    Ogre::Camera* camera = viewport->GetCamera()->GetOgreCameraPointer();
    Ogre::Viewport* shown = viewport->GetOgreViewPortPointer();
    const Ogre::Real aspect = camera->getAspectRatio();
    Ogre::Viewport* selection = targets->AddViewports(camera, shown->getZOrder(), shown->getLeft(), shown->getTop(),
                                                      shown->getWidth(), shown->getHeight(), clearedBuffers(viewport),
                                                      shown->getVisibilityMask() & SELECTION_VISIBILITY_MASK);
    camera->setAspectRatio(aspect);
    camera->_notifyViewport(shown);
    viewports[viewport] = selection;
  }
  targets->DrawnTarget()->addListener(this);
}

void SSubEntitySelectorBuffer::DeleteTexture() {
  targets->DeleteTextures(this);
  for (auto& entry : viewports) entry.second = nullptr;
}

void SSubEntitySelectorBuffer::CreatePicker() { targets->CreatePicker(OWNER); }

void SSubEntitySelectorBuffer::DeletePicker() { targets->DeletePicker(); }

void SSubEntitySelectorBuffer::UpdateBufferSize(const bool& force) {
  if (!targets) return;
  const unsigned w = renderWindow->getWidth(), h = renderWindow->getHeight();
  if (w == windowWidth && h == windowHeight && !force && targets->HasColourTarget()) return;
  DeleteTexture();
  CreateTexture(w, h);
}

void SSubEntitySelectorBuffer::DestroyBuffers() {
  if (!targets) return;
  DeleteTexture();
  DeletePicker();
}

void SSubEntitySelectorBuffer::CreateBuffers() {
  if (!targets) return;
  DeleteTexture();
  DeletePicker();
  CreateTexture(renderWindow->getWidth(), renderWindow->getHeight());
  CreatePicker();
}

bool SSubEntitySelectorBuffer::toBuffer(int& x, int& y) const {
  if (x < 0 || y < 0) return false;
  if (scaled) {
    if (static_cast<unsigned>(x) >= windowWidth || static_cast<unsigned>(y) >= windowHeight) return false;
    x = static_cast<int>((static_cast<float>(targets->Width()) / static_cast<float>(windowWidth)) * x);
    y = static_cast<int>((static_cast<float>(targets->Height()) / static_cast<float>(windowHeight)) * y);
  }
  return true;
}

Ogre::SubEntity* SSubEntitySelectorBuffer::GetSelectedSubEntity(int x, int y) {
  Ogre::ColourValue pixel;
  if (!targets || !toBuffer(x, y) || !targets->ReadPixel(false, x, y, pixel)) return nullptr;
  return switcher ? switcher->GetSubEntity(pixel) : nullptr;
}

float SSubEntitySelectorBuffer::GetSelectedZdepth(int x, int y) {
  Ogre::ColourValue pixel;
  if (!targets || !toBuffer(x, y) || !targets->ReadPixel(true, x, y, pixel)) return 0.0f;
  return DecodeSelectionDepth(pixel);
}

bool SSubEntitySelectorBuffer::UseDepthBuffer() const {
  return targets && targets->DepthMode() && targets->HasDepthTarget();
}

void SSubEntitySelectorBuffer::preRenderTargetUpdate(const Ogre::RenderTargetEvent& event) {
  if (!switcher || !targets->IsDrawnTarget(event.source)) return;
  switcher->ResetSwitcher();
  for (const auto& entry : viewports) {
    if (!entry.first->GetCamera() || !entry.second) continue;
    Ogre::Camera* camera = entry.first->GetCamera()->GetOgreCameraPointer();
    // Wireframe or points would leave holes in the picture: the selection is drawn solid.
    if (camera->getPolygonMode() != Ogre::PM_SOLID) {
      savedPolygonModes.emplace(camera, camera->getPolygonMode());
      camera->setPolygonMode(Ogre::PM_SOLID);
    }
    camera->_notifyViewport(entry.second);
  }
  Ogre::MaterialManager::getSingleton().addListener(switcher, name);
}

void SSubEntitySelectorBuffer::postRenderTargetUpdate(const Ogre::RenderTargetEvent& event) {
  if (!targets->IsDrawnTarget(event.source) || !event.source->isActive()) return;
  for (const auto& entry : viewports) {
    if (!entry.second || !entry.second->getCamera()) continue;
    entry.second->getCamera()->_notifyViewport(entry.first->GetOgreViewPortPointer());
  }
  for (const auto& saved : savedPolygonModes) saved.first->setPolygonMode(saved.second);
  savedPolygonModes.clear();
  if (!switcher) return;
  switcher->ResetPriorizedObject();
  Ogre::MaterialManager::getSingleton().removeListener(switcher, name);
}

void SSubEntitySelectorBuffer::CreateDebugOverlay() {
  if (!targets || debugOverlay) return;
  debugMaterial = Ogre::MaterialManager::getSingleton().create(name + "/Material/DebugOverlay", name);
  Ogre::Technique* technique = debugMaterial->getTechnique(0);
  technique->getPass(0)->createTextureUnitState()->setTexture(targets->GetColourTexture());
  technique->setLightingEnabled(false);
  Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
  debugOverlay = overlays.create(name + "/Overlay/DebugOverlay");
  debugPanel =
      static_cast<Ogre::OverlayContainer*>(overlays.createOverlayElement("Panel", name + "/Overlay/DebugOverlayPanel"));
  debugPanel->setPosition(0.5f, 0.5f);
  debugPanel->setDimensions(0.5f, 0.5f);
  debugPanel->setMaterialName(debugMaterial->getName(), Ogre::RGN_AUTODETECT);
  debugOverlay->add2D(debugPanel);
  debugOverlay->show();
}

void SSubEntitySelectorBuffer::DeleteDebugOverlay() {
  if (!debugOverlay) return;
  Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
  debugOverlay->remove2D(debugPanel);
  overlays.destroyOverlayElement(debugPanel);
  overlays.destroy(debugOverlay);
  if (Ogre::RTShader::ShaderGenerator* generator = Ogre::RTShader::ShaderGenerator::getSingletonPtr()) {
    generator->removeAllShaderBasedTechniques(debugMaterial->getName(), debugMaterial->getGroup());
  }
  Ogre::MaterialManager::getSingleton().remove(debugMaterial);
  debugMaterial.reset();
  debugOverlay = nullptr;
  debugPanel = nullptr;
}

unsigned SSubEntitySelectorBuffer::GetBufferWidth() const { return targets ? targets->Width() : 0; }

unsigned SSubEntitySelectorBuffer::GetBufferHeight() const { return targets ? targets->Height() : 0; }

Ogre::Viewport* SSubEntitySelectorBuffer::GetSelectionViewport(SViewPort* viewport) const {
  const auto found = viewports.find(viewport);
  return found == viewports.end() ? nullptr : found->second;
}

Ogre::RenderTarget* SSubEntitySelectorBuffer::GetDrawnTarget() const {
  return targets ? targets->DrawnTarget() : nullptr;
}

Ogre::TexturePtr SSubEntitySelectorBuffer::GetColourTexture() const {
  return targets ? targets->GetColourTexture() : Ogre::TexturePtr();
}

}  // namespace KQ7
