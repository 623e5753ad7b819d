// The water object's life cycle, components, viewports, frame step and underwater test.
#include "Hydrax.h"

#include <OgreException.h>
#include <OgreMaterial.h>
#include <OgrePass.h>
#include <OgreRenderTarget.h>
#include <OgreRenderTexture.h>
#include <OgreRoot.h>
#include <OgreTechnique.h>

#include <algorithm>

#include "HydraxLog.h"

namespace Hydrax {

// Runs the water from creation to removal and drives it from the render target listener. Before a
// target that shows the water is drawn, preRenderTargetUpdate copies the viewport's camera,
// advances the module and decals, decides whether the eye is under water and then renders the
// water's own textures. The outcome of that test picks the mesh's material, the compositor and the
// textures in use. Components and module can be changed while the water exists; dependent
// resources are then taken down and built again, with the textures ready before the materials that
// use them. Most steps do nothing until create has run with a module set.
bool Hydrax::sExists = false;

void Hydrax::DeviceListener::eventOccurred(const Ogre::String& eventName, const Ogre::NameValuePairList*) {
  // Events with other names leave the flag as it was.
  if (eventName == "DeviceLost") mHydrax->mDeviceLost = true;
  if (eventName == "DeviceRestored") mHydrax->mDeviceLost = false;
}

Hydrax::Hydrax(Ogre::SceneManager* sceneManager, Ogre::Viewport* viewport)
    : mCreated(false), mVisible(true), mListenerInsertPosition(0), mComponents(HYDRAX_COMPONENTS_NONE),
      mPolygonMode(Ogre::PM_SOLID), mPosition(Ogre::Vector3::ZERO), mPlanesError(0), mFullReflectionDistance(1e11f),
      mGlobalTransparency(0.05f), mWaterColor(0, 0.1f, 0.172f), mNormalDistortion(0.09f), mSunPosition(5000, 3000, 1),
      mSunStrength(1.75f), mSunArea(150), mSunColor(1, 0.75f, 0.25f), mFoamMaxDistance(75000000), mFoamScale(0.0075f),
      mFoamStart(0), mFoamTransparency(1), mDepthLimit(0), mDistLimit(0), mSmoothPower(30), mCausticsScale(10),
      mCausticsPower(1), mCausticsEnd(0.55f), mGodRaysExposure(0.76f, 2.46f, 2.29f), mGodRaysIntensity(0.015f),
      mUnderwaterCameraSwitchDelta(1.25f), mIsCurrentFrameUnderwater(false), mModule(nullptr),
      mSceneManager(sceneManager), mTimeMultiplier(1), mPendingTime(0), mRttVisibilityMask(0xFFFFFFFF),
      mCamera(nullptr), mCameraNode(nullptr), mDeviceLost(false) {
  // Thrown before anything is created. The destructor does not run for an object whose constructor
  // threw, so the flag of the existing water stays set.
  if (sExists) {
    OGRE_EXCEPT(Ogre::Exception::ERR_INVALID_STATE, "Only one water object can exist at a time", "Hydrax::Hydrax");
  }
  if (viewport) mViewports.push_back(viewport);
  mMesh.reset(new Mesh(this));
  mMaterialManager.reset(new MaterialManager(this));
  mRttManager.reset(new RttManager(this));
  mTextureManager.reset(new TextureManager(this));
  mGodRaysManager.reset(new GodRaysManager(this));
  mDecalsManager.reset(new DecalsManager(this));
  mGPUNormalMapManager.reset(new GPUNormalMapManager(this));
  mCfgFileManager.reset(new CfgFileManager(this));
  mCamera = mSceneManager->createCamera("Hydrax/Camera");
  mCameraNode = mSceneManager->getRootSceneNode()->createChildSceneNode();
  mCameraNode->attachObject(mCamera);
  if (viewport && viewport->getCamera()) _mirrorCamera(viewport->getCamera());
  // The water's textures are rendered from preRenderTargetUpdate instead, after the simulation
  // step and the underwater test they depend on.
  mRttManager->setAutoUpdate(false);
  sExists = true;
  logMessage("Hydrax created.");
}

Hydrax::~Hydrax() {
  // Has to come first: remove works through the mesh and the managers that are released below.
  if (mCreated) remove();
  // Viewports registered before create hold the water as a listener too.
  _detachFromAll();
  delete mModule;
  mModule = nullptr;
  mTextureManager.reset();
  mMaterialManager.reset();
  mGPUNormalMapManager.reset();
  mDecalsManager.reset();
  mGodRaysManager.reset();
  mRttManager.reset();
  mCfgFileManager.reset();
  mMesh.reset();
  mSceneManager->destroyCamera(mCamera);
  mSceneManager->destroySceneNode(mCameraNode);
  logMessage("Hydrax object removed.");
  mViewports.clear();
  sExists = false;
}

void Hydrax::_mirrorCamera(const Ogre::Camera* camera) {
  // The source camera may hang from a moving node, so its world pose is taken. The water's camera
  // node is a child of the root, where the same numbers give the same pose.
  mCameraNode->setPosition(camera->getDerivedPosition());
  mCameraNode->setOrientation(camera->getDerivedOrientation());
  mCamera->setProjectionType(camera->getProjectionType());
  mCamera->setAspectRatio(camera->getAspectRatio());
  mCamera->setNearClipDistance(camera->getNearClipDistance());
  mCamera->setFarClipDistance(camera->getFarClipDistance());
  mCamera->setUseRenderingDistance(camera->getUseRenderingDistance());
  mCamera->setFOVy(camera->getFOVy());
  mCamera->setFocalLength(camera->getFocalLength());
  mCamera->setFrustumOffset(camera->getFrustumOffset());
  // Called with the switch off as well, so a custom matrix taken over earlier does not stay when
  // the source camera goes back to its ordinary projection.
  mCamera->setCustomProjectionMatrix(camera->isCustomProjectionMatrixEnabled(), camera->getProjectionMatrix());
}

void Hydrax::_updateGPUNormalMapResources(Module::Module* module, const bool& createMissingOnly) {
  Noise::Noise* noise = module->getNoise();
  if (!noise) return;
  // Normals computed per vertex need no map, so one left from another mode is given back. In the
  // other modes createMissingOnly keeps a map that exists; without it the noise is asked to create
  // one again.
  if (module->getNormalMode() == MaterialManager::NM_VERTEX) {
    if (noise->areGPUNormalMapResourcesCreated()) noise->removeGPUNormalMapResources(mGPUNormalMapManager.get());
    return;
  }
  if (createMissingOnly && noise->areGPUNormalMapResourcesCreated()) return;
  if (!noise->createGPUNormalMapResources(mGPUNormalMapManager.get())) {
    logMessage(noise->getName() + " doesn't support GPU Normal map generation.");
  }
}

void Hydrax::create() {
  if (!mModule) {
    logMessage("Module isn't set, skipping...");
    return;
  }
  if (mCreated) {
    logMessage("Hydrax is alredy created, skipping...");
    return;
  }
  logMessage("Creating module...");
  // The module comes first because the later steps ask it for its noise, normal mode and mesh
  // options.
  mModule->create();
  _updateGPUNormalMapResources(mModule, false);
  logMessage("Module created.");

  logMessage("Initializating RTT Manager...");
  mRttManager->initialize(RttManager::RTT_REFLECTION);
  mRttManager->initialize(RttManager::RTT_REFRACTION);
  if (isComponent(HYDRAX_COMPONENT_DEPTH)) mRttManager->initialize(RttManager::RTT_DEPTH);
  logMessage("RTT manager initialized.");

  logMessage("Registring device restored listener...");
  // The listener follows this pointer on every device event, so it is set before the listener is
  // registered.
  mDeviceListener.mHydrax = this;
  Ogre::Root::getSingleton().getRenderSystem()->addListener(&mDeviceListener);
  logMessage("Device restored listener registred.");

  logMessage("Creating materials...");
  mMaterialManager->createMaterials(mComponents, mModule->getNormalMode());
  if (_materialExists(MaterialManager::MAT_WATER)) _setMeshMaterial(MaterialManager::MAT_WATER);
  logMessage("Materials created.");

  if (isComponent(HYDRAX_COMPONENT_UNDERWATER_GODRAYS)) {
    logMessage("Creating god rays...");
    mGodRaysManager->create(mComponents);
    logMessage("God rays created.");
  }

  logMessage("Creating water mesh...");
  mMesh->setOptions(mModule->getMeshOptions());
  mMesh->create();
  logMessage("Water mesh created.");

  // _checkVisible returns at once and setComponents only stores the flags while this is false, so
  // it has to be set before both.
  mCreated = true;
  _checkVisible();
  for (Ogre::Viewport* viewport : mViewports) {
    if (viewport) _attachTo(viewport);
  }
  // Clears flags whose requirements are missing and builds the textures, materials and god rays
  // again from the result.
  setComponents(mComponents);
}

void Hydrax::remove() {
  if (!mCreated) return;
  // The viewports stay in mViewports, so a later create attaches the water to them again.
  _detachFromAll();
  Ogre::Root::getSingleton().getRenderSystem()->removeListener(&mDeviceListener);
  mMesh->remove();
  mDecalsManager->removeAll();
  mMaterialManager->removeMaterials();
  mRttManager->removeAll();
  mGodRaysManager->remove();
  // The module is taken down but not deleted; it stays set for the next create.
  if (mModule) mModule->remove();
  mTextureManager->remove();
  mCreated = false;
}

void Hydrax::setComponents(const HydraxComponent& components) {
  // Clears what cannot work alone. Smooth, caustics and foam without depth come out as foam; god
  // rays with depth and underwater but no sun are dropped while the other two stay.
  uint32_t set = components;
  if (!(set & HYDRAX_COMPONENT_DEPTH)) set &= ~HYDRAX_COMPONENT_SMOOTH;
  if (!(set & HYDRAX_COMPONENT_DEPTH)) set &= ~HYDRAX_COMPONENT_CAUSTICS;
  const uint32_t godRaysNeed = HYDRAX_COMPONENT_SUN | HYDRAX_COMPONENT_DEPTH | HYDRAX_COMPONENT_UNDERWATER;
  if ((set & godRaysNeed) != godRaysNeed) set &= ~HYDRAX_COMPONENT_UNDERWATER_GODRAYS;
  if (!(set & HYDRAX_COMPONENT_UNDERWATER)) set &= ~HYDRAX_COMPONENT_UNDERWATER_REFLECTIONS;
  mComponents = static_cast<HydraxComponent>(set);
  // Before creation only the cleaned flags are kept; create passes them through here again.
  if (!mCreated || !mModule) return;

  mDecalsManager->removeAll();
  mMaterialManager->removeMaterials();
  mRttManager->removeAll();
  mTextureManager->remove();
  mGPUNormalMapManager->remove();
  // Left true, it would choose the underwater material below for a set of components that no
  // longer has one.
  if (!isComponent(HYDRAX_COMPONENT_UNDERWATER)) mIsCurrentFrameUnderwater = false;
  if (isComponent(HYDRAX_COMPONENT_UNDERWATER_GODRAYS)) {
    // A manager that is already created is removed by its own create, so the rays are made anew
    // for the current components.
    mGodRaysManager->create(mComponents);
  } else {
    mGodRaysManager->remove();
  }
  mRttManager->initialize(RttManager::RTT_REFLECTION);
  mRttManager->initialize(RttManager::RTT_REFRACTION);
  if (isComponent(HYDRAX_COMPONENT_DEPTH)) {
    mRttManager->initialize(RttManager::RTT_DEPTH);
    if (isComponent(HYDRAX_COMPONENT_UNDERWATER_REFLECTIONS) && mIsCurrentFrameUnderwater) {
      mRttManager->initialize(RttManager::RTT_DEPTH_REFLECTION);
    }
  }
  // The GPU normal map went with the render targets: the noise makes it again for the materials
  // built next.
  if (mModule->getNormalMode() != MaterialManager::NM_VERTEX) _updateGPUNormalMapResources(mModule, false);
  // The mesh's material has just been removed. OGRE's built-in one stands in for it, and stays if
  // the new water material cannot be made.
  mMesh->setMaterialName("BaseWhiteNoLighting");
  mMaterialManager->createMaterials(mComponents, mModule->getNormalMode());
  const MaterialManager::MaterialType shown =
      mIsCurrentFrameUnderwater ? MaterialManager::MAT_UNDERWATER : MaterialManager::MAT_WATER;
  if (_materialExists(shown)) _setMeshMaterial(shown);
  if (mIsCurrentFrameUnderwater) mMaterialManager->setCompositorEnable(MaterialManager::COMP_UNDERWATER, true);
}

bool Hydrax::isComponent(const HydraxComponent& component) const {
  // Tested by equality, since no flag is there to be masked out. For other values one shared flag
  // is enough, so a combination is met as soon as any part of it is set.
  if (component == HYDRAX_COMPONENTS_NONE) return mComponents == HYDRAX_COMPONENTS_NONE;
  return (mComponents & component) != 0;
}

void Hydrax::setModule(Module::Module* module, const bool& deleteOldModule) {
  if (mModule) {
    // The materials depend on the normal mode, so a module with the same mode keeps the ones in
    // use.
    if (module && mModule->getNormalMode() != module->getNormalMode()) {
      mMaterialManager->createMaterials(mComponents, module->getNormalMode());
      if (_materialExists(MaterialManager::MAT_WATER)) _setMeshMaterial(MaterialManager::MAT_WATER);
    }
    Noise::Noise* noise = mModule->getNoise();
    if (mModule->getNormalMode() != MaterialManager::NM_VERTEX && mModule->isCreated() && noise &&
        noise->areGPUNormalMapResourcesCreated()) {
      // Done while the old module still exists, because its noise has to give the resources back
      // itself.
      noise->removeGPUNormalMapResources(mGPUNormalMapManager.get());
    }
    // The module handed back is kept whatever deleteOldModule says: it becomes the module again.
    if (deleteOldModule && mModule != module) {
      delete mModule;
    } else {
      mModule->remove();
    }
    setPosition(mPosition);
  }
  mModule = module;
  // Setting null ends here: the water stays created, and the frame step returns early until a
  // module is set again.
  if (!mCreated || !mModule) return;

  if (!mModule->isCreated()) {
    mModule->create();
    if (mModule->getNormalMode() != MaterialManager::NM_VERTEX) _updateGPUNormalMapResources(mModule, false);
  } else {
    // A module that comes already created may bring its normal map along; only a missing one is
    // made.
    _updateGPUNormalMapResources(mModule, true);
  }
  logMessage("Updating water mesh...");
  // Remembered across the rebuild, so the new mesh carries the same material, above or under
  // water, as the old one did.
  const std::string materialName = mMesh->getMaterialName();
  logMessage("Deleting water mesh...");
  mMesh->remove();
  logMessage("Water mesh deleted.");
  logMessage("Creating water mesh...");
  mMesh->setOptions(mModule->getMeshOptions());
  mMesh->setMaterialName(materialName);
  mMesh->create();
  setPosition(mPosition);
  logMessage("Water mesh created.");
  logMessage("Module set.");
}

void Hydrax::setVisible(const bool& visible) {
  mVisible = visible;
  _checkVisible();
}

void Hydrax::_checkVisible() {
  if (!mCreated) return;
  if (!mVisible) {
    // Hidden water gives up its render textures; showing it again initializes them below.
    mRttManager->removeAll();
    mMesh->getSceneNode()->setVisible(false, true);
    mMaterialManager->setCompositorEnable(MaterialManager::COMP_UNDERWATER, false);
    return;
  }
  mRttManager->initialize(RttManager::RTT_REFLECTION);
  mRttManager->initialize(RttManager::RTT_REFRACTION);
  if (isComponent(HYDRAX_COMPONENT_DEPTH)) mRttManager->initialize(RttManager::RTT_DEPTH);
  if (mModule && mModule->getNormalMode() != MaterialManager::NM_VERTEX) mGPUNormalMapManager->create();
  // Starts from the above-water state. With this material on the mesh, _checkUnderwater sees a
  // change for a camera that is under water and runs the whole switch, compositor included.
  if (_materialExists(MaterialManager::MAT_WATER)) _setMeshMaterial(MaterialManager::MAT_WATER);
  mMaterialManager->reload(MaterialManager::MAT_WATER);
  for (Ogre::Viewport* viewport : mViewports) {
    // Time 0 lets the test run without moving the god rays forward.
    if (viewport && viewport->getCamera()) _checkUnderwater(0, viewport->getCamera());
  }
  mMesh->getSceneNode()->setVisible(true, true);
}

void Hydrax::_attachTo(Ogre::Viewport* viewport) {
  Ogre::RenderTarget* target = viewport->getTarget();
  // Two viewports on one window share a target; a second registration would run the frame step
  // twice for each of its updates.
  if (std::find(mListenedTargets.begin(), mListenedTargets.end(), target) != mListenedTargets.end()) return;
  target->insertListener(this, mListenerInsertPosition);
  mListenedTargets.push_back(target);
}

void Hydrax::_detachFrom(Ogre::Viewport* viewport) {
  Ogre::RenderTarget* target = viewport->getTarget();
  for (Ogre::Viewport* other : mViewports) {
    // The listener belongs to the target, so it stays while another registered viewport draws
    // there.
    if (other && other != viewport && other->getTarget() == target) return;
  }
  auto found = std::find(mListenedTargets.begin(), mListenedTargets.end(), target);
  if (found == mListenedTargets.end()) return;
  target->removeListener(this);
  mListenedTargets.erase(found);
}

void Hydrax::_detachFromAll() {
  for (Ogre::RenderTarget* target : mListenedTargets) target->removeListener(this);
  mListenedTargets.clear();
}

void Hydrax::registerViewport(Ogre::Viewport* viewport) {
  if (!viewport || std::find(mViewports.begin(), mViewports.end(), viewport) != mViewports.end()) return;
  mViewports.push_back(viewport);
  // A viewport without a camera is only remembered; create attaches the water to it later.
  if (!viewport->getCamera()) return;
  _mirrorCamera(viewport->getCamera());
  mMaterialManager->addCompositor(viewport);
  _attachTo(viewport);
  _checkUnderwater(0, viewport->getCamera());
}

void Hydrax::unregisterViewport(Ogre::Viewport* viewport) {
  auto found = std::find(mViewports.begin(), mViewports.end(), viewport);
  if (found == mViewports.end()) return;
  // A listener left on the target of a viewport the water no longer draws in would outlive the
  // water: it goes whether the water is created or not.
  if (viewport) _detachFrom(viewport);
  if (mCreated && viewport) mMaterialManager->removeCompositor(viewport);
  mViewports.erase(found);
}

void Hydrax::setPolygonMode(const Ogre::PolygonMode& polygonMode) {
  if (!mCreated) return;
  const MaterialManager::MaterialType types[] = {MaterialManager::MAT_WATER, MaterialManager::MAT_UNDERWATER};
  for (MaterialManager::MaterialType type : types) {
    // The underwater material is left out when its component is off.
    if (type == MaterialManager::MAT_UNDERWATER && !isComponent(HYDRAX_COMPONENT_UNDERWATER)) continue;
    const Ogre::MaterialPtr& material = mMaterialManager->getMaterial(type);
    if (material) material->getTechnique(0)->getPass(0)->setPolygonMode(polygonMode);
  }
  mPolygonMode = polygonMode;
}

void Hydrax::_setStrength(const float& strength) {
  // The constant belongs to the foam part of the water program, so it is set only with that
  // component. The decals get the strength either way.
  if (isComponent(HYDRAX_COMPONENT_FOAM)) {
    mMaterialManager->setGpuProgramParameter(MaterialManager::GPUP_FRAGMENT, MaterialManager::MAT_WATER, "uFoamRange",
                                             strength);
  }
  mDecalsManager->setWaterStrength(strength);
}

void Hydrax::preRenderTargetUpdate(const Ogre::RenderTargetEvent& event) {
  if (!mCreated || !mModule || !mVisible) return;
  // An error here would unwind through OGRE's target update: it is logged and the step skipped.
  try {
    // Only the target's first viewport supplies the camera, even when several are registered on
    // it.
    Ogre::Viewport* viewport = event.source->getNumViewports() ? event.source->getViewport(0) : nullptr;
    Ogre::Camera* camera = viewport ? viewport->getCamera() : nullptr;
    if (!camera) return;
    _mirrorCamera(camera);
    // With 0.02 seconds pending and a multiplier of 0.5 the water moves on by 0.01.
    const float time = mPendingTime * mTimeMultiplier;
    // The module moves first, so the underwater test reads the height of this step and not of the
    // last one.
    mModule->update(time, mCamera);
    mDecalsManager->update(mCamera);
    _checkUnderwater(time, camera);
    // Spent time is cleared, so another target drawn before more is added renders with its own
    // camera but advances the water by 0.
    mPendingTime = 0;
    // Comes after the test because a switch there can create or remove textures and change which
    // of them show the sky.
    if (!mRttManager->isAutoUpdated()) mRttManager->updateAll();
  } catch (const Ogre::Exception& e) {
    _logOnce(e.getDescription());
  } catch (const std::exception& e) {
    _logOnce(e.what());
  }
}

void Hydrax::_logOnce(const std::string& text) {
  // The insert succeeds only for a text not seen before, so an error that returns every frame is
  // logged once.
  if (mLoggedErrors.insert(text).second) logMessage(text);
}

bool Hydrax::_materialExists(const MaterialManager::MaterialType& type) const {
  return static_cast<bool>(mMaterialManager->getMaterial(type));
}

bool Hydrax::_meshCarries(const MaterialManager::MaterialType& type) const {
  // Reads the material's name without a check; callers ask _materialExists first. The same holds
  // for _setMeshMaterial.
  return mMesh->getMaterialName() == mMaterialManager->getMaterial(type)->getName();
}

void Hydrax::_setMeshMaterial(const MaterialManager::MaterialType& type) {
  mMesh->setMaterialName(mMaterialManager->getMaterial(type)->getName());
}

void Hydrax::_setSkiesInRtt(const RttManager::RttType& type, const bool& enabled) {
  const Ogre::TexturePtr& texture = mRttManager->getTexture(type);
  // A texture that is not in use at the moment is skipped, so the switches can call this whatever
  // the components are.
  if (!texture) return;
  Ogre::RenderTarget* target = texture->getBuffer()->getRenderTarget();
  if (target->getNumViewports()) target->getViewport(0)->setSkiesEnabled(enabled);
}

void Hydrax::_checkUnderwater(const float& timeSinceLastFrame, const Ogre::Camera* camera) {
  if (!isComponent(HYDRAX_COMPONENT_UNDERWATER)) {
    mIsCurrentFrameUnderwater = false;
    return;
  }
  const Ogre::Vector3 position = camera->getDerivedPosition();
  const float height = mModule ? mModule->getHeigth(Ogre::Vector2(position.x, position.z)) : -1.0f;
  // NaN on either side compares false: above water.
  if (height > position.y - mUnderwaterCameraSwitchDelta) {
    mIsCurrentFrameUnderwater = true;
    // The mesh's material tells which side was set up last, so the costly switch runs on a
    // crossing and not in every frame.
    if (_materialExists(MaterialManager::MAT_UNDERWATER) && !_meshCarries(MaterialManager::MAT_UNDERWATER)) {
      _switchToUnderwater();
    }
    // Runs on every check under water, not just at the crossing, since the rays sway and follow
    // the projector.
    if (isComponent(HYDRAX_COMPONENT_UNDERWATER_GODRAYS)) mGodRaysManager->update(timeSinceLastFrame);
    return;
  }
  mIsCurrentFrameUnderwater = false;
  if (_materialExists(MaterialManager::MAT_WATER) && !_meshCarries(MaterialManager::MAT_WATER)) _switchToAboveWater();
}

void Hydrax::_switchToUnderwater() {
  // From below, looking through the surface shows the sky, so the refraction texture has to draw
  // it.
  _setSkiesInRtt(RttManager::RTT_REFRACTION, true);
  if (isComponent(HYDRAX_COMPONENT_UNDERWATER_REFLECTIONS)) {
    _setSkiesInRtt(RttManager::RTT_REFLECTION, false);
    if (isComponent(HYDRAX_COMPONENT_DEPTH)) mRttManager->initialize(RttManager::RTT_DEPTH_REFLECTION);
  } else {
    // Without underwater reflections nothing below the surface uses this texture;
    // _switchToAboveWater makes it again.
    mRttManager->remove(RttManager::RTT_REFLECTION);
  }
  // Reloaded after the textures have changed, so that the material takes up the current ones
  // before the mesh shows it.
  mMaterialManager->reload(MaterialManager::MAT_UNDERWATER);
  mMaterialManager->setCompositorEnable(MaterialManager::COMP_UNDERWATER, true);
  _setMeshMaterial(MaterialManager::MAT_UNDERWATER);
}

void Hydrax::_switchToAboveWater() {
  _setSkiesInRtt(RttManager::RTT_REFRACTION, false);
  // Mirrors the way down: only when the reflection texture was removed there does it have to be
  // made again and the water material reloaded to find it.
  if (!isComponent(HYDRAX_COMPONENT_UNDERWATER_REFLECTIONS)) {
    mRttManager->initialize(RttManager::RTT_REFLECTION);
    mMaterialManager->reload(MaterialManager::MAT_WATER);
  }
  // Follows the initialize above, because a texture that does not exist yet would be skipped.
  _setSkiesInRtt(RttManager::RTT_REFLECTION, true);
  if (isComponent(HYDRAX_COMPONENT_UNDERWATER_REFLECTIONS) && isComponent(HYDRAX_COMPONENT_DEPTH)) {
    mRttManager->remove(RttManager::RTT_DEPTH_REFLECTION);
  }
  mMaterialManager->setCompositorEnable(MaterialManager::COMP_UNDERWATER, false);
  _setMeshMaterial(MaterialManager::MAT_WATER);
}

}  // namespace Hydrax
