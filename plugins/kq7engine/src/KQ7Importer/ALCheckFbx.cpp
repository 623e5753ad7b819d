// The check of FBX models, binary or text (see ALModelChecks.h). Assimp's reader parses nested
// records by recursion, inflates compressed arrays to the sizes they declare, and converts models
// by recursion over their connections: the check reads the records without recursion (nested at
// most modelmaxdepth deep, every record and property inside its parent), inflates every array
// itself to exactly its declared size, holds every polygon, layer, skin and shape index inside its
// geometry and every key curve to its times, and the models' connections to a tree of at most
// modelmaxdepth levels with one parent each; what the arrays and polygons become is charged.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ALModelBytes.h"
#include "ALModelChecks.h"
#include "ALModelFile.h"
#include "ALModelText.h"
#include "ALModelTokens.h"

namespace KQ7 {

namespace {

// One property of a record: a number, a string, or an array of numbers (binary: its bytes,
// compressed or not; text: its words).
struct FbxValue {
  // The kind decides which fields below hold anything: a number fills number, and integer too when
  // it is whole; a string fills text; an array fills the fields after it.
  char type = 0;  // 'n' number, 's' string, 'a' array
  double number = 0;
  int64_t integer = 0;
  // Ids have to be read through integer: a double holds whole numbers exactly only up to 2^53, and
  // 64-bit ids can be larger.
  bool isInteger = false;
  // A view owns nothing, so the characters it names must outlive the node; the same holds for raw
  // and for a node's name.
  std::string_view text;
  // Arrays.
  char elementType = 0;  // binary: 'f', 'd', 'i', 'l', 'b'; text: 0
  // Elements, not bytes. A binary array of count 3 and type 'd' must come to 24 bytes once
  // inflated; a text array must have 3 words.
  uint64_t count = 0;
  bool compressed = false;
  // The bytes as they stand in the file, still compressed when the flag above is set; numbers()
  // inflates them anew for each call.
  std::string_view raw;
  std::vector<std::string_view> words;
};

// Children are indices into mNodes and not pointers, because that vector grows during parsing and
// may move its elements.
struct FbxNode {
  std::string_view name;
  std::vector<FbxValue> values;
  std::vector<size_t> children;
};

// What Assimp's reader compares of a binary file's first bytes.
constexpr std::string_view BINARY_MAGIC = "Kaydara FBX Binary";

// One pass over one file. Parsing fills mNodes, checkObjects then fills the maps keyed by object
// id, and checkConnections reads those maps to compare objects with each other, so the three steps
// cannot change places. A false result ends the check, with the cause kept in the file's reason.
class FbxCheck {
 public:
  explicit FbxCheck(ALModelFile& file) : mFile(file) {}

  // Meant to be called once per instance: it appends the root to mNodes and clears nothing from an
  // earlier run.
  bool run() {
    // The nameless root has to be node 0: both parsers start with record 0 open, and the later
    // passes look for "Objects" and "Connections" below it.
    mNodes.push_back({});
    const std::string_view bytes = mFile.bytes();
    // Whatever does not begin with the magic is parsed as text, a shorter file included, since
    // substr cuts at the end.
    const bool parsed = bytes.substr(0, BINARY_MAGIC.size()) == BINARY_MAGIC ? parseBinary(bytes) : parseText(mFile.text());
    return parsed && checkObjects() && checkConnections();
  }

 private:
  // --- Binary records ---------------------------------------------------------------------------

