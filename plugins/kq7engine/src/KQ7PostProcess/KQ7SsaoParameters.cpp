// The tunable uniforms of the ambient-occlusion methods: one table of rows (label, range, initial
// value) per method, shared by every handler, and the operations the viewport natives call.
#include <OgreCompositorChain.h>
#include <OgreTechnique.h>

#include "KQ7Exception.h"
#include "KQ7SsaoHandler.h"
#include "KQ7ViewPort.h"

namespace KQ7 {

namespace {

// Keeps the methods' tunable values in two places that must agree: a static table per method and
// the fragment program constants of that method's material. These rows seed the tables through
// DefaultTechniqueParameters, and registerParameters stores a table and writes it to the material.
// The getters read the table alone, while both setters first pass parameterPass, which finds the
// material's pass or throws. Setting one value refuses a bad name or range with an exception;
// setting a whole table skips such entries silently.
const struct {
  SSsaoHandler::SsaoTechnique technique;
  const char* uniform;
  const char* text;
  float minimum, maximum, value;
} PARAMETERS[] = {
    {SSsaoHandler::SSAO_TECHNIQUE_CRYTEK, "cSampleInScreenspace", "Sample in screen space", 0, 1, 1},
    {SSsaoHandler::SSAO_TECHNIQUE_CRYTEK, "cSampleLengthScreenSpace", "Screen space length (%)", 0.00001f, 1, 0.25f},
    {SSsaoHandler::SSAO_TECHNIQUE_CRYTEK, "cSampleLengthWorldSpace", "World space length (units)", 0.00001f, 10, 2},
    {SSsaoHandler::SSAO_TECHNIQUE_CRYTEK, "cOffsetScale", "Offset scale (% of sample length)", 0.00001f, 1, 0.001f},
    {SSsaoHandler::SSAO_TECHNIQUE_CRYTEK, "cDefaultAccessibility", "Default accessibility", 0, 1, 0.5f},
    {SSsaoHandler::SSAO_TECHNIQUE_CRYTEK, "cEdgeHighlight", "Edge highlight factor", 0, 1, 0.05f},
    {SSsaoHandler::SSAO_TECHNIQUE_HEMISPHERIC, "cSampleInScreenspace", "Sample in screen space", 0, 1, 1},
    {SSsaoHandler::SSAO_TECHNIQUE_HEMISPHERIC, "cSampleLengthScreenSpace", "Screen space length (%)", 0.00001f, 0.999f,
     0.04f},
    {SSsaoHandler::SSAO_TECHNIQUE_HEMISPHERIC, "cSampleLengthWorldSpace", "World space length (units)", 0.00001f, 100, 2},
    {SSsaoHandler::SSAO_TECHNIQUE_HEMISPHERIC, "cSampleLengthExponent", "Sample length exponent", 0, 1, 1},
    {SSsaoHandler::SSAO_TECHNIQUE_CREASE_SHADING, "cMinimumCrease", "Minimum crease", 0, 1, 0.2f},
    {SSsaoHandler::SSAO_TECHNIQUE_CREASE_SHADING, "cRange", "Crease range", 0, 10, 1},
    {SSsaoHandler::SSAO_TECHNIQUE_CREASE_SHADING, "cBias", "Bias", 0, 10, 1},
    {SSsaoHandler::SSAO_TECHNIQUE_CREASE_SHADING, "cAverager", "Avenger", 1, 1000, 24},
    {SSsaoHandler::SSAO_TECHNIQUE_CREASE_SHADING, "cKernelSize", "Kernel size bias", 0.1f, 10, 3},
};

// Never returns, so callers can use a pointer or iterator right after the check that guards it.
// The line is passed in because __LINE__ here would name this function instead of the failed
// check.
[[noreturn]] void refuse(const std::string& message, const char* source, long line) {
  throw SExceptionInvalidParameters(message, source, __FILE__, line, true);
}

const char* const GET_ALL = "SSsaoHandler::GetTechniqueParameters";
const char* const GET_ONE = "SSsaoHandler::GetTechniqueParameterValue";
const char* const SET_ONE = "SSsaoHandler::SeTechniqueParameterValue";
const char* const SET_ALL = "SSsaoHandler::SeTechniqueParameters";
const char* const MISSING_TECHNIQUE =
    "No such SSAO technique, or no parameters for this SSAO technique, cannot retrieve parameters!";

}  // namespace

// Gives 6 rows for Crytek, 4 for Hemispheric, 5 for CreaseShading and an empty table for any other
// value. Keys are the uniform names, so a name must be unique within its method but may recur in
// another, as cSampleInScreenspace does.
SSsaoHandler::SsaoParameters SSsaoHandler::DefaultTechniqueParameters(SsaoTechnique value) {
  SsaoParameters table;
  for (const auto& row : PARAMETERS) {
    if (row.technique == value) table[row.uniform] = {row.text, row.minimum, row.maximum, row.value};
  }
  return table;
}

// Must match the names under which CreateCompositors looks the materials up for later handlers.
std::string SSsaoHandler::methodMaterialName(SsaoTechnique value) {
  switch (value) {
    case SSAO_TECHNIQUE_CRYTEK: return "KQ7/Internal/Ssao/Method/Crytek/Material";
    case SSAO_TECHNIQUE_HEMISPHERIC: return "KQ7/Internal/Ssao/Method/Hemispheric/Material";
    case SSAO_TECHNIQUE_CREASE_SHADING: return "KQ7/Internal/Ssao/Method/CreaseShading/Material";
    default: return "";
  }
}

// Returns the member itself, so that a caller can assign to it. Any value other than the two
// layout-2 methods ends at the Crytek material.
Ogre::MaterialPtr& SSsaoHandler::methodMaterial(SsaoTechnique value) {
  if (value == SSAO_TECHNIQUE_HEMISPHERIC) return hemisphericMaterial;
  if (value == SSAO_TECHNIQUE_CREASE_SHADING) return creaseShadingMaterial;
  return crytekMaterial;
}

// The table has to be stored first, as parameterPass refuses a method without one. insert leaves
// an existing table as it is; the second call then writes the given values to both table and
// material.
void SSsaoHandler::registerParameters(SsaoTechnique value, const SsaoParameters& table) {
  ssaoTechniquesParameters.insert({value, table});
  SetTechniqueParameters(value, table);
}

Ogre::Pass* SSsaoHandler::parameterPass(const SsaoTechnique& value, const char* source) const {
  if (!supported) refuse("SSAO technique, not supported by the graphic card!", source, __LINE__);
  // Keeps SSAO_TECHNIQUE_NONE, or a layout-2 method without its G-buffer, from going on with a
  // material; the choice below would otherwise give NONE the Crytek one.
  const bool known = value == SSAO_TECHNIQUE_CRYTEK ||
                     (gbufferAvailable && (value == SSAO_TECHNIQUE_HEMISPHERIC || value == SSAO_TECHNIQUE_CREASE_SHADING));
  const Ogre::MaterialPtr& material = value == SSAO_TECHNIQUE_HEMISPHERIC       ? hemisphericMaterial
                                      : value == SSAO_TECHNIQUE_CREASE_SHADING ? creaseShadingMaterial
                                                                               : crytekMaterial;
  Ogre::Technique* technique = known && material ? material->getTechnique(0) : nullptr;
  Ogre::Pass* pass = technique ? technique->getPass(0) : nullptr;
  if (!pass) refuse("No such SSAO technique, cannot set parameters!", source, __LINE__);
  // Guarantees the setters an existing entry, so their operator[] on the map never adds an empty
  // table.
  if (!ssaoTechniquesParameters.count(value)) {
    refuse("No parameters for this SSAO technique, cannot set parameters!", source, __LINE__);
  }
  return pass;
}

// Doesn't ask whether SSAO is supported, just whether a table exists. The reference points into
// the shared map; GetTechniqueParameters hands out a copy of it.
const SSsaoHandler::SsaoParameters& SSsaoHandler::storedParameters(const SsaoTechnique& value, const char* source) const {
  auto found = ssaoTechniquesParameters.find(value);
  if (found == ssaoTechniquesParameters.end()) refuse(MISSING_TECHNIQUE, source, __LINE__);
  return found->second;
}

SSsaoHandler::SsaoParameters SSsaoHandler::GetTechniqueParameters(const SsaoTechnique& value) const {
  return storedParameters(value, GET_ALL);
}

float SSsaoHandler::GetTechniqueParameterValue(const SsaoTechnique& value, const std::string& name) const {
  const SsaoParameters& table = storedParameters(value, GET_ONE);
  auto found = table.find(name);
  if (found == table.end()) {
    refuse("No parameter named " + name + " for this SSAO technique, cannot retrieve parameter!", GET_ONE, __LINE__);
  }
  return found->second.value;
}

void SSsaoHandler::SetTechniqueParameterValue(const SsaoTechnique& value, const std::string& name,
                                              const float& parameter) {
  Ogre::Pass* pass = parameterPass(value, SET_ONE);
  SsaoParameters& table = ssaoTechniquesParameters[value];
  auto found = table.find(name);
  if (found == table.end()) {
    refuse("No parameter named " + name + " for this SSAO technique, cannot set parameter!", SET_ONE, __LINE__);
  }
  // Both limits are allowed: cAverager takes 1 and 1000 but refuses 0.5. All checks come before
  // the first write, so a refused value changes neither material nor table.
  if (parameter < found->second.minimum || parameter > found->second.maximum) {
    refuse("New value for parameter " + name + " is out of range, cannot set parameter!", SET_ONE, __LINE__);
  }
  // The material is written before the table: if Ogre throws on the name, the table still holds
  // the old value.
  pass->getFragmentProgramParameters()->setNamedConstant(name, parameter);
  found->second.value = parameter;
  // Compiled compositors render with copies of the material, so the chain must be compiled again
  // before the new value shows. That matters here only while this method is in use.
  if (enabled && technique == value) {
    Ogre::CompositorManager::getSingleton().getCompositorChain(viewport->GetOgreViewPortPointer())->_markDirty();
  }
}

void SSsaoHandler::SetTechniqueParameters(const SsaoTechnique& value, const SsaoParameters& given) {
  Ogre::Pass* pass = parameterPass(value, SET_ALL);
  // Walks the stored table, not the given one: unknown names in given are ignored and missing ones
  // keep their value.
  for (auto& stored : ssaoTechniquesParameters[value]) {
    auto wanted = given.find(stored.first);
    if (wanted == given.end()) continue;
    const float v = wanted->second.value;
    // Checked against the stored limits; those in given are not looked at. With cEdgeHighlight at
    // 1.5 and cOffsetScale at 0.5, the first stays as it was and the second is taken.
    if (v < stored.second.minimum || v > stored.second.maximum) continue;
    pass->getFragmentProgramParameters()->setNamedConstant(stored.first, v);
    stored.second.value = v;
  }
}

}  // namespace KQ7
