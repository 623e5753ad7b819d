// The TrueType check of font_file.h: the table directory, then the tables libharu parses (head,
// maxp, hhea, hmtx, loca, glyf, cmap, name) and the numbers it sizes its arrays and divides by.
#include "font_file.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr uint32_t TAG_TRUETYPE = 0x00010000;
constexpr uint32_t TAG_APPLE = 0x74727565;       // "true"
constexpr uint32_t TAG_COLLECTION = 0x74746366;  // "ttcf"
constexpr size_t HEADER_SIZE = 12;
constexpr size_t ENTRY_SIZE = 16;

constexpr uint32_t tag(const char (&t)[5]) {
  return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 | uint32_t(uint8_t(t[2])) << 8 | uint8_t(t[3]);
}

class FontBytes {
 public:
  FontBytes(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}
  size_t size() const { return size_; }
  // A big-endian number of 4 (or 2) bytes at `at`; false when it lies outside the file.
  bool u32(size_t at, uint32_t& out) const {
    if (at > size_ || size_ - at < 4) return false;
    out = uint32_t(bytes_[at]) << 24 | uint32_t(bytes_[at + 1]) << 16 | uint32_t(bytes_[at + 2]) << 8 | bytes_[at + 3];
    return true;
  }
  bool u16(size_t at, uint32_t& out) const {
    if (at > size_ || size_ - at < 2) return false;
    out = uint32_t(bytes_[at]) << 8 | bytes_[at + 1];
    return true;
  }

 private:
  const uint8_t* bytes_;
  size_t size_;
};

struct Table {
  size_t offset = 0, length = 0;
  bool found = false;
};

// The font at `start`: its directory and the tables libharu reads.
class FontTables {
 public:
  FontTables(const FontBytes& font, size_t start) : font_(font), start_(start) {}

  FontCheck check(std::string& reason) {
    uint32_t version, tables;
    if (!font_.u32(start_, version) || (version != TAG_TRUETYPE && version != TAG_APPLE) ||
        !font_.u16(start_ + 4, tables) || tables == 0) {
      return FontCheck::NotTrueType;
    }
    if (!readDirectory(tables, reason) || !checkTables(reason)) return FontCheck::Damaged;
    return FontCheck::Sound;
  }

 private:
  bool fail(std::string& reason, const char* why) {
    reason = why;
    return false;
  }

  bool readDirectory(uint32_t tables, std::string& reason) {
    for (size_t i = 0; i < tables; i++) {
      size_t entry = start_ + HEADER_SIZE + i * ENTRY_SIZE;
      uint32_t name, offset, length;
      if (!font_.u32(entry, name) || !font_.u32(entry + 8, offset) || !font_.u32(entry + 12, length)) {
        return fail(reason, "the font's table directory runs past the end of the file");
      }
      if (offset > font_.size() || font_.size() - offset < length) {
        return fail(reason, "a table of the font lies outside the file");
      }
      for (auto& row : named_) {
        if (row.tag != name) continue;
        // libharu reads the first of two tables of one name; which one the font meant is unknown.
        if (row.table.found) return fail(reason, "the font names one of its tables twice");
        row.table = {offset, length, true};
      }
    }
    for (const auto& row : named_) {
      if (!row.table.found) {
        return fail(reason, "the font lacks one of the tables head, maxp, hhea, hmtx, loca, glyf, cmap and name");
      }
    }
    return true;
  }

  const Table& table(uint32_t name) const {
    for (const auto& row : named_) {
      if (row.tag == name) return row.table;
    }
    return named_[0].table;
  }

  // A number of a table, which must hold it.
  bool field16(uint32_t name, size_t at, uint32_t& out) const {
    const Table& t = table(name);
    return uint64_t(at) + 2 <= t.length && font_.u16(t.offset + at, out);
  }

  bool checkTables(std::string& reason) {
    uint32_t unitsPerEm, locFormat, glyphs, metrics;
    const uint32_t head = tag("head");
    if (table(head).length < 54 || !field16(head, 18, unitsPerEm) || !field16(head, 50, locFormat)) {
      return fail(reason, "the font's head table is cut short");
    }
    if (unitsPerEm == 0) return fail(reason, "the font's unitsPerEm is 0");
    if (locFormat > 1) return fail(reason, "the font's indexToLocFormat is neither 0 nor 1");
    if (!field16(tag("maxp"), 4, glyphs)) return fail(reason, "the font's maxp table is cut short");
    if (glyphs == 0) return fail(reason, "the font's numGlyphs is 0");
    if (table(tag("hhea")).length < 36 || !field16(tag("hhea"), 34, metrics)) {
      return fail(reason, "the font's hhea table is cut short");
    }
    if (metrics == 0 || metrics > glyphs) return fail(reason, "the font's numberOfHMetrics is 0 or above numGlyphs");
    if (table(tag("hmtx")).length < uint64_t(metrics) * 4 + uint64_t(glyphs - metrics) * 2) {
      return fail(reason, "the font's hmtx table is shorter than its metrics");
    }
    if (!checkLocations(glyphs, locFormat == 1)) {
      return fail(reason, "the font's loca table points outside its glyf table");
    }
    if (!checkCharacterMaps(glyphs)) {
      return fail(reason, "the font's cmap table points past its end or past its glyphs");
    }
    if (!checkNames()) return fail(reason, "the font's name table points past its end");
    return true;
  }

