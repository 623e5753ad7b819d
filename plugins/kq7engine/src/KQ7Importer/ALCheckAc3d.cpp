// The check of AC3D models (see ALModelChecks.h). Assimp's reader sizes vertex and surface lists by
// the counts an object declares, reads its children by recursion and subdivides surfaces as often
// as an object asks: every count must be the number of lines that follow, every reference inside
// its object's vertices and the materials, objects nested at most modelmaxdepth deep, and the
// subdivided surfaces within modelmaxbytes.
#include <cstdint>
#include <string_view>
#include <vector>

#include "ALModelChecks.h"
#include "ALModelFile.h"
#include "ALModelText.h"

namespace KQ7 {

namespace {

// Subdivision levels: each makes four faces of one.
constexpr int64_t MAX_SUBDIVISION = 8;

// Object statements of one line of that many numbers.
struct Ac3dStatement {
  const char* word;
  unsigned int numbers;
};
const Ac3dStatement NUMBER_STATEMENTS[] = {{"texrep", 2}, {"texoff", 2}, {"rot", 9}, {"loc", 3}, {"crease", 1}};
const char* const NAME_STATEMENTS[] = {"name", "texture", "url"};
const char* const FLAG_STATEMENTS[] = {"hidden", "locked", "folded"};

bool quoted(std::string_view rest) {
  const size_t start = rest.find_first_not_of(" \t");
  if (start == std::string_view::npos) return false;
  const size_t end = rest.find_last_not_of(" \t");
  return end > start && rest[start] == '"' && rest[end] == '"';
}

class Ac3dCheck {
 public:
  explicit Ac3dCheck(ALModelFile& file) : mFile(file), mText(file.text()) {}

  bool run() {
    if (ALModelText::hasNul(mFile.text())) return mFile.refuse("it holds a NUL byte");
    std::string_view line;
    if (!mText.nextLine(line) || !ALModelText::startsWith(line, "AC3D")) return mFile.refuse("it does not begin with AC3D");
    // Materials, then one object holding the others.
    while (nextLine(line) && ALModelText::startsWith(line, "MATERIAL")) {
      if (!material(line)) return refuseHere();
      mMaterials++;
    }
    // How many children each open object still expects.
    std::vector<int64_t> kids;
    for (bool first = true;; first = false) {
      if (first ? line.empty() : !nextLine(line)) break;
      std::string_view rest = line, word;
      ALModelText::nextWord(rest, word);
      if (word != "OBJECT" || (!first && kids.empty())) return refuseHere();
      if (!mFile.nests(kids.size() + 1, "its objects") || !mFile.charge(1, NODE_BYTES)) return false;
      int64_t children;
      if (!object(children)) return false;
      if (!kids.empty()) kids.back()--;
      kids.push_back(children);
      while (!kids.empty() && kids.back() == 0) kids.pop_back();
      if (kids.empty()) break;
    }
    if (!kids.empty()) return mFile.refuse("an object with fewer children than it declares");
    return !nextLine(line) || refuseHere();
  }

 private:
  bool refuseHere() { return mFile.refuseAtLine(mText.lineNumber()); }
  // The next line that is not blank.
  bool nextLine(std::string_view& line) {
    while (mText.nextLine(line))
      if (!ALModelText::blank(line)) return true;
    line = std::string_view();
    return false;
  }

  static bool material(std::string_view line) {
    std::string_view rest = line, word;
    ALModelText::nextWord(rest, word);
    const size_t close = rest.find('"', rest.find('"') + 1);
    if (rest.find('"') == std::string_view::npos || close == std::string_view::npos) return false;
    rest.remove_prefix(close + 1);
    static const Ac3dStatement MATERIAL_FIELDS[] = {{"rgb", 3}, {"amb", 3}, {"emis", 3}, {"spec", 3}, {"shi", 1}, {"trans", 1}};
    for (const Ac3dStatement& field : MATERIAL_FIELDS) {
      double value;
      if (!ALModelText::nextWord(rest, word) || word != field.word) return false;
      for (unsigned int i = 0; i < field.numbers; i++)
        if (!ALModelText::nextFloat(rest, value)) return false;
    }
    return ALModelText::blank(rest);
  }

