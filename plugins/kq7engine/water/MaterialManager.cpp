// The water's materials: program creation in the render system's language, the water surface,
// depth and underwater materials' set-up and reload, the simple colour material, constants sent to
// built programs and the removal of all of it.
#include "MaterialManager.h"

#include <OgreGpuProgram.h>
#include <OgreGpuProgramParams.h>
#include <OgreRenderSystem.h>
#include <OgreRoot.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

#include "Hydrax.h"
#include "HydraxLog.h"
#include "DepthShaders.h"
#include "MaterialNames.h"
#include "OgreBridge.h"
#include "UnderwaterShaders.h"
#include "WaterShaders.h"

namespace Hydrax {

using namespace MaterialNames;

namespace {

// One row of the table that turns OGRE's render-system name into the language programs are created
// in. The targets flag marks languages whose programs must also be given compile profiles before
// they load.
struct Language {
  const char* renderSystem;
  const char* language;
  bool targets;
};
// Names are compared whole and case-sensitively, so a row works only while its text equals what
// the render system's getName returns.
const Language kLanguages[] = {
    {"OpenGL ES 2.x Rendering Subsystem", "glsles", false}, {"Metal Rendering Subsystem", "glsles", false},
    {"Vulkan Rendering Subsystem", "glslang", false},       {"Direct3D9 Rendering Subsystem", "hlsl", true},
    {"Direct3D11 Rendering Subsystem", "hlsl", true},
};

// Returns a reference to static storage, so the caller may keep it. A name with no row gets plain
// GLSL: "Metal Rendering Subsystem" gives glsles, while an empty or unlisted name falls through
// the loop to the desktop row.
const Language& languageOf(const std::string& renderSystem) {
  static const Language desktop = {"", "glsl", false};
  for (const Language& row : kLanguages) {
    if (renderSystem == row.renderSystem) return row;
  }
  return desktop;
}

}  // namespace

namespace MaterialNames {

// The existence check makes a missing name a no-op, so this can run after a build that stopped
// halfway. Removal drops the manager's reference; a MaterialPtr held elsewhere keeps the object
// alive until it is reset.
void removeMaterialIfPresent(const std::string& name) {
  Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
  if (materials.resourceExists(name, Ogre::RGN_AUTODETECT)) materials.remove(name, Ogre::RGN_AUTODETECT);
}

// Unloads whichever of the two programs exists, then asks for the removal of both names, including
// one the loop skipped.
void removeProgramPair(const std::string& vertex, const std::string& fragment) {
  for (const std::string& name : {vertex, fragment}) {
    if (!OgreBridge::GpuProgramExists(name, Ogre::RGN_AUTODETECT)) continue;
    Ogre::GpuProgramManager::getSingleton().getResourceByName(name, Ogre::RGN_AUTODETECT)->unload();
  }
  OgreBridge::RemoveGpuProgram(vertex);
  OgreBridge::RemoveGpuProgram(fragment);
}

}  // namespace MaterialNames

// Builds nothing: the materials wait for createMaterials. The compositor listener gets a pointer
// back to this object, which is one reason the class cannot be copied.
MaterialManager::MaterialManager(Hydrax* hydrax)
    : mCreated(false), mCompositorsNeedToBeReloaded{false}, mCompositorsEnable{false},
      mComponents(HYDRAX_COMPONENTS_NONE), mNormalMode(NM_TEXTURE), mCompositorListener(this), mHydrax(hydrax),
      mListening(false) {}

// removeMaterials asks the water object for its decals manager, so the water object must still be
// able to answer when this destructor runs.
MaterialManager::~MaterialManager() { removeMaterials(); }

// A shared bit is enough: list bits 0110 and wanted bits 0011 overlap in 0010, so the answer is
// true although one wanted bit is missing. To require several components, call this once for each.
// The empty wanted set has its own branch because a mask with no bits can never overlap anything.
bool MaterialManager::_isComponent(const HydraxComponent& list, const HydraxComponent& wanted) {
  if (wanted == HYDRAX_COMPONENTS_NONE) return list == HYDRAX_COMPONENTS_NONE;
  return (list & wanted) != 0;
}

// A limit of 4 gives 0.25; 0 and -5 both give 1. Testing for greater than zero also sends NaN to
// the fallback, so no division by zero or NaN reaches a program.
float MaterialManager::_reciprocalLimit(const float& limit) { return 1 / (limit > 0 ? limit : 1.0f); }

// The stored name wins, and then Ogre::Root is not touched, so the language can be chosen without
// an active render system.
std::string MaterialManager::_renderSystemName() const {
  if (!mRenderSystemName.empty()) return mRenderSystemName;
  return Ogre::Root::getSingleton().getRenderSystem()->getName();
}

std::string MaterialManager::_programLanguage() const { return languageOf(_renderSystemName()).language; }

// Where this is false the builders skip the sampler constants, and a texture reaches its sampler
// purely by the order in which the units are created. Names not listed here, unknown ones
// included, count as binding by name.
bool MaterialManager::_bindsSamplers() const {
  const std::string name = _renderSystemName();
  return name != "Direct3D9 Rendering Subsystem" && name != "Direct3D11 Rendering Subsystem" &&
         name != "Vulkan Rendering Subsystem";
}

// An existing program of the same name is left as it is and the call fails, so a rebuild has to
// free the names first; createMaterials does that through removeMaterials. Success means the
// program has compiled.
bool MaterialManager::createGpuProgram(const std::string& name, const GpuProgram& type, const std::string&,
                                       const std::string& source) {
  const Language& language = languageOf(_renderSystemName());
  if (OgreBridge::GpuProgramExists(name, kGroup)) {
    logMessage("Error in bool MaterialManager::createGpuProgram(): " + name + " exists.");
    return false;
  }
  Ogre::GpuProgram* program = OgreBridge::CreateGpuProgram(name, kGroup, language.language, type == GPUP_VERTEX);
  program->setSource(source);
  // Each string lists alternative profiles. They have to be set before load, because loading is
  // what compiles the source.
  if (language.targets) program->setParameter("target", type == GPUP_VERTEX ? "vs_3_0 vs_2_a" : "ps_3_0 ps_2_a");
  program->load();
  // OGRE keeps a program that failed to compile, marked; a pass would draw nothing with it.
  if (program->hasCompileError()) {
    logMessage("Error in bool MaterialManager::createGpuProgram(): " + name + " does not compile.");
    // Frees the name again; otherwise the next attempt would be refused by the existence check
    // above.
    OgreBridge::RemoveGpuProgram(name);
    return false;
  }
  return true;
}

// Index 0 of each array is the vertex program and index 1 the fragment program. The pass is
// touched only after both have compiled, so a failure leaves its programs as they were.
bool MaterialManager::fillGpuProgramsToPass(Ogre::Pass* pass, const std::string names[2],
                                            const std::string entryPoints[2], const std::string sources[2]) {
  if (!createGpuProgram(names[0], GPUP_VERTEX, entryPoints[0], sources[0])) return false;
  if (!createGpuProgram(names[1], GPUP_FRAGMENT, entryPoints[1], sources[1])) {
    // The vertex program was built a moment ago and would otherwise block its name for the next
    // attempt.
    OgreBridge::RemoveGpuProgram(names[0]);
    return false;
  }
  // The true argument resets the pass's program parameters, so constants must be set after this
  // call; any set earlier would be lost.
  pass->setVertexProgram(names[0], true);
  pass->setFragmentProgram(names[1], true);
  return true;
}

// Always starts from nothing by removing the previous set. A failing step returns before mCreated
// is set and the listener is added, so setGpuProgramParameter stays without effect and scene
// materials are not answered for the depth scheme.
bool MaterialManager::createMaterials(const HydraxComponent& components, const NormalMode& normalMode) {
  removeMaterials();
  logMessage("Creating water material...");
  if (!_createWaterMaterialUnified(components, normalMode)) return false;
  // Decals keep their passes in these materials, so they can register only once the water material
  // exists. The manager may be null.
  if (DecalsManager* decals = mHydrax->getDecalsManager()) decals->registerAll();
  logMessage("Water material created.");
  if (_isComponent(components, HYDRAX_COMPONENT_DEPTH)) {
    logMessage("Creating depth material...");
    if (!_createDepthMaterialUnified(components, normalMode)) return false;
    if (!_createDepthMaterialTransUnified(components, normalMode)) return false;
    logMessage("Depth material created.");
  }
  if (_isComponent(components, HYDRAX_COMPONENT_UNDERWATER)) {
    logMessage("Creating underwater material...");
    if (!_createUnderwaterMaterialUnified(components, normalMode)) return false;
    if (!_createUnderwaterCompositorUnified(components, normalMode)) return false;
    // Drawn without a depth test but with depth writes: it covers whatever is already in the
    // target and leaves its own depth behind.
    if (!_createSimpleColorMaterial(Ogre::ColourValue::Red, MAT_SIMPLE_RED, kMaterials[MAT_SIMPLE_RED], false, true)) {
      return false;
    }
    logMessage("Underwater material created.");
  }
  mComponents = components;
  mNormalMode = normalMode;
  mCreated = true;
  // Registered last, so OGRE asks for depth techniques only after the materials they come from are
  // built. mListening records the registration, so removeMaterials undoes it once.
  Ogre::MaterialManager::getSingleton().addListener(this, kDepthScheme);
  mListening = true;
  return true;
}

// Order matters: programs go on the pass first, then samplers and constants, which need the
// programs' parameters, then the texture units. On failure the material stays in mMaterials
// without its program pair until removeMaterials.
bool MaterialManager::_createWaterMaterialUnified(const HydraxComponent& components, const NormalMode& mode) {
  const std::string names[2] = {kPrograms[MAT_WATER][0], kPrograms[MAT_WATER][1]};
  const std::string entryPoints[2] = {"main", "main"};
  const std::string sources[2] = {Shaders::waterVertexProgram(components, mode),
                                  Shaders::waterFragmentProgram(components, mode)};
  Ogre::MaterialPtr& material = mMaterials[MAT_WATER];
  material = Ogre::MaterialManager::getSingleton().create(kMaterials[MAT_WATER], kGroup);
  material->setReceiveShadows(false);
  Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
  pass->setDepthWriteEnabled(true);
  pass->setCullingMode(Ogre::CULL_NONE);
  if (!fillGpuProgramsToPass(pass, names, entryPoints, sources)) return false;

  const bool foam = _isComponent(components, HYDRAX_COMPONENT_FOAM);
  // A negative unit means the map is not used. The numbers must agree with the order of
  // createTextureUnitState below: reflection 0, refraction 1, Fresnel 2, normal 3, then depth and
  // foam. With NM_VERTEX there is no normal unit, so the later ones move down: depth sits at 3
  // instead of 4, and foam after it at 4 instead of 5.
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
  // Stored before the constants are set, because _setWaterConstants reads mComponents to decide
  // which constants to send.
  mComponents = components;
  mNormalMode = mode;
  _setWaterConstants(pass);

  // Clamped maps return their edge texel when a lookup leaves the 0 to 1 range, instead of
  // wrapping to the opposite side. The normal and foam maps repeat, so they wrap.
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

// Used by both the first build and reload. Each condition has to match what the program generator
// declares for that component, since setting an undeclared constant raises an exception.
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
  // The eye is given in object space, so the sun position below is converted to the mesh's space
  // too; mixing spaces would give wrong directions.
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
    // The foam range follows the mesh's wave strength option and not a foam setting of its own.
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

// Serves both depth materials; alphaTested selects the program variant and adds the alpha unit.
// The normal mode plays no part, so mNormalMode is left alone.
bool MaterialManager::_createDepthMaterial(const MaterialType& type, const HydraxComponent& components,
                                           bool alphaTested) {
  const std::string names[2] = {kPrograms[type][0], kPrograms[type][1]};
  const std::string entryPoints[2] = {"main", "main"};
  const std::string sources[2] = {Shaders::depthVertexProgram(components, alphaTested),
                                  Shaders::depthFragmentProgram(components, alphaTested)};
  Ogre::MaterialPtr& material = mMaterials[type];
  material = Ogre::MaterialManager::getSingleton().create(kMaterials[type], kGroup);
  material->setReceiveShadows(false);
  Ogre::Technique* technique = material->getTechnique(0);
  // A viewport using the depth scheme finds this technique directly, so OGRE need not call the
  // scheme listener for objects drawn with this material.
  technique->setSchemeName(kDepthScheme);
  Ogre::Pass* pass = technique->getPass(0);
  if (!fillGpuProgramsToPass(pass, names, entryPoints, sources)) return false;

  const bool caustics = _isComponent(components, HYDRAX_COMPONENT_CAUSTICS);
  if (_bindsSamplers()) {
    Ogre::GpuProgramParametersSharedPtr fp = pass->getFragmentProgramParameters();
    if (alphaTested) fp->setNamedConstant("uAlpha", 0);
    // Must match the unit order below: the alpha texture takes unit 0 when present and pushes
    // caustics to 1; without it caustics are at 0.
    if (caustics) fp->setNamedConstant("uCaustics", alphaTested ? 1 : 0);
  }
  mComponents = components;
  _setDepthConstants(pass);
  // The alpha texture is set per scene material, on the technique made for it.
  if (alphaTested) pass->createTextureUnitState();
  if (caustics) {
    Ogre::TextureUnitState* unit = pass->createTextureUnitState();
    // OGRE derives one texture name per frame from the base name, as in name_0, name_1, and runs
    // through all frames in the given number of seconds.
    unit->setAnimatedTextureName(kCausticsTexture, kCausticsFrames, kCausticsSeconds);
    unit->setTextureAddressingMode(Ogre::TextureUnitState::TAM_WRAP);
  }
  material->load();
  return true;
}

// Same sequence as the water material with another unit layout: refraction 0, Fresnel 1, normal 2,
// then reflection and depth reflection. With both optional maps present they sit at 3 and 4, or at
// 2 and 3 under NM_VERTEX, where the normal unit is left out.
bool MaterialManager::_createUnderwaterMaterialUnified(const HydraxComponent& components, const NormalMode& mode) {
  const std::string names[2] = {kPrograms[MAT_UNDERWATER][0], kPrograms[MAT_UNDERWATER][1]};
  const std::string entryPoints[2] = {"main", "main"};
  const std::string sources[2] = {Shaders::underwaterVertexProgram(components, mode),
                                  Shaders::underwaterFragmentProgram(components, mode)};
  Ogre::MaterialPtr& material = mMaterials[MAT_UNDERWATER];
  material = Ogre::MaterialManager::getSingleton().create(kMaterials[MAT_UNDERWATER], kGroup);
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
  // _setUnderwaterConstants picks its constants by mComponents, so the new set has to be stored
  // first.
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
  fp->setNamedConstant("uDistLimit", _reciprocalLimit(mHydrax->getDistLimit()));
  fp->setNamedConstant("uWaterColor", mHydrax->getWaterColor());
  if (_isComponent(c, HYDRAX_COMPONENT_SUN)) {
    fp->setNamedConstant("uSunPosition", mHydrax->getMesh()->getObjectSpacePosition(mHydrax->getSunPosition()));
    fp->setNamedConstant("uSunStrength", mHydrax->getSunStrength());
    fp->setNamedConstant("uSunArea", mHydrax->getSunArea());
    fp->setNamedConstant("uSunColor", mHydrax->getSunColor());
    fp->setNamedConstant("uDepthLimit", _reciprocalLimit(mHydrax->getDepthLimit()));
  }
  // Three separate tests, because one call with a combined mask would already be true if a single
  // one of them were present.
  if (_isComponent(c, HYDRAX_COMPONENT_DEPTH) && _isComponent(c, HYDRAX_COMPONENT_CAUSTICS) &&
      _isComponent(c, HYDRAX_COMPONENT_UNDERWATER_REFLECTIONS)) {
    fp->setNamedConstant("uCausticsPower", mHydrax->getCausticsPower());
  }
}

// Works in world space, unlike the surface materials: the camera position is the world one, to go
// with the world matrix and the water's height. It updates the given pass only, not the techniques
// kept in the two depth lists.
void MaterialManager::_setDepthConstants(Ogre::Pass* pass) {
  Ogre::GpuProgramParametersSharedPtr vp = pass->getVertexProgramParameters();
  vp->setNamedAutoConstant("uWorldViewProj", Ogre::GpuProgramParameters::ACT_WORLDVIEWPROJ_MATRIX);
  vp->setNamedAutoConstant("uCameraPos", Ogre::GpuProgramParameters::ACT_CAMERA_POSITION);
  vp->setNamedAutoConstant("uWorld", Ogre::GpuProgramParameters::ACT_WORLD_MATRIX);
  vp->setNamedConstant("uPlaneYPos", mHydrax->getPosition().y);
  vp->setNamedConstant("uPlanesError", mHydrax->getPlanesError());
  Ogre::GpuProgramParametersSharedPtr fp = pass->getFragmentProgramParameters();
  fp->setNamedConstant("uDepthLimit", _reciprocalLimit(mHydrax->getDepthLimit()));
  fp->setNamedConstant("uDistLimit", _reciprocalLimit(mHydrax->getDistLimit()));
  if (_isComponent(mComponents, HYDRAX_COMPONENT_CAUSTICS)) {
    fp->setNamedConstant("uCausticsScale", mHydrax->getCausticsScale());
    // Sent as the distance from 1: a stored end of 0.75 arrives as 0.25.
    fp->setNamedConstant("uCausticsEnd", 1 - mHydrax->getCausticsEnd());
  }
}

bool MaterialManager::_createSimpleColorMaterial(const Ogre::ColourValue& colour, const MaterialType& type,
                                                 const std::string& name, const bool& depthCheck,
                                                 const bool& depthWrite) {
  Ogre::MaterialPtr& material = mMaterials[type];
  material = Ogre::MaterialManager::getSingleton().create(name, kGroup);
  Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
  // Without a fixed pipeline the colour needs a program pair to be drawn.
  const std::string names[2] = {name + "_VP", name + "_FP"};
  const std::string entryPoints[2] = {"main", "main"};
  const std::string sources[2] = {Shaders::colourVertexProgram(), Shaders::colourFragmentProgram()};
  if (!fillGpuProgramsToPass(pass, names, entryPoints, sources)) return false;
  pass->getVertexProgramParameters()->setNamedAutoConstant("uWorldViewProj",
                                                           Ogre::GpuProgramParameters::ACT_WORLDVIEWPROJ_MATRIX);
  pass->getFragmentProgramParameters()->setNamedConstant("uColour", colour);
  pass->setCullingMode(Ogre::CULL_NONE);
  pass->setDepthCheckEnabled(depthCheck);
  pass->setDepthWriteEnabled(depthWrite);
  pass->setLightingEnabled(false);
  // Fixed-function blending that multiplies the manual colour with the current one; a bound
  // fragment program takes its place, which is why the colour is also sent as uColour.
  pass->createTextureUnitState()->setColourOperationEx(Ogre::LBX_MODULATE, Ogre::LBS_MANUAL, Ogre::LBS_CURRENT,
                                                       colour, Ogre::ColourValue::White);
  material->setReceiveShadows(false);
  material->load();
  return true;
}

// Runs before every build and from the destructor, and also clears up after a build that failed
// partway, so each step copes with things that were never made.
void MaterialManager::removeMaterials() {
  // The decals' passes live in the materials that go now.
  if (DecalsManager* decals = mHydrax->getDecalsManager()) decals->_unregisterAll();
  // Comes before the materials go, so OGRE cannot ask for a depth technique while they are being
  // taken apart.
  if (mListening) Ogre::MaterialManager::getSingleton().removeListener(this, kDepthScheme);
  mListening = false;
  // Covers types 0 to 3 by their enum order. The compositor's material, type 4, is left to
  // removeCompositor, and the simple colours follow below because their program names are
  // composed. Inserting a type into the enum would shift this range.
  for (int type = MAT_WATER; type <= MAT_UNDERWATER; type++) {
    if (Ogre::MaterialManager::getSingleton().resourceExists(kMaterials[type], Ogre::RGN_AUTODETECT)) {
      removeMaterialIfPresent(kMaterials[type]);
      removeProgramPair(kPrograms[type][0], kPrograms[type][1]);
    }
    // Gives up the last reference held here, and makes reload and _setParameter skip this type.
    mMaterials[type].reset();
  }
  for (int type : {MAT_SIMPLE_RED, MAT_SIMPLE_BLACK}) {
    removeMaterialIfPresent(kMaterials[type]);
    removeProgramPair(std::string(kMaterials[type]) + "_VP", std::string(kMaterials[type]) + "_FP");
    mMaterials[type].reset();
  }
  // Cut-out depth programs exist as one pair per channel suffix. The vertex program stands for its
  // pair: if it is absent, the fragment program is not looked for.
  for (const char* channel : kAlphaChannels) {
    const std::string vertex = kDepthTextureVP + std::string(channel);
    if (!OgreBridge::GpuProgramExists(vertex, Ogre::RGN_AUTODETECT)) continue;
    removeProgramPair(vertex, kDepthTextureFP + std::string(channel));
  }
  // These are plain pointers to techniques owned by their materials, so they are forgotten and not
  // deleted. Keeping them would let later constant changes reach techniques that may be gone.
  mDepthTechniques.clear();
  mDepthTransTechniques.clear();
  removeCompositor();
  // mComponents and mNormalMode keep their last values, so isCreated is the one to ask whether
  // materials exist.
  mCreated = false;
}

// Reloads the material, names its generated maps again and sends the constants from the water
// object's stored values. A value set through setGpuProgramParameter alone, without being stored
// there, is therefore overwritten for the water, depth and underwater materials. A type that was
// never built is ignored.
void MaterialManager::reload(const MaterialType& type) {
  Ogre::MaterialPtr& material = mMaterials[type];
  if (!material) return;
  material->reload();
  Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
  // The compositor's instance holds its own copy: the listener names the depth map there.
  if (type == MAT_UNDERWATER_COMPOSITOR) mCompositorsNeedToBeReloaded[COMP_UNDERWATER] = true;
  if (type == MAT_DEPTH || type == MAT_DEPTH_TRANS) _setDepthConstants(pass);
  if (type == MAT_UNDERWATER) {
    pass->getTextureUnitState(0)->setTextureName("HydraxRefractionMap");
    // The index can be fixed because the normal map comes before the optional units; in the water
    // material it is 3, since reflection, refraction and Fresnel precede it.
    if (mNormalMode != NM_VERTEX) pass->getTextureUnitState(2)->setTextureName("HydraxNormalMap");
    const int reflectionUnit = Shaders::underwaterReflectionUnit(mComponents, mNormalMode);
    const int depthReflectionUnit = Shaders::underwaterDepthReflectionUnit(mComponents, mNormalMode);
    if (reflectionUnit >= 0) pass->getTextureUnitState(reflectionUnit)->setTextureName("HydraxReflectionMap");
    if (depthReflectionUnit >= 0) {
      pass->getTextureUnitState(depthReflectionUnit)->setTextureName("HydraxDepthReflectionMap");
    }
    _setUnderwaterConstants(pass);
  }
  // What follows is for the water surface; the other types are finished here.
  if (type != MAT_WATER) return;
  pass->getTextureUnitState(0)->setTextureName("HydraxReflectionMap");
  pass->getTextureUnitState(1)->setTextureName("HydraxRefractionMap");
  if (mNormalMode != NM_VERTEX) pass->getTextureUnitState(3)->setTextureName("HydraxNormalMap");
  const int depthUnit = Shaders::depthMapUnit(mComponents, mNormalMode);
  if (depthUnit >= 0) pass->getTextureUnitState(depthUnit)->setTextureName("HydraxDepthMap");
  _setWaterConstants(pass);
}

template <typename T>
void MaterialManager::_setParameter(const GpuProgram& program, const MaterialType& type, const std::string& name,
                                    const T& value) {
  // mCreated turns true at the very end of createMaterials, so changes made during a build or
  // after a failed one are dropped.
  if (!mCreated || !mMaterials[type]) return;
  Ogre::Pass* pass = mMaterials[type]->getTechnique(0)->getPass(0);
  Ogre::GpuProgramParametersSharedPtr parameters =
      program == GPUP_VERTEX ? pass->getVertexProgramParameters() : pass->getFragmentProgramParameters();
  // An undeclared name throws here, before any of the dependent techniques has been changed.
  parameters->setNamedConstant(name, value);
  if (type != MAT_DEPTH && type != MAT_DEPTH_TRANS) return;
  // Each listed technique's pass has its own parameters, so a change to the depth material has to
  // be repeated on every one of them. Entries must be null or still alive, as they are
  // dereferenced below.
  std::vector<Ogre::Technique*>& techniques = type == MAT_DEPTH ? mDepthTechniques : mDepthTransTechniques;
  for (auto it = techniques.begin(); it != techniques.end();) {
    if (!*it) {
      // erase returns the following element, so the loop must not advance as well: with A, null, B
      // the null goes and B is handled next. Advancing here would skip B.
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

// The three overloads are the public way into the template, which is defined in this source file
// and so can be instantiated here for float, Vector2 and Vector3. A further value type needs its
// own overload.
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
