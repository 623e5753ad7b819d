// The rows of "ZerireZaredadEngine" against the package's full order of 98 names: every row at its
// place, natives whose arity is their signature's argument count, types and constants with their
// kinds and values.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bitmap_natives.h"

namespace {

// Checks the engine table against a list of names kept here, from both sides. The row test walks
// the table once while a cursor moves forward through packageOrder, so it settles relative order
// and whether a row's kind, type and value fit its name, but a name absent from the table passes
// it unnoticed. The last test finds absent names and fixes both sizes at 98. argumentCount works
// out the expected arity from the signature text and has a test of its own.
const std::vector<std::string> packageOrder = {
    "_BTBLURbitmap", "_BTBLURbitmap8", "_BTBLURbitmapBuffer", "_BTFILTERbitmap", "_BTFILTERbitmap8",
    "_BTFILTERbitmapBuffer", "_BTBRIGHTNESSbitmap", "_BTBRIGHTNESSbitmap8", "_BTBRIGHTNESSbitmapBuffer",
    "_BTGRAYSCALEbitmap", "_BTGRAYSCALEbitmapBuffer", "_BTLAPLACEbitmap", "_BTLAPLACEbitmap8",
    "_BTLAPLACEbitmapBuffer", "_BTFLIPbitmap", "_BTFLIPbitmap8", "_BTFLIPbuffer", "_BTINVERTbitmap",
    "_BTINVERTbitmap8", "_BTINVERTbuffer", "_BTNORMALbitmap", "_BTNORMALbitmapBuffer", "_BTDRAWcircle",
    "_BTDRAWcircle8", "_BTDRAWcircleBuffer", "_BTDRAWrect", "_BTDRAWrect8", "_BTDRAWrectBuffer", "_BTDRAWline",
    "_BTDRAWline8", "_BTDRAWlineBuffer", "_BTDRAWpath", "_BTDRAWpath8", "_BTDRAWpathBuffer", "_BTDRAWfloodFill",
    "_BTDRAWfloodFill8", "_BTDRAWfloodFillBuffer", "_BTCompBitmap", "_BTCompBitmapBuffer", "_BTUnCompBitmap",
    "_BTMOTIONdetect", "_BTMOTIONdetectBuffer", "_BTSCALEbitmap", "_BTSCALEalphaBitmap", "_BTSCALEbitmap8",
    "_BTSCALEbitmapBuffer", "_BTSAVEbitmap", "_BTSAVEbitmap8", "_BTSAVEalphaBitmap", "_BTLOADbitmap",
    "_BTBLENDbitmaps", "_BTBLENDbitmaps8", "_BTBLENDalphaBitmaps", "_BTBLENDbitmapsBuffer",
    "_BTBLENDalphaBitmapsBuffer", "_BTCPbitmapRect", "_BTCPbitmapRect8", "_BTCPalphaBitmapRect",
    "_BTCPbitmapBufferRect", "_BTGETbitmapBuffer", "_BTGETbitmapBuffer8", "_BTGETbitmapBufferExt",
    "_BTGETbitmapBuffer8Ext", "ObjBTMat", "_CRBTmat", "_DSBTmat", "_BTGETmatBuffer", "_BTGETmatBufferEx",
    "ObjBTFont", "_CRBTfont", "_CRBTfontFromFile", "_DSBTfont", "BT_FONT_BOLD", "BT_FONT_ITALIC",
    "BT_FONT_ANTIALIAS", "BT_FONT_FILLED", "BT_FONT_HOLLOW", "BT_FONT_SANS", "BT_FONT_SERIF", "BT_FONT_SCRIPT",
    "BT_TEXT_HORIZ_MASK", "BT_TEXT_HORIZ_LEFT", "BT_TEXT_HORIZ_RIGHT", "BT_TEXT_HORIZ_CENTERED",
    "BT_TEXT_HORIZ_JUSTIFIED", "BT_TEXT_VERT_MASK", "BT_TEXT_VERT_TOP", "BT_TEXT_VERT_CENTER",
    "BT_TEXT_VERT_BOTTOM", "BT_TEXT_WORD_WRAP", "_BTDRAWtextBitmap", "_BTDRAWtextBitmap8", "_BTDRAWtextAreaBitmap",
    "_BTDRAWtextAreaBitmap8", "_BTDRAWtextAlphaBitmap", "_BTDRAWtextAreaAlphaBitmap", "_BTGETtextSize",
    "_BTGETtextAreaHeight",
};

// A name found here sends its row down the constant branch of the row test; a constant left out
// would be judged as a native. Values repeat (BT_FONT_FILLED and BT_FONT_SANS are both 0), so the
// lookup goes by name.
const std::map<std::string, int> constants = {
    {"BT_FONT_BOLD", 1},        {"BT_FONT_ITALIC", 16},        {"BT_FONT_ANTIALIAS", 256},
    {"BT_FONT_FILLED", 0},      {"BT_FONT_HOLLOW", 4096},      {"BT_FONT_SANS", 0},
    {"BT_FONT_SERIF", 1},       {"BT_FONT_SCRIPT", 2},         {"BT_TEXT_HORIZ_MASK", 3},
    {"BT_TEXT_HORIZ_LEFT", 0},  {"BT_TEXT_HORIZ_RIGHT", 1},    {"BT_TEXT_HORIZ_CENTERED", 2},
    {"BT_TEXT_HORIZ_JUSTIFIED", 3}, {"BT_TEXT_VERT_MASK", 12}, {"BT_TEXT_VERT_TOP", 0},
    {"BT_TEXT_VERT_CENTER", 4}, {"BT_TEXT_VERT_BOTTOM", 8},    {"BT_TEXT_WORD_WRAP", 16},
};

// The arguments of a signature "fun [A B ...] R": each word or bracketed group at the first level
// counts once, with its "tab" and "list" prefixes ("tab tab F" is one argument).
int argumentCount(const std::string& signature) {
  // The result -1 stands for text that is no signature, which keeps 0 free for an empty list.
  size_t at = signature.find('[');
  if (signature.rfind("fun ", 0) != 0 || at == std::string::npos) return -1;
  int depth = 0, count = 0;
  bool prefixed = false;
  for (size_t i = at; i < signature.size(); i++) {
    char c = signature[i];
    if (c == '[') {
      // A group opened at depth 1 is one argument and deeper brackets belong to it. After a prefix
      // it adds nothing: "list [I I]" was already counted at "list".
      if (depth == 1 && !prefixed) count++;
      prefixed = false;
      depth++;
    } else if (c == ']') {
      // Closing the outermost bracket ends the count, so the result type behind it is not read.
      if (--depth == 0) return count;
    } else if (depth == 1 && c != ' ') {
      // With no delimiter left, end is npos: the word takes the rest, the loop ends and the result
      // is -1.
      size_t end = signature.find_first_of(" []", i);
      std::string word = signature.substr(i, end - i);
      // In "tab tab F" the first "tab" counts and sets the flag, the second adds nothing and keeps
      // it, and F adds nothing and clears it.
      if (!prefixed) count++;
      prefixed = word == "tab" || word == "list";
      // One short of the delimiter, because the loop's own step follows and a bracket there must
      // still be seen.
      i = end - 1;
    }
  }
  return -1;
}

TEST(EngineTable, SignaturesCountTheirArguments) {
  EXPECT_EQ(argumentCount("fun [ObjBitmap ObjBTFont [I I I I] [I I] I I S] ObjBitmap"), 7);
  EXPECT_EQ(argumentCount("fun [ObjBitmap tab tab F I] ObjBitmap"), 3);
  EXPECT_EQ(argumentCount("fun [ObjBitmap list [I I] I] ObjBitmap"), 3);
  EXPECT_EQ(argumentCount("fun [] I"), 0);
}

TEST(EngineTable, RowsStandAtTheirPlacesWithTheirKinds) {
  size_t place = 0;
  for (size_t i = 0; i < zerireZaredadEngineRowCount; i++) {
    const NativeDefinition& row = zerireZaredadEngine[i];
    SCOPED_TRACE(row.name);
    // The search starts behind the last match, not at 0, so a swapped or repeated row runs to the
    // end of the list and fails.
    size_t found = place;
    while (found < packageOrder.size() && packageOrder[found] != row.name) found++;
    ASSERT_LT(found, packageOrder.size()) << "out of order or unknown";
    place = found + 1;
    if (std::strncmp(row.name, "Obj", 3) == 0) {
      EXPECT_EQ(row.kind, NATIVE_TYPE);
      EXPECT_EQ(row.type, nullptr);
    } else if (auto constant = constants.find(row.name); constant != constants.end()) {
      EXPECT_EQ(row.kind, NATIVE_CONSTANT);
      EXPECT_STREQ(row.type, "I");
      // The table holds the number in the form ITOO gives it, not as the plain integer.
      EXPECT_EQ(static_cast<int32_t>(row.value), ITOO(constant->second));
    } else {
      ASSERT_NE(row.type, nullptr);
      // For a native, kind is the argument count itself; a malformed signature would give -1 here.
      EXPECT_EQ(row.kind, argumentCount(row.type)) << row.type;
      EXPECT_NE(row.value, 0);
    }
  }
}

TEST(EngineTable, HoldsAllNinetyEightRows) {
  std::string missing;
  for (const std::string& name : packageOrder) {
    bool present = false;
    // The loop must stop at the first match, since the next row would overwrite present.
    for (size_t i = 0; i < zerireZaredadEngineRowCount && !present; i++) present = name == zerireZaredadEngine[i].name;
    if (!present) missing += " " + name;
  }
  ASSERT_EQ(packageOrder.size(), 98u);
  EXPECT_EQ(missing, "") << "rows not in the table";
  EXPECT_EQ(zerireZaredadEngineRowCount, 98u);
}

}  // namespace