  // The name records inside the table, and each name's text inside its storage.
  bool checkNames() const {
    const Table& names = table(tag("name"));
    uint32_t count, storage;
    if (!field16(tag("name"), 2, count) || !field16(tag("name"), 4, storage)) return false;
    if (6 + uint64_t(count) * 12 > names.length || storage > names.length) return false;
    for (size_t i = 0; i < count; i++) {
      uint32_t length, offset;
      if (!field16(tag("name"), 6 + i * 12 + 8, length) || !field16(tag("name"), 6 + i * 12 + 10, offset)) return false;
      if (uint64_t(storage) + offset + length > names.length) return false;
    }
    return true;
  }

  // Every glyph's start and end inside glyf, in order.
  bool checkLocations(uint32_t glyphs, bool longOffsets) const {
    const Table& loca = table(tag("loca"));
    size_t width = longOffsets ? 4 : 2;
    if (loca.length / width < uint64_t(glyphs) + 1) return false;
    size_t glyf = table(tag("glyf")).length, previous = 0;
    for (size_t i = 0; i <= glyphs; i++) {
      uint32_t v = 0;
      bool read = longOffsets ? font_.u32(loca.offset + i * 4, v) : font_.u16(loca.offset + i * 2, v);
      size_t at = longOffsets ? size_t(v) : size_t(v) * 2;
      if (!read || at > glyf || at < previous) return false;
      previous = at;
    }
    return true;
  }

  // The subtables of cmap inside it; a format 4 one with its four arrays inside its own length.
  bool checkCharacterMaps(uint32_t glyphs) const {
    const Table& cmap = table(tag("cmap"));
    uint32_t count;
    if (!field16(tag("cmap"), 2, count) || 4 + uint64_t(count) * 8 > cmap.length) return false;
    for (size_t i = 0; i < count; i++) {
      uint32_t offset, format, length, doubled;
      if (!font_.u32(cmap.offset + 4 + i * 8 + 4, offset) || uint64_t(offset) + 4 > cmap.length) return false;
      size_t sub = cmap.offset + offset;
      if (!font_.u16(sub, format) || format != 4) continue;
      if (!font_.u16(sub + 2, length) || uint64_t(offset) + length > cmap.length || !font_.u16(sub + 6, doubled)) {
        return false;
      }
      if (doubled % 2 != 0 || 16 + uint64_t(doubled) * 4 > length || !segmentsInside(sub, length, doubled / 2, glyphs)) {
        return false;
      }
    }
    return true;
  }

  // libharu finds a character's glyph in the glyph index array from a segment's range offset
  // without a bound, and indexes its glyph tables by the glyph it finds without one either: every
  // character of every segment must land inside the array and give a glyph below numGlyphs. The
  // segments ascend without overlapping, so that the characters looked at number 65,536 at most.
  bool segmentsInside(size_t sub, uint32_t length, uint32_t segments, uint32_t glyphs) const {
    const int64_t glyphIds = (int64_t(length) - 16 - int64_t(segments) * 8) / 2;
    int64_t previousEnd = -1;
    for (uint32_t i = 0; i < segments; i++) {
      uint32_t end, start, delta, rangeOffset;
      if (!font_.u16(sub + 14 + 2 * i, end) || !font_.u16(sub + 16 + 2 * (segments + i), start) ||
          !font_.u16(sub + 16 + 2 * (2 * segments + i), delta) ||
          !font_.u16(sub + 16 + 2 * (3 * segments + i), rangeOffset) || start > end || int64_t(start) <= previousEnd) {
        return false;
      }
      previousEnd = end;
      if (rangeOffset == 0) {
        for (uint32_t c = start; c <= end; c++) {
          if (((c + delta) & 0xFFFF) >= glyphs) return false;
        }
        continue;
      }
      int64_t first = int64_t(rangeOffset / 2) - (segments - i);
      if (first < 0 || first + (end - start) >= glyphIds) return false;
      const size_t array = sub + 16 + 2 * (3 * segments + i) + rangeOffset;
      for (uint32_t c = start; c <= end; c++) {
        uint32_t glyph;
        if (!font_.u16(array + 2 * (c - start), glyph)) return false;
        if (glyph != 0 && ((glyph + delta) & 0xFFFF) >= glyphs) return false;
      }
    }
    return true;
  }

  const FontBytes& font_;
  size_t start_;
  struct Named {
    uint32_t tag;
    Table table;
  } named_[8] = {{tag("head"), {}}, {tag("maxp"), {}}, {tag("hhea"), {}}, {tag("hmtx"), {}},
                 {tag("loca"), {}}, {tag("glyf"), {}}, {tag("cmap"), {}}, {tag("name"), {}}};
};

}  // namespace

FontCheck checkTrueTypeBytes(const uint8_t* bytes, size_t size, std::string& reason) {
  FontBytes font(bytes, size);
  uint32_t version, first;
  if (!font.u32(0, version)) return FontCheck::NotTrueType;
  if (version != TAG_COLLECTION) return FontTables(font, 0).check(reason);
  if (!font.u32(HEADER_SIZE, first)) return FontCheck::NotTrueType;
  return FontTables(font, first).check(reason);
}

FontCheck checkTrueTypeFile(const std::string& path, std::string& reason) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.eof() && !in) return FontCheck::NotTrueType;
  return checkTrueTypeBytes(bytes.data(), bytes.size(), reason);
}
