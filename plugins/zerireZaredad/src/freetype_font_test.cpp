// The font renderer against a plain FreeType loop written here: blended and solid glyphs pixel for
// pixel, outlines, vertical placement, measuring, the assertion texts, clipping with every cache node
// released, the two readings of a text and a face replaced after drawing.
#include "freetype_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include "text_test_pictures.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// The DejaVu fonts have to be installed in this directory: both the renderer and the reference
// loop open the files by path. `sans` is built from `fonts`, so the two definitions must keep this
// order.
const std::string fonts = "/usr/share/fonts/truetype/dejavu/";
const std::string sans = fonts + "DejaVuSans.ttf";

// Draws `text` straight with FreeType: each character's glyph rendered on load, blended with the
// colour (or painted where its 1-bit coverage is set), the pen advanced by the glyph's advance.
void referenceText(cv::Mat& image, const std::string& text, cv::Point origin, int height, cv::Scalar colour,
                   bool mono, const std::string& file = sans) {
  // The ASSERT macros need a function returning void and leave just this function when they fail.
  // The calling test then goes on to compare against an image that is not completely drawn.
  FT_Library library;
  FT_Face face;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  ASSERT_EQ(FT_New_Face(library, file.c_str(), 0, &face), 0);
  FT_Set_Pixel_Sizes(face, height, height);
  // The origin is the top left of a line one font height tall, so the baseline lies one height
  // below it: origin row 8 with height 36 puts it in row 44.
  int penX = origin.x, baseline = origin.y + height;
  const int channels = image.channels();
  // Characters are placed by their own advances, with no kerning and no ligatures. A text compared
  // with this loop must therefore be one that shaping leaves as one glyph per character at plain
  // advances. The unsigned type keeps bytes above 127 from becoming negative character codes.
  for (unsigned char c : text) {
    ASSERT_EQ(FT_Load_Glyph(face, FT_Get_Char_Index(face, c), FT_LOAD_RENDER | (mono ? FT_LOAD_TARGET_MONO : 0)), 0);
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& b = slot->bitmap;
    for (int r = 0; r < int(b.rows); r++) {
      for (int col = 0; col < int(b.width); col++) {
        // `bitmap_top` counts upwards from the baseline to the bitmap's first row while image rows
        // count downwards, hence the subtraction. With baseline 44 and a top of 26, the glyph
        // starts in row 18.
        int x = penX + slot->bitmap_left + col, y = baseline - slot->bitmap_top + r;
        if (x < 0 || y < 0 || x >= image.cols || y >= image.rows) continue;
        uint8_t* p = image.ptr<uint8_t>(y) + x * channels;
        if (mono) {
          // A 1-bit row holds eight pixels per byte, the leftmost in the highest bit: column 10 is
          // byte 1, shifted right by 5. Rows are stepped by `pitch` because they may be padded
          // beyond the glyph's width.
          if (!((b.buffer[r * b.pitch + col / 8] >> (7 - col % 8)) & 1)) continue;
          for (int k = 0; k < channels; k++) p[k] = uint8_t(colour[k]);
          continue;
        }
        int v = b.buffer[r * b.pitch + col];
        if (v == 0) continue;
        double alpha = v / 255.0;
        // The blend is cut to an integer, not rounded: coverage 128 of colour 250 over 20 gives
        // 135.45 and stores 135. The pixel's present value goes into it, so where glyphs overlap
        // the later one blends over the earlier.
        for (int k = 0; k < channels; k++) p[k] = uint8_t(int(alpha * colour[k] + p[k] * (1.0 - alpha)));
      }
    }
    // Advances are in 1/64 pixel; the shift keeps whole pixels, so 1472 moves the pen by 23.
    penX += int(slot->advance.x >> 6);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

// A failed load is reported with EXPECT, since ASSERT cannot be used in a function that returns a
// value. The test still receives the renderer, then without a face.
std::shared_ptr<bt::freetype::FreeTypeFont> loaded(const std::string& file = sans) {
  auto font = bt::freetype::createFreeTypeFont();
  EXPECT_TRUE(font->loadFontData(file, 0));
  return font;
}

// The box of the pixels that differ from `background`.
cv::Rect drawnBox(const cv::Mat& image, const cv::Scalar& background = cv::Scalar::all(0)) {
  cv::Mat differs;
  cv::Mat reference(image.size(), image.type(), background);
  cv::absdiff(image, reference, differs);
  // `findNonZero` takes one channel, so a colour difference is first merged into a grey one. Where
  // nothing differs the result is an empty box of area 0.
  if (differs.channels() > 1) cv::cvtColor(differs, differs, cv::COLOR_BGR2GRAY);
  cv::Mat points;
  cv::findNonZero(differs > 0, points);
  return points.empty() ? cv::Rect() : cv::boundingRect(points);
}

// The answer is 0 exactly when the two matrices are equal, which the comparisons with 0 rest on.
// `minMaxLoc` accepts several channels as long as no positions are asked for, so the maximum runs
// over all channels. Both matrices must have the same size and type.
int maxDifference(const cv::Mat& a, const cv::Mat& b) {
  double most = 0;
  cv::minMaxLoc(cv::abs(a - b) + cv::abs(b - a), nullptr, &most);
  return int(most);
}

const std::string line = "Zelm draws text";

TEST(FreeTypeFont, BitmapModesMatchPlainFreeTypeOnBothDepths) {
  auto font = loaded();
  struct Case {
    int type;
    int lineType;
    int tolerance;
    const char* name;
  } cases[] = {{CV_8UC3, 16, 1, "blend3"}, {CV_8UC1, 16, 1, "blend1"}, {CV_8UC3, 8, 0, "mono3"}, {CV_8UC1, 8, 0, "mono1"}};
  // On a one-channel image just the first component, 40, is used. It differs from the background
  // of 20, so glyphs show there too.
  const cv::Scalar colour(40, 180, 250);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cv::Mat drawn(60, 400, c.type, cv::Scalar::all(20)), expected = drawn.clone();
    font->putText(drawn, line, {10, 8}, 36, colour, -1, c.lineType, false);
    referenceText(expected, line, {10, 8}, 36, colour, c.lineType != 16);
    keepPicture(drawn, c.name);
    // Solid glyphs must match exactly, because their colour is stored without any arithmetic.
    EXPECT_LE(maxDifference(drawn, expected), c.tolerance);
    // Two blank images would also match; the width shows that a long stretch of text was really
    // drawn.
    EXPECT_GT(drawnBox(drawn, cv::Scalar::all(20)).width, 250);
    EXPECT_EQ(font->heldCacheNodes(), 0);
  }
}

TEST(FreeTypeFont, OverlappingGlyphBoxesBlendAsInTextOrderWhateverTheThreads) {
  // Italic f reaches into the boxes of its neighbours, so rows and columns are shared by two glyphs.
  const std::string italic = fonts + "DejaVuSerif-Italic.ttf";
  auto font = loaded(italic);
  cv::Mat expected(60, 300, CV_8UC3, cv::Scalar::all(200));
  // A pixel under two glyphs has to be blended twice: at about half coverage, colour 60 over 200
  // gives 130, then 95. An update lost between threads would leave 130 and show up against this
  // sequential drawing.
  referenceText(expected, "fofofofo", {4, 4}, 44, cv::Scalar(10, 60, 120), false, italic);
  // OpenCV's thread count holds for the whole process, so it is put back at the end for the tests
  // that follow.
  const int threads = cv::getNumThreads();
  for (int n : {1, 4}) {
    cv::setNumThreads(n);
    cv::Mat drawn(60, 300, CV_8UC3, cv::Scalar::all(200));
    font->putText(drawn, "fofofofo", {4, 4}, 44, cv::Scalar(10, 60, 120), -1, 16, false);
    keepPicture(drawn, "overlap" + std::to_string(n));
    EXPECT_LE(maxDifference(drawn, expected), 1) << n << " threads";
  }
  cv::setNumThreads(threads);
}

TEST(FreeTypeFont, TheBottomLeftFlagLiftsTheTextByOneFontHeight) {
  auto font = loaded();
  cv::Mat top(100, 400, CV_8UC1, cv::Scalar(0)), bottomLeft = top.clone();
  font->putText(top, line, {10, 50}, 30, cv::Scalar(255), -1, 16, false);
  font->putText(bottomLeft, line, {10, 50}, 30, cv::Scalar(255), -1, 16, true);
  // Both calls use origin row 50. Without the flag the baseline is row 80, with it row 50, so the
  // boxes differ by exactly the height of 30 and keep their size.
  cv::Rect a = drawnBox(top), b = drawnBox(bottomLeft);
  EXPECT_EQ(a.y - b.y, 30);
  EXPECT_EQ(a.size(), b.size());
  // Without the flag the baseline is one font height below the origin: capitals end on it.
  EXPECT_LE(a.y + a.height, 50 + 30 + 8);
}

TEST(FreeTypeFont, OutlinesAreDrawnAsPolylinesCutBySplitNumber) {
  auto font = loaded();
  cv::Mat filled(80, 400, CV_8UC1, cv::Scalar(0)), coarse = filled.clone(), fine = filled.clone();
  font->putText(filled, "Osco", {10, 10}, 50, cv::Scalar(255), -1, 16, false);
  // The split number stays with the renderer until it is set again, so it has to be set before
  // each outline drawing. Thickness 0 in the calls below selects outlines.
  font->setSplitNumber(1);
  font->putText(coarse, "Osco", {10, 10}, 50, cv::Scalar(255), 0, 8, false);
  font->setSplitNumber(16);
  font->putText(fine, "Osco", {10, 10}, 50, cv::Scalar(255), 0, 8, false);
  keepPicture(coarse, "outline1");
  keepPicture(fine, "outline16");
  // Curves cut into one segment are chords; sixteen follow the round shapes, so more pixels lie on them.
  EXPECT_LT(cv::countNonZero(coarse), cv::countNonZero(fine));
  // The filled text serves as the measure: however coarsely the curves are cut, each side of the
  // outline's box may be off by one pixel at most.
  cv::Rect glyphs = drawnBox(filled);
  for (const cv::Mat* outline : {&coarse, &fine}) {
    cv::Rect box = drawnBox(*outline);
    EXPECT_LE(std::abs(box.x - glyphs.x), 1);
    EXPECT_LE(std::abs(box.y - glyphs.y), 1);
    EXPECT_LE(std::abs(box.br().x - glyphs.br().x), 1);
    EXPECT_LE(std::abs(box.br().y - glyphs.br().y), 1);
  }
  // Outlines are hollow: the inside of the O stays dark.
  EXPECT_LT(cv::countNonZero(fine), cv::countNonZero(filled));
}

// Runs the call and returns the bare text of the failed condition. Code -215 is OpenCV's assertion
// error, and the file name shows that the renderer's own check fired, not one inside an OpenCV
// function it called. Without an exception the returned words match none of the expected
// conditions.
std::string assertionOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const cv::Exception& e) {
    EXPECT_EQ(e.code, -215);
    EXPECT_NE(e.file.find("freetype_font"), std::string::npos);
    return e.err;
  }
  return "no assertion";
}

