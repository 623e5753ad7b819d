// The check of Stanford PLY models (see ALModelChecks.h): a header that ends, elements whose
// declared instances the body holds (one line each in text, their bytes in binary), property values
// of their type, list lengths of at most MAX_POLYGON_CORNERS and numbers Assimp's steps can sort.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ALModelBytes.h"
#include "ALModelChecks.h"
#include "ALModelFile.h"
#include "ALModelText.h"

namespace KQ7 {

namespace {

// Checks a PLY model in two passes over the same bytes. The header is parsed first into a list of
// elements with typed properties, and the body is then walked in that order to prove that it holds
// what was declared. Text and binary bodies share one instance reader, which takes the function
// that reads a single value as its argument. Before a body is walked, the declared counts are
// weighed against the bytes left, so a huge count is refused without looping over it. A refusal at
// any step ends the check.
struct PlyType {
  const char* name;
  unsigned int size;
  bool isSigned, isFloat;
};
// Each type has an older and a sized name with the same row values, such as "uchar" and "uint8".
// Float rows are marked signed too, so isFloat has to be tested before isSigned.
const PlyType PLY_TYPES[] = {
    {"char", 1, true, false},   {"uchar", 1, false, false},  {"short", 2, true, false},  {"ushort", 2, false, false},
    {"int", 4, true, false},    {"uint", 4, false, false},   {"float", 4, true, true},   {"double", 8, true, true},
    {"int8", 1, true, false},   {"uint8", 1, false, false},  {"int16", 2, true, false},  {"uint16", 2, false, false},
    {"int32", 4, true, false},  {"uint32", 4, false, false}, {"float32", 4, true, true}, {"float64", 8, true, true},
};

// Matches the exact, case-sensitive name. The pointer goes into the static table, so it stays
// valid and nobody frees it; an unknown name gives null, which the caller must test before reading
// a size.
const PlyType* typeNamed(std::string_view name) {
  for (const PlyType& type : PLY_TYPES)
    if (name == type.name) return &type;
  return nullptr;
}

struct PlyProperty {
  const PlyType* type;
  const PlyType* countType;  // null for a single value
};

struct PlyElement {
  // At most 0x7FFFFFFF, which the header parser enforces.
  uint64_t count;
  std::vector<PlyProperty> properties;
  // This name and those in propertyNames are views into the file's bytes, not copies, so they must
  // not outlive them.
  std::string_view name;
  std::vector<std::string_view> propertyNames;
};

enum class PlyFormat { ASCII, LITTLE, BIG };

// The header from "ply" to "end_header"; the body's offset. Lines the reader does not know it
// skips, as Assimp's does; those it knows must be whole.
bool readHeader(ALModelFile& file, PlyFormat& format, std::vector<PlyElement>& elements, size_t& body) {
  const std::string_view bytes = file.bytes();
  bool formatSeen = false;
  size_t at = 0;
  for (uint64_t number = 1;; number++) {
    const size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) return file.refuse("its header does not end");
    std::string_view line = bytes.substr(at, end - at), rest = line, word;
    // Moved past the line end before the line is parsed, so that at "end_header" it is already the
    // offset of the body's first byte.
    at = end + 1;
    if (!line.empty() && line.back() == '\r') {
      if (formatSeen && format != PlyFormat::ASCII) return file.refuse("a binary header with CR line ends");
      rest.remove_suffix(1);
    }
    // Blank lines are skipped but still counted, which keeps the line numbers in refusals true to
    // the file.
    if (!ALModelText::nextWord(rest, word)) continue;
    if (number == 1) {
      if (word != "ply" || !ALModelText::blank(rest)) return file.refuse("it does not begin with \"ply\"");
    } else if (word == "format") {
      std::string_view kind, version;
      if (formatSeen || !ALModelText::nextWord(rest, kind) || !ALModelText::nextWord(rest, version) ||
          version != "1.0" || !ALModelText::blank(rest))
        return file.refuseAtLine(number);
      if (kind == "ascii") format = PlyFormat::ASCII;
      else if (kind == "binary_little_endian") format = PlyFormat::LITTLE;
      else if (kind == "binary_big_endian") format = PlyFormat::BIG;
      else return file.refuseAtLine(number);
      formatSeen = true;
    } else if (word == "element") {
      std::string_view name;
      int64_t count;
      if (!ALModelText::nextWord(rest, name) || !ALModelText::nextInt(rest, count) || count < 0 ||
          count > 0x7FFFFFFF || !ALModelText::blank(rest))
        return file.refuseAtLine(number);
      // The reader fills one list per element name and property name: a second of either writes
      // past the first one's room.
      for (const PlyElement& other : elements)
        if (other.name == name) return file.refuse("line %llu: a second element %.*s", static_cast<unsigned long long>(number), static_cast<int>(name.size()), name.data());
      elements.push_back({static_cast<uint64_t>(count), {}, name, {}});
    } else if (word == "property") {
      std::string_view type, name;
      // A property belongs to the element declared last, so one that comes before any element is
      // refused.
      if (elements.empty() || !ALModelText::nextWord(rest, type)) return file.refuseAtLine(number);
      PlyProperty property{nullptr, nullptr};
      // "property list uchar int vertex_indices" reads "list" first, then uchar as the count's
      // type and int as the type of the values. A plain "property float x" leaves countType null.
      if (type == "list") {
        std::string_view countType;
        if (!ALModelText::nextWord(rest, countType) || !ALModelText::nextWord(rest, type)) return file.refuseAtLine(number);
        property.countType = typeNamed(countType);
        // A list's length must be of an integer type, as it bounds the loop over the list's
        // values.
        if (!property.countType || property.countType->isFloat) return file.refuseAtLine(number);
      }
      property.type = typeNamed(type);
      if (!property.type || !ALModelText::nextWord(rest, name) || !ALModelText::blank(rest)) return file.refuseAtLine(number);
      std::vector<std::string_view>& names = elements.back().propertyNames;
      if (std::find(names.begin(), names.end(), name) != names.end())
        return file.refuse("line %llu: a second property %.*s", static_cast<unsigned long long>(number), static_cast<int>(name.size()), name.data());
      names.push_back(name);
      elements.back().properties.push_back(property);
    } else if (word == "end_header") {
      // Without a format line the body could not be read, so the header may not end before one was
      // seen.
      if (!ALModelText::blank(rest) || !formatSeen) return file.refuseAtLine(number);
      body = at;
      return true;
    }
  }
}

bool charge(ALModelFile& file, const PlyElement& element) {
  // Instances without properties take no bytes in a binary body, so its size could not bound their
  // count. An element of zero instances may lack properties.
  if (element.count > 0 && element.properties.empty()) return file.refuse("an element without properties");
  return file.charge(element.count, 64 + 48 * element.properties.size());
}

bool valueFits(const PlyType& type, double value) {
  if (type.isFloat) return ALModelText::isModelNumber(value);
  // One signed byte gives -128 to 127, one unsigned byte 0 to 255. The shift is done in 64 bits
  // because a 4-byte unsigned type shifts by 32, and a double holds all these bounds exactly.
  const double low = type.isSigned ? -(double(uint64_t(1) << (8 * type.size - 1))) : 0;
  const double high = type.isSigned ? double(uint64_t(1) << (8 * type.size - 1)) - 1 : double(uint64_t(1) << (8 * type.size)) - 1;
  return value >= low && value <= high;
}

// One text value of the type: integers for the integer types.
bool readText(std::string_view& rest, const PlyType& type, double& value) {
  std::string_view word;
  if (!ALModelText::nextWord(rest, word)) return false;
  if (type.isFloat) return ALModelText::toFloat(word, value) && valueFits(type, value);
  int64_t integer;
  if (!ALModelText::toInt(word, integer)) return false;
  value = static_cast<double>(integer);
  return valueFits(type, value);
}

bool readBinary(ALModelBytes& in, const PlyType& type, double& value) {
  if (type.isFloat) {
    if (!(type.size == 4 ? in.f32(value) : in.f64(value))) return false;
    return ALModelText::isModelNumber(value);
  }
  // Integers need no range check here, unlike in text: their width in bytes already keeps them
  // within the type.
  if (type.isSigned) {
    int64_t integer;
    if (!in.signedOf(type.size, integer)) return false;
    value = static_cast<double>(integer);
  } else {
    uint64_t integer;
    if (!in.unsignedOf(type.size, integer)) return false;
    value = static_cast<double>(integer);
  }
  return true;
}

// Reads one instance of the element from text or bytes; false when it is not whole.
template <typename Read>
bool readInstance(ALModelFile& file, const PlyElement& element, Read read) {
  for (const PlyProperty& property : element.properties) {
    // A single value is treated as a list of one, so both kinds go through the loop below.
    double count = 1;
    if (property.countType) {
      if (!read(*property.countType, count)) return false;
      // Tested while still a double, since a signed count type can give a negative length, which
      // must not reach the unsigned cast below.
      if (count < 0 || count > MAX_POLYGON_CORNERS) return file.refuse("a list of more than %u values", MAX_POLYGON_CORNERS);
      if (!file.charge(static_cast<uint64_t>(count), 16)) return false;
    }
    for (double i = 0, value; i < count; i++)
      if (!read(*property.type, value)) return false;
  }
  return true;
}

// The fewest bytes one instance takes: one line end in text, in binary its values with empty lists.
uint64_t fewestBytes(const PlyElement& element, bool binary) {
  if (!binary) return 1;
  uint64_t bytes = 0;
  // A list counts only its length field: three floats and a "list uchar int" make 3 * 4 + 1 = 13
  // bytes.
  for (const PlyProperty& property : element.properties) bytes += (property.countType ? property.countType : property.type)->size;
  return bytes;
}

// Instances the rest of the file cannot hold are refused before the reader reserves room for them.
bool fits(ALModelFile& file, const std::vector<PlyElement>& elements, uint64_t left, bool binary) {
  for (const PlyElement& element : elements) {
    const uint64_t each = fewestBytes(element, binary);
    // Dividing avoids an overflowing product. With 100 bytes left and 12 each, 100 / 12 = 8, so 9
    // instances are refused while 8 pass and leave 4 bytes for later elements. The test for zero
    // guards the division; charge() refuses such an element later if it has instances.
    if (each != 0 && element.count > left / each)
      return file.refuse("it declares %llu instances of an element, more than its %llu bytes hold",
                         static_cast<unsigned long long>(element.count), static_cast<unsigned long long>(left));
    left -= element.count * each;
  }
  return true;
}

bool readAsciiBody(ALModelFile& file, const std::vector<PlyElement>& elements, size_t body) {
  ALModelText text(file.bytes().substr(body));
  std::string_view line;
  if (!fits(file, elements, file.bytes().size() - body, false)) return false;
  for (const PlyElement& element : elements) {
    if (!charge(file, element)) return false;
    for (uint64_t i = 0; i < element.count; i++) {
      // The reader takes each line for one instance, a blank one too.
      if (!text.nextLine(line)) return file.refuse("it holds fewer instances than its header declares");
      // The lambda holds the line by reference and each value read cuts its word off the front.
      // What remains must be blank, so a line with too many values is refused as well as one with
      // too few.
      if (!readInstance(file, element, [&line](const PlyType& type, double& value) { return readText(line, type, value); }) ||
          !ALModelText::blank(line))
        return file.refuse("instance line %llu does not hold its element's values", (unsigned long long)text.lineNumber());
    }
  }
  return true;
}

bool readBinaryBody(ALModelFile& file, const std::vector<PlyElement>& elements, size_t body, bool big) {
  ALModelBytes in(file.bytes().substr(body), big);
  if (!fits(file, elements, in.left(), true)) return false;
  for (const PlyElement& element : elements) {
    if (!charge(file, element)) return false;
    for (uint64_t i = 0; i < element.count; i++) {
      // Binary instances follow one another without separators, so the same reader carries its
      // position from one to the next across all elements.
      if (!readInstance(file, element, [&in](const PlyType& type, double& value) { return readBinary(in, type, value); }))
        return file.refuse("it holds fewer instances than its header declares, or a number out of range");
    }
  }
  return true;
}

}  // namespace

bool ALModelChecks::ply(ALModelFile& file) {
  PlyFormat format = PlyFormat::ASCII;
  std::vector<PlyElement> elements;
  size_t body = 0;
  if (!readHeader(file, format, elements, body)) return false;
  if (format == PlyFormat::ASCII) {
    // Only text is tested for NUL, as zero bytes are ordinary data in a binary body.
    if (ALModelText::hasNul(file.bytes())) return file.refuse("it holds a NUL byte");
    return readAsciiBody(file, elements, body);
  }
  return readBinaryBody(file, elements, body, format == PlyFormat::BIG);
}

}  // namespace KQ7
