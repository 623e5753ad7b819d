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

// Renders the window's viewports a second time with the window's own cameras, which are borrowed
// for the rendering and then given back. A registered viewport starts with a null selection
// viewport, gets one when the textures are built and falls back to null when they are dropped, so
// null means there is nothing to draw or query yet. The callback before the rendering turns the
// cameras to the selection viewports and adds the material listener; the one after it must undo
// both before the window draws again.
const std::string OWNER = "SSubEntitySelectorBuffer";

// The frame buffers a selection viewport clears: those its window viewport clears, or both when
// that one clears neither.
unsigned clearedBuffers(const SViewPort* viewport) {
  // A viewport laid over another that clears depth alone gives FBT_DEPTH here, so the colours
  // drawn beneath it stay pickable.
  const unsigned buffers =
      (viewport->GetClearColor() ? Ogre::FBT_COLOUR : 0u) | (viewport->GetClearDepth() ? Ogre::FBT_DEPTH : 0u);
  return buffers ? buffers : (Ogre::FBT_COLOUR | Ogre::FBT_DEPTH);
}

}  // namespace

SSubEntitySelectorBuffer::SSubEntitySelectorBuffer(SWindow* window, bool depth, std::nullptr_t)
    : SSelectionBuffer(depth, 0, 0), window(window) {}

// At a quarter of the window's size.
SSubEntitySelectorBuffer::SSubEntitySelectorBuffer(SWindow* window, bool depth)
    : SSelectionBuffer(window->GetOgreRenderWindowPointer()->getName(), depth, 4, OWNER), window(window) {
  renderWindow = window->GetOgreRenderWindowPointer();
  // No viewport is registered yet, so this first build makes no selection viewports.
  // AddSelectionViewports is pure virtual in the base class, which is why building waits for this
  // constructor.
  build(renderWindow->getWidth(), renderWindow->getHeight());
}

SSubEntitySelectorBuffer::~SSubEntitySelectorBuffer() {
  // Has to happen here, before the base class lets go of the targets whose colour texture the
  // overlay shows.
  if (targets) DeleteDebugOverlay();
}

// Adding a known viewport again also sets its entry to null, which leaves it out of the camera
// switching until the next build.
void SSubEntitySelectorBuffer::AddViewport(SViewPort* viewport) { viewports[viewport] = nullptr; }

void SSubEntitySelectorBuffer::RemoveViewport(SViewPort* viewport) { viewports.erase(viewport); }

void SSubEntitySelectorBuffer::AddSelectionViewports() {
  const auto registered = viewports;
  for (const auto& entry : registered) {
    SViewPort* viewport = entry.first;
    // Without a camera the entry stays null and the callbacks pass over it.
    if (!viewport->GetCamera()) continue;
    Ogre::Camera* camera = viewport->GetCamera()->GetOgreCameraPointer();
    Ogre::Viewport* shown = viewport->GetOgreViewPortPointer();
    const Ogre::Real aspect = camera->getAspectRatio();
    // Position and size are fractions of the target, so they hold at the smaller texture size too;
    // the z-order is kept so that overlapping viewports cover each other as in the window.
    Ogre::Viewport* selection = targets->AddViewports(camera, shown->getZOrder(), shown->getLeft(), shown->getTop(),
                                                      shown->getWidth(), shown->getHeight(), clearedBuffers(viewport),
                                                      shown->getVisibilityMask() & SELECTION_VISIBILITY_MASK);
    // Making the viewport tied the camera to it and may have changed the aspect ratio; the window
    // still draws with this camera, so both are put back.
    camera->setAspectRatio(aspect);
    camera->_notifyViewport(shown);
    viewports[viewport] = selection;
  }
}

void SSubEntitySelectorBuffer::DeleteTexture() {
  SSelectionBuffer::DeleteTexture();
  // The selection viewports belonged to the dropped targets. The keys stay, so the next build
  // makes new ones for the same window viewports.
  for (auto& entry : viewports) entry.second = nullptr;
}

void SSubEntitySelectorBuffer::UpdateBufferSize(const bool& force) {
  // An empty buffer has no targets; one made by the protected constructor has no renderWindow to
  // ask either.
  if (targets) resize(renderWindow->getWidth(), renderWindow->getHeight(), force);
}

void SSubEntitySelectorBuffer::CreateBuffers() {
  if (targets) rebuild(renderWindow->getWidth(), renderWindow->getHeight());
}

void SSubEntitySelectorBuffer::preRenderTargetUpdate(const Ogre::RenderTargetEvent& event) {
  if (!switcher || !targets->IsDrawnTarget(event.source)) return;
  switcher->ResetSwitcher();
  for (const auto& entry : viewports) {
    if (!entry.first->GetCamera() || !entry.second) continue;
    Ogre::Camera* camera = entry.first->GetCamera()->GetOgreCameraPointer();
    // Wireframe or points would leave holes in the picture: the selection is drawn solid.
    if (camera->getPolygonMode() != Ogre::PM_SOLID) {
      // A camera shared by two viewports is already solid at the second one, so its true mode is
      // what stays saved.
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
    // Cameras and polygon modes are given back before the switcher is looked at, so a missing
    // switcher does not keep them from the window.
    if (!entry.second || !entry.second->getCamera()) continue;
    entry.second->getCamera()->_notifyViewport(entry.first->GetOgreViewPortPointer());
  }
  for (const auto& saved : savedPolygonModes) saved.first->setPolygonMode(saved.second);
  // Emptied so that the next rendering records the modes the cameras have then.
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
  // Overlay positions are fractions of the window by default: at 1920 x 1080 the panel starts at
  // (960, 540).
  debugPanel->setPosition(0.5f, 0.5f);
  debugPanel->setDimensions(0.5f, 0.5f);
  debugPanel->setMaterialName(debugMaterial->getName(), Ogre::RGN_AUTODETECT);
  debugOverlay->add2D(debugPanel);
  debugOverlay->show();
}

void SSubEntitySelectorBuffer::DeleteDebugOverlay() {
  if (!debugOverlay) return;
  Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
  // The panel leaves the overlay before either is destroyed, so the overlay never holds a
  // destroyed element.
  debugOverlay->remove2D(debugPanel);
  overlays.destroyOverlayElement(debugPanel);
  overlays.destroy(debugOverlay);
  // The shader generator may hold techniques made for this material, so they go before the
  // material does. Without a generator the pointer is null and there is nothing to drop.
  if (Ogre::RTShader::ShaderGenerator* generator = Ogre::RTShader::ShaderGenerator::getSingletonPtr()) {
    generator->removeAllShaderBasedTechniques(debugMaterial->getName(), debugMaterial->getGroup());
  }
  Ogre::MaterialManager::getSingleton().remove(debugMaterial);
  debugMaterial.reset();
  debugOverlay = nullptr;
  debugPanel = nullptr;
}

Ogre::Viewport* SSubEntitySelectorBuffer::GetSelectionViewport(SViewPort* viewport) const {
  // Null stands for both an unknown viewport and one whose selection viewport is not built.
  const auto found = viewports.find(viewport);
  return found == viewports.end() ? nullptr : found->second;
}

}  // namespace KQ7
