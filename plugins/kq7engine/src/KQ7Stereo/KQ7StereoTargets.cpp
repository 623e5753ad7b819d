// The stereo set-up of one registered viewport (see KQ7StereoManager.h): the private scene with its
// orthographic camera, the eye textures and their viewports, the quad or the distortion meshes that
// show them, the listeners, and the separate output window. The mode switch and registration call it.
#include <algorithm>
#include <cmath>

#include <OgreRectangle2D.h>

#include "KQ7Environment.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "KQ7Sky.h"
#include "KQ7StereoListeners.h"
#include "KQ7StereoManager.h"
#include "KQ7Water.h"
#include "KQ7Widget.h"
#include "KQ7WidgetManager.h"
#include "KQ7Window.h"
#include "OgreBridge.h"

namespace KQ7 {

namespace {

// Gives a viewport its stereo picture: the scene camera is rendered into eye textures, and a
// private scene with its own orthographic camera shows these on a quad or on two distortion
// meshes. InitializeViewport records the camera and the size, builds the private scene and the
// listeners, then lets InitializeStereo make the materials and textures and ConstructRttTarget put
// viewports on them. StereoViewportData carries what was made and what has to be put back, while
// the output window and its viewport belong to the manager. ShutdownViewport takes it all down and
// reads the mode from current, so it has to run before current changes.
const char* const GROUP = "KQ7/Internal";
const char* const PREFIX = "KQ7/Internal/STEREO/";

// Compares the render system's full name, so only these two exact strings count as Direct3D.
bool direct3D() {
  const std::string& name = Ogre::Root::getSingleton().getRenderSystem()->getName();
  return name == "Direct3D9 Rendering Subsystem" || name == "Direct3D11 Rendering Subsystem";
}

bool openGL() {
  SRoot* root = SRoot::getSingletonPtr();
  return root && root->GetRenderSystem() == SRoot::RS_OPENGL;
}

// Asks no enable flag, so a viewport added while water or sky was enabled is also taken out after
// they were disabled.
void removeFromEnvironment(SEnvironment* environment, Ogre::Viewport* viewport) {
  if (!environment || !viewport) return;
  if (SWater* water = environment->GetWater()) water->RemoveViewport(viewport);
  if (SSky* sky = environment->GetSky()) sky->RemoveViewport(viewport);
}

// Joins the viewport only to effects that are enabled now. A null viewport is ignored, which lets
// ConstructRttTarget pass the right eye it may not have.
void addToEnvironment(SEnvironment* environment, Ogre::Viewport* viewport) {
  if (!environment || !viewport) return;
  SWater* water = environment->GetWater();
  if (water && water->GetEnable()) water->AddViewport(viewport);
  SSky* sky = environment->GetSky();
  if (sky && sky->GetEnable()) sky->AddViewport(viewport);
}

}  // namespace

// Finds the engine's scene by the name of its OGRE scene manager. Null means there is no root, no
// scene manager, no scene of that name or no environment, and callers have to test for it.
SEnvironment* StereoManager::environmentOf(Ogre::SceneManager* sceneManager) const {
  SRoot* root = SRoot::getSingletonPtr();
  if (!root || !sceneManager) return nullptr;
  SScene* scene = root->GetScene(sceneManager->getName());
  return scene ? scene->GetEnvironment() : nullptr;
}

// Sets up one viewport for the current mode. OGRE errors are logged here and not passed on, so the
// set-up can stop half way; the shutdown methods therefore test the pointers they find before
// using them.
void StereoManager::InitializeViewport(Ogre::Viewport* viewport, StereoViewportData* data) {
  data->viewport = viewport;
  SynchViewportSetup(viewport, true, true);
  Ogre::Camera* camera = viewport->getCamera();
  // In mode NONE, or without a camera, data->camera is left unset, and ConstructRttTarget does
  // nothing while it is null.
  if (!camera || current == NONE) return;
  try {
    data->camera = camera;
    data->sceneManager = camera->getSceneManager();
    // The size is read before the viewport shrinks, because the eye textures may take it as their
    // own size.
    data->width = viewport->getActualWidth();
    data->height = viewport->getActualHeight();
    // Below two pixels the shrink would leave no pixel at all.
    if (current == OCULUSM && data->width >= 2 && data->height >= 2) {
      // Leaves the viewport about two pixels wide and high: at 1920 by 1080 the relative sizes are
      // 2 / 1920 and 2 / 1080. data->width and data->height keep the full size, and ShutdownStereo
      // repeats this test on them.
      viewport->setDimensions(0, 0, 2.0f / data->width, 2.0f / data->height);
    }
    // A mode without a material gets no private scene, listeners or eye textures, only the camera
    // update at the end.
    if (!GetModeMaterial(current).empty()) {
      Ogre::Root& ogre = Ogre::Root::getSingleton();
      // Scene manager names have to be unique in OGRE, so the viewport's suffix is part of this
      // one and of the camera, node and texture names.
      data->stereoScene = ogre.createSceneManager(OgreBridge::DefaultSceneManagerType(), PREFIX + std::string("SCENE") + data->suffix);
      Ogre::RenderQueue* queue = data->stereoScene->getRenderQueue();
      for (Ogre::uint8 group : {Ogre::uint8(25), Ogre::uint8(75), Ogre::uint8(50)}) {
        queue->getQueueGroup(group)->setShadowsEnabled(false);
      }
      data->stereoCamera = data->stereoScene->createCamera(PREFIX + std::string("CAMERA") + data->suffix);
      data->stereoCamera->setFarClipDistance(100);
      data->stereoCamera->setNearClipDistance(0.1f);
      data->stereoCamera->setProjectionType(Ogre::PT_ORTHOGRAPHIC);
      // A window of 2 by 2 units makes the view run from -1 to 1 on both axes, the same range that
      // the quad's corners use.
      data->stereoCamera->setOrthoWindow(2, 2);
      // The output window has a single viewport. The first viewport set up while the window is
      // open supplies the camera, and later ones find outputViewport taken.
      if (outputWindow && !outputViewport) {
        outputViewport = outputWindow->addViewport(data->stereoCamera, 0);
        outputViewport->setMaterialScheme(viewport->getMaterialScheme());
      }
      data->stereoScene->getRootSceneNode()->attachObject(data->stereoCamera);
      // The camera listeners have to exist before InitializeStereo, which ends by inserting them
      // into the eye textures' render targets.
      InitializeListeners(viewport, data);
      data->viewportListener = new StereoViewportListener(this, data);
      data->frameListener = new StereoFrameListener(this, data);
      // The same listener watches the output window and the main window, so it has to be removed
      // from both before it is deleted.
      if (outputWindow) outputWindow->addListener(data->viewportListener);
      data->renderWindow->addListener(data->viewportListener);
      ogre.addFrameListener(data->frameListener);
      InitializeStereo(viewport, data);
      // A quarter turn of the node that carries the two mesh entities. The node is missing when
      // InitializeStereo stopped for want of a mesh.
      if (rotateView && data->cameraNode) data->cameraNode->roll(Ogre::Radian(-Ogre::Math::HALF_PI));
    }
    UpdateStereoCamera(viewport, camera);
  } catch (const Ogre::Exception& e) {
    Ogre::LogManager::getSingleton().logMessage("StereoManager: " + e.getDescription(), Ogre::LML_NORMAL);
  }
}

void StereoManager::InitializeListeners(Ogre::Viewport* viewport, StereoViewportData* data) {
  data->leftListener = new StereoCameraListener(this, data, viewport, true);
  // MONO renders one eye, so it has no right listener. ConstructRttTarget and ReleaseRttTarget
  // both allow for the null pointer.
  if (current != MONO) data->rightListener = new StereoCameraListener(this, data, viewport, false);
}

// Clones a material for one viewport, so that its textures and parameters can be set without
// changing the shared original. The copy is listed in data->materials, from which ShutdownStereo
// removes it, and its name is the one pushMeshParameters looks up. A missing original throws, and
// InitializeViewport logs that.
Ogre::MaterialPtr StereoManager::copyMaterial(const std::string& name, StereoViewportData* data) {
  Ogre::MaterialPtr original = Ogre::MaterialManager::getSingleton().getByName(name, GROUP);
  if (!original) {
    OGRE_EXCEPT(Ogre::Exception::ERR_INTERNAL_ERROR, name + " not found, missing StereoManager resources",
                "StereoManager::InitializeStereo");
  }
  Ogre::MaterialPtr copy = original->clone(name + "/" + data->suffix, true, GROUP);
  copy->load();
  data->materials.push_back(copy);
  return copy;
}

// Makes one render target texture in the format the mode needs. data->textureListener has to be
// set beforehand, since it is registered here. Sizes below 1 are raised to 1.
Ogre::TexturePtr StereoManager::createEyeTexture(const std::string& name, const SPoint<int>& size,
                                                 StereoViewportData* data) {
  Ogre::PixelFormat format = Ogre::PF_R8G8B8;
  bool gamma = false;
  // For OpenXR the pixel format and the hardware gamma flag both depend on the render system:
  // eight bits a channel without gamma on Direct3D, sixteen bits with gamma elsewhere.
  if (current == OPENXR) {
    format = direct3D() ? Ogre::PF_R8G8B8A8 : Ogre::PF_SHORT_RGBA;
    gamma = !direct3D();
  } else if (current == OPENVR || current == OCULUSM) {
    format = Ogre::PF_R8G8B8A8;
  }
  Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().createManual(
      name, GROUP, Ogre::TEX_TYPE_2D, static_cast<unsigned int>(std::max(size.x, 1)),
      static_cast<unsigned int>(std::max(size.y, 1)), 1, 0, format, Ogre::TU_RENDERTARGET, nullptr, gamma, 0, "");
  // OGRE's automatic update of its render targets passes this one over, so it is drawn when its
  // update is called explicitly.
  texture->getBuffer()->getRenderTarget()->setAutoUpdated(false);
  texture->addListener(data->textureListener);
  return texture;
}

// Takes effects off the visible viewport and builds what it shows instead. Water, sky and
// compositors move to the eye viewports, because the scene itself is now rendered there and the
// visible viewport only shows the result.
void StereoManager::InitializeStereo(Ogre::Viewport* viewport, StereoViewportData* data) {
  SEnvironment* environment = environmentOf(data->sceneManager);
  if (environment && environment->IsRegisteredViewport(viewport)) removeFromEnvironment(environment, viewport);
  Ogre::CompositorManager& compositors = Ogre::CompositorManager::getSingleton();
  if (compositors.hasCompositorChain(viewport)) {
    Ogre::CompositorChain* chain = compositors.getCompositorChain(viewport);
    for (Ogre::CompositorInstance* instance : chain->getCompositorInstances()) {
      const std::string& name = instance->getCompositor()->getName();
      // The map holds the state by compositor name and the list holds the order. If a compositor
      // appears twice in the chain, emplace keeps the first state, while the list names it twice.
      data->compositorStates.emplace(name, instance->getEnabled());
      data->compositorOrder.push_back(name);
      instance->setEnabled(false);
    }
    // Makes the chain recompile, so that the disabled instances drop out of the next render.
    chain->_markDirty();
  }
  viewport->setOverlaysEnabled(false);
  viewport->setShadowsEnabled(false);
  const std::string& material = GetModeMaterial(current);
  Ogre::SceneNode* root = data->stereoScene->getRootSceneNode();
  if (current == OCULUS || current == OCULUS2) {
    // Without both meshes the mode stops here: no materials, textures or camera node are made for
    // the viewport.
    if (!ogreMeshLeft || !ogreMeshRight) return;
    Ogre::MaterialPtr distortion[2] = {copyMaterial("Stereo/Oculus/Distortion/Left", data),
                                       copyMaterial("Stereo/Oculus/Distortion/Right", data)};
    Ogre::MaterialPtr eyes[2] = {copyMaterial(material + "/Left", data), copyMaterial(material + "/Right", data)};
    for (int eye = 0; eye < 2; eye++) {
      Ogre::GpuProgramParametersSharedPtr p = distortion[eye]->getTechnique(0)->getPass(0)->getVertexProgramParameters();
      p->setNamedConstant("eyeToSourceUVScale", meshUV[eye * 2]);
      p->setNamedConstant("eyeToSourceUVOffset", meshUV[eye * 2 + 1]);
    }
    // Has to come before the eye textures, since createEyeTexture registers this listener on each
    // of them.
    data->textureListener = new StereoRTTListener(this, data);
    data->leftSize = rttLeft;
    data->rightSize = rttRight;
    data->leftTexture = createEyeTexture(PREFIX + std::string("LEFT/RTT") + data->suffix, data->leftSize, data);
    data->rightTexture = createEyeTexture(PREFIX + std::string("RIGHT/RTT") + data->suffix, data->rightSize, data);
    for (int eye = 0; eye < 2; eye++) {
      const Ogre::TexturePtr& texture = eye == 0 ? data->leftTexture : data->rightTexture;
      distortion[eye]->getTechnique(0)->getPass(0)->getTextureUnitState(0)->setTexture(texture);
      eyes[eye]->getTechnique(0)->getPass(0)->getTextureUnitState(0)->setTexture(texture);
    }
    data->cameraNode = root->createChildSceneNode(PREFIX + std::string("CAMERA/NODE") + data->suffix);
    data->leftEntity = data->stereoScene->createEntity(ogreMeshLeft);
    data->rightEntity = data->stereoScene->createEntity(ogreMeshRight);
    // Replaces the material named in the shared mesh. Two viewports can show the same mesh, each
    // with its own eye textures.
    data->leftEntity->setMaterial(eyes[0]);
    data->rightEntity->setMaterial(eyes[1]);
    data->cameraNode->attachObject(data->leftEntity);
    data->cameraNode->attachObject(data->rightEntity);
    // The node sits in front of the camera and mirrors depth: a mesh vertex at z = 0.5 lands at -1
    // - 0.5 = -1.5, inside the clip range of 0.1 to 100.
    data->cameraNode->setPosition(0, 0, -1);
    data->cameraNode->setScale(1, 1, -1);
  } else {
    Ogre::MaterialPtr copy = copyMaterial(material, data);
    data->textureListener = new StereoRTTListener(this, data);
    SPoint<int> left{data->width, data->height}, right{data->width, data->height};
    // If either eye's width is 1, both eyes take the viewport's size. Otherwise both use the sizes
    // held in rttLeft and rttRight.
    if (rttLeft.x != 1 && rttRight.x != 1) {
      left = rttLeft;
      right = rttRight;
    }
    if (current == CARDBOARD) {
      // The eyes share the width side by side: a viewport of 1920 by 1080 gives two textures of
      // 960 by 1080.
      left.x /= 2;
      right.x /= 2;
    }
    data->leftSize = left;
    data->rightSize = right;
    data->leftTexture = createEyeTexture(PREFIX + std::string("LEFT/RTT") + data->suffix, left, data);
    if (current != MONO) {
      data->rightTexture = createEyeTexture(PREFIX + std::string("RIGHT/RTT") + data->suffix, right, data);
    }
    Ogre::Pass* pass = copy->getTechnique(0)->getPass(0);
    pass->getTextureUnitState(0)->setTexture(data->leftTexture);
    // Unit 1 belongs to the right eye. MONO has no right texture and leaves the unit as the
    // material defines it.
    if (data->rightTexture) pass->getTextureUnitState(1)->setTexture(data->rightTexture);
    data->cameraNode = root->createChildSceneNode(PREFIX + std::string("CAMERA/NODE") + data->suffix);
    data->quad = new Ogre::Rectangle2D(true, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
    data->quad->setCastShadows(false);
    data->quad->setMaterial(copy);
    data->quad->setRenderQueueGroup(Ogre::RENDER_QUEUE_BACKGROUND);
    root->attachObject(data->quad);
    // Left, top, right and bottom in normalised screen coordinates, so the quad covers the whole
    // viewport.
    data->quad->setCorners(-1, 1, 1, -1);
    if (current == OPENXR && !direct3D()) {
      // The order is top left, bottom left, top right, bottom right. The v values are swapped
      // against the default, which turns the picture upright again after the FlipVertically
      // compositor that makeEyeViewport adds under the same condition.
      data->quad->setUVs(Ogre::Vector2(0, 1), Ogre::Vector2(0, 0), Ogre::Vector2(1, 1), Ogre::Vector2(1, 0));
    }
    data->quad->setBoundingBox(Ogre::AxisAlignedBox::BOX_INFINITE);
    data->quad->setVisible(true);
  }
  // Releasing first makes sure that no viewport is left on the textures, as OGRE refuses a second
  // one at the same Z-order.
  ReleaseRttTarget(data);
  ConstructRttTarget(data);
}

// Puts a viewport for the scene camera on an eye texture and gives it the settings kept in data,
// then rebuilds the compositor chain in its saved order.
Ogre::Viewport* StereoManager::makeEyeViewport(const Ogre::TexturePtr& texture, StereoViewportData* data) {
  Ogre::Viewport* eye = texture->getBuffer()->getRenderTarget()->addViewport(data->camera, 0);
  eye->setOverlaysEnabled(data->overlays);
  eye->setShadowsEnabled(data->shadows);
  eye->setSkiesEnabled(data->skies);
  eye->setVisibilityMask(data->visibilityMask);
  eye->setBackgroundColour(data->background);
  eye->setMaterialScheme(data->materialScheme);
  Ogre::CompositorManager& compositors = Ogre::CompositorManager::getSingleton();
  for (const std::string& name : data->compositorOrder) {
    // Position -1 appends, which keeps the order of compositorOrder. A null result means OGRE
    // could not add that compositor, and it is skipped.
    if (Ogre::CompositorInstance* instance = compositors.addCompositor(eye, name, -1)) {
      instance->setEnabled(data->compositorStates[name]);
    }
  }
  if (current == OPENXR && !direct3D()) {
    // Added last, so it flips the picture after the other compositors have worked on it.
    if (Ogre::CompositorInstance* flip = compositors.addCompositor(eye, "FlipVertically", -1)) flip->setEnabled(true);
  }
  return eye;
}

// Puts the viewports on the existing eye textures and connects their listeners. It has to follow
// ReleaseRttTarget when viewports are already there, and it does nothing before a camera is
// recorded.
void StereoManager::ConstructRttTarget(StereoViewportData* data) {
  if (!data->camera) return;
  Ogre::Viewport* left = data->leftTexture ? makeEyeViewport(data->leftTexture, data) : nullptr;
  Ogre::Viewport* right = data->rightTexture && current != MONO ? makeEyeViewport(data->rightTexture, data) : nullptr;
  SEnvironment* environment = environmentOf(data->sceneManager);
  // The eyes get water and sky only if the viewport they stand in for is registered with the
  // environment.
  if (environment && environment->IsRegisteredViewport(data->viewport)) {
    addToEnvironment(environment, left);
    addToEnvironment(environment, right);
  }
  if (left) {
    // Position 0 places the camera listener ahead of those already on the target, so it is called
    // first.
    data->leftTexture->getBuffer()->getRenderTarget()->insertListener(data->leftListener, 0);
    data->leftViewport = left;
  }
  if (right && data->rightListener) {
    data->rightTexture->getBuffer()->getRenderTarget()->insertListener(data->rightListener, 0);
    data->rightViewport = right;
  }
}

// Undoes ConstructRttTarget but keeps the textures, so that viewports can be put on them again. A
// repeated call finds the viewport pointers null and skips both eyes.
void StereoManager::ReleaseRttTarget(StereoViewportData* data) {
  if (!data->stereoScene) return;
  SEnvironment* environment = environmentOf(data->sceneManager);
  Ogre::CompositorManager& compositors = Ogre::CompositorManager::getSingleton();
  // Holds the addresses of the members, so that setting viewport to null in the loop clears the
  // field in data as well.
  const std::pair<Ogre::Viewport**, std::pair<Ogre::TexturePtr*, StereoCameraListener*>> eyes[] = {
      {&data->leftViewport, {&data->leftTexture, data->leftListener}},
      {&data->rightViewport, {&data->rightTexture, data->rightListener}}};
  for (const auto& eye : eyes) {
    Ogre::Viewport*& viewport = *eye.first;
    const Ogre::TexturePtr& texture = *eye.second.first;
    if (!viewport) continue;
    if (texture && eye.second.second) texture->getBuffer()->getRenderTarget()->removeListener(eye.second.second);
    // Water, sky and the compositor chain have to let go of the viewport while it still exists, as
    // removeAllViewports below destroys it.
    removeFromEnvironment(environment, viewport);
    if (compositors.hasCompositorChain(viewport)) {
      Ogre::CompositorChain* chain = compositors.getCompositorChain(viewport);
      for (Ogre::CompositorInstance* instance : chain->getCompositorInstances()) instance->setAlive(false);
      compositors.removeCompositorChain(viewport);
    }
    viewport = nullptr;
  }
  try {
    for (const Ogre::TexturePtr& texture : {data->leftTexture, data->rightTexture}) {
      if (texture) texture->getBuffer()->getRenderTarget()->removeAllViewports();
    }
  } catch (const Ogre::Exception&) {
  }
}

// Gives the visible viewport its saved settings back and destroys what InitializeStereo made. The
// mode in current must still be the one being left: with NONE nothing is undone.
void StereoManager::ShutdownStereo(Ogre::Viewport* viewport, StereoViewportData* data) {
  if (current == NONE) return;
  // Only a viewport the mode shrank gets the whole window back; a smaller one was left as it is.
  if (current == OCULUSM && data->width >= 2 && data->height >= 2) viewport->setDimensions(0, 0, 1, 1);
  ReleaseRttTarget(data);
  Ogre::CompositorManager& compositors = Ogre::CompositorManager::getSingleton();
  if (compositors.hasCompositorChain(viewport)) {
    Ogre::CompositorChain* chain = compositors.getCompositorChain(viewport);
    for (Ogre::CompositorInstance* instance : chain->getCompositorInstances()) {
      // A compositor that was added while the mode ran has no saved state and keeps the one it
      // has.
      auto state = data->compositorStates.find(instance->getCompositor()->getName());
      if (state != data->compositorStates.end()) instance->setEnabled(state->second);
    }
    chain->_markDirty();
  }
  viewport->setOverlaysEnabled(data->overlays);
  viewport->setShadowsEnabled(data->shadows);
  viewport->setBackgroundColour(data->background);
  SEnvironment* environment = environmentOf(data->sceneManager);
  if (environment) {
    // Puts the visible viewport back into water and sky, from which InitializeStereo removed it,
    // provided it is still registered.
    if (environment->IsRegisteredViewport(viewport)) addToEnvironment(environment, viewport);
    if (data->camera) environment->UnregisterCamera(data->camera);
    if (data->stereoCamera) environment->UnregisterCamera(data->stereoCamera);
  }
  for (Ogre::Entity** entity : {&data->leftEntity, &data->rightEntity}) {
    if (*entity && data->stereoScene) data->stereoScene->destroyMovableObject(*entity);
    *entity = nullptr;
  }
  for (Ogre::TexturePtr* texture : {&data->leftTexture, &data->rightTexture}) {
    if (!*texture) continue;
    (*texture)->removeListener(data->textureListener);
    (*texture)->unload();
    // The listener was taken off before the unload, so it is not told of this one, and it can be
    // deleted further down without a texture still pointing to it.
    Ogre::TextureManager::getSingleton().remove(*texture);
    texture->reset();
  }
  if (data->cameraNode) data->cameraNode->detachAllObjects();
  data->cameraNode = nullptr;
  // The quad was made with new and not by the scene manager, so it has to be detached and deleted
  // here.
  if (data->quad) data->quad->detachFromParent();
  delete data->quad;
  data->quad = nullptr;
  delete data->textureListener;
  data->textureListener = nullptr;
  // Removing the copies also frees their names, so the next start of the mode can clone the same
  // materials again.
  for (const Ogre::MaterialPtr& material : data->materials) Ogre::MaterialManager::getSingleton().remove(material);
  data->materials.clear();
  data->compositorStates.clear();
  data->compositorOrder.clear();
}

// Takes a viewport fully out of the mode. ShutdownStereo comes first because it still needs the
// camera listeners, the private scene and its camera.
void StereoManager::ShutdownViewport(Ogre::Viewport* viewport, StereoViewportData* data) {
  ShutdownStereo(viewport, data);
  delete data->leftListener;
  delete data->rightListener;
  data->leftListener = data->rightListener = nullptr;
  try {
    // The output viewport can look through a camera of the scene destroyed next, so it has to go
    // before that scene.
    if (outputWindow && outputViewport) outputWindow->removeViewport(outputViewport->getZOrder());
    outputViewport = nullptr;
    // Destroying the scene manager also ends its camera and nodes, which is why both pointers are
    // cleared straight after.
    if (data->stereoScene) Ogre::Root::getSingleton().destroySceneManager(data->stereoScene);
  } catch (const Ogre::Exception&) {
  }
  data->stereoScene = nullptr;
  data->stereoCamera = nullptr;
  if (data->viewportListener) {
    if (outputWindow) outputWindow->removeListener(data->viewportListener);
    data->renderWindow->removeListener(data->viewportListener);
    delete data->viewportListener;
    data->viewportListener = nullptr;
  }
  if (data->frameListener) {
    Ogre::Root::getSingleton().removeFrameListener(data->frameListener);
    delete data->frameListener;
    data->frameListener = nullptr;
  }
  if (data->camera && current != NONE) {
    RestoreStereoCamera(viewport);
    if (SWidgetManager* widgets = SWidgetManager::getSingletonPtr()) {
      // Overlay and background widgets return to scale 1 and no offset. Material widgets are
      // skipped, as they have no place on the screen.
      for (const auto& entry : widgets->GetWidgetList()) {
        SWidget* widget = entry.second;
        if (!widget->GetIsOverlayed() && !widget->GetIs2DRect()) continue;
        widget->SetScale(1, 1);
        widget->SetLeftOffset(0);
        widget->SetTopOffset(0);
      }
    }
  }
  data->camera = nullptr;
}

// Stores the wanted window and opens or closes it when enable differs from the present state. New
// values for a window that is already open are stored but do not move or resize it. The listener
// and the camera viewport are attached by InitializeViewport, not here.
void StereoManager::SetStereoWindow(const SPoint<int>& position, const SPoint<int>& size, int monitor, bool enable) {
  windowPosition = position;
  windowSize = size;
  windowMonitor = monitor;
  windowEnabled = enable;
  Ogre::Root& ogre = Ogre::Root::getSingleton();
  if (enable && !outputWindow) {
    Ogre::NameValuePairList options = {{"Resource Creation Policy", "Create on all devices"},
                                       {"Multi device memory hint", "Auto hardware buffers management"},
                                       {"vsync", "Yes"},
                                       {"Use Multihead", "Auto"},
                                       {"FSAAHint", "Quality"},
                                       {"FSAA", "2"}};
    // OpenGL is given a desktop position, other render systems a monitor number.
    if (openGL()) {
      options["left"] = std::to_string(position.x);
      options["top"] = std::to_string(position.y);
    } else {
      options["monitorIndex"] = std::to_string(monitor);
    }
    try {
      // The true asks for full screen. If creation fails, outputWindow stays null, so a later call
      // with enable set tries again.
      outputWindow = ogre.createRenderWindow("STEREO", static_cast<unsigned int>(std::max(size.x, 1)),
                                             static_cast<unsigned int>(std::max(size.y, 1)), true, &options);
    } catch (const Ogre::Exception& e) {
      Ogre::LogManager::getSingleton().logMessage("StereoManager: " + e.getDescription(), Ogre::LML_NORMAL);
      outputWindow = nullptr;
    }
  } else if (!enable && outputWindow) {
    // The listeners live on with their viewports and the main window, so they are only taken off
    // the window that is about to be destroyed.
    for (auto& entry : viewports) {
      if (entry.second->viewportListener) outputWindow->removeListener(entry.second->viewportListener);
    }
    if (outputViewport) outputWindow->removeViewport(outputViewport->getZOrder());
    outputViewport = nullptr;
    ogre.getRenderSystem()->destroyRenderWindow("STEREO");
    outputWindow = nullptr;
  }
}

}  // namespace KQ7
