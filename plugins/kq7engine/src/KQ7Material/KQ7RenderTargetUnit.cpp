// What the render-target nodes share: their texture and the viewport they render through, the
// texture unit of a target material they bind their texture into and the remaking of its programs,
// the rule their sizes follow and the material that hides their target's objects.
#include <OgreMaterial.h>
#include <OgrePass.h>
#include <OgreRoot.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreViewport.h>

#include "KQ7Material.h"
#include "KQ7RenderTargetNodes.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "OgreBridge.h"

namespace KQ7 {

namespace {
const int FIXED_FUNCTION_CATEGORY = 1, FIXED_FUNCTION_BIT = 9;
}

Ogre::TextureUnitState* RenderTargetUnit(const Ogre::MaterialPtr& material, int technique, int pass, int unit,
                                         Ogre::Pass*& found) {
  found = nullptr;
  if (!material) return nullptr;
  const Ogre::Material::Techniques& techniques = material->getTechniques();
  const Ogre::Material::Techniques& supported = material->getSupportedTechniques();
  // The casts turn a negative index into a huge unsigned one, so -1 fails the same test as an
  // index past the end. The supported list must not be empty because front() is taken from it
  // below.
  if (static_cast<unsigned int>(technique) >= techniques.size() || supported.empty()) return nullptr;
  // Without a fixed-function pipeline the generated programs follow the first supported technique.
  const Ogre::RenderSystemCapabilities* caps = Ogre::Root::getSingleton().getRenderSystem()->getCapabilities();
  // A render system that reports no capabilities counts as having the fixed-function pipeline, so
  // the caller's technique index is then honoured.
  const bool fixedFunction =
      !caps || OgreBridge::HasCapability(*caps, FIXED_FUNCTION_CATEGORY, FIXED_FUNCTION_BIT);
  // Without that pipeline the index has only passed the range check: index 2 of 3 techniques still
  // yields the first supported one.
  Ogre::Technique* chosen = fixedFunction ? techniques[technique] : supported.front();
  if (!chosen || static_cast<unsigned int>(pass) >= chosen->getNumPasses()) return nullptr;
  found = chosen->getPass(static_cast<unsigned short>(pass));
  // The pass is already stored here, so a bad unit index returns null with the pass set. Callers
  // have to test the returned unit, not the pass.
  if (static_cast<unsigned int>(unit) >= found->getNumTextureUnitStates()) return nullptr;
  return found->getTextureUnitState(static_cast<unsigned short>(unit));
}

Ogre::MaterialPtr CreateHidingMaterial(const std::string& name, const std::string& passName) {
  Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().create(name, "KQ7/Internal/DynResource");
  Ogre::Technique* technique = material->getTechnique(0);
  // A material fresh from the manager already has one technique with one pass, and these technique
  // setters pass their value on to that pass.
  technique->setColourWriteEnabled(false);
  technique->setDepthCheckEnabled(false);
  technique->setDepthWriteEnabled(false);
  Ogre::Pass* pass = technique->getPass(0);
  pass->setName(passName);
  pass->setVertexProgram("KQ7/Internal/Default_nolight_vp", true);
  pass->setFragmentProgram("KQ7/Internal/Default_fp", true);
  material->load();
  return material;
}

void DestroyHidingMaterial(Ogre::MaterialPtr& material) {
  if (!material) return;
  // The generated techniques go while the material still exists. When the root is already gone,
  // this step is skipped.
  if (SRoot* root = SRoot::getSingletonPtr()) root->RemoveGeneratedMaterial(material.get());
  Ogre::MaterialManager::getSingleton().remove(material->getHandle());
  material.reset();
}

Ogre::Technique* HidingTechnique(const Ogre::MaterialPtr& hiding, const Ogre::MaterialPtr& target,
                                 const Ogre::Material* asked) {
  // The null test on the asked material comes first because without a target both pointers would
  // be null and compare equal.
  if (!asked || asked != target.get() || !hiding || hiding->getNumTechniques() == 0) return nullptr;
  return hiding->getTechnique(0);
}

void RebuildTargetPrograms(Ogre::Pass* pass) {
  // Handing the wrapper its own flag keeps a generated pass generated and the others as they were;
  // a pass without a wrapper is left alone.
  if (SPass* wrapper = PassWrapperOf(pass)) wrapper->BuildShader(wrapper->IsShaderGenerated());
}

Ogre::TexturePtr CreateTargetTexture(const std::string& name, Ogre::TextureType type, unsigned int size,
                                     Ogre::ManualResourceLoader* loader) {
  Ogre::PixelFormat format = Ogre::PF_BYTE_RGBA;
  SRoot::getSingleton().GetRttPixelFormat(format, false, false);
  return Ogre::TextureManager::getSingleton().createManual(name, "KQ7/Internal/GlobalPool", type, size, size, 1, 0,
                                                           format, Ogre::TU_RENDERTARGET, loader, false, 0);
}

void DestroyTargetTexture(Ogre::TexturePtr& texture, Ogre::RenderTarget** targets, size_t count) {
  for (size_t i = 0; i < count; i++) {
    if (!targets[i]) continue;
    targets[i]->removeAllViewports();
    targets[i] = nullptr;
  }
  // The texture is dereferenced untested, so it must still exist when this is called, even if all
  // targets are null.
  Ogre::TextureManager::getSingleton().remove(texture->getHandle());
  texture.reset();
}

Ogre::Camera* CreateTargetCamera(SNode* node, const std::string& scheme, float fovY, Ogre::SceneNode*& cameraNode) {
  Ogre::SceneManager* manager = node->GetParentScene()->GetOgreScenePointer();
  Ogre::Camera* camera = manager->createCamera("camera_" + scheme);
  cameraNode = manager->createSceneNode();
  cameraNode->attachObject(camera);
  node->GetOgreSceneNodePointer()->addChild(cameraNode);
  // The angle is in radians: about 1.571 gives a field of view of 90 degrees.
  camera->setFOVy(Ogre::Radian(fovY));
  camera->setAspectRatio(1.0f);
  camera->setNearClipDistance(0.001f);
  return camera;
}

void DestroyTargetCamera(SNode* node, Ogre::Camera* camera, Ogre::SceneNode* cameraNode) {
  Ogre::SceneManager* manager = node->GetParentScene()->GetOgreScenePointer();
  // Destroying the camera detaches it from its scene node, so the node is empty when it is
  // destroyed in turn.
  manager->destroyCamera(camera);
  manager->destroySceneNode(cameraNode);
}

Ogre::Viewport* AddTargetViewport(Ogre::RenderTarget* target, Ogre::Camera* camera, const std::string& scheme) {
  target->setActive(false);
  if (!camera) return nullptr;
  // The ratio is read before the viewport is added and written back after, so a camera at 1.78
  // keeps that value on a square target.
  const float ratio = camera->getAspectRatio();
  Ogre::Viewport* view = target->addViewport(camera, 0, 0, 0, 1, 1);
  camera->setAspectRatio(ratio);
  view->setOverlaysEnabled(false);
  view->setMaterialScheme(scheme);
  return view;
}

// Subtracting 1 flips the lowest set bit and those below it: 256 & 255 is 0 and passes, 300 & 299
// is 296 and fails. Zero would pass the bit test, hence its own check.
bool IsRenderTargetSize(unsigned int size) { return size > 0 && size <= 16384 && (size & (size - 1)) == 0; }

SavedEnvironmentMap EnvironmentMapOf(Ogre::TextureUnitState* unit) {
  const Ogre::TextureUnitState::EffectMap& effects = unit->getEffects();
  const auto found = effects.find(Ogre::TextureUnitState::ET_ENVIRONMENT_MAP);
  SavedEnvironmentMap saved;
  saved.on = found != effects.end();
  // The iterator may be read only when the effect was found; otherwise the type stays 0.
  saved.type = saved.on ? found->second.subtype : 0;
  return saved;
}

void RestoreTargetUnit(Ogre::TextureUnitState* unit, Ogre::Pass* pass, const Ogre::TexturePtr& saved,
                       const SavedEnvironmentMap& environment, const Ogre::MaterialPtr& material) {
  RestoreEnvironmentMap(unit, environment);
  if (saved) {
    unit->setTexture(saved);
  } else {
    unit->setBlank();
  }
  // The programs are remade for the unit's variant, so its mapping and texture must both be back
  // in place first.
  RebuildTargetPrograms(pass);
  SRoot::getSingleton().RemoveGeneratedMaterial(material.get());
}

void RestoreEnvironmentMap(Ogre::TextureUnitState* unit, const SavedEnvironmentMap& saved) {
  // With the mapping off, OGRE removes the effect and ignores the type.
  unit->setEnvironmentMap(saved.on, static_cast<Ogre::TextureUnitState::EnvMapType>(saved.type));
}

}  // namespace KQ7
