// The alpha-bitmap natives through scripts: the copies _CRalphaBitmap makes, drawing with and
// without a layer, merges, sizes, destruction and the two settable fields.
#include <cstring>
#include <string>

#include "bitmap_fixture.h"
#include "lib2d/alpha_bitmap_record.h"
#include "machine.h"

namespace {

// Adds the two alpha bitmap variables to those of BitmapTest. The other names the scripts use,
// such as chn, b24, c24, b8 and c8, are not declared here and have to come from that fixture.
class AlphaBitmapTest : public BitmapTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because compile needs its machine.
    BitmapTest::SetUp();
    ASSERT_EQ(compile("typeof a = AlphaBitmap;;\ntypeof a2 = AlphaBitmap;;\n"), 0) << log->text();
  }
  // The fields of the bitmap in field `index` of the alpha bitmap an expression gives.
  lib2d::BitmapFields component(const std::string& expression, int32_t index) {
    // The expression is really run, so a "set a = ..." in it takes effect, and result() still
    // gives its value after this helper returns.
    run(expression);
    int32_t block = lib2d::bitmapRecordBlock(m, lib2d::alphaField(m, result(), index));
    // A field that holds no bitmap, such as a NIL layer, gives default fields instead of reading a
    // record that is not there.
    if (block < 0) return lib2d::BitmapFields();
    return lib2d::readBitmapFields(lib2d::bitmapRecord(m, block));
  }
  // Goes through _GETpixel24 and so gives the colour as scripts write it. Tests that read rows
  // directly see single bytes, with the high byte of that number first.
  int pixel(const std::string& bitmap, int x, int y) {
    run("_GETpixel24 " + bitmap + " " + std::to_string(x) + " " + std::to_string(y));
    return resultInt();
  }
};

TEST_F(AlphaBitmapTest, ANilLayerGivesACopyAndNilAndDrawsAllButTheTransparentColour) {
  run("set b24 = _FILLbitmap _CRbitmap chn 3 2 0x0000FF; _PUTpixel24 b24 1 0 0x00FF00; 0");
  // The copies are made while every allocation collects: the natives re-read what they hold.
  MMgcEveryAlloc = 1;
  // Collecting is switched on for this run only, which holds the creation of both the copy and the
  // tuple, and switched off again before the checks.
  run("set a = _CRalphaBitmap chn b24 nil 5 0x00FF00; a");
  MMgcEveryAlloc = 0;
  int32_t tuple = result();
  lib2d::BitmapFields original = fields("b24");
  lib2d::BitmapFields copy;
  ASSERT_TRUE(lib2d::readLiveBitmap(m, lib2d::alphaField(m, tuple, lib2d::ALPHA_COLOUR), copy));
  // A new handle and a new pixel address together show a real copy and not a second reference to
  // b24.
  EXPECT_NE(copy.handle, original.handle);
  EXPECT_NE(copy.pixels, original.pixels);
  EXPECT_EQ(lib2d::alphaField(m, tuple, lib2d::ALPHA_LAYER), NIL);
  EXPECT_EQ(lib2d::alphaField(m, tuple, lib2d::ALPHA_BACKGROUND), ITOO(5));
  EXPECT_EQ(lib2d::alphaField(m, tuple, lib2d::ALPHA_TRANSPARENCY), ITOO(0x00FF00));
  // Changes to the bitmap given do not reach the alpha bitmap.
  run("_FILLbitmap b24 0xFFFFFF; set c24 = _FILLbitmap _CRbitmap chn 3 2 0x123456; _CPalphaBitmap c24 0 0 a 0 0 3 2");
  EXPECT_EQ(pixel("c24", 0, 0), 0x0000FF);
  EXPECT_EQ(pixel("c24", 1, 0), 0x123456);
  EXPECT_EQ(pixel("c24", 2, 1), 0x0000FF);
}

