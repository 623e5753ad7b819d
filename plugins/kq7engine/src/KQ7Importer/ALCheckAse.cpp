// The check of 3ds Max ASCII scenes (see ALModelChecks.h). Assimp's reader sizes its vertex,
// face, coordinate, colour and material lists by the counts a block declares, indexes them with
// the numbers its entries give, and builds the node tree from parent names by recursion: every
// count must come before its list and be the number of its entries, every index inside its list
// and given once, every face given coordinates and colours where its mesh has them, every node
// name unique with its parents forming a tree of at most modelmaxdepth levels, blocks nested
// within that bound. Bone weights and mesh animations are not read.
// The reader does not take a file as a tree of blocks: it scans a block's text for the keywords
// of its own level, through whatever blocks lie between, and takes a keyword only where a blank
// follows it. So every keyword the check reads must stand in its own block, with a blank after it,
// and no '*' or brace may hide inside a word or a string: the two then see the same file.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ALModelChecks.h"
#include "ALModelFile.h"
#include "ALModelText.h"
#include "ALModelTokens.h"

namespace KQ7 {

namespace {

// Keywords of the parts the check does not read, which Assimp's reader would.
const char* const REFUSED[] = {"*MESH_NUMBONE", "*MESH_NUMSKINWEIGHT", "*MESH_BONE_LIST", "*MESH_BONE_VERTEX_LIST",
                               "*MESH_ANIMATION"};
const char* const OBJECTS[] = {"*GEOMOBJECT", "*HELPEROBJECT", "*CAMERAOBJECT", "*LIGHTOBJECT", "*SHAPEOBJECT"};

// The blocks each keyword the check reads may stand in directly ("" is the file's top, "object"
// any of OBJECTS). A group is no node for the reader: its objects are read as the file's own, its
// name passed over.
struct PlaceRow {
  const char* keyword;
  const char* blocks[4];
};
const PlaceRow PLACES[] = {
    {"*GEOMOBJECT", {"", "*GROUP"}},        {"*HELPEROBJECT", {"", "*GROUP"}},   {"*CAMERAOBJECT", {"", "*GROUP"}},
    {"*LIGHTOBJECT", {"", "*GROUP"}},       {"*SHAPEOBJECT", {"", "*GROUP"}},    {"*GROUP", {"", "*GROUP"}},
    {"*MATERIAL_LIST", {""}},               {"*MATERIAL_COUNT", {"*MATERIAL_LIST"}}, {"*MATERIAL", {"*MATERIAL_LIST"}},
    {"*NUMSUBMTLS", {"*MATERIAL", "*SUBMATERIAL"}}, {"*SUBMATERIAL", {"*MATERIAL", "*SUBMATERIAL"}},
    {"*NODE_NAME", {"object", "*NODE_TM", "*TM_ANIMATION", "*GROUP"}}, {"*NODE_PARENT", {"object"}}, {"*MATERIAL_REF", {"object"}},
    {"*MESH", {"*GEOMOBJECT"}},
    {"*MESH_NUMVERTEX", {"*MESH"}},         {"*MESH_NUMFACES", {"*MESH"}},       {"*MESH_NUMCVERTEX", {"*MESH"}},
    {"*MESH_NUMCVFACES", {"*MESH"}},        {"*MESH_VERTEX_LIST", {"*MESH"}},    {"*MESH_FACE_LIST", {"*MESH"}},
    {"*MESH_CVERTLIST", {"*MESH"}},         {"*MESH_CFACELIST", {"*MESH"}},      {"*MESH_NORMALS", {"*MESH"}},
    {"*MESH_MAPPINGCHANNEL", {"*MESH"}},
    {"*MESH_NUMTVERTEX", {"*MESH", "*MESH_MAPPINGCHANNEL"}}, {"*MESH_NUMTVFACES", {"*MESH", "*MESH_MAPPINGCHANNEL"}},
    {"*MESH_TVERTLIST", {"*MESH", "*MESH_MAPPINGCHANNEL"}},  {"*MESH_TFACELIST", {"*MESH", "*MESH_MAPPINGCHANNEL"}},
    {"*MESH_VERTEX", {"*MESH_VERTEX_LIST"}}, {"*MESH_FACE", {"*MESH_FACE_LIST"}}, {"*MESH_TVERT", {"*MESH_TVERTLIST"}},
    {"*MESH_TFACE", {"*MESH_TFACELIST"}},   {"*MESH_VERTCOL", {"*MESH_CVERTLIST"}}, {"*MESH_CFACE", {"*MESH_CFACELIST"}},
    {"*MESH_FACENORMAL", {"*MESH_NORMALS"}}, {"*MESH_VERTEXNORMAL", {"*MESH_NORMALS"}},
    {"*MESH_SMOOTHING", {"*MESH_FACE_LIST"}}, {"*MESH_MTLID", {"*MESH_FACE_LIST"}},
};

// A keyword of PLACES standing in `block`; any other keyword stands anywhere.
bool placed(std::string_view keyword, std::string_view block) {
  for (const PlaceRow& row : PLACES) {
    if (keyword != row.keyword) continue;
    for (const char* allowed : row.blocks)
      if (allowed && (allowed == block || (allowed == std::string_view("object") && ALModelText::among(block, OBJECTS))))
        return true;
    return false;
  }
  return true;
}

// The reader's blanks: what must follow a keyword for it to take it.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// A word that the reader scans as the check does: no '*' inside it, no '*' or brace in a string.
bool plain(std::string_view token) {
  if (token[0] == '"') return token.find_first_of("*{}") == std::string_view::npos;
  return token.find('*', 1) == std::string_view::npos;
}

// One list of a mesh: its declared count and the indices of the entries met.
struct AseList {
  int64_t count = -1;
  std::vector<uint32_t> indices;
};

// A material list's count and its materials met, a material's sub-material count and its own.
struct AseMaterials {
  int64_t count = -1;
  int64_t entries = 0;
};

// What a block collects while it is open.
struct AseBlock {
  std::string_view keyword;
  // Per mesh: vertices, faces, coordinates and their faces, colours and their faces.
  std::map<std::string_view, AseList> lists;
  AseMaterials materials;
  std::string name, parent;
  bool named = false;
  // An object's meshes; a mesh's mapping channels, and the count of coordinate (or colour) faces
  // of each of its channels that has coordinates (or of its colours).
  int meshes = 0;
  std::vector<int64_t> channels;
  std::vector<int64_t> namingFaces;
};

class AseCheck {
 public:
  explicit AseCheck(ALModelFile& file) : mFile(file), mTokens(file.text(), "{}", true, "") {}

