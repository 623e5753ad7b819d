// The rules on a compile's final tree (see KQ7ScriptRules.h). Numbers are read as OGRE reads them
// closely enough to bound them: a count below zero is the huge count OGRE's unsigned reading makes
// of it, and a size that is no number (NaN) fails the assertions OGRE's particles make.
#include "KQ7ScriptRules.h"

#include <OgreMaterialManager.h>
#include <OgrePixelFormat.h>
#include <OgreTechnique.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

namespace KQ7 {

namespace {

// The first value of a property as a number; false when it has none or it is no number.
bool firstNumber(const Ogre::PropertyAbstractNode& property, double& value) {
  if (property.values.empty() || property.values.front()->type != Ogre::ANT_ATOM) return false;
  const std::string& text = property.values.front()->getValue();
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end != text.c_str();
}

std::string whole(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", value);
  return text;
}

std::string where(const Ogre::AbstractNode& node) { return node.file + " line " + std::to_string(node.line) + ": "; }

const Ogre::ObjectAbstractNode* ownerOf(const Ogre::AbstractNode& node) {
  const Ogre::AbstractNode* parent = node.parent;
  return parent && parent->type == Ogre::ANT_OBJECT ? static_cast<const Ogre::ObjectAbstractNode*>(parent) : nullptr;
}

// The properties of an object's tree, with the objects they sit in.
std::vector<Ogre::PropertyAbstractNode*> propertiesOf(Ogre::ObjectAbstractNode& top) {
  std::vector<Ogre::PropertyAbstractNode*> found;
  std::vector<Ogre::AbstractNode*> pending{&top};
  while (!pending.empty()) {
    Ogre::AbstractNode* node = pending.back();
    pending.pop_back();
    if (node->type == Ogre::ANT_PROPERTY) {
      found.push_back(static_cast<Ogre::PropertyAbstractNode*>(node));
    } else if (node->type == Ogre::ANT_OBJECT) {
      auto* object = static_cast<Ogre::ObjectAbstractNode*>(node);
      for (auto child = object->children.rbegin(); child != object->children.rend(); ++child) {
        pending.push_back(child->get());
      }
    }
  }
  return found;
}

// A particle value outside [0, high] is brought to the nearer end, with its note.
struct ClampRow {
  const char* property;
  const char* owner;  // the class of the object it belongs to
  int64_t SScriptLimits::*high;
  const char* setting;
};
const ClampRow CLAMPS[] = {
    {"quota", "particle_system", &SScriptLimits::particleQuota, "particlemaxquota"},
    {"emit_emitter_quota", "particle_system", &SScriptLimits::particleEmitters, "particlemaxemitters"},
    {"particle_width", "particle_system", &SScriptLimits::particleSize, "particlemaxsize"},
    {"particle_height", "particle_system", &SScriptLimits::particleSize, "particlemaxsize"},
    {"emission_rate", "emitter", &SScriptLimits::particleRate, "particlemaxrate"},
};

void clamp(Ogre::PropertyAbstractNode& property, const ClampRow& row, double high, std::vector<std::string>& notes) {
  double value = 0;
  if (!firstNumber(property, value)) return;
  double kept = value;
  if (!(value >= 0)) kept = 0;
  if (value > high) kept = high;
  if (kept == value) return;
  auto* atom = static_cast<Ogre::AtomAbstractNode*>(property.values.front().get());
  notes.push_back(where(property) + property.name + " " + atom->value + " brought to " +
                  (kept == 0 ? std::string("0") : std::string(row.setting) + " (" + whole(high) + ")"));
  atom->value = whole(kept);
}

// One side of a compositor texture, from `at`: a number, 0 or "target_width" for the target's side,
// or "target_width_scaled" and a factor. A count OGRE reads below zero or a factor that is no
// number makes a side no texture can have.
double textureSide(const Ogre::AbstractNodeList& values, Ogre::AbstractNodeList::const_iterator& at, double target,
                   const std::string& sized, const std::string& scaled) {
  if (at == values.end()) return 0;
  const std::string& text = (*at++)->getValue();
  if (text == sized) return target;
  if (text == scaled) {
    if (at == values.end()) return 0;
    const double factor = std::strtod((*at++)->getValue().c_str(), nullptr);
    return factor >= 0 ? target * factor : INFINITY;
  }
  char* end = nullptr;
  const double side = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return 0;
  if (side == 0) return target;
  return side > 0 ? side : INFINITY;
}

// The bytes of one "texture name width height format [format...] [options]" line.
double textureBytes(const Ogre::PropertyAbstractNode& texture) {
  const Ogre::AbstractNodeList& values = texture.values;
  auto at = values.begin();
  if (at == values.end()) return 0;
  ++at;
  const double width = textureSide(values, at, SScriptRules::TARGET_WIDTH, "target_width", "target_width_scaled");
  const double height =
      textureSide(values, at, SScriptRules::TARGET_HEIGHT, "target_height", "target_height_scaled");
  double bytes = 0;
  for (; at != values.end(); ++at) {
    const Ogre::PixelFormat format = Ogre::PixelUtil::getFormatFromName((*at)->getValue(), true);
    if (format != Ogre::PF_UNKNOWN) bytes += width * height * static_cast<double>(Ogre::PixelUtil::getNumElemBytes(format));
  }
  return bytes;
}

// The materials a material's techniques name as shadow caster or receiver: those of the script,
// else those of the material OGRE holds under the name.
class ShadowMaterials {
 public:
  explicit ShadowMaterials(const std::string& group) : group(group) {}
  void Add(const std::string& material, const Ogre::PropertyAbstractNode& property) {
    if (property.values.empty()) return;
    auto& named = declared[material];
    if (named.empty()) lines[material] = where(property);
    named.push_back(property.values.front()->getValue());
  }
  // The first material of the script that leads back to itself, or null.
  const std::string* Looping(std::string& line) const {
    for (const auto& entry : declared) {
      std::set<std::string> seen;
      std::vector<std::string> pending = entry.second;
      while (!pending.empty()) {
        const std::string name = pending.back();
        pending.pop_back();
        if (name == entry.first) {
          line = lines.at(entry.first);
          return &entry.first;
        }
        if (!seen.insert(name).second) continue;
        for (const std::string& next : namedBy(name)) pending.push_back(next);
      }
    }
    return nullptr;
  }