TEST(FreeTypeFont, ChecksRaiseTheirAssertions) {
  auto font = loaded();
  auto faceless = bt::freetype::createFreeTypeFont();
  cv::Mat image(40, 100, CV_8UC3, cv::Scalar::all(0)), deep(40, 100, CV_16UC1, cv::Scalar(0));
  // The texts are compared character by character, so rewording a condition in the renderer means
  // changing it here too. One combined check covers the image: a 16-bit matrix and an empty one
  // fail with the same text.
  const std::string imageCheck =
      "(_img.empty() == false) && (_img.isMat() == true) && (_img.depth() == CV_8U) && (_img.dims() == 2)";
  const std::string lineCheck = "(_line_type == CV_AA) || (_line_type == 4) || (_line_type == 8)";
  // The last two cases differ although both lack a face: `putText` stops at its own flag, while
  // `getTextSize` gets as far as FreeType refusing to set a size.
  struct Case {
    std::function<void()> call;
    std::string assertion;
  } cases[] = {
      {[&] { font->setSplitNumber(0); }, "num > 0"},
      {[&] { font->putText(image, "a", {0, 0}, 20, cv::Scalar(), -1, 1, false); }, lineCheck},
      {[&] { font->putText(image, "a", {0, 0}, 20, cv::Scalar(), -1, 2, false); }, lineCheck},
      {[&] { font->putText(deep, "a", {0, 0}, 20, cv::Scalar(), -1, 16, false); }, imageCheck},
      {[&] { font->putText(cv::Mat(), "a", {0, 0}, 20, cv::Scalar(), -1, 16, false); }, imageCheck},
      {[&] { font->putText(image, "a", {0, 0}, -3, cv::Scalar(), -1, 16, false); }, "_fontHeight >= 0"},
      {[&] { font->getTextSize("a", -3, 1, nullptr); }, "_fontHeight >= 0"},
      {[&] { faceless->putText(image, "a", {0, 0}, 20, cv::Scalar(), -1, 16, false); }, "mIsFaceAvailable == true"},
      {[&] { faceless->getTextSize("a", 20, 1, nullptr); }, "!FT_Set_Pixel_Sizes(mFace, _fontHeight, _fontHeight)"},
  };
  for (const Case& c : cases) EXPECT_EQ(assertionOf(c.call), c.assertion);
  // `countNonZero` takes one channel, so the 40 by 100 colour image is viewed as 40 by 300 single
  // values.
  EXPECT_EQ(cv::countNonZero(image.reshape(1)), 0);
}