TEST_F(AlphaBitmapTest, TheLayerIsCopiedAtItsOwnSizeAndBoundsTheSize) {
  run("set b24 = _CRbitmap chn 10 8; set b8 = _FILLbitmap8 _CRbitmap8 chn 6 9 77; 0");
  lib2d::BitmapFields layer = component("set a = _CRalphaBitmap chn b24 b8 0 nil; a", lib2d::ALPHA_LAYER);
  EXPECT_EQ(layer.width, 6);
  EXPECT_EQ(layer.height, 9);
  EXPECT_EQ(layer.bitsPerPixel, 8);
  ASSERT_NE(layer.pixels, nullptr);
  // The last pixel of the 6 by 9 layer, at x 5 and y 8. Rows are bytesPerLine apart, which may be
  // more than the width.
  EXPECT_EQ(layer.pixels[5 + 8 * layer.bytesPerLine], 77);
  EXPECT_NE(layer.pixels, fields("b8").pixels);
  run("let _GETalphaBitmapSize a -> [w h] in w * 100 + h");
  // Each side is the smaller of the two bitmaps': width min(10, 6) = 6 and height min(8, 9) = 8,
  // packed as 6 * 100 + 8.
  EXPECT_EQ(resultInt(), 608);
  // A destroyed layer is no layer: the colour's size.
  run("_DSbitmap8 b8; set a2 = _CRalphaBitmap chn b24 b8 0 nil; let _GETalphaBitmapSize a2 -> [w h] in w * 100 + h");
  // With b8 destroyed only the colour bitmap counts: 10 * 100 + 8.
  EXPECT_EQ(resultInt(), 1008);
  run("let _GETalphaBitmaps a2 -> [c l] in l == nil");
  EXPECT_EQ(resultInt(), 1);
}

TEST_F(AlphaBitmapTest, AnOpaqueLayerDrawsWhatACopyWithTheTransparencyDraws) {
  run("set b24 = _CRbitmap chn 7 5; set b8 = _FILLbitmap8 _CRbitmap8 chn 7 5 255; 0");
  std::string pixels;
  // A row of 7 pixels takes 21 bytes padded to 24, hence 5 * 24 bytes. The escapes run from \100
  // to \167, for example \121 for i = 1, so each has three digits and none gives the byte 5; the
  // transparent colour 0x050505 therefore occurs only at the two pixels put in afterwards.
  for (int i = 0; i < 5 * 24; i++) pixels += "\\" + std::to_string(100 + (i * 37) % 7 * 10 + i % 8);
  run("_SETbitmap b24 \"" + pixels + "\"; _PUTpixel24 b24 2 2 0x050505; _PUTpixel24 b24 3 4 0x050505; 0");
  run("set a = _CRalphaBitmap chn b24 b8 0 0x050505; 0");
  lib2d::BitmapFields blended = fields("_CPalphaBitmap _FILLbitmap _CRbitmap chn 9 9 0x808080 1 2 a 0 0 7 5");
  lib2d::BitmapFields copied = fields("_CPbitmap24 _FILLbitmap _CRbitmap chn 9 9 0x808080 1 2 b24 0 0 7 5 0x050505");
  // The sizes have to agree before the comparison, which takes the length of one buffer for both
  // and covers the whole bitmap, including what lies outside the drawn rectangle.
  ASSERT_EQ(blended.byteSize(), copied.byteSize());
  EXPECT_EQ(memcmp(blended.pixels, copied.pixels, size_t(copied.byteSize())), 0);
  run("set c24 = _FILLbitmap _CRbitmap chn 9 9 0x808080; _CPalphaBitmap c24 1 2 a 0 0 7 5; 0");
  // The transparent pixel (2, 2) of the source lands at (1 + 2, 2 + 2), where the grey background
  // must show through even though the layer is fully opaque.
  EXPECT_EQ(pixel("c24", 3, 4), 0x808080);
}

