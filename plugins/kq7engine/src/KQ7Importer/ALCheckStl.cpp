// The check of STL models (see ALModelChecks.h). Assimp takes a file for binary when its size is
// 84 bytes plus 50 per declared facet, counted in 32 bits; else for text when it begins with
// "solid". A binary file's size must match its count in full, its numbers be sortable; a text
// file hold solids of facets of three vertices each, in the words Assimp's reader knows.
#include <cstdint>
#include <string_view>

#include "ALModelBytes.h"
#include "ALModelChecks.h"
#include "ALModelFile.h"
#include "ALModelText.h"

namespace KQ7 {

namespace {

constexpr uint64_t HEADER = 84, FACET = 50;

bool checkBinary(ALModelFile& file, uint64_t facets) {
  if (!file.charge(facets * 3, VERTEX_BYTES)) return false;
  ALModelBytes in(file.bytes());
  in.skip(HEADER);
  for (uint64_t f = 0; f < facets; f++) {
    // A normal and three corners, then two bytes of attributes.
    for (int i = 0; i < 12; i++) {
      double value;
      if (!in.f32(value) || !ALModelText::isModelNumber(value)) return file.refuse("facet %llu holds a number out of range", (unsigned long long)f);
    }
    in.skip(2);
  }
  return true;
}

// The next line's words must be `expected` (blank separated) then `numbers` numbers.
bool expectLine(ALModelText& text, std::string_view expected, unsigned int numbers) {
  std::string_view line, word, want;
  while (text.nextLine(line))
    if (!ALModelText::blank(line)) break;
  if (ALModelText::blank(line)) return false;
  while (ALModelText::nextWord(expected, want))
    if (!ALModelText::nextWord(line, word) || word != want) return false;
  return ALModelText::onlyFloats(line, numbers);
}

bool checkText(ALModelFile& file) {
  if (ALModelText::hasNul(file.text())) return file.refuse("it holds a NUL byte");
  ALModelText text(file.text());
  std::string_view line, word;
  bool inSolid = false;
  while (text.nextLine(line)) {
    std::string_view rest = line;
    if (!ALModelText::nextWord(rest, word)) continue;
    if (!inSolid && word == "solid") {
      inSolid = true;
    } else if (inSolid && word == "endsolid") {
      inSolid = false;
    } else if (inSolid && word == "facet") {
      std::string_view normal;
      if (!ALModelText::nextWord(rest, normal) || normal != "normal" || !ALModelText::onlyFloats(rest, 3) ||
          !expectLine(text, "outer loop", 0) || !expectLine(text, "vertex", 3) || !expectLine(text, "vertex", 3) ||
          !expectLine(text, "vertex", 3) || !expectLine(text, "endloop", 0) || !expectLine(text, "endfacet", 0))
        return file.refuseAtLine(text.lineNumber());
      if (!file.charge(3, VERTEX_BYTES)) return false;
    } else {
      return file.refuseAtLine(text.lineNumber());
    }
  }
  return !inSolid || file.refuse("its last solid does not end");
}

}  // namespace

bool ALModelChecks::stl(ALModelFile& file) {
  const std::string_view bytes = file.bytes();
  if (bytes.size() >= HEADER) {
    uint32_t facets;
    ALModelBytes in(bytes.substr(80));
    in.u32(facets);
    if (HEADER + FACET * facets == bytes.size()) return checkBinary(file, facets);
    if (static_cast<uint32_t>(HEADER + FACET * facets) == static_cast<uint32_t>(bytes.size()))
      return file.refuse("its facet count does not fit its size");
  }
  std::string_view rest = bytes, word;
  if (!ALModelText::nextWord(rest, word) || word != "solid") return file.refuse("it is neither binary nor text STL");
  return checkText(file);
}

bool ALModelChecks::off(ALModelFile& file) {
  if (ALModelText::hasNul(file.text())) return file.refuse("it holds a NUL byte");
  ALModelText text(file.text());
  std::string_view line;
  // Counts and values stand on lines of their own; comments and blank lines are refused, since the
  // reader counts lines as it takes them.
  int64_t vertices, faces, edges;
  if (!text.nextLine(line) || !ALModelText::startsWith(line, "OFF") || !ALModelText::blank(line.substr(3)) ||
      !text.nextLine(line) || !ALModelText::nextInt(line, vertices) || !ALModelText::nextInt(line, faces) ||
      !ALModelText::nextInt(line, edges) || !ALModelText::blank(line) || vertices < 0 || faces < 0 || edges < 0)
    return file.refuse("its header is not \"OFF\" and three counts");
  for (int64_t v = 0; v < vertices; v++) {
    if (!text.nextLine(line) || !ALModelText::onlyFloats(line, 3)) return file.refuse("it holds fewer vertices than it declares");
    if (!file.charge(1, 64)) return false;
  }
  for (int64_t f = 0; f < faces; f++) {
    int64_t corners, index;
    // The reader takes faces of 3 to 9 corners.
    if (!text.nextLine(line) || !ALModelText::nextInt(line, corners) || corners < 3 || corners > 9)
      return file.refuse("it holds fewer faces than it declares, or one of other than 3 to 9 corners");
    for (int64_t c = 0; c < corners; c++)
      if (!ALModelText::nextInt(line, index) || index < 0 || index >= vertices) return file.refuse("face %lld names a vertex it does not have", (long long)f);
    if (!ALModelText::blank(line) || !file.charge(static_cast<uint64_t>(corners), VERTEX_BYTES)) return file.refuseAtLine(text.lineNumber());
  }
  while (text.nextLine(line))
    if (!ALModelText::blank(line)) return file.refuseAtLine(text.lineNumber());
  return true;
}

}  // namespace KQ7
