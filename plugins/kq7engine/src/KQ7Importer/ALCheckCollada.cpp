// The check of Collada documents (see ALModelChecks.h). Assimp's reader believes the counts,
// strides and offsets a document declares and follows its references wherever they lead, so the
// check holds every array to its count, every accessor inside its array, every index inside its
// accessor, every skin to its mesh's vertices, every animation's keys to its times, and the node
// graph with its instanced nodes to a tree of at most modelmaxdepth levels whose expansion fits
// modelmaxbytes. References must stay in the document; morph controllers, splines and convex
// meshes are not read.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ALModelChecks.h"
#include "ALModelFile.h"
#include "ALModelText.h"
#include "ALModelXml.h"

namespace KQ7 {

namespace {

using Element = ALModelXml::Element;

// Element kinds whose ids Assimp's reader keys its tables with.
constexpr std::string_view KEYED[] = {"source", "float_array", "Name_array", "IDREF_array", "int_array", "bool_array",
                                      "vertices", "geometry", "controller", "node", "sampler"};

// How many values each transform element holds.
struct TransformRow {
  const char* name;
  // A matrix of 15 or 17 numbers is refused, since exactNumbers asks for this count and no other.
  // A child of a node that matches no row here is passed over unread.
  unsigned int values;
};
constexpr TransformRow TRANSFORMS[] = {{"matrix", 16}, {"translate", 3}, {"rotate", 4}, {"scale", 3},
                                       {"lookat", 9},  {"skew", 7}};

// One accessor of a source: its length in elements and values per element.
struct Accessor {
  // The elements read are offset, offset + stride, offset + 2 * stride and so on, count of them,
  // each size values long. checkSources keeps size between 1 and 16 and no larger than stride, so
  // elements do not overlap and a walk by stride moves on.
  uint64_t count = 0;
  uint64_t size = 0;
  uint64_t stride = 1, offset = 0;
  // Set for Name_array and IDREF_array. Such a source may feed the joints of a skin or the
  // interpolation of a sampler, but not the inputs of a primitive or the times of a sampler, which
  // need numbers.
  bool names = false;
  const Element* array = nullptr;
};

class ColladaCheck {
 public:
  explicit ColladaCheck(ALModelFile& file) : mFile(file) {}

  bool run() {
    std::string reason;
    // The bound on nested elements is looser than the one on nodes. checkNodes holds nodes to
    // maxDepth itself, counting the levels added by instanced nodes, which the nesting of the
    // elements does not show.
    if (!mXml.parse(mFile.bytes(), mFile.limits().maxDepth + 16, reason)) {
      // The parser's message goes in as an argument and not as the format, because a '%' in it
      // would otherwise be read as a conversion.
      return mFile.refuse("%s", reason.c_str());
    }
    if (ALModelXml::localName(mXml.root()) != "COLLADA") return mFile.refuse("its root is not COLLADA");
    // The order matters. target() needs the ids, checkSources compares accessors with the array
    // counts that checkArrays has compared with the text, the later steps read mAccessors, and
    // checkControllers needs the position counts checkGeometries leaves in mPositions. The first
    // step to fail ends the chain.
    return indexIds() && checkArrays() && checkSources() && checkGeometries() && checkControllers() &&
           checkNodes() && checkAnimations();
  }

 private:
  std::string_view kind(const Element& e) const { return ALModelXml::localName(e); }

  // Every element by its id; ids Assimp keys tables with must be unique.
  bool indexIds() {
    for (const Element& e : mXml.elements()) {
      const std::string* id = ALModelXml::attribute(e, "id");
      if (!id) continue;
      const bool keyed = std::find(std::begin(KEYED), std::end(KEYED), kind(e)) != std::end(KEYED);
      // emplace leaves an existing entry alone, so on a repeated id `at` points to the element
      // that came first in the document.
      auto [at, added] = mIds.emplace(*id, &e);
      if (!added && keyed) return mFile.refuse("the id %s is given twice", id->c_str());
      if (!added && kind(*at->second) != kind(e)) at->second = nullptr;
    }
    return true;
  }