TEST_F(AlphaBitmapTest, HalfCoverageBlendsByTheUnsignedRuleAtSizeAndTheSignedOneStretched) {
  run("set b24 = _FILLbitmap _CRbitmap chn 2 2 0; set b8 = _FILLbitmap8 _CRbitmap8 chn 2 2 128; 0");
  run("set a = _CRalphaBitmap chn b24 b8 0 nil; 0");
  run("set c24 = _FILLbitmap _CRbitmap chn 2 2 0xFFFFFF; _CPalphaBitmap c24 0 0 a 0 0 2 2; 0");
  EXPECT_EQ(pixel("c24", 1, 1), 0x808080);
  // c24 is made white again because the first draw left it grey. The stretched form takes
  // inclusive corners, so 0 0 1 1 is the same 2 by 2 area as the sizes 2 2 above, and the
  // differing result, 0x7F against 0x80, comes from the blend rule alone.
  run("_FILLbitmap c24 0xFFFFFF; _SCPalphaBitmap c24 0 0 1 1 a 0 0 1 1; 0");
  EXPECT_EQ(pixel("c24", 1, 1), 0x7F7F7F);
}

TEST_F(AlphaBitmapTest, AnOpaqueSourceMergedIntoATransparentDestinationSetsTheLayer) {
  run("set b24 = _FILLbitmap _CRbitmap chn 4 4 0x000000; set b8 = _FILLbitmap8 _CRbitmap8 chn 4 4 0; 0");
  run("set a = _CRalphaBitmap chn b24 b8 0 nil; 0");
  run("set c24 = _FILLbitmap _CRbitmap chn 2 2 0x3366CC; set c8 = _FILLbitmap8 _CRbitmap8 chn 2 2 255; 0");
  run("set a2 = _CRalphaBitmap chn c24 c8 0 nil; _MGalphaBitmap a 1 1 a2 0 0 2 2; 0");
  // The merge writes into the copies held by a, so the result is read from its components and not
  // from b24 and b8.
  lib2d::BitmapFields colour = component("a", lib2d::ALPHA_COLOUR);
  lib2d::BitmapFields layer = component("a", lib2d::ALPHA_LAYER);
  for (int y = 0; y < 4; y++) {
    for (int x = 0; x < 4; x++) {
      // A 2 by 2 source placed at (1, 1) covers columns and rows 1 and 2; the pixels around it
      // must keep both their colour and their layer value of 0.
      bool inside = x >= 1 && x <= 2 && y >= 1 && y <= 2;
      const uint8_t* p = colour.row(y) + 3 * x;
      // The bytes lie as 0x33, 0x66, 0xCC in memory, and joining them with the first byte lowest
      // turns the fill colour 0x3366CC into 0xCC6633.
      EXPECT_EQ(p[0] | p[1] << 8 | p[2] << 16, inside ? 0xCC6633 : 0) << x << "," << y;
      EXPECT_EQ(layer.row(y)[x], inside ? 255 : 0) << x << "," << y;
    }
  }
}

TEST_F(AlphaBitmapTest, AMergeIntoADestinationWithoutLayerBlendsOntoItsColour) {
  run("set b24 = _FILLbitmap _CRbitmap chn 2 2 0xFFFFFF; set a = _CRalphaBitmap chn b24 nil 0 nil; 0");
  run("set c24 = _FILLbitmap _CRbitmap chn 2 2 0; set c8 = _FILLbitmap8 _CRbitmap8 chn 2 2 128; 0");
  run("set a2 = _CRalphaBitmap chn c24 c8 0 nil; _MGalphaBitmap a 0 0 a2 0 0 2 2; 0");
  lib2d::BitmapFields colour = component("a", lib2d::ALPHA_COLOUR);
  // Byte 3 of row 1 starts the pixel (1, 1): black at coverage 128 over white leaves 128.
  EXPECT_EQ(colour.row(1)[3], 128);
  // result() is still the alpha bitmap, since component evaluated "a" last.
  EXPECT_EQ(lib2d::alphaField(m, result(), lib2d::ALPHA_LAYER), NIL);
  // Stretched, the signed blend of the same pixels.
  run("_FILLbitmap (let _GETalphaBitmaps a -> [c l] in c) 0xFFFFFF; _SMGalphaBitmap a 0 0 1 1 a2 0 0 1 1; 0");
  EXPECT_EQ(component("a", lib2d::ALPHA_COLOUR).row(1)[3], 127);
}

