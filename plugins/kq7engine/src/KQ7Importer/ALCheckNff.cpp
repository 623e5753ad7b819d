// The check of Neutral File Format models (see ALModelChecks.h): only the statements of the
// classic format, each with the count of numbers it takes, polygons of their declared vertex lines,
// and a tessellation whose spheres (twenty triangles, four times more per level) and cones stay
// within modelmaxbytes. The extended format (a first line "nff"), which names other files, is
// refused.
#include <cstdint>
#include <string_view>

#include "ALModelChecks.h"
#include "ALModelFile.h"
#include "ALModelText.h"

namespace KQ7 {

namespace {

// Levels of sphere subdivision: 20 * 4^8 triangles is some five million.
constexpr int64_t MAX_TESSELLATION = 8;

struct NffStatement {
  const char* word;
  unsigned int fewest, most;
};
// Statements of one line of numbers; "f" may end with a texture name.
const NffStatement NFF_STATEMENTS[] = {
    {"b", 3, 3},    {"l", 3, 6},    {"f", 3, 8},      {"s", 4, 6},     {"dod", 4, 6},  {"tet", 4, 6},
    {"oct", 4, 6},  {"hex", 4, 6},  {"from", 3, 3},   {"at", 3, 3},    {"up", 3, 3},   {"angle", 1, 1},
    {"hither", 1, 1}, {"resolution", 2, 2},
};

// Numbers on the rest of the line, `fewest` to `most`; a texture name may follow when `named`.
bool numbersOn(std::string_view rest, unsigned int fewest, unsigned int most, bool named) {
  std::string_view word;
  unsigned int count = 0;
  double value;
  while (ALModelText::nextWord(rest, word)) {
    if (!ALModelText::toFloat(word, value)) return named && count >= fewest && ALModelText::blank(rest);
    if (++count > most) return false;
  }
  return count >= fewest;
}

bool nextNumbersLine(ALModelText& text, unsigned int count) {
  std::string_view line;
  return text.nextLine(line) && ALModelText::onlyFloats(line, count);
}

}  // namespace

bool ALModelChecks::nff(ALModelFile& file) {
  if (ALModelText::hasNul(file.text())) return file.refuse("it holds a NUL byte");
  ALModelText text(file.text());
  std::string_view line, word;
  uint64_t sphereVertices = 60, coneVertices = 12 * 4;
  while (text.nextLine(line)) {
    std::string_view rest = line;
    if (!ALModelText::nextWord(rest, word) || word[0] == '#') continue;
    const NffStatement* statement = nullptr;
    for (const NffStatement& row : NFF_STATEMENTS)
      if (word == row.word) statement = &row;
    bool whole = true;
    if (statement) {
      whole = numbersOn(rest, statement->fewest, statement->most, word == "f");
      if (word == "s" && whole) whole = file.charge(sphereVertices, VERTEX_BYTES);
      if (word != "s" && word.size() == 3 && whole) whole = file.charge(120, VERTEX_BYTES);
    } else if (word == "v") {
      whole = ALModelText::blank(rest);
    } else if (word == "tess") {
      int64_t level;
      whole = ALModelText::nextInt(rest, level) && ALModelText::blank(rest) && level >= 0;
      if (whole && level > MAX_TESSELLATION) return file.refuse("a tessellation of %lld levels, more than %lld", (long long)level, (long long)MAX_TESSELLATION);
      if (whole) {
        sphereVertices = 60ull << (2 * level);
        coneVertices = 12 * static_cast<uint64_t>(level < 3 ? 3 : level) * 4;
      }
    } else if (word == "c") {
      whole = ALModelText::blank(rest) && nextNumbersLine(text, 4) && nextNumbersLine(text, 4) &&
              file.charge(coneVertices, VERTEX_BYTES);
    } else if (word == "p" || word == "pp") {
      int64_t corners;
      whole = ALModelText::nextInt(rest, corners) && ALModelText::blank(rest) && corners >= 3;
      if (whole && corners > MAX_POLYGON_CORNERS) return file.refuse("a polygon of more than %u corners", MAX_POLYGON_CORNERS);
      for (int64_t i = 0; whole && i < corners; i++) whole = nextNumbersLine(text, word == "p" ? 3 : 6);
      whole = whole && file.charge(static_cast<uint64_t>(corners), VERTEX_BYTES);
    } else {
      whole = false;
    }
    if (!whole) return file.refuseAtLine(text.lineNumber());
  }
  return true;
}

}  // namespace KQ7
