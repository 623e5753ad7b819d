// Bone-name operations of the name filter: normal forms, semantic keys and bone maps (see
// ALStringCleaner.h). The skeleton worker, the scene's bone test and the animation merge use them.
#include <cctype>
#include <set>

#include "ALStringCleaner.h"

namespace {

// Reduces bone names to comparable forms and pairs two lists of them. normalizeBoneName strips
// path, prefix and suffix; getBoneSemantic starts from that normal form, takes the side off and
// rebuilds a key from side and body part. createBoneMap computes both forms once for each name and
// then makes four passes, from equal names down to mere containment. Apart from constant tables
// nothing is kept between calls.
bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

bool endsWith(const std::string& s, const std::string& suffix) {
  // The size test must come first: with a shorter name the unsigned subtraction would wrap and
  // compare would throw.
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string lowered(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

void trim(std::string& s, const char* characters) {
  const size_t first = s.find_first_not_of(characters);
  if (first == std::string::npos) {
    s.clear();
    return;
  }
  s = s.substr(first, s.find_last_not_of(characters) - first + 1);
}

// The side word at the front or after a blank; `rest` loses it.
bool takeSideWord(std::string& rest, const std::string& word) {
  if (startsWith(rest, word)) {
    rest.erase(0, word.size());
    return true;
  }
  // Only the start of the word is checked. "arm left" gives "arm", since the blank before the word
  // goes too.
  const size_t at = rest.find(" " + word);
  if (at == std::string::npos) return false;
  rest.erase(at, word.size() + 1);
  return true;
}

// A one-letter mark: l or r followed by a blank, an underscore, a dot or a hyphen, so that
// "lowerarm", "leg", "ring" and "little" keep their first letter.
std::string takeSideLetter(std::string& rest) {
  if (rest.size() < 2 || (rest[0] != 'l' && rest[0] != 'r')) return "";
  const char next = rest[1];
  if (next != ' ' && next != '_' && next != '.' && next != '-') return "";
  const std::string side = rest[0] == 'l' ? "left" : "right";
  rest.erase(0, 2);
  return side;
}

}  // namespace

std::string ALStringCleaner::normalizeBoneName(const std::string& name) {
  static const char* const prefixes[] = {"character_", "armature_", "root_", "bip01_",  "bip001_",    "bip01 ",
                                         "bip001 ",    "bone_",     "joint_", "jnt_", "$assimpfbx$"};
  static const char* const suffixes[] = {"_end", "_nub", "_master", "_root", "_def", "_geo"};
  std::string n = lowered(name);
  // Only the part after the last separator counts: "armature|hand_end" becomes "hand_end".
  const size_t cut = n.find_last_of(":|/\\");
  if (cut != std::string::npos) n = n.substr(cut + 1);
  for (const char* prefix : prefixes) {
    if (startsWith(n, prefix)) {
      n.erase(0, std::char_traits<char>::length(prefix));
      // One prefix at most: "bone_joint_hand" keeps "joint_hand".
      break;
    }
  }
  for (const char* suffix : suffixes) {
    if (endsWith(n, suffix)) {
      n.erase(n.size() - std::char_traits<char>::length(suffix));
      break;
    }
  }
  // Whole names only; with a side still attached, as in "leftforearm", the word is left to
  // getBoneSemantic.
  if (n == "forearm") {
    n = "lowerarm";
  } else if (n == "clav") {
    n = "clavicle";
  } else if (n == "thigh") {
    n = "upperleg";
  } else if (n == "calf" || n == "shin" || n == "tibia") {
    n = "lowerleg";
  }
  trim(n, " ");
  return n;
}

std::string ALStringCleaner::getBoneSemantic(const std::string& name) {
  static const std::set<std::string> keywords{"spine", "neck",   "head",  "thumb",  "index", "middle",
                                              "ring",  "little", "pinky", "finger", "toe"};
  static const std::map<std::string, std::string> synonyms{{"arm", "upper_arm"},  {"forearm", "lower_arm"},
                                                           {"leg", "upper_leg"},  {"calf", "lower_leg"},
                                                           {"shin", "lower_leg"}, {"clavicle", "shoulder"},
                                                           {"clav", "shoulder"}};
  const std::string n = normalizeBoneName(name);
  if (n == "hips" || n == "pelvis" || n == "root") return "hips";
  if (n == "chest" || n == "torso") return "spine";
  std::string rest = n;
  std::string side;
  if (takeSideWord(rest, "left")) {
    side = "left";
  } else if (takeSideWord(rest, "right")) {
    side = "right";
  } else {
    side = takeSideLetter(rest);
  }
  // "left_hand" has become "_hand" here; without the trim neither the synonyms nor the word tests
  // would match.
  trim(rest, " _");
  const auto synonym = synonyms.find(rest);
  if (synonym != synonyms.end()) rest = synonym->second;
  // The tests use the part before the first digit while the key keeps the number: "spine1" is
  // tested as "spine" and returned as "spine1". A digit at the front leaves the text whole, since
  // the base would be empty.
  const size_t digit = rest.find_first_of("0123456789");
  const std::string base = digit == std::string::npos || digit == 0 ? rest : rest.substr(0, digit);
  const std::string sidePrefix = side.empty() ? "" : side + "_";
  auto is = [&](std::initializer_list<const char*> words) {
    for (const char* word : words)
      if (base == word) return true;
    return false;
  };
  if (keywords.count(base)) return sidePrefix + rest;
  // From here the underscore is written even without a side, so a bare "hand" gives "_hand" and
  // never equals "left_hand".
  if (is({"upperarm", "up arm", "upper arm"})) return side + "_upper_arm";
  if (is({"lowerarm", "low arm", "lower arm"})) return side + "_lower_arm";
  if (is({"hand"})) return side + "_hand";
  if (is({"upperleg", "up leg", "upper leg", "thigh", "femur"})) return side + "_upper_leg";
  if (is({"lowerleg", "low leg", "lower leg"})) return side + "_lower_leg";
  if (is({"foot"})) return side + "_foot";
  if (base.find("toe") != std::string::npos) return side + "_" + rest;
  if (is({"shoulder"})) return side + "_shoulder";
  // Synonyms already in key form, such as "upper_arm" from "leftarm", get their side here.
  if (!side.empty()) return side + "_" + rest;
  // The normal form, not rest: a bare "leg" has become "upper_leg" in rest, yet the key stays
  // "leg".
  return n;
}

std::map<std::string, std::string> ALStringCleaner::createBoneMap(const std::vector<std::string>& source,
                                                                  const std::vector<std::string>& target) {
  std::map<std::string, std::string> normal, semantic;
  for (const std::vector<std::string>* list : {&source, &target}) {
    for (const std::string& name : *list) {
      if (normal.count(name)) continue;
      normal[name] = normalizeBoneName(name);
      semantic[name] = getBoneSemantic(name);
    }
  }
  std::map<std::string, std::string> pairs;
  auto taken = [&](const std::string& name) {
    for (const auto& pair : pairs)
      if (pair.second == name) return true;
    return false;
  };
  // Greedy: source names in order each take the first free target that matches, and no later pass
  // undoes a pair. Stricter tests must therefore run first: "Pelvis" would otherwise take "hips"
  // from "Hips" by semantic key.
  auto pass = [&](auto matches) {
    for (const std::string& from : source) {
      if (pairs.count(from)) continue;
      for (const std::string& to : target) {
        if (taken(to) || !matches(from, to)) continue;
        pairs[from] = to;
        break;
      }
    }
  };
  pass([](const std::string& a, const std::string& b) { return lowered(a) == lowered(b); });
  pass([&](const std::string& a, const std::string& b) { return normal[a] == normal[b]; });
  // Two names without a key would otherwise compare equal.
  pass([&](const std::string& a, const std::string& b) { return !semantic[a].empty() && semantic[a] == semantic[b]; });
  pass([&](const std::string& a, const std::string& b) {
    // An empty normal form is contained in every string, so a blank name takes the first target
    // still free.
    return normal[a].find(normal[b]) != std::string::npos || normal[b].find(normal[a]) != std::string::npos;
  });
  return pairs;
}