  // The element a local reference ("#id") names, of that kind; null (refused) otherwise.
  const Element* target(const std::string* url, std::string_view wanted) {
    // Only "#" followed by at least one character passes: "#a" looks up the id "a", while "#", a
    // file name or a missing attribute is refused. Callers may return on null without a message of
    // their own, as the reason is already given here.
    if (!url || url->size() < 2 || (*url)[0] != '#') {
      mFile.refuse("a reference %s outside the document", url ? url->c_str() : "(none)");
      return nullptr;
    }
    return named(url->substr(1), wanted);
  }
  const Element* named(const std::string& id, std::string_view wanted) {
    auto found = mIds.find(id);
    // An id that exists but belongs to another kind is as bad as a missing one: a skin whose
    // source names a node would otherwise be taken for a geometry. An entry holding null counts as
    // missing too.
    if (found == mIds.end() || !found->second || kind(*found->second) != wanted) {
      mFile.refuse("a reference to %s, which is no %.*s of it", id.c_str(), static_cast<int>(wanted.size()), wanted.data());
      return nullptr;
    }
    return found->second;
  }

  // Looks at direct children only, so a match deeper down is not found. The pointers lead into
  // mXml and last as long as it does; with no match the list is empty.
  std::vector<const Element*> childrenNamed(const Element& e, std::string_view name) const {
    std::vector<const Element*> found;
    for (size_t child : e.children)
      if (kind(mXml.at(child)) == name) found.push_back(&mXml.at(child));
    return found;
  }
  // Gives the first match and ignores later ones of the same name; null when there is none, which
  // callers treat either as an optional part or as a reason to refuse.
  const Element* childNamed(const Element& e, std::string_view name) const {
    for (size_t child : e.children)
      if (kind(mXml.at(child)) == name) return &mXml.at(child);
    return nullptr;
  }

  bool unsignedAttribute(const Element& e, std::string_view name, uint64_t& value, uint64_t fallback, bool required = false) {
    const std::string* text = ALModelXml::attribute(e, name);
    // An absent attribute takes the fallback, and is refused only if required. One that is present
    // but malformed is refused either way; the fallback does not stand in for it.
    if (!text) {
      value = fallback;
      return !required || mFile.refuse("a %.*s without %.*s", static_cast<int>(e.name.size()), e.name.data(),
                                       static_cast<int>(name.size()), name.data());
    }
    int64_t number;
    // The upper bound also keeps later sums in range: a count times a stride, both below 2^31,
    // stays below 2^62, so the ends computed in checkSources and checkAnimations cannot wrap
    // around 64 bits.
    if (!ALModelText::toInt(*text, number) || number < 0 || number > 0x7FFFFFFF)
      return mFile.refuse("%.*s=\"%s\" is no count", static_cast<int>(name.size()), name.data(), text->c_str());
    value = static_cast<uint64_t>(number);
    return true;
  }