TEST(FreeTypeFont, EmptyTextAndHeightZeroDrawAndMeasureNothing) {
  auto font = loaded();
  cv::Mat image(40, 100, CV_8UC1, cv::Scalar(0));
  font->putText(image, "", {5, 5}, 20, cv::Scalar(255), -1, 16, false);
  // Height 0 is a valid input that yields nothing, unlike a negative height, which raises an
  // assertion. It is tried both filled and as outlines.
  font->putText(image, "abc", {5, 5}, 0, cv::Scalar(255), -1, 16, false);
  font->putText(image, "abc", {5, 5}, 0, cv::Scalar(255), 0, 8, false);
  EXPECT_EQ(cv::countNonZero(image), 0);
  EXPECT_EQ(font->getTextSize("", 20, 1, nullptr), cv::Size(0, 0));
  EXPECT_EQ(font->getTextSize("abc", 0, 1, nullptr), cv::Size(0, 0));
}

TEST(FreeTypeFont, MeasuresTheBoxThatHoldsTheDrawnPixels) {
  auto font = loaded();
  cv::Size filled = font->getTextSize(line, 32, -1, nullptr);
  // Thickness 0 measures like a filled text; a thickness of 3 widens the box by 5 and heightens it
  // by 2.
  EXPECT_EQ(font->getTextSize(line, 32, 0, nullptr), filled);
  EXPECT_EQ(font->getTextSize(line, 32, 3, nullptr), filled + cv::Size(5, 2));
  cv::Mat image(80, 400, CV_8UC1, cv::Scalar(0));
  const cv::Point origin(20, 10);
  font->putText(image, line, origin, 32, cv::Scalar(255), -1, 16, false);
  cv::Rect box = drawnBox(image);
  // The measured box starts at the pen's start; the drawn pixels lie in it, one pixel of slack kept.
  EXPECT_GE(box.x, origin.x - 2);
  // The measured box may never be smaller than the drawn one, and may exceed it by at most 4
  // columns and 2 rows.
  EXPECT_LE(box.width, filled.width);
  EXPECT_LE(box.height, filled.height);
  EXPECT_GE(box.width, filled.width - 4);
  EXPECT_GE(box.height, filled.height - 2);
  int baseline = 0;
  font->getTextSize("H", 32, -1, &baseline);
  cv::Mat letter(80, 100, CV_8UC1, cv::Scalar(0));
  font->putText(letter, "H", {0, 0}, 32, cv::Scalar(255), -1, 16, false);
  // The baseline answer is −(font height + the tallest glyph's top above the baseline); drawn at the
  // top-left origin 0 the glyph's top row is font height − that top.
  EXPECT_EQ(baseline, -(32 + (32 - drawnBox(letter).y)));
}

