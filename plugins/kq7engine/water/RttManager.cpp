// The water's render-to-texture passes: making and dropping their textures and clip planes, their
// sizes and formats, and the outside listeners told around each pass.
#include "RttManager.h"

#include <OgreHardwarePixelBuffer.h>
#include <OgreMeshManager.h>
#include <OgreRenderTexture.h>
#include <OgreRoot.h>
#include <OgreTextureManager.h>

#include <algorithm>

#include "Hydrax.h"
#include "HydraxLog.h"
#include "OgreBridge.h"

namespace Hydrax {

namespace {

// Each pass gets a texture, a viewport on the water's camera, a clip plane and a plane mesh, all
// found under a name built from this table, whose order must match RttType. initialize() picks the
// normal, background, listener and scheme for a pass, and _initializeRtt() drops the old set
// before building the new one. The option setters store their value first and rebuild only a pass
// that already has a texture, then reload the water materials. All planes hang on one shared scene
// node, made by the first initialize() and destroyed by removeAll().
const char* const kTextureNames[6] = {"HydraxReflectionMap",      "HydraxRefractionMap", "HydraxDepthMap",
                                      "HydraxDepthReflectionMap", "HydraxAPIMap",        "HydraxNormalMap"};
const int kFallbackSize = 512;

}  // namespace

RttManager::RttManager(Hydrax* hydrax)
    : mHydrax(hydrax), mPlanesSceneNode(nullptr), mPlanes{}, mReflectionDisplacementError(0.005f),
      mAutoUpdate(true) {
  // Three channels of 8 bits give PF_B8G8R8 until a setter changes them, and the zero size defers
  // to the viewport when the texture is made.
  for (int type = 0; type < 6; type++) mRttOptions[type] = RttOptions{kTextureNames[type], Size(0, 0), 3, 8};
  // The listeners are members that point back at their manager, which is why the class cannot be
  // copied: a copy's listeners would still point at the first object.
  mReflectionListener.mRttManager = this;
  mReflectionListener.mCReflectionQueueListener.mRttManager = this;
  mRefractionListener.mRttManager = this;
  mDepthListener.mRttManager = this;
  mDepthReflectionListener.mRttManager = this;
  mGPUNormalMapListener.mRttManager = this;
  mDisableReflectionCustomNearCliplPlaneRenderQueues.push_back(Ogre::RENDER_QUEUE_SKIES_EARLY);
  mDisableReflectionCustomNearCliplPlaneRenderQueues.push_back(Ogre::RENDER_QUEUE_SKIES_LATE);
}

// The OGRE managers must still exist here, and the water object and its scene manager too if the
// planes node was made, since removeAll() goes through them.
RttManager::~RttManager() { removeAll(); }

// Can be called again for a live pass, which is then rebuilt with the current options.
// RTT_DEPTH_AIP has no case, so no texture or plane is made for it and its slots stay null.
void RttManager::initialize(const RttType& type) {
  if (!mPlanesSceneNode) {
    mPlanesSceneNode = mHydrax->getSceneManager()->getRootSceneNode()->createChildSceneNode();
    // Only the height matters, because the planes are horizontal and unbounded. Each plane keeps d
    // = 0 in the node's space, so with the water at y = 20 the derived plane lies at y = 20.
    mPlanesSceneNode->setPosition(0, mHydrax->getPosition().y, 0);
    // Registered together with the node, so that the node's existence also tells removeAll()
    // whether there is a queue listener to take off.
    mHydrax->getSceneManager()->addRenderQueueListener(&mReflectionListener.mCReflectionQueueListener);
  }
  // The scene's own materials are drawn by the technique of the viewer's scheme; the depth passes
  // draw with the water's depth scheme instead.
  const std::vector<Ogre::Viewport*>& viewports = mHydrax->getViewports();
  // Without a registered viewport this stays empty, and _initializeRtt() then leaves the new
  // viewport on its default scheme.
  const std::string viewerScheme =
      (!viewports.empty() && viewports.front()) ? viewports.front()->getMaterialScheme() : std::string();
  const Ogre::ColourValue water(mHydrax->getWaterColor().x, mHydrax->getWaterColor().y, mHydrax->getWaterColor().z,
                                1);
  // The normals are starting directions only; a pass can turn its plane over later through
  // ClipPlane::setNormal().
  switch (type) {
    case RTT_REFLECTION:
      _initializeRtt(type, Ogre::Vector3::UNIT_Y, water, &mReflectionListener, viewerScheme);
      break;
    case RTT_REFRACTION:
      _initializeRtt(type, Ogre::Vector3::NEGATIVE_UNIT_Y, water, &mRefractionListener, viewerScheme);
      break;
    case RTT_DEPTH:
      _initializeRtt(type, Ogre::Vector3::NEGATIVE_UNIT_Y, Ogre::ColourValue::Black, &mDepthListener, "HydraxDepth");
      break;
    case RTT_DEPTH_REFLECTION:
      _initializeRtt(type, Ogre::Vector3::NEGATIVE_UNIT_Y, Ogre::ColourValue::Black, &mDepthReflectionListener,
                     "HydraxDepth");
      break;
    case RTT_GPU_NORMAL_MAP:
      _initializeRtt(type, Ogre::Vector3::NEGATIVE_UNIT_Y, Ogre::ColourValue(0.5f, 1, 0.5f, 1),
                     &mGPUNormalMapListener, viewerScheme);
      break;
    default:
      break;
  }
}

Size RttManager::_textureSize(const RttType& type) const {
  const RttOptions& options = mRttOptions[type];
  Size size = options.TextureSize;
  // A width of 0 alone selects the first viewport's size, whatever the height holds.
  if (size.Width == 0) {
    const std::vector<Ogre::Viewport*>& viewports = mHydrax->getViewports();
    if (!viewports.empty() && viewports.front()) {
      size = Size(viewports.front()->getActualWidth(), viewports.front()->getActualHeight());
    }
    // One missing side is enough to drop both: a viewport of 800 x 0 gives 512 x 512, not 800 x
    // 512.
    if (size.Width <= 0 || size.Height <= 0) {
      logMessage(options.Name + ": no viewport size, 512x512 used");
      return Size(kFallbackSize, kFallbackSize);
    }
  }
  // Above the render system's largest texture (a size asked, or a large window) OGRE would throw.
  const int largest = OgreBridge::MaxTextureSize(Ogre::Root::getSingleton().getRenderSystem());
  // Each side is cut by itself, so the proportions may change: with a limit of 4096, 5000 x 3000
  // becomes 4096 x 3000. A limit of 0 or less means no cut.
  if (largest > 0 && (size.Width > largest || size.Height > largest)) {
    const Size clamped(std::min(size.Width, largest), std::min(size.Height, largest));
    logMessage(options.Name + ": " + sizeText(size) + " above the largest texture, " + sizeText(clamped) + " used");
    return clamped;
  }
  return size;
}

void RttManager::_initializeRtt(const RttType& type, const Ogre::Vector3& planeNormal,
                                const Ogre::ColourValue& background, Ogre::RenderTargetListener* listener,
                                const std::string& scheme) {
  // The names are fixed for each pass, and OGRE refuses a second resource of the same name in a
  // group, so the old texture and mesh have to go before new ones are made.
  remove(type);
  const std::string& name = mRttOptions[type].Name;
  mPlanes[type] = new ClipPlane(name + "Plane");
  mPlanes[type]->d = 0;
  mPlanes[type]->setNormal(planeNormal);
  mPlanes[type]->setCastShadows(false);
  mPlanesSceneNode->attachObject(mPlanes[type]);

  const Size& meshSize = mHydrax->getMesh()->getOptions().Size;
  // The plane mesh takes the water mesh's size. Its up vector is Z because it must not be parallel
  // to the normal, which is +Y or -Y here.
  Ogre::MeshManager::getSingleton().createPlane(
      name + "ClipPlane", "Hydrax", *mPlanes[type], static_cast<float>(meshSize.Width),
      static_cast<float>(meshSize.Height), 10, 10, true, 1, 5, 5, Ogre::Vector3::UNIT_Z,
      Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, false, false);

  const Size size = _textureSize(type);
  mTextures[type] = Ogre::TextureManager::getSingleton().createManual(
      name, "Hydrax", Ogre::TEX_TYPE_2D, size.Width, size.Height, 1, 0, getPixelFormat(type), Ogre::TU_RENDERTARGET,
      nullptr, false, 0);

  Ogre::RenderTarget* target = mTextures[type]->getBuffer()->getRenderTarget();
  Ogre::Camera* camera = mHydrax->getCamera();
  // Adding a viewport to a camera with automatic aspect ratio overwrites the camera's ratio with
  // the viewport's. The camera is also the viewer's, so a 512 x 512 target would set it to 1 and
  // distort the main view; the old value is put back right after.
  const Ogre::Real aspect = camera->getAspectRatio();
  Ogre::Viewport* viewport = target->addViewport(camera);
  camera->setAspectRatio(aspect);
  viewport->setVisibilityMask(mHydrax->getRttVisibilityMask());
  viewport->setClearEveryFrame(true, Ogre::FBT_COLOUR | Ogre::FBT_DEPTH);
  viewport->setBackgroundColour(background);
  viewport->setOverlaysEnabled(false);
  viewport->setShadowsEnabled(false);
  viewport->setSkiesEnabled(true);
  if (!scheme.empty()) viewport->setMaterialScheme(scheme);
  // Reads the stored flag, so a pass built after setAutoUpdate() behaves like those that existed
  // at the time of the call.
  target->setAutoUpdated(mAutoUpdate);
  target->addListener(listener);
}

// Does nothing for a pass that was never built, so initialize() and removeAll() call it without
// checking first.
void RttManager::remove(const RttType& type) {
  Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
  const std::string& name = mRttOptions[type].Name;
  if (mTextures[type]) {
    Ogre::RenderTarget* target = mTextures[type]->getBuffer()->getRenderTarget();
    // The listeners belong to this manager and the target does not own them; they are taken off
    // before the target is torn down.
    target->removeAllListeners();
    target->removeAllViewports();
    // Dropping the texture destroys its target through the render system; a target detached
    // first would be left alive.
    mTextures[type].reset();
    // The reset above let go of this object's reference only; the texture manager holds its own
    // until the name is removed.
    textures.remove(name, Ogre::RGN_AUTODETECT);
    if (Ogre::MeshManager::getSingleton().resourceExists(name + "ClipPlane", "Hydrax")) {
      Ogre::MeshManager::getSingleton().remove(name + "ClipPlane", "Hydrax");
    }
  } else if (textures.resourceExists(name, "Hydrax")) {
    textures.remove(name, "Hydrax");
  }
  if (mPlanes[type]) {
    // The node keeps a bare pointer to the plane, which would dangle if the plane were deleted
    // while still attached.
    if (mPlanes[type]->isAttached()) mPlanes[type]->detachFromParent();
    delete mPlanes[type];
    mPlanes[type] = nullptr;
  }
}

// The passes go first, as each detaches its own plane from the node. Setting the node to null lets
// a later initialize() start afresh, node and queue listener included.
void RttManager::removeAll() {
  for (uint32_t type = RTT_REFLECTION; type <= RTT_GPU_NORMAL_MAP; type++) remove(static_cast<RttType>(type));
  if (!mPlanesSceneNode) return;
  mPlanesSceneNode->detachAllObjects();
  mPlanesSceneNode->getParentSceneNode()->removeAndDestroyChild(mPlanesSceneNode);
  mPlanesSceneNode = nullptr;
  mHydrax->getSceneManager()->removeRenderQueueListener(&mReflectionListener.mCReflectionQueueListener);
}

// Renders the existing passes at once in enum order, reflection first, whether or not automatic
// updating is on.
void RttManager::updateAll() {
  for (Ogre::TexturePtr& texture : mTextures) {
    if (texture) texture->getBuffer()->getRenderTarget()->update(true);
  }
}

void RttManager::setAutoUpdate(const bool& autoUpdate) {
  mAutoUpdate = autoUpdate;
  for (Ogre::TexturePtr& texture : mTextures) {
    if (texture) texture->getBuffer()->getRenderTarget()->setAutoUpdated(autoUpdate);
  }
}

bool RttManager::isRttViewport(const Ogre::Viewport* viewport) const {
  for (const Ogre::TexturePtr& texture : mTextures) {
    if (!texture) continue;
    Ogre::RenderTarget* target = texture->getBuffer()->getRenderTarget();
    // _initializeRtt() adds a single viewport to each target, so index 0 is the one to compare.
    // The count is checked first because asking for a viewport that does not exist is an error in
    // OGRE.
    if (target->getNumViewports() && target->getViewport(0) == viewport) return true;
  }
  return false;
}

void RttManager::_reloadMaterials() {
  MaterialManager* materials = mHydrax->getMaterialManager();
  materials->reload(MaterialManager::MAT_WATER);
  if (mHydrax->isComponent(HYDRAX_COMPONENT_UNDERWATER)) {
    materials->reload(MaterialManager::MAT_UNDERWATER);
    // The compositor's material is reloaded only when the current frame is under water.
    if (mHydrax->_isCurrentFrameUnderwater()) materials->reload(MaterialManager::MAT_UNDERWATER_COMPOSITOR);
  }
}

void RttManager::setTextureSize(const RttType& type, const Size& size) {
  // Kept even when the pass does not exist yet, so the next initialize() uses it.
  mRttOptions[type].TextureSize = size;
  if (!mTextures[type]) return;
  initialize(type);
  _reloadMaterials();
}

void RttManager::setTexturesSize(const Size& size) {
  bool recreated = false;
  // The loop stops before RTT_GPU_NORMAL_MAP, whose size is changed only through setTextureSize().
  // The materials are reloaded once after the loop rather than once per rebuilt pass.
  for (uint32_t type = RTT_REFLECTION; type <= RTT_DEPTH_AIP; type++) {
    mRttOptions[type].TextureSize = size;
    if (!mTextures[type]) continue;
    initialize(static_cast<RttType>(type));
    recreated = true;
  }
  if (recreated) _reloadMaterials();
}

void RttManager::setNumberOfChannels(const RttType& type, const int& channels) {
  // The value is not checked here; getPixelFormat() answers an unsupported count with a fallback
  // format.
  mRttOptions[type].NumberOfChannels = channels;
  if (!mTextures[type]) return;
  initialize(type);
  _reloadMaterials();
}

void RttManager::setBitsPerChannel(const RttType& type, const int& bits) {
  mRttOptions[type].BitsPerChannel = bits;
  if (!mTextures[type]) return;
  initialize(type);
  _reloadMaterials();
}

Ogre::PixelFormat RttManager::getPixelFormat(const RttType& type) const {
  // Rows are channels 1 to 4, columns 8, 16 and 32 bits. Four channels of 16 bits read
  // formats[3][1], PF_FLOAT16_RGBA. Two channels of 8 bits give the much larger PF_FLOAT32_RGBA,
  // the same format used for values outside the table, such as 24 bits.
  static const Ogre::PixelFormat formats[4][3] = {
      {Ogre::PF_L8, Ogre::PF_FLOAT16_R, Ogre::PF_FLOAT32_R},
      {Ogre::PF_FLOAT32_RGBA, Ogre::PF_FLOAT16_GR, Ogre::PF_FLOAT32_GR},
      {Ogre::PF_B8G8R8, Ogre::PF_FLOAT16_RGB, Ogre::PF_FLOAT32_RGB},
      {Ogre::PF_B8G8R8A8, Ogre::PF_FLOAT16_RGBA, Ogre::PF_FLOAT32_RGBA}};
  const int channels = mRttOptions[type].NumberOfChannels;
  const int bits = mRttOptions[type].BitsPerChannel;
  const int column = bits == 8 ? 0 : bits == 16 ? 1 : bits == 32 ? 2 : -1;
  if (channels < 1 || channels > 4 || column < 0) return Ogre::PF_FLOAT32_RGBA;
  return formats[channels - 1][column];
}

// A listener that is not registered is left alone even when del is true, so deletion happens only
// for one found in the list.
void RttManager::removeRttListener(RttListener* listener, const bool& del) {
  auto found = std::find(mRttListeners.begin(), mRttListeners.end(), listener);
  if (found == mRttListeners.end()) return;
  mRttListeners.erase(found);
  if (del && listener) delete listener;
}

void RttManager::removeAllRttListeners(const bool& del) {
  if (del) {
    for (RttListener* listener : mRttListeners) delete listener;
  }
  mRttListeners.clear();
}

void RttManager::_invokeRttListeners(const RttType& type, const bool& pre) {
  // A listener must not add or remove listeners from inside its callback: that changes the vector
  // being walked and invalidates the loop's iterators.
  for (RttListener* listener : mRttListeners) {
    if (pre) {
      listener->preRenderTargetUpdate(type);
    } else {
      listener->postRenderTargetUpdate(type);
    }
  }
}

}  // namespace Hydrax
