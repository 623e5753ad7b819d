// The check of Doom 3 MD5 meshes and animations (see ALModelChecks.h). Assimp's reader sizes its
// tables by the counts a file declares and follows vertices to weights and weights to joints
// unchecked: every count must be the number of elements that follow, every index inside its
// table, every joint's parent an earlier joint, joints nested at most modelmaxdepth deep.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ALModelChecks.h"
#include "ALModelFile.h"
#include "ALModelText.h"
#include "ALModelTokens.h"

namespace KQ7 {

namespace {

// One line of the file: its words (parentheses and braces standing alone, a trailing comment
// left out), whether it is a comment alone, and whether a blank line or a section's end comes
// before it.
struct Md5Line {
  std::vector<std::string_view> words;
  uint64_t number = 0;
  bool comment = false;
  bool afterBreak = false;
};

// The sections of the file: for each, its name, the words before its brace and its lines.
struct Md5Section {
  std::string_view name;
  Md5Line head;
  std::vector<Md5Line> lines;
};

// The file as Assimp's reader takes it: "MD5Version 10", then a line it passes over whole (the
// command line), then global "key value" lines and sections. A global line runs on into the next
// line unless a blank one ends it, so a section must come after a blank line or another section.
bool readSections(ALModelFile& file, std::vector<Md5Line>& globals, std::vector<Md5Section>& sections) {
  if (ALModelText::hasNul(file.text())) return file.refuse("it holds a NUL byte");
  ALModelText text(file.text());
  std::string_view raw;
  std::vector<Md5Line> lines;
  bool afterBreak = true;
  while (text.nextLine(raw)) {
    Md5Line line{{}, text.lineNumber(), false, afterBreak};
    ALModelTokens tokens(raw, "(){}", true, "//");
    std::string_view word;
    while (tokens.next(word)) line.words.push_back(word);
    if (tokens.broken()) return file.refuse("line %llu: a string that does not end", static_cast<unsigned long long>(line.number));
    line.comment = line.words.empty() && !ALModelText::blank(raw);
    afterBreak = line.words.empty() && !line.comment;
    if (!afterBreak) lines.push_back(line);
  }
  if (lines.size() < 2 || lines[0].number != 1 || lines[0].words.size() != 2 || lines[0].words[0] != "MD5Version" ||
      lines[0].words[1] != "10" || lines[1].number != 2 || lines[1].words.empty() || lines[1].words[0] != "commandline")
    return file.refuse("it does not begin with \"MD5Version 10\" and a command line");
  bool sectionEnded = true;
  for (size_t i = 2; i < lines.size(); i++) {
    const Md5Line& line = lines[i];
    if (line.comment || line.words.back() != "{") {
      if (line.comment || line.words.size() < 2) return file.refuseAtLine(line.number);
      globals.push_back(line);
      sectionEnded = false;
      continue;
    }
    if (!line.afterBreak && !sectionEnded) return file.refuse("line %llu: a section right after a global line, which the reader runs into", static_cast<unsigned long long>(line.number));
    Md5Section section{line.words.front(), line, {}};
    for (i++;; i++) {
      if (i == lines.size()) return file.refuse("a section that does not end");
      if (lines[i].words.size() == 1 && lines[i].words[0] == "}") break;
      for (std::string_view word : lines[i].words)
        if (word == "{" || word == "}") return file.refuseAtLine(lines[i].number);
      section.lines.push_back(lines[i]);
    }
    sections.push_back(section);
    sectionEnded = true;
  }
  return true;
}

// The words after the first match `pattern`: "s" a string, "i" an integer, "f" a number, any
// other byte itself; the integers are appended to `ints`.
bool matches(const Md5Line& line, std::string_view pattern, std::vector<int64_t>& ints) {
  ints.clear();
  if (line.words.size() != pattern.size() + 1) return false;
  for (size_t i = 0; i < pattern.size(); i++) {
    const std::string_view word = line.words[i + 1];
    int64_t integer;
    double number;
    switch (pattern[i]) {
      case 's':
        if (word.size() < 2 || word.front() != '"') return false;
        break;
      case 'i':
        if (!ALModelText::toInt(word, integer)) return false;
        ints.push_back(integer);
        break;
      case 'f':
        if (!ALModelText::toFloat(word, number)) return false;
        break;
      default:
        if (word.size() != 1 || word[0] != pattern[i]) return false;
    }
  }
  return true;
}

// The lines of a section that lists its elements by position: no comment alone on a line, which
// the reader would take for an element.
bool positional(ALModelFile& file, const Md5Section& section) {
  for (const Md5Line& line : section.lines)
    if (line.comment) return file.refuse("line %llu: a comment among the %.*s", static_cast<unsigned long long>(line.number), static_cast<int>(section.name.size()), section.name.data());
  return true;
}

// The global count of that name, which must come once. Global lines the reader runs together
// leave it one of their values, which it reserves room for: every number on them is bounded.
bool globalCount(ALModelFile& file, const std::vector<Md5Line>& globals, std::string_view name, int64_t& value) {
  bool found = false;
  for (const Md5Line& line : globals) {
    for (std::string_view word : line.words) {
      int64_t number;
      if (ALModelText::toInt(word, number) && (number < -1 || static_cast<uint64_t>(number) > file.bytes().size()))
        return file.refuse("line %llu: a count larger than the file", static_cast<unsigned long long>(line.number));
    }
    if (line.words[0] != name) continue;
    if (found || line.words.size() != 2 || !ALModelText::toInt(line.words[1], value) || value < 0 || value > 0x7FFFFFF)
      return file.refuseAtLine(line.number);
    found = true;
  }
  return found || file.refuse("it declares no %.*s", static_cast<int>(name.size()), name.data());
}

// Joints whose parents come before them, nested within the bound.
bool checkParents(ALModelFile& file, const std::vector<int64_t>& parents) {
  std::vector<uint64_t> depth(parents.size(), 1);
  for (size_t i = 0; i < parents.size(); i++) {
    if (parents[i] >= static_cast<int64_t>(i) || parents[i] < -1) return file.refuse("joint %zu's parent is not an earlier joint", i);
    if (parents[i] >= 0) depth[i] = depth[static_cast<size_t>(parents[i])] + 1;
    if (!file.nests(depth[i], "its joints")) return false;
  }
  return file.charge(parents.size(), NODE_BYTES);
}

// The elements of `section` named `element`, with the pattern after their index; their count must
// be `count` and their indices below it. `each` sees the integers after the index.
template <typename Each>
bool checkElements(ALModelFile& file, const std::vector<Md5Line>& lines, std::string_view element,
                   std::string_view pattern, int64_t count, Each each) {
  std::vector<int64_t> ints;
  int64_t seen = 0;
  for (const Md5Line& line : lines) {
    if (line.comment || line.words[0] != element) continue;
    if (!matches(line, pattern, ints) || ints.empty() || ints[0] < 0 || ints[0] >= count || !each(ints))
      return file.refuseAtLine(line.number);
    seen++;
  }
  return seen == count || file.refuse("%lld %.*s for a count of %lld", static_cast<long long>(seen),
                                      static_cast<int>(element.size()), element.data(), static_cast<long long>(count));
}

bool checkMesh(ALModelFile& file, const Md5Section& mesh, int64_t joints) {
  int64_t verts = -1, tris = -1, weights = -1;
  for (const Md5Line& line : mesh.lines) {
    if (line.comment) continue;
    int64_t* count = line.words[0] == "numverts" ? &verts : line.words[0] == "numtris" ? &tris : line.words[0] == "numweights" ? &weights : nullptr;
    if (!count) continue;
    if (*count != -1 || line.words.size() != 2 || !ALModelText::toInt(line.words[1], *count) || *count < 0 || *count > 0x7FFFFFF)
      return file.refuseAtLine(line.number);
  }
  if (verts < 0 || tris < 0 || weights < 0) return file.refuse("a mesh without its counts");
  if (!file.charge(static_cast<uint64_t>(tris) * 3, VERTEX_BYTES) || !file.charge(static_cast<uint64_t>(weights), 32)) return false;
  std::vector<bool> used(static_cast<size_t>(verts), false);
  return checkElements(file, mesh.lines, "vert", "i(ff)ii", verts,
                       [&](const std::vector<int64_t>& v) {
                         return (v[1] >= 0 && v[2] >= 0 && v[1] + v[2] <= weights) ||
                                file.refuse("a vertex naming weights its mesh does not have");
                       }) &&
         checkElements(file, mesh.lines, "tri", "iiii", tris,
                       [&](const std::vector<int64_t>& t) {
                         for (size_t i = 1; i < 4; i++) {
                           if (t[i] < 0 || t[i] >= verts) return file.refuse("a triangle naming a vertex its mesh does not have");
                           used[static_cast<size_t>(t[i])] = true;
                         }
                         return true;
                       }) &&
         // The reader gives every corner after a vertex's first its own copy, counting the copies
         // from the vertex count into room for three per triangle: a vertex no triangle uses
         // leaves a copy outside that room.
         (std::find(used.begin(), used.end(), false) == used.end() || file.refuse("a vertex no triangle uses")) &&
         checkElements(file, mesh.lines, "weight", "iif(fff)", weights,
                       [&](const std::vector<int64_t>& w) {
                         return (w[1] >= 0 && w[1] < joints) || file.refuse("a weight naming a joint the model does not have");
                       });
}

}  // namespace

bool ALModelChecks::md5mesh(ALModelFile& file) {
  std::vector<Md5Line> globals;
  std::vector<Md5Section> sections;
  int64_t joints, meshes;
  if (!readSections(file, globals, sections) || !globalCount(file, globals, "numJoints", joints) ||
      !globalCount(file, globals, "numMeshes", meshes))
    return false;
  std::vector<int64_t> parents, ints;
  int64_t meshSections = 0;
  for (const Md5Section& section : sections) {
    if (section.name == "joints" && section.head.words.size() == 2) {
      if (!positional(file, section)) return false;
      for (const Md5Line& line : section.lines) {
        Md5Line element{{std::string_view()}, line.number};
        element.words.insert(element.words.end(), line.words.begin(), line.words.end());
        if (!matches(element, "si(fff)(fff)", ints)) return file.refuseAtLine(line.number);
        parents.push_back(ints[0]);
      }
    } else if (section.name == "mesh" && section.head.words.size() == 2) {
      if (!checkMesh(file, section, joints)) return false;
      meshSections++;
    } else {
      return file.refuseAtLine(section.head.number);
    }
  }
  if (static_cast<int64_t>(parents.size()) != joints || meshSections != meshes)
    return file.refuse("it declares other counts of joints or meshes than it holds");
  return checkParents(file, parents);
}

bool ALModelChecks::md5anim(ALModelFile& file) {
  std::vector<Md5Line> globals;
  std::vector<Md5Section> sections;
  int64_t frames, joints, components, rate;
  if (!readSections(file, globals, sections) || !globalCount(file, globals, "numFrames", frames) ||
      !globalCount(file, globals, "numJoints", joints) || !globalCount(file, globals, "frameRate", rate) ||
      !globalCount(file, globals, "numAnimatedComponents", components))
    return false;
  if (rate <= 0) return file.refuse("a frame rate of 0");
  if (!file.charge(static_cast<uint64_t>(frames) * static_cast<uint64_t>(joints + 1), 2 * KEY_BYTES)) return false;
  std::vector<int64_t> parents, ints;
  std::vector<bool> frameSeen(static_cast<size_t>(frames), false);
  size_t bounds = 0, base = 0;
  for (const Md5Section& section : sections) {
    const size_t words = section.head.words.size();
    if (section.name == "hierarchy" && words == 2) {
      if (!positional(file, section)) return false;
      for (const Md5Line& line : section.lines) {
        Md5Line element{{std::string_view()}, line.number};
        element.words.insert(element.words.end(), line.words.begin(), line.words.end());
        if (!matches(element, "siii", ints) || ints[1] < 0 || ints[1] > 63 || ints[2] < 0 ||
            ints[2] + __builtin_popcountll(static_cast<unsigned long long>(ints[1])) > components)
          return file.refuseAtLine(line.number);
        parents.push_back(ints[0]);
      }
    } else if ((section.name == "bounds" || section.name == "baseframe") && words == 2) {
      if (!positional(file, section)) return false;
      for (const Md5Line& line : section.lines) {
        Md5Line element{{std::string_view()}, line.number};
        element.words.insert(element.words.end(), line.words.begin(), line.words.end());
        if (!matches(element, "(fff)(fff)", ints)) return file.refuseAtLine(line.number);
      }
      (section.name == "bounds" ? bounds : base) += section.lines.size();
    } else if (section.name == "frame" && words == 3) {
      int64_t index;
      size_t values = 0;
      double value;
      if (!ALModelText::toInt(section.head.words[1], index) || index < 0 || index >= frames || frameSeen[static_cast<size_t>(index)] ||
          !positional(file, section))
        return file.refuseAtLine(section.head.number);
      frameSeen[static_cast<size_t>(index)] = true;
      for (const Md5Line& line : section.lines)
        for (std::string_view word : line.words)
          if (!ALModelText::toFloat(word, value) || ++values > static_cast<size_t>(components)) return file.refuseAtLine(line.number);
      if (values != static_cast<size_t>(components)) return file.refuseAtLine(section.head.number);
    } else {
      return file.refuseAtLine(section.head.number);
    }
  }
  for (bool seen : frameSeen)
    if (!seen) return file.refuse("it holds fewer frames than it declares");
  if (static_cast<int64_t>(parents.size()) != joints || static_cast<int64_t>(base) != joints || static_cast<int64_t>(bounds) != frames)
    return file.refuse("it declares other counts of joints or frames than it holds");
  return checkParents(file, parents);
}

bool ALModelChecks::md5references(ALModelFile& file) {
  const std::string& name = file.name();
  if (name.size() > 8 && ALModelText::sameWord(std::string_view(name).substr(name.size() - 8), ".md5anim")) return md5anim(file);
  return file.refuse("it names %s, which its format does not read", name.c_str());
}

}  // namespace KQ7