TEST(FreeTypeFont, AnAccentedLetterReadsTheSameFromUtf8AndLatin1) {
  auto font = loaded();
  cv::Mat utf8(50, 100, CV_8UC1, cv::Scalar(0)), latin1 = utf8.clone(), plain = utf8.clone();
  font->putText(utf8, "caf\xC3\xA9", {5, 5}, 30, cv::Scalar(255), -1, 16, false);
  // A lone E9 opens a three-byte UTF-8 sequence that never follows, so the whole text is read as
  // ISO 8859-1.
  font->putText(latin1, "caf\xE9", {5, 5}, 30, cv::Scalar(255), -1, 16, false);
  font->putText(plain, "cafe", {5, 5}, 30, cv::Scalar(255), -1, 16, false);
  keepPicture(latin1, "cafe_latin1");
  EXPECT_EQ(maxDifference(utf8, latin1), 0);
  // Shows that the accent is really drawn; the equality above would also hold if both readings
  // lost it.
  EXPECT_GT(maxDifference(utf8, plain), 0);
  EXPECT_EQ(font->getTextSize("caf\xC3\xA9", 30, -1, nullptr), font->getTextSize("caf\xE9", 30, -1, nullptr));
  EXPECT_EQ(bt::freetype::shapingText("\xE9t\xE9"), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(bt::freetype::shapingText("\xE2\x82\xAC"), "\xE2\x82\xAC");
  // C0 80 is an overlong form and not valid UTF-8, so the two bytes become the characters U+00C0
  // and U+0080, each encoded in two bytes.
  EXPECT_EQ(bt::freetype::shapingText("\xC0\x80"), "\xC3\x80\xC2\x80");
}

TEST(FreeTypeFont, GlyphsOutsideTheImageAreClippedAndTheirNodesReleased) {
  auto font = loaded();
  cv::Mat whole(60, 60, CV_8UC3, cv::Scalar::all(0));
  font->putText(whole, "W", {10, 5}, 40, cv::Scalar(0, 0, 255), -1, 16, false);
  cv::Rect glyph = drawnBox(whole);
  // With 20 columns or fewer, the first shift below would leave the glyph's left edge at 0 or more
  // and nothing would be cut off.
  ASSERT_GT(glyph.width, 20);
  // The shifts push the glyph over the left, top, right and bottom edge in turn. For a glyph 40
  // wide, the first puts its left edge at 10 − 20 = −10, so 30 columns stay visible; the third
  // puts it at 40, so 20 do.
  const cv::Point shifts[] = {{-glyph.width / 2 - glyph.x + 10, 0},
                              {0, -glyph.height / 2 - glyph.y + 5},
                              {60 - glyph.x - glyph.width / 2, 0},
                              {0, 60 - glyph.y - glyph.height / 2}};
  for (int mode : {16, 8}) {
    cv::Mat reference(60, 60, CV_8UC3, cv::Scalar::all(0));
    font->putText(reference, "W", {10, 5}, 40, cv::Scalar(0, 0, 255), -1, mode, false);
    for (const cv::Point& shift : shifts) {
      SCOPED_TRACE(testing::Message() << shift << " mode " << mode);
      cv::Mat image(60, 60, CV_8UC3, cv::Scalar::all(0));
      font->putText(image, "W", cv::Point(10, 5) + shift, 40, cv::Scalar(0, 0, 255), -1, mode, false);
      // Wherever both lie in the image, the moved glyph equals the whole one moved.
      cv::Rect inside = cv::Rect(glyph.tl() + shift, glyph.size()) & cv::Rect(0, 0, 60, 60);
      ASSERT_FALSE(inside.empty());
      // Subtracting the shift turns the visible part back into the place it has in the unmoved
      // drawing.
      cv::Mat expected = reference(inside - shift);
      EXPECT_EQ(maxDifference(image(inside), expected), 0);
      cv::Rect box = drawnBox(image);
      EXPECT_GT(box.area(), 0);
      // The intersection equals the box itself only if no pixel was drawn outside the expected
      // part.
      EXPECT_EQ(box & inside, box);
      EXPECT_EQ(font->heldCacheNodes(), 0);
    }
    cv::Mat away(60, 60, CV_8UC3, cv::Scalar::all(0));
    // Here the text lies wholly beyond one edge. With origin row −200, for instance, the baseline
    // is row −160. Glyphs that contribute no pixel must release their cache nodes as well.
    for (cv::Point origin : {cv::Point(-200, 5), cv::Point(100, 5), cv::Point(5, -200), cv::Point(5, 100)}) {
      font->putText(away, "WWW", origin, 40, cv::Scalar(0, 0, 255), -1, mode, false);
    }
    EXPECT_EQ(cv::countNonZero(away.reshape(1)), 0);
    EXPECT_EQ(font->heldCacheNodes(), 0);
  }
}

TEST(FreeTypeFont, AReloadedFaceDrawsItsOwnGlyphs) {
  auto font = loaded();
  auto serif = loaded(fonts + "DejaVuSerif.ttf");
  cv::Mat sansDrawn(60, 200, CV_8UC1, cv::Scalar(0)), serifDrawn = sansDrawn.clone(), reloaded = sansDrawn.clone();
  font->putText(sansDrawn, "Text", {5, 5}, 40, cv::Scalar(255), -1, 16, false);
  serif->putText(serifDrawn, "Text", {5, 5}, 40, cv::Scalar(255), -1, 16, false);
  // This renderer has already drawn the same text at the same size with the other face, so glyphs
  // still cached from it would show up in the comparison with `serif`.
  ASSERT_TRUE(font->loadFontData(fonts + "DejaVuSerif.ttf", 0));
  font->putText(reloaded, "Text", {5, 5}, 40, cv::Scalar(255), -1, 16, false);
  // The two faces must differ visibly, or the equality below would prove nothing about the reload.
  EXPECT_GT(maxDifference(sansDrawn, serifDrawn), 0);
  EXPECT_EQ(maxDifference(reloaded, serifDrawn), 0);
  EXPECT_EQ(font->getTextSize("Text", 40, -1, nullptr), serif->getTextSize("Text", 40, -1, nullptr));
  // A face that does not open leaves the renderer without one.
  EXPECT_FALSE(font->loadFontData(fonts + "missing.ttf", 0));
  EXPECT_EQ(assertionOf([&] { font->putText(reloaded, "a", {0, 0}, 20, cv::Scalar(), -1, 16, false); }),
            "mIsFaceAvailable == true");
}

TEST(FreeTypeFont, LoadsAFaceFromMemory) {
  std::ifstream in(sans, std::ios::binary);
  // The extra parentheses keep the line from being read as a function declaration. `bytes` is
  // declared before `memory` and so outlives it, as a font loaded from memory requires.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto memory = bt::freetype::createFreeTypeFont();
  ASSERT_TRUE(memory->loadFontData(bytes.data(), bytes.size(), 0));
  EXPECT_EQ(memory->getTextSize(line, 24, -1, nullptr), loaded()->getTextSize(line, 24, -1, nullptr));
  // The first 100 bytes do not make a complete font, so a cut-off buffer must be refused even
  // though the same data loaded in full just before.
  EXPECT_FALSE(memory->loadFontData(bytes.data(), 100, 0));
}

}  // namespace
