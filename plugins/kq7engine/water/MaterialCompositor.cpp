// The underwater compositor of the material manager: its material and programs, the compositor
// with its two target passes, its instances on the water's viewports, and the listener that feeds
// the material its constants every frame the compositor draws.
#include <OgreCamera.h>
#include <OgreCompositionPass.h>
#include <OgreCompositionTargetPass.h>
#include <OgreCompositionTechnique.h>
#include <OgreCompositor.h>
#include <OgreCompositorChain.h>
#include <OgreCompositorManager.h>
#include <OgreGpuProgramParams.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

#include "CompositorShaders.h"
#include "Hydrax.h"
#include "HydraxLog.h"
#include "MaterialManager.h"
#include "MaterialNames.h"

namespace Hydrax {

using namespace MaterialNames;

namespace {

// Builds, attaches, feeds and removes a full-screen effect that redraws the scene through the
// underwater material. Creation makes the material and its programs first, then the compositor,
// then an instance with the shared listener on each viewport of the water. Viewports can join or
// leave later, and mCompositorsEnable remembers the switch so that a late one starts in the same
// state. While an instance draws, OGRE calls the listener, which copies the water's current
// settings into the material it is handed. Full removal takes the instances down before the
// compositor, and the material and programs last.
Ogre::CompositorInstance* instanceOn(Ogre::Viewport* viewport) {
  Ogre::CompositorManager& compositors = Ogre::CompositorManager::getSingleton();
  // The test comes before the fetch because getCompositorChain creates a chain for a viewport that
  // has none.
  if (!viewport || !compositors.hasCompositorChain(viewport)) return nullptr;
  return compositors.getCompositorChain(viewport)->getCompositor(kCompositor);
}

}  // namespace

bool MaterialManager::_createUnderwaterCompositorUnified(const HydraxComponent& components, const NormalMode&) {
  const std::string names[2] = {kPrograms[MAT_UNDERWATER_COMPOSITOR][0], kPrograms[MAT_UNDERWATER_COMPOSITOR][1]};
  const std::string entryPoints[2] = {"main", "main"};
  const std::string sources[2] = {Shaders::compositorVertexProgram(components),
                                  Shaders::compositorFragmentProgram(components)};
  Ogre::MaterialPtr& material = mMaterials[MAT_UNDERWATER_COMPOSITOR];
  material = Ogre::MaterialManager::getSingleton().create(kMaterials[MAT_UNDERWATER_COMPOSITOR], kGroup);
  material->setReceiveShadows(false);
  Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
  pass->setCullingMode(Ogre::CULL_NONE);
  pass->setDepthFunction(Ogre::CMPF_ALWAYS_PASS);
  // The programs must be on the pass before the lines below, since the named constants belong to
  // them. On failure the material stays in mMaterials and no compositor is made;
  // removeCompositor() can still clear it up.
  if (!fillGpuProgramsToPass(pass, names, entryPoints, sources)) return false;

  const bool depth = _isComponent(components, HYDRAX_COMPONENT_DEPTH);
  Ogre::GpuProgramParametersSharedPtr fp = pass->getFragmentProgramParameters();
  if (_bindsSamplers()) {
    // The sampler numbers follow the order in which the texture units are created further down:
    // scene, distortion, depth.
    fp->setNamedConstant("uOriginalMap", 0);
    fp->setNamedConstant("uDistortMap", 1);
    if (depth) fp->setNamedConstant("uDepthMap", 2);
  }
  pass->getVertexProgramParameters()->setNamedAutoConstant("uWorldViewProj",
                                                           Ogre::GpuProgramParameters::ACT_WORLDVIEWPROJ_MATRIX);
  // The factor scales OGRE's time in seconds: after 10 seconds uTime has grown by 1.
  fp->setNamedAutoConstantReal("uTime", Ogre::GpuProgramParameters::ACT_TIME, 0.1f);
  // The water's values set from here on are starting values that notifyMaterialRender writes again
  // while the effect draws. The auto constants are refreshed by OGRE itself.
  if (depth) fp->setNamedConstant("uWaterColor", mHydrax->getWaterColor());
  if (depth && _isComponent(components, HYDRAX_COMPONENT_CAUSTICS)) {
    fp->setNamedConstant("uCausticsPower", mHydrax->getCausticsPower());
  }
  if (_isComponent(components, HYDRAX_COMPONENT_UNDERWATER_GODRAYS)) {
    fp->setNamedConstant("uSunColor", mHydrax->getSunColor());
    fp->setNamedConstant("uLightDirection", _lightDirection());
    fp->setNamedConstant("uIntensity", mHydrax->getGodRaysIntensity());
    fp->setNamedConstant("uHGg", mHydrax->getGodRaysExposure());
    fp->setNamedAutoConstant("uCameraPos", Ogre::GpuProgramParameters::ACT_CAMERA_POSITION);
  }
  // Unit 0 receives the compositor's picture of the scene.
  pass->createTextureUnitState()->setTextureAddressingMode(Ogre::TextureUnitState::TAM_CLAMP);
  pass->createTextureUnitState("UnderwaterDistortion.jpg")->setTextureAddressingMode(Ogre::TextureUnitState::TAM_WRAP);
  if (depth) {
    // This becomes unit 2, the index both listener callbacks use, so a unit inserted before it
    // would break them.
    pass->createTextureUnitState("HydraxDepthMap")->setTextureAddressingMode(Ogre::TextureUnitState::TAM_CLAMP);
  }
  material->load();
  _createUnderwaterCompositor();
  return true;
}

void MaterialManager::_createUnderwaterCompositor() {
  Ogre::CompositorManager& compositors = Ogre::CompositorManager::getSingleton();
  Ogre::CompositorPtr& compositor = mCompositors[COMP_UNDERWATER];
  compositor = compositors.create(kCompositor, kGroup);
  Ogre::CompositionTechnique* technique = compositor->createTechnique();
  Ogre::CompositionTechnique::TextureDefinition* scene = technique->createTextureDefinition("PreviousScene");
  // Zero in both dimensions makes the texture take the viewport's size.
  scene->width = 0;
  scene->height = 0;
  scene->formatList.push_back(Ogre::PF_A8R8G8B8);

  // The first target pass captures what the chain has drawn before this compositor; the output
  // pass then reads that texture while it draws the quad.
  Ogre::CompositionTargetPass* previous = technique->createTargetPass();
  previous->setShadowsEnabled(false);
  previous->setInputMode(Ogre::CompositionTargetPass::IM_PREVIOUS);
  previous->setOutputName("PreviousScene");

  Ogre::CompositionTargetPass* output = technique->getOutputTargetPass();
  output->setShadowsEnabled(false);
  output->setInputMode(Ogre::CompositionTargetPass::IM_NONE);
  Ogre::CompositionPass* quad = output->createPass(Ogre::CompositionPass::PT_RENDERQUAD);
  quad->setMaterialName(kMaterials[MAT_UNDERWATER_COMPOSITOR]);
  // Fills the material's unit 0, which was created without a texture name.
  quad->setInput(0, "PreviousScene");
  quad->setLastRenderQueue(0);

  // The water enables the instances once its camera is under water.
  for (Ogre::Viewport* viewport : mHydrax->getViewports()) {
    if (!viewport) continue;
    // Position -1 appends the instance to the end of the viewport's chain, after the effects
    // already there.
    if (Ogre::CompositorInstance* instance = compositors.addCompositor(viewport, kCompositor, -1)) {
      instance->addListener(&mCompositorListener);
    }
  }
}

void MaterialManager::addCompositor(Ogre::Viewport* viewport) {
  // A viewport that already has an instance is left alone, so repeated calls neither stack the
  // effect nor register the listener twice.
  if (!mCompositors[COMP_UNDERWATER] || !viewport || instanceOn(viewport)) return;
  Ogre::CompositorManager& compositors = Ogre::CompositorManager::getSingleton();
  Ogre::CompositorInstance* instance = compositors.addCompositor(viewport, kCompositor, -1);
  if (!instance) return;
  instance->addListener(&mCompositorListener);
  // A new instance starts disabled, so it is given the state last recorded by setCompositorEnable.
  compositors.setCompositorEnabled(viewport, kCompositor, mCompositorsEnable[COMP_UNDERWATER]);
}

void MaterialManager::removeCompositor(Ogre::Viewport* viewport) {
  if (!mCompositors[COMP_UNDERWATER]) return;
  Ogre::CompositorInstance* instance = instanceOn(viewport);
  if (!instance) return;
  // Fetched while the instance still exists: the chain destroys it on removal, and is needed once
  // more after that.
  Ogre::CompositorChain* chain = instance->getChain();
  instance->removeListener(&mCompositorListener);
  // Releases the textures an enabled instance holds before the chain lets go of it.
  if (instance->getEnabled()) instance->setAlive(false);
  chain->removeCompositor(chain->getCompositorPosition(kCompositor));
  // Makes the chain rebuild its list of render operations without the removed instance.
  chain->_markDirty();
}

void MaterialManager::removeCompositor() {
  // The material is created before the compositor, so its presence also covers a creation that
  // stopped at the programs. A second call finds no material and returns here.
  if (!Ogre::MaterialManager::getSingleton().resourceExists(kMaterials[MAT_UNDERWATER_COMPOSITOR],
                                                             Ogre::RGN_AUTODETECT)) {
    return;
  }
  // Must run while the compositor is still held, since setCompositorEnable returns early without
  // it. It also leaves the recorded state false for the next creation.
  setCompositorEnable(COMP_UNDERWATER, false);
  Ogre::CompositorManager& compositors = Ogre::CompositorManager::getSingleton();
  for (Ogre::Viewport* viewport : mHydrax->getViewports()) {
    if (!viewport || !compositors.hasCompositorChain(viewport)) continue;
    removeCompositor(viewport);
    // A chain that still carries other compositors is kept.
    if (compositors.getCompositorChain(viewport)->getNumCompositors() == 0) {
      compositors.removeCompositorChain(viewport);
    }
  }
  if (mCompositors[COMP_UNDERWATER]) compositors.remove(mCompositors[COMP_UNDERWATER]);
  mCompositors[COMP_UNDERWATER].reset();
  removeMaterialIfPresent(kMaterials[MAT_UNDERWATER_COMPOSITOR]);
  removeProgramPair(kPrograms[MAT_UNDERWATER_COMPOSITOR][0], kPrograms[MAT_UNDERWATER_COMPOSITOR][1]);
  mMaterials[MAT_UNDERWATER_COMPOSITOR].reset();
}

void MaterialManager::setCompositorEnable(const CompositorType& type, const bool& enable) {
  if (!mCompositors[type]) return;
  for (Ogre::Viewport* viewport : mHydrax->getViewports()) {
    Ogre::CompositorInstance* instance = instanceOn(viewport);
    // Instances already in the wanted state are not touched. The state is recorded below even if
    // no viewport has an instance, for addCompositor to use later.
    if (instance && instance->getEnabled() != enable) instance->setEnabled(enable);
  }
  mCompositorsEnable[type] = enable;
}

Ogre::Vector3 MaterialManager::_lightDirection() const {
  const Mesh* mesh = mHydrax->getMesh();
  // Camera minus sun points the way the light travels. With the sun at (0, 100, 0) and the camera
  // at (0, -10, 0) in the mesh's space, the difference (0, -110, 0) becomes (0, -1, 0). If the two
  // coincide, the zero vector is returned.
  Ogre::Vector3 direction = mesh->getObjectSpacePosition(mHydrax->getCamera()->getDerivedPosition()) -
                            mesh->getObjectSpacePosition(mHydrax->getSunPosition());
  if (direction.length() > 0) direction.normalise();
  return direction;
}

void MaterialManager::UnderwaterCompositorListener::notifyMaterialSetup(Ogre::uint32, Ogre::MaterialPtr& material) {
  try {
    if (!_isComponent(mMaterialManager->getComponents(), HYDRAX_COMPONENT_DEPTH)) return;
    // OGRE gives each instance a local copy of the compositor's material, so the texture is set on
    // the copy passed in and not on the one in mMaterials.
    material->getTechnique(0)->getPass(0)->getTextureUnitState(2)->setTextureName("HydraxDepthMap");
  } catch (const std::exception& e) {
    logError(e);
  }
}

void MaterialManager::UnderwaterCompositorListener::notifyMaterialRender(Ogre::uint32, Ogre::MaterialPtr& material) {
  // An error here would unwind through OGRE's compositor: it is logged and the frame goes on.
  try {
    MaterialManager* manager = mMaterialManager;
    const Hydrax* hydrax = manager->mHydrax;
    Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
    Ogre::GpuProgramParametersSharedPtr fp = pass->getFragmentProgramParameters();
    if (hydrax->isComponent(HYDRAX_COMPONENT_DEPTH)) fp->setNamedConstant("uWaterColor", hydrax->getWaterColor());
    if (hydrax->isComponent(HYDRAX_COMPONENT_CAUSTICS)) {
      fp->setNamedConstant("uCausticsPower", hydrax->getCausticsPower());
    }
    if (hydrax->isComponent(HYDRAX_COMPONENT_UNDERWATER_GODRAYS)) {
      fp->setNamedConstant("uSunColor", hydrax->getSunColor());
      fp->setNamedConstant("uLightDirection", manager->_lightDirection());
      fp->setNamedConstant("uIntensity", hydrax->getGodRaysIntensity());
      fp->setNamedConstant("uHGg", hydrax->getGodRaysExposure());
      // OGRE's corners: the near plane's four, then the far plane's, each from the top right on.
      const Ogre::Vector3* corners = hydrax->getCamera()->getWorldSpaceCorners();
      Ogre::GpuProgramParametersSharedPtr vp = pass->getVertexProgramParameters();
      // Corner 5 is the far plane's top left, and the other two constants are its edges to the top
      // right and the bottom left. A far-plane point is then uCorner0 + u * uCorner01 + v *
      // uCorner02; u = v = 1 gives the bottom right.
      vp->setNamedConstant("uCorner0", corners[5]);
      vp->setNamedConstant("uCorner01", corners[4] - corners[5]);
      vp->setNamedConstant("uCorner02", corners[6] - corners[5]);
    }
    // A request that is served once: the flag falls only after the texture is set again, so an
    // exception before that leaves it raised for the next call.
    if (manager->mCompositorsNeedToBeReloaded[COMP_UNDERWATER]) {
      if (hydrax->isComponent(HYDRAX_COMPONENT_DEPTH)) pass->getTextureUnitState(2)->setTextureName("HydraxDepthMap");
      manager->mCompositorsNeedToBeReloaded[COMP_UNDERWATER] = false;
    }
  } catch (const std::exception& e) {
    logError(e);
  }
}

}  // namespace Hydrax