TEST_F(AlphaBitmapTest, AStretchedMergeWritesNoLayerByteOutsideASmallerLayer) {
  run("set b24 = _FILLbitmap _CRbitmap chn 8 8 0; set b8 = _FILLbitmap8 _CRbitmap8 chn 2 2 0; 0");
  run("set a = _CRalphaBitmap chn b24 b8 0 nil; 0");
  run("set c24 = _FILLbitmap _CRbitmap chn 4 4 0xFFFFFF; set c8 = _FILLbitmap8 _CRbitmap8 chn 4 4 255; 0");
  run("set a2 = _CRalphaBitmap chn c24 c8 0 nil; _SMGalphaBitmap a 0 0 1 1 a2 0 0 3 3; 0");
  lib2d::BitmapFields colour = component("a", lib2d::ALPHA_COLOUR);
  lib2d::BitmapFields layer = component("a", lib2d::ALPHA_LAYER);
  // The 2 by 2 layer limits the destination to 2 by 2 although its colour is 8 by 8. The corners 0
  // 0 1 1 fit into that exactly, so the last pixel of the area, (1, 1), is written in both.
  EXPECT_EQ(colour.row(1)[3], 255);
  EXPECT_EQ(layer.row(1)[1], 255);
  // Clipped against the colour alone this would write the colour at (5, 5) and the layer far
  // beyond its four bytes.
  run("_SMGalphaBitmap a 0 0 7 7 a2 0 0 3 3; 0");
  // The fields read earlier still serve, as a merge writes the pixels in place. Byte 15 of row 5
  // is the start of pixel (5, 5), outside the 2 by 2 limit, and must still be black.
  EXPECT_EQ(colour.row(5)[15], 0);
}

TEST_F(AlphaBitmapTest, DestroyingEndsBothCopiesAndClearsTheFourFields) {
  run("_DSalphaBitmap nil");
  EXPECT_EQ(result(), NIL);
  run("set b24 = _CRbitmap chn 2 2; set b8 = _CRbitmap8 chn 2 2; set a = _CRalphaBitmap chn b24 b8 3 4; 0");
  // The two components are kept in script variables before the destruction, because afterwards the
  // fields of a are NIL and no longer lead to them.
  run("let _GETalphaBitmaps a -> [c l] in (set c24 = c; set c8 = l; 0)");
  run("_DSalphaBitmap a");
  EXPECT_EQ(resultInt(), 0);
  run("a");
  for (int32_t i = 0; i < lib2d::ALPHA_TUPLE_FIELDS; i++) EXPECT_EQ(lib2d::alphaField(m, result(), i), NIL) << i;
  // The records can still be reached through c24 and c8 but have lost their pixels, while b24,
  // from which the colour was copied, keeps its own.
  EXPECT_EQ(fields("c24").pixels, nullptr);
  EXPECT_EQ(fields("c8").pixels, nullptr);
  EXPECT_NE(fields("b24").pixels, nullptr);
  // What is left of it answers as NIL parts do.
  run("_GETalphaBitmapSize a");
  EXPECT_EQ(result(), NIL);
  // Drawing the emptied value changes nothing and still answers the destination, so the new bitmap
  // keeps its 9.
  run("set c24 = _FILLbitmap _CRbitmap chn 2 2 9; _CPalphaBitmap c24 0 0 a 0 0 2 2; _GETpixel24 c24 0 0");
  EXPECT_EQ(resultInt(), 9);
  run("_MGalphaBitmap a 0 0 a 0 0 2 2");
  // As a destination it has no live colour bitmap any more, which gives NIL and not the
  // destination.
  EXPECT_EQ(result(), NIL);
}

