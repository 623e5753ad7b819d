// One compile's check (see KQ7ScriptCheck.h). A refused file gives OGRE an empty tree, and the
// compile then stops before anything is translated: nothing of a refused script is made.
#include "KQ7ScriptCheck.h"

#include "KQ7ScriptRules.h"
#include "KQ7ScriptText.h"

namespace KQ7 {

// Resets everything the last compile left, so one object serves compile after compile. The limits
// are read anew each time and stay fixed until the next compile.
void SScriptCheck::PreConversion(Ogre::ConcreteNodeList& nodes) {
  limits = host.Limits();
  growth = std::make_unique<SScriptGrowth>(limits.depth, limits.expansion);
  files.clear();
  imported.clear();
  refused = false;
  // The main file counts as imported from the start, so a file that imports itself is caught at
  // its first import. An empty tree has no node to take a name from.
  if (!nodes.empty()) imported.insert(nodes.front()->file);
  if (stopForClosing() || !admit(std::make_unique<SScriptTree>(), nodes)) DismantleTree(nodes);
}

// Either returns a tree or throws; a null result from admitImport does not reach OGRE.
Ogre::ConcreteNodeListPtr SScriptCheck::ImportFile(const std::string& name, const std::string& group) {
  if (!refused && !stopForClosing()) {
    Ogre::ConcreteNodeListPtr nodes = admitImport(name, group);
    if (nodes) return nodes;
  }
  // An empty import inside an imported file brings OGRE 1.12's own import handling down: the
  // compile ends here instead, as it does when OGRE cannot open an import.
  OGRE_EXCEPT(Ogre::Exception::ERR_INVALID_STATE, "refused import " + name, "SScriptCheck::ImportFile");
}

Ogre::ConcreteNodeListPtr SScriptCheck::admitImport(const std::string& name, const std::string& group) {
  const std::string root = files.empty() ? std::string() : files.front()->file;
  if (imported.count(name)) {
    refuse(root + ": its imports lead back to " + name);
    return nullptr;
  }
  // The list holds the main file too. With a bound of 64, the import that finds 65 files, the main
  // one and 64 imports, is refused. This counts all imports of the compile, not just those nested
  // in each other.
  if (static_cast<int64_t>(files.size()) > limits.depth) {
    refuse(root + ": it imports more than scriptmaxdepth (" + std::to_string(limits.depth) + ") files");
    return nullptr;
  }
  Ogre::DataStreamPtr stream = host.OpenImport(name, group);
  std::string why;
  if (!stream || !Fits(name, static_cast<int64_t>(stream->size()), limits, why)) {
    refuse(stream ? why : name + " cannot be opened");
    return nullptr;
  }
  std::string text = stream->getAsString();
  if (!Readable(name, text, why)) {
    refuse(why);
    return nullptr;
  }
  Ogre::ConcreteNodeListPtr nodes = parser.Parse(text, name);
  auto tree = std::make_unique<SScriptTree>();
  // Named here so that definesTargets can match the import against the names other files ask for.
  tree->file = name;
  // The order is needed: files.back() is this import only once admit has added it.
  if (!admit(std::move(tree), *nodes) || !definesTargets(*files.back())) {
    DismantleTree(*nodes);
    return nullptr;
  }
  // An import without nodes is left out, so asking for it again is not taken for a loop.
  if (!nodes->empty()) imported.insert(name);
  return nodes;
}

// Notes are passed on only when the whole tree is allowed; a refused compile reports its reason
// alone.
bool SScriptCheck::PostConversion(Ogre::AbstractNodeList& nodes, const std::string& group) {
  if (refused || stopForClosing()) return false;
  std::string why;
  std::vector<std::string> notes;
  const bool allowed = SScriptRules(limits).Apply(nodes, group, why, notes);
  if (!allowed) {
    refuse(why);
    return false;
  }
  for (const std::string& note : notes) host.Note(note);
  return true;
}

// The lists of imports and targets run in parallel, one pair for each import statement. A target
// of "*" asks for no particular object and needs no match.
bool SScriptCheck::definesTargets(const SScriptTree& import) {
  for (const auto& file : files) {
    for (size_t i = 0; i < file->imports.size(); i++) {
      const std::string& target = file->targets[i];
      if (file->imports[i] != import.file || target == "*") continue;
      bool defined = false;
      for (const SScriptTree::Object& object : import.objects) defined = defined || object.name == target;
      if (defined) continue;
      refuse(file->file + ": it imports " + target + " from " + import.file + ", which does not define it");
      return false;
    }
  }
  return true;
}

// Growth is checked over all files so far, because definitions combine across files: an imported
// $b that reads $a closes a loop with a main file whose $a reads $b.
bool SScriptCheck::admit(std::unique_ptr<SScriptTree> tree, const Ogre::ConcreteNodeList& nodes) {
  std::string why;
  if (!tree->Scan(nodes, limits.depth, why)) {
    refuse(why);
    return false;
  }
  growth->AddDefinitions(*tree);
  files.push_back(std::move(tree));
  std::vector<const SScriptTree*> all;
  for (const auto& file : files) all.push_back(file.get());
  if (growth->Check(all, why)) return true;
  refuse(why);
  return false;
}

// A size equal to the bound passes: with 4096, a file of 4096 bytes fits and one of 4097 does not.
bool SScriptCheck::Fits(const std::string& file, int64_t bytes, const SScriptLimits& limits, std::string& reason) {
  if (bytes <= limits.bytes) return true;
  reason = file + " holds " + std::to_string(bytes) + " bytes, more than scriptmaxbytes (" + std::to_string(limits.bytes) +
           ")";
  return false;
}

// The tokens are checked on the text as it came; the text is rewritten only after that succeeds
// and is unchanged on a refusal.
bool SScriptCheck::Readable(const std::string& file, std::string& text, std::string& reason) {
  if (!ParserCanRead(file, ScriptTokens(text), reason)) return false;
  text = ParseableText(text);
  return true;
}

void SScriptCheck::refuse(const std::string& why) {
  if (refused) return;
  refused = true;
  host.Refusal(why);
}

// Returns false for a compile that is already refused, even when the machine is closing, so
// ImportFile and PostConversion test refused themselves first.
bool SScriptCheck::stopForClosing() {
  if (refused || !host.Closing()) return false;
  refuse("the machine is closing");
  return true;
}

}  // namespace KQ7
