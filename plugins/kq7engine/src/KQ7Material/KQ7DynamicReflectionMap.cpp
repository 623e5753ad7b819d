// The dynamic reflection map: a viewport's camera mirrored in the horizontal plane through the
// node (or, reverted, clipped to the other side of it) rendered every frame into a texture that a
// material's unit shows projectively. The scene makes and deletes it; OGRE calls its listeners
// from inside the frame.
#include <OgreCamera.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreRenderTexture.h>
#include <OgreSceneManager.h>
#include <OgreTechnique.h>
#include <OgreViewport.h>

#include "KQ7Camera.h"
#include "KQ7Material.h"
#include "KQ7RenderTargetNodes.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "KQ7ViewPort.h"

namespace KQ7 {

// Renders the viewer's scene mirrored in the node's local XZ plane into a texture and shows that
// texture projectively on one texture unit. The constructor makes the planes before linking the
// camera to them, and the destructor unlinks them before deletion. SetEnable drives both halves:
// SetTextureUnit and ResetTextureUnit swap the unit's texture, while EnableRendering and
// DisableRendering attach the listeners. While enabled, preRenderTargetUpdate copies the viewer's
// pose and lens before a render and flips the planes when the eye crosses to the other side.
// Changes of size or target material disable the map first and then restore its earlier state.
SDynamicReflectionMap::SDynamicReflectionMap(SScene* scene, SViewPort* viewport, const std::string& name)
    : SNode(scene, name, TYPE_REFLECTION_MAP),
      viewport(viewport),
      schemeName(name + "_KQ7_DynamicReflectionMap_Scheme") {
  reflectionPlane = makePlane("reflectionPlane" + schemeName, 1.0f);
  clipPlane = makePlane("CameraClipPlane" + schemeName, 1.0f);
  camera = CreateTargetCamera(this, schemeName, 0.7853982f, cameraNode);
  camera->enableReflection(reflectionPlane);
  camera->enableCustomNearClipPlane(clipPlane);
  _CreateReflectionMapTexture(256);
  internalMaterial = CreateHidingMaterial("KQ7_Material_" + schemeName, "KQ7/TRANSPARENT/REFMAP");
}

SDynamicReflectionMap::~SDynamicReflectionMap() {
  // The material's unit gets its own texture back before the map's texture is deleted, as
  // SetEnable(false) would do it.
  if (texture && targetMaterial && enabled) {
    DisableRendering();
    enabled = false;
    ResetTextureUnit();
  }
  DisableRendering();
  _DeleteReflectionMapTexture();
  DestroyHidingMaterial(internalMaterial);
  camera->disableCustomNearClipPlane();
  camera->disableReflection();
  DestroyTargetCamera(this, camera, cameraNode);
  destroyPlane(reflectionPlane);
  destroyPlane(clipPlane);
}

// The plane is attached to this node, so it moves and turns with it; normal and d are in the
// node's local space. The caller owns the plane and must end it with destroyPlane.
Ogre::MovablePlane* SDynamicReflectionMap::makePlane(const std::string& name, float normalY) {
  auto* plane = new Ogre::MovablePlane(name);
  plane->normal = Ogre::Vector3(0, normalY, 0);
  plane->d = 0;
  plane->setVisible(false);
  GetOgreSceneNodePointer()->attachObject(plane);
  return plane;
}

// Unlink the camera from the plane before calling this, because the camera keeps a raw pointer to
// it. The caller's pointer becomes null, so a second call does nothing.
void SDynamicReflectionMap::destroyPlane(Ogre::MovablePlane*& plane) {
  if (!plane) return;
  if (plane->getParentSceneNode()) plane->getParentSceneNode()->detachObject(plane);
  delete plane;
  plane = nullptr;
}

void SDynamicReflectionMap::_DeleteReflectionMapTexture() {
  if (texture) DestroyTargetTexture(texture, &target, 1);
}

void SDynamicReflectionMap::_CreateReflectionMapTexture(unsigned int newSize) {
  // The old texture goes first because the new one takes the same name.
  _DeleteReflectionMapTexture();
  texture = CreateTargetTexture("texture_" + schemeName, Ogre::TEX_TYPE_2D, newSize, nullptr);
  target = texture->getBuffer(0, 0)->getRenderTarget();
  AddTargetViewport(target, camera, schemeName);
}

// Registered for the map's own scheme, where OGRE asks before the engine's resolver for every scheme.
void SDynamicReflectionMap::EnableRendering() {
  // The flag keeps the listeners from being registered twice, and DisableRendering relies on it to
  // undo exactly one registration.
  if (rendering || !target) return;
  target->addListener(this);
  target->setActive(true);
  Ogre::MaterialManager::getSingleton().addListener(this, schemeName);
  rendering = true;
}

void SDynamicReflectionMap::DisableRendering() {
  if (!rendering) return;
  if (target) {
    target->removeListener(this);
    target->setActive(false);
  }
  Ogre::MaterialManager::getSingleton().removeListener(this, schemeName);
  rendering = false;
}

void SDynamicReflectionMap::SetEnable(bool enable) {
  // Without a texture or a target material the request is dropped, not remembered for later.
  if (!texture || !targetMaterial || enable == enabled) return;
  if (enable) {
    enabled = true;
    SetTextureUnit();
    EnableRendering();
  } else {
    DisableRendering();
    enabled = false;
    ResetTextureUnit();
  }
}

void SDynamicReflectionMap::SetMaterial(SMaterial* material, int technique, int pass, int textureUnit) {
  if (!material) return;
  const bool wasEnabled = enabled;
  // Must run while the old material and indices are still set, since ResetTextureUnit finds the
  // unit to restore through them.
  SetEnable(false);
  targetMaterial = material->getOgreMaterialPointer();
  techniqueIndex = technique;
  passIndex = pass;
  unitIndex = textureUnit;
  if (targetMaterial) SetEnable(wasEnabled);
}

void SDynamicReflectionMap::SetSize(unsigned int newSize) {
  if (newSize == size) return;
  if (!IsRenderTargetSize(newSize)) {
    OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, "Reflection map texture size must be a power of 2 number!",
                "SDynamicReflectionMap::SetSize");
  }
  const bool wasEnabled = enabled;
  // Takes the old texture out of the unit and stops its render target before it is deleted; the
  // re-enabling below then binds the new one.
  SetEnable(false);
  _CreateReflectionMapTexture(newSize);
  size = newSize;
  SetEnable(wasEnabled);
}

