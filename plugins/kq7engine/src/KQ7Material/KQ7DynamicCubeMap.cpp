// The dynamic cube map: six cameras' worth of faces rendered around the node into a cube texture
// bound into a material's texture unit, once per request or every frame. The scene makes and
// deletes it; OGRE calls its listeners from inside the frame.
#include <OgreCamera.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreRenderTexture.h>
#include <OgreSceneManager.h>
#include <OgreTechnique.h>

#include "KQ7Material.h"
#include "KQ7RenderTargetNodes.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"

namespace KQ7 {

namespace {

// Each face's turn of a camera that looks down -Z with +Y up, in OGRE's face order.
struct FaceTurn {
  Ogre::Vector3 axis;
  float angle;
};
const FaceTurn FACE_TURNS[6] = {
    {Ogre::Vector3::UNIT_Y, -Ogre::Math::HALF_PI}, {Ogre::Vector3::UNIT_Y, Ogre::Math::HALF_PI},
    {Ogre::Vector3::UNIT_X, Ogre::Math::HALF_PI},  {Ogre::Vector3::UNIT_X, -Ogre::Math::HALF_PI},
    {Ogre::Vector3::UNIT_Y, 0.0f},                 {Ogre::Vector3::UNIT_Y, Ogre::Math::PI},
};

}  // namespace

SDynamicCubeMap::SDynamicCubeMap(SScene* scene, const std::string& name)
    : SUpdateOnRequestNode(scene, name, TYPE_CUBE_MAP, "Cube map texture size must be a power of 2 number!",
                           "SDynamicCubeMap::SetSize"),
      schemeName(name + "_KQ7_DynamicCubeMap_Scheme") {
  camera = CreateTargetCamera(this, schemeName, 1.5707964f, cameraNode);
  CreateTexture(256);

  internalMaterial = CreateHidingMaterial("KQ7_Material_" + schemeName, "KQ7/TRANSPARENT/CUBEMAP");
}

SDynamicCubeMap::~SDynamicCubeMap() {
  SetEnable(false);
  DisableRendering();
  DeleteTexture();
  DestroyHidingMaterial(internalMaterial);
  DestroyTargetCamera(this, camera, cameraNode);
}

void SDynamicCubeMap::DeleteTexture() {
  if (texture) DestroyTargetTexture(texture, faces.data(), faces.size());
}

void SDynamicCubeMap::CreateTexture(unsigned int newSize) {
  DeleteTexture();
  texture = CreateTargetTexture("texture_" + schemeName, Ogre::TEX_TYPE_CUBE_MAP, newSize, nullptr);
  for (size_t i = 0; i < faces.size(); i++) {
    faces[i] = texture->getBuffer(i, 0)->getRenderTarget();
    AddTargetViewport(faces[i], camera, schemeName);
  }
}

// The internal material answers for the target material only under the map's own scheme; it is
// registered for that scheme, where OGRE asks before the engine's resolver for every scheme.
void SDynamicCubeMap::StartRendering() {
  for (Ogre::RenderTarget* face : faces) {
    if (!face) continue;
    face->setActive(true);
    face->addListener(this);
  }
  Ogre::MaterialManager::getSingleton().addListener(this, schemeName);
}

void SDynamicCubeMap::StopRendering() {
  for (Ogre::RenderTarget* face : faces) {
    if (!face) continue;
    face->setActive(false);
    face->removeListener(this);
  }
  Ogre::MaterialManager::getSingleton().removeListener(this, schemeName);
}

Ogre::TextureUnitState* SDynamicCubeMap::targetUnit(Ogre::Pass*& pass) const {
  return RenderTargetUnit(targetMaterial, techniqueIndex, passIndex, unitIndex, pass);
}

void SDynamicCubeMap::SetTextureUnit() {
  Ogre::Pass* pass = nullptr;
  Ogre::TextureUnitState* unit = targetUnit(pass);
  if (!unit) return;
  savedTexture = unit->_getTexturePtr();
  savedEnvironmentMap = EnvironmentMapOf(unit);
  unit->setTexture(texture);
  // Looked up by the view reflected about the surface, whatever the unit did with its own texture:
  // by its texture coordinates a cube shows nothing of what surrounds it.
  unit->setEnvironmentMap(true, Ogre::TextureUnitState::ENV_REFLECTION);
  RebuildTargetPrograms(pass);
  SRoot::getSingleton().RemoveGeneratedMaterial(targetMaterial.get());
}

void SDynamicCubeMap::ResetTextureUnit() {
  Ogre::Pass* pass = nullptr;
  Ogre::TextureUnitState* unit = targetUnit(pass);
  if (unit) RestoreTargetUnit(unit, pass, savedTexture, savedEnvironmentMap, targetMaterial);
  if (pass) savedTexture.reset();
}

void SDynamicCubeMap::SetMaterial(SMaterial* material, int technique, int pass, int textureUnit) {
  if (!material) return;
  const bool wasEnabled = enabled;
  if (texture && targetMaterial) {
    DisableRendering();
    if (enabled) {
      enabled = false;
      updateRequested = false;
      ResetTextureUnit();
    }
  }
  targetMaterial = material->getOgreMaterialPointer();
  techniqueIndex = technique;
  passIndex = pass;
  unitIndex = textureUnit;
  if (!texture || !targetMaterial) return;
  DisableRendering();
  if (wasEnabled && !enabled) {
    enabled = true;
    SetTextureUnit();
    updateRequested = true;
    if (autoUpdate) EnableRendering();
  } else if (!wasEnabled && enabled) {
    enabled = false;
    updateRequested = false;
    ResetTextureUnit();
  }
}

void SDynamicCubeMap::preRenderTargetUpdate(const Ogre::RenderTargetEvent& event) {
  cameraNode->setOrientation(cameraNode->getParent()->_getDerivedOrientation().Inverse());
  for (size_t i = 0; i < faces.size(); i++) {
    if (faces[i] != event.source) continue;
    const FaceTurn& turn = FACE_TURNS[i];
    if (turn.angle != 0.0f) cameraNode->rotate(turn.axis, Ogre::Radian(turn.angle), Ogre::Node::TS_LOCAL);
  }
}

Ogre::Technique* SDynamicCubeMap::handleSchemeNotFound(unsigned short, const Ogre::String& scheme,
                                                       Ogre::Material* material, unsigned short,
                                                       const Ogre::Renderable*) {
  return scheme == schemeName ? HidingTechnique(internalMaterial, targetMaterial, material) : nullptr;
}

}  // namespace KQ7