  bool readProperty(ALModelBytes& in, FbxValue& value) {
    uint64_t type;
    // A short read returns false without giving a reason; parseBinary sees the empty reason and
    // adds its own.
    if (!in.unsignedOf(1, type)) return false;
    const char code = static_cast<char>(type);
    // The two tables go together by position: 'I' stands at 2, so its size is 4. A letter added to
    // one needs its size at the same place in the other.
    static const std::string_view SCALARS = "YCIFDL";
    static const unsigned int SCALAR_SIZES[] = {2, 1, 4, 4, 8, 8};
    const size_t scalar = SCALARS.find(code);
    if (scalar != std::string_view::npos) {
      value.type = 'n';
      if (code == 'F' || code == 'D') {
        if (!(code == 'F' ? in.f32(value.number) : in.f64(value.number))) return false;
        if (!ALModelText::isModelNumber(value.number)) return mFile.refuse("a number out of range");
      } else {
        if (!in.signedOf(SCALAR_SIZES[scalar], value.integer)) return false;
        value.isInteger = true;
        value.number = static_cast<double>(value.integer);
      }
      return true;
    }
    if (code == 'S' || code == 'R') {
      uint32_t length;
      value.type = 's';
      return in.u32(length) && in.bytes(length, value.text) && mFile.charge(length, 1);
    }
    static const std::string_view ARRAYS = "fdilbc";
    static const unsigned int ARRAY_SIZES[] = {4, 8, 4, 8, 1, 1};
    const size_t array = ARRAYS.find(code);
    if (array == std::string_view::npos) return mFile.refuse("a property of type %u", static_cast<unsigned int>(type));
    uint32_t count, encoding, length;
    // count is the number of elements, length the number of bytes stored in the file; they agree
    // by themselves only when the array is not compressed. Encodings other than 0 and 1 fail here.
    if (!in.u32(count) || !in.u32(encoding) || !in.u32(length) || encoding > 1 || !in.bytes(length, value.raw)) return false;
    value.type = 'a';
    value.elementType = code;
    value.count = count;
    value.compressed = encoding == 1;
    // Widened before multiplying: 0x20000000 elements of 8 bytes are 2^32 bytes, which 32 bits
    // would turn into 0.
    const uint64_t size = uint64_t(count) * ARRAY_SIZES[array];
    if (!value.compressed && size != length) return mFile.refuse("an array whose size is not its count");
    // The charge comes first, so an array too large for the file's budget is turned down before
    // any time goes into inflating it.
    return mFile.charge(size, 2) && (!value.compressed || inflatesTo(value.raw, size));
  }

  // Whether the bytes inflate to exactly `size` bytes; nothing is kept of them.
  bool inflatesTo(std::string_view raw, uint64_t size) {
    // Zeroed because inflateInit reads the allocator fields and the input pointer; null allocators
    // select zlib's own.
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    stream.avail_in = static_cast<uInt>(raw.size());
    // Each round overwrites the same window, so memory stays at 64 KiB whatever size the array
    // declares. Only the number of bytes matters here.
    unsigned char window[65536];
    uint64_t produced = 0;
    int status = Z_OK;
    // Stops as soon as the output passes the declared size: an array that declares 12 bytes but
    // expands to gigabytes costs one window of output, not all of it.
    while (status == Z_OK && produced <= size) {
      stream.next_out = window;
      stream.avail_out = sizeof window;
      status = inflate(&stream, Z_NO_FLUSH);
      produced += sizeof window - stream.avail_out;
      if (status == Z_BUF_ERROR && stream.avail_in == 0) break;
    }
    // Every way out of the loop comes through here, so zlib's state is freed for a broken stream
    // as well.
    inflateEnd(&stream);
    // Both halves are needed: a stream cut short may have produced the right number of bytes
    // without reaching its end, and a complete one may hold fewer or more than declared.
    return (status == Z_STREAM_END && produced == size) || mFile.refuse("a compressed array that does not hold its count");
  }

