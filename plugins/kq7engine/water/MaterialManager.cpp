// The water's materials: program creation in the render system's language, the water surface and
// depth materials' set-up and reload, the depth scheme's techniques for the scene's materials,
// the simple colour material, constants sent to built programs and the removal of all of it.
#include "MaterialManager.h"

#include <OgreGpuProgram.h>
#include <OgreGpuProgramParams.h>
#include <OgreRenderSystem.h>
#include <OgreRenderSystemCapabilities.h>
#include <OgreRoot.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>

#include "Hydrax.h"
#include "HydraxLog.h"
#include "OgreBridge.h"
#include "DepthShaders.h"
#include "UnderwaterShaders.h"
#include "WaterShaders.h"

namespace Hydrax {

namespace {

const char* const kGroup = "Hydrax";
const char* const kDepthScheme = "HydraxDepth";
const char* const kMaterialNames[7] = {"_Hydrax_Water_Material",       "_Hydrax_Depth_Material",
                                       "_Hydrax_Depth_Trans_Material", "_Hydrax_Underwater_Material",
                                       "_Hydrax_Underwater_Compositor_Material", "_Hydrax_Simple_Red_Material",
                                       "_Hydrax_Simple_Black_Material"};
// The programs of the water, depth, transparent depth and underwater materials, vertex first.
const char* const kProgramNames[4][2] = {{"_Hydrax_Water_VP", "_Hydrax_Water_FP"},
                                         {"_Hydrax_Depth_VP", "_Hydrax_Depth_FP"},
                                         {"_Hydrax_Depth_Trans_VP", "_Hydrax_Depth_Trans_FP"},
                                         {"_Hydrax_Underwater_Shader_VP", "_Hydrax_Underwater_Shader_FP"}};
const char* const kDepthTransPrefix = "HydraxDepthTrans_";
// Alpha rejection at and above which a surface counts as cut out rather than blended.
const float kAlphaRejectCutOut = 120;
const char* const kAlphaChannels[8] = {"x", "y", "z", "w", "r", "g", "b", "a"};

struct Language {
  const char* renderSystem;
  const char* language;
  bool targets;
};
const Language kLanguages[] = {
    {"OpenGL ES 2.x Rendering Subsystem", "glsles", false}, {"Metal Rendering Subsystem", "glsles", false},
    {"Vulkan Rendering Subsystem", "glslang", false},       {"Direct3D9 Rendering Subsystem", "hlsl", true},
    {"Direct3D11 Rendering Subsystem", "hlsl", true},
};

const Language& languageOf(const std::string& renderSystem) {
  static const Language desktop = {"", "glsl", false};
  for (const Language& row : kLanguages) {
    if (renderSystem == row.renderSystem) return row;
  }
  return desktop;
}

void removeMaterialIfPresent(const std::string& name) {
  Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
  if (materials.resourceExists(name, Ogre::RGN_AUTODETECT)) materials.remove(name, Ogre::RGN_AUTODETECT);
}

void unloadProgram(const std::string& name) {
  if (!OgreBridge::GpuProgramExists(name, Ogre::RGN_AUTODETECT)) return;
  Ogre::GpuProgramManager::getSingleton().getResourceByName(name, Ogre::RGN_AUTODETECT)->unload();
}

}  // namespace

MaterialManager::MaterialManager(Hydrax* hydrax)
    : mCreated(false), mCompositorsEnable{false}, mComponents(HYDRAX_COMPONENTS_NONE), mNormalMode(NM_TEXTURE),
      mHydrax(hydrax), mListening(false) {}

MaterialManager::~MaterialManager() { removeMaterials(); }

bool MaterialManager::_isComponent(const HydraxComponent& list, const HydraxComponent& wanted) {
  if (wanted == HYDRAX_COMPONENTS_NONE) return list == HYDRAX_COMPONENTS_NONE;
  return (list & wanted) != 0;
}

std::string MaterialManager::_renderSystemName() const {
  if (!mRenderSystemName.empty()) return mRenderSystemName;
  return Ogre::Root::getSingleton().getRenderSystem()->getName();
}

std::string MaterialManager::_programLanguage() const { return languageOf(_renderSystemName()).language; }

bool MaterialManager::_bindsSamplers() const {
  const std::string name = _renderSystemName();
  return name != "Direct3D9 Rendering Subsystem" && name != "Direct3D11 Rendering Subsystem" &&
         name != "Vulkan Rendering Subsystem";
}

bool MaterialManager::_fixedFunction() const {
  return Ogre::Root::getSingleton().getRenderSystem()->getCapabilities()->hasCapability(Ogre::RSC_FIXED_FUNCTION);
}

bool MaterialManager::createGpuProgram(const std::string& name, const GpuProgram& type, const std::string&,
                                       const std::string& source) {
  const Language& language = languageOf(_renderSystemName());
  if (OgreBridge::GpuProgramExists(name, kGroup)) {
    logMessage("Error in bool MaterialManager::createGpuProgram(): " + name + " exists.");
    return false;
  }
  Ogre::GpuProgram* program = OgreBridge::CreateGpuProgram(name, kGroup, language.language, type == GPUP_VERTEX);
  program->setSource(source);
  if (language.targets) program->setParameter("target", type == GPUP_VERTEX ? "vs_3_0 vs_2_a" : "ps_3_0 ps_2_a");
  program->load();
  // OGRE keeps a program that failed to compile, marked; a pass would draw nothing with it.
  if (program->hasCompileError()) {
    logMessage("Error in bool MaterialManager::createGpuProgram(): " + name + " does not compile.");
    OgreBridge::RemoveGpuProgram(name);
    return false;
  }
  return true;
}

bool MaterialManager::fillGpuProgramsToPass(Ogre::Pass* pass, const std::string names[2],
                                            const std::string entryPoints[2], const std::string sources[2]) {
  if (!createGpuProgram(names[0], GPUP_VERTEX, entryPoints[0], sources[0])) return false;
  if (!createGpuProgram(names[1], GPUP_FRAGMENT, entryPoints[1], sources[1])) {
    OgreBridge::RemoveGpuProgram(names[0]);
    return false;
  }
  pass->setVertexProgram(names[0], true);
  pass->setFragmentProgram(names[1], true);
  return true;
}

bool MaterialManager::createMaterials(const HydraxComponent& components, const NormalMode& normalMode) {
  removeMaterials();
  logMessage("Creating water material...");
  if (!_createWaterMaterialUnified(components, normalMode)) return false;
  logMessage("Water material created.");
  if (_isComponent(components, HYDRAX_COMPONENT_DEPTH)) {
    logMessage("Creating depth material...");
    if (!_createDepthMaterialUnified(components, normalMode)) return false;
    if (!_createDepthMaterialTransUnified(components, normalMode)) return false;
    logMessage("Depth material created.");
  }
  // The underwater compositor is not built yet: the component fails after the underwater
  // material, as a material that cannot be built does.
  if (_isComponent(components, HYDRAX_COMPONENT_UNDERWATER)) {
    logMessage("Creating underwater material...");
    _createUnderwaterMaterialUnified(components, normalMode);
    return false;
  }
  mComponents = components;
  mNormalMode = normalMode;
  mCreated = true;
  Ogre::MaterialManager::getSingleton().addListener(this, kDepthScheme);
  mListening = true;
  return true;
}

bool MaterialManager::_createWaterMaterialUnified(const HydraxComponent& components, const NormalMode& mode) {
  const std::string names[2] = {kProgramNames[MAT_WATER][0], kProgramNames[MAT_WATER][1]};
  const std::string entryPoints[2] = {"main", "main"};
  const std::string sources[2] = {Shaders::waterVertexProgram(components, mode),
                                  Shaders::waterFragmentProgram(components, mode)};
  Ogre::MaterialPtr& material = mMaterials[MAT_WATER];
  material = Ogre::MaterialManager::getSingleton().create(kMaterialNames[MAT_WATER], kGroup);
  material->setReceiveShadows(false);
  Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
  pass->setDepthWriteEnabled(true);
  pass->setCullingMode(Ogre::CULL_NONE);
  if (!fillGpuProgramsToPass(pass, names, entryPoints, sources)) return false;

  const bool foam = _isComponent(components, HYDRAX_COMPONENT_FOAM);
  const int depthUnit = Shaders::depthMapUnit(components, mode);
  const int foamUnit = Shaders::foamMapUnit(components, mode);
  if (_bindsSamplers()) {
    Ogre::GpuProgramParametersSharedPtr fp = pass->getFragmentProgramParameters();
    fp->setNamedConstant("uReflectionMap", 0);
    fp->setNamedConstant("uRefractionMap", 1);
    fp->setNamedConstant("uFresnelMap", 2);
    if (mode != NM_VERTEX) fp->setNamedConstant("uNormalMap", 3);
    if (depthUnit >= 0) fp->setNamedConstant("uDepthMap", depthUnit);
    if (foamUnit >= 0) fp->setNamedConstant("uFoamMap", foamUnit);
  }
  mComponents = components;
  mNormalMode = mode;
  _setWaterConstants(pass);

  pass->createTextureUnitState("HydraxReflectionMap")->setTextureAddressingMode(Ogre::TextureUnitState::TAM_CLAMP);
  pass->createTextureUnitState("HydraxRefractionMap")->setTextureAddressingMode(Ogre::TextureUnitState::TAM_CLAMP);
  pass->createTextureUnitState("Fresnel.bmp")->setTextureAddressingMode(Ogre::TextureUnitState::TAM_CLAMP);
  if (mode != NM_VERTEX) {
    pass->createTextureUnitState("HydraxNormalMap")->setTextureAddressingMode(Ogre::TextureUnitState::TAM_WRAP);
  }
  if (depthUnit >= 0) {
    pass->createTextureUnitState("HydraxDepthMap")->setTextureAddressingMode(Ogre::TextureUnitState::TAM_CLAMP);
  }
  if (foam) pass->createTextureUnitState("Foam.png")->setTextureAddressingMode(Ogre::TextureUnitState::TAM_WRAP);
  material->load();
  return true;
}

void MaterialManager::_setWaterConstants(Ogre::Pass* pass) {
  const HydraxComponent& c = mComponents;
  Ogre::GpuProgramParametersSharedPtr vp = pass->getVertexProgramParameters();
  vp->setNamedAutoConstant("uWorldViewProj", Ogre::GpuProgramParameters::ACT_WORLDVIEWPROJ_MATRIX);
  if (_isComponent(c, HYDRAX_COMPONENT_FOAM)) {
    vp->setNamedAutoConstant("uWorld", Ogre::GpuProgramParameters::ACT_WORLD_MATRIX);
  }
  // The compiler may drop the flip when the program does not need it.
  if (vp->_findNamedConstantDefinition("uFlip")) {
    vp->setNamedAutoConstant("uFlip", Ogre::GpuProgramParameters::ACT_RENDER_TARGET_FLIPPING);
  }
  Ogre::GpuProgramParametersSharedPtr fp = pass->getFragmentProgramParameters();
  fp->setNamedAutoConstant("uEyePosition", Ogre::GpuProgramParameters::ACT_CAMERA_POSITION_OBJECT_SPACE);
  fp->setNamedConstant("uFullReflectionDistance", mHydrax->getFullReflectionDistance());
  fp->setNamedConstant("uGlobalTransparency", mHydrax->getGlobalTransparency());
  fp->setNamedConstant("uNormalDistortion", mHydrax->getNormalDistortion());
  if (_isComponent(c, HYDRAX_COMPONENT_DEPTH)) fp->setNamedConstant("uWaterColor", mHydrax->getWaterColor());
  if (_isComponent(c, HYDRAX_COMPONENT_SMOOTH)) fp->setNamedConstant("uSmoothPower", mHydrax->getSmoothPower());
  if (_isComponent(c, HYDRAX_COMPONENT_SUN)) {
    fp->setNamedConstant("uSunPosition", mHydrax->getMesh()->getObjectSpacePosition(mHydrax->getSunPosition()));
    fp->setNamedConstant("uSunStrength", mHydrax->getSunStrength());
    fp->setNamedConstant("uSunArea", mHydrax->getSunArea());
    fp->setNamedConstant("uSunColor", mHydrax->getSunColor());
  }
  if (_isComponent(c, HYDRAX_COMPONENT_FOAM)) {
    fp->setNamedConstant("uFoamRange", mHydrax->getMesh()->getOptions().Strength);
    fp->setNamedConstant("uFoamMaxDistance", mHydrax->getFoamMaxDistance());
    fp->setNamedConstant("uFoamScale", mHydrax->getFoamScale());
    fp->setNamedConstant("uFoamStart", mHydrax->getFoamStart());
    fp->setNamedConstant("uFoamTransparency", mHydrax->getFoamTransparency());
  }
  if (_isComponent(c, HYDRAX_COMPONENT_CAUSTICS)) fp->setNamedConstant("uCausticsPower", mHydrax->getCausticsPower());
}

bool MaterialManager::_createDepthMaterialUnified(const HydraxComponent& components, const NormalMode&) {
  return _createDepthMaterial(MAT_DEPTH, components, false);
}

bool MaterialManager::_createDepthMaterialTransUnified(const HydraxComponent& components, const NormalMode&) {
  return _createDepthMaterial(MAT_DEPTH_TRANS, components, true);
}

bool MaterialManager::_createDepthMaterial(const MaterialType& type, const HydraxComponent& components,
                                           bool alphaTested) {
  const std::string names[2] = {kProgramNames[type][0], kProgramNames[type][1]};
  const std::string entryPoints[2] = {"main", "main"};
  const std::string sources[2] = {Shaders::depthVertexProgram(components, alphaTested),
                                  Shaders::depthFragmentProgram(components, alphaTested)};
  Ogre::MaterialPtr& material = mMaterials[type];
  material = Ogre::MaterialManager::getSingleton().create(kMaterialNames[type], kGroup);
  material->setReceiveShadows(false);
  Ogre::Technique* technique = material->getTechnique(0);
  technique->setSchemeName(kDepthScheme);
  Ogre::Pass* pass = technique->getPass(0);
  if (!fillGpuProgramsToPass(pass, names, entryPoints, sources)) return false;

  const bool caustics = _isComponent(components, HYDRAX_COMPONENT_CAUSTICS);
  if (_bindsSamplers()) {
    Ogre::GpuProgramParametersSharedPtr fp = pass->getFragmentProgramParameters();
    if (alphaTested) fp->setNamedConstant("uAlpha", 0);
    if (caustics) fp->setNamedConstant("uCaustics", alphaTested ? 1 : 0);
  }
  mComponents = components;
  _setDepthConstants(pass);
  // The alpha texture is set per scene material, on the technique made for it.
  if (alphaTested) pass->createTextureUnitState();
  if (caustics) {
    Ogre::TextureUnitState* unit = pass->createTextureUnitState();
    unit->setAnimatedTextureName("Caustics.bmp", 32, 1.5);
    unit->setTextureAddressingMode(Ogre::TextureUnitState::TAM_WRAP);
  }
  material->load();
  return true;
}

bool MaterialManager::_createUnderwaterMaterialUnified(const HydraxComponent& components, const NormalMode& mode) {
  const std::string names[2] = {kProgramNames[MAT_UNDERWATER][0], kProgramNames[MAT_UNDERWATER][1]};
  const std::string entryPoints[2] = {"main", "main"};
  const std::string sources[2] = {Shaders::underwaterVertexProgram(components, mode),
                                  Shaders::underwaterFragmentProgram(components, mode)};
  Ogre::MaterialPtr& material = mMaterials[MAT_UNDERWATER];
  material = Ogre::MaterialManager::getSingleton().create(kMaterialNames[MAT_UNDERWATER], kGroup);
  material->setReceiveShadows(false);
  Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
  pass->setDepthWriteEnabled(true);
  pass->setCullingMode(Ogre::CULL_NONE);
  if (!fillGpuProgramsToPass(pass, names, entryPoints, sources)) return false;

  const int reflectionUnit = Shaders::underwaterReflectionUnit(components, mode);
  const int depthReflectionUnit = Shaders::underwaterDepthReflectionUnit(components, mode);
  if (_bindsSamplers()) {
    Ogre::GpuProgramParametersSharedPtr fp = pass->getFragmentProgramParameters();
    fp->setNamedConstant("uRefractionMap", 0);
    fp->setNamedConstant("uFresnelMap", 1);
    if (mode != NM_VERTEX) fp->setNamedConstant("uNormalMap", 2);
    if (reflectionUnit >= 0) fp->setNamedConstant("uReflectionMap", reflectionUnit);
    if (depthReflectionUnit >= 0) fp->setNamedConstant("uDepthReflectionMap", depthReflectionUnit);
  }
  mComponents = components;
  mNormalMode = mode;
  _setUnderwaterConstants(pass);

  pass->createTextureUnitState("HydraxRefractionMap")->setTextureAddressingMode(Ogre::TextureUnitState::TAM_CLAMP);
  pass->createTextureUnitState("Fresnel.bmp")->setTextureAddressingMode(Ogre::TextureUnitState::TAM_CLAMP);
  if (mode != NM_VERTEX) {
    pass->createTextureUnitState("HydraxNormalMap")->setTextureAddressingMode(Ogre::TextureUnitState::TAM_WRAP);
  }
  if (reflectionUnit >= 0) {
    pass->createTextureUnitState("HydraxReflectionMap")->setTextureAddressingMode(Ogre::TextureUnitState::TAM_CLAMP);
  }
  // The depth reflection map is named by reload, once its target exists.
  if (depthReflectionUnit >= 0) {
    pass->createTextureUnitState()->setTextureAddressingMode(Ogre::TextureUnitState::TAM_CLAMP);
  }
  material->load();
  return true;
}

void MaterialManager::_setUnderwaterConstants(Ogre::Pass* pass) {
  const HydraxComponent& c = mComponents;
  Ogre::GpuProgramParametersSharedPtr vp = pass->getVertexProgramParameters();
  vp->setNamedAutoConstant("uWorldViewProj", Ogre::GpuProgramParameters::ACT_WORLDVIEWPROJ_MATRIX);
  vp->setNamedAutoConstant("uWorldView", Ogre::GpuProgramParameters::ACT_WORLDVIEW_MATRIX);
  vp->setNamedAutoConstant("uCameraPos", Ogre::GpuProgramParameters::ACT_CAMERA_POSITION_OBJECT_SPACE);
  vp->setNamedAutoConstant("uWorld", Ogre::GpuProgramParameters::ACT_WORLD_MATRIX);
  // The compiler may drop the flip when the program does not need it.
  if (vp->_findNamedConstantDefinition("uFlip")) {
    vp->setNamedAutoConstant("uFlip", Ogre::GpuProgramParameters::ACT_RENDER_TARGET_FLIPPING);
  }
  Ogre::GpuProgramParametersSharedPtr fp = pass->getFragmentProgramParameters();
  fp->setNamedAutoConstant("uEyePosition", Ogre::GpuProgramParameters::ACT_CAMERA_POSITION_OBJECT_SPACE);
  fp->setNamedConstant("uFullReflectionDistance", mHydrax->getFullReflectionDistance());
  fp->setNamedConstant("uGlobalTransparency", mHydrax->getGlobalTransparency());
  fp->setNamedConstant("uNormalDistortion", mHydrax->getNormalDistortion());
  fp->setNamedConstant("uDistLimit", 1 / mHydrax->getDistLimit());
  fp->setNamedConstant("uWaterColor", mHydrax->getWaterColor());
  if (_isComponent(c, HYDRAX_COMPONENT_SUN)) {
    fp->setNamedConstant("uSunPosition", mHydrax->getMesh()->getObjectSpacePosition(mHydrax->getSunPosition()));
    fp->setNamedConstant("uSunStrength", mHydrax->getSunStrength());
    fp->setNamedConstant("uSunArea", mHydrax->getSunArea());
    fp->setNamedConstant("uSunColor", mHydrax->getSunColor());
    fp->setNamedConstant("uDepthLimit", 1 / mHydrax->getDepthLimit());
  }
  if (_isComponent(c, HYDRAX_COMPONENT_DEPTH) && _isComponent(c, HYDRAX_COMPONENT_CAUSTICS) &&
      _isComponent(c, HYDRAX_COMPONENT_UNDERWATER_REFLECTIONS)) {
    fp->setNamedConstant("uCausticsPower", mHydrax->getCausticsPower());
  }
}

void MaterialManager::_setDepthConstants(Ogre::Pass* pass) {
  Ogre::GpuProgramParametersSharedPtr vp = pass->getVertexProgramParameters();
  vp->setNamedAutoConstant("uWorldViewProj", Ogre::GpuProgramParameters::ACT_WORLDVIEWPROJ_MATRIX);
  vp->setNamedAutoConstant("uCameraPos", Ogre::GpuProgramParameters::ACT_CAMERA_POSITION);
  vp->setNamedAutoConstant("uWorld", Ogre::GpuProgramParameters::ACT_WORLD_MATRIX);
  vp->setNamedConstant("uPlaneYPos", mHydrax->getPosition().y);
  vp->setNamedConstant("uPlanesError", mHydrax->getPlanesError());
  Ogre::GpuProgramParametersSharedPtr fp = pass->getFragmentProgramParameters();
  fp->setNamedConstant("uDepthLimit", 1 / mHydrax->getDepthLimit());
  fp->setNamedConstant("uDistLimit", 1 / mHydrax->getDistLimit());
  if (_isComponent(mComponents, HYDRAX_COMPONENT_CAUSTICS)) {
    fp->setNamedConstant("uCausticsScale", mHydrax->getCausticsScale());
    fp->setNamedConstant("uCausticsEnd", 1 - mHydrax->getCausticsEnd());
  }
}

bool MaterialManager::_createSimpleColorMaterial(const Ogre::ColourValue& colour, const MaterialType& type,
                                                 const std::string& name, const bool& depthCheck,
                                                 const bool& depthWrite) {
  Ogre::MaterialPtr& material = mMaterials[type];
  material = Ogre::MaterialManager::getSingleton().create(name, kGroup);
  Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
  pass->setCullingMode(Ogre::CULL_NONE);
  pass->setDepthCheckEnabled(depthCheck);
  pass->setDepthWriteEnabled(depthWrite);
  pass->setLightingEnabled(false);
  pass->createTextureUnitState()->setColourOperationEx(Ogre::LBX_MODULATE, Ogre::LBS_MANUAL, Ogre::LBS_CURRENT,
                                                       colour, Ogre::ColourValue::White);
  material->setReceiveShadows(false);
  material->load();
  return true;
}

void MaterialManager::removeMaterials() {
  if (mListening) Ogre::MaterialManager::getSingleton().removeListener(this, kDepthScheme);
  mListening = false;
  for (int type = MAT_WATER; type <= MAT_UNDERWATER; type++) {
    if (Ogre::MaterialManager::getSingleton().resourceExists(kMaterialNames[type], Ogre::RGN_AUTODETECT)) {
      removeMaterialIfPresent(kMaterialNames[type]);
      unloadProgram(kProgramNames[type][0]);
      unloadProgram(kProgramNames[type][1]);
      OgreBridge::RemoveGpuProgram(kProgramNames[type][0]);
      OgreBridge::RemoveGpuProgram(kProgramNames[type][1]);
    }
    mMaterials[type].reset();
  }
  for (int type : {MAT_SIMPLE_RED, MAT_SIMPLE_BLACK}) {
    removeMaterialIfPresent(kMaterialNames[type]);
    mMaterials[type].reset();
  }
  for (const char* channel : kAlphaChannels) {
    const std::string vertex = std::string("_Hydrax_DepthTexture_VP") + channel;
    const std::string fragment = std::string("_Hydrax_DepthTexture_FP") + channel;
    if (!OgreBridge::GpuProgramExists(vertex, Ogre::RGN_AUTODETECT)) continue;
    unloadProgram(vertex);
    unloadProgram(fragment);
    OgreBridge::RemoveGpuProgram(vertex);
    OgreBridge::RemoveGpuProgram(fragment);
  }
  mDepthTechniques.clear();
  mDepthTransTechniques.clear();
  mMaterials[MAT_UNDERWATER_COMPOSITOR].reset();
  mCreated = false;
}

void MaterialManager::reload(const MaterialType& type) {
  Ogre::MaterialPtr& material = mMaterials[type];
  if (!material) return;
  material->reload();
  Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
  if (type == MAT_DEPTH || type == MAT_DEPTH_TRANS) _setDepthConstants(pass);
  if (type == MAT_UNDERWATER) {
    pass->getTextureUnitState(0)->setTextureName("HydraxRefractionMap");
    if (mNormalMode != NM_VERTEX) pass->getTextureUnitState(2)->setTextureName("HydraxNormalMap");
    const int reflectionUnit = Shaders::underwaterReflectionUnit(mComponents, mNormalMode);
    const int depthReflectionUnit = Shaders::underwaterDepthReflectionUnit(mComponents, mNormalMode);
    if (reflectionUnit >= 0) pass->getTextureUnitState(reflectionUnit)->setTextureName("HydraxReflectionMap");
    if (depthReflectionUnit >= 0) {
      pass->getTextureUnitState(depthReflectionUnit)->setTextureName("HydraxDepthReflectionMap");
    }
    _setUnderwaterConstants(pass);
  }
  if (type != MAT_WATER) return;
  pass->getTextureUnitState(0)->setTextureName("HydraxReflectionMap");
  pass->getTextureUnitState(1)->setTextureName("HydraxRefractionMap");
  if (mNormalMode != NM_VERTEX) pass->getTextureUnitState(3)->setTextureName("HydraxNormalMap");
  const int depthUnit = Shaders::depthMapUnit(mComponents, mNormalMode);
  if (depthUnit >= 0) pass->getTextureUnitState(depthUnit)->setTextureName("HydraxDepthMap");
  _setWaterConstants(pass);
}

Ogre::Technique* MaterialManager::handleSchemeNotFound(unsigned short, const Ogre::String& schemeName,
                                                       Ogre::Material* material, unsigned short,
                                                       const Ogre::Renderable*) {
  // OGRE hands over its active scheme name itself, which the switch below overwrites.
  const std::string scheme = schemeName;
  Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
  materials.setActiveScheme(Ogre::MaterialManager::DEFAULT_SCHEME_NAME);
  Ogre::Technique* best = material->getBestTechnique(0, nullptr);
  materials.setActiveScheme(scheme);
  if (scheme != kDepthScheme) return best;

  const Ogre::MaterialPtr& depth = mMaterials[MAT_DEPTH];
  Ogre::Technique* depthTechnique = depth ? depth->getBestTechnique(0, nullptr) : best;
  Ogre::Pass* pass = best && best->getNumPasses() > 0 ? best->getPass(0) : nullptr;
  // A blended surface draws into the depth target as it is; the sky's materials count as opaque.
  // A technique without programs cannot draw on a render system without a fixed pipeline: the
  // engine's shader generator, asked next, makes one for this scheme.
  if (pass && material->getName().find("SkyX_") == std::string::npos && !pass->getDepthWriteEnabled() &&
      static_cast<float>(pass->getAlphaRejectValue()) < kAlphaRejectCutOut) {
    return pass->hasVertexProgram() || _fixedFunction() ? best : nullptr;
  }
  const Ogre::MaterialPtr& trans = mMaterials[MAT_DEPTH_TRANS];
  if (!trans) return depthTechnique;
  if (Ogre::Technique* made = trans->getTechnique(kDepthTransPrefix + material->getName())) return made;
  if (pass && static_cast<float>(pass->getAlphaRejectValue()) > kAlphaRejectCutOut &&
      pass->getNumTextureUnitStates() > 0) {
    if (Ogre::Technique* made = _alphaTestedDepthTechnique(material, best)) return made;
  }
  return depthTechnique;
}

Ogre::Technique* MaterialManager::_alphaTestedDepthTechnique(Ogre::Material* material, Ogre::Technique* best) {
  Ogre::Pass* scenePass = best->getPass(0);
  Ogre::TexturePtr alpha;
  for (unsigned short i = 0; i < scenePass->getNumTextureUnitStates() && !alpha; i++) {
    Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().getByName(
        scenePass->getTextureUnitState(i)->getTextureName(), Ogre::RGN_AUTODETECT);
    if (texture && texture->hasAlpha() && texture->getTextureType() == Ogre::TEX_TYPE_2D) alpha = texture;
  }
  if (!alpha) return nullptr;
  const Ogre::MaterialPtr& trans = mMaterials[MAT_DEPTH_TRANS];
  if (trans->getNumTechniques() == 0) return best;
  Ogre::Pass* model = trans->getTechnique(0)->getPass(0);

  const std::string name = kDepthTransPrefix + material->getName();
  Ogre::Technique* technique = trans->createTechnique();
  technique->setName(name);
  technique->setSchemeName(name);
  Ogre::Pass* pass = technique->createPass();
  pass->setLightingEnabled(false);
  // The copy shares the model's constants, so the water's setters reach it through the model.
  pass->setVertexProgram(model->getVertexProgramName(), true);
  pass->setVertexProgramParameters(model->getVertexProgramParameters());
  pass->setFragmentProgram(model->getFragmentProgramName(), true);
  pass->setFragmentProgramParameters(model->getFragmentProgramParameters());
  pass->setColourWriteEnabled(scenePass->getColourWriteEnabled());
  pass->setCullingMode(scenePass->getCullingMode());
  pass->setManualCullingMode(scenePass->getManualCullingMode());
  pass->setAmbient(scenePass->getAmbient());
  pass->setAlphaRejectSettings(scenePass->getAlphaRejectFunction(), scenePass->getAlphaRejectValue());
  pass->setDepthWriteEnabled(scenePass->getDepthWriteEnabled());
  pass->setDepthCheckEnabled(scenePass->getDepthCheckEnabled());
  pass->createTextureUnitState(alpha->getName());
  if (_isComponent(mComponents, HYDRAX_COMPONENT_CAUSTICS)) {
    Ogre::TextureUnitState* unit = pass->createTextureUnitState();
    unit->setAnimatedTextureName("Caustics.bmp", 32, 1.5);
    unit->setTextureAddressingMode(Ogre::TextureUnitState::TAM_WRAP);
  }
  // The material is loaded already: the new technique is compiled and loaded on its own.
  trans->compile();
  technique->_load();
  mDepthTransTechniques.push_back(technique);
  return technique;
}

void MaterialManager::setCompositorEnable(const CompositorType& type, const bool& enable) {
  mCompositorsEnable[type] = enable;
}

void MaterialManager::addCompositor(Ogre::Viewport*) {}

void MaterialManager::removeCompositor(Ogre::Viewport*) {}

template <typename T>
void MaterialManager::_setParameter(const GpuProgram& program, const MaterialType& type, const std::string& name,
                                    const T& value) {
  if (!mCreated || !mMaterials[type]) return;
  Ogre::Pass* pass = mMaterials[type]->getTechnique(0)->getPass(0);
  Ogre::GpuProgramParametersSharedPtr parameters =
      program == GPUP_VERTEX ? pass->getVertexProgramParameters() : pass->getFragmentProgramParameters();
  parameters->setNamedConstant(name, value);
  if (type != MAT_DEPTH && type != MAT_DEPTH_TRANS) return;
  std::vector<Ogre::Technique*>& techniques = type == MAT_DEPTH ? mDepthTechniques : mDepthTransTechniques;
  for (auto it = techniques.begin(); it != techniques.end();) {
    if (!*it) {
      it = techniques.erase(it);
      continue;
    }
    Ogre::Pass* techniquePass = (*it)->getPass(0);
    (program == GPUP_VERTEX ? techniquePass->getVertexProgramParameters()
                            : techniquePass->getFragmentProgramParameters())
        ->setNamedConstant(name, value);
    ++it;
  }
}

void MaterialManager::setGpuProgramParameter(const GpuProgram& program, const MaterialType& type,
                                             const std::string& name, const float& value) {
  _setParameter(program, type, name, value);
}

void MaterialManager::setGpuProgramParameter(const GpuProgram& program, const MaterialType& type,
                                             const std::string& name, const Ogre::Vector2& value) {
  _setParameter(program, type, name, value);
}

void MaterialManager::setGpuProgramParameter(const GpuProgram& program, const MaterialType& type,
                                             const std::string& name, const Ogre::Vector3& value) {
  _setParameter(program, type, name, value);
}

}  // namespace Hydrax
