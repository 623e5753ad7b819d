// The check of 3ds Max ASCII scenes (see ALModelChecks.h). Assimp's reader sizes its vertex,
// face, coordinate, colour and material lists by the counts a block declares, indexes them with
// the numbers its entries give, and builds the node tree from parent names by recursion: every
// count must come before its list and be the number of its entries, every index inside its list,
// every node name unique with its parents forming a tree of at most modelmaxdepth levels, blocks
// nested within that bound. Bone weights and mesh animations are not read.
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
const char* const OBJECTS[] = {"*GEOMOBJECT", "*HELPEROBJECT", "*CAMERAOBJECT", "*LIGHTOBJECT", "*SHAPEOBJECT", "*GROUP"};

// One list of a mesh: its declared count and the entries met.
struct AseList {
  int64_t count = -1;
  int64_t entries = 0;
};

// What a block collects while it is open.
struct AseBlock {
  std::string_view keyword;
  // Per mesh: vertices, faces, coordinates and their faces, colours and their faces.
  std::map<std::string_view, AseList> lists;
  // A material list's count and its materials, a material's sub-material count and its own.
  AseList materials;
  std::string name, parent;
  bool named = false;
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
      if (token == "}") {
        if (open.size() < 2) return refuseHere();
        if (!close(open.back())) return false;
        open.pop_back();
        continue;
      }
      if (token[0] != '*') return refuseHere();
      const std::string_view keyword = token;
      const uint64_t line = mTokens.line();
      values.clear();
      while (mTokens.peek(token) && token != "{" && token != "}" && token[0] != '*') {
        ALModelTokens probe = mTokens;
        probe.next(token);
        if (probe.line() != line) break;
        if (token.find_first_of("{}") != std::string_view::npos) return refuseHere();
        mTokens.next(token);
        values.push_back(token);
      }
      if (ALModelText::among(keyword, REFUSED)) return mFile.refuse("%.*s, which is not read", static_cast<int>(keyword.size()), keyword.data());
      if (!entry(keyword, values, open.back(), open)) return mFile.reason().empty() ? refuseHere() : false;
      if (mTokens.peek(token) && token == "{") {
        mTokens.next(token);
        if (!mFile.nests(open.size(), "its blocks")) return false;
        open.push_back({keyword, {}, {}, {}, {}, false});
        if (keyword == "*MESH_MAPPINGCHANNEL") open.back().lists = {};
      }
    }
    if (mTokens.broken()) return mFile.refuse("a string that does not end on its line");
    if (open.size() != 1) return mFile.refuse("a block that does not end");
    return checkNodes();
  }

 private:
  bool refuseHere() { return mFile.refuseAtLine(mTokens.line()); }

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
    // Faces give their index as "n:".
    const bool face = std::string_view(row.entry) == "*MESH_FACE";
    if (face && !first.empty() && first.back() == ':') first.remove_suffix(1);
    if (!index(first, at) || at >= list->count) return mFile.refuse("%s index past its count", row.entry);
    list->entries++;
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
    if ((keyword == "*MATERIAL" && block.keyword == "*MATERIAL_LIST") || (keyword == "*SUBMATERIAL" && block.keyword == "*MATERIAL")) {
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

  bool close(const AseBlock& block) {
    for (const CountRow& row : COUNTS) {
      if (block.keyword != "*MESH" && block.keyword != "*MESH_MAPPINGCHANNEL") break;
      auto found = block.lists.find(row.count);
      if (found != block.lists.end() && found->second.count >= 0 && found->second.entries != found->second.count)
        return mFile.refuse("%s declares %lld entries and holds %lld", row.count, static_cast<long long>(found->second.count),
                            static_cast<long long>(found->second.entries));
    }
    if ((block.keyword == "*MATERIAL_LIST" || block.keyword == "*MATERIAL") && block.materials.count > 0 &&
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
  std::map<std::string, std::string> mNodes;
};

}  // namespace

bool ALModelChecks::ase(ALModelFile& file) { return AseCheck(file).run(); }

}  // namespace KQ7
