// The TrueType directory check of font_file.h, called by SPdfDoc before it loads a font.
#include "font_file.h"

#include <cstdint>
#include <fstream>
#include <vector>

namespace {

constexpr uint32_t TAG_TRUETYPE = 0x00010000;
constexpr uint32_t TAG_APPLE = 0x74727565;       // "true"
constexpr uint32_t TAG_COLLECTION = 0x74746366;  // "ttcf"
constexpr size_t HEADER_SIZE = 12;
constexpr size_t ENTRY_SIZE = 16;

class FontBytes {
 public:
  explicit FontBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return;
    std::streamoff size = in.tellg();
    if (size <= 0) return;
    bytes_.resize(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes_.data()), size)) bytes_.clear();
  }
  size_t size() const { return bytes_.size(); }
  // A big-endian number of 4 (or 2) bytes at `at`; false when it lies outside the file.
  bool u32(size_t at, uint32_t& out) const {
    if (at > size() || size() - at < 4) return false;
    out = uint32_t(bytes_[at]) << 24 | uint32_t(bytes_[at + 1]) << 16 | uint32_t(bytes_[at + 2]) << 8 | bytes_[at + 3];
    return true;
  }
  bool u16(size_t at, uint32_t& out) const {
    if (at > size() || size() - at < 2) return false;
    out = uint32_t(bytes_[at]) << 8 | bytes_[at + 1];
    return true;
  }

 private:
  std::vector<uint8_t> bytes_;
};

bool fontDirectoryValid(const FontBytes& font, size_t start) {
  uint32_t tag, tables;
  if (!font.u32(start, tag) || (tag != TAG_TRUETYPE && tag != TAG_APPLE) || !font.u16(start + 4, tables)) return false;
  if (tables == 0) return false;
  for (size_t i = 0; i < tables; i++) {
    size_t entry = start + HEADER_SIZE + i * ENTRY_SIZE;
    uint32_t offset, length;
    if (!font.u32(entry + 8, offset) || !font.u32(entry + 12, length)) return false;
    if (offset > font.size() || font.size() - offset < length) return false;
  }
  return true;
}

}  // namespace

bool trueTypeDirectoryValid(const std::string& path) {
  FontBytes font(path);
  uint32_t tag, first;
  if (!font.u32(0, tag)) return false;
  if (tag != TAG_COLLECTION) return fontDirectoryValid(font, 0);
  return font.u32(HEADER_SIZE, first) && fontDirectoryValid(font, first);
}
