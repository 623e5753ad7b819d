// The check of glTF 2 models, as JSON with their buffers or as one binary file (see
// ALModelChecks.h). Assimp's JSON parser recurses into every nesting and keeps the first of keys
// given twice, and its reader believes the sizes, offsets and indices it finds: the check bounds
// the nesting, refuses repeated keys, reads every buffer (data URIs decoded, files fetched through
// the confined file system) and holds every view inside its buffer, every accessor inside its view,
// every index inside its mesh, joint inside its skin and node inside a tree of at most
// modelmaxdepth levels with one parent each. Sparse accessors and extensions the reader needs but
// this check does not know are refused.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "ALModelBytes.h"
#include "ALModelChecks.h"
#include "ALModelFile.h"
#include "ALModelText.h"

namespace KQ7 {

namespace {

using Json = nlohmann::json;

// JSON nesting that any glTF file stays within (its deepest is an extension's object in a
// material in the document).
constexpr unsigned int MAX_JSON_DEPTH = 32;

// Compared only with the names in extensionsRequired; an extension that a file merely uses is not
// looked up here. Adding a name lets files that require it through, so whatever that extension
// refers to then has to be covered by the checks below.
const char* const KNOWN_EXTENSIONS[] = {"KHR_materials_pbrSpecularGlossiness", "KHR_materials_unlit",
                                        "KHR_lights_punctual",      "KHR_texture_transform",
                                        "KHR_materials_clearcoat",  "KHR_materials_sheen",
                                        "KHR_materials_transmission", "KHR_materials_volume",
                                        "KHR_materials_ior",        "KHR_materials_specular",
                                        "KHR_materials_emissive_strength", "KHR_mesh_quantization"};

// Builds the document, refusing a key given twice in one object and nesting past the bound.
class StrictSax : public nlohmann::json_sax<Json> {
 public:
  // The document is built straight into root, so after a failed parse root holds what was read up
  // to that point.
  explicit StrictSax(Json& root) : mRoot(root) {}
  // The first failure, kept by fail(). It stays empty when the parse succeeds, and run() then
  // words its own message for a document that is no object.
  std::string reason;

  bool null() override { return put(Json(nullptr)); }
  bool boolean(bool value) override { return put(Json(value)); }
  bool number_integer(number_integer_t value) override { return put(Json(value)); }
  bool number_unsigned(number_unsigned_t value) override { return put(Json(value)); }
  bool number_float(number_float_t value, const string_t&) override { return put(Json(value)); }
  bool string(string_t& value) override { return put(Json(value)); }
  // JSON text has no binary values; the method is here because the interface demands it.
  bool binary(binary_t&) override { return fail("binary JSON"); }
  bool start_object(std::size_t) override { return open(Json::object()); }
  bool key(string_t& key) override {
    // A key arrives before its value, so the object on top of the stack can only contain it if it
    // came earlier in that same object. The same key in two different objects passes.
    if (mStack.back()->contains(key)) return fail("a key given twice: " + key);
    // Kept until the value arrives and place() files it. One slot is enough for all levels,
    // because after a nested object closes, the next value of the outer object is announced by a
    // new key.
    mKey = key;
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Json::array()); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t at, const std::string&, const nlohmann::detail::exception&) override {
    return fail("JSON it cannot read at byte " + std::to_string(at));
  }

 private:
  bool fail(const std::string& why) {
    if (reason.empty()) reason = why;
    return false;
  }
  // Puts a value where the parser stands: as the root when nothing is open, at the end of an open
  // array, or under mKey in an open object. The returned pointer goes on the stack when the value
  // is a container.
  Json* place(Json value) {
    if (mStack.empty()) {
      mRoot = std::move(value);
      return &mRoot;
    }
    // The pointers on the stack survive the growth of arrays: only the innermost open container
    // grows, and none of its own elements is on the stack while it is on top.
    Json& parent = *mStack.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    return &(parent[mKey] = std::move(value));
  }
  bool put(Json value) {
    place(std::move(value));
    return true;
  }
  bool open(Json value) {
    // Tested before the container is placed. The root counts as a level, so 32 containers may be
    // open at once and the 33rd is refused.
    if (mStack.size() >= MAX_JSON_DEPTH) return fail("JSON nested deeper than " + std::to_string(MAX_JSON_DEPTH));
    mStack.push_back(place(std::move(value)));
    return true;
  }
  bool close() {
    mStack.pop_back();
    return true;
  }

