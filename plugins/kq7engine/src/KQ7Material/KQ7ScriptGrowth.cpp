// The bound on what variables and inheritance make of a compile (see KQ7ScriptGrowth.h). It follows
// OGRE 1.12's compiler: a read takes the value of any definition of the name (the largest counts,
// whatever its scope), objects are processed in the order of their file, an imported file before
// the file that imports it, a base is the last top-level object of that name in the file (else an
// imported one), an earlier base comes with its own bases copied in, a later one without, and a
// copy carries no bases of its own. An object that inherits from itself is refused.
#include "KQ7ScriptGrowth.h"

#include <algorithm>
#include <set>

#include "KQ7ScriptText.h"

namespace KQ7 {

void SScriptGrowth::AddDefinitions(const SScriptTree& tree) {
  for (const SScriptTree::Definition& definition : tree.definitions) {
    Value value;
    value.file = tree.file;
    value.line = definition.line;
    // OGRE expands words, quotes and variables; any other token of a value makes it throw first.
    for (const ScriptToken& token : ScriptTokens(definition.value)) {
      if (token.type == ScriptToken::VARIABLE) {
        value.reads.push_back(token.text);
      } else if (token.type == ScriptToken::WORD || token.type == ScriptToken::QUOTE) {
        value.words++;
      }
    }
    values[definition.name].push_back(std::move(value));
  }
}

bool SScriptGrowth::expansions(std::map<std::string, int64_t>& words, std::string& reason) const {
  std::map<std::string, int64_t> depth;
  std::set<std::string> open;
  struct Frame {
    const std::string* name;
    std::vector<const std::string*> reads;
    size_t next = 0;
  };
  auto frameOf = [&](const std::string& name) {
    Frame frame{&name, {}};
    for (const Value& value : values.at(name)) {
      for (const std::string& read : value.reads) {
        if (values.count(read)) frame.reads.push_back(&read);
      }
    }
    return frame;
  };
  for (const auto& entry : values) {
    if (words.count(entry.first)) continue;
    std::vector<Frame> stack{frameOf(entry.first)};
    open.insert(entry.first);
    while (!stack.empty()) {
      Frame& frame = stack.back();
      if (frame.next < frame.reads.size()) {
        const std::string& read = *frame.reads[frame.next++];
        if (open.count(read)) {
          const Value& first = values.at(read).front();
          reason = first.file + " line " + std::to_string(first.line) + ": the variable " + read +
                   " expands into itself";
          return false;
        }
        if (!words.count(read)) {
          open.insert(read);
          stack.push_back(frameOf(read));
        }
        continue;
      }
      const std::string& name = *frame.name;
      int64_t deepest = 0;
      int64_t largest = 0;
      for (const Value& value : values.at(name)) {
        int64_t total = value.words;
        for (const std::string& read : value.reads) {
          auto known = words.find(read);
          total = add(total, known == words.end() ? 1 : known->second);
          if (known != words.end()) deepest = std::max(deepest, depth[read]);
        }
        largest = std::max(largest, total);
      }
      depth[name] = deepest + 1;
      if (depth[name] > maxDepth) {
        const Value& first = values.at(name).front();
        reason = first.file + " line " + std::to_string(first.line) + ": the variable " + name +
                 " expands through variables deeper than scriptmaxdepth (" + std::to_string(maxDepth) + ")";
        return false;
      }
      words[name] = largest;
      open.erase(name);
      stack.pop_back();
    }
  }
  return true;
}

namespace {

// The files in the order OGRE processes their objects: a file's imports before it, depth first.
std::vector<const SScriptTree*> processingOrder(const std::vector<const SScriptTree*>& files) {
  std::map<std::string, const SScriptTree*> imported;
  for (size_t i = 1; i < files.size(); i++) imported.emplace(files[i]->file, files[i]);
  std::vector<const SScriptTree*> order;
  std::set<const SScriptTree*> seen{files.front()};
  std::vector<std::pair<const SScriptTree*, size_t>> stack{{files.front(), 0}};
  while (!stack.empty()) {
    auto& [tree, next] = stack.back();
    if (next < tree->imports.size()) {
      auto found = imported.find(tree->imports[next++]);
      if (found != imported.end() && seen.insert(found->second).second) stack.push_back({found->second, 0});
      continue;
    }
    order.push_back(tree);
    stack.pop_back();
  }
  return order;
}

}  // namespace

bool SScriptGrowth::Check(const std::vector<const SScriptTree*>& files, std::string& reason) const {
  std::map<std::string, int64_t> words;
  if (!expansions(words, reason)) return false;
  auto readWords = [&](const std::vector<std::string>& reads) {
    int64_t total = 0;
    for (const std::string& read : reads) {
      auto known = words.find(read);
      total = add(total, known == words.end() ? 1 : known->second);
    }
    return total;
  };
  // The largest object of each name that the files processed so far offer as a base.
  std::map<std::string, int64_t> imported;
  int64_t growth = 0;
  for (const SScriptTree* file : processingOrder(files)) {
    const std::vector<SScriptTree::Object>& objects = file->objects;
    std::map<std::string, size_t> last;
    std::vector<int64_t> own, weight;
    for (size_t i = 0; i < objects.size(); i++) {
      last[objects[i].name] = i;
      own.push_back(add(objects[i].nodes - static_cast<int64_t>(objects[i].reads.size()), readWords(objects[i].reads)));
    }
    for (size_t i = 0; i < objects.size(); i++) {
      int64_t grown = own[i];
      for (const std::string& base : objects[i].bases) {
        auto local = last.find(base);
        if (local != last.end() && local->second == i) {
          // Copies of an object into itself, or into objects it holds, compound in ways OGRE's
          // order alone decides: no script needs one.
          reason = file->file + ": object " + base + " inherits from itself or from an object it is in";
          return false;
        }
        if (local != last.end()) {
          const size_t j = local->second;
          grown = add(grown, j < i ? weight[j] : own[j]);
        } else if (auto other = imported.find(base); other != imported.end()) {
          grown = add(grown, other->second);
        }
      }
      weight.push_back(grown);
      growth = add(growth, std::max<int64_t>(grown - objects[i].nodes, 0));
    }
    for (size_t i = 0; i < objects.size(); i++) {
      int64_t& largest = imported[objects[i].name];
      largest = std::max(largest, weight[i]);
    }
  }
  const SScriptTree& root = *files.front();
  growth = add(growth, std::max<int64_t>(readWords(root.reads) - static_cast<int64_t>(root.reads.size()), 0));
  if (growth <= maxWords) return true;
  reason = root.file + ": its variables and bases would add more than scriptmaxexpansion (" + std::to_string(maxWords) +
           ") words";
  return false;
}

}  // namespace KQ7