void SDynamicReflectionMap::SetTextureUnit() {
  Ogre::Pass* pass = nullptr;
  Ogre::TextureUnitState* unit = RenderTargetUnit(targetMaterial, techniqueIndex, passIndex, unitIndex, pass);
  if (!unit) return;
  // Everything the unit is about to lose is saved before the first setter runs. Addressing is kept
  // per axis because the clamp below overwrites all three.
  savedTexture = unit->_getTexturePtr();
  const Ogre::Sampler::UVWAddressingMode& modes = unit->getTextureAddressingMode();
  savedAddressing[0] = modes.u;
  savedAddressing[1] = modes.v;
  savedAddressing[2] = modes.w;
  savedEnvironmentMap = EnvironmentMapOf(unit);
  unit->setTexture(texture);
  unit->setTextureAddressingMode(Ogre::TAM_CLAMP);
  unit->setEnvironmentMap(false);
  // Projecting from the map's camera places each surface point where that camera saw it, so the
  // material's own texture coordinates play no part.
  unit->setProjectiveTexturing(true, camera);
  RebuildTargetPrograms(pass);
  SRoot::getSingleton().RemoveGeneratedMaterial(targetMaterial.get());
}

void SDynamicReflectionMap::ResetTextureUnit() {
  Ogre::Pass* pass = nullptr;
  Ogre::TextureUnitState* unit = RenderTargetUnit(targetMaterial, techniqueIndex, passIndex, unitIndex, pass);
  if (unit) {
    unit->setProjectiveTexturing(false);
    unit->setTextureAddressingMode(savedAddressing[0], savedAddressing[1], savedAddressing[2]);
    RestoreTargetUnit(unit, pass, savedTexture, savedEnvironmentMap, targetMaterial);
  }
  // Once the pass is found the saved texture is let go, even if the unit itself no longer exists;
  // without a pass it is kept.
  if (pass) savedTexture.reset();
}