TEST_F(AlphaBitmapTest, NilAndDestroyedArgumentsAnswerAsTheirRowsSay) {
  run("set b24 = _CRbitmap chn 2 2; set c24 = _CRbitmap chn 2 2; set a = _CRalphaBitmap chn b24 nil 0 nil; 0");
  // c24 stays a bitmap value but is destroyed, which lets the table tell a dead bitmap from nil:
  // as a destination or as the colour to copy it gives NIL.
  run("_DSbitmap c24; 0");
  struct Case {
    const char* expression;
    const char* expected;  // "nil", "destination" or an integer
  } cases[] = {
      {"_CRalphaBitmap chn nil nil 0 0", "nil"},
      {"_CRalphaBitmap nil b24 nil 0 0", "nil"},
      {"_CRalphaBitmap chn c24 nil 0 0", "nil"},
      {"_CPalphaBitmap nil 0 0 a 0 0 1 1", "nil"},
      {"_CPalphaBitmap b24 0 0 nil 0 0 1 1", "destination"},
      {"_CPalphaBitmap c24 0 0 a 0 0 1 1", "nil"},
      {"_SCPalphaBitmap nil 0 0 1 1 a 0 0 1 1", "nil"},
      {"_SCPalphaBitmap b24 0 0 1 1 nil 0 0 1 1", "destination"},
      {"_MGalphaBitmap nil 0 0 a 0 0 1 1", "nil"},
      {"_MGalphaBitmap a 0 0 nil 0 0 1 1", "a"},
      {"_SMGalphaBitmap nil 0 0 1 1 a 0 0 1 1", "nil"},
      {"_SMGalphaBitmap a 0 0 1 1 nil 0 0 1 1", "a"},
      {"_GETalphaBitmaps nil", "nil"},
      {"_GETalphaBitmapSize nil", "nil"},
      {"_GETalphaBitmapBackground nil", "nil"},
      {"_GETalphaBitmapTransparency nil", "nil"},
      {"_SETalphaBitmapBackground nil 4", "0"},
      {"_SETalphaBitmapTransparency nil 4", "0"},
  };
  run("b24");
  int32_t destination = result();
  run("a");
  int32_t alpha = result();
  // A bad destination gives NIL, while a nil source leaves the destination as it is and answers
  // it. The answers are compared as raw values, so an equal copy of the destination would not do.
  for (const Case& c : cases) {
    run(c.expression);
    std::string e = c.expected;
    if (e == "nil") {
      EXPECT_EQ(result(), NIL) << c.expression;
    } else if (e == "destination") {
      EXPECT_EQ(result(), destination) << c.expression;
    } else if (e == "a") {
      EXPECT_EQ(result(), alpha) << c.expression;
    } else {
      EXPECT_EQ(resultInt(), std::stoi(e)) << c.expression;
    }
  }
  // The calls above must fail without a word in the log, their NIL or 0 being the only sign.
  EXPECT_FALSE(logged("NIL") || logged("destroyed") || logged("Buffer")) << log->text();
}

TEST_F(AlphaBitmapTest, TheSettersStoreWhatTheGettersAnswer) {
  // Arguments follow one another without brackets: the inner _CRbitmap takes chn 1 1, and nil, 1
  // and 2 are then the layer, the background and the transparency.
  run("set a = _CRalphaBitmap chn _CRbitmap chn 1 1 nil 1 2; _SETalphaBitmapTransparency a 0x10203");
  EXPECT_EQ(resultInt(), 1);
  run("_GETalphaBitmapTransparency a");
  EXPECT_EQ(resultInt(), 0x10203);
  run("_SETalphaBitmapBackground a nil; _GETalphaBitmapBackground a");
  EXPECT_EQ(result(), NIL);
  // The field comes back as it was given, with no cut to 24 bits: neither nil nor a negative
  // number is refused or changed.
  run("_SETalphaBitmapTransparency a (-7); _GETalphaBitmapTransparency a");
  EXPECT_EQ(resultInt(), -7);
}

}  // namespace