  // A stack of open records takes the place of recursion. Each round closes the innermost record,
  // ends at the top level's zero record, or reads one header with its properties and opens that
  // record if bytes are left for children.
  bool parseBinary(std::string_view bytes) {
    ALModelBytes in(bytes);
    uint32_t version;
    // The magic's 18 characters lie within the 23 bytes skipped; the version follows them and
    // decides how wide the offsets are.
    if (!in.skip(23) || !in.u32(version)) return mFile.refuse("its FBX header is broken");
    const bool wide = version >= 7500;
    // A closing record is a whole header of zeros: three fields and one byte of name length, so 3
    // * 4 + 1 = 13 or 3 * 8 + 1 = 25 bytes.
    const unsigned int width = wide ? 8 : 4, sentinel = wide ? 25 : 13;
    // Open records: their node and the offset they end at.
    std::vector<std::pair<size_t, uint64_t>> open{{0, bytes.size()}};
    for (;;) {
      // Ends are offsets from the start of the file, so they compare directly with the cursor. For
      // the root the limit is the file's size.
      const uint64_t limit = open.back().second;
      // A record's children end with a record of zeros before the record's end.
      if (open.size() > 1 && in.at() + sentinel == limit) {
        std::string_view zeros;
        in.bytes(sentinel, zeros);
        if (zeros.find_first_not_of('\0') != std::string_view::npos) return mFile.refuse("a record whose end is broken");
        // The cursor now stands exactly at the closed record's end, so the next round carries on
        // in the parent and may close that too.
        open.pop_back();
        continue;
      }
      uint64_t end, count, length, nameLength;
      const size_t start = in.at();
      if (!in.unsignedOf(width, end) || !in.unsignedOf(width, count) || !in.unsignedOf(width, length) || !in.unsignedOf(1, nameLength))
        return mFile.refuse("a record past the file's end");
      if (end == 0) {
        // The top level's end: what follows is the footer.
        if (open.size() != 1) return mFile.refuse("a record ends inside another");
        return true;
      }
      // An end at or before the start could never be reached by reading on, and one past the limit
      // would let a child reach into its parent's siblings. With both ruled out, ends never grow
      // from the bottom of the stack to its top.
      if (end <= start || end > limit) return mFile.refuse("a record that ends outside its parent");
      FbxNode node;
      if (!in.bytes(nameLength, node.name)) return mFile.refuse("a record name past the file's end");
      const size_t propertiesStart = in.at();
      for (uint64_t i = 0; i < count; i++) {
        node.values.emplace_back();
        // Comparing after every property stops a huge count at the record's end, since each
        // property takes at least its type byte. A reason already given by readProperty is kept,
        // as it is more exact.
        if (!readProperty(in, node.values.back()) || in.at() > end) return mFile.reason().empty() ? mFile.refuse("a property past its record") : false;
      }
      if (in.at() - propertiesStart != length) return mFile.refuse("a record whose properties are not their length");
      // The loop has shown that count properties fit into the record, so count is below the file's
      // size and this product cannot overflow.
      if (!mFile.charge(1, 64 + 32 * count)) return false;
      const size_t index = mNodes.size();
      mNodes[open.back().first].children.push_back(index);
      mNodes.push_back(std::move(node));
      // Bytes left after the properties can only be children, and these need room for at least the
      // closing zeros. The root is on the stack too, so open.size() is 1 when a top-level record
      // opens.
      if (in.at() < end) {
        if (!mFile.nests(open.size(), "its records")) return false;
        if (end - in.at() < sentinel) return mFile.refuse("a record whose end is broken");
        open.emplace_back(index, end);
      } else if (in.at() != end) {
        // A record without properties never enters the loop that compares the cursor with end, so
        // a name that runs past the end is caught here.
        return mFile.refuse("a record whose end is broken");
      }
    }
  }

  // --- Text records -----------------------------------------------------------------------------