  Json& mRoot;
  std::vector<Json*> mStack;
  std::string mKey;
};

// A buffer view, its offset counted from the start of its buffer. A stride of 0 stands for packed
// elements; checkAccessors then puts the element's size in its place.
struct View {
  uint64_t buffer, offset, length, stride;
};

// Stored by checkAccessors only once its bounds hold, so later checks may start reading element i
// at i * stride in bytes, for each i below count.
struct Accessor {
  uint64_t count = 0;
  unsigned int components = 0, componentSize = 0;
  uint32_t componentType = 0;
  std::string type;
  // The bytes of the elements, one after another with their view's stride.
  std::string_view bytes;
  // Not 0 in a stored accessor: either the view's stride or the size of one element.
  uint64_t stride = 0;
};

// Checks one model, one instance for each. The lists at the end of the class carry results from
// one check to the next, and they hold views into buffers that have to outlive the instance.
class GltfCheck {
 public:
  // A binary whose data() is null means a model without a binary chunk; an empty one with a
  // pointer means a binary file whose chunk is absent or empty. checkBuffers tells the two apart.
  GltfCheck(ALModelFile& file, std::string_view binary) : mFile(file), mBinary(binary) {}

  bool run(std::string_view text) {
    // The parse fills mDoc, which nothing changes afterwards; the checks therefore keep plain
    // pointers into it.
    StrictSax sax(mDoc);
    if (!Json::sax_parse(text.begin(), text.end(), &sax) || !mDoc.is_object())
      return mFile.refuse("%s", sax.reason.empty() ? "its JSON is no object" : sax.reason.c_str());
    const Json* asset = member(mDoc, "asset");
    const Json* version = asset ? member(*asset, "version") : nullptr;
    // Any text that starts with "2." passes, such as "2.0"; a bare "2" or the number 2.0 does not.
    if (!version || !version->is_string() || version->get<std::string>().rfind("2.", 0) != 0)
      return mFile.refuse("it is no glTF 2 asset");
    // The order matters, and the first refusal ends the chain. Views need mBuffers, accessors need
    // mViews, meshes need mAccessors, skins need the mMorphTargets and mJoints that checkMeshes
    // leaves, animations need mMorphTargets, and images need mViews.
    return checkExtensions() && checkBuffers() && checkViews() && checkAccessors() && checkNodes() &&
           checkMeshes() && checkSkins() && checkAnimations() && checkReferences();
  }

 private:
  static const Json* member(const Json& object, const char* name) {
    if (!object.is_object()) return nullptr;
    auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
  }
  // The array of objects under `name` (an empty one when there is none); false when it is no array.
  bool list(const char* name, const Json*& out) {
    // Static because out may still point to it after the method has returned.
    static const Json empty = Json::array();
    out = member(mDoc, name);
    if (!out) out = &empty;
    if (!out->is_array()) return mFile.refuse("its %s are no list", name);
    for (const Json& item : *out)
      if (!item.is_object()) return mFile.refuse("an item of its %s is no object", name);
    return true;
  }
  // A whole number member in [0, limit); `present` false when missing and not required.
  bool index(const Json& object, const char* name, uint64_t limit, uint64_t& value, bool required = true,
             bool* present = nullptr) {
    const Json* field = member(object, name);
    if (present) *present = field != nullptr;
    if (!field) return !required || mFile.refuse("an item without %s", name);
    // Negative numbers and fractions are turned away, and so is 2.0, which the parser stores as a
    // float. A limit of 0, as for an empty list, puts every index out of range.
    if (!field->is_number_unsigned() || field->get<uint64_t>() >= limit)
      return mFile.refuse("%s %s is out of range", name, field->dump().substr(0, 32).c_str());
    // When the member is missing, value is left as the caller set it; checkMeshes relies on this
    // for the mode, which stays 4.
    value = field->get<uint64_t>();
    return true;
  }
  // The bound of 2^32 keeps later sums within 64 bits: an offset plus a length stays below 2^33,
  // and a count times the largest stride of 252 stays below 2^40.
  bool count(const Json& object, const char* name, uint64_t& value, uint64_t fallback, bool required = false) {
    value = fallback;
    return index(object, name, uint64_t(1) << 32, value, required);
  }
  // A missing list passes. One that is there needs exactly size entries, each a number that
  // isModelNumber accepts.
  bool numberList(const Json& object, const char* name, size_t size) {
    const Json* field = member(object, name);
    if (!field) return true;
    if (!field->is_array() || field->size() != size) return mFile.refuse("a %s of other than %zu numbers", name, size);
    for (const Json& value : *field)
      if (!value.is_number() || !ALModelText::isModelNumber(value.get<double>())) return mFile.refuse("a %s out of range", name);
    return true;
  }

  bool checkExtensions() {
    const Json* required = member(mDoc, "extensionsRequired");
    if (!required) return true;
    if (!required->is_array()) return mFile.refuse("its required extensions are no list");
    for (const Json& name : *required) {
      if (!name.is_string() || std::none_of(std::begin(KNOWN_EXTENSIONS), std::end(KNOWN_EXTENSIONS),
                                            [&name](const char* known) { return name.get<std::string>() == known; }))
        return mFile.refuse("it needs the extension %s", name.dump().substr(0, 64).c_str());
    }
    return true;
  }

