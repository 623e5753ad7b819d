// The text natives on real bitmaps: their messages row by row, colours on both depths and the alpha
// layer, areas clipped to the bitmap, file fonts placed like built-in ones, measuring, and built-in
// text equal to OpenCV's at the anchor.
#include <filesystem>
#include <fstream>

#include "bitmap_natives.h"
#include "partitions.h"
#include "testsupport/temp_folder.h"
#include "text_test_pictures.h"
#include "text_layout.h"
#include "toolkit_fixture.h"
#include "value_builders.h"

namespace {

namespace fs = std::filesystem;

// A partition holding copies of DejaVu Sans: "all" with its bold and oblique faces beside it as
// faceb.ttf and facei.ttf, "bold" with the bold one only, and a PNG named bad.ttf.
class TextNatives : public ToolkitTest {
 protected:
  // Builds the font files, the typed globals and two black bitmaps that the tests share. The fonts
  // are copied from a fixed system folder, and copy_file throws when they are not installed.
  void SetUp() override {
    ToolkitTest::SetUp();
    const fs::path dejavu = "/usr/share/fonts/truetype/dejavu";
    for (const char* f : {"all", "bold"}) {
      fs::create_directories(folder.at(f));
      fs::copy_file(dejavu / "DejaVuSans.ttf", folder.at(f) + "/face.ttf");
      fs::copy_file(dejavu / "DejaVuSans-Bold.ttf", folder.at(f) + "/faceb.ttf");
    }
    // Only "all" gets the oblique face, so asking "bold" for italic exercises the fallback.
    fs::copy_file(dejavu / "DejaVuSans-Oblique.ttf", folder.at("all/facei.ttf"));
    // The explicit length keeps the zero bytes, at the first of which a plain C string would end.
    folder.write("bad.ttf", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    SPdesallocpackdir();
    SPregistPart((folder.path() + "/").c_str(), "0", 2);
    SPinitpack();
    // The three "no" globals are never set. They give nil a type, which the tuples built for
    // callAlpha use for missing integers, texts and pairs.
    ASSERT_EQ(compile("typeof fnt = ObjBTFont;;\ntypeof ffnt = ObjBTFont;;\ntypeof pfnt = ObjBTFont;;\n"
                      "typeof noInt = I;;\ntypeof noText = S;;\ntypeof noPair = [I I];;\n"), 0) << log->text();
    ASSERT_EQ(evaluate("set fnt = _CRBTfont (channel) \"arial\" 24 nil nil; 0"), 1) << log->text();
    // Plain strokes reach their full colour, where anti-aliased ones may not.
    ASSERT_EQ(evaluate("set pfnt = _CRBTfont (channel) \"arial\" 24 0 nil; 0"), 1) << log->text();
    ASSERT_EQ(evaluate("set ffnt = _CRBTfontFromFile (channel) _checkpack \"all/face.ttf\" 24 nil nil; 0"), 1);
    // A font that failed to load would still evaluate without error, so the object itself is
    // checked.
    ASSERT_NE(font("ffnt"), nullptr) << log->text();
    // Both bitmaps are 120 by 60 and filled with 0, so a nonzero pixel found later comes from a
    // draw.
    ASSERT_EQ(evaluate("set b24 = _CRbitmap (channel) 120 60; set b8 = _CRbitmap8 (channel) 120 60; _FILLbitmap b24 0; _FILLbitmap8 b8 0; 0"), 1);
  }
  void TearDown() override {
    ToolkitTest::TearDown();
    SPdesallocpackdir();
  }
  // The width of "Face" in the file font of `file` made with `flags`, or -1 when none is made.
  int fileFontWidth(const std::string& file, int flags) {
    // isNil evaluates the expression and leaves its value in result(), which the next line reads
    // as the font. The width is the bare text without margins.
    if (isNil("_CRBTfontFromFile (channel) _checkpack \"" + file + "\" 24 " + std::to_string(flags) + " nil")) return -1;
    return measureText(*zelm::objectOf<ObjBTFont>(m, result()), "Face").width;
  }
  // The messages since `from` that a text or font native logs (the loader's lines left aside).
  std::vector<std::string> nativeLinesSince(size_t from) const {
    // Lines are picked by the word lists below. A new native message containing none of these
    // parts would go unnoticed by the tests that expect silence.
    std::vector<std::string> all = log->messages(), lines;
    for (size_t i = from; i < all.size(); i++) {
      for (const char* part : {"input ", "coordinates", "error", "text is nil", "Warning", "out of range", "destroyed"}) {
        if (all[i].find(part) != std::string::npos) {
          lines.push_back(all[i]);
          break;
        }
      }
    }
    return lines;
  }
  TempFolder folder;
  // Answers null once the font is destroyed, so use it only while the global's font is alive.
  ObjBTFont* font(const char* global) {
    EXPECT_EQ(evaluate(global), 1);
    return zelm::objectOf<ObjBTFont>(m, result());
  }
  cv::Mat pixels(const char* global) {
    ObjBitmap b = bitmap(global);
    return ConversionTools::ZelmBitmapToMat(&b);
  }
  // The evaluation itself must succeed, so a mistyped expression fails the test instead of passing
  // as nil.
  bool isNil(const std::string& expression) {
    EXPECT_EQ(evaluate(expression), 1) << expression << "\n" << log->text();
    return result() == NIL;
  }
  // Calls an alpha native over [b24 b8]: `values` is a tuple expression of its arguments after the
  // alpha bitmap. The layers are left in b24 and b8.
  int32_t callAlpha(const char* name, const std::string& values) {
    // Dropping the opening bracket of `values` lets the two bitmaps go in front: "[fnt [1 1] 0]"
    // becomes "[b24 b8 fnt [1 1] 0]".
    EXPECT_EQ(evaluate("[b24 b8 " + values.substr(1)), 1) << log->text();
    // The tuple stays on the stack under the call, so its fields can be fetched while the
    // arguments are pushed.
    EXPECT_EQ(MMpush(m, result()), 0);
    int32_t block = OTOP(MMget(m, 0));
    const int fields = MMsize(m, block);
    EXPECT_EQ(MMpush(m, MMfetch(m, block, 0)), 0);
    EXPECT_EQ(MMpush(m, MMfetch(m, block, 1)), 0);
    // The alpha bitmap is a tuple of four fields; the natives read the first two, so the others
    // are nil.
    EXPECT_EQ(MMpush(m, NIL), 0);
    EXPECT_EQ(MMpush(m, NIL), 0);
    EXPECT_EQ(zelm::pushTuple(m, 4), 0);
    // Each push puts the source tuple one deeper. For i = 2 only the alpha bitmap lies above it,
    // at depth 1, which is i - 1, and the two then grow together.
    for (int i = 2; i < fields; i++) EXPECT_EQ(MMpush(m, MMfetch(m, OTOP(MMget(m, i - 1)), i)), 0);
    native(name)(m);
    // The native replaces its arguments with one answer; the second pull removes the source tuple,
    // leaving the stack as it was.
    int32_t answer = MMpull(m);
    MMpull(m);
    return answer;
  }
  // The smallest rectangle around the nonzero pixels, empty for a black image. Colour goes through
  // grey because findNonZero takes one channel. Red weighs about 0.3 there, so a red of 1 rounds
  // to 0 and the faintest edge pixels may not count.
  static cv::Rect box(const cv::Mat& image) {
    cv::Mat grey = image;
    if (image.channels() == 3) cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
    cv::Mat points;
    cv::findNonZero(grey, points);
    return points.empty() ? cv::Rect() : cv::boundingRect(points);
  }
};

TEST_F(TextNatives, RefusedArgumentsLogTheirLines) {
  // The bitmaps are 120 by 60, so x = 120 and y = 60 are the first positions outside. A width of 0
  // is refused like a negative height, and the 8-bit area native logs under the name without the
  // 8.
  struct Case {
    std::string expression;
    const char* message;
  } cases[] = {
      {"_BTDRAWtextBitmap nil fnt [1 1] 0 0 \"a\"", "input bitmap, text or coordinates are NIL"},
      {"_BTDRAWtextBitmap b24 nil [1 1] 0 0 \"a\"", "input bitmap, text or coordinates are NIL"},
      {"_BTDRAWtextBitmap8 b8 fnt nil 0 0 \"a\"", "input bitmap, text or coordinates are NIL"},
      {"_BTDRAWtextBitmap b24 fnt [1 1] 0 0 nil", "input bitmap, text or coordinates are NIL"},
      {"_BTDRAWtextBitmap b24 fnt [nil 1] 0 0 \"a\"", "coordinates x or y are NIL"},
      {"_BTDRAWtextAreaBitmap nil fnt [0 0 10 10] nil 0 0 \"a\"", "input bitmap, text or coordinates are NIL"},
      {"_BTDRAWtextAreaBitmap b24 fnt [0 nil 10 10] nil 0 0 \"a\"", "coordinates x, y, or size width, height are NIL"},
      {"_BTDRAWtextAreaBitmap b24 fnt [120 0 10 10] nil 0 0 \"a\"",
       "_BTDRAWtextAreaBitmap : error, tried to write text outside the bitmap"},
      {"_BTDRAWtextAreaBitmap8 b8 fnt [0 60 10 10] nil 0 0 \"a\"",
       "_BTDRAWtextAreaBitmap : error, tried to write text outside the bitmap"},
      {"_BTDRAWtextAreaBitmap b24 fnt [0 0 0 10] nil 0 0 \"a\"", "_BTDRAWtextAreaBitmap : error, negative rect bounds"},
      {"_BTDRAWtextAreaBitmap b24 fnt [0 0 10 (-1)] nil 0 0 \"a\"",
       "_BTDRAWtextAreaBitmap : error, negative rect bounds"},
  };
  for (const Case& c : cases) {
    // Searching from the current end of the log keeps a line left by an earlier row from
    // satisfying this one.
    int from = int(log->messages().size());
    EXPECT_TRUE(isNil(c.expression)) << c.expression;
    EXPECT_GE(messageIndex(c.message, from), 0) << c.expression << "\n" << log->text();
  }
  // The global is still not nil after the bitmap is destroyed, so the call passes the NIL check
  // and stops where the pixels are read.
  ASSERT_EQ(evaluate("_DSbitmap b24; 0"), 1);
  EXPECT_TRUE(isNil("_BTDRAWtextBitmap b24 fnt [1 1] 0 0 \"a\""));
  EXPECT_TRUE(logged("input bitmap, is empty"));
}

TEST_F(TextNatives, AlphaNativesRefuseWithTheirOwnLines) {
  // Only the area form ends its lines with a newline. An empty text and a nil one take different
  // paths: nil fails the argument check, empty has a message of its own.
  struct Case {
    const char* name;
    std::string values;
    const char* message;
  } cases[] = {
      {"_BTDRAWtextAreaAlphaBitmap", "[fnt [0 0 50 20] noPair 0 0 noInt \"\"]", "_BTDRAWtextAreaAlphaBitmap : text is nil\n"},
      {"_BTDRAWtextAreaAlphaBitmap", "[fnt [0 0 50 20] noPair 0 0 noInt noText]", "input bitmap, text or coordinates are NIL\n"},
      {"_BTDRAWtextAreaAlphaBitmap", "[fnt [0 noInt 50 20] noPair 0 0 noInt \"a\"]",
       "coordinates x, y, or size width, height are NIL\n"},
      {"_BTDRAWtextAreaAlphaBitmap", "[fnt [500 0 50 20] noPair 0 0 noInt \"a\"]",
       "_BTDRAWtextAreaAlphaBitmap : error, tried to write text outside the bitmap\n"},
      {"_BTDRAWtextAreaAlphaBitmap", "[fnt [0 0 50 0] noPair 0 0 noInt \"a\"]",
       "_BTDRAWtextAreaAlphaBitmap : error, negative rect bounds\n"},
      {"_BTDRAWtextAlphaBitmap", "[fnt noPair 0 0 noInt \"a\"]", "input bitmap, text or coordinates are NIL"},
      {"_BTDRAWtextAlphaBitmap", "[fnt [1 noInt] 0 0 noInt \"a\"]", "coordinates x or y are NIL"},
  };
  for (const Case& c : cases) {
    int from = int(log->messages().size());
    EXPECT_EQ(callAlpha(c.name, c.values), NIL) << c.values;
    EXPECT_GE(messageIndex(c.message, from), 0) << c.values << "\n" << log->text();
  }
  // An alpha layer without pixels.
  ASSERT_EQ(evaluate("_DSbitmap8 b8; 0"), 1);
  // The colour bitmap is still valid, so the refusal comes from the second layer and names
  // bitmap8.
  EXPECT_EQ(callAlpha("_BTDRAWtextAlphaBitmap", "[fnt [1 1] 0 0 noInt \"a\"]"), NIL);
  EXPECT_TRUE(logged("input bitmap8, is empty"));
}

TEST_F(TextNatives, EmptyTextDrawsNothingAndKeepsTheBitmap) {
  const size_t before = log->messages().size();
  // The colour is 255, not 0, so that a stray draw would show on the black bitmap.
  EXPECT_FALSE(isNil("_BTDRAWtextBitmap b24 fnt [1 1] 0 255 \"\""));
  EXPECT_FALSE(isNil("_BTDRAWtextAreaBitmap b24 fnt [0 0 50 50] nil 0 255 \"\""));
  EXPECT_EQ(nativeLinesSince(before), std::vector<std::string>{});
  // countNonZero takes a single channel; reshape(1) views the three channels as one wide row of
  // bytes.
  EXPECT_EQ(cv::countNonZero(pixels("b24").reshape(1)), 0);
}

TEST_F(TextNatives, ColourWordsPaintTheirChannels) {
  // 255 fills the lowest byte, which is red, and red is plane 2 in OpenCV's order.
  ASSERT_FALSE(isNil("_BTDRAWtextBitmap b24 pfnt [10 10] 0 255 \"Hi\""));
  cv::Mat colour = pixels("b24");
  std::vector<cv::Mat> planes;
  cv::split(colour, planes);
  EXPECT_GT(cv::countNonZero(planes[2]), 20);
  EXPECT_EQ(cv::countNonZero(planes[0]) + cv::countNonZero(planes[1]), 0);
  ASSERT_FALSE(isNil("_BTDRAWtextBitmap8 b8 pfnt [10 10] 0 255 \"Hi\""));
  // On 8 bits the grey comes from bits 16 to 23. The word 255 has 0 there and paints black, while
  // 255*65536 paints full white.
  EXPECT_EQ(cv::countNonZero(pixels("b8")), 0);
  ASSERT_FALSE(isNil("_BTDRAWtextBitmap8 b8 pfnt [10 10] 0 (255*65536) \"Hi\""));
  double most = 0;
  cv::minMaxLoc(pixels("b8"), nullptr, &most);
  EXPECT_EQ(most, 255);
}

TEST_F(TextNatives, TheAlphaLayerTakesTheAlphaWordOr255) {
  // noInt leaves the alpha out, which must count as 255.
  ASSERT_NE(callAlpha("_BTDRAWtextAlphaBitmap", "[pfnt [10 10] 0 255 noInt \"Hi\"]"), NIL) << log->text();
  cv::Mat layer = pixels("b8"), colour = pixels("b24");
  double most = 0;
  cv::minMaxLoc(layer, nullptr, &most);
  EXPECT_EQ(most, 255);
  // Equal boxes show that both layers were drawn at the same origin. The plain font matters here,
  // as soft edges could vanish from the grey copy of the colour layer.
  EXPECT_EQ(box(layer), box(colour));
  // The 255 left by the first draw would otherwise hide the 77 expected next.
  ASSERT_EQ(evaluate("_FILLbitmap8 b8 0; 0"), 1);
  ASSERT_NE(callAlpha("_BTDRAWtextAreaAlphaBitmap", "[pfnt [0 30 120 30] noPair 0 255 77 \"Lo\"]"), NIL);
  cv::minMaxLoc(pixels("b8")(cv::Rect(0, 30, 120, 30)), nullptr, &most);
  EXPECT_EQ(most, 77);
}

TEST_F(TextNatives, AreasAreClippedToTheBitmap) {
  // The area starts at -10 but keeps its width of 50, so it covers columns 0 to 49. Text reaching
  // past column 40 proves that the width was not shortened by 10, and the limit of 50 proves the
  // cut.
  ASSERT_FALSE(isNil("_BTDRAWtextAreaBitmap b24 fnt [(-10) 0 50 60] nil 0 255 \"WWWWWWWW\""));
  keepPicture(pixels("b24"), "area_left");
  cv::Rect drawn = box(pixels("b24"));
  EXPECT_GE(drawn.x, 0);
  EXPECT_LE(drawn.br().x, 50);
  EXPECT_GT(drawn.br().x, 40);
  ASSERT_EQ(evaluate("_FILLbitmap b24 0; 0"), 1);
  // The rectangle would end at 580 and is cut at 120, leaving a width of 40. Flag 2 centres the
  // text.
  ASSERT_FALSE(isNil("_BTDRAWtextAreaBitmap b24 fnt [80 0 500 60] nil 2 255 \"i\""));
  keepPicture(pixels("b24"), "area_right");
  drawn = box(pixels("b24"));
  // Centred in the clipped width of 40.
  const int width = measureText(*font("fnt"), "i").width;
  // A wider letter would start left of the area and be cut, which would make the expected position
  // below meaningless.
  ASSERT_LT(width, 40);
  // The middle of the visible part is 80 + 20 = 100, and half the text width is taken off. The
  // tolerance covers the gap between the measured width and the painted strokes.
  EXPECT_NEAR(drawn.x, 80 + 20 - width / 2, 3);
  EXPECT_LE(drawn.br().x, 120);
}

TEST_F(TextNatives, AFileFontInAnAreaGoesWhereTheLayoutPutsIt) {
  ASSERT_FALSE(isNil("_BTDRAWtextAreaBitmap b24 ffnt [20 10 90 40] nil 0 255 \"Text\""));
  keepPicture(pixels("b24"), "area_file");
  cv::Rect fileBox = box(pixels("b24"));
  // An empty box would pass the containment check that follows, so it is ruled out first.
  ASSERT_GT(fileBox.area(), 0);
  // The intersection with the area equals the box only when the box lies wholly inside.
  EXPECT_EQ(fileBox & cv::Rect(20, 10, 90, 40), fileBox);
  ASSERT_EQ(evaluate("_FILLbitmap b24 0; 0"), 1);
  ASSERT_FALSE(isNil("_BTDRAWtextAreaBitmap b24 fnt [20 10 90 40] nil 0 255 \"Text\""));
  keepPicture(pixels("b24"), "area_builtin");
  cv::Rect builtinBox = box(pixels("b24"));
  // Both start at the margin and stand on the same first baseline (the two fonts' capitals differ
  // by a few pixels in height).
  EXPECT_NEAR(fileBox.x, builtinBox.x, 3);
  const ObjBTFont& file = *font("ffnt");
  const ObjBTFont& builtin = *font("fnt");
  // "Text" has no descenders, so the box ends at the baseline: the area's top of 10 plus the
  // reference height and the margin. The built-in strokes have thickness around the baseline and
  // get two pixels of slack.
  EXPECT_EQ(fileBox.br().y, 10 + file.refSize.height + file.margin);
  EXPECT_NEAR(builtinBox.br().y, 10 + builtin.refSize.height + builtin.margin, 2);
}

// Draws the same line directly with OpenCV and expects identical pixels for three anchors, which
// ties the native's colour, font settings and origin together.
TEST_F(TextNatives, BuiltinTextEqualsOpenCvAtTheAnchor) {
  const ObjBTFont& f = *font("fnt");
  for (int flags : {0, BT_TEXT_HORIZ_CENTERED | BT_TEXT_VERT_CENTER, BT_TEXT_HORIZ_RIGHT | BT_TEXT_VERT_BOTTOM}) {
    ASSERT_EQ(evaluate("_FILLbitmap b24 0; 0"), 1);
    // 16744448 is 255*65536 + 128*256, which unpacks to the scalar (255, 128, 0) used for the
    // expected picture. The break in the text must come out as a space.
    ASSERT_FALSE(isNil("_BTDRAWtextBitmap b24 fnt [60 30] " + std::to_string(flags) + " 16744448 \"Zelm\nok\""));
    cv::Mat expected(60, 120, CV_8UC3, cv::Scalar::all(0));
    PlacedLine line = anchorTextLine(f, "Zelm\nok", {60, 30}, flags);
    cv::putText(expected, "Zelm ok", line.origin, f.face, f.scale, cv::Scalar(255, 128, 0), f.thickness, f.lineType);
    cv::Mat drawn = pixels("b24");
    keepPicture(drawn, "point_" + std::to_string(flags));
    // The infinity norm is the largest difference at one pixel, so 0 means the pictures match
    // exactly.
    EXPECT_EQ(cv::norm(drawn, expected, cv::NORM_INF), 0) << flags;
  }
}

TEST_F(TextNatives, MeasuringAnswersBlockSizesAndAreaHeights) {
  const ObjBTFont& f = *font("fnt");
  // Width and height are packed into one integer: 38 by 52 would read 380052. This stays
  // unambiguous while the height is below 10000.
  ASSERT_EQ(evaluate("let _BTGETtextSize fnt \"ab\ncd\" -> [w h] in w * 10000 + h"), 1);
  cv::Size size = textBlockSize(f, "ab\ncd");
  EXPECT_EQ(OTOI(result()), size.width * 10000 + size.height);
  ASSERT_EQ(evaluate("let _BTGETtextSize fnt nil -> [w h] in w * 10000 + h"), 1);
  // Nil text measures as empty: no lines, so just the margins on both sides.
  EXPECT_EQ(OTOI(result()), 2 * f.margin * 10000 + 2 * f.margin);
  EXPECT_TRUE(isNil("_BTGETtextSize nil \"a\""));
  // The last argument is the width, and nil there gives nil even for empty text.
  EXPECT_TRUE(isNil("_BTGETtextAreaHeight fnt \"\" 0 nil"));
  ASSERT_EQ(evaluate("_BTGETtextAreaHeight fnt \"\" 0 100"), 1);
  // Empty text is one line high with no margins added, unlike the wrapped text below.
  EXPECT_EQ(OTOI(result()), f.lineHeight());
  ASSERT_EQ(evaluate("_BTGETtextAreaHeight fnt \"a\nb\nc\" BT_TEXT_WORD_WRAP 100"), 1);
  // Three short paragraphs fit a width of 100, so each break gives one line.
  EXPECT_EQ(OTOI(result()), 2 * f.margin + 3 * f.lineHeight());
}

TEST_F(TextNatives, ADestroyedFontMakesEveryTextNativeAnswerNilQuietly) {
  // The global keeps its old handle, so the calls pass the NIL checks and fail only when the font
  // is looked up, which logs nothing.
  ASSERT_EQ(evaluate("_DSBTfont fnt"), 1);
  EXPECT_EQ(OTOI(result()), 0);
  EXPECT_TRUE(logged("ObjBTFont destroyed.\n"));
  // Counted after the first destruction, whose own message would otherwise show up in the final
  // comparison.
  const size_t before = log->messages().size();
  // The drawn texts are not empty on purpose: for empty text the plain natives answer the bitmap
  // before they look at the font. Destroying the font a second time must give nil as well.
  for (const char* expression :
       {"_BTDRAWtextBitmap b24 fnt [1 1] 0 0 \"a\"", "_BTDRAWtextBitmap8 b8 fnt [1 1] 0 0 \"a\"",
        "_BTDRAWtextAreaBitmap b24 fnt [0 0 50 50] nil 0 0 \"a\"", "_BTGETtextSize fnt \"a\"",
        "_BTGETtextAreaHeight fnt \"a\" 0 100", "_DSBTfont fnt"}) {
    EXPECT_TRUE(isNil(expression)) << expression;
  }
  EXPECT_EQ(callAlpha("_BTDRAWtextAlphaBitmap", "[fnt [1 1] 0 0 noInt \"a\"]"), NIL);
  EXPECT_EQ(callAlpha("_BTDRAWtextAreaAlphaBitmap", "[fnt [0 0 9 9] noPair 0 0 noInt \"a\"]"), NIL);
  EXPECT_EQ(nativeLinesSince(before), std::vector<std::string>{});
}

TEST_F(TextNatives, FontCreationRefusesNilFilesBadFilesAndHugeSizes) {
  EXPECT_TRUE(isNil("_CRBTfontFromFile (channel) nil 24 nil nil"));
  // A file reference whose file went away after it was made.
  folder.write("gone.ttf", "");
  ASSERT_EQ(compile("typeof gone = P;;\n"), 0);
  ASSERT_EQ(evaluate("set gone = _checkpack \"gone.ttf\"; 0"), 1);
  fs::remove(folder.at("gone.ttf"));
  EXPECT_TRUE(isNil("_CRBTfontFromFile (channel) gone 24 nil nil"));
  EXPECT_TRUE(logged("Warning on _CRBTfontFromFile : " + folder.at("gone.ttf") + ", not found")) << log->text();
  EXPECT_EQ(fileFontWidth("all/none.ttf", 0), -1);
  // This file exists but holds no font, and the message is the same "not found" as for a missing
  // file.
  EXPECT_EQ(fileFontWidth("bad.ttf", 0), -1);
  EXPECT_TRUE(logged("Warning on _CRBTfontFromFile : " + folder.at("bad.ttf") + ", not found"));
  // 5000 is beyond the accepted size for both ways of making a font, and each logs under its own
  // name.
  EXPECT_TRUE(isNil("_CRBTfont (channel) \"arial\" 5000 nil nil"));
  EXPECT_TRUE(logged("_CRBTfont : font size out of range\n"));
  EXPECT_TRUE(isNil("_CRBTfontFromFile (channel) _checkpack \"all/face.ttf\" 5000 nil nil"));
  EXPECT_TRUE(logged("_CRBTfontFromFile : font size out of range\n"));
  // All optional arguments may be nil: a font is still made, with a height of 16.
  EXPECT_FALSE(isNil("_CRBTfont (channel) nil nil nil nil"));
  EXPECT_EQ(zelm::objectOf<ObjBTFont>(m, result())->fontHeight, 16);
  EXPECT_TRUE(isNil("_DSBTfont nil"));
}

TEST_F(TextNatives, FileFontsLoadTheVariantTheFlagsAskFor) {
  // The three faces give "Face" different widths at size 24, so the width tells which file was
  // loaded.
  const int regular = fileFontWidth("all/face.ttf", 0);
  const int bold = fileFontWidth("all/face.ttf", BT_FONT_BOLD);
  const int italic = fileFontWidth("all/face.ttf", BT_FONT_ITALIC);
  ASSERT_GT(regular, 0);
  EXPECT_GT(bold, regular);
  EXPECT_NE(italic, regular);
  EXPECT_NE(italic, bold);
  // The oblique face is italic's file; without one beside it, bold with italic falls to bold.
  EXPECT_EQ(fileFontWidth("all/face.ttf", BT_FONT_BOLD | BT_FONT_ITALIC), bold);
  EXPECT_EQ(fileFontWidth("bold/face.ttf", BT_FONT_BOLD | BT_FONT_ITALIC), bold);
  // With no oblique file beside it, italic alone falls back to the regular face.
  EXPECT_EQ(fileFontWidth("bold/face.ttf", BT_FONT_ITALIC), regular);
  // The file font's size and style reach _BTGETtextSize.
  ASSERT_EQ(evaluate("let _BTGETtextSize ffnt \"Face\" -> [w h] in w"), 1);
  const int measured = OTOI(result());
  // `regular` is the bare text width, while the native's answer adds the margin on the left and on
  // the right.
  EXPECT_EQ(measured, regular + 2 * font("ffnt")->margin) << measureText(*font("ffnt"), "Face").width;
}

}  // namespace