  bool parseText(std::string_view text) {
    if (ALModelText::hasNul(text)) return mFile.refuse("it holds a NUL byte");
    ALModelTokens tokens(text, "{},", true, ";");
    // Only node indices are stacked: text records end at a brace, not at a known offset. The root
    // at the bottom must stay, hence the test for fewer than two.
    std::vector<size_t> open{0};
    std::string_view token, next;
    while (tokens.next(token)) {
      if (token == "}") {
        if (open.size() < 2) return mFile.refuse("line %llu: a brace that closes nothing", static_cast<unsigned long long>(tokens.line()));
        open.pop_back();
        continue;
      }
      // A key is at least one character and a colon, so a lone ":" is refused. The message quotes
      // at most 32 characters of the token.
      if (token.size() < 2 || token.back() != ':') return mFile.refuse("line %llu: %.*s where a key belongs", static_cast<unsigned long long>(tokens.line()), static_cast<int>(std::min<size_t>(token.size(), 32)), token.data());
      FbxNode node;
      node.name = token.substr(0, token.size() - 1);
      // Values up to a brace or a key; the reader takes commas for separators wherever they stand,
      // and values on following lines without one.
      while (tokens.peek(next) && next != "{" && next != "}" && next.back() != ':') {
        // The loop only peeks, so the brace or key that ends the values is left for the code that
        // handles it. A quoted string ends in its quote and is not taken for a key even if its
        // last character is a colon.
        tokens.next(next);
        if (next == ",") continue;
        FbxValue value;
        if (next[0] == '"') {
          value.type = 's';
          value.text = next.substr(1, next.size() - 2);
        } else if (next[0] == '*') {
          int64_t count;
          // "*12" announces 12 values, which come later in the record's braces; the count is
          // therefore compared with them only after the whole text is parsed.
          if (!ALModelText::toInt(next.substr(1), count) || count < 0) return mFile.refuse("line %llu: an array count it misreads", static_cast<unsigned long long>(tokens.line()));
          value.type = 'a';
          value.count = static_cast<uint64_t>(count);
        } else if (ALModelText::toInt(next, value.integer)) {
          value.type = 'n';
          value.isInteger = true;
          value.number = static_cast<double>(value.integer);
        } else if (ALModelText::toFloat(next, value.number)) {
          value.type = 'n';
        } else {
          // A bare word (a flag letter such as "T" or "Y").
          value.type = 's';
          value.text = next;
        }
        node.values.push_back(value);
      }
      // Charged by the values actually read, the same rate as for a binary record.
      if (!mFile.charge(1, 64 + 32 * node.values.size())) return false;
      const size_t index = mNodes.size();
      mNodes[open.back()].children.push_back(index);
      mNodes.push_back(std::move(node));
      // Without a brace the record is a leaf, and the next key becomes its sibling.
      if (tokens.peek(next) && next == "{") {
        tokens.next(next);
        if (!mFile.nests(open.size(), "its records")) return false;
        open.push_back(index);
      }
    }
    // Asked before the open records are counted, so that a string cut short is reported as such
    // and not as a missing brace.
    if (tokens.broken()) return mFile.refuse("a string that does not end on its line");
    if (open.size() != 1) return mFile.refuse("a record that does not end");
    // A text array's words are the values of its "a" child.
    for (FbxNode& node : mNodes) {
      // In "Vertices: *6 { a: 0,0,0,1,1,1 }" the count 6 belongs to Vertices and the six values to
      // its child "a". Without that child only a count of 0 passes.
      if (node.values.size() != 1 || node.values[0].type != 'a') continue;
      FbxValue& array = node.values[0];
      const FbxNode* words = child(node, "a");
      const uint64_t held = words ? words->values.size() : 0;
      if (held != array.count) return mFile.refuse("a %.*s of %llu values, not %llu", static_cast<int>(node.name.size()), node.name.data(),
                                                  static_cast<unsigned long long>(held), static_cast<unsigned long long>(array.count));
      for (const FbxValue& word : words ? words->values : std::vector<FbxValue>())
        if (word.type != 'n') return mFile.refuse("an array of %.*s that holds no number", static_cast<int>(node.name.size()), node.name.data());
      if (!mFile.charge(array.count, 16)) return false;
    }
    return true;
  }

  // --- Access -----------------------------------------------------------------------------------

  const FbxNode* child(const FbxNode& node, std::string_view name) const {
    // The first child of that name wins; later ones are not seen through this lookup, which is why
    // checkGeometry walks the layers itself.
    for (size_t index : node.children)
      if (mNodes[index].name == name) return &mNodes[index];
    return nullptr;
  }
  std::string_view childText(const FbxNode& node, std::string_view name) const {
    const FbxNode* found = child(node, name);
    // Missing, empty and non-string records all give an empty view, which equals none of the names
    // the callers compare with.
    return found && !found->values.empty() && found->values[0].type == 's' ? found->values[0].text : std::string_view();
  }