  // The element's text as whole numbers, each read by `take`.
  template <typename Take>
  bool numbers(const Element& e, bool integers, Take take) {
    // `take` gets each value as a double and returns false to stop the reading. It has to record
    // the refusal itself before doing so, because nothing is added here on its behalf. An element
    // without text calls it zero times and succeeds.
    if (e.splitText) return mFile.refuse("the text of a %.*s is split", static_cast<int>(e.name.size()), e.name.data());
    std::string_view rest = e.text, word;
    while (ALModelText::nextWord(rest, word, "\n\r")) {
      if (integers) {
        int64_t value;
        if (!ALModelText::toInt(word, value)) return mFile.refuse("a %.*s holds %.*s", static_cast<int>(e.name.size()), e.name.data(), static_cast<int>(word.size()), word.data());
        if (!take(static_cast<double>(value))) return false;
      } else {
        double value;
        if (!ALModelText::toFloatOrComma(word, value)) return mFile.refuse("a %.*s holds %.*s", static_cast<int>(e.name.size()), e.name.data(), static_cast<int>(word.size()), word.data());
        if (!take(value)) return false;
      }
    }
    return true;
  }
  // Splits on the same separators as numbers() but does not look at the words, for arrays whose
  // values need not be numbers, such as names or "true" and "false".
  uint64_t wordCount(const Element& e) const {
    std::string_view rest = e.text, word;
    uint64_t count = 0;
    while (ALModelText::nextWord(rest, word, "\n\r")) count++;
    return count;
  }
  bool exactNumbers(const Element& e, uint64_t count) {
    uint64_t seen = 0;
    // The comma expression counts the value and then yields true, so the reading runs to the end
    // and the message can give the full number found.
    if (!numbers(e, false, [&seen](double) { return ++seen, true; })) return false;
    return seen == count || mFile.refuse("a %.*s of %llu numbers, not %llu", static_cast<int>(e.name.size()), e.name.data(),
                                         static_cast<unsigned long long>(seen), static_cast<unsigned long long>(count));
  }

  // Arrays hold as many values as they declare, of their type.
  bool checkArrays() {
    for (const Element& e : mXml.elements()) {
      const std::string_view name = kind(e);
      const bool words = name == "Name_array" || name == "IDREF_array";
      if (name != "float_array" && name != "int_array" && name != "bool_array" && !words) continue;
      uint64_t count = 0;
      if (!unsignedAttribute(e, "count", count, 0, true)) return false;
      if (e.splitText) return mFile.refuse("the text of an array is split");
      uint64_t seen = 0;
      if (words || name == "bool_array") {
        seen = wordCount(e);
      } else if (!numbers(e, name == "int_array", [&seen](double) { return ++seen, true; })) {
        return false;
      }
      // Both directions are refused: a surplus as well as a shortage. From here on the count
      // attribute of these arrays equals the values in their text, which lets checkSources use the
      // attribute without reading the text again.
      if (seen != count)
        return mFile.refuse("an array declaring %llu values holds %llu", static_cast<unsigned long long>(count),
                            static_cast<unsigned long long>(seen));
      if (!mFile.charge(count, words ? 48 : 8)) return false;
    }
    return true;
  }

  // Every source's accessor stays inside its array: its last element's values too.
  bool checkSources() {
    for (const Element& e : mXml.elements()) {
      if (kind(e) != "source") continue;
      const Element* common = childNamed(e, "technique_common");
      const Element* accessor = common ? childNamed(*common, "accessor") : nullptr;
      // A source without accessor is passed over here and refused only if an input names it, in
      // accessorOf.
      if (!accessor) continue;
      const Element* own = arrayOf(e);
      if (!own) return mFile.refuse("a source without array");
      // Compares elements, not ids: the accessor must lead back to the very array under its own
      // source, because the bounds below are taken from that array.
      if (target(ALModelXml::attribute(*accessor, "source"), kind(*own)) != own) return mFile.refuse("an accessor reads another source's array");
      Accessor record;
      uint64_t size = 0;
      if (!unsignedAttribute(*accessor, "count", record.count, 0, true) ||
          !unsignedAttribute(*accessor, "stride", record.stride, 1) ||
          !unsignedAttribute(*accessor, "offset", record.offset, 0) || !unsignedAttribute(*own, "count", size, 0))
        return false;
      for (const Element* param : childrenNamed(*accessor, "param")) {
        const std::string* type = ALModelXml::attribute(*param, "type");
        // Each param adds one value and a float4x4 adds sixteen, so X, Y and Z make 3 and a bind
        // matrix makes 16. An accessor without params stays at 0 and is refused below.
        record.size += type && *type == "float4x4" ? 16 : 1;
      }
      record.names = kind(*own) == "Name_array" || kind(*own) == "IDREF_array";
      record.array = own;
      // The last element needs only its own values, not a full stride. With offset 0, count 4,
      // stride 4 and size 3 the end is 0 + 3 * 4 + 3 = 15, so an array of 15 is enough. An empty
      // accessor is handled apart because count - 1 would wrap around.
      const uint64_t end = record.count == 0 ? record.offset : record.offset + (record.count - 1) * record.stride + record.size;
      if (record.size == 0 || record.size > 16 || record.size > record.stride || end > size)
        return mFile.refuse("an accessor reads outside its array");
      mAccessors[&e] = record;
    }
    return true;
  }
  const Element* arrayOf(const Element& source) const {
    for (size_t child : source.children) {
      const std::string_view name = kind(mXml.at(child));
      if (name.size() > 6 && name.substr(name.size() - 6) == "_array") return &mXml.at(child);
    }
    return nullptr;
  }