  bool run() {
    if (ALModelText::hasNul(mFile.text())) return mFile.refuse("it holds a NUL byte");
    std::vector<AseBlock> open{{}};
    std::string_view token;
    std::vector<std::string_view> values;
    while (mTokens.next(token)) {
      if (!onFaceLine(token)) return mFile.refuse("more than a face on the line of a *MESH_FACE");
      if (!plain(token)) return mFile.refuse("a '*' or brace inside a word or string at line %llu", static_cast<unsigned long long>(mTokens.line()));
      if (token == "}") {
        if (open.size() < 2) return refuseHere();
        if (!close(open)) return false;
        open.pop_back();
        continue;
      }
      if (token[0] != '*') return refuseHere();
      const std::string_view keyword = token;
      const uint64_t line = mTokens.line();
      if (!mTokens.rest().empty() && !blank(mTokens.rest()[0]))
        return mFile.refuse("%.*s without a blank after it", static_cast<int>(keyword.size()), keyword.data());
      if (!placed(keyword, open.back().keyword))
        return mFile.refuse("%.*s outside its block at line %llu", static_cast<int>(keyword.size()), keyword.data(),
                            static_cast<unsigned long long>(line));
      values.clear();
      while (mTokens.peek(token) && token != "{" && token != "}" && token[0] != '*') {
        ALModelTokens probe = mTokens;
        probe.next(token);
        if (probe.line() != line) break;
        if (token.find_first_of("{}") != std::string_view::npos) return refuseHere();
        mTokens.next(token);
        if (!plain(token)) return mFile.refuse("a '*' or brace inside a word or string at line %llu", static_cast<unsigned long long>(line));
        values.push_back(token);
      }
      if (ALModelText::among(keyword, REFUSED)) return mFile.refuse("%.*s, which is not read", static_cast<int>(keyword.size()), keyword.data());
      if (!entry(keyword, values, open.back(), open)) return mFile.reason().empty() ? refuseHere() : false;
      if (keyword == "*MESH_FACE") mFaceLine = line;
      if (mTokens.peek(token) && token == "{") {
        mTokens.next(token);
        if (!onFaceLine(token)) return mFile.refuse("more than a face on the line of a *MESH_FACE");
        if (!mFile.nests(open.size(), "its blocks")) return false;
        if (!opens(keyword, values, open.back())) return false;
        open.push_back({keyword, {}, {}, {}, {}, false, 0, {}, {}});
      }
    }
    if (mTokens.broken()) return mFile.refuse("a string that does not end on its line");
    if (open.size() != 1) return mFile.refuse("a block that does not end");
    return checkNodes();
  }

