// The family registry and the font records: faces, thickness and margins of built-in fonts by name
// and flags, line spacing, the variant files of file fonts and their calibration.
#include "text_fonts.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Builds fonts through the two makers and compares the record's fields with values worked out by
// hand or measured again through the same text-size calls. The built-in tests need nothing but
// OpenCV, whereas the FontFiles tests copy installed DejaVu fonts into a temporary folder. The
// registry is global to the process, so names that one test adds stay for the next unless it is
// reset.
FontRequest request(int32_t flags, int32_t size = 16) {
  FontRequest r;
  r.flags = flags;
  r.size = size;
  return r;
}

TEST(TextFonts, TheReferenceTextsHoldTheirBytes) {
  EXPECT_EQ(std::string(capsReference).size(), 36u);
  // 62 letters and digits, 6 punctuation marks and 20 further bytes make 88, so the marks start at
  // index 62 and the 0xA7 byte sits at 68.
  ASSERT_EQ(fullReference.size(), 88u);
  EXPECT_EQ(fullReference.substr(62, 6), ",;:!./");
  EXPECT_EQ(static_cast<unsigned char>(fullReference[68]), 0xA7);
  EXPECT_EQ(static_cast<unsigned char>(fullReference[87 - 1]), 0xB5);
  EXPECT_EQ(fullReference.back(), '%');
}

TEST(TextFonts, TheRegistryIsFilledBeforeItsFirstLookupAndGrowsByGet) {
  btfonts::font_to_cv.clear();
  // The flag has to be reset along with the map: the lookups test only the flag, so a cleared map
  // alone would stay empty.
  btfonts::initialized = false;
  // The very first font of a run named serif is serif.
  EXPECT_EQ(makeBuiltinFont("serif", request(BT_FONT_ANTIALIAS))->face, cv::FONT_HERSHEY_COMPLEX);
  EXPECT_EQ(btfonts::font_to_cv.size(), 11u);
  EXPECT_TRUE(btfonts::has("times new roman"));
  EXPECT_FALSE(btfonts::has("unheard of"));
  // The name is lower-cased before it is added, which is why the lower-case spelling is found
  // afterwards.
  EXPECT_EQ(makeBuiltinFont("Unheard Of", request(0))->face, cv::FONT_HERSHEY_SIMPLEX);
  EXPECT_TRUE(btfonts::has("unheard of"));
  EXPECT_EQ(btfonts::get("unheard of").family, BT_FONT_SANS);
  EXPECT_TRUE(btfonts::get("arial black").bold && btfonts::get("arial black").black);
}

TEST(TextFonts, BuiltinFacesFollowTheFamilyAndTheFlags) {
  struct Case {
    const char* name;
    int32_t flags;
    int32_t face;
  } cases[] = {
      {"TIMES", 0, 3},          {"Times New Roman", 0, 3}, {"georgia", BT_FONT_BOLD, 4},
      {"arial black", 0, 0},    {"arial black", BT_FONT_BOLD, 2},
      {"serif", BT_FONT_ITALIC, 19}, {"script", 0, 6},     {"script", BT_FONT_ITALIC, 22},
      {"script", BT_FONT_BOLD, 7},   {"", BT_FONT_BOLD | BT_FONT_ITALIC, 18},
  };
  // Italic adds 16 to the face: serif 3 becomes 19 and script 6 becomes 22. "arial black" without
  // flags stays at face 0, because the registry's bold changes the thickness and not the face.
  for (const Case& c : cases) EXPECT_EQ(makeBuiltinFont(c.name, request(c.flags))->face, c.face) << c.name;
}

