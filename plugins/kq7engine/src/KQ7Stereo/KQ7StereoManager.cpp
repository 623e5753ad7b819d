// The stereo manager's modes, settings, registration and camera placement (see KQ7StereoManager.h).
#include "KQ7StereoManager.h"

#include <cmath>

#include "KQ7Environment.h"
#include "KQ7Root.h"
#include "KQ7StereoListeners.h"
#include "KQ7ViewPort.h"
#include "KQ7Widget.h"
#include "KQ7WidgetManager.h"
#include "KQ7Window.h"

namespace KQ7 {

namespace {

// The identity matrix moved sideways by x in clip space.
Ogre::Matrix4 shifted(float x) {
  Ogre::Matrix4 m = Ogre::Matrix4::IDENTITY;
  // Row 0, column 3 is multiplied by w, so the shift survives the perspective divide unchanged.
  m[0][3] = x;
  return m;
}

// An empty name also decides control flow: initializeAll and shutdownAll handle the device
// listener only for a mode with a material. Several modes share one material, so the name does not
// identify the mode.
const std::pair<StereoManager::StereoMode, const char*> MODE_MATERIALS[] = {
    {StereoManager::NONE, ""},
    {StereoManager::ANAGLYPH_RC, "Stereo/RedCyanAnaglyph"},
    {StereoManager::ANAGLYPH_YB, "Stereo/YellowBlueAnaglyph"},
    {StereoManager::INTERLACED_V, "Stereo/VerticalInterlace"},
    {StereoManager::INTERLACED_H, "Stereo/HorizontalInterlace"},
    {StereoManager::INTERLACED_CB, "Stereo/CheckboardInterlace"},
    {StereoManager::SIDE_BY_SIDE, "Stereo/SideBySide"},
    {StereoManager::UP_DOWN, "Stereo/UpDown"},
    {StereoManager::QUAD_BUFFER, ""},
    {StereoManager::OCULUS, "Stereo/Oculus"},
    {StereoManager::OCULUS2, "Stereo/Oculus"},
    {StereoManager::CARDBOARD, "Stereo/Oculus"},
    {StereoManager::OPENVR, "Stereo/stMono"},
    {StereoManager::OCULUSM, "Stereo/stMono"},
    {StereoManager::OPENXR, "Stereo/stMono"},
    {StereoManager::MONO, "Stereo/stMono"},
};

}  // namespace

StereoManager::StereoManager(SWindow* window) : window(window) {
  for (const auto& row : MODE_MATERIALS) modeMaterials[row.first] = row.second;
}

// Switching to NONE comes first because the teardown walks the viewport records, which are deleted
// right after.
StereoManager::~StereoManager() {
  SetStereoMode(NONE);
  for (auto& entry : viewports) delete entry.second;
  viewports.clear();
  ogreMeshLeft.reset();
  ogreMeshRight.reset();
}

const std::string& StereoManager::GetModeMaterial(StereoMode mode) const {
  // A static string, so the reference returned for a mode outside the table stays valid.
  static const std::string none;
  auto found = modeMaterials.find(mode);
  return found == modeMaterials.end() ? none : found->second;
}

// Records are keyed by the OGRE viewport and owned by the manager. A viewport without an OGRE one,
// or one already registered, is ignored. InitializeViewport runs here too, so a viewport that
// arrives while a mode is on needs no new SetStereoMode.
void StereoManager::RegisterViewport(SViewPort* viewport) {
  Ogre::Viewport* ogreViewport = viewport->GetOgreViewPortPointer();
  if (!ogreViewport || viewports.count(ogreViewport)) return;
  auto* data = new StereoViewportData();
  data->renderWindow = window->GetOgreRenderWindowPointer();
  // Z-order 0 in a window named Main gives "1/Main".
  data->suffix = std::to_string(ogreViewport->getZOrder() + 1) + "/" + window->GetName();
  viewports[ogreViewport] = data;
  InitializeViewport(ogreViewport, data);
}

// The wrapper must still return the OGRE pointer it was registered with, or the record is not
// found and stays. The stereo objects are shut down before the record that holds their pointers is
// deleted.
void StereoManager::UnregisterViewport(SViewPort* viewport) {
  auto found = viewports.find(viewport->GetOgreViewPortPointer());
  if (found == viewports.end()) return;
  ShutdownViewport(found->first, found->second);
  delete found->second;
  viewports.erase(found);
}

// Must run while current is still the mode being left, since that mode's material tells whether a
// device listener was added. The null check covers a reload without viewports, which removes the
// listener and adds none.
void StereoManager::shutdownAll() {
  if (!GetModeMaterial(current).empty() && deviceListener) {
    Ogre::Root::getSingleton().getRenderSystem()->removeListener(deviceListener);
    delete deviceListener;
    deviceListener = nullptr;
  }
  for (auto& entry : viewports) ShutdownViewport(entry.first, entry.second);
}

// The counterpart of shutdownAll: current must already be the new mode when this runs.
void StereoManager::initializeAll() {
  for (auto& entry : viewports) InitializeViewport(entry.first, entry.second);
  if (!GetModeMaterial(current).empty()) {
    deviceListener = new DeviceLostListener(this);
    Ogre::Root::getSingleton().getRenderSystem()->addListener(deviceListener);
  }
}

// The quad buffer needs a root that offers it, which none here does.
static bool refused(StereoManager::StereoMode mode) {
  SRoot* root = SRoot::getSingletonPtr();
  return mode == StereoManager::QUAD_BUFFER && !(root && root->GetQuadBufferEnable());
}

// Tears the old mode down, then builds the new one. Asking for the mode already on does nothing,
// so a rebuild of the same mode goes through ReloadStereo or by way of NONE, as reapply does.
void StereoManager::SetStereoMode(const StereoMode& mode) {
  if (mode == current) return;
  if (current != NONE) shutdownAll();
  current = mode;
  if (current == NONE) return;
  // The old mode is already gone here, so a refused request ends in NONE: going from ANAGLYPH_RC
  // to QUAD_BUFFER without support leaves stereo off.
  if (refused(current)) {
    current = NONE;
    return;
  }
  // Only a notice: the mode is kept, and viewports registered later are initialised under it.
  if (viewports.empty()) {
    Ogre::LogManager::getSingleton().logMessage(
        "StereoManager::SetStereoMode : At least one viewport must be registered\n", Ogre::LML_NORMAL);
  }
  initializeAll();
}

// Rebuilds the targets under the same mode, which SetStereoMode would skip as no change. The quad
// buffer is asked for again, since the root's answer may have changed meanwhile.
void StereoManager::ReloadStereo() {
  if (current == NONE) return;
  shutdownAll();
  if (refused(current)) {
    current = NONE;
    return;
  }
  if (!viewports.empty()) initializeAll();
}

// While a mode is on, each setter that uses reapply costs a full teardown and rebuild, so several
// settings are cheaper to make before the mode is switched on.
void StereoManager::SetRotateView(bool rotate) {
  reapply([&] { rotateView = rotate; });
}

// An offset of 0 turns the switch off. Otherwise the left eye's picture moves by the offset in
// clip space and the right eye's by its negative: 0.1 gives 0.1 and -0.1.
void StereoManager::SetStereoProjectionOffset(float offset) {
  reapply([&] {
    projectionOffset = offset;
    useProjectionOffset = offset != 0.0f;
  });
}

void StereoManager::SetStereoAspectRatio(float ratio) {
  reapply([&] {
    aspectRatio = ratio;
    // A NaN or negative ratio also sets the switch, but applyAspectRatio then keeps it from the
    // camera; the FOVy below works the same way.
    useAspectRatio = ratio != 0.0f;
  });
}

// The angle is in radians, as it is later wrapped in Ogre::Radian unconverted.
void StereoManager::SetStereoFOVy(float fov) {
  reapply([&] {
    fovY = fov;
    useFovY = fov != 0.0f;
  });
}

void StereoManager::SetStereoDistortion(bool on, const Ogre::Vector4& coefficients) {
  reapply([&] { distortion = {on, coefficients}; });
}

void StereoManager::SetStereoChromaticAbCorrection(bool on, const Ogre::Vector4& coefficients) {
  reapply([&] { chromatic = {on, coefficients}; });
}

// Stored without a mode switch: the camera listeners read the matrices each time an eye is drawn,
// so a change between frames reaches the next one.
void StereoManager::SetCustomProjectonMatrices(bool use, const Ogre::Matrix4& left, const Ogre::Matrix4& right) {
  customProjection = use;
  customLeft = left;
  customRight = right;
}

void StereoManager::GetCustomProjectonMatrices(bool& use, Ogre::Matrix4& left, Ogre::Matrix4& right) const {
  use = customProjection;
  left = customLeft;
  right = customRight;
}

void StereoManager::SetTimeWarpMatrix(const Ogre::Matrix4& leftStart, const Ogre::Matrix4& leftEnd,
                                      const Ogre::Matrix4& rightStart, const Ogre::Matrix4& rightEnd) {
  timeWarp[0] = leftStart;
  timeWarp[1] = leftEnd;
  timeWarp[2] = rightStart;
  timeWarp[3] = rightEnd;
}

void StereoManager::SetStereoMeshUVConfig(const Ogre::Vector2& leftScale, const Ogre::Vector2& leftOffset,
                                          const Ogre::Vector2& rightScale, const Ogre::Vector2& rightOffset) {
  meshUV[0] = leftScale;
  meshUV[1] = leftOffset;
  meshUV[2] = rightScale;
  meshUV[3] = rightOffset;
}

void StereoManager::SetStereoMeshRttSize(const SPoint<int>& left, const SPoint<int>& right) {
  const int largest = 16384;
  // All four sides are checked before reapply, so a refused call does not rebuild the targets
  // either. A side of 16384 still passes, 16385 does not.
  for (int v : {left.x, left.y, right.x, right.y}) {
    if (v <= 0 || v > largest) return;
  }
  reapply([&] {
    rttLeft = left;
    rttRight = right;
  });
}

// Saves the camera's own state in the record, then hands the camera to the eyes and applies the
// stereo settings. The camera must come in unshifted, because the saved values are what place()
// starts from and RestoreStereoCamera returns. A null camera just detaches the old one.
void StereoManager::UpdateStereoCamera(Ogre::Viewport* viewport, Ogre::Camera* camera) {
  auto found = viewports.find(viewport);
  if (current == NONE || found == viewports.end()) return;
  StereoViewportData* data = found->second;
  // The window's viewport shows the stereo scene through its own camera, while the scene's camera
  // draws into the eye textures.
  if (data->stereoCamera) viewport->setCamera(data->stereoCamera);
  // Done before the record's camera and scene manager are replaced below, since the old camera
  // must leave the environment of the old scene.
  if (SEnvironment* environment = environmentOf(data->sceneManager)) {
    if (data->camera) environment->UnregisterCamera(data->camera);
    if (data->stereoCamera) environment->UnregisterCamera(data->stereoCamera);
  }
  data->camera = camera;
  if (!camera) return;
  data->sceneManager = camera->getSceneManager();
  data->aspectRatio = camera->getAspectRatio();
  data->frustumOffset = camera->getFrustumOffset();
  if (Ogre::SceneNode* node = camera->getParentSceneNode()) data->cameraPosition = node->getPosition();
  data->fovY = camera->getFOVy();
  // Read before the stereo ratio and FOVy are applied, so it is the projection to go back to.
  data->monoProjection = camera->getProjectionMatrix();
  data->customProjection = camera->isCustomProjectionMatrixEnabled();
  // A starting position on the right eye's side, 0.03 for a spacing of 0.06; the camera listeners
  // place the camera anew before each eye is drawn.
  const float e = current == MONO ? 0.0f : 0.5f * eyesSpacing;
  if (data->leftViewport) data->leftViewport->setCamera(camera);
  if (data->rightViewport) data->rightViewport->setCamera(camera);
  if (applyAspectRatio()) camera->setAspectRatio(aspectRatio);
  if (applyFovY()) camera->setFOVy(Ogre::Radian(fovY));
  if (customProjection) {
    camera->setCustomProjectionMatrix(true, customLeft);
  } else {
    // Taken after the ratio and FOVy but before the shift: place() multiplies its own shift onto
    // this matrix, and a shifted one would be moved twice.
    data->stereoProjection = camera->getProjectionMatrix();
    if (useProjectionOffset) {
      camera->setCustomProjectionMatrix(true, shifted(-projectionOffset) * data->stereoProjection);
    } else if (e != 0.0f) {
      camera->setFrustumOffset(data->frustumOffset - Ogre::Vector2(e, 0));
    }
  }
  Ogre::SceneNode* node = camera->getParentSceneNode();
  if (current != MONO && node) {
    node->setPosition(data->cameraPosition + e * (node->getOrientation() * Ogre::Vector3::UNIT_X));
  }
}

// Refreshes the saved projections after the camera's matrix has changed, without touching its
// saved position or frustum offset. The mono matrix is read before the stereo ratio and FOVy are
// set and the stereo matrix after, so the two can differ. In mode NONE both come out the same.
void StereoManager::UpdateStereoCameraMatrix(Ogre::Viewport* viewport, Ogre::Camera* camera) {
  auto found = viewports.find(viewport);
  if (found == viewports.end() || !camera) return;
  StereoViewportData* data = found->second;
  data->monoProjection = camera->getProjectionMatrix();
  data->customProjection = camera->isCustomProjectionMatrixEnabled();
  if (current != NONE && data->camera) {
    if (applyAspectRatio()) data->camera->setAspectRatio(aspectRatio);
    if (applyFovY()) data->camera->setFOVy(Ogre::Radian(fovY));
  }
  data->stereoProjection = camera->getProjectionMatrix();
}

// Undoes UpdateStereoCamera and gives the window's viewport its camera back. It needs the mode
// still on, and the record's camera is cleared at the end, so a second call does nothing.
void StereoManager::RestoreStereoCamera(Ogre::Viewport* viewport) {
  auto found = viewports.find(viewport);
  if (current == NONE || found == viewports.end() || !found->second->camera) return;
  StereoViewportData* data = found->second;
  Ogre::Camera* camera = data->camera;
  if (!customProjection) camera->setFrustumOffset(data->frustumOffset);
  // With a false flag OGRE ignores the matrix and computes the projection from the frustum again;
  // a camera that had its own matrix gets that one back.
  camera->setCustomProjectionMatrix(data->customProjection, data->monoProjection);
  camera->setAspectRatio(data->aspectRatio);
  camera->setFOVy(data->fovY);
  Ogre::SceneNode* node = camera->getParentSceneNode();
  if (current != MONO && node) node->setPosition(data->cameraPosition);
  camera->resetFrustumExtents();
  // A failure to hand the camera over is swallowed so that the record still lets go of it below.
  try {
    viewport->setCamera(camera);
    viewport->_updateDimensions();
  } catch (const Ogre::Exception&) {
  }
  data->camera = nullptr;
}

// Called from place() before each eye is drawn, so the widgets hold that eye's values while it
// renders. For a 90 degree angle, a 2:1 eye, a focal value of 1 and e of -0.03, the offset is -2 *
// 1 * 2 * -0.03 * 1 = 0.12; the right eye gets -0.12.
void StereoManager::placeWidgets(StereoViewportData* data, Ogre::Viewport* eyeViewport, bool leftEye, float e,
                                 float focal, const Ogre::Radian& fov, float width, float height) {
  SWidgetManager* widgets = SWidgetManager::getSingletonPtr();
  if (!widgets) return;
  // The depth of the widget cancels out of its offset, so one at depth 0 is placed like the rest.
  const float offset = -2.0f * std::tan(fov.valueRadians() * 0.5f) * (width / height) * e * focal;
  for (const auto& entry : widgets->GetWidgetList()) {
    SWidget* widget = entry.second;
    if (!widget->GetVisible()) continue;
    if (widget->GetIsOverlayed() || widget->GetIs2DRect()) {
      // The offset is set while the eye's viewport is the widget's current one; afterwards the
      // window's viewport is made current again.
      widget->SetCurrentViewport(eyeViewport);
      widget->SetLeftOffset(offset);
      widget->SetCurrentViewport(data->viewport);
    }
    widget->SetStereoEye(leftEye);
  }
}

void StereoManager::SynchViewportSetup(SViewPort* viewport, bool takeOverlays, bool takeShadows) {
  SynchViewportSetup(viewport->GetOgreViewPortPointer(), takeOverlays, takeShadows);
}

// Copies the window viewport's drawing settings to the record and on to both eyes. The two flags
// say whether overlays and shadows are read from the viewport: with a mode on they are switched
// off there, so reading them again would record false and take them from the eyes. With a flag
// false the recorded value stays.
void StereoManager::SynchViewportSetup(Ogre::Viewport* viewport, bool takeOverlays, bool takeShadows) {
  auto found = viewports.find(viewport);
  if (found == viewports.end()) return;
  StereoViewportData* data = found->second;
  if (takeOverlays) data->overlays = viewport->getOverlaysEnabled();
  if (takeShadows) data->shadows = viewport->getShadowsEnabled();
  data->skies = viewport->getSkiesEnabled();
  data->materialScheme = viewport->getMaterialScheme();
  data->visibilityMask = viewport->getVisibilityMask();
  data->background = viewport->getBackgroundColour();
  // The eyes draw overlays and shadows themselves; the window only shows the finished textures,
  // where overlays would otherwise appear once more on top.
  if (current != NONE) {
    viewport->setOverlaysEnabled(false);
    viewport->setShadowsEnabled(false);
  }
  for (const Ogre::TexturePtr& texture : {data->leftTexture, data->rightTexture}) {
    if (!texture) continue;
    Ogre::RenderTarget* target = texture->getBuffer()->getRenderTarget();
    // An eye texture may exist before its viewport does, and asking for viewport 0 would then
    // fail.
    if (target->getNumViewports() == 0) continue;
    Ogre::Viewport* eye = target->getViewport(0);
    eye->setOverlaysEnabled(data->overlays);
    eye->setShadowsEnabled(data->shadows);
    eye->setSkiesEnabled(data->skies);
    eye->setVisibilityMask(data->visibilityMask);
    eye->setBackgroundColour(data->background);
    eye->setMaterialScheme(data->materialScheme);
  }
}

// Records the state even when neither eye has that compositor yet. The result is true if at least
// one eye was switched; with mode NONE nothing is recorded.
bool StereoManager::UpdateStereoCompositorState(Ogre::Viewport* viewport, const std::string& name, bool enabled) {
  auto found = viewports.find(viewport);
  if (current == NONE || found == viewports.end()) return false;
  StereoViewportData* data = found->second;
  data->compositorStates[name] = enabled;
  bool switched = false;
  Ogre::CompositorManager& compositors = Ogre::CompositorManager::getSingleton();
  for (Ogre::Viewport* eye : {data->leftViewport, data->rightViewport}) {
    // Asked first because getCompositorChain would create a chain for a viewport that has none.
    if (!eye || !compositors.hasCompositorChain(eye)) continue;
    if (Ogre::CompositorInstance* instance = compositors.getCompositorChain(eye)->getCompositor(name)) {
      instance->setEnabled(enabled);
      switched = true;
    }
  }
  return switched;
}

// The record stays the manager's and is gone once the viewport is unregistered, so the pointer
// should not be kept.
const StereoManager::StereoViewportData* StereoManager::GetViewportData(Ogre::Viewport* viewport) const {
  auto found = viewports.find(viewport);
  return found == viewports.end() ? nullptr : found->second;
}

std::pair<unsigned int, unsigned int> StereoManager::GetStereoTextures() const {
  std::pair<unsigned int, unsigned int> names{0, 0};
  SRoot* root = SRoot::getSingletonPtr();
  if (viewports.empty() || !root || root->GetRenderSystem() != SRoot::RS_OPENGL) return names;
  // The map is ordered by viewport pointer, so with several viewports the entry taken here does
  // not depend on the order of registration.
  const StereoViewportData* data = viewports.begin()->second;
  // GLID is an attribute of OpenGL textures, hence the render system check above. An eye without a
  // texture keeps its 0.
  if (data->leftTexture) data->leftTexture->getCustomAttribute("GLID", &names.first);
  if (data->rightTexture) data->rightTexture->getCustomAttribute("GLID", &names.second);
  return names;
}

std::pair<SPoint<int>, SPoint<int>> StereoManager::GetStereoViewportSize() const {
  std::pair<SPoint<int>, SPoint<int>> sizes{{0, 0}, {0, 0}};
  if (viewports.empty()) return sizes;
  const StereoViewportData* data = viewports.begin()->second;
  // The record's sizes start at 1 by 1, so the texture, not the size, tells whether the eye
  // exists.
  if (data->leftTexture) sizes.first = data->leftSize;
  if (data->rightTexture) sizes.second = data->rightSize;
  return sizes;
}

}  // namespace KQ7
