// The depth scheme of the material manager: the technique each scene material draws with into the
// water's depth target, and the two operations that make a caller's technique a depth technique.
#include <OgreGpuProgramParams.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>

#include <algorithm>
#include <iterator>

#include "DepthShaders.h"
#include "Hydrax.h"
#include "HydraxLog.h"
#include "MaterialManager.h"
#include "MaterialNames.h"
#include "OgreBridge.h"

namespace Hydrax {

using namespace MaterialNames;

namespace {

// Decides which technique a scene material uses when it has none for the active scheme, and builds
// one where needed. OGRE enters at handleSchemeNotFound, which looks up the material's ordinary
// technique and returns it for schemes other than the depth one. For the depth scheme the choice
// is between that technique, the shared depth material's, and an alpha-tested copy built for the
// material and found again by name. The two add functions work from the other side: they empty a
// caller's technique and refill it under the depth scheme's name.
const char* const kDepthTransPrefix = "HydraxDepthTrans_";
// Alpha rejection at and above which a surface counts as cut out rather than blended.
const float kAlphaRejectCutOut = 120;

void animateCaustics(Ogre::TextureUnitState* unit) {
  // The last argument is the length of the whole cycle, not of one frame.
  unit->setAnimatedTextureName(kCausticsTexture, kCausticsFrames, kCausticsSeconds);
  unit->setTextureAddressingMode(Ogre::TextureUnitState::TAM_WRAP);
}

// The material's own technique, as the viewers draw it: the engine's shader-generator scheme
// holds the techniques with programs; OGRE's default scheme answers where it holds none.
Ogre::Technique* ownTechnique(Ogre::Material* material, const std::string& activeScheme) {
  Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
  // getBestTechnique works on the active scheme, so the scheme is switched for that one call and
  // put back right after it.
  materials.setActiveScheme(OgreBridge::ShaderGeneratorScheme());
  Ogre::Technique* best = material->getBestTechnique(0, nullptr);
  materials.setActiveScheme(activeScheme);
  return best;
}

}  // namespace

Ogre::Technique* MaterialManager::handleSchemeNotFound(unsigned short, const Ogre::String& schemeName,
                                                       Ogre::Material* material, unsigned short,
                                                       const Ogre::Renderable*) {
  // OGRE hands over its active scheme name itself, which the lookup below overwrites.
  const std::string scheme = schemeName;
  // Declared outside the try block so that a failure while choosing the depth technique still
  // returns the material's own.
  Ogre::Technique* best = nullptr;
  try {
    best = ownTechnique(material, scheme);
    if (scheme != kDepthScheme) return best;
    return _depthSchemeTechnique(material, best);
  } catch (const std::exception& e) {
    logError(e);
    // The exception may have struck between the two switches in ownTechnique, which would leave
    // the wrong scheme active for the rest of the frame.
    Ogre::MaterialManager::getSingleton().setActiveScheme(scheme);
    return best;
  }
}

Ogre::Technique* MaterialManager::_depthSchemeTechnique(Ogre::Material* material, Ogre::Technique* best) {
  const Ogre::MaterialPtr& depth = mMaterials[MAT_DEPTH];
  // Without a depth material the ordinary technique takes its place.
  Ogre::Technique* depthTechnique = depth ? depth->getBestTechnique(0, nullptr) : best;
  Ogre::Pass* pass = best && best->getNumPasses() > 0 ? best->getPass(0) : nullptr;
  // A blended surface draws into the depth target as it is; the sky's materials count as opaque.
  if (pass && material->getName().find("SkyX_") == std::string::npos && !pass->getDepthWriteEnabled() &&
      static_cast<float>(pass->getAlphaRejectValue()) < kAlphaRejectCutOut) {
    // For example, a pass with depth writing off and a reject value of 0 leaves here, while one
    // with a reject value of 128 goes on to the cut-out case.
    return best;
  }
  const Ogre::MaterialPtr& trans = mMaterials[MAT_DEPTH_TRANS];
  if (!trans) return depthTechnique;
  // The name carries the material's name, so a copy built for an earlier draw is reused instead of
  // being built again.
  if (Ogre::Technique* made = trans->getTechnique(kDepthTransPrefix + material->getName())) return made;
  if (pass && static_cast<float>(pass->getAlphaRejectValue()) > kAlphaRejectCutOut &&
      pass->getNumTextureUnitStates() > 0) {
    // Null means that no 2D texture with alpha was found, and the plain depth technique serves
    // instead.
    if (Ogre::Technique* made = _alphaTestedDepthTechnique(material, best)) return made;
  }
  return depthTechnique;
}

Ogre::Technique* MaterialManager::_alphaTestedDepthTechnique(Ogre::Material* material, Ogre::Technique* best) {
  Ogre::Pass* scenePass = best->getPass(0);
  Ogre::TexturePtr alpha;
  // The first match wins: with an opaque texture in unit 0 and one with alpha in unit 1, unit 1
  // supplies the cut-out. Names the texture manager doesn't know are skipped.
  for (unsigned short i = 0; i < scenePass->getNumTextureUnitStates() && !alpha; i++) {
    Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().getByName(
        scenePass->getTextureUnitState(i)->getTextureName(), Ogre::RGN_AUTODETECT);
    if (texture && texture->hasAlpha() && texture->getTextureType() == Ogre::TEX_TYPE_2D) alpha = texture;
  }
  if (!alpha) return nullptr;
  const Ogre::MaterialPtr& trans = mMaterials[MAT_DEPTH_TRANS];
  if (trans->getNumTechniques() == 0) return best;
  // Technique 0 is the model for the copies, so it has to stay first in the material.
  Ogre::Pass* model = trans->getTechnique(0)->getPass(0);

  const std::string name = kDepthTransPrefix + material->getName();
  Ogre::Technique* technique = trans->createTechnique();
  technique->setName(name);
  // A scheme name of its own keeps the copy from competing with the model; it is reached by its
  // name.
  technique->setSchemeName(name);
  Ogre::Pass* pass = technique->createPass();
  pass->setLightingEnabled(false);
  // The copy shares the model's constants, so the water's setters reach it through the model.
  pass->setVertexProgram(model->getVertexProgramName(), true);
  // Has to follow setVertexProgram, which with true as its second argument gives the pass fresh
  // parameters. The fragment program below needs the same order.
  pass->setVertexProgramParameters(model->getVertexProgramParameters());
  pass->setFragmentProgram(model->getFragmentProgramName(), true);
  pass->setFragmentProgramParameters(model->getFragmentProgramParameters());
  // Culling and alpha rejection come from the scene pass so that the outline in the depth target
  // matches the one the viewer sees.
  pass->setColourWriteEnabled(scenePass->getColourWriteEnabled());
  pass->setCullingMode(scenePass->getCullingMode());
  pass->setManualCullingMode(scenePass->getManualCullingMode());
  pass->setAmbient(scenePass->getAmbient());
  pass->setAlphaRejectSettings(scenePass->getAlphaRejectFunction(), scenePass->getAlphaRejectValue());
  pass->setDepthWriteEnabled(scenePass->getDepthWriteEnabled());
  pass->setDepthCheckEnabled(scenePass->getDepthCheckEnabled());
  // The alpha texture takes unit 0 and the caustics unit 1, as in addDepthTextureTechnique.
  pass->createTextureUnitState(alpha->getName());
  if (_isComponent(mComponents, HYDRAX_COMPONENT_CAUSTICS)) animateCaustics(pass->createTextureUnitState());
  // The material is loaded already: the new technique is compiled and loaded on its own.
  trans->compile();
  technique->_load();
  mDepthTransTechniques.push_back(technique);
  return technique;
}

void MaterialManager::addDepthTechnique(Ogre::Technique* technique, const bool& autoUpdate) {
  if (!technique) return;
  // The pass below refers to the depth programs by name, so the depth materials are created now if
  // they don't exist yet.
  if (!Ogre::MaterialManager::getSingleton().resourceExists(kMaterials[MAT_DEPTH], Ogre::RGN_AUTODETECT)) {
    _createDepthMaterialUnified(mComponents, mNormalMode);
    _createDepthMaterialTransUnified(mComponents, mNormalMode);
  }
  // The caller's technique object is kept, but the passes it held are lost.
  technique->removeAllPasses();
  Ogre::Pass* pass = technique->createPass();
  technique->setName("_Hydrax_Depth_Technique");
  technique->setSchemeName(kDepthScheme);
  pass->setVertexProgram(kPrograms[MAT_DEPTH][0], true);
  pass->setFragmentProgram(kPrograms[MAT_DEPTH][1], true);
  _setDepthConstants(pass);
  if (_isComponent(mComponents, HYDRAX_COMPONENT_CAUSTICS)) {
    if (_bindsSamplers()) pass->getFragmentProgramParameters()->setNamedConstant("uCaustics", 0);
    Ogre::TextureUnitState* unit = pass->createTextureUnitState();
    unit->setName("Caustics");
    animateCaustics(unit);
  }
  // With autoUpdate false the technique isn't listed, so the manager keeps no record of it here.
  if (autoUpdate) mDepthTechniques.push_back(technique);
}

void MaterialManager::addDepthTextureTechnique(Ogre::Technique* technique, const Ogre::String& textureName,
                                               const Ogre::String& alphaChannel, const bool& autoUpdate) {
  if (!technique) return;
  // The channel becomes part of the program names. It is checked before the passes are removed, so
  // an unknown one leaves the technique as it was.
  if (std::find(std::begin(kAlphaChannels), std::end(kAlphaChannels), alphaChannel) == std::end(kAlphaChannels)) {
    logMessage("Error in MaterialManager::addDepthTextureTechnique, unknown alpha channel \"" + alphaChannel + "\"");
    return;
  }
  // Programs are made per channel: a second texture that uses the same channel shares those made
  // for the first.
  if (!OgreBridge::GpuProgramExists(kDepthTextureVP + alphaChannel, Ogre::RGN_AUTODETECT)) {
    _createDepthTextureGPUProgramsUnified(mComponents, mNormalMode, alphaChannel);
  }
  technique->removeAllPasses();
  Ogre::Pass* pass = technique->createPass();
  technique->setName("_Hydrax_DepthTexture_Technique");
  technique->setSchemeName(kDepthScheme);
  // The pass's name records the channel.
  pass->setName(alphaChannel);
  pass->setVertexProgram(kDepthTextureVP + alphaChannel, true);
  pass->setFragmentProgram(kDepthTextureFP + alphaChannel, true);
  // Blends over the depth colour already in the target. Nearer surfaces still hide the pass, but
  // it writes no depth of its own that could hide what is drawn later.
  pass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
  pass->setDepthCheckEnabled(true);
  pass->setDepthWriteEnabled(false);

  Ogre::GpuProgramParametersSharedPtr vp = pass->getVertexProgramParameters();
  vp->setNamedAutoConstant("uWorldViewProj", Ogre::GpuProgramParameters::ACT_WORLDVIEWPROJ_MATRIX);
  vp->setNamedAutoConstant("uWorld", Ogre::GpuProgramParameters::ACT_WORLD_MATRIX);
  // The height is copied as it stands now; unlike the two matrices above, OGRE doesn't refresh it.
  vp->setNamedConstant("uPlaneYPos", mHydrax->getPosition().y);
  Ogre::GpuProgramParametersSharedPtr fp = pass->getFragmentProgramParameters();
  fp->setNamedConstant("uDepthLimit", _reciprocalLimit(mHydrax->getDepthLimit()));
  if (_bindsSamplers()) fp->setNamedConstant("uAlpha", 0);
  Ogre::TextureUnitState* alpha = pass->createTextureUnitState(textureName);
  alpha->setName("_DetphTexture_Hydrax");
  alpha->setTextureAddressingMode(Ogre::TextureUnitState::TAM_CLAMP);
  if (_isComponent(mComponents, HYDRAX_COMPONENT_CAUSTICS)) {
    fp->setNamedConstant("uCausticsScale", mHydrax->getCausticsScale());
    fp->setNamedConstant("uCausticsEnd", mHydrax->getCausticsEnd());
    // The caustics are sampler 1 here but 0 in addDepthTechnique, because the alpha texture comes
    // first.
    if (_bindsSamplers()) fp->setNamedConstant("uCaustics", 1);
    Ogre::TextureUnitState* unit = pass->createTextureUnitState();
    unit->setName("Caustics");
    animateCaustics(unit);
  }
  if (autoUpdate) mDepthTechniques.push_back(technique);
}

bool MaterialManager::_createDepthTextureGPUProgramsUnified(const HydraxComponent& components, const NormalMode&,
                                                            const Ogre::String& alphaChannel) {
  // The fragment program isn't attempted if this one fails. The channel is part of both names but
  // shapes only the fragment source.
  if (!createGpuProgram(kDepthTextureVP + alphaChannel, GPUP_VERTEX, "main",
                        Shaders::depthTextureVertexProgram(components))) {
    return false;
  }
  return createGpuProgram(kDepthTextureFP + alphaChannel, GPUP_FRAGMENT, "main",
                          Shaders::depthTextureFragmentProgram(components, alphaChannel));
}

}  // namespace Hydrax
