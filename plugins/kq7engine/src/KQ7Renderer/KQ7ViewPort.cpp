// A render window's viewport (see KQ7ViewPort.h): its OGRE viewport, switches, camera link,
// compositors, projection and statistics.
#include "KQ7ViewPort.h"

#include <algorithm>
#include <vector>

#include "KQ7Camera.h"
#include "KQ7ConversionTools.h"
#include "KQ7PostProcessSeams.h"
#include "KQ7Root.h"
#include "KQ7VmObjects.h"
#include "KQ7Window.h"
#include "OgreBridge.h"
#include "plugin_kernel.h"

namespace KQ7 {

namespace {

// One above the highest Z-order the OGRE window holds, so that a deletion never leaves the next
// creation asking for a Z-order in use; creation order stays stacking order.
int nextZOrder(Ogre::RenderWindow* target) {
  // Stays unique where a plain count would not: with Z-orders 0 and 2 left after a deletion, the
  // count 2 is taken while this gives 3. A window without viewports gives 0.
  int next = 0;
  for (unsigned short i = 0; i < target->getNumViewports(); i++) {
    next = std::max(next, target->getViewport(i)->getZOrder() + 1);
  }
  return next;
}

// Asks hasCompositorChain first because getCompositorChain creates a chain for a viewport that has
// none. Null therefore means there is nothing to count or toggle.
Ogre::CompositorChain* chainOf(Ogre::Viewport* viewport) {
  Ogre::CompositorManager* manager = Ogre::CompositorManager::getSingletonPtr();
  if (!viewport || !manager || !manager->hasCompositorChain(viewport)) return nullptr;
  return manager->getCompositorChain(viewport);
}

// Always throws, so code after a call to it may rely on the compositor having been found.
void compositorNotFound(const std::string& name, const std::string& source) {
  OGRE_EXCEPT(Ogre::Exception::ERR_ITEM_NOT_FOUND,
              "Can not remove Compositor named \"" + name + "\", element not found!", source);
}

}  // namespace

// The unnamed int, the priority in the header, is ignored: stacking comes from nextZOrder alone.
// The camera may be null. It is linked here directly and not through SetCamera, so the aspect
// ratio, stereo camera and selector are not touched during construction.
SViewPort::SViewPort(SWindow* window, SCamera* shown, int, float const& left, float const& top, float const& width,
                     float const& height)
    : window(window) {
  Ogre::RenderWindow* target = window->GetOgreRenderWindowPointer();
  viewport = target->addViewport(shown ? shown->GetOgreCameraPointer() : nullptr, nextZOrder(target), left, top, width,
                                 height);
  applyClearRule();
  viewport->setVisibilityMask(0xFFFFFFFF);
  ssao = new SSsaoHandler(this);
  hdr = new SHdrHandler(this);
  chainRelay = std::make_unique<OgreBridge::CompositorChainRelay>(viewport);
  if (shown) {
    camera = shown;
    shown->SetCurrentViewPort(this);
  }
  viewport->addListener(this);
  viewport->setMaterialScheme(OgreBridge::ShaderGeneratorScheme());
}

SViewPort::~SViewPort() {
  ForgetVmObject(KQ7VPTYPE, this);
  // Leaves the listener list before anything is torn down, so that a change of dimensions cannot
  // call back into a half-destroyed object.
  viewport->removeListener(this);
  delete ssao;
  ssao = nullptr;
  delete hdr;
  hdr = nullptr;
  ClearCompositors();
  chainRelay.reset();
  // Another viewport may have taken the camera over in the meantime; its link must survive this
  // deletion.
  if (camera && camera->getCurrentViewPort() == this) camera->SetCurrentViewPort(nullptr);
  // OGRE finds the viewport to remove by its Z-order, which is why Z-orders must be unique within
  // a window. This destroys the OGRE viewport, so it comes after everything that still uses it.
  window->GetOgreRenderWindowPointer()->removeViewport(viewport->getZOrder());
}

// Builds the mask of buffers cleared before each frame from the two switches. Colour on and depth
// off gives FBT_COLOUR alone; with both off the mask is 0 and clearing is switched off altogether.
// The stencil buffer is never included.
void SViewPort::applyClearRule() {
  const unsigned int buffers = (clearColour ? static_cast<unsigned int>(Ogre::FBT_COLOUR) : 0u) |
                               (clearDepth ? static_cast<unsigned int>(Ogre::FBT_DEPTH) : 0u);
  viewport->setClearEveryFrame(buffers != 0, buffers);
}

void SViewPort::refresh() { window->RefreshSelector(false); }
// Passes a changed setting on to the window's stereo setup. Only SetOverlayEnable sets the first
// flag and only SetShadowsEnabled the second; the other setters pass false for both.
void SViewPort::synch(bool overlays, bool shadows) { window->SynchStereoViewportSetup(this, overlays, shadows); }

int SViewPort::GetBackgroundColor() const {
  return ConversionTools::OgreToZelmColorRGBA(viewport->getBackgroundColour());
}

// The index wraps at 32, so 33 tests bit 1. Without the modulo, a shift by 32 or more would be
// undefined.
bool SViewPort::GetVisibilityMaskIndexEnable(unsigned int index) const {
  return (viewport->getVisibilityMask() & (1u << (index % 32))) != 0;
}

bool SViewPort::GetHDREnable() const { return hdr && hdr->GetEnable(); }

// Cuts the 15 characters of the prefix, so that "ShaderGeneratorDefaultScheme" reads as
// "DefaultScheme", a name SetMaterialScheme accepts as the standard scheme.
std::string SViewPort::GetMaterialScheme() const {
  std::string scheme = viewport->getMaterialScheme();
  if (scheme.find("ShaderGenerator") != std::string::npos) scheme.erase(0, std::string("ShaderGenerator").size());
  return scheme;
}

void SViewPort::SetPositionAndSize(float const& left, float const& top, float const& width, float const& height) {
  viewport->setDimensions(left, top, width, height);
  refresh();
}

// Takes pixels, while OGRE stores fractions of the window: 400 pixels in a window 800 wide become
// 0.5. Left and top keep their fractions. A window side of 0 counts as 1 to avoid dividing by
// zero.
void SViewPort::ResizeToWindow(float const& widthPixels, float const& heightPixels) {
  const int w = std::max(window->GetWidth(), 1), h = std::max(window->GetHeight(), 1);
  const float rw = widthPixels / static_cast<float>(w), rh = heightPixels / static_cast<float>(h);
  ww->MMechostr(16, "KQ7ViewportResize %i %i %f %f\n", w, h, static_cast<double>(rw), static_cast<double>(rh));
  viewport->setDimensions(viewport->getLeft(), viewport->getTop(), rw, rh);
  refresh();
}

void SViewPort::SetClearDepth(bool const& on) {
  clearDepth = on;
  applyClearRule();
  refresh();
}

void SViewPort::SetClearColor(bool const& on) {
  clearColour = on;
  applyClearRule();
  refresh();
}

void SViewPort::SetBackgroundColour(int const& rgba) {
  viewport->setBackgroundColour(ConversionTools::ZelmToOgreColorRGBA(rgba));
  synch(false, false);
}

void SViewPort::SetSkyEnable(bool const& on) {
  viewport->setSkiesEnabled(on);
  synch(false, false);
}

void SViewPort::SetOverlayEnable(bool const& on) {
  viewport->setOverlaysEnabled(on);
  synch(true, false);
}

void SViewPort::SetShadowsEnabled(bool const& on) {
  viewport->setShadowsEnabled(on);
  synch(false, true);
}

void SViewPort::SetVisibilityMask(unsigned int const& mask) {
  viewport->setVisibilityMask(mask);
  refresh();
  synch(false, false);
}

// Changes one bit and keeps the others. The index wraps as in the getter: 35 addresses bit 3, the
// value 8.
void SViewPort::SetVisibilityMaskIndexEnable(unsigned int index, bool on) {
  const unsigned int bit = 1u << (index % 32);
  const unsigned int mask = viewport->getVisibilityMask();
  viewport->setVisibilityMask(on ? (mask | bit) : (mask & ~bit));
  refresh();
  synch(false, false);
}

void SViewPort::SetMaterialScheme(std::string const& name) {
  // An empty name and these three spellings all select the shader generator's scheme; another name
  // goes to OGRE unchanged.
  const bool standard = name.empty() || name == "Default" || name == "default" || name == "DefaultScheme";
  viewport->setMaterialScheme(standard ? OgreBridge::ShaderGeneratorScheme() : name);
  synch(false, false);
}

// The flag records what was last asked for here. SetCamera switches the handler off and on
// directly, without changing it.
void SViewPort::SetSSAOEnable(bool const& on) {
  if (!ssao) return;
  ssao->SetEnable(on);
  ssaoEnabled = on;
}

void SViewPort::SetHDREnable(bool const& on) {
  if (hdr) hdr->SetEnable(on);
}

void SViewPort::SetHDRBlurAmount(float const& amount) {
  if (hdr) hdr->SetBlurAmount(amount);
}

void SViewPort::SetHDREffectAmount(float const& amount) {
  if (hdr) hdr->SetEffectAmount(amount);
}

void SViewPort::SetHDRGamma(float const& gamma) {
  if (hdr) hdr->SetGamma(gamma);
}

// Undoes the stereo camera and the camera's link back to this viewport, but leaves the member
// `camera` set. The caller must overwrite it afterwards.
void SViewPort::releaseCamera() {
  if (!camera) return;
  window->RestoreStereoCamera(this);
  // Another viewport may have taken the camera since; its link stays.
  if (camera->getCurrentViewPort() == this) camera->SetCurrentViewPort(nullptr);
}

// Null detaches the current camera. Setting the same camera again skips the release but repeats
// all the other steps, which renews the aspect ratio and the generated shaders.
void SViewPort::SetCamera(SCamera* shown) {
  if (shown) {
    if (camera && camera != shown) releaseCamera();
    Ogre::Camera* ogreCamera = shown->GetOgreCameraPointer();
    viewport->setCamera(ogreCamera);
    // A camera with automatic aspect ratio takes the viewport's pixel shape, 800 by 400 giving
    // 2.0; another keeps its own ratio. A height of 0 counts as 1.
    const float ratio = ogreCamera->getAutoAspectRatio()
                            ? static_cast<float>(viewport->getActualWidth()) /
                                  static_cast<float>(std::max(viewport->getActualHeight(), 1))
                            : shown->GetAspectRatio();
    shown->SetCurrentViewPort(this);
    ogreCamera->setAspectRatio(ratio);
    window->UpdateStereoCamera(this, ogreCamera);
    // Makes the generator rebuild its techniques for this viewport's scheme. The pointer is null
    // when no shader generator has been created.
    if (auto* generator = Ogre::RTShader::ShaderGenerator::getSingletonPtr()) {
      generator->invalidateScheme(viewport->getMaterialScheme());
    }
    // Restarts a running handler after the camera change; one that is off stays off.
    if (ssao && ssao->GetEnable()) {
      ssao->SetEnable(false);
      ssao->SetEnable(true);
    }
    // Assigned only now, so GetCamera() still returns the previous camera during the calls above.
    camera = shown;
    window->RefreshSelector(true);
  } else {
    // Must run while `camera` is still set, since it does nothing once the member is null.
    releaseCamera();
    viewport->setCamera(nullptr);
    window->UpdateStereoCamera(this, nullptr);
    camera = nullptr;
  }
  SRoot::getSingleton().UpdateCamera(this);
}

// A name already present returns the existing compositor, and the scheme argument is then ignored.
// The viewport owns the result and deletes it at the latest in its destructor.
SCompositor* SViewPort::CreateCompositor(std::string const& name, std::string const& scheme) {
  if (SCompositor* existing = GetCompositor(name)) return existing;
  auto* compositor = new SCompositor(this, name, scheme);
  AddCompositor(compositor);
  return compositor;
}

// Takes ownership on success. A duplicate name throws before the map is changed, so the compositor
// then still belongs to the caller.
void SViewPort::AddCompositor(SCompositor* compositor) {
  const std::string name = compositor->GetName();
  if (compositors.count(name)) {
    OGRE_EXCEPT(Ogre::Exception::ERR_DUPLICATE_ITEM,
                "Can not add Compositor named \"" + name + "\", an element with the same name already exist!",
                "SViewPort::AddCompositor");
  }
  compositors[name] = compositor;
  chainRelay->Take();
}

SCompositor* SViewPort::GetCompositor(std::string const& name) const {
  auto found = compositors.find(name);
  return found == compositors.end() ? nullptr : found->second;
}

// Only takes the entry out of the map; the compositor is not deleted and belongs to the caller
// from then on. An unknown name throws.
void SViewPort::RemoveCompositor(std::string const& name) {
  if (!compositors.erase(name)) compositorNotFound(name, "SViewPort::RemoveCompositor");
}

void SViewPort::RemoveCompositor(SCompositor* compositor) { RemoveCompositor(compositor->GetName()); }

void SViewPort::DeleteCompositor(SCompositor* compositor) {
  // Throws for a name that is not in the map, in which case the compositor is not deleted.
  RemoveCompositor(compositor->GetName());
  delete compositor;
}

void SViewPort::DeleteCompositor(std::string const& name) {
  SCompositor* compositor = GetCompositor(name);
  if (!compositor) compositorNotFound(name, "SViewPort::RemoveCompositor");
  DeleteCompositor(compositor);
}

// The map is emptied only after the loop, so a compositor's destructor must not remove its own
// entry: that would invalidate the iterator in use.
void SViewPort::ClearCompositors() {
  for (auto& entry : compositors) delete entry.second;
  compositors.clear();
}

bool SViewPort::GetScreenPosFromWorldPos(Ogre::Vector3 world, Ogre::Vector2& screen) const {
  if (!camera) return false;
  Ogre::Camera* ogreCamera = camera->GetOgreCameraPointer();
  // An OGRE camera looks along its negative Z axis, so a product of zero or more means the point
  // is beside or behind it.
  const Ogre::Vector3 z = ogreCamera->getDerivedOrientation().zAxis();
  if ((world - ogreCamera->getDerivedPosition()).dotProduct(z) >= 0) return false;
  const Ogre::Vector4 clip =
      ogreCamera->getProjectionMatrix() * ogreCamera->getViewMatrix() * Ogre::Vector4(world.x, world.y, world.z, 1.0f);
  // A point on or behind the eye plane has no screen position.
  if (!(clip.w > 0)) return false;
  // Maps the range -1 to 1 onto 0 to 1 and turns Y to run downwards. With x/w and y/w both 0.5, sx
  // is 0.75 and sy 0.25, which is pixel (600, 100) in a viewport of 800 by 400.
  const float sx = 0.5f + 0.5f * clip.x / clip.w;
  const float sy = 1.0f - (0.5f + 0.5f * clip.y / clip.w);
  // The edges count as inside. Written as negated ranges, the tests also reject NaN.
  if (!(sx >= 0 && sx <= 1) || !(sy >= 0 && sy <= 1)) return false;
  screen = Ogre::Vector2(sx * static_cast<float>(viewport->getActualWidth()),
                         sy * static_cast<float>(viewport->getActualHeight()));
  return true;
}

// Takes window pixels, whereas GetScreenPosFromWorldPos gives pixels relative to the viewport; the
// two differ by the viewport's left and top. Pixels outside the rectangle are not rejected.
Ogre::Vector3 SViewPort::RayCastCamera(int const& x, int const& y, float distance, Ogre::Vector3& direction) const {
  if (!camera || !camera->GetOgreCameraPointer()) {
    OGRE_EXCEPT(Ogre::Exception::ERR_INVALID_STATE, "There is now active camera on viewport", "SViewPort::RayCastCamera");
  }
  // With the viewport's left edge at 400 and a width of 800, window pixel 800 gives 0.5, the
  // middle.
  const float nx = static_cast<float>(x - viewport->getActualLeft()) /
                   static_cast<float>(std::max(viewport->getActualWidth(), 1));
  const float ny = static_cast<float>(y - viewport->getActualTop()) /
                   static_cast<float>(std::max(viewport->getActualHeight(), 1));
  const Ogre::Ray ray = camera->GetOgreCameraPointer()->getCameraToViewportRay(nx, ny);
  direction = ray.getDirection();
  // The ray starts on the near plane, so `distance` is measured from there and not from the
  // camera's position.
  return ray.getOrigin() + distance * direction;
}

// Adds up triangles when `faces` is true, otherwise batches. A target written by several passes is
// added once for each of them.
int SViewPort::compositorCount(bool faces) const {
  Ogre::CompositorChain* chain = chainOf(viewport);
  if (!chain) return 0;
  int count = 0;
  const std::vector<Ogre::CompositorInstance*> instances = chain->getCompositorInstances();
  for (Ogre::CompositorInstance* instance : instances) {
    if (!instance->getEnabled()) continue;
    for (Ogre::CompositionTargetPass* pass : instance->getTechnique()->getTargetPasses()) {
      // A pass whose target cannot be resolved is left out, so that the statistics never fail
      // because of one compositor.
      try {
        Ogre::RenderTarget* target = instance->getRenderTarget(pass->getOutputName());
        if (!target) continue;
        const Ogre::RenderTarget::FrameStats& stats = target->getStatistics();
        count += static_cast<int>(faces ? stats.triangleCount : stats.batchCount);
      } catch (const Ogre::Exception&) {
      }
    }
  }
  return count;
}

int SViewPort::GetNumRenderedFaces() const {
  if (!viewport) return 0;
  return static_cast<int>(viewport->_getNumRenderedFaces()) + compositorCount(true);
}

int SViewPort::GetNumRenderedBatches() const {
  if (!viewport) return 0;
  return static_cast<int>(viewport->_getNumRenderedBatches()) + compositorCount(false);
}

// Acts only under OpenGL. Each enabled compositor is switched off and on again, because OGRE
// ignores setEnabled when the value stays the same; disabled ones are left alone.
void SViewPort::viewportDimensionsChanged(Ogre::Viewport*) {
  if (SRoot::getSingleton().GetRenderSystem() != SRoot::RS_OPENGL) return;
  Ogre::CompositorChain* chain = chainOf(viewport);
  if (!chain) return;
  const std::vector<Ogre::CompositorInstance*> instances = chain->getCompositorInstances();
  for (Ogre::CompositorInstance* instance : instances) {
    if (!instance->getEnabled()) continue;
    instance->setEnabled(false);
    instance->setEnabled(true);
  }
}

// Logs the miss and offers the first technique of the internal default material. Null, when that
// material is absent or has no technique, leaves the choice to OGRE.
Ogre::Technique* SViewPort::handleSchemeNotFound(unsigned short, const Ogre::String& schemeName, Ogre::Material* material,
                                                 unsigned short, const Ogre::Renderable*) {
  ww->MMechostr(16, ">>>>>>>>> Material scheme missed : %s for material : %s\n", schemeName.c_str(),
                material ? material->getName().c_str() : "");
  Ogre::MaterialPtr fallback = Ogre::MaterialManager::getSingleton().getByName("KQ7/Internal/Default", "KQ7/Internal");
  if (!fallback || fallback->getNumTechniques() == 0) return nullptr;
  return fallback->getTechnique(0);
}

// The stereo calls from here on hold no state of their own: the window keeps it, with this
// viewport as the key.
void SViewPort::RegisterStereoViewport() { window->RegisterStereoViewport(this); }
void SViewPort::UnregisterStereoViewport() { window->UnregisterStereoViewport(this); }
bool SViewPort::IsStereoViewportRegistered() { return window->IsStereoViewportRegistered(this); }
void SViewPort::RestoreStereoCamera() { window->RestoreStereoCamera(this); }
void SViewPort::UpdateStereoCamera(Ogre::Camera* ogreCamera) { window->UpdateStereoCamera(this, ogreCamera); }
void SViewPort::UpdateStereoCameraMatrix(Ogre::Camera* ogreCamera) { window->UpdateStereoCameraMatrix(this, ogreCamera); }
bool SViewPort::UpdateStereoCompositorState(std::string name, bool enabled) {
  return window->UpdateStereoCompositorState(this, name, enabled);
}

}  // namespace KQ7