 private:
  bool refuseHere() { return mFile.refuseAtLine(mTokens.line()); }

  // The reader takes a face's line whole: past the face it looks only for the smoothing groups and
  // the material, and passes over the rest, braces too. A brace or another entry there would end
  // a block for this check that stays open for the reader, so that the two see different meshes.
  bool onFaceLine(std::string_view token) const {
    return mTokens.line() != mFaceLine || token == "*MESH_SMOOTHING" || token == "*MESH_MTLID";
  }

  // A mesh of an object (it reads a second one into the first), a mapping channel of a mesh:
  // numbered from 2 (the mesh's own coordinates are the first) and each once, as the reader
  // sizes a channel's coordinates again on each of its blocks.
  bool opens(std::string_view keyword, const std::vector<std::string_view>& values, AseBlock& parent) {
    if (keyword == "*MESH" && ++parent.meshes > 1) return mFile.refuse("an object of more than one *MESH");
    if (keyword != "*MESH_MAPPINGCHANNEL") return true;
    int64_t number;
    if (values.size() != 1 || !ALModelText::toInt(values[0], number) || number < 2 || number > 0x7FFFFFFF)
      return mFile.refuse("a mapping channel numbered other than from 2");
    if (std::find(parent.channels.begin(), parent.channels.end(), number) != parent.channels.end())
      return mFile.refuse("two mapping channels numbered %lld", static_cast<long long>(number));
    parent.channels.push_back(number);
    return true;
  }

  static bool index(std::string_view word, int64_t& value) {
    return ALModelText::toInt(word, value) && value >= 0 && value <= 0x7FFFFFF;
  }
  static bool numbers(const std::vector<std::string_view>& values, size_t from, size_t count) {
    double value;
    if (values.size() != from + count) return false;
    for (size_t i = from; i < values.size(); i++)
      if (!ALModelText::toFloat(values[i], value)) return false;
    return true;
  }
  // The mesh (or mapping channel) list `name` of the block above.
  AseList* listOf(std::vector<AseBlock>& open, std::string_view name) {
    for (size_t i = open.size(); i-- > 0;)
      if (open[i].keyword == "*MESH" || open[i].keyword == "*MESH_MAPPINGCHANNEL") return &open[i].lists[name];
    return nullptr;
  }

  // A count keyword of a mesh, and the list keyword whose entries it counts.
  struct CountRow {
    const char* count;
    const char* entry;
    const char* block;
  };
  static constexpr CountRow COUNTS[] = {
      {"*MESH_NUMVERTEX", "*MESH_VERTEX", "*MESH_VERTEX_LIST"}, {"*MESH_NUMFACES", "*MESH_FACE", "*MESH_FACE_LIST"},
      {"*MESH_NUMTVERTEX", "*MESH_TVERT", "*MESH_TVERTLIST"},  {"*MESH_NUMTVFACES", "*MESH_TFACE", "*MESH_TFACELIST"},
      {"*MESH_NUMCVERTEX", "*MESH_VERTCOL", "*MESH_CVERTLIST"}, {"*MESH_NUMCVFACES", "*MESH_CFACE", "*MESH_CFACELIST"},
  };

