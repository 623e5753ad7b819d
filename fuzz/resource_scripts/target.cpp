// Fuzz target of the engine's resource-script check: the input, cut into files at lines "@@name"
// (the first part is the compiled file, "main"), compiled by OGRE's own script compiler with the
// check at its listener calls and imports read from the other parts, up to OGRE's translation,
// which needs a running engine and is left out. Whatever the check lets through must pass OGRE's
// conversion, imports, inheritance and variable expansion, and come out no larger than the file
// and the expansion bound allow; values the check brings to bounds must be within them.
#include <OgreLogManager.h>

#include <cstdlib>
#include <map>

#include "KQ7ScriptCheck.h"
#include "KQ7ScriptText.h"
#include "fuzz_support.h"

namespace {

// Small bounds find the same faults sooner.
KQ7::SScriptLimits fuzzLimits() {
  KQ7::SScriptLimits limits;
  limits.bytes = 1 << 16;
  limits.depth = 16;
  limits.expansion = 2000;
  limits.iterations = 16;
  return limits;
}

// The nodes of a tree, counted without recursion: `children` gives a node's children to `add`.
template <typename Node, typename Children>
int64_t countNodes(const std::list<Ogre::SharedPtr<Node>>& nodes, Children children) {
  int64_t count = 0;
  std::vector<const Node*> pending;
  auto add = [&](const std::list<Ogre::SharedPtr<Node>>& list) {
    for (const auto& node : list) pending.push_back(node.get());
  };
  add(nodes);
  while (!pending.empty()) {
    const Node* node = pending.back();
    pending.pop_back();
    count++;
    children(*node, add);
  }
  return count;
}

int64_t countNodes(const Ogre::ConcreteNodeList& nodes) {
  return countNodes(nodes, [](const Ogre::ConcreteNode& node, auto add) { add(node.children); });
}

int64_t countNodes(const Ogre::AbstractNodeList& nodes) {
  return countNodes(nodes, [](const Ogre::AbstractNode& node, auto add) {
    if (node.type == Ogre::ANT_OBJECT) {
      add(static_cast<const Ogre::ObjectAbstractNode&>(node).children);
      add(static_cast<const Ogre::ObjectAbstractNode&>(node).values);
    } else if (node.type == Ogre::ANT_PROPERTY) {
      add(static_cast<const Ogre::PropertyAbstractNode&>(node).values);
    }
  });
}

// The bounded values of particle systems, as the check leaves them.
void checkParticleValues(const Ogre::AbstractNodeList& nodes, const KQ7::SScriptLimits& limits) {
  const std::map<std::string, int64_t> bounds = {{"quota", limits.particleQuota},
                                                 {"emit_emitter_quota", limits.particleEmitters},
                                                 {"particle_width", limits.particleSize},
                                                 {"particle_height", limits.particleSize},
                                                 {"emission_rate", limits.particleRate}};
  std::vector<std::pair<const Ogre::AbstractNode*, bool>> pending;
  for (const auto& node : nodes) pending.push_back({node.get(), false});
  while (!pending.empty()) {
    auto [node, inParticles] = pending.back();
    pending.pop_back();
    if (node->type == Ogre::ANT_OBJECT) {
      auto* object = static_cast<const Ogre::ObjectAbstractNode*>(node);
      const bool particles = inParticles || (!object->parent && object->cls == "particle_system" && !object->abstract);
      for (const auto& child : object->children) pending.push_back({child.get(), particles});
    } else if (node->type == Ogre::ANT_PROPERTY && inParticles) {
      auto* property = static_cast<const Ogre::PropertyAbstractNode*>(node);
      auto bound = bounds.find(property->name);
      auto* owner = static_cast<const Ogre::ObjectAbstractNode*>(property->parent);
      const bool owned = owner && (property->name == "emission_rate" ? owner->cls == "emitter" : !owner->parent);
      if (bound == bounds.end() || !owned || property->values.empty()) continue;
      const std::string& text = property->values.front()->getValue();
      char* end = nullptr;
      const double value = std::strtod(text.c_str(), &end);
      if (end == text.c_str()) continue;
      fuzz::check(value >= 0 && value <= static_cast<double>(bound->second), "a particle value within its bound");
    }
  }
}

class Host : public KQ7::SScriptCheck::Host {
 public:
  explicit Host(std::map<std::string, std::string> files) : files(std::move(files)) {}
  KQ7::SScriptLimits Limits() const override { return fuzzLimits(); }
  bool Closing() const override { return false; }
  Ogre::DataStreamPtr OpenImport(const std::string& name, const std::string&) const override {
    auto found = files.find(name);
    if (found == files.end()) OGRE_EXCEPT(Ogre::Exception::ERR_FILE_NOT_FOUND, "no such file " + name, "fuzz");
    return KQ7::TextStream(name, found->second);
  }
  void Refusal(const std::string&) override {}
  void Note(const std::string&) override {}

 private:
  std::map<std::string, std::string> files;
};

class Listener : public Ogre::ScriptCompilerListener {
 public:
  explicit Listener(KQ7::SScriptCheck& check) : check(check) {}
  void preConversion(Ogre::ScriptCompiler*, Ogre::ConcreteNodeListPtr nodes) override {
    rootNodes = countNodes(*nodes);
    check.PreConversion(*nodes);
  }
  Ogre::ConcreteNodeListPtr importFile(Ogre::ScriptCompiler* compiler, const Ogre::String& name) override {
    return check.ImportFile(name, compiler->getResourceGroup());
  }
  bool postConversion(Ogre::ScriptCompiler* compiler, const Ogre::AbstractNodeListPtr& nodes) override {
    if (!check.PostConversion(*nodes, compiler->getResourceGroup())) return false;
    fuzz::check(countNodes(*nodes) <= rootNodes + fuzzLimits().expansion, "the tree grows within the expansion bound");
    checkParticleValues(*nodes, fuzzLimits());
    // Translation makes engine objects, which need a running engine.
    return false;
  }
  void handleError(Ogre::ScriptCompiler*, Ogre::uint32, const Ogre::String&, int, const Ogre::String&) override {}

 private:
  KQ7::SScriptCheck& check;
  int64_t rootNodes = 0;
};

std::map<std::string, std::string> filesOf(const std::string& input) {
  std::map<std::string, std::string> files;
  std::string name = "main";
  size_t at = 0;
  while (true) {
    size_t cut = input.find("\n@@", at);
    files[name] += input.substr(at, cut == std::string::npos ? std::string::npos : cut - at);
    if (cut == std::string::npos) break;
    size_t end = input.find('\n', cut + 3);
    name = input.substr(cut + 3, end == std::string::npos ? std::string::npos : end - cut - 3);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Ogre::LogManager* logs = [] {
    auto* manager = new Ogre::LogManager();
    manager->createLog("fuzz", true, false, true);
    return manager;
  }();
  (void)logs;
  std::map<std::string, std::string> files = filesOf(std::string(reinterpret_cast<const char*>(data), size));
  Host host(files);
  KQ7::SScriptCheck check(host);
  Listener listener(check);
  Ogre::ScriptCompiler compiler;
  compiler.setListener(&listener);
  // As the engine hands OGRE every script.
  std::string text = files["main"], reason;
  if (!KQ7::SScriptCheck::Readable("main", text, reason)) return 0;
  try {
    compiler.compile(text, "main", "Fuzz");
  } catch (const std::exception&) {
    // OGRE's own refusals of a text it cannot parse, some of them thrown by the standard library.
  }
  return 0;
}