  // A data URI's bytes, decoded; false when it is none or not base64.
  static bool decodeDataUri(const std::string& uri, std::string& out) {
    const size_t comma = uri.find(',');
    if (uri.rfind("data:", 0) != 0 || comma == std::string::npos || uri.compare(comma - 7, 7, ";base64") != 0) return false;
    uint32_t bits = 0;
    int held = 0;
    size_t end = uri.size();
    while (end > comma + 1 && uri[end - 1] == '=') end--;
    // At most two padding signs are taken off. The loop above stops right after the comma, so a
    // URI without payload decodes to no bytes.
    if (uri.size() - end > 2) return false;
    out.reserve((end - comma) * 3 / 4);
    for (size_t i = comma + 1; i < end; i++) {
      const char c = uri[i];
      const char* at = strchr("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/", c);
      // strchr also finds the terminator of its string, so a zero character in the URI would count
      // as a 65th digit without the second test.
      if (!at || c == '\0') return false;
      bits = bits << 6 | static_cast<uint32_t>(at - "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
      // Each character adds six bits, and a byte leaves as soon as eight are held. For "TQ==" the
      // digits 19 and 16 give 010011 010000; with 12 bits held, held drops to 4, and shifting by 4
      // yields 01001101, the letter M. The four bits left over are dropped.
      if ((held += 6) >= 8) {
        held -= 8;
        out += static_cast<char>((bits >> held) & 0xFF);
      }
    }
    return true;
  }

  // Every buffer's bytes: the binary chunk, a data URI or a file beside the model.
  bool checkBuffers() {
    const Json* buffers;
    if (!list("buffers", buffers)) return false;
    // Sized once, before the loop: mBuffers holds views into these strings, and growing the vector
    // later could move the strings and leave the views dangling.
    mDecoded.resize(buffers->size());
    for (size_t i = 0; i < buffers->size(); i++) {
      const Json& buffer = (*buffers)[i];
      uint64_t length;
      if (!count(buffer, "byteLength", length, 0, true)) return false;
      const Json* uri = member(buffer, "uri");
      std::string_view bytes;
      if (!uri) {
        // Only the first buffer may go without a URI, and only when the model came with a binary
        // chunk or, for a binary file without one, with the empty view that glb() passes.
        if (i != 0 || mBinary.data() == nullptr) return mFile.refuse("a buffer without data");
        bytes = mBinary;
      } else if (!uri->is_string()) {
        return mFile.refuse("a buffer URI that is no text");
      } else if (uri->get<std::string>().rfind("data:", 0) == 0) {
        if (!decodeDataUri(uri->get<std::string>(), mDecoded[i])) return mFile.refuse("a buffer's data it cannot read");
        bytes = mDecoded[i];
      } else {
        const std::string name = uri->get<std::string>();
        // The name is passed on exactly as written, with no percent decoding, so names that would
        // need it are refused. The colon rules out URIs with a scheme, and drive letters.
        if (name.find_first_of("%\\") != std::string::npos || name.find(':') != std::string::npos)
          return mFile.refuse("a buffer URI %s it does not read", name.substr(0, 64).c_str());
        const std::string* file = mFile.reference(name);
        if (!file) return false;
        // Only a view is taken, so the string behind the pointer has to stay in place until the
        // check is over.
        bytes = *file;
      }
      // More bytes than declared are fine, such as the padding at the end of a binary chunk; the
      // surplus is cut off below, so that views are measured against the declared length.
      if (bytes.size() < length) return mFile.refuse("a buffer of %llu bytes that holds %zu", static_cast<unsigned long long>(length), bytes.size());
      if (!mFile.charge(length, 1)) return false;
      mBuffers.push_back(bytes.substr(0, length));
    }
    return true;
  }

  bool checkViews() {
    const Json* views;
    if (!list("bufferViews", views)) return false;
    for (const Json& view : *views) {
      View record{};
      if (!index(view, "buffer", mBuffers.size(), record.buffer) || !count(view, "byteOffset", record.offset, 0) ||
          !count(view, "byteLength", record.length, 0, true) || !count(view, "byteStride", record.stride, 0))
        return false;
      // Both terms are below 2^32, so the sum cannot wrap. A view may end exactly where its buffer
      // ends.
      if (record.offset + record.length > mBuffers[record.buffer].size()) return mFile.refuse("a buffer view past its buffer");
      if (record.stride != 0 && (record.stride < 4 || record.stride > 252 || record.stride % 4 != 0))
        return mFile.refuse("a buffer view of stride %llu", static_cast<unsigned long long>(record.stride));
      mViews.push_back(record);
    }
    return true;
  }

  bool checkAccessors() {
    static const struct {
      const char* name;
      unsigned int components;
    } TYPES[] = {{"SCALAR", 1}, {"VEC2", 2}, {"VEC3", 3}, {"VEC4", 4}, {"MAT2", 4}, {"MAT3", 9}, {"MAT4", 16}};
    const Json* accessors;
    if (!list("accessors", accessors)) return false;
    for (const Json& accessor : *accessors) {
      Accessor record;
      uint64_t componentType, offset = 0, viewIndex = 0;
      if (member(accessor, "sparse")) return mFile.refuse("a sparse accessor, which is not read");
      if (!count(accessor, "count", record.count, 0, true) || !count(accessor, "componentType", componentType, 0, true) ||
          !count(accessor, "byteOffset", offset, 0) || !index(accessor, "bufferView", mViews.size(), viewIndex))
        return false;
      // The type is taken from the table and not from the file, so a stored accessor has one of
      // these seven names. An unknown or missing type leaves components at 0, just as an unknown
      // component type leaves componentSize at 0; both are refused below.
      const Json* type = member(accessor, "type");
      for (const auto& row : TYPES)
        if (type && type->is_string() && type->get<std::string>() == row.name) record.components = row.components, record.type = row.name;
      record.componentType = static_cast<uint32_t>(componentType);
      switch (componentType) {
        case 5120: case 5121: record.componentSize = 1; break;
        case 5122: case 5123: record.componentSize = 2; break;
        case 5125: case 5126: record.componentSize = 4; break;
        default: break;
      }
      // Refusing a count of 0 here is also what keeps count - 1 from wrapping in the computation
      // of end.
      if (record.components == 0 || record.componentSize == 0 || record.count == 0)
        return mFile.refuse("an accessor of no type, component or count");
      const uint64_t element = uint64_t(record.components) * record.componentSize;
      if (!mFile.charge(record.count, element + 16)) return false;
      const View& view = mViews[viewIndex];
      record.stride = view.stride ? view.stride : element;
      // The last element needs only its own size and not a whole stride. Two elements of 12 bytes
      // at stride 16 from offset 4 end at 4 + 16 + 12 = 32, so a view of 32 bytes is enough.
      const uint64_t end = offset + (record.count - 1) * record.stride + element;
      if (record.stride < element || end > view.length) return mFile.refuse("an accessor past its buffer view");
      // The offset of the accessor counts from its view and that of the view from its buffer,
      // hence the sum. The slice ends with the last element.
      record.bytes = mBuffers[view.buffer].substr(view.offset + offset, end - offset);
      if (componentType == 5126 && !finite(record)) return mFile.refuse("an accessor holds a number out of range");
      mAccessors.push_back(record);
    }
    return true;
  }
  // Reads every float of the accessor at its stride, so it may only be called after the bounds
  // have been established.
  static bool finite(const Accessor& accessor) {
    for (uint64_t i = 0; i < accessor.count; i++) {
      ALModelBytes in(accessor.bytes.substr(i * accessor.stride));
      for (unsigned int c = 0; c < accessor.components; c++) {
        double value;
        if (!in.f32(value) || !ALModelText::isModelNumber(value)) return false;
      }
    }
    return true;
  }
  // Every component is a whole number below `limit`.
  bool below(const Accessor& accessor, uint64_t limit) {
    // Vertex and joint indices both come through here. Floats and the two signed types are
    // refused, which leaves unsigned values of one, two or four bytes.
    if (accessor.componentType == 5126 || accessor.componentType == 5120 || accessor.componentType == 5122)
      return mFile.refuse("indices that are not unsigned");
    for (uint64_t i = 0; i < accessor.count; i++) {
      ALModelBytes in(accessor.bytes.substr(i * accessor.stride));
      for (unsigned int c = 0; c < accessor.components; c++) {
        uint64_t value;
        if (!in.unsignedOf(accessor.componentSize, value)) return false;
        // The limit itself is already too large: with 24 vertices, 23 is the last index that
        // passes.
        if (value >= limit) return mFile.refuse("an index %llu past %llu", static_cast<unsigned long long>(value), static_cast<unsigned long long>(limit));
      }
    }
    return true;
  }

  // Nodes: one parent at most, no cycle, scenes' roots without parents, depth within the bound.
  bool checkNodes() {
    const Json* nodes;
    if (!list("nodes", nodes)) return false;
    const size_t n = nodes->size();
    // The parent of each node, with -1 for none; the children lists are turned round so that each
    // chain can be walked upwards.
    std::vector<int64_t> parent(n, -1);
    for (size_t i = 0; i < n; i++) {
      const Json& node = (*nodes)[i];
      if (!numberList(node, "matrix", 16) || !numberList(node, "translation", 3) || !numberList(node, "rotation", 4) ||
          !numberList(node, "scale", 3))
        return false;
      if (const Json* children = member(node, "children")) {
        if (!children->is_array()) return mFile.refuse("children that are no list");
        for (const Json& child : *children) {
          if (!child.is_number_unsigned() || child.get<uint64_t>() >= n) return mFile.refuse("a child past the nodes");
          const size_t c = child.get<size_t>();
          // This also catches a child listed twice by the same node, since the first mention has
          // already set its parent.
          if (parent[c] != -1 || c == i) return mFile.refuse("a node with two parents, or its own");
          parent[c] = static_cast<int64_t>(i);
        }
      }
    }
    // A node's depth by its chain of parents, known depths taken as found; a chain longer than the
    // nodes is a cycle.
    std::vector<uint64_t> depth(n, 0);
    for (size_t i = 0; i < n; i++) {
      std::vector<size_t> chain;
      size_t at = i;
      // A depth of 0 means not yet known, as a root has depth 1. The walk stops at a known depth
      // or at a root, so each node gets its depth once, however the nodes are ordered in the file.
      while (depth[at] == 0) {
        chain.push_back(at);
        if (parent[at] == -1) break;
        at = static_cast<size_t>(parent[at]);
        // Two nodes that are each other's child give the chain 0, 1, 0, whose three entries exceed
        // the two nodes.
        if (chain.size() > n) return mFile.refuse("nodes that hold each other");
      }
      uint64_t d = depth[at];
      // Numbered from the top down. If node 2 holds 1 and 1 holds 0, the walk from 0 collects 0,
      // 1, 2 and ends with d at 0; the nodes 2, 1 and 0 then get depths 1, 2 and 3.
      for (auto it = chain.rbegin(); it != chain.rend(); ++it) depth[*it] = ++d;
      if (!mFile.nests(depth[i], "its nodes")) return false;
    }
    if (!mFile.charge(n, NODE_BYTES)) return false;
    const Json* scenes;
    if (!list("scenes", scenes)) return false;
    for (const Json& scene : *scenes) {
      const Json* roots = member(scene, "nodes");
      if (!roots) continue;
      if (!roots->is_array()) return mFile.refuse("scene nodes that are no list");
      // The range test has to come before the look at parent, which it guards.
      for (const Json& root : *roots)
        if (!root.is_number_unsigned() || root.get<uint64_t>() >= n || parent[root.get<size_t>()] != -1)
          return mFile.refuse("a scene root that is no root node");
    }
    uint64_t scene;
    // The default scene may be missing; if given, it must be one of the scenes.
    return index(mDoc, "scene", scenes->size(), scene, false);
  }

  bool checkMeshes() {
    const Json* meshes;
    if (!list("meshes", meshes)) return false;
    for (const Json& mesh : *meshes) {
      const Json* primitives = member(mesh, "primitives");
      if (!primitives || !primitives->is_array()) return mFile.refuse("a mesh without primitives");
      uint64_t targets = 0;
      for (const Json& primitive : *primitives) {
        const Json* attributes = member(primitive, "attributes");
        // A primitive that names no mode is taken as mode 4, triangles.
        uint64_t position = 0, mode = 4, indices = 0, material = 0;
        bool hasIndices = false, hasMaterial = false;
        if (!attributes || !index(*attributes, "POSITION", mAccessors.size(), position) ||
            !index(primitive, "mode", 7, mode, false) ||
            !index(primitive, "indices", mAccessors.size(), indices, false, &hasIndices) ||
            !index(primitive, "material", materialCount(), material, false, &hasMaterial))
          return false;
        const uint64_t vertices = mAccessors[position].count;
        if (mAccessors[position].type != "VEC3" || mAccessors[position].componentType != 5126) return mFile.refuse("positions that are no floats of three");
        if (!attributesMatch(*attributes, vertices)) return false;
        // Corners are what the primitive draws: its indices if it has them, otherwise its vertices
        // in order. A box of 24 vertices and 36 indices has 36 corners.
        uint64_t corners = vertices;
        if (hasIndices) {
          if (mAccessors[indices].type != "SCALAR" || !below(mAccessors[indices], vertices)) return false;
          corners = mAccessors[indices].count;
        }
        // Triangles need whole threes (36 corners pass, 37 do not), lines whole pairs, and strips
        // and fans of modes 5 and 6 at least three corners. The other modes take any number.
        if ((mode == 4 && corners % 3) || ((mode == 5 || mode == 6) && corners < 3) || (mode == 1 && corners % 2))
          return mFile.refuse("a primitive of %llu corners in mode %llu", static_cast<unsigned long long>(corners), static_cast<unsigned long long>(mode));
        if (!mFile.charge(corners, VERTEX_BYTES)) return false;
        if (const Json* morph = member(primitive, "targets")) {
          if (!morph->is_array()) return mFile.refuse("morph targets that are no list");
          for (const Json& target : *morph)
            if (!target.is_object() || !attributesMatch(target, vertices, true)) return mFile.refuse("a morph target of other vertices");
          // The primitives of a mesh may differ in their number of targets; the largest counts for
          // the mesh.
          targets = std::max<uint64_t>(targets, morph->size());
          if (!mFile.charge(morph->size() * vertices, 3 * 12)) return false;
        }
      }
      // Pushed for each mesh, even when it has no targets, because checkSkins takes the size of
      // this list as the number of meshes.
      mMorphTargets.push_back(targets);
    }
    return true;
  }
  // 0 when there is no list, so that any material index is then refused. The form of the list
  // itself is checked later, in checkReferences.
  size_t materialCount() {
    const Json* materials = member(mDoc, "materials");
    return materials && materials->is_array() ? materials->size() : 0;
  }
  // Every attribute an accessor of `vertices` elements, of the type and components its kind has:
  // Assimp's reader reads as many components as the kind has, whatever the accessor holds.
  // A morph target's attributes are displacements, its tangents of three components.
  bool attributesMatch(const Json& attributes, uint64_t vertices, bool target = false) {
    static const struct {
      const char* prefix;
      const char* types;
      const char* components;  // 'f' float, 'b' unsigned byte, 's' unsigned short
    } KINDS[] = {{"POSITION", "VEC3", "f"}, {"NORMAL", "VEC3", "f"},   {"TANGENT", "VEC4", "f"},
                 {"TEXCOORD_", "VEC2", "fbs"}, {"COLOR_", "VEC3 VEC4", "fbs"}, {"JOINTS_", "VEC4", "bs"},
                 {"WEIGHTS_", "VEC4", "fbs"}},
      TARGET_KINDS[] = {{"POSITION", "VEC3", "f"}, {"NORMAL", "VEC3", "f"}, {"TANGENT", "VEC3", "f"}};
    // Expects an object. For a primitive the successful look-up of POSITION has shown that it is
    // one; for a morph target the caller tests it first.
    for (const auto& [name, value] : attributes.items()) {
      if (!value.is_number_unsigned() || value.get<uint64_t>() >= mAccessors.size() || mAccessors[value.get<size_t>()].count != vertices)
        return mFile.refuse("an attribute %s of other vertices", name.substr(0, 32).c_str());
      const Accessor& accessor = mAccessors[value.get<size_t>()];
      // The signed types and the four-byte integers become 0, which no kind takes. The test for 0
      // below is needed because strchr would find a zero character at the end of the list.
      const char component = accessor.componentType == 5126 ? 'f' : accessor.componentType == 5121 ? 'b' : accessor.componentType == 5123 ? 's' : 0;
      const auto* kinds = target ? TARGET_KINDS : KINDS;
      const size_t count = target ? std::size(TARGET_KINDS) : std::size(KINDS);
      for (size_t k = 0; k < count; k++) {
        const auto& kind = kinds[k];
        // A prefix match gives TEXCOORD_0 and TEXCOORD_1 the same row. A name that fits no row is
        // held only to the number of vertices.
        if (name.rfind(kind.prefix, 0) != 0) continue;
        // The find lets a kind list several types, as COLOR_ does with "VEC3 VEC4"; the length
        // test sees to it that a whole name of four letters was matched.
        if (std::string_view(kind.types).find(accessor.type) == std::string_view::npos || accessor.type.size() != 4 ||
            !component || !strchr(kind.components, component))
          return mFile.refuse("an attribute %s of another type than its kind", name.substr(0, 32).c_str());
      }
      // Only noted here, because the limit for the joint indices comes from the skins, which
      // checkSkins reads later.
      if (name.rfind("JOINTS_", 0) == 0) mJoints.push_back(value.get<size_t>());
    }
    return true;
  }

  // Skins: joints among the nodes, enough bind matrices; the joint indices of skinned meshes.
  bool checkSkins() {
    const Json* skins;
    const Json* nodes;
    if (!list("skins", skins) || !list("nodes", nodes)) return false;
    // Joint indices are not traced to the skin that a node pairs with their mesh. They must fit
    // the smallest skin: with skins of 20 and 50 joints, every index has to be below 20. Without
    // skins the limit stays at the maximum, and only the component type matters.
    uint64_t fewest = UINT64_MAX;
    for (const Json& skin : *skins) {
      const Json* joints = member(skin, "joints");
      if (!joints || !joints->is_array() || joints->empty()) return mFile.refuse("a skin without joints");
      for (const Json& joint : *joints)
        if (!joint.is_number_unsigned() || joint.get<uint64_t>() >= nodes->size()) return mFile.refuse("a joint past the nodes");
      uint64_t matrices, skeleton;
      bool hasMatrices = false;
      if (!index(skin, "inverseBindMatrices", mAccessors.size(), matrices, false, &hasMatrices) ||
          !index(skin, "skeleton", nodes->size(), skeleton, false))
        return false;
      // Assimp's reader reads the bind matrices of every skin without looking whether it has them.
      if (!hasMatrices) return mFile.refuse("a skin without bind matrices, which is not read");
      // More matrices than joints are accepted, fewer are not.
      if (mAccessors[matrices].type != "MAT4" || mAccessors[matrices].componentType != 5126 || mAccessors[matrices].count < joints->size())
        return mFile.refuse("a skin with fewer bind matrices than joints");
      fewest = std::min<uint64_t>(fewest, joints->size());
    }
    for (const Json& node : *nodes) {
      uint64_t value;
      if (!index(node, "skin", skins->size(), value, false) || !index(node, "mesh", mMorphTargets.size(), value, false) ||
          !index(node, "camera", arraySize("cameras"), value, false))
        return false;
    }
    for (size_t joints : mJoints)
      if (!below(mAccessors[joints], fewest == UINT64_MAX ? UINT64_MAX : fewest)) return false;
    return mFile.charge(skins->size(), NODE_BYTES);
  }
  size_t arraySize(const char* name) {
    const Json* items = member(mDoc, name);
    return items && items->is_array() ? items->size() : 0;
  }

  // Samplers with as many values as their times ask for; channels of existing nodes.
  bool checkAnimations() {
    const Json* animations;
    if (!list("animations", animations)) return false;
    // The largest number of targets in any mesh, used below for each channel of weights, whichever
    // mesh its node has.
    uint64_t morphs = 0;
    for (uint64_t targets : mMorphTargets) morphs = std::max(morphs, targets);
    for (const Json& animation : *animations) {
      const Json* samplers = member(animation, "samplers");
      const Json* channels = member(animation, "channels");
      if (!samplers || !channels || !samplers->is_array() || !channels->is_array()) return mFile.refuse("an animation without samplers or channels");
      for (const Json& sampler : *samplers) {
        uint64_t input, output;
        if (!index(sampler, "input", mAccessors.size(), input) || !index(sampler, "output", mAccessors.size(), output)) return false;
        const Json* interpolation = member(sampler, "interpolation");
        // A cubic spline stores three values for each time, an in-tangent, the value and an
        // out-tangent. Ten times need at least 30 values with it and ten otherwise.
        const uint64_t keys = mAccessors[input].count * (interpolation && *interpolation == "CUBICSPLINE" ? 3 : 1);
        if (mAccessors[input].componentType != 5126 || mAccessors[input].type != "SCALAR" || mAccessors[output].count < keys)
          return mFile.refuse("an animation sampler of fewer values than times");
        if (!mFile.charge(mAccessors[input].count, KEY_BYTES)) return false;
      }
      for (const Json& channel : *channels) {
        uint64_t sampler, node;
        const Json* target = member(channel, "target");
        if (!index(channel, "sampler", samplers->size(), sampler) || !target || !index(*target, "node", arraySize("nodes"), node, false))
          return false;
        // The values of a channel are of its path's type.
        const Json* path = member(*target, "path");
        uint64_t output = 0;
        // The result needs no test: the loop over the samplers has already required this member
        // and held it in range, and the sampler index was checked just above.
        index((*samplers)[sampler], "output", mAccessors.size(), output);
        const Accessor& values = mAccessors[output];
        // A path that is no text equals none of these names. Channels with a missing or unknown
        // path therefore get no test of their type.
        const bool vectors = path && (*path == "translation" || *path == "scale"), turns = path && *path == "rotation";
        if ((vectors && (values.type != "VEC3" || values.componentType != 5126)) ||
            (turns && (values.type != "VEC4" || values.componentType != 5126)) ||
            (path && *path == "weights" && (values.type != "SCALAR" || values.componentType != 5126)))
          return mFile.refuse("an animation channel of values of another type than its path");
        if (path && *path == "weights") {
          uint64_t input, output;
          index((*samplers)[sampler], "input", mAccessors.size(), input);
          index((*samplers)[sampler], "output", mAccessors.size(), output);
          // Each time carries one weight for each target: ten times with four targets need 40
          // values. The lower bound of 1 asks for a value at each time even when no mesh has
          // targets.
          if (mAccessors[output].count < mAccessors[input].count * std::max<uint64_t>(morphs, 1))
            return mFile.refuse("morph weights of fewer values than times and targets");
        }
      }
    }
    return true;
  }

  // Textures of images, images of views or URIs, materials of textures.
  bool checkReferences() {
    const Json *images, *textures, *samplers;
    if (!list("images", images) || !list("textures", textures) || !list("samplers", samplers)) return false;
    for (const Json& image : *images) {
      uint64_t view;
      if (!index(image, "bufferView", mViews.size(), view, false)) return false;
      const Json* uri = member(image, "uri");
      if (uri && (!uri->is_string() || uri->get<std::string>().find('\0') != std::string::npos)) return mFile.refuse("an image URI that is no text");
      // The bytes are decoded only to see that they can be read and to charge their size; they are
      // gone when the loop moves on. A URI that names a file is not opened here.
      std::string decoded;
      if (uri && uri->get<std::string>().rfind("data:", 0) == 0 && !decodeDataUri(uri->get<std::string>(), decoded))
        return mFile.refuse("an image's data it cannot read");
      if (!mFile.charge(decoded.size(), 2)) return false;
    }
    for (const Json& texture : *textures) {
      // Both members may be missing; only those given are held to their lists.
      uint64_t value;
      if (!index(texture, "source", images->size(), value, false) || !index(texture, "sampler", samplers->size(), value, false))
        return false;
    }
    // Every "index" below a material names a texture.
    const Json* materials;
    if (!list("materials", materials)) return false;
    // A work list instead of recursion. It holds pointers into mDoc, which stay valid because the
    // document no longer changes.
    std::vector<const Json*> pending;
    for (const Json& material : *materials) pending.push_back(&material);
    while (!pending.empty()) {
      const Json* value = pending.back();
      pending.pop_back();
      if (value->is_object()) {
        // Found by name at any depth, so the textures of extensions need no code of their own. The
        // rule also reaches into extras: an "index" there must name a texture too.
        if (const Json* texture = member(*value, "index")) {
          if (!texture->is_number_unsigned() || texture->get<uint64_t>() >= textures->size()) return mFile.refuse("a material's texture past the textures");
          uint64_t set;
          if (!index(*value, "texCoord", 8, set, false)) return false;
        }
      }
      // Objects and arrays are both opened, the objects by their values; numbers and texts end
      // here.
      if (value->is_structured())
        for (const Json& item : *value) pending.push_back(&item);
    }
    return true;
  }

  ALModelFile& mFile;
  std::string_view mBinary;
  Json mDoc;
  // The decoded data URIs, one entry for each buffer and empty for buffers from elsewhere. It has
  // to live as long as mBuffers, which points into it.
  std::vector<std::string> mDecoded;
  // One view for each buffer, cut to its declared length and in file order, so that the index in
  // the file is the index here.
  std::vector<std::string_view> mBuffers;
  std::vector<View> mViews;
  std::vector<Accessor> mAccessors;
  std::vector<uint64_t> mMorphTargets;
  // Accessor indices, not joint indices. An accessor shared by several primitives appears once for
  // each use.
  std::vector<size_t> mJoints;
};

}  // namespace

// The default view has a null data(), which tells checkBuffers that there is no binary chunk and
// that a buffer without a URI has to be refused.
bool ALModelChecks::gltf(ALModelFile& file) { return GltfCheck(file, std::string_view()).run(file.bytes()); }

bool ALModelChecks::glb(ALModelFile& file) {
  // A header (magic, version 2, length), a JSON chunk, then an optional binary chunk.
  ALModelBytes in(file.bytes());
  uint32_t magic, version, length, jsonLength, jsonType, binLength = 0, binType = 0;
  std::string_view json, binary;
  // Each read moves the reader on, so the order of the tests is the order of the fields. The
  // length in the header must equal the size of the file, which refuses a file that was cut short
  // or has bytes appended.
  if (!in.u32(magic) || magic != 0x46546C67 || !in.u32(version) || version != 2 || !in.u32(length) ||
      length != file.bytes().size() || !in.u32(jsonLength) || !in.u32(jsonType) || jsonType != 0x4E4F534A ||
      !in.bytes(jsonLength, json))
    return file.refuse("its binary glTF header or JSON chunk is broken");
  // Anything that follows the JSON chunk must begin with a complete binary chunk; other chunk
  // types are refused.
  if (in.left() > 0) {
    if (!in.u32(binLength) || !in.u32(binType) || binType != 0x004E4942 || !in.bytes(binLength, binary))
      return file.refuse("its binary chunk is broken");
  } else {
    // Empty, but with a pointer that is not null. A first buffer without a URI is then measured
    // against zero bytes instead of being refused as one without data.
    binary = std::string_view("", 0);
  }
  return GltfCheck(file, binary).run(json);
}

}  // namespace KQ7