  // An entry of a list block: its index inside the declared count, its references inside theirs.
  bool listEntry(const CountRow& row, const std::vector<std::string_view>& values, std::vector<AseBlock>& open) {
    AseList* list = listOf(open, row.count);
    int64_t at;
    if (!list || list->count < 0) return mFile.refuse("%s before its count", row.entry);
    std::string_view first = values.empty() ? std::string_view() : values[0];
    // Faces give their index as "n:"; the reader leaves a face without it unread.
    const bool face = std::string_view(row.entry) == "*MESH_FACE";
    if (face && (first.empty() || first.back() != ':')) return mFile.refuse("a face whose index is not followed by ':'");
    if (face) first.remove_suffix(1);
    if (!index(first, at) || at >= list->count) return mFile.refuse("%s index past its count", row.entry);
    list->indices.push_back(static_cast<uint32_t>(at));
    int64_t ref;
    if (face) {
      // "A: a B: b C: c", then edge flags the reader passes over.
      const int64_t vertices = listOf(open, "*MESH_NUMVERTEX")->count;
      if (values.size() < 7) return false;
      for (size_t i = 0; i < 3; i++)
        if (values[1 + 2 * i] != std::string_view("A:B:C:").substr(2 * i, 2) || !index(values[2 + 2 * i], ref) || ref >= vertices)
          return mFile.refuse("a face naming a vertex its mesh does not have");
      return mFile.charge(3, VERTEX_BYTES);
    }
    if (row.entry == std::string_view("*MESH_TFACE") || row.entry == std::string_view("*MESH_CFACE")) {
      const int64_t limit = listOf(open, row.entry[6] == 'T' ? "*MESH_NUMTVERTEX" : "*MESH_NUMCVERTEX")->count;
      if (values.size() != 4) return false;
      for (size_t i = 1; i < 4; i++)
        if (!index(values[i], ref) || ref >= limit) return mFile.refuse("%s naming an entry its mesh does not have", row.entry);
      return true;
    }
    return numbers(values, 1, 3) && mFile.charge(1, 32);
  }

  bool entry(std::string_view keyword, const std::vector<std::string_view>& values, AseBlock& block, std::vector<AseBlock>& open) {
    int64_t number;
    for (const CountRow& row : COUNTS) {
      if (keyword == row.count) {
        AseList* list = listOf(open, row.count);
        // The count is held to its entries when its block ends, before the reader sees it.
        if (!list || list->count >= 0 || values.size() != 1 || !ALModelText::toInt(values[0], number) || number < 0 ||
            number > 0x7FFFFFFF)
          return false;
        list->count = number;
        return true;
      }
      if (keyword == row.entry && block.keyword == row.block) return listEntry(row, values, open);
    }
    if (keyword == "*MESH_FACENORMAL" || keyword == "*MESH_VERTEXNORMAL") {
      const bool facing = keyword == "*MESH_FACENORMAL";
      AseList* list = listOf(open, facing ? "*MESH_NUMFACES" : "*MESH_NUMVERTEX");
      return list && !values.empty() && index(values[0], number) && number < list->count && numbers(values, 1, 3);
    }
    if (keyword == "*MESH_MTLID") return values.size() == 1 && index(values[0], number) && number < 1024;
    if (keyword == "*MESH_SMOOTHING") return true;
    if (keyword == "*MATERIAL_COUNT" || keyword == "*NUMSUBMTLS") {
      if (block.materials.count >= 0 || values.size() != 1 || !index(values[0], number)) return false;
      block.materials.count = number;
      return mFile.charge(static_cast<uint64_t>(number), 4 * NODE_BYTES);
    }
    if (keyword == "*MATERIAL" || keyword == "*SUBMATERIAL") {
      if (block.materials.count < 0 || values.size() != 1 || !index(values[0], number) || number >= block.materials.count)
        return mFile.refuse("a material past its list's count");
      block.materials.entries++;
      return true;
    }
    if (keyword == "*MATERIAL_REF") {
      if (values.size() != 1 || !index(values[0], number) || number >= mMaterials) return mFile.refuse("a reference to a material it does not have");
      return true;
    }
    if ((keyword == "*NODE_NAME" || keyword == "*NODE_PARENT") && ALModelText::among(block.keyword, OBJECTS)) {
      if (values.size() != 1 || values[0].size() < 2 || values[0][0] != '"') return false;
      (keyword == "*NODE_NAME" ? block.name : block.parent) = std::string(values[0].substr(1, values[0].size() - 2));
      block.named = block.named || keyword == "*NODE_NAME";
      return true;
    }
    if (keyword.substr(0, 9) == "*CONTROL_" && keyword.size() > 7 && keyword.substr(keyword.size() - 7) == "_SAMPLE") {
      return values.size() >= 2 && numbers(values, 0, values.size()) && mFile.charge(1, KEY_BYTES);
    }
    // Anything else the reader passes over or reads as plain values.
    return true;
  }