  // The accessor of the source an input names.
  const Accessor* accessorOf(const Element& input) {
    const Element* source = target(ALModelXml::attribute(input, "source"), "source");
    if (!source) return nullptr;
    // The pointer returned stays valid for the rest of the check: checkSources has finished
    // filling the map before the first caller runs, and a std::map does not move its entries.
    auto found = mAccessors.find(source);
    if (found == mAccessors.end()) {
      mFile.refuse("a source without accessor");
      return nullptr;
    }
    return &found->second;
  }

  // The elements an input at each offset may index: the least count of the sources it names.
  bool readInputs(const Element& primitive, const Element& vertices, std::vector<uint64_t>& limits) {
    for (const Element* input : childrenNamed(primitive, "input")) {
      // `set` is read only so that a malformed one is refused; its value is not used. The offset
      // does matter, as it sizes the limits vector, hence the bound of 32 on it.
      uint64_t offset = 0, set = 0;
      const std::string* semantic = ALModelXml::attribute(*input, "semantic");
      if (!semantic || !unsignedAttribute(*input, "offset", offset, 0, true) || !unsignedAttribute(*input, "set", set, 0)) return mFile.refuse("an input without semantic or offset");
      if (offset >= 32) return mFile.refuse("an input offset of %llu", static_cast<unsigned long long>(offset));
      uint64_t count = 0;
      if (*semantic == "VERTEX") {
        if (target(ALModelXml::attribute(*input, "source"), "vertices") != &vertices) return mFile.refuse("a VERTEX input that is not its mesh's vertices");
        // One VERTEX index reads every input of the vertices element at once, so the shortest
        // source decides: 8 positions with 6 normals allow indices 0 to 5. The start value does
        // not survive, since checkGeometries has already insisted on a POSITION input there.
        count = UINT64_MAX;
        for (const Element* shared : childrenNamed(vertices, "input")) {
          const Accessor* accessor = accessorOf(*shared);
          if (!accessor || accessor->names) return false;
          count = std::min(count, accessor->count);
        }
      } else {
        const Accessor* accessor = accessorOf(*input);
        if (!accessor || accessor->names) return false;
        count = accessor->count;
      }
      // An offset that no input uses keeps UINT64_MAX. With inputs at 0 and 2 the vector has three
      // slots, and the middle index of each vertex is counted but only has to be non-negative.
      // Inputs sharing an offset share its index, so the smaller count holds for both.
      if (limits.size() <= offset) limits.resize(offset + 1, UINT64_MAX);
      limits[offset] = std::min(limits[offset], count);
    }
    // readIndices divides by the size of this vector, so an empty one must not get past this
    // point.
    if (limits.empty()) return mFile.refuse("a primitive without inputs");
    return true;
  }

