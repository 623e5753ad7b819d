// The check of DirectX text models (see ALModelChecks.h). Assimp's reader sizes its lists by the
// counts a data object declares and reads frames by recursion: every count must be the number of
// values that follow, every face, normal, colour and weight index inside its mesh, every key of
// the size its kind reads, frames nested at most modelmaxdepth deep. Binary and compressed files,
// which the check cannot read, are refused.
#include <cstdint>
#include <string_view>
#include <vector>

#include "ALModelChecks.h"
#include "ALModelFile.h"
#include "ALModelText.h"
#include "ALModelTokens.h"

namespace KQ7 {

namespace {

// One data object: its type, its values in order (separators left out) and its children.
struct XObject {
  std::string_view type;
  std::vector<std::string_view> values;
  // Per value: a comma and a digit follow it at once, which Assimp's number reader takes for a
  // decimal comma where it reads a number without a point.
  std::vector<bool> commaDigit;
  std::vector<size_t> children;
  unsigned int depth = 0;
  // Objects it names by reference, "{ name }".
  uint64_t references = 0;
};

bool isIdentifier(std::string_view token) {
  if (token.empty()) return false;
  const char c = token[0];
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// The values of one object read as the reader reads them, in order.
class XValues {
 public:
  XValues(ALModelFile& file, const XObject& object) : mFile(file), mObject(object) {}
  bool count(uint64_t& value, uint64_t most = 0x7FFFFFF) {
    int64_t number = 0;
    if (mAt >= mObject.values.size() || !ALModelText::toInt(mObject.values[mAt++], number) || number < 0 ||
        static_cast<uint64_t>(number) > most)
      return fail();
    value = static_cast<uint64_t>(number);
    return true;
  }
  bool index(uint64_t limit) {
    uint64_t value = 0;
    return count(value) && (value < limit || mFile.refuse("a %.*s index %llu past %llu", static_cast<int>(mObject.type.size()),
                                                          mObject.type.data(), static_cast<unsigned long long>(value),
                                                          static_cast<unsigned long long>(limit)));
  }
  bool numbers(uint64_t how) {
    double value;
    for (uint64_t i = 0; i < how; i++, mAt++) {
      if (mAt >= mObject.values.size() || !ALModelText::toFloat(mObject.values[mAt], value)) return fail();
      if (mObject.commaDigit[mAt] && mObject.values[mAt].find_first_of(".eE") == std::string_view::npos)
        return mFile.refuse("a number followed by a comma and a digit, which the reader takes for one number");
    }
    return true;
  }
  bool string() {
    if (mAt >= mObject.values.size() || mObject.values[mAt].empty() || mObject.values[mAt][0] != '"') return fail();
    mAt++;
    return true;
  }
  // No value is left.
  bool done() { return mAt == mObject.values.size() || fail(); }

 private:
  bool fail() {
    return mFile.refuse("a %.*s whose values do not hold what it declares", static_cast<int>(mObject.type.size()), mObject.type.data());
  }
  ALModelFile& mFile;
  const XObject& mObject;
  size_t mAt = 0;
};

class XCheck {
 public:
  explicit XCheck(ALModelFile& file) : mFile(file) {}

  bool run() {
    const std::string_view bytes = mFile.bytes();
    if (bytes.size() < 16 || bytes.substr(0, 4) != "xof ") return mFile.refuse("it is no DirectX file");
    if (bytes.substr(8, 4) != "txt ") return mFile.refuse("a binary or compressed DirectX file, which is not read");
    if (ALModelText::hasNul(bytes)) return mFile.refuse("it holds a NUL byte");
    return parse(bytes.substr(16)) && checkAll();
  }

 private:
  // The tree of data objects, without recursion; templates are passed over.
  bool parse(std::string_view text) {
    ALModelTokens tokens(text, "{},;", true, "//", "#");
    std::vector<size_t> open;
    std::string_view token, next;
    mObjects.push_back({"", {}, {}, {}, 0, 0});
    open.push_back(0);
    while (tokens.next(token)) {
      if (token == "}") {
        if (open.size() < 2) return mFile.refuse("line %llu: a brace that closes nothing", static_cast<unsigned long long>(tokens.line()));
        open.pop_back();
        continue;
      }
      if (token == "," || token == ";") continue;
      if (token == "{") {
        // A reference to another object by name: "{ name }".
        if (!tokens.next(token) || !tokens.next(next)) return mFile.refuse("a reference that does not end");
        if (next != "}" && (next[0] != '<' || !tokens.expect("}"))) return mFile.refuse("line %llu: a reference it misreads", static_cast<unsigned long long>(tokens.line()));
        mObjects[open.back()].references++;
        continue;
      }
      if (!isIdentifier(token) || !tokens.peek(next) || (next != "{" && !isIdentifier(next))) {
        const std::string_view after = tokens.rest();
        mObjects[open.back()].values.push_back(token);
        mObjects[open.back()].commaDigit.push_back(after.size() >= 2 && after[0] == ',' && after[1] >= '0' && after[1] <= '9');
        continue;
      }
      // A data object: its type, an optional name, then its body.
      const std::string_view type = token;
      if (next != "{") tokens.next(next);
      if (!tokens.expect("{")) return mFile.refuse("line %llu: a data object it misreads", static_cast<unsigned long long>(tokens.line()));
      if (type == "template") {
        if (!skipTemplate(tokens)) return false;
        continue;
      }
      if (!mFile.nests(open.size(), "its data objects")) return false;
      const size_t index = mObjects.size();
      mObjects.push_back({type, {}, {}, {}, static_cast<unsigned int>(open.size()), 0});
      mObjects[open.back()].children.push_back(index);
      open.push_back(index);
    }
    if (tokens.broken()) return mFile.refuse("a string that does not end on its line");
    return open.size() == 1 || mFile.refuse("a data object that does not end");
  }

  bool skipTemplate(ALModelTokens& tokens) {
    std::string_view token;
    while (tokens.next(token)) {
      if (token == "}") return true;
      if (token == "{") return mFile.refuse("a template it misreads");
    }
    return mFile.refuse("a template that does not end");
  }

  const XObject* child(const XObject& object, std::string_view type) const {
    for (size_t index : object.children)
      if (mObjects[index].type == type) return &mObjects[index];
    return nullptr;
  }

  bool checkAll() {
    for (const XObject& object : mObjects) {
      bool whole = true;
      if (object.type == "Frame") whole = mFile.charge(1, NODE_BYTES);
      else if (object.type == "FrameTransformMatrix") whole = matrix(object);
      else if (object.type == "Mesh") whole = mesh(object);
      else if (object.type == "AnimationKey") whole = animationKey(object);
      else if (object.type == "AnimTicksPerSecond") {
        XValues values(mFile, object);
        uint64_t ticks = 0;
        whole = values.count(ticks) && values.done();
      }
      if (!whole) return false;
    }
    return true;
  }

  bool matrix(const XObject& object) {
    XValues values(mFile, object);
    return values.numbers(16) && values.done();
  }

  // Faces of `limit` indices each as long as the given sizes (none given: any of 1 to the bound).
  bool faces(XValues& values, uint64_t count, uint64_t limit, std::vector<uint64_t>* sizes, const std::vector<uint64_t>* match) {
    for (uint64_t f = 0; f < count; f++) {
      uint64_t corners = 0;
      if (!values.count(corners, MAX_POLYGON_CORNERS)) return false;
      if (match ? corners != (*match)[f] : corners == 0) return mFile.refuse("a face of another size than its mesh's");
      for (uint64_t c = 0; c < corners; c++)
        if (!values.index(limit)) return false;
      if (sizes) sizes->push_back(corners);
      if (!mFile.charge(corners, VERTEX_BYTES)) return false;
    }
    return true;
  }

  bool mesh(const XObject& object) {
    XValues values(mFile, object);
    uint64_t vertices = 0, faceCount = 0;
    std::vector<uint64_t> sizes;
    if (!values.count(vertices) || !mFile.charge(vertices, 64) || !values.numbers(3 * vertices) || !values.count(faceCount) ||
        !faces(values, faceCount, vertices, &sizes, nullptr) || !values.done())
      return false;
    // The reader reads a second material list (or set of normals) of a mesh over the first, with
    // the first's materials still counted.
    for (const char* once : {"MeshMaterialList", "MeshNormals"}) {
      size_t found = 0;
      for (size_t index : object.children) found += mObjects[index].type == once;
      if (found > 1) return mFile.refuse("a Mesh of more than one %s", once);
    }
    for (size_t index : object.children) {
      const XObject& part = mObjects[index];
      XValues more(mFile, part);
      uint64_t n = 0, m = 0;
      bool whole = true;
      if (part.type == "MeshNormals") {
        whole = more.count(n) && mFile.charge(n, 32) && more.numbers(3 * n) && more.count(m) &&
                (m == faceCount || mFile.refuse("normals for another number of faces")) && faces(more, m, n, nullptr, &sizes) && more.done();
      } else if (part.type == "MeshTextureCoords") {
        whole = more.count(n) && (n == vertices || mFile.refuse("texture coordinates for another number of vertices")) && more.numbers(2 * n) && more.done();
      } else if (part.type == "MeshVertexColors") {
        whole = more.count(n);
        for (uint64_t i = 0; whole && i < n; i++) whole = more.index(vertices) && more.numbers(4);
        whole = whole && more.done();
      } else if (part.type == "MeshMaterialList") {
        whole = more.count(n) && more.count(m) && (m == faceCount || m == 1 || mFile.refuse("materials for another number of faces"));
        for (uint64_t i = 0; whole && i < m; i++) whole = more.index(n);
        // The materials a face names are those the list holds, inside it or named by reference:
        // a list of fewer leaves faces naming none.
        uint64_t held = part.references;
        for (size_t material : part.children) held += mObjects[material].type == "Material";
        whole = whole && more.done() && (held >= n || mFile.refuse("a material list of %llu materials that holds %llu",
                                                                   static_cast<unsigned long long>(n), static_cast<unsigned long long>(held)));
      } else if (part.type == "SkinWeights") {
        whole = more.string() && more.count(n) && mFile.charge(n, 16);
        for (uint64_t i = 0; whole && i < n; i++) whole = more.index(vertices);
        whole = whole && more.numbers(n + 16) && more.done();
      } else if (part.type == "XSkinMeshHeader") {
        whole = more.count(n) && more.count(n) && more.count(n) && more.done();
      }
      if (!whole) return false;
    }
    return true;
  }

  // Keys of one kind: rotations of four values, scales and positions of three, matrices of 16.
  bool animationKey(const XObject& object) {
    XValues values(mFile, object);
    uint64_t kind = 0, keys = 0;
    if (!values.count(kind, 4) || !values.count(keys) || !mFile.charge(keys, KEY_BYTES)) return false;
    const uint64_t size = kind == 0 ? 4 : kind <= 2 ? 3 : 16;
    for (uint64_t k = 0; k < keys; k++) {
      uint64_t time = 0, count = 0;
      if (!values.count(time, UINT32_MAX) || !values.count(count, 16)) return false;
      if (count != size) return mFile.refuse("an animation key of %llu values", static_cast<unsigned long long>(count));
      if (!values.numbers(size)) return false;
    }
    return values.done();
  }

  ALModelFile& mFile;
  std::vector<XObject> mObjects;
};

}  // namespace

bool ALModelChecks::x(ALModelFile& file) { return XCheck(file).run(); }

}  // namespace KQ7
