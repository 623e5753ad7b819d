// The scan of a script's concrete tree and OGRE's reading of a text into one (see KQ7ScriptTree.h).
// The tree may nest deeper than the stack holds: every walk here keeps its own stack.
#include "KQ7ScriptTree.h"

namespace KQ7 {

namespace {

bool hasBrace(const Ogre::ConcreteNode& node) {
  for (const Ogre::ConcreteNodePtr& child : node.children) {
    if (child->type == Ogre::CNT_LBRACE) return true;
  }
  return false;
}

// OGRE makes an object of a word whose last two children are a brace and its closing brace; a
// brace left open (or a second brace) makes the word a property that holds objects, whose variables
// OGRE then looks up through a property taken for an object, reading outside it. The first brace
// of such a word, or null.
const Ogre::ConcreteNode* unclosedBrace(const Ogre::ConcreteNode& node) {
  const Ogre::ConcreteNode* first = nullptr;
  int braces = 0;
  for (const Ogre::ConcreteNodePtr& child : node.children) {
    if (child->type != Ogre::CNT_LBRACE) continue;
    if (!first) first = child.get();
    braces++;
  }
  if (!first) return nullptr;
  const auto last = node.children.rbegin();
  const bool closed = braces == 1 && node.children.size() >= 2 && (*last)->type == Ogre::CNT_RBRACE &&
                      std::next(last)->get() == first;
  return closed ? nullptr : first;
}

// The name OGRE gives an object: the word after its class ("abstract" comes before the class).
std::string objectName(const Ogre::ConcreteNode& node) {
  auto child = node.children.begin();
  if (node.token == "abstract" && child != node.children.end()) ++child;
  if (child == node.children.end()) return "";
  const Ogre::ConcreteNodeType type = (*child)->type;
  return type == Ogre::CNT_WORD || type == Ogre::CNT_QUOTE || type == Ogre::CNT_VARIABLE ? (*child)->token : "";
}

// "import target from source": the target is the first word, the source the second.
std::string importWord(const Ogre::ConcreteNode& node, size_t at) {
  if (node.children.size() <= at) return "";
  return (*std::next(node.children.begin(), static_cast<long>(at)))->token;
}

}  // namespace

bool SScriptTree::Scan(const Ogre::ConcreteNodeList& nodes, int64_t maxDepth, std::string& reason) {
  struct Visit {
    const Ogre::ConcreteNode* node;
    int64_t depth;
    bool inObject;
  };
  std::vector<Visit> pending;
  for (const Ogre::ConcreteNodePtr& top : nodes) {
    if (file.empty()) file = top->file;
    const bool object = top->type == Ogre::CNT_WORD && hasBrace(*top);
    if (object) objects.push_back({objectName(*top)});
    if (top->type == Ogre::CNT_IMPORT) {
      targets.push_back(importWord(*top, 0));
      imports.push_back(importWord(*top, 1));
    }
    pending.push_back({top.get(), 0, object});
    while (!pending.empty()) {
      const Visit visit = pending.back();
      pending.pop_back();
      const Ogre::ConcreteNode& node = *visit.node;
      Object* owner = visit.inObject ? &objects.back() : nullptr;
      if (owner) owner->nodes++;
      if (node.type == Ogre::CNT_VARIABLE_ASSIGN) {
        // Its name and value are no reads; the value is read when the variable is.
        if (node.children.size() >= 2) {
          definitions.push_back({node.children.front()->token, node.children.back()->token, node.line});
        }
        if (owner) owner->nodes += static_cast<int64_t>(node.children.size());
        continue;
      }
      if (node.type == Ogre::CNT_VARIABLE) (owner ? owner->reads : reads).push_back(node.token);
      if (node.type == Ogre::CNT_COLON && owner) {
        for (const Ogre::ConcreteNodePtr& base : node.children) owner->bases.push_back(base->token);
      }
      if (const Ogre::ConcreteNode* open = unclosedBrace(node)) {
        reason = open->file + " line " + std::to_string(open->line) + ": a brace is not closed";
        return false;
      }
      const int64_t depth = visit.depth + (node.type == Ogre::CNT_LBRACE ? 1 : 0);
      if (depth > maxDepth) {
        reason = node.file + " line " + std::to_string(node.line) + ": braces nest deeper than scriptmaxdepth (" +
                 std::to_string(maxDepth) + ")";
        return false;
      }
      for (auto child = node.children.rbegin(); child != node.children.rend(); ++child) {
        pending.push_back({child->get(), depth, visit.inObject});
      }
    }
  }
  return true;
}

class SScriptParser::Capture : public Ogre::ScriptCompilerListener {
 public:
  void preConversion(Ogre::ScriptCompiler*, Ogre::ConcreteNodeListPtr nodes) override {
    taken->splice(taken->end(), *nodes);
  }
  bool postConversion(Ogre::ScriptCompiler*, const Ogre::AbstractNodeListPtr&) override { return false; }
  void handleError(Ogre::ScriptCompiler*, Ogre::uint32, const Ogre::String&, int, const Ogre::String&) override {}
  Ogre::ConcreteNodeListPtr taken;
};

SScriptParser::SScriptParser() : capture(new Capture()), compiler(new Ogre::ScriptCompiler()) {
  compiler->setListener(capture.get());
}

SScriptParser::~SScriptParser() = default;

Ogre::ConcreteNodeListPtr SScriptParser::Parse(const std::string& text, const std::string& source) {
  capture->taken = std::make_shared<Ogre::ConcreteNodeList>();
  compiler->compile(text, source, "");
  Ogre::ConcreteNodeListPtr taken;
  taken.swap(capture->taken);
  return taken;
}

void DismantleTree(Ogre::ConcreteNodeList& nodes) {
  std::vector<Ogre::ConcreteNodePtr> pending(nodes.begin(), nodes.end());
  nodes.clear();
  while (!pending.empty()) {
    Ogre::ConcreteNodePtr node = std::move(pending.back());
    pending.pop_back();
    for (Ogre::ConcreteNodePtr& child : node->children) pending.push_back(std::move(child));
    node->children.clear();
  }
}

}  // namespace KQ7
