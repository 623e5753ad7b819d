// The metal-roughness lighting state and its factory (see KQ7RTShaderExtensions.h): the code it
// adds to a pass's generated programs, its parameters, and its form in material scripts.
#include <RTShaderSystem/OgreShaderFFPRenderState.h>
#include <RTShaderSystem/OgreShaderFunction.h>
#include <RTShaderSystem/OgreShaderProgram.h>
#include <RTShaderSystem/OgreShaderProgramSet.h>
#include <RTShaderSystem/OgreShaderRenderState.h>

#include <OgreMaterialSerializer.h>
#include <OgreScriptCompiler.h>

#include "KQ7RTShaderExtensions.h"

namespace KQ7 {

using namespace Ogre::RTShader;
using Ogre::GpuProgramParameters;

namespace {

// Right after the vertex transform; in the fragment program after the texturing has left the
// surface's colour in the output, the material first, then the lights.
const int VS_STAGE = 101;
// The lights' stage reads the locals that the material stage fills, so its number must stay the
// higher one.
const int PS_MATERIAL_STAGE = 350;
const int PS_LIGHTS_STAGE = 360;

}  // namespace

// The shader system sorts a pass's states by this number. createCpuSubPrograms looks for locals
// left by other states (object-space position, view-space normal, shadow factor) and finds them
// only if those states come earlier.
int AdvancedCookTorranceLighting::getExecutionOrder() const { return 300; }

// Copies the settings and the light count. The sampler index, the light arrays and the bound
// parameters belong to one generated pass; preAddToRenderState, createCpuSubPrograms and
// updateGpuProgramsParams fill them for each instance. The cast requires a source of this same
// class.
void AdvancedCookTorranceLighting::copyFrom(const SubRenderState& other) {
  const auto& source = static_cast<const AdvancedCookTorranceLighting&>(other);
  metalRoughnessMap = source.metalRoughnessMap;
  occlusion = source.occlusion;
  lightCount = source.lightCount;
}

bool AdvancedCookTorranceLighting::setParameter(const Ogre::String& name, const Ogre::String& value) {
  // An empty value is refused, so "texture" cannot clear a map that is already set.
  if (value.empty()) return false;
  if (name == "texture") {
    metalRoughnessMap = value;
    return true;
  }
  if (name == "occlusion") {
    occlusion = value == "ON" || value == "YES";
    return true;
  }
  return false;
}

bool AdvancedCookTorranceLighting::preAddToRenderState(const RenderState* renderState, Ogre::Pass* sourcePass,
                                                       Ogre::Pass* destinationPass) {
  // False keeps this state out of the pass's programs, so an unlit pass gets none of the code
  // below.
  if (!sourcePass->getLightingEnabled()) return false;
  const Ogre::Vector3i& lights = renderState->getLightCount();
  // The counts come by light type, but the shader gets arrays that hold all types together: 1, 1
  // and 2 lights make arrays of 4.
  lightCount = lights[0] + lights[1] + lights[2];
  if (!metalRoughnessMap.empty()) {
    destinationPass->createTextureUnitState(metalRoughnessMap, 0);
    // The unit was appended last: after two existing units the map sits at index 2, and the
    // sampler is bound to that number.
    metalRoughnessSampler = static_cast<Ogre::uint8>(destinationPass->getNumTextureUnitStates() - 1);
  }
  return true;
}

void AdvancedCookTorranceLighting::updateGpuProgramsParams(Ogre::Renderable*, const Ogre::Pass* pass,
                                                           const Ogre::AutoParamDataSource*, const Ogre::LightList*) {
  if (lightArrays.empty() || !pass->hasFragmentProgram()) return;
  const Ogre::GpuProgramParametersSharedPtr& parameters = pass->getFragmentProgramParameters();
  // Bindings stay in the parameter object, so they are made again only when a different object
  // turns up.
  if (parameters.get() == boundParameters) return;
  for (const UniformParameterPtr& array : lightArrays) {
    // A uniform the compiled program does not define is passed over; binding it by name would
    // fail.
    if (!parameters->_findNamedConstantDefinition(array->getName())) continue;
    parameters->setNamedAutoConstant(array->getName(), array->getAutoConstantType(), static_cast<size_t>(lightCount));
  }
  boundParameters = parameters.get();
}

// Resolves the parameters first, then writes calls into three stages: position, normal and
// coordinates in the vertex program, the material in the fragment program, the lights last. It
// relies on preAddToRenderState having set lightCount and metalRoughnessSampler.
bool AdvancedCookTorranceLighting::createCpuSubPrograms(ProgramSet* programSet) {
  Program* vertex = programSet->getCpuProgram(Ogre::GPT_VERTEX_PROGRAM);
  Program* fragment = programSet->getCpuProgram(Ogre::GPT_FRAGMENT_PROGRAM);
  Function* vertexMain = vertex->getEntryPointFunction();
  Function* fragmentMain = fragment->getEntryPointFunction();

  vertex->addDependency(FFP_LIB_TRANSFORM);
  fragment->addDependency(FFP_LIB_TRANSFORM);
  fragment->addDependency(FFP_LIB_TEXTURING);
  fragment->addDependency("SGXLib_CookTorrance");
  // Must equal the length given to the light arrays further down.
  fragment->addPreprocessorDefines(Ogre::StringUtil::format("LIGHT_COUNT=%d", lightCount));

  ParameterPtr vertexUvIn;
  ParameterPtr vertexUvOut = vertexMain->getOutputParameter(Parameter::SPC_TEXTURE_COORDINATE0, Ogre::GCT_FLOAT2);
  // Recorded before the resolve calls make vertexUvOut non-null. If another state already writes
  // the coordinates, that output is shared and no second assignment is made.
  const bool passUvThrough = !vertexUvOut;
  if (passUvThrough) {
    vertexUvIn = vertexMain->resolveInputParameter(Parameter::SPC_TEXTURE_COORDINATE0, Ogre::GCT_FLOAT2);
    vertexUvOut = vertexMain->resolveOutputParameter(Parameter::SPC_TEXTURE_COORDINATE0, Ogre::GCT_FLOAT2);
  }
  ParameterPtr uv = fragmentMain->resolveInputParameter(vertexUvOut);

  // A state that has already worked on the vertex position leaves its result in a local; the raw
  // input serves only when there is none.
  ParameterPtr position = vertexMain->getLocalParameter(Parameter::SPC_POSITION_OBJECT_SPACE);
  if (!position) position = vertexMain->resolveInputParameter(Parameter::SPC_POSITION_OBJECT_SPACE);
  ParameterPtr viewPositionOut = vertexMain->resolveOutputParameter(Parameter::SPC_POSITION_VIEW_SPACE, Ogre::GCT_FLOAT3);
  ParameterPtr viewPosition = fragmentMain->resolveInputParameter(viewPositionOut);
  UniformParameterPtr worldView = vertex->resolveParameter(GpuProgramParameters::ACT_WORLDVIEW_MATRIX);

  ParameterPtr objectNormal;
  ParameterPtr viewNormalOut;
  // A normal already computed in the fragment program wins. objectNormal then stays null, which
  // also leaves out the normal's transform in the vertex stage.
  ParameterPtr viewNormal = fragmentMain->getLocalParameter(Parameter::SPC_NORMAL_VIEW_SPACE);
  if (!viewNormal) {
    objectNormal = vertexMain->resolveInputParameter(Parameter::SPC_NORMAL_OBJECT_SPACE, Ogre::GCT_FLOAT3);
    viewNormalOut = vertexMain->resolveOutputParameter(Parameter::SPC_NORMAL_VIEW_SPACE, Ogre::GCT_FLOAT3);
    viewNormal = fragmentMain->resolveInputParameter(viewNormalOut);
  }

  ParameterPtr diffuse = fragmentMain->resolveOutputParameter(Parameter::SPC_COLOR_DIFFUSE);
  fragmentMain->resolveLocalParameter(Parameter::SPC_COLOR_SPECULAR);
  UniformParameterPtr sceneColour = fragment->resolveParameter(GpuProgramParameters::ACT_DERIVED_SCENE_COLOUR);
  UniformParameterPtr surfaceDiffuse = fragment->resolveParameter(GpuProgramParameters::ACT_SURFACE_DIFFUSE_COLOUR);
  ParameterPtr baseColor = fragmentMain->resolveLocalParameter(Ogre::GCT_FLOAT4, "baseColor");
  ParameterPtr ambientColor = fragmentMain->resolveLocalParameter(Ogre::GCT_FLOAT4, "ambientColor");
  ParameterPtr metalRoughness = fragmentMain->resolveLocalParameter(Ogre::GCT_FLOAT2, "metalRoughness");

  auto vertexStage = vertexMain->getStage(VS_STAGE);
  if (passUvThrough) vertexStage.assign(vertexUvIn, vertexUvOut);
  vertexStage.callFunction("FFP_Transform", In(worldView), In(position), Out(viewPositionOut));
  if (objectNormal) {
    UniformParameterPtr normalMatrix = vertex->resolveParameter(GpuProgramParameters::ACT_NORMAL_MATRIX);
    // 1.12 writes no "mul" for GLSL; the transform library multiplies a vector by a 3 x 3 matrix.
    vertexStage.callFunction("FFP_Transform", In(normalMatrix), In(objectNormal), Out(viewNormalOut));
  }

  auto material = fragmentMain->getStage(PS_MATERIAL_STAGE);
  material.assign(sceneColour, ambientColor);
  if (!metalRoughnessMap.empty()) {
    UniformParameterPtr sampler =
        fragment->resolveParameter(Ogre::GCT_SAMPLER2D, metalRoughnessSampler, Ogre::GPV_GLOBAL, "metalRoughnessSampler");
    ParameterPtr mrSample = fragmentMain->resolveLocalParameter(Ogre::GCT_FLOAT4, "mrSample");
    material.sampleTexture(sampler, uv, mrSample);
    // Green and blue of the map become x and y of metalRoughness; without a map the red and green
    // of the material's specular colour fill the same two.
    material.assign(In(mrSample).mask(Operand::OPM_YZ), metalRoughness);
    if (occlusion) material.mul(In(ambientColor).xyz(), In(mrSample).x(), Out(ambientColor).xyz());
  } else {
    UniformParameterPtr specular = fragment->resolveParameter(GpuProgramParameters::ACT_SURFACE_SPECULAR_COLOUR);
    material.assign(In(specular).xy(), metalRoughness);
  }
  // Three steps in this order: the texturing's colour is read into baseColor (0.8 times a surface
  // diffuse of 0.5 gives 0.4), then the output's colour is cleared so that the lights' call starts
  // from black, and alpha, which the clearing spares, is scaled on its own.
  material.mul(In(surfaceDiffuse).xyz(), In(diffuse).xyz(), Out(baseColor).xyz());
  material.assign(In(Ogre::Vector3::ZERO), Out(diffuse).xyz());
  material.mul(In(surfaceDiffuse).w(), In(diffuse).w(), Out(diffuse).w());
  // OGRE 1.12's program model has no structures: the pixel's parameters are three plain locals.
  ParameterPtr diffuseColor = fragmentMain->resolveLocalParameter(Ogre::GCT_FLOAT3, "pixelDiffuseColor");
  ParameterPtr f0 = fragmentMain->resolveLocalParameter(Ogre::GCT_FLOAT3, "pixelF0");
  ParameterPtr roughness = fragmentMain->resolveLocalParameter(Ogre::GCT_FLOAT1, "pixelRoughness");
  material.callFunction("PBR_MakeParams",
                        {In(baseColor).xyz(), In(metalRoughness), Out(diffuseColor), Out(f0), Out(roughness)});

  // Arrays of length zero are not asked for. While lightArrays is empty, updateGpuProgramsParams
  // has nothing to bind.
  if (lightCount <= 0) return true;
  const auto lightArray = [&](GpuProgramParameters::AutoConstantType type) {
    return fragment->resolveParameter(type, static_cast<size_t>(lightCount));
  };
  UniformParameterPtr positions = lightArray(GpuProgramParameters::ACT_LIGHT_POSITION_VIEW_SPACE_ARRAY);
  UniformParameterPtr colours = lightArray(GpuProgramParameters::ACT_LIGHT_DIFFUSE_COLOUR_POWER_SCALED_ARRAY);
  UniformParameterPtr attenuations = lightArray(GpuProgramParameters::ACT_LIGHT_ATTENUATION_ARRAY);
  UniformParameterPtr spotParams = lightArray(GpuProgramParameters::ACT_SPOTLIGHT_PARAMS_ARRAY);
  UniformParameterPtr directions = lightArray(GpuProgramParameters::ACT_LIGHT_DIRECTION_VIEW_SPACE_ARRAY);
  lightArrays = {positions, colours, attenuations, spotParams, directions};
  // The operands stand in the order of the shader function's parameters. The output colour goes in
  // and out, so the call receives the zero written above.
  std::vector<Operand> operands = {In(viewNormal),   In(viewPosition), In(ambientColor), In(positions),
                                   In(colours),      In(attenuations), In(directions),   In(spotParams),
                                   In(diffuseColor), In(f0),           In(roughness),    InOut(diffuse).xyz()};
  // With a shadow factor in the fragment program the call has thirteen operands instead of twelve,
  // the factor first.
  if (ParameterPtr shadow = fragmentMain->getLocalParameter("lShadowFactor")) operands.insert(operands.begin(), In(shadow));
  fragmentMain->getStage(PS_LIGHTS_STAGE).callFunction("PBR_Lights", operands);
  return true;
}

SubRenderState* AdvancedCookTorranceLightingFactory::createInstanceImpl() {
  return OGRE_NEW AdvancedCookTorranceLighting();
}

namespace {

// A script value's text; anything but an atom reads as empty.
std::string valueText(const Ogre::AbstractNodePtr& node) {
  if (node->type != Ogre::ANT_ATOM) return "";
  return static_cast<const Ogre::AtomAbstractNode*>(node.get())->value;
}

}  // namespace

SubRenderState* AdvancedCookTorranceLightingFactory::createInstance(Ogre::ScriptCompiler* compiler,
                                                                    Ogre::PropertyAbstractNode* prop, Ogre::Pass*,
                                                                    SGScriptTranslator* translator) {
  if (prop->name != "lighting_stage" || prop->values.empty()) return nullptr;
  auto value = prop->values.begin();
  if (valueText(*value) != "metal_roughness") return nullptr;
  SubRenderState* state = createOrRetrieveInstance(translator);
  if (prop->values.size() >= 3) {
    const bool named = valueText(*++value) == "texture";
    const std::string file = valueText(*++value);
    // A file node that is no atom reads as empty and setParameter refuses it, so it ends in the
    // error too. The state is returned all the same, without a new map.
    if (!named || !state->setParameter("texture", file)) {
      compiler->addError(Ogre::ScriptCompiler::CE_INVALIDPARAMETERS, prop->file, prop->line);
    }
  }
  return state;
}

// Writes the form createInstance reads: "lighting_stage metal_roughness", followed by "texture"
// and the file when there is a map. The cast relies on the state having come from this factory.
void AdvancedCookTorranceLightingFactory::writeInstance(Ogre::MaterialSerializer* serializer, SubRenderState* state,
                                                        Ogre::Pass*, Ogre::Pass*) {
  serializer->writeAttribute(4, "lighting_stage");
  serializer->writeValue("metal_roughness");
  const Ogre::String& map = static_cast<AdvancedCookTorranceLighting*>(state)->GetMetalRoughnessMap();
  if (map.empty()) return;
  serializer->writeValue("texture");
  serializer->writeValue(map);
}

}  // namespace KQ7