  // The indices of one <p>: a whole number of vertices, each index inside what its offset reads.
  bool readIndices(const Element& p, const std::vector<uint64_t>& limits, uint64_t& vertices) {
    uint64_t at = 0;
    if (!numbers(p, true, [&](double value) {
          // Indices are interleaved, one per offset for each vertex. With limits 8 and 6 the text
          // "0 5 7 6" is tested as 0 < 8, 5 < 6, 7 < 8 and then 6 < 6, which fails.
          const uint64_t limit = limits[at++ % limits.size()];
          return (value >= 0 && value < static_cast<double>(limit)) || mFile.refuse("an index past its source");
        }))
      return false;
    if (at % limits.size() != 0) return mFile.refuse("a <p> of a part of a vertex");
    // Set, not added to: the caller gets the vertices of this <p> alone.
    vertices = at / limits.size();
    return mFile.charge(vertices, VERTEX_BYTES);
  }

  bool checkPrimitive(const Element& primitive, const Element& vertices) {
    const std::string_view type = kind(primitive);
    std::vector<uint64_t> limits;
    uint64_t count = 0;
    if (!unsignedAttribute(primitive, "count", count, 0, true) || !readInputs(primitive, vertices, limits)) return false;
    const std::vector<const Element*> ps = childrenNamed(primitive, "p");
    if (childNamed(primitive, "ph")) return mFile.refuse("polygons with holes");
    // Stays 0 when there is no <p>, so a primitive may leave it out only if it expects no vertices
    // at all.
    uint64_t corners = 0;
    if (type == "triangles" || type == "lines" || type == "polylist") {
      if (ps.size() > 1) return mFile.refuse("a %.*s with more than one <p>", static_cast<int>(type.size()), type.data());
      uint64_t expected = count * (type == "triangles" ? 3 : 2);
      if (type == "polylist") {
        const Element* vcount = childNamed(primitive, "vcount");
        uint64_t polygons = 0;
        expected = 0;
        if (vcount && !numbers(*vcount, true, [&](double value) {
              polygons++;
              expected += static_cast<uint64_t>(value);
              return (value >= 1 && value <= MAX_POLYGON_CORNERS) || mFile.refuse("a polygon of more than %u corners", MAX_POLYGON_CORNERS);
            }))
          return false;
        // A missing vcount leaves polygons at 0 and so passes only with a count of 0.
        if (polygons != count) return mFile.refuse("a polylist whose vcount does not hold its count");
      }
      if (!ps.empty() && !readIndices(*ps.front(), limits, corners)) return false;
      return corners == expected || mFile.refuse("a %.*s of %llu vertices, not %llu", static_cast<int>(type.size()), type.data(),
                                                 static_cast<unsigned long long>(corners), static_cast<unsigned long long>(expected));
    }
    // One <p> per polygon, fan or strip.
    if (ps.size() != count) return mFile.refuse("a %.*s whose count is not its number of <p>", static_cast<int>(type.size()), type.data());
    // The minimum is asked of each <p> by itself, as a short one cannot be made up by a longer
    // one. The upper bound is for polygons alone: a strip or fan is a run of small primitives and
    // may be of any length the charge allows.
    const uint64_t fewest = type == "linestrips" ? 2 : 3;
    for (const Element* p : ps) {
      if (!readIndices(*p, limits, corners)) return false;
      if (corners < fewest || (type == "polygons" && corners > MAX_POLYGON_CORNERS))
        return mFile.refuse("a %.*s of %llu vertices", static_cast<int>(type.size()), type.data(), static_cast<unsigned long long>(corners));
    }
    return true;
  }

