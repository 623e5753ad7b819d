// The environment-cube lighting state and its factory (see KQ7RTShaderExtensions.h): it reads the
// pixel parameters the metal-roughness lighting leaves in the fragment program.
#include <RTShaderSystem/OgreShaderFunction.h>
#include <RTShaderSystem/OgreShaderProgram.h>
#include <RTShaderSystem/OgreShaderProgramSet.h>

#include "KQ7RTShaderExtensions.h"

namespace KQ7 {

// Adds light from an environment cube map to a generated fragment program, on top of what the
// metal-roughness lighting has written. Script parameters arrive through setParameter,
// preAddToRenderState then gives the pass a cube texture unit and notes its index, and
// createCpuSubPrograms binds a sampler to that index and emits the shader call. If the pixel
// parameters of the metal-roughness lighting are absent, no call is emitted.
const Ogre::String SRS_IMAGE_BASED_LIGHTING = "ImageBasedLighting";

using namespace Ogre::RTShader;

namespace {

// After the metal-roughness lights (stage 360) have written the colour.
const int PS_ENVIRONMENT_STAGE = 370;

}  // namespace

// States build their programs in ascending order, and this one looks up locals that another state
// creates, so it must come after that state.
int SImageBasedLighting::getExecutionOrder() const { return 310; }

void SImageBasedLighting::copyFrom(const SubRenderState& other) {
  const auto& source = static_cast<const SImageBasedLighting&>(other);
  // The sampler index is not copied: it belongs to one destination pass and is set anew by
  // preAddToRenderState.
  environmentMap = source.environmentMap;
  luminance = source.luminance;
}

bool SImageBasedLighting::setParameter(const Ogre::String& name, const Ogre::String& value) {
  if (value.empty()) return false;
  if (name == "texture") {
    environmentMap = value;
    return true;
  }
  if (name == "luminance") {
    // Text that is not a number gives 1.
    luminance = Ogre::StringConverter::parseReal(value, 1.0f);
    return true;
  }
  return false;
}

bool SImageBasedLighting::preAddToRenderState(const RenderState*, Ogre::Pass* sourcePass, Ogre::Pass* destinationPass) {
  // False keeps this state out of the pass, so an unlit pass or one without a cube map gets no
  // extra texture unit.
  if (!sourcePass->getLightingEnabled() || environmentMap.empty()) return false;
  Ogre::TextureUnitState* unit = destinationPass->createTextureUnitState();
  unit->setTextureName(environmentMap, Ogre::TEX_TYPE_CUBE_MAP);
  // A new unit is appended, so its index is the count less one: a pass that had three units gives
  // sampler 3.
  environmentSampler = static_cast<Ogre::uint8>(destinationPass->getNumTextureUnitStates() - 1);
  return true;
}

bool SImageBasedLighting::createCpuSubPrograms(ProgramSet* programSet) {
  Program* fragment = programSet->getCpuProgram(Ogre::GPT_FRAGMENT_PROGRAM);
  Function* fragmentMain = fragment->getEntryPointFunction();
  ParameterPtr diffuseColor = fragmentMain->getLocalParameter("pixelDiffuseColor");
  ParameterPtr f0 = fragmentMain->getLocalParameter("pixelF0");
  ParameterPtr roughness = fragmentMain->getLocalParameter("pixelRoughness");
  // A normal computed in the fragment program wins over the interpolated one from the vertex
  // program.
  ParameterPtr viewNormal = fragmentMain->getLocalParameter(Parameter::SPC_NORMAL_VIEW_SPACE);
  if (!viewNormal) viewNormal = fragmentMain->getInputParameter(Parameter::SPC_NORMAL_VIEW_SPACE);
  ParameterPtr viewPosition = fragmentMain->getInputParameter(Parameter::SPC_POSITION_VIEW_SPACE);
  // Returns true because false would make the whole program generation fail, not just this effect.
  if (!diffuseColor || !f0 || !roughness || !viewNormal || !viewPosition) return true;

  fragment->addDependency("SGXLib_CookTorrance");
  UniformParameterPtr inverseView = fragment->resolveParameter(Ogre::GpuProgramParameters::ACT_INVERSE_VIEW_MATRIX);
  UniformParameterPtr environment =
      fragment->resolveParameter(Ogre::GCT_SAMPLERCUBE, environmentSampler, Ogre::GPV_GLOBAL, "environmentSampler");
  ParameterPtr diffuse = fragmentMain->resolveOutputParameter(Parameter::SPC_COLOR_DIFFUSE);
  fragmentMain->getStage(PS_ENVIRONMENT_STAGE)
      .callFunction("PBR_Environment", {In(viewNormal), In(viewPosition), In(inverseView), In(environment), In(luminance),
                                        In(diffuseColor), In(f0), In(roughness), InOut(diffuse).xyz()});
  return true;
}

SubRenderState* SImageBasedLightingFactory::createInstanceImpl() { return OGRE_NEW SImageBasedLighting(); }

}  // namespace KQ7
