// The check of Wavefront OBJ models and their material libraries (see ALModelChecks.h). Assimp's
// readers pick a statement by the first letter of its line and read face corners digit by digit,
// so the check accepts only the statements and spellings those readers take as it does: an
// unknown statement beginning with one of their letters, a continued line, a sign or leading zero
// in an index, corners of mixed forms, vertices with and without colours, material settings before
// the first material are refused.
#include <cstdint>
#include <string>
#include <string_view>

#include "ALModelChecks.h"
#include "ALModelFile.h"
#include "ALModelText.h"

namespace KQ7 {

namespace {

// Assimp's reader holds a line whole; a face of the most corners allowed fits many times over.
constexpr size_t MAX_LINE = 65536;

// Kinds of the lists a corner indexes.
enum List { POSITIONS, COORDINATES, NORMALS, LISTS };

struct ObjState {
  uint64_t counts[LISTS] = {0, 0, 0};
  // The largest positive index of each list, checked against its length at the end.
  uint64_t largest[LISTS] = {0, 0, 0};
  // Vertices with colours (six numbers) and without; Assimp reads colours for all or none.
  uint64_t coloured = 0, plain = 0;
};

struct MtlState {
  bool material = false;
};

// One statement: its first word and the rest of its line.
using Statement = bool (*)(ALModelFile& file, std::string_view word, std::string_view rest, void* state);

// The lines of either file: no NUL, no continuation, bounded length. `letters` are those on which
// the reader acts; it skips lines beginning with a blank or another byte, and OBJ's free-form
// geometry from "cstype" to "end".
bool readLines(ALModelFile& file, std::string_view letters, bool freeForm, Statement statement, void* state) {
  if (ALModelText::hasNul(file.text())) return file.refuse("it holds a NUL byte");
  ALModelText text(file.text());
  std::string_view line;
  bool skipping = false;
  while (text.nextLine(line)) {
    if (line.size() > MAX_LINE) {
      // A face too long for a line is told as the face it is.
      std::string_view rest = line, word;
      size_t words = 0;
      while (words <= MAX_POLYGON_CORNERS + 1 && ALModelText::nextWord(rest, word)) words++;
      if (words > MAX_POLYGON_CORNERS + 1 && (line[0] == 'f' || line[0] == 'l' || line[0] == 'p'))
        return file.refuse("line %llu: a face of more than %u corners", static_cast<unsigned long long>(text.lineNumber()), MAX_POLYGON_CORNERS);
      return file.refuse("line %llu is longer than %zu bytes", static_cast<unsigned long long>(text.lineNumber()), MAX_LINE);
    }
    if (line.find('\f') != std::string_view::npos || (!line.empty() && line.back() == '\\'))
      return file.refuseAtLine(text.lineNumber());
    if (line.empty() || line[0] == '#' || letters.find(line[0]) == std::string_view::npos) continue;
    std::string_view rest = line, word;
    ALModelText::nextWord(rest, word);
    if (freeForm && skipping) {
      skipping = word != "end";
      continue;
    }
    if (freeForm && line[0] == 'c') {
      skipping = word == "cstype";
      continue;
    }
    if (!statement(file, word, rest, state)) return file.refuseAtLine(text.lineNumber());
  }
  return true;
}

// The reader's number test wants a digit or a sign first; `most` numbers at most follow.
unsigned int countNumbers(std::string_view rest, unsigned int most) {
  std::string_view number;
  unsigned int count = 0;
  double value;
  while (ALModelText::nextWord(rest, number)) {
    if (!(number[0] == '-' || number[0] == '+' || (number[0] >= '0' && number[0] <= '9')) ||
        !ALModelText::toFloat(number, value) ||
        ++count > most)
      return 0;
  }
  return count;
}

// One index of a corner as Assimp's reader takes it: digits without sign or leading zero, or a
// minus and digits for a place counted back from the list's end; never 0.
bool readIndex(std::string_view digits, List list, ObjState& state) {
  const bool back = !digits.empty() && digits[0] == '-';
  if (back) digits.remove_prefix(1);
  if (digits.empty() || digits[0] == '0' || digits.size() > 10) return false;
  uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (value > 0x7FFFFFFF) return false;
  if (back) return value <= state.counts[list];
  if (value > state.largest[list]) state.largest[list] = value;
  return true;
}

// The corner forms "v", "v/t", "v/t/n" and "v//n", as the bits of the lists they name (1, 3, 7
// and 5); -1 for any other.
int readCorner(std::string_view corner, ObjState& state) {
  int form = 0;
  for (int list = POSITIONS; list < LISTS; list++) {
    const size_t slash = corner.find('/');
    const std::string_view index = corner.substr(0, slash);
    if (!index.empty()) {
      if (!readIndex(index, static_cast<List>(list), state)) return -1;
      form |= 1 << list;
    } else if (list != COORDINATES) {
      return -1;
    }
    if (slash == std::string_view::npos) break;
    corner.remove_prefix(slash + 1);
    if (list == NORMALS) return -1;
  }
  return form == 1 || form == 3 || form == 7 || form == 5 ? form : -1;
}

bool readFace(ALModelFile& file, std::string_view rest, ObjState& state, size_t fewest, bool plainOnly) {
  std::string_view corner;
  size_t corners = 0;
  int form = 0;
  while (ALModelText::nextWord(rest, corner)) {
    const int cornerForm = readCorner(corner, state);
    if (cornerForm < 0 || (form != 0 && cornerForm != form)) return false;
    form = cornerForm;
    if (++corners > MAX_POLYGON_CORNERS) return file.refuse("a face of more than %u corners", MAX_POLYGON_CORNERS);
  }
  // A statement without corners the reader passes over.
  if (corners == 0) return true;
  if (corners < fewest || (plainOnly && form != 1)) return false;
  // Without texture coordinates so far the reader takes "v/t" for "v/n"; "v//n" wants normals.
  if (((form & 2) && state.counts[COORDINATES] == 0) || ((form & 4) && state.counts[NORMALS] == 0)) return false;
  return file.charge(corners, VERTEX_BYTES) && file.charge(1, 128);
}

bool objStatement(ALModelFile& file, std::string_view word, std::string_view rest, void* context) {
  ObjState& state = *static_cast<ObjState*>(context);
  if (word == "v") {
    const unsigned int count = countNumbers(rest, 6);
    if (count < 3 || count == 5) return false;
    if (count == 4) {
      double w = 0;
      for (int i = 0; i < 4; i++) ALModelText::nextFloat(rest, w);
      if (w == 0) return false;
    }
    (count == 6 ? state.coloured : state.plain)++;
    if (state.coloured && state.plain) return file.refuse("vertices with and without colours");
    state.counts[POSITIONS]++;
    return file.charge(1, 64);
  }
  if (word == "vt" || word == "vn") {
    const unsigned int count = countNumbers(rest, 3);
    if (count < (word == "vn" ? 3u : 2u)) return false;
    state.counts[word == "vt" ? COORDINATES : NORMALS]++;
    return file.charge(1, 64);
  }
  if (word == "f") return readFace(file, rest, state, 3, false);
  if (word == "l") return readFace(file, rest, state, 2, true);
  if (word == "p") return readFace(file, rest, state, 1, true);
  if (word == "g" || word == "s") return file.charge(1, NODE_BYTES);
  if (word == "o" || word == "usemtl") return !ALModelText::blank(rest) && file.charge(1, NODE_BYTES);
  if (word != "mtllib") return false;
  // The whole rest of the line is one name, as the reader takes it.
  const size_t start = rest.find_first_not_of(" \t");
  if (start == std::string_view::npos) return false;
  const std::string name(rest.substr(start));
  // A library that is not there the reader does without.
  const std::string* library = file.reference(name, true);
  if (!library) return file.reason().empty();
  ALModelFile materials(name, *library, file.limits(), file.charged(), nullptr);
  return ALModelChecks::mtl(materials) || file.refuse("%s: %s", name.c_str(), materials.reason().c_str());
}

// Options of a texture statement and the words each takes, as the material reader skips them.
struct TextureOption {
  const char* name;
  unsigned int words;
  bool numbers;
};
const TextureOption TEXTURE_OPTIONS[] = {
    {"-clamp", 1, false}, {"-type", 1, false}, {"-bm", 1, true},    {"-blendu", 1, false}, {"-blendv", 1, false},
    {"-boost", 1, true},  {"-texres", 1, true}, {"-imfchan", 1, false}, {"-mm", 2, true},   {"-o", 3, true},
    {"-s", 3, true},      {"-t", 3, true},
};

const char* const TEXTURES[] = {"map_Kd", "map_Ka", "map_Ks", "map_d", "map_Ke", "map_Ns", "map_bump", "map_Bump",
                                "bump", "disp", "refl", "norm", "map_Pr", "map_Pm", "map_Ps", "map_Ks"};
const char* const COLOURS[] = {"Ka", "Kd", "Ks", "Ke", "Tf"};
// Statements the reader passes over.
const char* const IGNORED[] = {"Km"};
const char* const NUMBERS[] = {"Ns", "Ni", "d", "Tr", "Pr", "Pm", "Ps", "Pc", "Pcr", "aniso", "anisor"};

bool readTexture(std::string_view rest) {
  std::string_view probe = rest, word;
  while (ALModelText::nextWord(probe, word) && word[0] == '-') {
    const TextureOption* option = nullptr;
    for (const TextureOption& row : TEXTURE_OPTIONS)
      if (word == row.name) option = &row;
    if (!option) return false;
    for (unsigned int i = 0; i < option->words; i++) {
      double value;
      if (!ALModelText::nextWord(probe, word) || (option->numbers && !ALModelText::toFloat(word, value))) return false;
    }
    rest = probe;
  }
  // The file name is the rest of the line.
  return !ALModelText::blank(rest);
}

bool mtlStatement(ALModelFile& file, std::string_view word, std::string_view rest, void* context) {
  MtlState& state = *static_cast<MtlState*>(context);
  if (word == "newmtl") {
    state.material = true;
    return file.charge(1, 4 * NODE_BYTES);
  }
  if (!state.material) return file.refuse("a material setting before the first material");
  if (ALModelText::among(word, IGNORED)) return true;
  if (ALModelText::among(word, COLOURS)) {
    const unsigned int count = countNumbers(rest, 3);
    return count == 1 || count == 3;
  }
  if (ALModelText::among(word, NUMBERS)) return countNumbers(rest, 1) == 1;
  if (word == "illum") {
    int64_t model;
    return ALModelText::nextInt(rest, model) && ALModelText::blank(rest);
  }
  return ALModelText::among(word, TEXTURES) && readTexture(rest);
}

}  // namespace

bool ALModelChecks::obj(ALModelFile& file) {
  ObjState state;
  if (!readLines(file, "vplf#umgsoc", true, objStatement, &state)) return false;
  for (int list = POSITIONS; list < LISTS; list++)
    if (state.largest[list] > state.counts[list]) return file.refuse("a face names a vertex it does not have");
  return true;
}

bool ALModelChecks::mtl(ALModelFile& file) {
  MtlState state;
  return readLines(file, "kKTdNnmbriaP", false, mtlStatement, &state);
}

}  // namespace KQ7