  static int64_t countOf(const AseBlock& block, const char* count) {
    auto found = block.lists.find(count);
    return found == block.lists.end() || found->second.count < 0 ? 0 : found->second.count;
  }

  bool close(std::vector<AseBlock>& open) {
    AseBlock& block = open.back();
    for (const CountRow& row : COUNTS) {
      if (block.keyword != "*MESH" && block.keyword != "*MESH_MAPPINGCHANNEL") break;
      auto found = block.lists.find(row.count);
      if (found == block.lists.end() || found->second.count < 0) continue;
      AseList& list = found->second;
      if (static_cast<int64_t>(list.indices.size()) != list.count)
        return mFile.refuse("%s declares %lld entries and holds %lld", row.count, static_cast<long long>(list.count),
                            static_cast<long long>(list.indices.size()));
      // The reader sizes the list by its count and fills what the entries give: an index given
      // twice leaves another unset, and a face the list does not set holds no vertex or
      // coordinate numbers the reader could use.
      std::sort(list.indices.begin(), list.indices.end());
      if (std::adjacent_find(list.indices.begin(), list.indices.end()) != list.indices.end())
        return mFile.refuse("%s gives an index twice", row.entry);
    }
    // The reader gives each face of a mesh the coordinates (and colours) its coordinate faces
    // name, in each channel that has coordinates: a face none names holds no numbers it can use.
    if (block.keyword == "*MESH_MAPPINGCHANNEL" && countOf(block, "*MESH_NUMTVERTEX") > 0)
      open[open.size() - 2].namingFaces.push_back(countOf(block, "*MESH_NUMTVFACES"));
    if (block.keyword == "*MESH") {
      const int64_t faces = countOf(block, "*MESH_NUMFACES");
      if (countOf(block, "*MESH_NUMTVERTEX") > 0) block.namingFaces.push_back(countOf(block, "*MESH_NUMTVFACES"));
      if (countOf(block, "*MESH_NUMCVERTEX") > 0) block.namingFaces.push_back(countOf(block, "*MESH_NUMCVFACES"));
      for (const int64_t named : block.namingFaces)
        if (named != faces) return mFile.refuse("a mesh whose coordinate or colour faces (%lld) are not its faces (%lld)", static_cast<long long>(named),
                            static_cast<long long>(faces));
    }
    if ((block.keyword == "*MATERIAL_LIST" || block.keyword == "*MATERIAL" || block.keyword == "*SUBMATERIAL") && block.materials.count > 0 &&
        block.materials.entries != block.materials.count)
      return mFile.refuse("a material list of other than its count of materials");
    if (block.keyword == "*MATERIAL_LIST") mMaterials = block.materials.count < 0 ? 0 : block.materials.count;
    if (ALModelText::among(block.keyword, OBJECTS)) {
      if (!block.named) return mFile.refuse("an object without name");
      if (!mNodes.emplace(block.name, block.parent).second) return mFile.refuse("two objects named %s", block.name.c_str());
      if (!mFile.charge(1, NODE_BYTES)) return false;
    }
    return true;
  }

  // Parents by name: a chain that comes back or runs past the bound is refused.
  bool checkNodes() {
    for (const auto& [name, parent] : mNodes) {
      uint64_t depth = 1;
      for (std::string at = parent; !at.empty();) {
        auto found = mNodes.find(at);
        if (found == mNodes.end()) break;
        if (found->first == name || ++depth > mFile.limits().maxDepth) return mFile.nests(mFile.limits().maxDepth + 1, "its nodes (or they hold each other)");
        at = found->second;
      }
    }
    return true;
  }

  ALModelFile& mFile;
  ALModelTokens mTokens;
  int64_t mMaterials = 0;
  // The line of the last face met (0: none yet).
  uint64_t mFaceLine = 0;
  std::map<std::string, std::string> mNodes;
};

}  // namespace

bool ALModelChecks::ase(ALModelFile& file) { return AseCheck(file).run(); }

}  // namespace KQ7