TEST(TextFonts, BuiltinThicknessAndMarginsGrowWithTheScale) {
  for (int32_t size : {8, 16, 40, 90}) {
    SCOPED_TRACE(size);
    auto arial = makeBuiltinFont("arial", request(0, size));
    int capsHeight = cv::getTextSize(capsReference, 0, 1.0, 1, nullptr).height;
    EXPECT_FLOAT_EQ(arial->scale, float(size) / float(capsHeight));
    EXPECT_EQ(arial->fontHeight, size);
    // Cut toward zero like the maker's own term, so the expected values agree at small sizes too,
    // where the term can be negative before the cast.
    const int scaleTerm = int(1.55f * arial->scale - 1.0f);
    EXPECT_EQ(arial->thickness, std::max(1, 1 + scaleTerm));
    EXPECT_EQ(arial->margin, 2);
    auto black = makeBuiltinFont("arial black", request(0, size));
    EXPECT_EQ(black->thickness, std::max(1, 3 + scaleTerm));
    // Hollow leaves the scale term out, so the thickness is the same at every size: 1 + 2 for a
    // black entry and 1 for a plain one.
    EXPECT_EQ(makeBuiltinFont("arial black", request(BT_FONT_HOLLOW, size))->thickness, 3);
    EXPECT_EQ(makeBuiltinFont("arial", request(BT_FONT_HOLLOW, size))->thickness, 1);
    auto italicSerif = makeBuiltinFont("serif", request(BT_FONT_ITALIC, size));
    EXPECT_EQ(italicSerif->margin, int(2.0f * italicSerif->scale) + 2);
    EXPECT_EQ(makeBuiltinFont("serif", request(0, size))->margin, 2);
    auto script = makeBuiltinFont("script", request(0, size));
    EXPECT_EQ(script->margin, int(4.0f * script->scale) + 2);
    // A script margin depends on the scale alone, while a serif one widens only for italic.
    EXPECT_EQ(makeBuiltinFont("script", request(BT_FONT_ITALIC, size))->margin, script->margin);
    EXPECT_EQ(arial->refSize, cv::getTextSize(fullReference, arial->face, arial->scale, arial->thickness, nullptr));
  }
}

TEST(TextFonts, LineTypeAndSpacingComeFromTheRequest) {
  FontRequest r = request(0);
  EXPECT_EQ(makeBuiltinFont("arial", r)->lineType, 8);
  EXPECT_EQ(makeBuiltinFont("arial", request(BT_FONT_ANTIALIAS))->lineType, 16);
  EXPECT_FLOAT_EQ(makeBuiltinFont("arial", r)->lineSpacing, 1.0f);
  r.hasSpacing = true;
  r.spacing = 0.6f;
  EXPECT_FLOAT_EQ(makeBuiltinFont("arial", r)->lineSpacing, 1.0f);
  // A spacing of 0 that was asked for differs from none at all: it gives 0 + 0.4 instead of the
  // default 1.0.
  r.spacing = 0.0f;
  auto tight = makeBuiltinFont("arial", r);
  EXPECT_FLOAT_EQ(tight->lineSpacing, 0.4f);
  EXPECT_EQ(tight->lineHeight(), tight->thickness + int(float(tight->refSize.height) * 0.4f));
}

// Gives each test two folders: "all" holds the regular, "b" and "i" files but no "bi", and "bold"
// lacks the "i" file as well, so each fallback can be reached. The process id in the folder name
// keeps test runs going on at the same time apart.
class FontFiles : public testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("zelm_fonts_" + std::to_string(getpid()));
    fs::create_directories(folder / "all");
    fs::create_directories(folder / "bold");
    const fs::path dejavu = "/usr/share/fonts/truetype/dejavu";
    // copy_file fails when its target exists, so every SetUp relies on the previous TearDown
    // having removed the folder.
    fs::copy_file(dejavu / "DejaVuSans.ttf", folder / "all/face.ttf");
    fs::copy_file(dejavu / "DejaVuSans-Bold.ttf", folder / "all/faceb.ttf");
    fs::copy_file(dejavu / "DejaVuSans-Oblique.ttf", folder / "all/facei.ttf");
    fs::copy_file(dejavu / "DejaVuSans.ttf", folder / "bold/face.ttf");
    fs::copy_file(dejavu / "DejaVuSans-Bold.ttf", folder / "bold/faceb.ttf");
  }
  void TearDown() override { fs::remove_all(folder); }
  std::string at(const char* name) const { return (folder / name).generic_string(); }
  fs::path folder;
};

