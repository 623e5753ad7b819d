// The per-pass shader analysis (see KQ7ShaderGenerator.h): the unified generator reads it to write
// its programs; the root's resolver applies the run-time shader kind.
#include "KQ7ShaderGenerator.h"

#include <algorithm>

#include <RTShaderSystem/OgreShaderExHardwareSkinning.h>

#include "KQ7Material.h"
#include "KQ7RTShaderExtensions.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "OgreBridge.h"

namespace KQ7 {

// The list is shared by all generators and holds shared pointers, so a program listed here stays
// alive at least until its entry is removed.
std::list<Ogre::GpuProgramPtr> SShaderGenerator::mGeneratedShaders;

namespace {

// The roles a unit keeps for itself while it is the first of them, in the order they are tried,
// with the tag the fragment program's name gives them (none: the name leaves them out).
struct OwnRole {
  SShaderGenerator::ShaderMapType role;
  const char* tag;
};
// Rows are found by role, not by position. MAP_BUMP and MAP_OTHER have no row, so a bump unit is
// treated as a diffuse-like layer by assignRole.
const OwnRole OWN_ROLES[] = {
    {SShaderGenerator::MAP_AMBIENT, "AMB"},     {SShaderGenerator::MAP_NORMAL, "NORM"},
    {SShaderGenerator::MAP_EMISSIVE, "EMI"},    {SShaderGenerator::MAP_REFMASK, "REFMASK"},
    {SShaderGenerator::MAP_REFLECTION, "REF"},  {SShaderGenerator::MAP_OPACITY, "OPAC"},
    {SShaderGenerator::MAP_SPECULAR, "SPEC"},   {SShaderGenerator::MAP_SHININESS, "SHIN"},
    {SShaderGenerator::MAP_ROUGHNESS, nullptr}, {SShaderGenerator::MAP_DIFFUSE, "DIFF"},
};

// Null stands both for a role without a row, such as MAP_OTHER, and for roughness, whose row has
// no tag. computeFragment then writes no index, coordinate set or cube mark for that unit.
const char* tagOf(SShaderGenerator::ShaderMapType role) {
  for (const OwnRole& row : OWN_ROLES) {
    if (row.role == role) return row.tag;
  }
  return nullptr;
}

// Takes its text by value because OGRE lowers a string in place; the caller's name stays as it
// was.
std::string lowered(std::string text) {
  Ogre::StringUtil::toLowerCase(text);
  return text;
}

// Whether a role is one a unit may keep for itself (diffuse is the shared one).
bool isOwnRole(SShaderGenerator::ShaderMapType role) {
  // Diffuse has a row for its tag and so passes this test too; assignRole has to rule it out
  // itself.
  for (const OwnRole& row : OWN_ROLES) {
    if (row.role == role) return true;
  }
  return false;
}

bool isCube(Ogre::TextureUnitState* unit) { return unit->getTextureType() == Ogre::TEX_TYPE_CUBE_MAP; }

bool isProjective(Ogre::TextureUnitState* unit) {
  return unit->getEffects().count(Ogre::TextureUnitState::ET_PROJECTIVE_TEXTURE) > 0;
}

// Diffuse tracking counts when it is the sole flag, ambient in any combination: ambient with
// diffuse gives true, diffuse with specular gives false.
bool usesVertexColour(Ogre::Pass* pass) {
  const Ogre::TrackVertexColourType tracking = pass->getVertexColourTracking();
  return tracking == Ogre::TVC_DIFFUSE || (tracking & Ogre::TVC_AMBIENT) != 0;
}

// Tells whether the unit changes its UVs at all, moving or not. A fixed scale of 2 without any
// effect gives true, while an environment map or projective effect alone gives false.
bool isAnimated(Ogre::TextureUnitState* unit) {
  for (const auto& effect : unit->getEffects()) {
    switch (effect.second.type) {
      case Ogre::TextureUnitState::ET_UVSCROLL:
      case Ogre::TextureUnitState::ET_USCROLL:
      case Ogre::TextureUnitState::ET_VSCROLL:
      case Ogre::TextureUnitState::ET_ROTATE:
      case Ogre::TextureUnitState::ET_TRANSFORM:
        return true;
      default:
        break;
    }
  }
  return unit->getTextureUScroll() != 0 || unit->getTextureVScroll() != 0 || unit->getTextureUScale() != 1 ||
         unit->getTextureVScale() != 1 || unit->getTextureRotate() != Ogre::Radian(0);
}

}  // namespace

SShaderGenerator::SShaderGenerator(SScene* scene, Ogre::Technique* technique, Ogre::Pass* pass, ShaderType type,
                                   bool ignoreSlicePlane)
    : type(type), pass(pass), technique(technique), scene(scene), ignoreSlicePlane(ignoreSlicePlane) {
  // The analysis appends to the unit lists and sets bits in config without clearing them first, so
  // it relies on the empty members of a new object and should run once for each.
  ComputePass();
}

// Leaves the pass null, so ComputePass returns at once, and sets the light count to 0 in place of
// the usual 6.
SShaderGenerator::SShaderGenerator() : lightCount(0) {}

std::stringstream& SShaderGenerator::programText() {
  if (!programStream) programStream = std::make_unique<std::stringstream>();
  return *programStream;
}

// The variant name is built as a plain string: a stream per pass and kind cost more than the
// analysis it names.
void SShaderGenerator::ComputePass() {
  if (!pass) return;
  std::string name = "KQ7";
  // Decided before the kinds part, so IsAlphaRejected answers for all of them. The limit is
  // exclusive: a reject value of 120 gives false, 121 gives true.
  alphaRejected = pass->getAlphaRejectValue() > 120;
  if (type == SHADER_FRAGMENT) {
    computeFragment(name);
  } else if (type == SHADER_VERTEX) {
    computeVertex(name);
  } else if (type == SHADER_RTSS) {
    computeRuntimeShaderState();
    // Returns before the name is stored: a run-time shader pass has an empty shader name and is
    // described by its render state instead.
    return;
  } else {
    return;
  }
  shaderName = name;
}

SShaderGenerator::ShaderMapType SShaderGenerator::assignRole(Ogre::TextureUnitState* unit) {
  // The result depends on the units seen before, so callers pass each unit once, in index order.
  // Units read as ambient, diffuse and ambient get ambient, diffuse and other, and config ends as
  // 2 | 4 | 1 = 7. For the run-time kind the same units get diffuse, other and other, and config
  // is 5.
  const ShaderMapType role = SPass::GetTextureUnitType(unit);
  // The run-time shader system blends an ambient map like any other layer.
  const bool ambientAsLayer = type == SHADER_RTSS && role == MAP_AMBIENT;
  const bool ownRole = role != MAP_DIFFUSE && !ambientAsLayer && isOwnRole(role);
  if (ownRole && !has(role)) {
    config |= role;
    return role;
  }
  // Has to be read before the bit is set below: the first diffuse-like unit becomes the diffuse
  // map, and later ones share MAP_OTHER.
  const ShaderMapType diffuseLike = has(MAP_DIFFUSE) ? MAP_OTHER : MAP_DIFFUSE;
  config |= diffuseLike;
  return diffuseLike;
}

// Builds the name in a fixed order: lighting, pass flags, units, projected units, light count. A
// plain lit pass with one diffuse map gives "KQ7fpLightGEN0DIFF", the character of its coordinate
// set, then "L6".
void SShaderGenerator::computeFragment(std::string& name) {
  if (pass->getLightingEnabled()) {
    name += "fpLightGEN";
  } else {
    name += "fpNoLightGEN";
    noLighting = true;
    lightCount = 0;
  }
  vertexColour = usesVertexColour(pass);
  if (ignoreSlicePlane) name += "NOSLP";
  if (vertexColour) name += "VCOLOR";
  if (alphaRejected) name += "REJECT";
  const Ogre::Pass::TextureUnitStates units = pass->getTextureUnitStates();
  for (size_t j = 0; j < units.size(); j++) {
    Ogre::TextureUnitState* unit = units[j];
    const ShaderMapType role = assignRole(unit);
    // Kept to one byte because the name stores the set as a single character.
    const unsigned int set = unit->getTextureCoordSet() & 0xFF;
    if (const char* tag = tagOf(role)) {
      name += std::to_string(j) + tag;
      if (role == MAP_REFLECTION) {
        const float factor = unit->getColourBlendMode().factor;
        // A blend factor of zero is taken as full strength, so a reflection map without a factor
        // still shows.
        reflectionFactor = factor != 0.0f ? factor : 1.0f;
        if (lowered(unit->getTextureName()).find("fresn") != std::string::npos) {
          name += "Fresnel";
          config |= FEATURE_FRESNEL;
        }
      }
      // The set goes in as a raw character, not as digits. Set 0 therefore puts a zero byte inside
      // the name, whose length must come from the string and not from a terminator.
      name += static_cast<char>(set);
      if (isCube(unit)) name += "C";
    }
    // These lists stay parallel to the pass's units: entry j describes unit j. The animated list
    // is left empty for this kind.
    uvs.push_back(set);
    roles.push_back(role);
    cubes.push_back(isCube(unit));
  }
  collectProjectives(units, name);
  // Waits until the loop has seen every unit, since the normal map and the Fresnel reflection may
  // come in either order. A lit pass with both ends in "L4" instead of "L6".
  if (has(MAP_NORMAL) && has(FEATURE_FRESNEL)) lightCount = 4;
  if (lightCount != 0) name += "L" + std::to_string(lightCount);
  collectUvSets();
}

// Unlike the fragment name, this one leaves out the light count and every role but the normal map,
// and groups the units by coordinate set.
void SShaderGenerator::computeVertex(std::string& name) {
  if (pass->getLightingEnabled()) {
    name += "vsLightGEN";
  } else {
    name += "vsNoLightGEN";
    noLighting = true;
    lightCount = 0;
  }
  vertexColour = usesVertexColour(pass);
  if (vertexColour) name += "VCOLOR";
  const Ogre::Pass::TextureUnitStates units = pass->getTextureUnitStates();
  for (size_t j = 0; j < units.size(); j++) {
    Ogre::TextureUnitState* unit = units[j];
    const bool moving = isAnimated(unit);
    const ShaderMapType role = assignRole(unit);
    if (role == MAP_NORMAL) name += std::to_string(j) + "NORM";
    uvs.push_back(unit->getTextureCoordSet() & 0xFF);
    animated.push_back(moving);
    roles.push_back(role);
    cubes.push_back(isCube(unit));
  }
  // Must come before the naming loop below, which walks the sorted sets it makes.
  collectUvSets();
  // Writes each set once, followed by the marks of the units that use it. With units 0 and 1 both
  // on set 0 and only unit 1 animated, this adds "01A": the set, then the unit's index and its
  // mark.
  for (unsigned int set : uvSets) {
    name += std::to_string(set);
    for (size_t j = 0; j < uvs.size(); j++) {
      if (uvs[j] != set) continue;
      if (cubes[j]) name += "C";
      if (animated[j]) name += std::to_string(j) + "A";
    }
  }
  collectProjectives(units, name);
}

void SShaderGenerator::collectProjectives(const Ogre::Pass::TextureUnitStates& units, std::string& name) {
  projectives.clear();
  for (size_t j = 0; j < units.size(); j++) {
    // A cube map has no projected look-up; it keeps its own sampling.
    const bool projected = isProjective(units[j]) && !isCube(units[j]);
    projectives.push_back(projected);
    if (projected) name += "PROJ" + std::to_string(j);
  }
}

// Needs uvs and cubes complete. For sets 1, 0, 1 with a cube map on the last unit, uvSets becomes
// 0, 1 and cubeSets false, true: a set is marked when at least one of its units is a cube map.
void SShaderGenerator::collectUvSets() {
  uvSets = uvs;
  // Sorting comes first because std::unique drops only neighbouring duplicates.
  std::sort(uvSets.begin(), uvSets.end());
  uvSets.erase(std::unique(uvSets.begin(), uvSets.end()), uvSets.end());
  cubeSets.clear();
  for (unsigned int set : uvSets) {
    bool cube = false;
    for (size_t j = 0; j < uvs.size(); j++) cube = cube || (uvs[j] == set && cubes[j]);
    cubeSets.push_back(cube);
  }
}

namespace {

// The space a normal map's texture name says it is drawn in; 1.12 has no occlusion variant of the
// parallax mapping.
std::string normalMapSpace(const std::string& texture) {
  // The tests run in order, so a name holding both "object" and "parallax" gives object space. A
  // name with none of the parts falls back to tangent space.
  const std::string name = lowered(texture);
  const auto holds = [&name](const char* part) { return name.find(part) != std::string::npos; };
  if (holds("object")) return "object_space";
  if (holds("parallax") || holds("normheight")) return "parallax";
  return "tangent_space";
}

// Whether a metal-roughness map's texture name says its red channel holds the ambient occlusion.
bool carriesOcclusion(const std::string& texture) {
  // The parts may stand anywhere in the name and in any case: "wall_ORM.png" matches through
  // "orm".
  const std::string name = lowered(texture);
  for (const char* part : {"occlusion", "orm", "arm", "occ_"}) {
    if (name.find(part) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

void SShaderGenerator::computeRuntimeShaderState() {
  Ogre::RTShader::ShaderGenerator* generator = Ogre::RTShader::ShaderGenerator::getSingletonPtr();
  Ogre::Material* material = technique ? technique->getParent() : nullptr;
  if (!generator || !material) return;
  Ogre::RTShader::RenderState* state = generator->getRenderState(OgreBridge::ShaderGeneratorScheme(), material->getName(),
                                                                 material->getGroup(), pass->getIndex());
  if (!state) return;
  OgreBridge::ResetRenderState(*state);
  // Serves the kinds that need no parameters. The others are created by hand below and join the
  // state once their parameters are set.
  const auto add = [generator, state](const std::string& kind) {
    Ogre::RTShader::SubRenderState* added = generator->createSubRenderState(kind);
    state->addTemplateSubRenderState(added);
    return added;
  };
  // The bone limit is set on the factory's single instance, so it is not confined to this pass.
  if (Ogre::RTShader::HardwareSkinningFactory* skinning = Ogre::RTShader::HardwareSkinningFactory::getSingletonPtr()) {
    skinning->setMaxCalculableBoneCount(80);
  }
  vertexColour = usesVertexColour(pass);
  if (vertexColour) add(OgreBridge::VertexColourType());
  if (!ignoreSlicePlane) add(SRS_CLIP_PLANE);
  bool normalMapped = false;
  bool roughnessLit = false;
  Ogre::TextureUnitState* reflection = nullptr;
  size_t reflectionIndex = 0;
  SEngineTexturing* texturing = nullptr;
  // Creates the engine's texturing state on first use and then returns the same one, so a pass has
  // at most one. The cast relies on this kind being created as an SEngineTexturing.
  const auto engineTexturing = [&]() {
    if (!texturing) texturing = static_cast<SEngineTexturing*>(generator->createSubRenderState(SRS_ENGINE_TEXTURING));
    return texturing;
  };
  const auto keepOutOfColour = [&](size_t i) { engineTexturing()->SkipUnit(static_cast<unsigned short>(i)); };
  const Ogre::Pass::TextureUnitStates units = pass->getTextureUnitStates();
  for (size_t i = 0; i < units.size(); i++) {
    Ogre::TextureUnitState* unit = units[i];
    // Gives each own role to one unit at most, so no case below other than the default runs twice
    // for a pass. An ambient map arrives here as diffuse or other.
    const ShaderMapType role = assignRole(unit);
    // These maps hold surface data rather than colour and would tint the result if blended as
    // layers.
    if (role == MAP_NORMAL || role == MAP_SHININESS || role == MAP_REFMASK || role == MAP_ROUGHNESS) keepOutOfColour(i);
    switch (role) {
      case MAP_NORMAL: {
        // 1.12's normal-map lighting is a lighting model of its own: it takes the per-pixel one's place.
        Ogre::RTShader::SubRenderState* lighting = generator->createSubRenderState(OgreBridge::NormalMapLightingType());
        lighting->setParameter("texture", unit->getTextureName());
        lighting->setParameter("texcoord_index", std::to_string(unit->getTextureCoordSet()));
        lighting->setParameter("normalmap_space", normalMapSpace(unit->getTextureName()));
        state->addTemplateSubRenderState(lighting);
        normalMapped = true;
        break;
      }
      case MAP_ROUGHNESS: {
        Ogre::RTShader::SubRenderState* lighting = generator->createSubRenderState(SRS_ADV_COOK_TORRANCE_LIGHTING);
        lighting->setParameter("texture", unit->getTextureName());
        if (carriesOcclusion(unit->getTextureName())) lighting->setParameter("occlusion", "YES");
        state->addTemplateSubRenderState(lighting);
        roughnessLit = true;
        break;
      }
      case MAP_EMISSIVE: {
        Ogre::RTShader::SubRenderState* blending = generator->createSubRenderState(OgreBridge::LayeredBlendingType());
        OgreBridge::SetLayerBlendAdd(*blending, static_cast<unsigned short>(i));
        state->addTemplateSubRenderState(blending);
        break;
      }
      case MAP_OPACITY:
        add(OgreBridge::AlphaTestType());
        break;
      case MAP_SPECULAR:
        // Changes the pass's own unit, not the render state, so the setting stays on the material.
        unit->setColourOperationEx(Ogre::LBX_MODULATE, Ogre::LBS_TEXTURE, Ogre::LBS_SPECULAR);
        break;
      case MAP_REFLECTION:
        // Only remembered here: how a reflection is used depends on a roughness map that may sit
        // in a later unit.
        reflection = unit;
        reflectionIndex = i;
        break;
      default:
        break;
    }
  }
  // The normal-map and roughness cases bring their own lighting, so the per-pixel model is added
  // only without them, and two-sided lighting only along with it.
  if (!normalMapped && !roughnessLit) {
    add(OgreBridge::PerPixelLightingType());
    if (pass->getCullingMode() == Ogre::CULL_NONE) add(SRS_TWO_SIDED_LIGHTING);
  }
  // On a lit pass the reflection comes over the lit colour, as in the engine's own programs; an
  // unlit pass layers it like its other units.
  if (reflection && !roughnessLit && pass->getLightingEnabled()) {
    // Read from the unit again because the reflectionFactor member is filled by computeFragment,
    // which does not run for this kind.
    const float factor = reflection->getColourBlendMode().factor;
    engineTexturing()->AddUnit(static_cast<unsigned short>(reflectionIndex), factor != 0.0f ? factor : 1.0f);
  }
  if (roughnessLit) {
    std::string environment;
    // This value is used with the scene's default environment; a reflection map of the pass
    // replaces it.
    std::string luminance = "1.0";
    if (reflection) {
      // The reflection map lights the surface instead of being layered on its colour.
      keepOutOfColour(reflectionIndex);
      environment = reflection->getTextureName();
      const float factor = reflection->getColourBlendMode().factor;
      // Four times the blend factor, with zero again read as 1: a factor of 0.25 gives "1.000000",
      // zero gives "4.000000".
      luminance = Ogre::StringUtil::format("%f", factor != 0.0f ? 4 * factor : 4.0f);
    } else if (scene && scene->GetDefaultIBL()) {
      environment = scene->GetDefaultIBL()->getName();
    }
    // With neither a reflection map nor a default environment in the scene, the pass gets no
    // image-based lighting.
    if (!environment.empty()) {
      Ogre::RTShader::SubRenderState* lighting = generator->createSubRenderState(SRS_IMAGE_BASED_LIGHTING);
      lighting->setParameter("texture", environment);
      lighting->setParameter("luminance", luminance);
      state->addTemplateSubRenderState(lighting);
    }
  }
  // Added last, when all units to skip or layer have been recorded. It is left out when no unit
  // asked for it.
  if (texturing) state->addTemplateSubRenderState(texturing);
}

bool SShaderGenerator::IsUvAnimated(unsigned int uvSet) const {
  // Bounded by both lists because only computeVertex fills animated; for the other kinds the
  // answer is false.
  for (size_t j = 0; j < uvs.size() && j < animated.size(); j++) {
    if (uvs[j] == uvSet && animated[j]) return true;
  }
  return false;
}

// Being first matters for MAP_OTHER, which several units may share. The run-time kind records no
// roles, so it gets -1.
int SShaderGenerator::unitOfRole(ShaderMapType role) const {
  for (size_t j = 0; j < roles.size(); j++) {
    if (roles[j] == role) return static_cast<int>(j);
  }
  return -1;
}

void SShaderGenerator::ApplyShader() {
  if (type != SHADER_RTSS || !technique) return;
  // Without a root there is nothing to tell, and the call has no effect.
  if (SRoot* root = SRoot::getSingletonPtr()) root->InvalidateGeneratedMaterial(technique->getParent());
}

}  // namespace KQ7
