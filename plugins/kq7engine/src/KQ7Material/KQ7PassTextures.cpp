// The pass wrapper's texture units: their roles guessed from names, their order of roles, textures
// put by index and by role, per-unit transforms and the manual blend factor (see KQ7Material.h).
#include <algorithm>
#include <cctype>
#include <initializer_list>

#include "KQ7Material.h"
#include "KQ7Scene.h"
#include "KQ7Texture.h"

namespace KQ7 {

namespace {

using Role = SShaderGenerator::ShaderMapType;

// Searches for plain substrings, so a short word also hits inside a longer one: "spec" is found in
// "specular". The comparison is case-sensitive and the words are in lower case, so the text has to
// come out of lowered() first.
bool holdsAny(const std::string& text, std::initializer_list<const char*> words) {
  for (const char* word : words) {
    if (text.find(word) != std::string::npos) return true;
  }
  return false;
}

std::string lowered(std::string text) {
  // The lambda takes an unsigned char because std::tolower is undefined for negative values, which
  // a plain char can hold for bytes above 127.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

bool isEnvironmentMap(Ogre::TextureUnitState* unit) {
  return unit->getEffects().count(Ogre::TextureUnitState::ET_ENVIRONMENT_MAP) > 0;
}

// The guess, in the order its tests run; an environment map skips the first two rows, and the
// look-up of a role skips the diffuse row and takes a unit without keyword as diffuse. The row
// without words stands for the environment map itself.
struct RoleRow {
  Role role;
  bool skippedByEnvironment;
  bool skippedByLookup;
  std::initializer_list<const char*> words;
};
// The first row that matches wins, so the order is part of the rule. "lightmap_color" is ambient,
// not diffuse, and the refmask row has to stand before the reflection words, or "reflection_mask"
// would be caught by "reflect".
const RoleRow ROLE_ROWS[] = {
    {SShaderGenerator::MAP_AMBIENT, true, false, {"ambient", "lightmap", "occlusion", "_occ"}},
    {SShaderGenerator::MAP_DIFFUSE, true, true, {"diffuse", "albedo", "color", "colour"}},
    {SShaderGenerator::MAP_NORMAL, false, false, {"normal", "nrm", "norm", "_nm", "_nmap", "_ddn"}},
    {SShaderGenerator::MAP_EMISSIVE, false, false, {"emissive", "illum"}},
    {SShaderGenerator::MAP_REFMASK, false, false, {"reflection_mask", "refmask"}},
    {SShaderGenerator::MAP_REFLECTION, false, false, {}},
    {SShaderGenerator::MAP_REFLECTION, false, false, {"reflection", "reflect"}},
    {SShaderGenerator::MAP_OPACITY, false, false, {"opacity"}},
    {SShaderGenerator::MAP_SPECULAR, false, false, {"specular", "spec"}},
    {SShaderGenerator::MAP_SHININESS, false, false, {"shininess"}},
    {SShaderGenerator::MAP_ROUGHNESS, false, false, {"metallic", "metalness", "roughness", "metallicroughness", "_orm", "_arm"}},
};

// The two modes can disagree on the same unit. For "wood_color_spec.png" the plain guess stops at
// "color" and gives diffuse, while the look-up passes over that row and gives specular. For
// "wood.png" the plain guess gives MAP_OTHER and the look-up gives diffuse, so a look-up never
// returns MAP_OTHER.
Role guessRole(Ogre::TextureUnitState* unit, bool lookup) {
  const std::string text = SPass::GetTextureUnitTypedName(unit);
  const bool environment = isEnvironmentMap(unit);
  for (const RoleRow& row : ROLE_ROWS) {
    if ((row.skippedByEnvironment && environment) || (row.skippedByLookup && lookup)) continue;
    // An environment map whose text holds a normal, emissive or mask word is settled by those
    // earlier rows. Otherwise it becomes a reflection at the row without words, whatever else its
    // name says.
    if (row.words.size() == 0 ? environment : holdsAny(text, row.words)) return row.role;
  }
  return lookup ? SShaderGenerator::MAP_DIFFUSE : SShaderGenerator::MAP_OTHER;
}

// The name a unit made for a role gets.
const std::pair<Role, const char*> ROLE_NAMES[] = {
    {SShaderGenerator::MAP_AMBIENT, "ambient"},     {SShaderGenerator::MAP_DIFFUSE, "diffuse"},
    {SShaderGenerator::MAP_BUMP, "bump"},           {SShaderGenerator::MAP_NORMAL, "normal"},
    {SShaderGenerator::MAP_SPECULAR, "specular"},   {SShaderGenerator::MAP_SHININESS, "shininess"},
    {SShaderGenerator::MAP_EMISSIVE, "emissive"},   {SShaderGenerator::MAP_REFLECTION, "reflection"},
    {SShaderGenerator::MAP_REFMASK, "reflection_mask"}, {SShaderGenerator::MAP_OPACITY, "opacity"},
    {SShaderGenerator::MAP_ROUGHNESS, "roughness"},
};

void warn(const std::string& text) { Ogre::LogManager::getSingleton().logMessage("[WARNING] " + text, Ogre::LML_NORMAL); }

}  // namespace

// The unit's own name decides when it holds one of these keywords, so a unit named "diffuse" keeps
// its role whichever texture is put in it. Otherwise the texture's name is used: a unit "layer0"
// with "Wall_NRM.png" yields "wall_nrm.png", which guessRole takes as normal. The list is shorter
// than the words of the rows: "spec" or "color" in a unit's name does not count here.
std::string SPass::GetTextureUnitTypedName(Ogre::TextureUnitState* unit) {
  const std::string name = lowered(unit->getName());
  if (holdsAny(name, {"ambient", "lightmap", "occlusion", "diffuse", "bump", "normal", "emissive", "opacity",
                      "reflection_mask", "reflection", "shininess", "specular", "roughness"})) {
    return name;
  }
  return lowered(unit->getTextureName());
}

SShaderGenerator::ShaderMapType SPass::GetTextureUnitType(Ogre::TextureUnitState* unit) { return guessRole(unit, false); }

// Returns the first match in pass order, or -1. Because the look-up mode is used, a pass whose
// only unit holds "bricks.png" answers 0 for MAP_DIFFUSE, although GetTextureUnitType calls that
// unit MAP_OTHER.
int SPass::GetTextureUnitByType(SShaderGenerator::ShaderMapType type) const {
  const Ogre::Pass::TextureUnitStates& units = pass->getTextureUnitStates();
  for (size_t i = 0; i < units.size(); i++) {
    if (guessRole(units[i], true) == type) return static_cast<int>(i);
  }
  return -1;
}

std::string SPass::GetTextureUnitNameByType(SShaderGenerator::ShaderMapType type) const {
  for (const auto& row : ROLE_NAMES) {
    if (row.first == type) return row.second;
  }
  return "";
}

// Rebuilds the pass's list of units from copies. The originals are destroyed, so a unit pointer or
// index obtained before the call must not be used after it.
void SPass::OrderTexturesUnitsByType() {
  const Ogre::Pass::TextureUnitStates units = pass->getTextureUnitStates();
  if (units.size() < 2) return;
  // The roles that have a place of their own, in the order they take, the other units after
  // the normal map.
  const Role placed[] = {SShaderGenerator::MAP_AMBIENT,  SShaderGenerator::MAP_DIFFUSE,    SShaderGenerator::MAP_NORMAL,
                         SShaderGenerator::MAP_OTHER,    SShaderGenerator::MAP_REFLECTION, SShaderGenerator::MAP_EMISSIVE,
                         SShaderGenerator::MAP_ROUGHNESS, SShaderGenerator::MAP_OPACITY};
  std::map<Role, Ogre::TextureUnitState*> first;
  std::vector<Ogre::TextureUnitState*> others;
  for (Ogre::TextureUnitState* unit : units) {
    const Role role = GetTextureUnitType(unit);
    // MAP_OTHER is in the list only to mark where the remaining units go, so it must not count as
    // a place of its own. A second unit of a placed role, and roles without a place such as
    // specular, also land in others, in their former order.
    const bool hasPlace = role != SShaderGenerator::MAP_OTHER &&
                          std::find(std::begin(placed), std::end(placed), role) != std::end(placed);
    if (hasPlace && !first.count(role)) {
      first[role] = unit;
    } else {
      others.push_back(unit);
    }
  }
  // With no placed role there is nothing to sort by, and the units stay as they are, pointers
  // included.
  if (first.empty()) return;
  std::vector<Ogre::TextureUnitState*> ordered;
  // For example, the units normal, specular, diffuse A, diffuse B come out as diffuse A, normal,
  // specular, diffuse B.
  for (Role role : placed) {
    if (role == SShaderGenerator::MAP_OTHER) {
      for (Ogre::TextureUnitState* unit : others) ordered.push_back(OGRE_NEW Ogre::TextureUnitState(pass, *unit));
    } else if (first.count(role)) {
      ordered.push_back(OGRE_NEW Ogre::TextureUnitState(pass, *first[role]));
    }
  }
  // The copies have to exist before this line, since the removal deletes the units they are made
  // from. The pass then owns the copies added below.
  pass->removeAllTextureUnitStates();
  for (Ogre::TextureUnitState* unit : ordered) pass->addTextureUnitState(unit);
}

// Gives null for an index past the end, which the other methods rely on to detect a missing unit.
// The range test comes before the cast, so a large index cannot wrap round to a valid unsigned
// short.
Ogre::TextureUnitState* SPass::GetTextureUnitState(const unsigned int& index) const {
  return index < pass->getNumTextureUnitStates() ? pass->getTextureUnitState(static_cast<unsigned short>(index)) : nullptr;
}

std::string SPass::GetTextureUnitName(const unsigned int& index) const {
  Ogre::TextureUnitState* unit = GetTextureUnitState(index);
  if (!unit) return "";
  // An unnamed unit goes by its index as text, so the third one is "2"; an empty result therefore
  // means that there is no such unit.
  return unit->getName().empty() ? std::to_string(index) : unit->getName();
}

int SPass::GetTextureUnitIndexByName(const std::string& name) const {
  Ogre::TextureUnitState* unit = pass->getTextureUnitState(name);
  return unit ? pass->getTextureUnitStateIndex(unit) : -1;
}

std::string SPass::GetTextureName(const unsigned int& index) const {
  Ogre::TextureUnitState* unit = GetTextureUnitState(index);
  return unit ? unit->getTextureName() : "";
}

std::string SPass::GetTextureFileName(const unsigned int& index) const {
  Ogre::TextureUnitState* unit = GetTextureUnitState(index);
  if (!unit) return "";
  Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
  const std::string& name = unit->getTextureName();
  Ogre::FileInfoListPtr files = groups.findResourceFileInfo(groups.findGroupContainingResource(name), name, false);
  return files->empty() ? "" : files->front().filename;
}

// Although const, this can add to the scene: when the material's group has no wrapper for the
// unit's texture name yet, one is created under that name. Null means a missing unit or one
// without a texture name.
STexture* SPass::GetTexture(const unsigned int& index) const {
  Ogre::TextureUnitState* unit = GetTextureUnitState(index);
  if (!unit || unit->getTextureName().empty()) return nullptr;
  SMaterial* material = technique->GetParentMaterial();
  SScene* scene = material->GetScene();
  const std::string name = unit->getTextureName();
  STexture* texture = scene->GetTexture(material->GetGroupName(), name);
  return texture ? texture : scene->CreateTexture(material->GetGroupName(), name, name, 0, 0);
}

// A null wrapper, or one without an OGRE texture behind it, blanks the unit but leaves it in the
// pass, so the other indices do not move.
void SPass::putTexture(Ogre::TextureUnitState* unit, STexture* texture) {
  Ogre::TexturePtr ogre = texture ? texture->getOgreTexturePointer() : Ogre::TexturePtr();
  if (ogre) {
    unit->setTexture(ogre);
  } else {
    unit->setBlank();
  }
}

// An index past the end makes the units up to it. With 3 units, putting a texture at 5 creates
// units 3, 4 and 5, and only the last gets the name and texture. The ordering that follows may
// move it, so the index need not lead to the same unit afterwards.
void SPass::SetTexture(const unsigned int& index, STexture* texture, std::string name) {
  if (index >= OGRE_MAX_TEXTURE_LAYERS) {
    warn("Texture unit index out of range: " + std::to_string(index));
    return;
  }
  Ogre::TextureUnitState* unit = nullptr;
  try {
    const unsigned int count = pass->getNumTextureUnitStates();
    if (index < count && !texture) {
      // A null texture removes only the last unit, which leaves the indices before it alone until
      // the reordering. For an earlier index the units stay unchanged.
      if (index == count - 1) {
        pass->removeTextureUnitState(static_cast<unsigned short>(index));
        OrderTexturesUnitsByType();
      }
    } else if (index < count) {
      unit = pass->getTextureUnitState(static_cast<unsigned short>(index));
      putTexture(unit, texture);
      if (!name.empty()) unit->setName(name);
      // Clears the mark of a failed load, so that OGRE tries the texture again.
      unit->retryTextureLoad();
    } else if (texture) {
      while (pass->getNumTextureUnitStates() < index + 1) unit = pass->createTextureUnitState();
      if (!name.empty()) unit->setName(name);
      putTexture(unit, texture);
      unit->retryTextureLoad();
      // The reordering deletes this unit, so the pointer is dropped first; otherwise the handler
      // below could blank a destroyed unit if the ordering threw.
      unit = nullptr;
      OrderTexturesUnitsByType();
    }
  } catch (const Ogre::Exception&) {
    Ogre::LogManager::getSingleton().logMessage("[WARNING] Could not apply the texture file", Ogre::LML_NORMAL);
    if (unit) unit->setBlank();
  }
  // Also reached after a caught exception, so the generated pass follows whatever state the units
  // were left in.
  UpdateGeneratedPass(true);
}

// Reuses the unit the look-up finds and creates one only when there is none. Setting a diffuse
// texture on a pass with just "bricks.png" thus replaces that texture instead of adding a layer. A
// null texture blanks the unit.
void SPass::SetTextureByType(STexture* texture, SShaderGenerator::ShaderMapType type) {
  const int index = GetTextureUnitByType(type);
  const bool created = index < 0;
  // The limit matters only when a unit has to be added; on a full pass an existing role can still
  // be given another texture.
  if (created && pass->getNumTextureUnitStates() >= OGRE_MAX_TEXTURE_LAYERS) {
    warn("Texture unit index out of range: " + std::to_string(pass->getNumTextureUnitStates()));
    return;
  }
  Ogre::TextureUnitState* unit =
      created ? pass->createTextureUnitState() : pass->getTextureUnitState(static_cast<unsigned short>(index));
  // The name has to be set before the ordering below, which guesses the role from it.
  if (created) unit->setName(GetTextureUnitNameByType(type));
  putTexture(unit, texture);
  switch (type) {
    case SShaderGenerator::MAP_AMBIENT:
    case SShaderGenerator::MAP_DIFFUSE:
    case SShaderGenerator::MAP_EMISSIVE:
      // Emissive light is added to the colour so far, while ambient and diffuse multiply it: a
      // current value of 0.5 and a texel of 0.4 give 0.9 and 0.2.
      unit->setColourOperation(type == SShaderGenerator::MAP_EMISSIVE ? Ogre::LBO_ADD : Ogre::LBO_MODULATE);
      unit->setAlphaOperation(Ogre::LBX_MODULATE, Ogre::LBS_TEXTURE, Ogre::LBS_CURRENT, 1.0, 1.0, 0.0);
      break;
    case SShaderGenerator::MAP_REFLECTION: {
      Ogre::TexturePtr ogre = texture ? texture->getOgreTexturePointer() : Ogre::TexturePtr();
      // Six faces mean a cube map, looked up by reflection direction; a flat or absent texture
      // takes the curved mapping. Either one sets the effect that isEnvironmentMap tests.
      unit->setEnvironmentMap(true, ogre && ogre->getNumFaces() == 6 ? Ogre::TextureUnitState::ENV_REFLECTION
                                                                     : Ogre::TextureUnitState::ENV_CURVED);
      break;
    }
    case SShaderGenerator::MAP_OPACITY:
      unit->setColourOperation(Ogre::LBO_ALPHA_BLEND);
      break;
    default:
      break;
  }
  // Has to come after the last use of unit, which the reordering may delete.
  if (created) OrderTexturesUnitsByType();
  UpdateGeneratedPass(true);
}

// Unlike SetTexture with null, this removes a unit at any valid index, and the later ones move
// down before the reordering.
void SPass::RemoveTexture(const unsigned int& index) {
  if (index < pass->getNumTextureUnitStates()) {
    pass->removeTextureUnitState(static_cast<unsigned short>(index));
    OrderTexturesUnitsByType();
  }
  UpdateGeneratedPass(true);
}

// Used by the transform accessors, which throw for a missing unit where the other getters return
// null or a default. The source text is what the exception reports as its origin.
Ogre::TextureUnitState* SPass::unitOrThrow(const unsigned int& index, const char* source) const {
  Ogre::TextureUnitState* unit = GetTextureUnitState(index);
  if (!unit) OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, "Texture unit not found on material.", source);
  return unit;
}

float SPass::GetTextureUScroll(const unsigned int& index) const {
  return unitOrThrow(index, "SMaterial::GetTextureUScroll")->getTextureUScroll();
}
float SPass::GetTextureVScroll(const unsigned int& index) const {
  return unitOrThrow(index, "SMaterial::GetTextureVScroll")->getTextureVScroll();
}
float SPass::GetTextureUScale(const unsigned int& index) const {
  return unitOrThrow(index, "SMaterial::GetTextureUScale")->getTextureUScale();
}
float SPass::GetTextureVScale(const unsigned int& index) const {
  return unitOrThrow(index, "SMaterial::GetTextureVScale")->getTextureVScale();
}
float SPass::GetTextureRotate(const unsigned int& index) const {
  return unitOrThrow(index, "SMaterial::GetTextureRotate")->getTextureRotate().valueRadians();
}

// In this and the setters below, a missing unit throws before the generated pass is touched.
void SPass::SetTextureUScroll(const unsigned int& index, const float& value) {
  unitOrThrow(index, "SMaterial::SetTextureUScroll")->setTextureUScroll(value);
  UpdateGeneratedPass(true);
}
void SPass::SetTextureVScroll(const unsigned int& index, const float& value) {
  unitOrThrow(index, "SMaterial::SetTextureVScroll")->setTextureVScroll(value);
  UpdateGeneratedPass(true);
}
void SPass::SetTextureUScale(const unsigned int& index, const float& value) {
  unitOrThrow(index, "SMaterial::SetTextureUScale")->setTextureUScale(value);
  UpdateGeneratedPass(true);
}
void SPass::SetTextureVScale(const unsigned int& index, const float& value) {
  unitOrThrow(index, "SMaterial::SetTextureVScale")->setTextureVScale(value);
  UpdateGeneratedPass(true);
}
// The angle is in radians, as GetTextureRotate returns it.
void SPass::SetTextureRotate(const unsigned int& index, const float& angle) {
  unitOrThrow(index, "SMaterial::SetTextureRotate")->setTextureRotate(Ogre::Radian(angle));
  UpdateGeneratedPass(true);
}
// Speeds are in loops per second; two zeros remove the animation.
void SPass::SetTextureScrollAnimation(const unsigned int& index, const float& uSpeed, const float& vSpeed) {
  unitOrThrow(index, "SMaterial::SetScrollAnimation")->setScrollAnimation(uSpeed, vSpeed);
  UpdateGeneratedPass(true);
}
void SPass::SetTextureRotateAnimation(const unsigned int& index, const float& speed) {
  unitOrThrow(index, "SMaterial::SetRotateAnimation")->setRotateAnimation(speed);
  UpdateGeneratedPass(true);
}

void SPass::SetTextureUnitColorBlendModeFactor(const unsigned int& index, float factor) {
  Ogre::TextureUnitState* unit = GetTextureUnitState(index);
  if (!unit) return;
  // Manual blending gives texture * factor + current * (1 - factor): at 0.25, a quarter texture
  // and three quarters of the layers before. It replaces the colour operation SetTextureByType
  // chose. Black and white only fill the arguments for manual sources, which are not used here.
  unit->setColourOperationEx(Ogre::LBX_BLEND_MANUAL, Ogre::LBS_TEXTURE, Ogre::LBS_CURRENT, Ogre::ColourValue::Black,
                             Ogre::ColourValue::White, factor);
  UpdateGeneratedPass(true);
}

float SPass::GetTextureUnitColorBlendModeFactor(const unsigned int& index) const {
  Ogre::TextureUnitState* unit = GetTextureUnitState(index);
  return unit ? unit->getColourBlendMode().factor : 1.0f;
}

}  // namespace KQ7
