// The engine's own programs, their parameters and their material-script form (see
// KQ7ShaderGeneratorUnified.h); the program texts are in KQ7ShaderGeneratorUnifiedText.cpp.
#include "KQ7ShaderGeneratorUnified.h"

#include "KQ7Root.h"
#include "KQ7Scene.h"

namespace KQ7 {

namespace {

// The renderers whose language is not GLSL; any other is OpenGL.
struct LanguageRow {
  const char* renderSystem;
  const char* language;
  bool direct3D;
};
const LanguageRow LANGUAGES[] = {
    {"Direct3D9 Rendering Subsystem", "hlsl", true},       {"Direct3D11 Rendering Subsystem", "hlsl", true},
    {"OpenGL ES 2.x Rendering Subsystem", "glsles", false}, {"Metal Rendering Subsystem", "glsles", false},
    {"Vulkan Rendering Subsystem", "glslang", false},
};

// Looks the renderer in use up in the table. Without a root or a render system no row matches and
// the answer is plain GLSL, as it is for a renderer the table doesn't list.
LanguageRow languageInUse() {
  SRoot* root = SRoot::getSingletonPtr();
  Ogre::RenderSystem* system = root ? root->GetOgreRenderSystem() : nullptr;
  const std::string name = system ? system->getName() : "";
  for (const LanguageRow& row : LANGUAGES) {
    if (name == row.renderSystem) return row;
  }
  return {"", "glsl", false};
}

void bindAuto(Ogre::GpuProgramParametersSharedPtr params, const std::string& name, const char* autoName,
              size_t extra = 0) {
  // OGRE's table of automatic constants gives the type behind a script name such as world_matrix.
  // The pointer is used unchecked, so autoName has to be a name OGRE knows.
  const Ogre::GpuProgramParameters::AutoConstantDefinition* definition =
      Ogre::GpuProgramParameters::getAutoConstantDefinition(autoName);
  params->setNamedAutoConstant(name, definition->acType, extra);
}

}  // namespace

SShaderGeneratorUnified::SShaderGeneratorUnified(SScene* scene, Ogre::Technique* technique, Ogre::Pass* pass,
                                                 ShaderType type, bool ignoreSlicePlane)
    : SShaderGenerator(scene, technique, pass, type, ignoreSlicePlane) {
  if (type == SHADER_FRAGMENT && scene) specialisation = ProgramSpecialisation::Of(scene->GetOgreScenePointer(), pass);
}

std::string SShaderGeneratorUnified::GetProgramName() const {
  // The suffix keeps apart fragment programs of one variant whose texts differ by specialisation.
  // ApplyShader looks programs up by this name, so two different texts must not share it. The
  // vertex text does not depend on the specialisation.
  return type == SHADER_FRAGMENT ? shaderName + specialisation.Suffix(lit(), lightCount) : shaderName;
}

// These names tie together the sampler declarations in the fragment text, the look-ups of sample()
// and the unit numbers bound to them. A name can be changed here alone, except reflectMap, which
// writeReflection also writes out itself.
const char* SShaderGeneratorUnified::SamplerOf(ShaderMapType role) {
  switch (role) {
    case MAP_AMBIENT: return "ambMap";
    case MAP_DIFFUSE: return "diffuseMap";
    case MAP_NORMAL: return "normalMap";
    case MAP_SPECULAR: return "specMap";
    case MAP_EMISSIVE: return "illMap";
    case MAP_REFLECTION: return "reflectMap";
    case MAP_REFMASK: return "reflectMskMap";
    default: return nullptr;
  }
}

// True when the vertex program itself turns the normal to world space. With a normal map on a lit
// pass the fragment program does that through iTWMat; an unlit pass needs a normal only for its
// reflection.
bool SShaderGeneratorUnified::needsWitMat() const {
  if (!has(MAP_NORMAL)) return lit() || has(MAP_REFLECTION);
  return !lit() && has(MAP_REFLECTION);
}

void SShaderGeneratorUnified::ComputeShaderCode() {
  if (type == SHADER_VERTEX) {
    BuildVertexShader();
  } else {
    BuildFragmentShader();
  }
}

void SShaderGeneratorUnified::ApplyShader() {
  const LanguageRow language = languageInUse();
  const bool vertex = type == SHADER_VERTEX;
  const Ogre::GpuProgramType programType = vertex ? Ogre::GPT_VERTEX_PROGRAM : Ogre::GPT_FRAGMENT_PROGRAM;
  const std::string name = GetProgramName();
  // Programs are shared by name: the first pass of a variant creates the program, later ones find
  // it and skip the text and the defaults.
  Ogre::GpuProgramPtr program = Ogre::GpuProgramManager::getSingleton().getByName(name, Ogre::RGN_DEFAULT);
  if (!program) {
    ComputeShaderCode();
    Ogre::HighLevelGpuProgramPtr made = Ogre::HighLevelGpuProgramManager::getSingleton().createProgram(
        name, Ogre::RGN_DEFAULT, language.language, programType);
    made->setSource(programText().str());
    // Direct3D compiles for a named shader model, which has to be known before the program is
    // loaded.
    if (language.direct3D) made->setParameter("target", vertex ? "vs_3_0" : "ps_3_0");
    // The driver drops uniforms a variant declares but never reads; their bindings go unused.
    Ogre::GpuProgramParametersSharedPtr defaults = made->getDefaultParameters();
    defaults->setIgnoreMissingParams(true);
    bindDefaults(defaults, language.direct3D || std::string(language.language) == "glslang");
    made->load();
    mGeneratedShaders.push_back(made);
    program = made;
  }
  // Checked for found programs too: one that failed stays registered under its name, so later
  // passes end here without compiling it again.
  if (program->hasCompileError()) {
    if (vertex) {
      pass->setVertexProgram("", true);
    } else {
      pass->setFragmentProgram("", true);
    }
    return;
  }
  Ogre::GpuProgramParametersSharedPtr params;
  if (vertex) {
    pass->setVertexProgram(name, true);
    params = pass->getVertexProgramParameters();
  } else {
    pass->setFragmentProgram(name, true);
    params = pass->getFragmentProgramParameters();
  }
  // Setting the program with true has just reset the pass's parameters to the program's defaults,
  // so the pass's own values must come after it. A parameter the compiled program lacks is skipped
  // instead of raising an error.
  params->setIgnoreMissingParams(true);
  setPassValues(params);
}

// Binds what is the same for the passes that share the program. The conditions follow those under
// which the Build methods declare the uniforms, so a uniform added to the text needs its binding
// here or in setPassValues.
void SShaderGeneratorUnified::bindDefaults(Ogre::GpuProgramParametersSharedPtr params, bool noSamplers) const {
  if (type == SHADER_VERTEX) {
    bindAuto(params, "wMat", "world_matrix");
    if (needsWitMat()) bindAuto(params, "witMat", "inverse_transpose_world_matrix");
    bindAuto(params, "wvpMat", "worldviewproj_matrix");
    for (size_t j : projectedUnits()) bindAuto(params, "texViewProj" + std::to_string(j), "texture_viewproj_matrix", j);
    return;
  }
  bindAuto(params, "fogParams", "fog_params");
  bindAuto(params, "fogColor", "fog_colour");
  // slicePlane comes from a shared parameter set, which OGRE must already know by this name when
  // the program is made.
  if (!ignoreSlicePlane) params->addSharedParameters("KQ7SlicePlaneParams");
  if (lit() || has(MAP_REFLECTION)) bindAuto(params, "camPos", "camera_position");
  if (lit()) {
    bindAuto(params, "ambient", "ambient_light_colour");
    if (!vertexColour) {
      bindAuto(params, "matAmb", "surface_ambient_colour");
      bindAuto(params, "matDif", "surface_diffuse_colour");
    }
    bindAuto(params, "matEmissive", "surface_emissive_colour");
    bindAuto(params, "matSpec", "surface_specular_colour");
    bindAuto(params, "matShininess", "surface_shininess");
    // The same lightSlots() sizes the arrays and bounds the loop in the text, and the three have
    // to agree.
    const size_t lights = static_cast<size_t>(lightSlots());
    bindAuto(params, "lightDif", "light_diffuse_colour_power_scaled_array", lights);
    bindAuto(params, "lightPos", "light_position_array", lights);
    bindAuto(params, "lightAtt", "light_attenuation_array", lights);
    bindAuto(params, "spotlightParams", "spotlight_params_array", lights);
    bindAuto(params, "spotlightDir", "light_direction_array", lights);
    bindAuto(params, "lightCount", "light_count");
  }
  if (tangentFrame()) {
    bindAuto(params, "iTWMat", "inverse_transpose_world_matrix");
    params->setNamedConstant("normalMul", 1.0f);
  }
  if (has(MAP_REFLECTION)) params->setNamedConstant("reflectivity", 1.0f);
  if (has(FEATURE_FRESNEL)) {
    params->setNamedConstant("fresnelMul", 1.0f);
    params->setNamedConstant("fresnelPow", 1.0f);
  }
  // For Direct3D and glslang the unit is fixed by the number in the SAMPLER2D or SAMPLERCUBE line
  // of the text, so there is no uniform to set.
  if (noSamplers) return;
  for (size_t j = 0; j < roles.size(); j++) {
    if (const char* sampler = SamplerOf(roles[j])) params->setNamedConstant(sampler, static_cast<int>(j));
  }
}

// Sets what may differ between passes that share one program. The values go to the pass's
// parameters and not to the program's defaults, from which the next pass would inherit them.
void SShaderGeneratorUnified::setPassValues(Ogre::GpuProgramParametersSharedPtr params) const {
  if (type == SHADER_VERTEX) {
    // bindDefaults leaves texMat out, so an animated set gets its matrix only through this loop.
    for (unsigned int set : uvSets) {
      if (IsUvAnimated(set)) bindAuto(params, "texMat" + std::to_string(set), "texture_matrix", set);
    }
    return;
  }
  if (tangentFrame()) params->setNamedConstant("normalMul", 1.0f);
  if (has(MAP_REFLECTION)) params->setNamedConstant("reflectivity", reflectionFactor);
  if (has(FEATURE_FRESNEL)) {
    // With a reflectionFactor of 0.8 and a shininess of 51 the multiplier is 1.2 and the power 51
    // / 255 * 10 * 0.8 = 1.6.
    params->setNamedConstant("fresnelMul", 1.5f * reflectionFactor);
    params->setNamedConstant("fresnelPow", pass->getShininess() / 255.0f * 10.0f * reflectionFactor);
  }
}

// Writes two delegates over one source file, one for HLSL and one for the GLSL family, and a
// unified program from which OGRE takes the delegate the renderer supports. The names are the
// variant's without the specialisation suffix, and the light arrays have lightCount entries.
std::string SShaderGeneratorUnified::GetProgram() {
  const std::string& n = shaderName;
  std::ostringstream text;
  if (type == SHADER_VERTEX) {
    text << "vertex_program " << n << "_HLSL hlsl\n{\n\tsource " << n << "VP.glsl\n\ttarget vs_3_0\n}\n";
    text << "vertex_program " << n << "_GL glsl glsles glslang\n{\n\tsource " << n << "VP.glsl\n}\n";
    text << "vertex_program " << n << " unified\n{\n\tdelegate " << n << "_HLSL\n\tdelegate " << n << "_GL\n";
    text << "\tdefault_params\n\t{\n\t\tparam_named_auto wMat world_matrix\n";
    if (needsWitMat()) text << "\t\tparam_named_auto witMat inverse_transpose_world_matrix\n";
    text << "\t\tparam_named_auto wvpMat worldviewproj_matrix\n";
    for (size_t j : projectedUnits()) {
      text << "\t\tparam_named_auto texViewProj" << j << " texture_viewproj_matrix " << j << "\n";
    }
    text << "\t}\n}\n";
    lastProgram = text.str();
    return lastProgram;
  }
  text << "fragment_program " << n << "_HLSL hlsl\n{\n\tsource " << n << "FP.glsl\n\ttarget ps_3_0\n}\n";
  text << "fragment_program " << n << "_GL glsl glsles glslang\n{\n\tsource " << n << "FP.glsl\n";
  text << "\tdefault_params\n\t{\n";
  for (size_t j = 0; j < roles.size(); j++) {
    if (const char* sampler = SamplerOf(roles[j])) text << "\t\tparam_named " << sampler << " int " << j << "\n";
  }
  text << "\t}\n}\n";
  text << "fragment_program " << n << " unified\n{\n\tdelegate " << n << "_HLSL\n\tdelegate " << n << "_GL\n";
  text << "\tdefault_params\n\t{\n\t\tparam_named_auto fogParams fog_params\n\t\tparam_named_auto fogColor fog_colour\n";
  if (!lit()) {
    if (has(MAP_REFLECTION)) text << "\t\tparam_named_auto camPos camera_position\n";
  } else {
    text << "\t\tparam_named_auto ambient ambient_light_colour\n";
    const char* arrays[][2] = {{"lightDif", "light_diffuse_colour_power_scaled_array"},
                               {"lightPos", "light_position_array"},
                               {"lightAtt", "light_attenuation_array"},
                               {"spotlightParams", "spotlight_params_array"},
                               {"spotlightDir", "light_direction_array"}};
    for (const auto& row : arrays) text << "\t\tparam_named_auto " << row[0] << " " << row[1] << " " << lightCount << "\n";
    text << "\t\tparam_named_auto lightCount light_count\n";
    text << "\t\tparam_named_auto camPos camera_position\n";
    if (!vertexColour) {
      text << "\t\tparam_named_auto matAmb surface_ambient_colour\n\t\tparam_named_auto matDif surface_diffuse_colour\n";
    }
    text << "\t\tparam_named_auto matEmissive surface_emissive_colour\n\t\tparam_named_auto matSpec surface_specular_colour\n";
    text << "\t\tparam_named_auto matShininess surface_shininess\n";
  }
  if (tangentFrame()) text << "\t\tparam_named_auto iTWMat inverse_transpose_world_matrix\n\t\tparam_named normalMul float 1\n";
  if (has(MAP_REFLECTION)) {
    text << "\t\tparam_named reflectivity float 1.0\n";
    if (has(FEATURE_FRESNEL)) text << "\t\tparam_named fresnelMul float 1.0\n\t\tparam_named fresnelPow float 1.0\n";
  }
  text << "\t}\n}\n";
  lastProgram = text.str();
  return lastProgram;
}

// Lists only what the reference itself sets, such as the matrices of animated UV sets; the other
// bindings stand in the default_params that GetProgram writes.
std::string SShaderGeneratorUnified::GetUniformParams() {
  std::ostringstream text;
  if (type == SHADER_VERTEX) {
    text << "\t\t\tvertex_program_ref " << shaderName << "\n\t\t\t{\n";
    for (unsigned int set : uvSets) {
      if (IsUvAnimated(set)) text << "\t\t\t\tparam_named_auto texMat" << set << " texture_matrix " << set << "\n";
    }
  } else {
    text << "\t\t\tfragment_program_ref " << shaderName << "\n\t\t\t{\n";
    if (tangentFrame()) text << "\t\t\t\tparam_named normalMul float " << 1 << "\n";
    if (has(MAP_REFLECTION)) {
      text << "\t\t\t\tparam_named reflectivity float " << 0.8 << "\n";
      if (has(FEATURE_FRESNEL)) {
        text << "\t\t\t\tparam_named fresnelMul float " << 0.8 << "\n";
        text << "\t\t\t\tparam_named fresnelPow float " << pass->getShininess() / 255.0f * 2.0f << "\n";
      }
    }
  }
  text << "\t\t\t}\n";
  lastUniformParams = text.str();
  return lastUniformParams;
}

}  // namespace KQ7
