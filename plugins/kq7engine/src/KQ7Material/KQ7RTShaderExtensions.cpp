// The engine's sub-render states and their factories (see KQ7RTShaderExtensions.h).
#include "KQ7RTShaderExtensions.h"

#include <RTShaderSystem/OgreShaderFFPRenderState.h>
#include <RTShaderSystem/OgreShaderFunction.h>
#include <RTShaderSystem/OgreShaderProgram.h>
#include <RTShaderSystem/OgreShaderProgramSet.h>

#include "KQ7Material.h"
#include "KQ7Root.h"

namespace KQ7 {

const Ogre::String SRS_CLIP_PLANE = "FFP_Clip_Plane";
const Ogre::String SRS_ADV_COOK_TORRANCE_LIGHTING = "AdvancedCookTorranceLighting";
const Ogre::String SRS_ENGINE_TEXTURING = "KQ7_Texturing";
const Ogre::String SRS_TWO_SIDED_LIGHTING = "KQ7_TwoSidedLighting";

using namespace Ogre::RTShader;

// Returning false keeps the clip state out of the generated programs. The switch is read only
// here, when the render state is built, so turning slicing on or off needs the programs generated
// again, whereas moving the plane needs only updateGpuProgramsParams.
bool FFPClipPLane::preAddToRenderState(const RenderState*, Ogre::Pass* sourcePass, Ogre::Pass*) {
  SPass* wrapper = PassWrapperOf(sourcePass);
  SRoot* root = SRoot::getSingletonPtr();
  if (!wrapper || !root || wrapper->GetTechnique()->GetParentMaterial()->GetIgnoreSlicePlane()) return false;
  return root->GetSlicePlaneState();
}

// Fills the parameter members that addFunctionInvocations wires into the calls, so it has to run
// first; the shader system keeps that order.
bool FFPClipPLane::resolveParameters(ProgramSet* programSet) {
  Program* vertex = programSet->getCpuProgram(Ogre::GPT_VERTEX_PROGRAM);
  Program* fragment = programSet->getCpuProgram(Ogre::GPT_FRAGMENT_PROGRAM);
  Function* vertexMain = vertex->getEntryPointFunction();
  Function* fragmentMain = fragment->getEntryPointFunction();
  worldMatrix = vertex->resolveParameter(Ogre::GpuProgramParameters::ACT_WORLD_MATRIX);
  objectPosition = vertexMain->resolveInputParameter(Parameter::SPC_POSITION_OBJECT_SPACE);
  worldPositionOut = vertexMain->resolveOutputParameter(Parameter::SPC_POSITION_WORLD_SPACE, Ogre::GCT_FLOAT3);
  // Resolved from the vertex output itself, so both programs agree on the semantic and type of the
  // interpolated position.
  worldPositionIn = fragmentMain->resolveInputParameter(worldPositionOut);
  // A plain uniform rather than an auto constant: OGRE does not fill it, and
  // updateGpuProgramsParams has to.
  slicePlane = fragment->resolveParameter(Ogre::GCT_FLOAT4, -1, Ogre::GPV_GLOBAL, "slicePlane");
  return true;
}

bool FFPClipPLane::resolveDependencies(ProgramSet* programSet) {
  programSet->getCpuProgram(Ogre::GPT_VERTEX_PROGRAM)->addDependency(FFP_LIB_TRANSFORM);
  programSet->getCpuProgram(Ogre::GPT_FRAGMENT_PROGRAM)->addDependency("FFPLib_ClipPlane");
  return true;
}

bool FFPClipPLane::addFunctionInvocations(ProgramSet* programSet) {
  Function* vertexMain = programSet->getCpuProgram(Ogre::GPT_VERTEX_PROGRAM)->getEntryPointFunction();
  Function* fragmentMain = programSet->getCpuProgram(Ogre::GPT_FRAGMENT_PROGRAM)->getEntryPointFunction();
  vertexMain->getStage(FFP_VS_TRANSFORM)
      .callFunction("FFP_Transform", In(worldMatrix), In(objectPosition), Out(worldPositionOut));
  // The colour-begin stage runs ahead of texturing, so the plane is handled before any layer is
  // blended. It is tested against the world position, hence the plane has to be given in world
  // space.
  fragmentMain->getStage(FFP_PS_COLOUR_BEGIN).callFunction("FFP_Clip_Plane", {In(slicePlane), In(worldPositionIn)});
  return true;
}

void FFPClipPLane::updateGpuProgramsParams(Ogre::Renderable*, const Ogre::Pass*, const Ogre::AutoParamDataSource*,
                                           const Ogre::LightList*) {
  SRoot* root = SRoot::getSingletonPtr();
  // The uniform is null until resolveParameters has run. The plane is fetched from the root at
  // each update, so a moved plane needs no new program.
  if (slicePlane && root) slicePlane->setGpuParameter(root->GetSlicePlane());
}

// After the lighting states have written the vertex program's normal.
int STwoSidedLighting::getExecutionOrder() const { return FFP_LIGHTING + 1; }

bool STwoSidedLighting::createCpuSubPrograms(ProgramSet* programSet) {
  Program* vertex = programSet->getCpuProgram(Ogre::GPT_VERTEX_PROGRAM);
  Function* vertexMain = vertex->getEntryPointFunction();
  // Asks for the normal without creating it. If no earlier state wrote one, there is nothing to
  // turn, and true is returned because false would make the program creation fail.
  ParameterPtr normal = vertexMain->getOutputParameter(Parameter::SPC_NORMAL_VIEW_SPACE);
  if (!normal) return true;
  vertex->addDependency(FFP_LIB_TRANSFORM);
  vertex->addDependency("SGXLib_TwoSided");
  UniformParameterPtr worldView = vertex->resolveParameter(Ogre::GpuProgramParameters::ACT_WORLDVIEW_MATRIX);
  UniformParameterPtr projection = vertex->resolveParameter(Ogre::GpuProgramParameters::ACT_PROJECTION_MATRIX);
  ParameterPtr position = vertexMain->resolveInputParameter(Parameter::SPC_POSITION_OBJECT_SPACE);
  ParameterPtr viewPosition = vertexMain->resolveLocalParameter(Ogre::GCT_FLOAT3, "twoSidedViewPosition");
  // The post-process stage follows the vertex lighting stage, so the normal is already written
  // when it is adjusted in place through InOut.
  auto stage = vertexMain->getStage(FFP_VS_POST_PROCESS);
  stage.callFunction("FFP_Transform", In(worldView), In(position), Out(viewPosition));
  stage.callFunction("SGX_FaceViewer", {In(projection), In(viewPosition), InOut(normal)});
  return true;
}

SubRenderState* STwoSidedLightingFactory::createInstanceImpl() { return OGRE_NEW STwoSidedLighting(); }

SubRenderState* FFPClipPLaneFactory::createInstanceImpl() { return OGRE_NEW FFPClipPLane(); }

// The cast relies on the other state being of this same type. Both sets have to travel with the
// copy, or the copied state would treat skipped and added units as ordinary layers.
void SEngineTexturing::copyFrom(const SubRenderState& other) {
  FFPTexturing::copyFrom(other);
  skipped = static_cast<const SEngineTexturing&>(other).skipped;
  added = static_cast<const SEngineTexturing&>(other).added;
}

// The skipped set holds unit indices within the unit's own pass, so it fits only as long as that
// pass keeps its order of units. A unit that is not skipped still has to satisfy the base class.
bool SEngineTexturing::isProcessingNeeded(Ogre::TextureUnitState* unit) {
  const Ogre::Pass* pass = unit->getParent();
  if (pass && skipped.count(pass->getTextureUnitStateIndex(unit))) return false;
  return FFPTexturing::isProcessingNeeded(unit);
}

// OGRE numbers a layer's sampler after the source pass's unit it takes.
void SEngineTexturing::addPSBlendInvocations(Function* psMain, ParameterPtr arg1, ParameterPtr arg2, ParameterPtr texel,
                                             int samplerIndex, const Ogre::LayerBlendModeEx& blendMode,
                                             const int groupOrder, Operand::OpMask targetChannels) {
  const auto found = added.find(static_cast<unsigned short>(samplerIndex));
  // A unit not listed as added keeps OGRE's usual blending; for an added one the arguments and
  // blend mode passed in are ignored.
  if (found == added.end()) {
    FFPTexturing::addPSBlendInvocations(psMain, arg1, arg2, texel, samplerIndex, blendMode, groupOrder,
                                        targetChannels);
    return;
  }
  // A call for the alpha channel alone writes nothing, and the code below touches only xyz, so an
  // added layer leaves the alpha so far unchanged.
  if (targetChannels == Operand::OPM_W) return;
  auto stage = psMain->getStage(groupOrder);
  // The sampler index makes the local's name differ per layer, as in "addedTexel3".
  ParameterPtr scaled = psMain->resolveLocalParameter(Ogre::GCT_FLOAT3, "addedTexel" + std::to_string(samplerIndex));
  stage.mul(In(texel).xyz(), In(found->second), Out(scaled));
  // Adds the scaled texel to the colour so far: in one channel, 0.5 with a texel of 0.4 and a
  // factor of 0.5 becomes 0.5 + 0.2 = 0.7.
  stage.add(In(mPSOutDiffuse).xyz(), In(scaled), Out(mPSOutDiffuse).xyz());
}

SubRenderState* SEngineTexturingFactory::createInstanceImpl() { return OGRE_NEW SEngineTexturing(); }

}  // namespace KQ7