  // The numbers of the array record `name` below `node` (none: false, `out` empty).
  bool numbers(const FbxNode& node, std::string_view name, std::vector<double>& out) {
    // False means either that the record is absent or that it was refused, so a caller must look
    // at mFile.reason() before it treats the array as missing. Clearing first lets callers reuse
    // one vector.
    out.clear();
    const FbxNode* found = child(node, name);
    if (!found) return false;
    if (found->values.empty() || found->values[0].type != 'a') return mFile.refuse("a %.*s that is no array", static_cast<int>(name.size()), name.data());
    const FbxValue& array = found->values[0];
    // Parsing has already held the count to the bytes or words present and charged for it, so the
    // reserve does not rest on the file's word alone.
    out.reserve(array.count);
    if (array.elementType == 0) {
      // An empty text array has no "a" record.
      if (const FbxNode* words = child(*found, "a"))
        for (const FbxValue& word : words->values) out.push_back(word.number);
      return true;
    }
    // Plain bytes are used as copied; for a compressed array the copy is replaced by a buffer of
    // the inflated size.
    std::string bytes(array.raw);
    if (array.compressed) {
      const unsigned int size = array.elementType == 'd' || array.elementType == 'l' ? 8 : array.elementType == 'b' || array.elementType == 'c' ? 1 : 4;
      // uncompress takes the buffer's capacity in length and writes back the size produced. It is
      // the product that inflatesTo has confirmed, so the output fits exactly.
      uLongf length = static_cast<uLongf>(array.count * size);
      bytes.assign(length, '\0');
      if (uncompress(reinterpret_cast<Bytef*>(bytes.data()), &length, reinterpret_cast<const Bytef*>(array.raw.data()),
                     static_cast<uLong>(array.raw.size())) != Z_OK)
        return mFile.refuse("a compressed array it cannot read");
    }
    ALModelBytes in(bytes);
    for (uint64_t i = 0; i < array.count; i++) {
      double value = 0;
      int64_t integer = 0;
      // The results of the reads are not tested: the buffer holds exactly count elements of this
      // size, as checked while parsing.
      switch (array.elementType) {
        case 'f': in.f32(value); break;
        case 'd': in.f64(value); break;
        case 'i': in.signedOf(4, integer), value = static_cast<double>(integer); break;
        case 'l': in.signedOf(8, integer), value = static_cast<double>(integer); break;
        default: in.signedOf(1, integer), value = static_cast<double>(integer); break;
      }
      if (!ALModelText::isModelNumber(value)) return mFile.refuse("an array %.*s holds a number out of range", static_cast<int>(name.size()), name.data());
      out.push_back(value);
    }
    return true;
  }

  // Accepts whole numbers from 0 up to but not including the limit, and -1 where the caller allows
  // it. With a limit of 8, 7 passes while 8 and 7.5 fail; an empty array passes.
  static bool wholeBelow(const std::vector<double>& values, double limit, bool allowMinusOne = false) {
    for (double value : values)
      if (value != static_cast<double>(static_cast<int64_t>(value)) || value >= limit || (value < 0 && !(allowMinusOne && value == -1)))
        return false;
    return true;
  }

  // An object's id, its first value.
  static bool idOf(const FbxNode& node, int64_t& id) {
    // A number written with a fraction has isInteger unset and is no id.
    if (node.values.empty() || node.values[0].type != 'n' || !node.values[0].isInteger) return false;
    id = node.values[0].integer;
    return true;
  }

  // --- Objects ----------------------------------------------------------------------------------

  bool checkObjects() {
    const FbxNode* objects = child(mNodes[0], "Objects");
    // Without objects the maps stay empty, and kindOf then knows no id that a connection names.
    if (!objects) return true;
    for (size_t index : objects->children) {
      const FbxNode& object = mNodes[index];
      int64_t id;
      if (!idOf(object, id)) return mFile.refuse("an object without id");
      // emplace leaves an existing entry alone and reports it. The id is the key of every later
      // map, so two objects sharing one would make it unclear whose vertices a link reaches.
      if (!mObjects.emplace(id, index).second) return mFile.refuse("two objects of one id");
      if (!mFile.charge(1, NODE_BYTES)) return false;
      // Objects of other kinds are only registered, so that kindOf can name them when connections
      // are read.
      if (object.name == "Geometry" && !checkGeometry(object, id)) return false;
      if (object.name == "Deformer" && !checkDeformer(object)) return false;
      if (object.name == "AnimationCurve" && !checkCurve(object)) return false;
    }
    return true;
  }

  // The class of an object, its third value ("Mesh", "Cluster"...).
  static std::string_view classOf(const FbxNode& object) {
    return object.values.size() >= 3 && object.values[2].type == 's' ? object.values[2].text : std::string_view();
  }