  bool checkGeometries() {
    for (const Element& e : mXml.elements()) {
      if (kind(e) != "geometry") continue;
      if (childNamed(e, "convex_mesh") || childNamed(e, "spline")) return mFile.refuse("a convex mesh or spline, which is not read");
      const Element* mesh = childNamed(e, "mesh");
      // A geometry without mesh passes but gets no entry in mPositions, so a skin that names it is
      // refused in checkControllers.
      if (!mesh) continue;
      const Element* vertices = childNamed(*mesh, "vertices");
      if (!vertices) return mFile.refuse("a mesh without vertices");
      bool positions = false;
      for (const Element* input : childrenNamed(*vertices, "input")) {
        const std::string* semantic = ALModelXml::attribute(*input, "semantic");
        const Accessor* accessor = accessorOf(*input);
        if (!semantic || !accessor) return false;
        if (*semantic == "POSITION") {
          positions = true;
          mPositions[&e] = accessor->count;
        }
      }
      if (!positions) return mFile.refuse("a mesh without positions");
      for (size_t child : mesh->children) {
        const std::string_view type = kind(mXml.at(child));
        if (type == "triangles" || type == "lines" || type == "polylist" || type == "polygons" || type == "trifans" ||
            type == "tristrips" || type == "linestrips") {
          if (!checkPrimitive(mXml.at(child), *vertices)) return false;
        }
      }
    }
    return true;
  }

  // A skin's weights: one count per vertex of its mesh, joint and weight indices in range.
  bool checkControllers() {
    for (const Element& e : mXml.elements()) {
      if (kind(e) != "controller") continue;
      if (childNamed(e, "morph")) return mFile.refuse("a morph controller, which is not read");
      const Element* skin = childNamed(e, "skin");
      if (!skin) return mFile.refuse("a controller without skin");
      const Element* geometry = target(ALModelXml::attribute(*skin, "source"), "geometry");
      if (!geometry || !mPositions.count(geometry)) return mFile.refuse("a skin of no mesh");
      if (const Element* matrix = childNamed(*skin, "bind_shape_matrix"); matrix && !exactNumbers(*matrix, 16)) return false;
      const Element* joints = childNamed(*skin, "joints");
      const Element* weights = childNamed(*skin, "vertex_weights");
      if (!joints || !weights) return mFile.refuse("a skin without joints or weights");
      // The joints are counted in a pass of their own because the INV_BIND_MATRIX input may come
      // before the JOINT input. That pass also refuses an input without semantic or accessor, so
      // the second one can dereference both unchecked.
      uint64_t jointCount = 0;
      for (const Element* input : childrenNamed(*joints, "input")) {
        const std::string* semantic = ALModelXml::attribute(*input, "semantic");
        const Accessor* accessor = accessorOf(*input);
        if (!semantic || !accessor) return false;
        if (*semantic == "JOINT") jointCount = accessor->count;
      }
      for (const Element* input : childrenNamed(*joints, "input")) {
        if (*ALModelXml::attribute(*input, "semantic") == "INV_BIND_MATRIX" && accessorOf(*input)->count < jointCount)
          return mFile.refuse("a skin with fewer bind matrices than joints");
      }
      std::vector<uint64_t> limits;
      bool weightInput = false;
      for (const Element* input : childrenNamed(*weights, "input")) {
        uint64_t offset = 0;
        const std::string* semantic = ALModelXml::attribute(*input, "semantic");
        const Accessor* accessor = accessorOf(*input);
        if (!semantic || !accessor || !unsignedAttribute(*input, "offset", offset, 0, true)) return false;
        if (offset >= 2) return mFile.refuse("skin weights with an offset past 1");
        if (limits.size() <= offset) limits.resize(offset + 1, UINT64_MAX);
        // A joint index is held to the joint list of the skin's <joints>, the one its bind
        // matrices were compared with, and not to the source this input names. Other inputs are
        // held to their own accessor.
        limits[offset] = std::min(limits[offset], *semantic == "JOINT" ? jointCount : accessor->count);
        weightInput = weightInput || *semantic == "WEIGHT";
      }
      uint64_t count = 0, pairs = 0, vertices = 0;
      if (!weightInput || limits.size() != 2 || !unsignedAttribute(*weights, "count", count, 0, true)) return mFile.refuse("skin weights without joint and weight");
      if (count != mPositions[geometry]) return mFile.refuse("skin weights for %llu vertices of a mesh of %llu", static_cast<unsigned long long>(count), static_cast<unsigned long long>(mPositions[geometry]));
      const Element* vcount = childNamed(*weights, "vcount");
      const Element* v = childNamed(*weights, "v");
      if (vcount && !numbers(*vcount, true, [&](double value) {
            vertices++;
            pairs += static_cast<uint64_t>(value);
            return (value >= 0 && value <= 256) || mFile.refuse("a vertex of more than 256 weights");
          }))
        return false;
      // Without a vcount no vertex is counted, so only a skin of zero vertices passes.
      if (vertices != count) return mFile.refuse("skin weight counts for another number of vertices");
      uint64_t at = 0;
      // A joint index -1 binds to the skin's own shape.
      if (v && !numbers(*v, true, [&](double value) {
            // Indices alternate between the two offsets. With joints at offset 0, 3 of them, and
            // 10 weights at offset 1, "2 9 0 4" passes and "3 0" fails on its first index.
            const uint64_t limit = limits[at++ % 2];
            return (value >= -1 && value < static_cast<double>(limit)) || mFile.refuse("a skin weight index past its source");
          }))
        return false;
      // Counts of "2 1" make 3 pairs and so need exactly 6 indices; a missing <v> fits only when
      // every count is 0.
      if (at != pairs * 2) return mFile.refuse("skin weights of another number of pairs than their counts");
      if (!mFile.charge(pairs, 16)) return false;
    }
    return true;
  }