void SDynamicReflectionMap::FlipPlane(bool flip) {
  if (flip == flipped) return;
  flipped = flip;
  camera->disableCustomNearClipPlane();
  camera->disableReflection();
  destroyPlane(reflectionPlane);
  destroyPlane(clipPlane);
  // With revert off, both normals point the same way: up when not flipped, down when flipped. With
  // revert on, the clip normal is the opposite of the reflection normal, for example +1 against -1
  // when flipped.
  clipPlane = makePlane("CameraClipPlane" + schemeName, flipped != revert ? -1.0f : 1.0f);
  reflectionPlane = makePlane("reflectionPlane" + schemeName, flipped ? -1.0f : 1.0f);
  camera->enableCustomNearClipPlane(clipPlane);
  if (!revert) camera->enableReflection(reflectionPlane);
}

void SDynamicReflectionMap::SetRevertClipPlane(bool enable) {
  if (enable == revert) return;
  revert = enable;
  camera->disableCustomNearClipPlane();
  destroyPlane(clipPlane);
  clipPlane = makePlane("CameraClipPlane" + schemeName, revert ? -1.0f : 1.0f);
  camera->enableCustomNearClipPlane(clipPlane);
  if (revert) {
    // Reverted, the camera draws the straight view, clipped but not mirrored. The reflection plane
    // is kept so that it can be linked again later.
    camera->disableReflection();
  } else {
    camera->enableReflection(reflectionPlane);
  }
}

void SDynamicReflectionMap::preRenderTargetUpdate(const Ogre::RenderTargetEvent&) {
  SCamera* viewer = viewport ? viewport->GetCamera() : nullptr;
  // Without a viewer the camera keeps the pose and lens of its last update.
  if (!viewer) return;
  Ogre::Camera* seen = viewer->GetOgreCameraPointer();
  // This is the viewer's own unmirrored pose; the mirroring comes from the camera's reflection
  // plane. Derived setters are used because the camera's node has a parent whose transform would
  // otherwise be added.
  cameraNode->_setDerivedPosition(viewer->GetGlobalPosition());
  cameraNode->_setDerivedOrientation(viewer->GetGlobalOrientation());
  camera->setFOVy(seen->getFOVy());
  camera->setAspectRatio(seen->getAspectRatio());
  camera->setNearClipDistance(viewer->GetNearClipDistance());
  camera->setFarClipDistance(viewer->GetFarClipDistance());
  const bool custom = seen->isCustomProjectionMatrixEnabled();
  // A custom projection replaces the field of view and aspect set above; with the flag false the
  // matrix passed is ignored.
  camera->setCustomProjectionMatrix(custom, custom ? viewer->GetProjectionMatrix() : Ogre::Matrix4::IDENTITY);
  camera->setCullingFrustum(seen->getCullingFrustum());

  // The eye is brought into node space, where the plane's normal is defined. An eye at local y =
  // -3 has distance -3 to an upward plane, so the planes flip and the distance becomes 3; an eye
  // exactly on the plane causes no flip.
  const Ogre::Vector3 eye = GetTransformationMatrix().inverse() * viewer->GetTransformationMatrix().getTrans();
  if (reflectionPlane->getDistance(eye) < 0) FlipPlane(!flipped);
}

Ogre::Technique* SDynamicReflectionMap::handleSchemeNotFound(unsigned short, const Ogre::String& scheme,
                                                             Ogre::Material* material, unsigned short,
                                                             const Ogre::Renderable*) {
  // For other schemes null leaves the choice to the remaining listeners.
  return scheme == schemeName ? HidingTechnique(internalMaterial, targetMaterial, material) : nullptr;
}

}  // namespace KQ7