  // The class picks the rules: shapes, lines and meshes each have their own arrays, and any other
  // class passes. Only a mesh enters mControlPoints, only a shape mShapes.
  bool checkGeometry(const FbxNode& geometry, int64_t id) {
    std::vector<double> vertices, polygons;
    if (classOf(geometry) == "Shape") {
      std::vector<double> indexes, normals;
      // The results of these calls may be ignored: an absent array is simply empty, and a refused
      // one shows in the reason tested after them.
      numbers(geometry, "Indexes", indexes);
      numbers(geometry, "Vertices", vertices);
      numbers(geometry, "Normals", normals);
      if (!mFile.reason().empty()) return false;
      // Each index owns one x, y, z triple: 4 indices need 12 vertex values, and either no normals
      // or 12 as well.
      if (!wholeBelow(indexes, 0x7FFFFFFF) || vertices.size() != 3 * indexes.size() || (!normals.empty() && normals.size() != vertices.size()))
        return mFile.refuse("a shape whose vertices are not its indices'");
      // The mesh may come later in the file and is known only through the connections, so the
      // largest index is kept for checkConnections.
      mShapes.emplace_back(id, indexes.empty() ? 0 : *std::max_element(indexes.begin(), indexes.end()));
      return true;
    }
    if (classOf(geometry) == "Line") {
      std::vector<double> points, index;
      numbers(geometry, "Points", points);
      numbers(geometry, "PointsIndex", index);
      if (!mFile.reason().empty()) return false;
      // Nine values make three points, so the indices may run from 0 to 2.
      return (points.size() % 3 == 0 && wholeBelow(index, static_cast<double>(points.size() / 3))) || mFile.refuse("a line naming points it does not have");
    }
    if (classOf(geometry) != "Mesh") return true;
    numbers(geometry, "Vertices", vertices);
    numbers(geometry, "PolygonVertexIndex", polygons);
    if (!mFile.reason().empty()) return false;
    if (vertices.size() % 3) return mFile.refuse("a mesh of vertices that are no triples");
    const double points = static_cast<double>(vertices.size() / 3);
    // faces counts the polygons closed so far, run the corners of the one still open.
    uint64_t faces = 0, run = 0;
    // For a mesh of 3 vertices, 0, 1, -3 is one triangle: -3 stands for index 2, raises faces to 1
    // and sets run back to 0. The shift by one lets vertex 0 end a polygon too, written as -1.
    for (double value : polygons) {
      // A polygon's last index is written as -1 - index.
      const double index = value < 0 ? -1 - value : value;
      if (index != static_cast<double>(static_cast<int64_t>(index)) || index >= points) return mFile.refuse("a polygon naming a vertex its mesh does not have");
      if (++run > MAX_POLYGON_CORNERS) return mFile.refuse("a polygon of more than %u corners", MAX_POLYGON_CORNERS);
      if (value < 0) faces++, run = 0;
    }
    if (run != 0) return mFile.refuse("a mesh whose last polygon does not end");
    // Kept by id for pointsBelow, which compares skin weights and shapes with it.
    mControlPoints[id] = static_cast<uint64_t>(points);
    if (!mFile.charge(polygons.size(), VERTEX_BYTES)) return false;
    // Layers: data per corner, per vertex, per polygon or once, directly or through indices.
    static const struct {
      const char* layer;
      const char* data;
      const char* indices;
      unsigned int size;
    } LAYERS[] = {{"LayerElementNormal", "Normals", "NormalsIndex", 3},       {"LayerElementTangent", "Tangents", "TangentsIndex", 3},
                  {"LayerElementBinormal", "Binormals", "BinormalsIndex", 3}, {"LayerElementUV", "UV", "UVIndex", 2},
                  {"LayerElementColor", "Colors", "ColorIndex", 4},           {"LayerElementMaterial", "Materials", "", 1}};
    // Every layer is visited, as a mesh may have several of one name, such as a second set of UVs.
    for (size_t index : geometry.children) {
      const FbxNode& layer = mNodes[index];
      for (const auto& row : LAYERS) {
        if (layer.name != row.layer) continue;
        const std::string_view mapping = childText(layer, "MappingInformationType"), reference = childText(layer, "ReferenceInformationType");
        // How many entries the mapping calls for. A cube of 8 vertices and 6 quads needs 24 by
        // polygon vertex, 8 by vertex, 6 by polygon and 1 when all are the same.
        uint64_t expected = mapping == "ByPolygonVertex" ? polygons.size() : mapping == "ByVertice" || mapping == "ByVertex" || mapping == "ByControlPoint"
                                                                              ? static_cast<uint64_t>(points)
                                                                              : mapping == "ByPolygon" ? faces
                                                                              : mapping == "AllSame" ? 1 : 0;
        // What the reader does not map it leaves out.
        if (expected == 0) continue;
        std::vector<double> data, indices;
        // A layer without its data the reader passes over.
        if (!numbers(layer, row.data, data)) {
          // A false result with a reason is a refusal and has to end the check; without one the
          // layer merely lacks its data.
          if (!mFile.reason().empty()) return false;
          continue;
        }
        if (data.size() % row.size) return mFile.refuse("a %s of other than groups of %u", row.data, row.size);
        if (std::string_view(row.layer) == "LayerElementMaterial") {
          // A single material may stand for all polygons, whatever the mapping expects.
          if (!wholeBelow(data, 0x7FFFFFFF) || (data.size() != expected && data.size() != 1)) return mFile.refuse("materials for another number of polygons");
          continue;
        }
        // Indices the layer does not hold leave its data read directly.
        if ((reference == "IndexToDirect" || reference == "Index") && numbers(layer, row.indices, indices)) {
          // With indices it is their number that must fit the mapping, while their values must lie
          // inside the data: 8 UV numbers are 4 pairs, so indices run from 0 to 3, or are -1 for
          // none.
          if (indices.size() != expected || !wholeBelow(indices, static_cast<double>(data.size() / row.size), true))
            return mFile.refuse("%s naming %s it does not have", row.indices, row.data);
        } else if (!mFile.reason().empty()) {
          return false;
        } else if (data.size() / row.size != expected) {
          // Without indices the data is matched one to one, so its groups themselves must be as
          // many as the mapping expects.
          return mFile.refuse("%s for another number of %s", row.data, mapping == "ByPolygon" ? "polygons" : "vertices");
        }
      }
    }
    return true;
  }