  // One object's statements up to its "kids" line.
  bool object(int64_t& children) {
    std::string_view line, word;
    int64_t vertices = 0, subdivision = 0;
    uint64_t corners = 0;
    bool lines = false;
    while (nextLine(line)) {
      std::string_view rest = line;
      ALModelText::nextWord(rest, word);
      bool whole = true;
      int64_t count = 0;
      if (word == "kids") {
        if (!ALModelText::nextInt(rest, children) || children < 0 || !ALModelText::blank(rest)) return refuseHere();
        if (subdivision > 0 && lines) return mFile.refuse("a subdivided object with lines");
        // The first level makes a four-sided face of each corner, each further one four of each face.
        const uint64_t faces = subdivision == 0 ? 0 : corners << (2 * (subdivision - 1));
        return mFile.charge(faces, 4 * VERTEX_BYTES);
      }
      if (word == "numvert" || word == "numsurf" || word == "data" || word == "subdiv") {
        whole = ALModelText::nextInt(rest, count) && count >= 0 && ALModelText::blank(rest);
      }
      if (!whole) return refuseHere();
      if (word == "numvert") {
        vertices = count;
        for (int64_t i = 0; i < count; i++) {
          if (!mText.nextLine(line) || !(ALModelText::onlyFloats(line, 3) || ALModelText::onlyFloats(line, 6)))
            return mFile.refuse("an object with fewer vertices than it declares");
          if (!mFile.charge(1, 64)) return false;
        }
      } else if (word == "numsurf") {
        for (int64_t i = 0; i < count; i++)
          if (!surface(vertices, corners, lines)) return false;
      } else if (word == "data") {
        // The next `count` bytes are the object's data, whatever they hold.
        if (!skipBytes(static_cast<uint64_t>(count))) return mFile.refuse("an object's data past the file's end");
      } else if (word == "subdiv") {
        if (count > MAX_SUBDIVISION) return mFile.refuse("a subdivision of %lld levels, more than %lld", static_cast<long long>(count), static_cast<long long>(MAX_SUBDIVISION));
        subdivision = count;
      } else if (ALModelText::among(word, NAME_STATEMENTS)) {
        if (!quoted(rest)) return refuseHere();
      } else if (ALModelText::among(word, FLAG_STATEMENTS)) {
        if (!ALModelText::blank(rest)) return refuseHere();
      } else {
        const Ac3dStatement* statement = nullptr;
        for (const Ac3dStatement& row : NUMBER_STATEMENTS)
          if (word == row.word) statement = &row;
        if (!statement || !ALModelText::onlyFloats(rest, statement->numbers)) return refuseHere();
      }
    }
    return mFile.refuse("an object without its kids line");
  }

  // The data of "data": the bytes after its line end.
  bool skipBytes(uint64_t count) {
    std::string_view line;
    while (count > 0) {
      if (!mText.nextLine(line)) return false;
      // The line end counts as one byte of the data where the data runs over lines.
      const uint64_t taken = line.size() + 1;
      if (taken > count + 1) return false;
      count = taken >= count ? 0 : count - taken;
    }
    return true;
  }

  bool surface(int64_t vertices, uint64_t& corners, bool& lines) {
    std::string_view line, rest, word;
    if (!nextLine(line)) return mFile.refuse("an object with fewer surfaces than it declares");
    rest = line;
    ALModelText::nextWord(rest, word);
    if (word != "SURF" || !ALModelText::nextWord(rest, word) || word.size() < 3 || word.substr(0, 2) != "0x" || !ALModelText::blank(rest)) return refuseHere();
    unsigned int flags = 0;
    for (char c : word.substr(2)) {
      const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (digit < 0 || flags > 0xFFFFFF) return refuseHere();
      flags = flags * 16 + static_cast<unsigned int>(digit);
    }
    const unsigned int type = flags & 0xF;
    if (type > 2) return mFile.refuse("a surface of type %u", type);
    int64_t references = -1, material;
    while (references < 0) {
      if (!nextLine(line)) return mFile.refuse("a surface without references");
      rest = line;
      ALModelText::nextWord(rest, word);
      if (word == "mat") {
        if (!ALModelText::nextInt(rest, material) || material < 0 || material >= mMaterials || !ALModelText::blank(rest))
          return mFile.refuse("line %llu: a material it does not have", static_cast<unsigned long long>(mText.lineNumber()));
      } else if (word == "refs") {
        if (!ALModelText::nextInt(rest, references) || references < 0 || !ALModelText::blank(rest)) return refuseHere();
      } else {
        return refuseHere();
      }
    }
    if ((type == 0 && references < 3) || (type != 0 && references < 2) || references > MAX_POLYGON_CORNERS)
      return mFile.refuse("a surface of %lld references", static_cast<long long>(references));
    for (int64_t i = 0; i < references; i++) {
      int64_t index;
      double u, v;
      if (!mText.nextLine(line) || !ALModelText::nextInt(line, index) || !ALModelText::nextFloat(line, u) ||
          !ALModelText::nextFloat(line, v) || !ALModelText::blank(line))
        return refuseHere();
      if (index < 0 || index >= vertices) return mFile.refuse("line %llu: a vertex its object does not have", static_cast<unsigned long long>(mText.lineNumber()));
    }
    corners += static_cast<uint64_t>(references);
    lines = lines || type != 0;
    return mFile.charge(static_cast<uint64_t>(references), VERTEX_BYTES);
  }

  ALModelFile& mFile;
  ALModelText mText;
  int64_t mMaterials = 0;
};

}  // namespace

bool ALModelChecks::ac3d(ALModelFile& file) { return Ac3dCheck(file).run(); }

}  // namespace KQ7