 private:
  std::vector<std::string> namedBy(const std::string& material) const {
    auto found = declared.find(material);
    if (found != declared.end()) return found->second;
    std::vector<std::string> named;
    Ogre::MaterialManager* manager = Ogre::MaterialManager::getSingletonPtr();
    if (!manager) return named;
    Ogre::MaterialPtr held = manager->getByName(material, group);
    if (!held) held = manager->getByName(material, Ogre::RGN_AUTODETECT);
    if (!held) return named;
    for (const Ogre::Technique* technique : held->getTechniques()) {
      for (const Ogre::MaterialPtr& shadow : {technique->getShadowCasterMaterial(), technique->getShadowReceiverMaterial()}) {
        if (shadow) named.push_back(shadow->getName());
      }
    }
    return named;
  }

  const std::string group;
  std::map<std::string, std::vector<std::string>> declared;
  std::map<std::string, std::string> lines;
};

}  // namespace

bool SScriptRules::Apply(Ogre::AbstractNodeList& nodes, const std::string& group, std::string& reason,
                         std::vector<std::string>& notes) const {
  ShadowMaterials shadows(group);
  for (const Ogre::AbstractNodePtr& node : nodes) {
    if (node->type != Ogre::ANT_OBJECT) continue;
    auto& top = static_cast<Ogre::ObjectAbstractNode&>(*node);
    // Abstract objects are never translated: what they hold counts where it is copied to.
    if (top.abstract) continue;
    std::map<const Ogre::ObjectAbstractNode*, double> techniqueBytes;
    for (Ogre::PropertyAbstractNode* property : propertiesOf(top)) {
      const Ogre::ObjectAbstractNode* owner = ownerOf(*property);
      if (!owner) continue;
      const std::string& name = property->name;
      if (top.cls == "material") {
        double count = 0;
        if (owner->cls == "pass" && name == "iteration" && firstNumber(*property, count) &&
            !(count >= 0 && count <= static_cast<double>(limits.iterations))) {
          reason = where(*property) + "a pass of " + whole(count) + " iterations passes scriptmaxiterations (" +
                   std::to_string(limits.iterations) + ")";
          return false;
        }
        if (owner->cls == "technique" && (name == "shadow_caster_material" || name == "shadow_receiver_material")) {
          shadows.Add(top.name, *property);
        }
      } else if (top.cls == "particle_system") {
        for (const ClampRow& row : CLAMPS) {
          if (name == row.property && owner->cls == row.owner) {
            clamp(*property, row, static_cast<double>(limits.*row.high), notes);
          }
        }
      } else if (top.cls == "compositor" && owner->cls == "technique" && name == "texture") {
        double& bytes = techniqueBytes[owner];
        bytes += textureBytes(*property);
        if (!(bytes <= static_cast<double>(limits.compositorBytes))) {
          reason = where(*property) + "the textures of compositor " + top.name + " take more than compositormaxbytes (" +
                   std::to_string(limits.compositorBytes) + ")";
          return false;
        }
      }
    }
  }
  std::string line;
  if (const std::string* looping = shadows.Looping(line)) {
    reason = line + "material " + *looping + " is its own shadow caster or receiver, directly or not";
    return false;
  }
  return true;
}

}  // namespace KQ7