  // Only clusters carry indices and weights that are tested here; other deformers serve as links
  // between a cluster or shape and its mesh.
  bool checkDeformer(const FbxNode& deformer) {
    if (classOf(deformer) != "Cluster") return true;
    std::vector<double> indexes, weights, matrix;
    numbers(deformer, "Indexes", indexes);
    numbers(deformer, "Weights", weights);
    if (!mFile.reason().empty()) return false;
    if (indexes.size() != weights.size() || !wholeBelow(indexes, 0x7FFFFFFF)) return mFile.refuse("a cluster of other weights than indices");
    for (const char* name : {"Transform", "TransformLink", "TransformAssociateModel"}) {
      // An absent matrix is accepted, one of other than 4 by 4 numbers is not.
      if (numbers(deformer, name, matrix) && matrix.size() != 16) return mFile.refuse("a cluster %s that is no matrix", name);
      if (!mFile.reason().empty()) return false;
    }
    int64_t id;
    // Cannot fail here: checkObjects has read the same id before calling.
    idOf(deformer, id);
    // An empty cluster gets -1, which is below every vertex count and so passes the comparison in
    // checkConnections.
    mClusters[id] = indexes.empty() ? -1 : static_cast<int64_t>(*std::max_element(indexes.begin(), indexes.end()));
    return mFile.charge(indexes.size(), 16);
  }

  // Times and values are paired by position, so a curve must have as many of one as of the other.
  bool checkCurve(const FbxNode& curve) {
    std::vector<double> times, values;
    numbers(curve, "KeyTime", times);
    numbers(curve, "KeyValueFloat", values);
    if (!mFile.reason().empty()) return false;
    if (times.size() != values.size()) return mFile.refuse("a key curve of other values than times");
    return mFile.charge(times.size(), KEY_BYTES);
  }

  // --- Connections ------------------------------------------------------------------------------

