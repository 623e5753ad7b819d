// The pass wrapper's life, its render states, its program constants and the refresh of its
// generated shaders (see KQ7Material.h). Texture units are in KQ7PassTextures.cpp.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "KQ7ConversionTools.h"
#include "KQ7LightingManager.h"
#include "KQ7Material.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "KQ7ShaderGeneratorUnified.h"
#include "plugin_kernel.h"

namespace KQ7 {

namespace {

// The destructor erases this key only while it still leads back to the wrapper being deleted,
// since another wrapper may have taken the pass over.
const char* const PASS_KEY = "SPass";

// NaN needs its own test because it compares unequal to everything, 0 included. So 0 and NaN give
// 0.01, while 12 stays 12.
float storedShininess(float shininess) { return (shininess == 0.0f || std::isnan(shininess)) ? 0.01f : shininess; }

// The length test comes first: without it, the unsigned subtraction would wrap around for a text
// shorter than the ending.
bool endsWith(const std::string& text, const char* end) {
  const size_t n = strlen(end);
  return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

// Exactly `count` integers separated by blanks, else zeros.
std::vector<int> integerVector(const std::string& value, size_t count) {
  // One bad part spoils the whole vector, so no mix of old and new components is returned: with a
  // count of 3, "1 2 3" gives 1, 2, 3, but "1 2" and "1 x 3" both give 0, 0, 0.
  std::vector<std::string> parts = Ogre::StringUtil::split(value);
  std::vector<int> result(count, 0);
  if (parts.size() != count) return result;
  for (const std::string& part : parts) {
    if (!Ogre::StringConverter::isNumber(part)) return std::vector<int>(count, 0);
  }
  for (size_t i = 0; i < count; i++) result[i] = Ogre::StringConverter::parseInt(parts[i]);
  return result;
}

// Programs the pass can draw with as they are: both kinds, and a technique the hardware runs.
bool hasUsablePrograms(Ogre::Pass* pass) {
  if (!pass->hasGpuProgram(Ogre::GPT_VERTEX_PROGRAM) || !pass->hasGpuProgram(Ogre::GPT_FRAGMENT_PROGRAM)) return false;
  Ogre::Technique* technique = pass->getParent();
  // A technique that OGRE has not compiled yet also reports itself as unsupported, so a negative
  // answer is checked against the GPU rules and the hardware before the programs are given up.
  if (technique->isSupported()) return true;
  Ogre::StringStream reasons;
  return technique->checkGPURules(reasons) && technique->checkHardwareSupport(true, reasons);
}

// A variant name as a log line shows it: non-printing characters (a coordinate set's) as \xNN.
std::string printable(const std::string& name) {
  std::string text;
  // Unsigned, so that bytes from 0x80 up don't turn negative: they fail the range test as large
  // values and print as two digits, for example \xE9.
  for (unsigned char c : name) {
    if (c >= 0x20 && c < 0x7F) {
      text += static_cast<char>(c);
    } else {
      // Room for the backslash, the x, two hex digits and the terminator.
      char escaped[5];
      snprintf(escaped, sizeof(escaped), "\\x%02X", c);
      text += escaped;
    }
  }
  return text;
}

}  // namespace

// The order matters: missing textures are blanked, the shininess is corrected and the units are
// sorted before BuildShader hands the pass to the generator. The build is unforced, so usable
// programs from a script stay.
SPass::SPass(STechnique* technique, Ogre::Pass* pass) : SData(pass->getName()), pass(pass), technique(technique) {
  LiveWrappers().insert(this);
  blankMissingTextures();
  if (pass->getShininess() == 0.0f || std::isnan(pass->getShininess())) pass->setShininess(0.01f);
  OrderTexturesUnitsByType();
  BuildShader(false);
}

// After _Orphan the pass pointer is null and OGRE's object is left alone; only the entry in
// LiveWrappers goes, which happens in both cases.
SPass::~SPass() {
  if (pass) {
    if (PassWrapperOf(pass) == this) pass->getUserObjectBindings().eraseUserAny(PASS_KEY);
    CleanGeneratedShader();
  }
  LiveWrappers().erase(this);
}

void SPass::blankMissingTextures() {
  Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
  const Ogre::Pass::TextureUnitStates units = pass->getTextureUnitStates();
  for (Ogre::TextureUnitState* unit : units) {
    const std::string& name = unit->getTextureName();
    // A unit that holds its texture already (loaded, or made by hand as blits and render targets
    // are) has no file to find.
    const Ogre::TexturePtr& held = unit->_getTexturePtr();
    if (name.empty() || (held && (held->isLoaded() || held->isManuallyLoaded()))) continue;
    bool found = false;
    try {
      // Two outcomes count as missing: the group search throws, or the group it names lists no
      // such file. The exception ends here, so one lost texture doesn't stop the wrapping of the
      // material.
      const std::string& group = groups.findGroupContainingResource(name);
      found = !groups.findResourceFileInfo(group, name, false)->empty();
    } catch (const Ogre::Exception&) {
      found = false;
    }
    if (found) continue;
    Ogre::LogManager::getSingleton().logMessage("[WARNING] Could not find the texture file : " + name, Ogre::LML_NORMAL);
    unit->setBlank();
  }
}

int SPass::GetAmbientColor() const { return ConversionTools::OgreToZelmColorRGBA(pass->getAmbient()); }
int SPass::GetDiffuseColor() const { return ConversionTools::OgreToZelmColorRGBA(pass->getDiffuse()); }
int SPass::GetSpecularColor() const { return ConversionTools::OgreToZelmColorRGBA(pass->getSpecular()); }
int SPass::GetSelfIlluminationColor() const { return ConversionTools::OgreToZelmColorRGBA(pass->getSelfIllumination()); }

// Ambient tracking counts in any combination, diffuse tracking when it is the whole mask.
// SetUseVertexColor(true) sets both bits, which reads back as true; specular tracking alone reads
// as false.
bool SPass::GetUseVertexColor() const {
  const Ogre::TrackVertexColourType mask = pass->getVertexColourTracking();
  return (mask & Ogre::TVC_AMBIENT) != 0 || mask == Ogre::TVC_DIFFUSE;
}

// Shared end of the colour setters. The refresh is unforced: the material's generated techniques
// are invalidated instead of dropped, and programs that are still usable are not rebuilt.
void SPass::setColour(void (Ogre::Pass::*setter)(const Ogre::ColourValue&), const Ogre::ColourValue& colour) {
  (pass->*setter)(colour);
  UpdateGeneratedPass(false);
}

void SPass::SetAmbientColor(const int& colour) { SetAmbientColor(ConversionTools::ZelmToOgreColorRGBA(colour)); }
void SPass::SetAmbientColor(Ogre::ColourValue colour) { setColour(&Ogre::Pass::setAmbient, colour); }
void SPass::SetDiffuseColor(const int& colour) { SetDiffuseColor(ConversionTools::ZelmToOgreColorRGBA(colour)); }
void SPass::SetDiffuseColor(Ogre::ColourValue colour) { setColour(&Ogre::Pass::setDiffuse, colour); }
void SPass::SetSpecularColor(const int& colour) { SetSpecularColor(ConversionTools::ZelmToOgreColorRGBA(colour)); }
void SPass::SetSpecularColor(Ogre::ColourValue colour) { setColour(&Ogre::Pass::setSpecular, colour); }
void SPass::SetSelfIlluminationColor(const int& colour) {
  SetSelfIlluminationColor(ConversionTools::ZelmToOgreColorRGBA(colour));
}
void SPass::SetSelfIlluminationColor(Ogre::ColourValue colour) { setColour(&Ogre::Pass::setSelfIllumination, colour); }

void SPass::SetShininess(const float& shininess) {
  pass->setShininess(storedShininess(shininess));
  UpdateGeneratedPass(false);
}

void SPass::SetPointSize(float size) {
  // Kept even when the pass isn't drawn as points, so SetPolygonMode can apply it later: a size of
  // 5 set on a solid pass takes effect once the mode becomes PM_POINTS.
  pointSize = size;
  if (pass->getPolygonMode() == Ogre::PM_POINTS) pass->setPointSize(size);
  UpdateGeneratedPass(false);
}

void SPass::SetLightingEnabled(const bool& enable) {
  pass->setLightingEnabled(enable);
  // A forced refresh can delete this very wrapper, when its technique is an internal one. It
  // therefore has to stay the last statement here and in the other setters that force it; no
  // member may be touched after it.
  UpdateGeneratedPass(true);
}

void SPass::SetUseVertexColor(bool enable) {
  pass->setVertexColourTracking(enable ? (Ogre::TVC_AMBIENT | Ogre::TVC_DIFFUSE) : Ogre::TVC_NONE);
  UpdateGeneratedPass(true);
}

void SPass::SetSceneBlending(SceneBlendFactor source, SceneBlendFactor destination) {
  pass->setSceneBlending(Ogre::SceneBlendFactor(source), Ogre::SceneBlendFactor(destination));
  UpdateGeneratedPass(true);
}

void SPass::SetSceneBlending(SceneBlendFactor source, SceneBlendFactor destination, SceneBlendFactor sourceAlpha,
                             SceneBlendFactor destinationAlpha) {
  pass->setSeparateSceneBlending(Ogre::SceneBlendFactor(source), Ogre::SceneBlendFactor(destination),
                                 Ogre::SceneBlendFactor(sourceAlpha), Ogre::SceneBlendFactor(destinationAlpha));
  UpdateGeneratedPass(true);
}

void SPass::SetSceneBlendingOperation(SceneBlendOperation operation, SceneBlendOperation alphaOperation) {
  pass->setSeparateSceneBlendingOperation(Ogre::SceneBlendOperation(operation), Ogre::SceneBlendOperation(alphaOperation));
  UpdateGeneratedPass(true);
}

void SPass::SetDepthCheckEnabled(bool enable) {
  pass->setDepthCheckEnabled(enable);
  UpdateGeneratedPass(true);
}

void SPass::SetDepthWriteEnabled(bool enable) {
  pass->setDepthWriteEnabled(enable);
  // This flag belongs to the material, not the pass, so the latest call on any of its passes
  // decides for all of them.
  pass->getParent()->getParent()->setTransparencyCastsShadows(!enable);
  UpdateGeneratedPass(true);
}

void SPass::SetDepthFunction(CompareFunction function) {
  pass->setDepthFunction(Ogre::CompareFunction(function));
  UpdateGeneratedPass(true);
}

void SPass::SetAlphaRejection(CompareFunction function, unsigned char value, bool alphaToCoverage) {
  pass->setAlphaRejectSettings(Ogre::CompareFunction(function), value, alphaToCoverage);
  UpdateGeneratedPass(true);
}

void SPass::SetColourWriteEnabled(bool enable) {
  pass->setColourWriteEnabled(enable);
  UpdateGeneratedPass(true);
}

void SPass::SetCullingMode(bool enable) {
  pass->setCullingMode(enable ? Ogre::CULL_CLOCKWISE : Ogre::CULL_NONE);
  // Culling on clears the material's flag; culling off derives it from depth writing again. With
  // depth writing off, SetCullingMode(false) therefore turns shadow casting on, and
  // SetCullingMode(true) turns it off.
  pass->getParent()->getParent()->setTransparencyCastsShadows(enable ? false : !pass->getDepthWriteEnabled());
  UpdateGeneratedPass(true);
}

void SPass::SetPolygonMode(PolygonMode mode) {
  const bool points = mode == PM_POINTS;
  pass->setPolygonMode(Ogre::PolygonMode(mode));
  // Modes other than points go back to size 1, while pointSize keeps the requested value for the
  // next switch to points.
  pass->setPointSize(points ? pointSize : 1.0f);
  // Points must not be overrideable, or a camera set to wireframe or solid would replace the
  // pass's own mode.
  pass->setPolygonModeOverrideable(!points);
  UpdateGeneratedPass(true);
}

void SPass::setProgramAutoParameter(Ogre::GpuProgramType type, const std::string& name,
                                    Ogre::GpuProgramParameters::AutoConstantType autoType, unsigned int extraInfo) {
  if (!pass->hasGpuProgram(type)) return;
  const Ogre::GpuProgramParametersSharedPtr& params = pass->getGpuProgramParameters(type);
  // The lookup with false returns null for an unknown name instead of throwing, which is what lets
  // a missing constant be skipped quietly.
  if (params && params->_findNamedConstantDefinition(name, false)) params->setNamedAutoConstant(name, autoType, extraInfo);
}

void SPass::SetVertexProgramAutoParameter(const std::string& name, const Ogre::GpuProgramParameters::AutoConstantType& type,
                                          const unsigned int& extraInfo) {
  setProgramAutoParameter(Ogre::GPT_VERTEX_PROGRAM, name, type, extraInfo);
}

void SPass::SetFragmentProgramAutoParameter(const std::string& name,
                                            const Ogre::GpuProgramParameters::AutoConstantType& type,
                                            const unsigned int& extraInfo) {
  setProgramAutoParameter(Ogre::GPT_FRAGMENT_PROGRAM, name, type, extraInfo);
}

void SPass::setProgramParameter(Ogre::GpuProgramType type, const std::string& name, const std::string& value) {
  if (!pass->hasGpuProgram(type)) return;
  const Ogre::GpuProgramParametersSharedPtr& params = pass->getGpuProgramParameters(type);
  const Ogre::GpuConstantDefinition* definition = params ? params->_findNamedConstantDefinition(name, false) : nullptr;
  if (!definition) return;
  // The type declared in the program decides how the text is read, not the look of the text. For a
  // single float or integer, a text that isn't a number leaves the current value in place.
  switch (definition->constType) {
    case Ogre::GCT_FLOAT1:
      if (Ogre::StringConverter::isNumber(value)) params->setNamedConstant(name, Ogre::StringConverter::parseReal(value));
      break;
    case Ogre::GCT_INT1:
      if (Ogre::StringConverter::isNumber(value)) params->setNamedConstant(name, Ogre::StringConverter::parseInt(value));
      break;
    case Ogre::GCT_FLOAT3:
      params->setNamedConstant(name, Ogre::StringConverter::parseVector3(value));
      break;
    case Ogre::GCT_FLOAT4:
      params->setNamedConstant(name, Ogre::StringConverter::parseVector4(value));
      break;
    // Integer vectors go through the integer setter: the vector setters write float data at the
    // constant's index in the integer buffer's numbering.
    case Ogre::GCT_INT3:
    case Ogre::GCT_INT4: {
      const size_t count = definition->constType == Ogre::GCT_INT3 ? 3 : 4;
      const std::vector<int> values = integerVector(value, count);
      // One element of `count` integers. The multiple must be passed, because OGRE's default of 4
      // would read past the end of a three-component vector.
      params->setNamedConstant(name, values.data(), 1, count);
      break;
    }
    case Ogre::GCT_MATRIX_4X4:
      params->setNamedConstant(name, Ogre::StringConverter::parseMatrix4(value));
      break;
    // Types without a case above, such as two-component vectors, keep their value.
    default:
      break;
  }
}

void SPass::SetVertexProgramParameter(const std::string& name, const std::string& value) {
  setProgramParameter(Ogre::GPT_VERTEX_PROGRAM, name, value);
}

void SPass::SetFragmentProgramParameter(const std::string& name, const std::string& value) {
  setProgramParameter(Ogre::GPT_FRAGMENT_PROGRAM, name, value);
}

Ogre::GpuNamedConstants SPass::programParameters(Ogre::GpuProgramType type) const {
  Ogre::GpuNamedConstants constants;
  if (!pass->hasGpuProgram(type)) return constants;
  const Ogre::GpuProgramParametersSharedPtr& params = pass->getGpuProgramParameters(type);
  if (!params || !params->hasNamedParameters()) return constants;
  // This is a copy, so the erasing below leaves the program's own definitions intact.
  constants = params->getConstantDefinitions();
  for (auto it = constants.map.begin(); it != constants.map.end();) {
    // An array is listed both as "lights" and as "lights[0]"; the second entry is dropped. erase
    // returns the next iterator, so the loop doesn't advance twice.
    it = endsWith(it->first, "[0]") ? constants.map.erase(it) : std::next(it);
  }
  return constants;
}

Ogre::GpuNamedConstants SPass::GetVertexProgramParameters() const { return programParameters(Ogre::GPT_VERTEX_PROGRAM); }
Ogre::GpuNamedConstants SPass::GetFragmentProgramParameters() const {
  return programParameters(Ogre::GPT_FRAGMENT_PROGRAM);
}

// When forced, the cleanup may delete this object. The check after it uses only the address, and
// no member may be read before that check has passed. Programs are rebuilt before the shadow
// receiver pass is updated, and a pass that never had generated programs skips the rebuild.
void SPass::UpdateGeneratedPass(bool force) {
  SMaterial* material = technique->GetParentMaterial();
  Ogre::Technique* ogreTechnique = pass->getParent();
  if (force) {
    material->CleanUpGeneratedTechniques();
    // A pass of an internal technique goes with it.
    if (!LiveWrappers().count(this)) return;
  } else if (SRoot* root = SRoot::getSingletonPtr()) {
    root->InvalidateGeneratedMaterial(material->getOgreMaterialPointer().get());
  }
  if (shaderGenerated) BuildShader(force);
  SScene* scene = material->GetScene();
  if (SShadowManager* shadows = scene ? scene->GetShadowManager() : nullptr) shadows->UpdateShadowMaterial(ogreTechnique);
}

void SPass::BuildShader(bool force) {
  // Usable programs are replaced only by force and only if the engine made them, so a script's own
  // programs survive each refresh.
  if (hasUsablePrograms(pass)) {
    if (!force || !shaderGenerated) return;
  } else {
    const std::string& scheme = pass->getParent()->getSchemeName();
    const bool basic = scheme == "basic" || scheme == "basic_mat";
    // Passes with an illumination stage, or in these two schemes, get no programs on an unforced
    // first build. Once generated, they are rebuilt like others, for example after
    // CleanGeneratedShader has emptied them.
    if ((pass->getIlluminationStage() != Ogre::IS_UNKNOWN || basic) && !shaderGenerated && !force) return;
  }
  SMaterial* material = technique->GetParentMaterial();
  const std::string& materialName = material->getOgreMaterialPointer()->getName();
  try {
    pass->setVertexProgram("", true);
    pass->setFragmentProgram("", true);
    const std::pair<SShaderGenerator::ShaderType, const char*> kinds[] = {
        {SShaderGenerator::SHADER_VERTEX, ">> Vertex Shader for material %s : %s\n"},
        {SShaderGenerator::SHADER_FRAGMENT, ">> Fragment Shader for material %s : %s\n"}};
    for (const auto& kind : kinds) {
      SShaderGeneratorUnified generator(material->GetScene(), technique->GetOgreTechniquePointer(), pass, kind.first,
                                        ignoresSlicePlane());
      // Logged before ApplyShader, so that a compile error in the log follows the name of the
      // variant that caused it.
      ww->MMechostr(16, kind.second, materialName.c_str(), printable(generator.GetShaderName()).c_str());
      generator.ApplyShader();
    }
    // Set only after both kinds were applied. On an OGRE exception both programs are removed, so
    // no half-built pair remains, and the flag keeps its former value: a pass generated earlier is
    // tried again at the next refresh.
    shaderGenerated = true;
  } catch (const Ogre::Exception& e) {
    pass->setVertexProgram("", true);
    pass->setFragmentProgram("", true);
    Ogre::LogManager::getSingleton().logMessage("[ERROR] Could not compute shader : " + e.getFullDescription(),
                                                Ogre::LML_NORMAL);
  }
}

bool SPass::ignoresSlicePlane() const {
  SRoot* root = SRoot::getSingletonPtr();
  // The slice plane is compiled in only when the root exists, its slice plane state is on and the
  // material doesn't opt out.
  return technique->GetParentMaterial()->GetIgnoreSlicePlane() || !root || !root->GetSlicePlaneState();
}

bool SPass::IsGeneratedProgramOutdated() const {
  if (!shaderGenerated || !pass || !pass->hasFragmentProgram()) return false;
  try {
    // The generator is built just for its names; nothing is applied to the pass.
    SShaderGeneratorUnified fragment(technique->GetParentMaterial()->GetScene(), technique->GetOgreTechniquePointer(),
                                     pass, SShaderGenerator::SHADER_FRAGMENT, ignoresSlicePlane());
    // A program of another name than the variant's is one a script put there since: not ours.
    const std::string& name = pass->getFragmentProgramName();
    // rfind at position 0 tests for a prefix. With the variant name "V" and a current program name
    // "V_b", a pass holding "V_a" is outdated, one holding "V_b" is not, and neither is one
    // holding "custom".
    return name.rfind(fragment.GetShaderName(), 0) == 0 && name != fragment.GetProgramName();
  } catch (const Ogre::Exception&) {
    return false;
  }
}

// The export relies on the flag surviving this: it strips the programs before writing the script,
// then calls BuildShader(true) to bring them back.
void SPass::CleanGeneratedShader() {
  if (!shaderGenerated || !pass) return;
  pass->setVertexProgram("", true);
  pass->setFragmentProgram("", true);
}

}  // namespace KQ7