  // The node graph: children and instanced nodes; a cycle, a depth past the bound or an expansion
  // past the budget is refused. Iterative: the graph is as deep as the document makes it.
  bool checkNodes() {
    std::vector<const Element*> nodes;
    for (const Element& e : mXml.elements())
      if (kind(e) == "node") nodes.push_back(&e);
    std::map<const Element*, std::vector<const Element*>> below;
    for (const Element* node : nodes) {
      std::vector<const Element*>& next = below[node];
      for (size_t child : node->children) {
        const Element& c = mXml.at(child);
        const std::string_view type = kind(c);
        if (type == "node") {
          next.push_back(&c);
        } else if (type == "instance_node") {
          const Element* instanced = target(ALModelXml::attribute(c, "url"), "node");
          if (!instanced) return false;
          // An instanced node becomes a child like a nested one, so cycles, depth and size all
          // take it in. Instances of geometries and controllers only have to name an existing
          // element and add no edge.
          next.push_back(instanced);
        } else if (type == "instance_geometry") {
          if (!target(ALModelXml::attribute(c, "url"), "geometry")) return false;
        } else if (type == "instance_controller") {
          if (!target(ALModelXml::attribute(c, "url"), "controller")) return false;
        } else {
          for (const TransformRow& row : TRANSFORMS)
            if (type == row.name && !exactNumbers(c, row.values)) return false;
        }
      }
    }
    // Depth-first without recursion; a node met again on the path is a cycle.
    enum State { NEW, OPEN, DONE };
    // Looking up a node not yet met creates its entry with value 0, which is NEW; that state has
    // to stay first in the enum.
    std::map<const Element*, State> state;
    std::map<const Element*, uint64_t> depth, size;
    for (const Element* start : nodes) {
      if (state[start] != NEW) continue;
      std::vector<std::pair<const Element*, size_t>> path{{start, 0}};
      state[start] = OPEN;
      while (!path.empty()) {
        auto& [node, next] = path.back();
        const std::vector<const Element*>& children = below[node];
        if (next < children.size()) {
          // The position moves on before the child is pushed, because emplace_back may move the
          // path's entries and leave `node` and `next` dangling. Neither is used after it; the
          // next round binds them again.
          const Element* child = children[next++];
          if (state[child] == OPEN) return mFile.refuse("a node that holds itself");
          // A child already DONE is neither a cycle nor walked again: several nodes may instance
          // the same one, and its stored depth and size are reused for each.
          if (state[child] == NEW) {
            state[child] = OPEN;
            path.emplace_back(child, 0);
          }
          continue;
        }
        uint64_t deepest = 0, total = 1;
        for (const Element* child : children) {
          deepest = std::max(deepest, depth[child]);
          // The size counts a shared child once per use: a node that instances one of size 3 twice
          // has 1 + 3 + 3 = 7. Nodes that each instance the next one twice double the total at
          // every level, so it is capped at 2^40 to keep the sum from overflowing.
          total = std::min<uint64_t>(total + size[child], uint64_t(1) << 40);
        }
        depth[node] = deepest + 1;
        size[node] = total;
        state[node] = DONE;
        if (!mFile.nests(depth[node], "its nodes")) return false;
        path.pop_back();
      }
    }
    // What the visual scenes expand to, their nodes' instances included.
    for (const Element& e : mXml.elements()) {
      if (kind(e) != "visual_scene") continue;
      // Only the direct children of a scene are charged, since the size of each already holds
      // everything below it. A node that no scene reaches costs nothing here.
      for (const Element* node : childrenNamed(e, "node"))
        if (!mFile.charge(size[node], NODE_BYTES)) return false;
    }
    return true;
  }