  bool checkConnections() {
    const FbxNode* connections = child(mNodes[0], "Connections");
    if (!connections) return true;
    // Each map leads from an object to the one it is attached to, the direction in which the
    // chains are followed below.
    std::map<int64_t, int64_t> modelParent, skinOf, geometryOf;
    for (size_t index : connections->children) {
      const FbxNode& c = mNodes[index];
      if (c.name != "C" && c.name != "Connect") continue;
      if (c.values.size() < 3 || c.values[0].type != 's' || c.values[1].type != 'n' || c.values[2].type != 'n' ||
          !c.values[1].isInteger || !c.values[2].isInteger)
        return mFile.refuse("a connection it misreads");
      if (!mFile.charge(1, 128)) return false;
      if (c.values[0].text != "OO") continue;
      const int64_t from = c.values[1].integer, to = c.values[2].integer;
      const std::string_view fromKind = kindOf(from), toKind = kindOf(to);
      // Id 0 is the scene's root, where a chain of parents ends. A second parent is refused even
      // if it repeats the first, since emplace looks only at the child's id.
      if (fromKind == "Model" && (toKind == "Model" || to == 0)) {
        if (!modelParent.emplace(from, to).second) return mFile.refuse("a model with two parents");
      } else if (fromKind == "Deformer" && toKind == "Deformer") {
        skinOf[from] = to;
      } else if (fromKind == "Deformer" && toKind == "Geometry") {
        geometryOf[from] = to;
      } else if (fromKind == "Geometry" && toKind == "Deformer") {
        // A shape below a blend shape channel: its indices must lie inside the deformed mesh,
        // which the channel's shape reaches through its blend shape.
        skinOf[from] = to;
      }
    }
    // Depth of each model by its chain of parents; a chain longer than the models is a cycle.
    for (const auto& [model, parent] : modelParent) {
      // For a model A below B below the root, A has depth 2 and B depth 1: every parent found adds
      // a level until 0 is reached.
      uint64_t depth = 1;
      for (int64_t at = parent; at != 0; depth++) {
        auto found = modelParent.find(at);
        if (found == modelParent.end()) break;
        // A chain without a cycle passes each entry at most once. With A and B as each other's
        // parent the map has 2 entries, and the walk stops when depth reaches 3.
        if (depth > modelParent.size()) return mFile.refuse("models that hold each other");
        at = found->second;
      }
      if (!mFile.nests(depth, "its models")) return false;
    }
    // Skin weights and shapes inside the vertices of the mesh they deform: a cluster through its
    // skin, a shape through its channel and blend shape.
    for (const auto& [cluster, largest] : mClusters)
      if (largest >= pointsBelow(cluster, 1, skinOf, geometryOf)) return mFile.refuse("skin weights for vertices its mesh does not have");
    // Equality is refused as well: a mesh of 8 vertices has 7 as its largest index. A shape takes
    // one hop more than a cluster, first to its channel, then to its blend shape.
    for (const auto& [shape, largest] : mShapes)
      if (largest >= static_cast<double>(pointsBelow(shape, 2, skinOf, geometryOf)))
        return mFile.refuse("a shape for vertices its mesh does not have");
    return true;
  }

  // The vertex count of the mesh reached from `from` through `hops` deformer links and then its
  // geometry link; no limit when the chain breaks off (the reader then deforms nothing).
  int64_t pointsBelow(int64_t from, int hops, const std::map<int64_t, int64_t>& deformerOf,
                      const std::map<int64_t, int64_t>& geometryOf) const {
    for (int hop = 0; hop < hops; hop++) {
      auto next = deformerOf.find(from);
      // INT64_MAX is above any index kept in the maps, so the caller's comparison lets a broken
      // chain pass.
      if (next == deformerOf.end()) return INT64_MAX;
      from = next->second;
    }
    auto geometry = geometryOf.find(from);
    if (geometry == geometryOf.end()) return INT64_MAX;
    // The geometry may be no mesh or may not exist at all; neither has an entry, and so neither
    // sets a limit.
    auto points = mControlPoints.find(geometry->second);
    return points == mControlPoints.end() ? INT64_MAX : static_cast<int64_t>(points->second);
  }

  // Gives the record's name ("Model", "Deformer"), not its class. An unknown id gives an empty
  // view that matches no kind, so its links are passed over.
  std::string_view kindOf(int64_t id) const {
    auto found = mObjects.find(id);
    return found == mObjects.end() ? std::string_view() : mNodes[found->second].name;
  }

  ALModelFile& mFile;
  // Filled by parsing only; later passes hold references and pointers into it, which an added node
  // could invalidate.
  std::vector<FbxNode> mNodes;
  // From an object's id to its index in mNodes.
  std::map<int64_t, size_t> mObjects;
  std::map<int64_t, uint64_t> mControlPoints;
  // From a cluster's id to its largest vertex index, or -1 for none.
  std::map<int64_t, int64_t> mClusters;
  // A list and not a map, as it is only walked from end to end. The largest index stays a double,
  // the form numbers() reads it in.
  std::vector<std::pair<int64_t, double>> mShapes;
};

}  // namespace

// The parsed nodes and maps go with the temporary; the caller keeps the verdict and what the file
// object has recorded.
bool ALModelChecks::fbx(ALModelFile& file) { return FbxCheck(file).run(); }

}  // namespace KQ7
