// The god rays' rendering half: their material and, with object intersections, the projector's
// depth map, its material and listener, the depth techniques offered to the application's own
// materials and the constants that follow the projector every frame. Run by the god-rays manager.
#include <OgreEntity.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreMaterialManager.h>
#include <OgreRenderTexture.h>
#include <OgreSceneManager.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>
#include <OgreViewport.h>

#include <algorithm>

#include "GodRaysManager.h"
#include "GodRaysShaders.h"
#include "Hydrax.h"
#include "HydraxLog.h"
#include "MaterialManager.h"

namespace Hydrax {

namespace {

// Builds what the rays are drawn with and, with object intersections, lets the scene cut them. The
// projector's map renders on request only; while it does, the listener hides the water and puts
// the depth material on the other entities, then hands their own materials back. The rays'
// material finds that map by name, and _updateMaterialsParameters keeps the writing and the
// reading side on the same projector position and range. The projector's camera and node have to
// exist before the materials are made, since the first constants are read from them.
const char* const kGroup = "Hydrax";
const char* const kScheme = "HydraxGodRaysDepth";
const char* const kDepthMapName = "_Hydrax_GodRays_Depth_Map";
const char* const kMaterialName = "_Hydrax_GodRays_Material";
const char* const kDepthMaterialName = "_Hydrax_GodRaysDepth_Material";
const std::string kPrograms[2] = {"_Hydrax_GodRays_VP", "_Hydrax_GodRays_FP"};
const std::string kDepthPrograms[2] = {"_Hydrax_GodRaysDepth_VP", "_Hydrax_GodRaysDepth_FP"};
const std::string kEntryPoints[2] = {"main", "main"};
constexpr int kDepthMapSize = 256;

// The world-view-projection and world matrices of the depth programs' vertex stage.
void setDepthVertexConstants(Ogre::Pass* pass) {
  Ogre::GpuProgramParametersSharedPtr vp = pass->getVertexProgramParameters();
  vp->setNamedAutoConstant("uWorldViewProj", Ogre::GpuProgramParameters::ACT_WORLDVIEWPROJ_MATRIX);
  vp->setNamedAutoConstant("uWorld", Ogre::GpuProgramParameters::ACT_WORLD_MATRIX);
}

// Every entity's sub-entities in one order, the same before and after a render. The water mesh
// is left as it is: it is hidden while the depth map renders.
template <typename Visit>
void forEachSubEntity(Hydrax* hydrax, const Visit& visit) {
  // The listener pairs materials with sub-entities by position in this walk alone, so no entity
  // may be added or removed between the swap and the restoring.
  const Ogre::Entity* water = hydrax->getMesh()->getEntity();
  for (const auto& named : hydrax->getSceneManager()->getMovableObjects("Entity")) {
    Ogre::Entity* entity = static_cast<Ogre::Entity*>(named.second);
    if (entity == water) continue;
    for (unsigned int i = 0; i < entity->getNumSubEntities(); i++) visit(entity->getSubEntity(i));
  }
}

void setMeshVisible(Hydrax* hydrax, bool visible) {
  if (Ogre::Entity* entity = hydrax->getMesh()->getEntity()) entity->setVisible(visible);
}

}  // namespace

// Halves and shifts x and y, with y turned over: clip corner (-1, 1) becomes (0, 0) and (1, -1)
// becomes (1, 1). The offsets sit in the w column, so they hold only after the fragment program
// has divided by w.
const Ogre::Matrix4 GodRaysManager::PROJECTIONCLIPSPACE2DTOIMAGESPACE_PERSPECTIVE(0.5f, 0, 0, 0.5f,  //
                                                                                 0, -0.5f, 0, 0.5f,  //
                                                                                 0, 0, 1, 0,         //
                                                                                 0, 0, 0, 1);

Ogre::Matrix4 GodRaysManager::_textureViewProjection() const {
  // Read from right to left: world to view, view to clip, clip to texture. The vertex program
  // therefore feeds it the world position, not the local one.
  return PROJECTIONCLIPSPACE2DTOIMAGESPACE_PERSPECTIVE * mProjectorCamera->getProjectionMatrixWithRSDepth() *
         Ogre::Matrix4(mProjectorCamera->getViewMatrix());
}

void GodRaysManager::_setLightConstants(const Ogre::GpuProgramParametersSharedPtr& parameters) const {
  // Both programs measure from this point to world positions, so the node's own position has to be
  // a world position too.
  parameters->setNamedConstant("uLightPosition", mProjectorSceneNode->getPosition());
  parameters->setNamedConstant("uLightFarClipDistance", mProjectorCamera->getFarClipDistance());
}

void GodRaysManager::_createDepthRTT() {
  mProjectorRTT = Ogre::TextureManager::getSingleton().createManual(
      kDepthMapName, kGroup, Ogre::TEX_TYPE_2D, kDepthMapSize, kDepthMapSize, 1, 0, Ogre::PF_L8,
      Ogre::TU_RENDERTARGET, nullptr, false, 0, "");
  Ogre::RenderTarget* target = mProjectorRTT->getBuffer(0, 0)->getRenderTarget();
  // Keeps OGRE from drawing the map with its other targets; it changes only when its update is
  // called.
  target->setAutoUpdated(false);
  Ogre::Viewport* viewport = target->addViewport(mProjectorCamera, 0, 0, 0, 1, 1);
  viewport->setClearEveryFrame(true, Ogre::FBT_COLOUR | Ogre::FBT_DEPTH);
  // Only entities get the depth material from the listener. Anything else the projector sees draws
  // its distance through a technique of this scheme, which is what addDepthTechnique provides.
  viewport->setMaterialScheme(kScheme);
  viewport->setOverlaysEnabled(false);
  // White reads as depth 1, the far clip distance. The rays' own distance is clamped to 1, and 1 <
  // 1 is false, so a ray over an empty texel stays lit.
  viewport->setBackgroundColour(Ogre::ColourValue::White);
  viewport->setSkiesEnabled(false);
  viewport->setShadowsEnabled(false);
  mDepthMapListener.mGodRaysManager = this;
  target->addListener(&mDepthMapListener);
}

void GodRaysManager::_createMaterials() {
  MaterialManager* programs = mHydrax->getMaterialManager();
  const bool bindSampler = programs->_bindsSamplers();
  const std::string sources[2] = {Shaders::godRaysVertexProgram(mObjectsIntersections),
                                  Shaders::godRaysFragmentProgram(mObjectsIntersections)};
  mMaterial = Ogre::MaterialManager::getSingleton().create(kMaterialName, kGroup);
  Ogre::Pass* pass = mMaterial->getTechnique(0)->getPass(0);
  // Front and back walls both draw, so a line of sight through two walls of a pyramid adds 0.1
  // twice, 0.2 of blue in all.
  pass->setCullingMode(Ogre::CULL_NONE);
  pass->setLightingEnabled(false);
  // A ray that wrote depth could hide the ones behind it, and their light would be missing from
  // the sum.
  pass->setDepthWriteEnabled(false);
  pass->setDepthCheckEnabled(mObjectsIntersections);
  pass->setSceneBlending(Ogre::SBT_ADD);
  // A pair that does not compile is logged by the material manager and leaves the pass without
  // programs, whose constants cannot be set.
  if (!programs->fillGpuProgramsToPass(pass, kPrograms, kEntryPoints, sources)) return;
  Ogre::GpuProgramParametersSharedPtr vp = pass->getVertexProgramParameters();
  vp->setNamedAutoConstant("uWorldViewProj", Ogre::GpuProgramParameters::ACT_WORLDVIEWPROJ_MATRIX);
  // Without intersections the programs declare none of the constants below, and OGRE throws when a
  // named constant is not there.
  if (!mObjectsIntersections) return;

  vp->setNamedAutoConstant("uWorld", Ogre::GpuProgramParameters::ACT_WORLD_MATRIX);
  vp->setNamedConstant("uTexViewProj", _textureViewProjection());
  Ogre::GpuProgramParametersSharedPtr fp = pass->getFragmentProgramParameters();
  _setLightConstants(fp);
  // Clamping gives a ray outside the projector's view the nearest edge texel instead of a repeat
  // of the map's other side.
  pass->createTextureUnitState(kDepthMapName)->setTextureAddressingMode(Ogre::TextureUnitState::TAM_CLAMP);
  if (bindSampler) fp->setNamedConstant("uDepthMap", 0);

  const std::string depthSources[2] = {Shaders::godRaysDepthVertexProgram(), Shaders::godRaysDepthFragmentProgram()};
  mDepthMaterial = Ogre::MaterialManager::getSingleton().create(kDepthMaterialName, kGroup);
  Ogre::Technique* technique = mDepthMaterial->getTechnique(0);
  technique->setSchemeName(kScheme);
  Ogre::Pass* depthPass = technique->getPass(0);
  depthPass->setLightingEnabled(false);
  depthPass->setCullingMode(Ogre::CULL_NONE);
  if (!programs->fillGpuProgramsToPass(depthPass, kDepthPrograms, kEntryPoints, depthSources)) return;
  setDepthVertexConstants(depthPass);
  _setLightConstants(depthPass->getFragmentProgramParameters());
}

void GodRaysManager::addDepthTechnique(Ogre::Technique* technique, const bool& remember) {
  if (!technique) return;
  // The depth material stands for the depth programs, which are made along with it and are
  // referred to by name below.
  if (!Ogre::MaterialManager::getSingleton().resourceExists(kDepthMaterialName, Ogre::RGN_AUTODETECT)) {
    logMessage(
        "GodRaysManager::addDepthTechnique(...) Objects intersection must be enabled and Hydrax::create() already "
        "called, skipping...");
    return;
  }
  // Whatever passes the caller's technique had are dropped; it ends up with a single pass for the
  // depth scheme.
  technique->removeAllPasses();
  technique->createPass();
  technique->setSchemeName(kScheme);
  Ogre::Pass* pass = technique->getPass(0);
  pass->setVertexProgram(kDepthPrograms[0], true);
  pass->setFragmentProgram(kDepthPrograms[1], true);
  setDepthVertexConstants(pass);
  _setLightConstants(pass->getFragmentProgramParameters());
  // The list does not own the technique, which must stay alive while it is listed. One that is not
  // remembered keeps the projector constants of this moment.
  if (remember) mDepthTechniques.push_back(technique);
}

void GodRaysManager::_updateMaterialsParameters() {
  if (!mObjectsIntersections) return;
  Ogre::Pass* pass = mMaterial->getTechnique(0)->getPass(0);
  // After a failed compile the pass has no programs, and asking for their parameters would throw
  // on every frame.
  if (pass->hasVertexProgram()) {
    pass->getVertexProgramParameters()->setNamedConstant("uTexViewProj", _textureViewProjection());
    _setLightConstants(pass->getFragmentProgramParameters());
  }
  Ogre::Pass* depthPass = mDepthMaterial->getTechnique(0)->getPass(0);
  if (depthPass->hasFragmentProgram()) _setLightConstants(depthPass->getFragmentProgramParameters());
  mDepthTechniques.erase(std::remove(mDepthTechniques.begin(), mDepthTechniques.end(), nullptr),
                         mDepthTechniques.end());
  for (Ogre::Technique* technique : mDepthTechniques) {
    // The application may have changed its technique since.
    if (technique->getNumPasses() == 0 || !technique->getPass(0)->hasFragmentProgram()) continue;
    _setLightConstants(technique->getPass(0)->getFragmentProgramParameters());
  }
}

void GodRaysManager::DepthMapListener::preRenderTargetUpdate(const Ogre::RenderTargetEvent&) {
  try {
    // Set before anything is changed, so that a render that breaks off at any later point still
    // counts as needing a restore.
    mActive = true;
    Hydrax* hydrax = mGodRaysManager->mHydrax;
    // The projector looks down through the surface; left visible, the water would be the nearest
    // thing in the map and darken the rays below it.
    setMeshVisible(hydrax, false);
    const Ogre::MaterialPtr depth =
        Ogre::MaterialManager::getSingleton().getByName(kDepthMaterialName, Ogre::RGN_AUTODETECT);
    forEachSubEntity(hydrax, [&](Ogre::SubEntity* subEntity) {
      // Queued even when there is no depth material, so the queue keeps one entry for each
      // sub-entity visited.
      mMaterials.push_back(subEntity->getMaterial());
      if (depth) subEntity->setMaterial(depth);
    });
  } catch (const std::exception& error) {
    // A partly done swap can be undone as well: if it stops after materials A and B were queued,
    // the first two sub-entities get A and B back and the rest were never changed.
    _restore();
    logError(error);
  }
}

void GodRaysManager::DepthMapListener::postRenderTargetUpdate(const Ogre::RenderTargetEvent&) {
  try {
    _restore();
  } catch (const std::exception& error) {
    // Leftovers would head the queue at the next render and hand each sub-entity a material that
    // belongs to another.
    mMaterials.clear();
    mActive = false;
    logError(error);
  }
}

void GodRaysManager::DepthMapListener::_restore() {
  Hydrax* hydrax = mGodRaysManager->mHydrax;
  setMeshVisible(hydrax, true);
  forEachSubEntity(hydrax, [&](Ogre::SubEntity* subEntity) {
    // With the queue used up, the remaining sub-entities keep the material they have.
    if (mMaterials.empty()) return;
    subEntity->setMaterial(mMaterials.front());
    mMaterials.pop_front();
  });
  mMaterials.clear();
  mActive = false;
}

}  // namespace Hydrax