  // Every channel's sampler: times that rise, as many values as times, values of one transform.
  bool checkAnimations() {
    for (const Element& e : mXml.elements()) {
      if (kind(e) == "channel" && !target(ALModelXml::attribute(e, "source"), "sampler")) return false;
      if (kind(e) != "sampler") continue;
      // Every sampler is checked, whether or not a channel names it. The inputs other than INPUT
      // are gathered so that each can be compared with the times.
      const Accessor* times = nullptr;
      std::vector<const Accessor*> others;
      for (const Element* input : childrenNamed(e, "input")) {
        const std::string* semantic = ALModelXml::attribute(*input, "semantic");
        const Accessor* accessor = accessorOf(*input);
        if (!semantic || !accessor) return false;
        if (*semantic == "INPUT") times = accessor;
        else others.push_back(accessor);
      }
      if (!times || times->count == 0 || times->names) return mFile.refuse("a sampler without times");
      // The times the accessor picks from its array.
      double last = -1e300;
      bool rising = true;
      uint64_t at = 0, next = times->offset;
      if (!numbers(*times->array, false, [&](double value) {
            // `at` is the place in the array and `next` the place of the coming time. Offset 1,
            // stride 2 and count 3 pick places 1, 3 and 5, and stop as `next` reaches 1 + 3 * 2 =
            // 7. Values between them may fall; equal times in a row pass.
            if (at++ == next && next < times->offset + times->count * times->stride) {
              rising = rising && value >= last;
              last = value;
              next += times->stride;
            }
            return true;
          }))
        return false;
      if (!rising) return mFile.refuse("a sampler whose times do not rise");
      for (const Accessor* values : others)
        if (values->count != times->count) return mFile.refuse("a sampler with %llu values for %llu times", static_cast<unsigned long long>(values->count), static_cast<unsigned long long>(times->count));
      // Each time is charged once for itself and once for each other input: 10 times with an
      // output and an interpolation cost 30 keys.
      if (!mFile.charge(times->count * (1 + others.size()), KEY_BYTES)) return false;
    }
    return true;
  }

  ALModelFile& mFile;
  ALModelXml mXml;
  // The keys and values of these maps point at elements owned by mXml, so it must not be parsed
  // again once indexIds has run.
  std::map<std::string, const Element*> mIds;
  std::map<const Element*, Accessor> mAccessors;
  std::map<const Element*, uint64_t> mPositions;
};

}  // namespace

bool ALModelChecks::collada(ALModelFile& file) { return ColladaCheck(file).run(); }

}  // namespace KQ7