TEST_F(FontFiles, VariantFilesAreLookedForNextToTheFile) {
  const std::string all = at("all/face.ttf"), bold = at("bold/face.ttf");
  EXPECT_EQ(fontVariantPath(all, 0), all);
  EXPECT_EQ(fontVariantPath(all, BT_FONT_ITALIC), at("all/facei.ttf"));
  EXPECT_EQ(fontVariantPath(all, BT_FONT_BOLD), at("all/faceb.ttf"));
  EXPECT_EQ(fontVariantPath(all, BT_FONT_BOLD | BT_FONT_ITALIC), at("all/faceb.ttf"));
  EXPECT_EQ(fontVariantPath(bold, BT_FONT_BOLD | BT_FONT_ITALIC), at("bold/faceb.ttf"));
  // With no "i" file here, the path comes back exactly as it was given.
  EXPECT_EQ(fontVariantPath(bold, BT_FONT_ITALIC), bold);
  // Without a directory part the variants are looked for in the same relative place, never at "/".
  fs::path here = fs::current_path();
  // The working directory belongs to the whole process, so it is put back before the folder is
  // removed and other tests run. The EXPECT checks in between do not end the test on failure, so
  // the restoring line is still reached.
  fs::current_path(folder / "all");
  EXPECT_EQ(fontVariantPath("face.ttf", BT_FONT_ITALIC), "facei.ttf");
  EXPECT_EQ(fontVariantPath("face.ttf", BT_FONT_BOLD | BT_FONT_ITALIC), "faceb.ttf");
  fs::current_path(here);
}

TEST_F(FontFiles, FileFontsAreCalibratedOnTheirCapitals) {
  FontRequest r = request(BT_FONT_ANTIALIAS, 20);
  auto font = makeFileFont(at("all/face.ttf"), r);
  ASSERT_TRUE(font);
  EXPECT_TRUE(font->isFreeType);
  // Nothing in makeFileFont sets the face, so it keeps its default of 0; the renderer stands in
  // for it.
  EXPECT_EQ(font->face, 0);
  EXPECT_EQ(font->thickness, -1);
  EXPECT_EQ(font->lineType, 16);
  EXPECT_EQ(font->margin, 2);
  // Repeats the maker's calibration from the font's own renderer, so the check does not depend on
  // the exact metrics of the installed font.
  int h16 = font->renderer->getTextSize(capsReference, 16, 1, nullptr).height;
  EXPECT_FLOAT_EQ(font->scale, float(h16) / 11.0f);
  EXPECT_EQ(font->fontHeight, int(20.0f * font->scale));
  EXPECT_EQ(font->refSize, font->renderer->getTextSize(capsReference, font->fontHeight, -1, nullptr));
  auto hollow = makeFileFont(at("all/face.ttf"), request(BT_FONT_HOLLOW, 20));
  EXPECT_EQ(hollow->thickness, int(1.55f * hollow->scale - 1.0f) + 1);
  // The hollow request carries no antialias flag, hence 8 instead of 16.
  EXPECT_EQ(hollow->lineType, 8);
  // The bold face is wider than the regular one at the same height.
  auto bold = makeFileFont(at("all/faceb.ttf"), r);
  EXPECT_GT(bold->refSize.width, font->refSize.width);
  EXPECT_FALSE(makeFileFont(at("all/none.ttf"), r));
  // This file exists but is no font, so it reaches the load failure by another way than the
  // missing file above. The temporary stream closes at the end of the statement, which puts the
  // bytes in the file before it is loaded.
  std::ofstream(at("all/bad.ttf")) << "\x89PNG\r\n\x1a\n not a font";
  EXPECT_FALSE(makeFileFont(at("all/bad.ttf"), r));
}

}  // namespace
