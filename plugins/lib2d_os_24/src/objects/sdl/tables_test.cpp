// The packages of the 2D plugin as scripts see them: every row registered under its name, with
// arities that match the type texts, the constants' values, and the colour natives.
#include <set>

#include "alpha_bitmap.h"
#include "image_files.h"
#include "lib2d_fixture.h"
#include "packages.h"
#include "type_text_testing.h"
#include "win.h"

namespace {

// Checks the plugin's native tables in two ways: as plain arrays, and through scripts run by the
// Lib2DTest fixture. The list of packages pairs each table and its own count with a count written
// by hand, so a lost or added row shows up. The row walk covers the whole list, while the script
// tests take the two tables with constants from it by index and then try the colour natives.
struct Package {
  const char* name;
  const NativeDefinition* rows;
  int count;
  int expected;
};

// The order matters: ScriptsReadEveryConstantAsItsRowHoldsIt takes const.pkg as entry 1 and
// osversion.pkg as entry 3.
const Package packages[] = {{"types.pkg", base_types, base_types_count, 28},
                            {"const.pkg", base_const, base_const_count, 145},
                            {"window.pkg", base_window, base_window_count, 73},
                            {"osversion.pkg", base_osversion, base_osversion_count, 11},
                            {"VDOCODEC.pkg", base_vdocodec, base_vdocodec_count, 3},
                            {"AlphaBitmap.pkg-1.1", base_abmp, base_abmp_count, 14},
                            {"JPEG.pkg", base_jpeg, base_jpeg_count, 3}};

TEST(PackageTablesTest, EveryRowIsWellFormedAndNamedOnce) {
  for (const Package& p : packages) {
    EXPECT_EQ(p.count, p.expected) << p.name;
    // A new set for each package, so a name may stand in two packages but not twice in one.
    std::set<std::string> names;
    for (int i = 0; i < p.count; i++) {
      const NativeDefinition& row = p.rows[i];
      EXPECT_TRUE(names.insert(row.name).second) << p.name << " repeats " << row.name;
      // The kind field does two jobs: it marks types and constants, and for a function it is the
      // number of arguments.
      if (row.kind == NATIVE_TYPE) {
        EXPECT_EQ(row.type, nullptr) << row.name;
      } else if (row.kind == NATIVE_CONSTANT) {
        EXPECT_STREQ(row.type, "I") << row.name;
        EXPECT_EQ(row.value & 1, 0) << row.name << " is not stored tagged";
      } else {
        // The brackets are counted at the top level only: "fun [I I I] I" must stand beside 3. A
        // malformed text counts as -1.
        EXPECT_EQ(TypeText(row.type).arguments(), row.kind) << p.name << " " << row.name << ": " << row.type;
        EXPECT_NE(row.value, 0) << row.name;
      }
    }
  }
}

TEST(PackageTablesTest, TheImagePackagesBeginWithTheirFirstRows) {
  EXPECT_EQ(base_abmp[0].kind, NATIVE_TYPE);
  EXPECT_STREQ(base_abmp[0].name, "AlphaBitmap");
  EXPECT_STREQ(base_abmp[1].name, "_LDalphaBitmap");
  EXPECT_STREQ(base_abmp[13].name, "_SETalphaBitmapTransparency");
  EXPECT_STREQ(base_jpeg[2].name, "_LDtga");
  EXPECT_STREQ(base_vdocodec[1].name, "_JCompInit");
}

TEST(PackageTablesTest, TheTypesComeFirstThenTheColourNatives) {
  // Rows 0 to 23 are types, so the four natives fill rows 24 to 27 and get_rgba is the last.
  for (int i = 0; i < 24; i++) EXPECT_EQ(base_types[i].kind, NATIVE_TYPE) << i;
  EXPECT_STREQ(base_types[1].name, "ObjWin");
  EXPECT_STREQ(base_types[23].name, "ObjPtr");
  EXPECT_STREQ(base_types[27].name, "get_rgba");
}

TEST(PackageTablesTest, WindowRowsStandAtTheirPlaces) {
  // Rows are pinned by index: one inserted in the middle of the table shifts those after it and
  // fails here.
  const struct {
    int row;
    const char* name;
  } places[] = {{0, "_CRwindow"},          {1, "_DSwindow"},          {5, "_TXTout"},
                {23, "_PAINTline"},        {30, "_ShowSoftKeyboard"}, {56, "_CRscrollWindow"},
                {68, "_SETwindowTransparency"}, {70, "_SETwindowIcon"}, {72, "_CBwinOrientationChanged"}};
  for (const auto& p : places) EXPECT_STREQ(base_window[p.row].name, p.name);
}

class RegisteredPackagesTest : public Lib2DTest {};

// Each constant reads in a script as its row says.
TEST_F(RegisteredPackagesTest, ScriptsReadEveryConstantAsItsRowHoldsIt) {
  for (const Package& p : {packages[1], packages[3]}) {
    for (int i = 0; i < p.count; i++) {
      // osversion.pkg also has rows that are not constants; they have no fixed value to compare.
      if (p.rows[i].kind != NATIVE_CONSTANT) continue;
      ASSERT_EQ(evaluate(p.rows[i].name), 1) << p.rows[i].name;
      // Both sides are still tagged here; the table of noted values below compares plain integers
      // through resultInt().
      EXPECT_EQ(result(), static_cast<int32_t>(p.rows[i].value)) << p.rows[i].name;
    }
  }
  // These numbers are written apart from the tables, so a wrong value in a row can't confirm
  // itself. WN_NORMAL, 0x201C0, is 131072 + 448 = 131520.
  const struct {
    const char* name;
    int value;
  } noted[] = {{"WN_NORMAL", 131520},  {"WN_TOPMOST", 67108864}, {"WN_CHILD", 16},   {"WN_CHILDINSIDE", 16},
               {"WN_TRANS_ALPHA", 2},  {"RTF_FLAG_BOLD", 4},     {"MB_MBUTTON", 16}, {"TREE_INSERT_AFTER_PARENT", 16},
               {"TIP_CENTERBELOW", 512}, {"OS_UNIX", 265},       {"OS_MAC", 520},    {"OS_WINUNKNOWN", 1031}};
  for (const auto& c : noted) {
    ASSERT_EQ(evaluate(c.name), 1) << c.name;
    EXPECT_EQ(resultInt(), c.value) << c.name;
  }
}

TEST_F(RegisteredPackagesTest, TheOsVersionIsUnknown) {
  ASSERT_EQ(evaluate("_GETosVersion == OS_UNKNOWN"), 1);
  EXPECT_EQ(resultInt(), 1);
}

TEST_F(RegisteredPackagesTest, ColoursPackAndUnpack) {
  ASSERT_EQ(evaluate("let get_rgba make_rgba 10 20 30 255 -> [r g b a] in strcatn (itoa r)::\" \"::(itoa g)::\" \"::"
                     "(itoa b)::\" \"::(itoa a)::nil"),
            1);
  // Red, green and blue come back as given, but an alpha of 255 reads back as 126.
  EXPECT_EQ(resultString(), "10 20 30 126");
  ASSERT_EQ(evaluate("make_rgba 10 nil 30 255"), 1);
  EXPECT_EQ(result(), NIL);
  ASSERT_EQ(evaluate("make_rgb 1 2 3"), 1);
  // Red is the lowest byte: 1 + 2 * 256 + 3 * 65536 = 197121.
  EXPECT_EQ(resultInt(), 197121);
  ASSERT_EQ(evaluate("get_rgba nil"), 1);
  EXPECT_EQ(result(), NIL);
  ASSERT_EQ(evaluate("_FRED > 0"), 1);
  EXPECT_EQ(resultInt(), 1);
}

}  // namespace
