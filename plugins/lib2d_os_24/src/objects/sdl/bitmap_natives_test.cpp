// The bitmap natives through scripts: the record they make, NIL and destroyed bitmaps, copies,
// stretches, pixels, raw memory, palettes, the file image, channels and masks.
#include <cstring>
#include <string>

#include "bitmap_fixture.h"
#include "lib2d.h"

namespace {

// Each case is width times bytes per pixel, rounded up to a multiple of four: 5 * 3 = 15 becomes
// 16, 4 * 3 = 12 stays, 5 becomes 8 and 1 becomes 4. Code that walks rows must therefore step by
// bytesPerLine, not by width.
TEST_F(BitmapTest, RowsArePaddedToFourBytesAndTheRecordHasItsPointerWideFields) {
  struct Case {
    const char* expression;
    int32_t bytesPerLine;
  } cases[] = {{"_CRbitmap chn 5 2", 16}, {"_CRbitmap chn 4 2", 12}, {"_CRbitmap8 chn 5 2", 8}, {"_CRbitmap8 chn 1 1", 4}};
  for (const Case& c : cases) {
    lib2d::BitmapFields f = fields(c.expression);
    EXPECT_EQ(f.bytesPerLine, c.bytesPerLine) << c.expression;
    EXPECT_NE(f.pixels, nullptr);
    EXPECT_GT(f.handle, 0);
    EXPECT_EQ(f.pixels[0], 0);
  }
  // The record size is counted in words and depends on the pointer size, so 64-bit builds use 16
  // words where 32-bit ones use 14.
  EXPECT_EQ(lib2d::BITMAP_RECORD_WORDS, sizeof(void*) == 8 ? 16 : 14);
}

TEST_F(BitmapTest, ANewEightBitBitmapHasTheGreyRamp) {
  lib2d::BitmapFields f = fields("set b8 = _CRbitmap8 chn 3 3");
  ASSERT_NE(f.palette, nullptr);
  EXPECT_EQ(f.bitsPerPixel, 8);
  // Palette entries take four bytes, so entry 200 starts at byte 800, and its fourth byte stays 0.
  const uint8_t entry[4] = {200, 200, 200, 0};
  EXPECT_EQ(memcmp(f.palette + 4 * 200, entry, 4), 0);
  // An index goes in and a colour comes out: _GETpixel8 looks index 7 up in the grey ramp and
  // answers 7 in all three channels, not 7 itself.
  run("_PUTpixel8 b8 1 1 7; _GETpixel8 b8 1 1");
  EXPECT_EQ(resultInt(), 7 + 7 * 256 + 7 * 65536);
}

// Two refusals with different log lines are covered: a size that is zero, negative or NIL is
// "impossible", while a positive size that is too large is "failed". Scripts see NIL in both
// cases.
TEST_F(BitmapTest, BadSizesAreRefusedBeforeAnythingIsAllocated) {
  for (const char* e : {"_CRbitmap chn 0 5", "_CRbitmap chn nil 5", "_CRbitmap8 chn 5 (-1)"}) {
    run(e);
    EXPECT_EQ(result(), NIL) << e;
  }
  EXPECT_TRUE(logged("Creation of graphical Buffer impossible.\n"));
  // This line comes from the second expression: a NIL width is read as -1.
  EXPECT_TRUE(logged("W=-1 H=5\n"));
  // 40000 × 40000 × 3 bytes is beyond the largest bitmap.
  run("_CRbitmap chn 40000 40000");
  EXPECT_EQ(result(), NIL);
  EXPECT_TRUE(logged("Creation of graphical Buffer failed.\n"));
  EXPECT_TRUE(logged("W=40000 H=40000\n"));
}

TEST_F(BitmapTest, EveryNativeAnswersADestroyedBitmapAsItsRowSays) {
  // c24 and b8 are destroyed next, while b24 stays live, so that the two-bitmap natives can be
  // tried with the dead one on either side.
  run("set b24 = _CRbitmap chn 4 4; set c24 = _CRbitmap chn 4 4; set b8 = _CRbitmap8 chn 4 4; 0");
  run("_DSbitmap c24; _DSbitmap8 b8");
  EXPECT_EQ(resultInt(), 0);
  struct Case {
    // A null line means that the native answers NIL and no log text is checked. The other texts
    // stop before the handle, which is printed after them and is not predictable here.
    const char* expression;
    const char* line;
  } cases[] = {
      {"_FILLbitmap c24 0", "FILLbitmap : Bitmap already destroyed"},
      {"_CPbitmap24 b24 0 0 c24 0 0 4 4 nil", "COPYbitmap : Source Bitmap already destroyed"},
      {"_CPbitmap24 c24 0 0 b24 0 0 4 4 nil", "COPYbitmap : Dest Bitmap already destroyed"},
      {"_SCPbitmap b24 0 0 3 3 c24 0 0 3 3 nil", "STRETCHbitmap : Source Bitmap already destroyed"},
      {"_GETbitmap c24", "GETnitmap : Bitmap already destroyed"},
      {"_SETbitmap c24 \"\"", "SETbitmap : Bitmap already destroyed"},
      {"_GETpixel24 c24 0 0", "GETpixel : Bitmap already destroyed"},
      {"_PUTpixel24 c24 0 0 1", "PUTpixel : Bitmap already destroyed"},
      {"_GETbitmapPalette b8", "_GETbitmapPalette : Bitmap already destroyed"},
      {"_SETbitmapPalette b8 mktab 768 0", "_SETbitmapPalette : Bitmap already destroyed"},
      {"_CRmaskFromBitmap chn c24 0 0", "_CRmaskFromBitmap : Bitmap already destroyed"},
      {"_PLUSbitmap b24 0 0 4 4 c24 0 0", "OPcopy : Source Bitmap already destroyed"},
      {"_NOTbitmap c24 0 0 4 4", "NOTbitmap : Bitmap already destroyed"},
      {"_MULbitmap c24 0 0 4 4 1.0 1.0 1.0 nil", "MULbitmap : Bitmap already destroyed"},
      {"_MAPbitmap b24 0 0 0 3 3 3 3 0 c24 0 0 3 3 nil", "STRETCHbitmap : Source Bitmap already destroyed"},
      {"_STEREObitmap b24 b24 c24", "_STEREObitmap : Bitmap already destroyed"},
      {"_FILEbitmap c24", nullptr},
      {"_GETbitmapBGR chn c24", nullptr},
  };
  for (const Case& c : cases) {
    run(c.expression);
    EXPECT_EQ(result(), NIL) << c.expression;
    if (c.line) {
      EXPECT_TRUE(logged(c.line)) << c.expression;
    }
  }
  // The size still answers; saving refuses; the value keeps its mark.
  run("let _GETbitmapSize c24 -> [w h] in w * 10 + h");
  // Width and height are packed into one number: 4 * 10 + 4 = 44, so both dimensions survive the
  // destruction.
  EXPECT_EQ(resultInt(), 44);
  // Destroying NIL is accepted and answers 0, just as destroying a live bitmap does.
  run("_DSbitmap nil");
  EXPECT_EQ(resultInt(), 0);
  run("_AFFbitmapPalette b8 mktab 768 0");
  EXPECT_EQ(resultInt(), 0);
}

// Each native has its own wording for NIL, so the texts are listed one by one and a change to a
// message must be repeated here. The row with a null line checks the NIL answer alone.
TEST_F(BitmapTest, NilBitmapsAreReportedAndAnswerNil) {
  struct Case {
    const char* expression;
    const char* line;
  } cases[] = {
      {"_FILLbitmap nil 0", "_FILLbitmap : Buffer object is NIL\n"},
      {"_CPbitmap24 nil 0 0 nil 0 0 1 1 nil", "PaintBuffer : Buffer object is NIL\n"},
      {"_GETpixel24 nil 0 0", "Bitmap is NIL in _GETPixel\n"},
      {"_SCPbitmap nil 0 0 1 1 nil 0 0 1 1 nil", "stretch _bitmap source or destination bitrmap is NIL\n"},
      {"_GETbitmapBGR chn nil", "\n_GETbitmapBGR : bitmap is NIL!\n"},
      {"_CRmaskFromBitmap chn nil 0 0", "_CRmaskFromBitmap : Bitmap object is NIL\n"},
      {"_BLURbitmap nil 0 0 1 1 1 1", "_BLURimage : Bitmap object is NIL\n"},
      {"_DRAWgradient nil 0 0 1 1 0 0 0", "_DRAWgradient : Bitmap object is NIL\n"},
      {"_LDbitmap chn nil", nullptr},
  };
  for (const Case& c : cases) {
    run(c.expression);
    EXPECT_EQ(result(), NIL) << c.expression;
    if (c.line) {
      EXPECT_TRUE(logged(c.line)) << c.expression;
    }
  }
  // Both dimensions of a NIL bitmap have to come out as NIL, so a script can test either one.
  run("let _GETbitmapSize nil -> [w h] in w == nil && h == nil");
  EXPECT_EQ(resultInt(), 1);
}

TEST_F(BitmapTest, AWholeCopyTakesThePaddingAndATransparentColourIsSkipped) {
  run("set b24 = _CRbitmap chn 5 2; set c24 = _CRbitmap chn 5 2; _SETbitmap c24 _GETbitmap _FILLbitmap c24 0; 0");
  // The string has to be exactly 32 characters: two rows of 5 * 3 = 15 colour bytes plus one
  // padding byte each. Byte 15, the letter 'P', is the padding of row 0.
  lib2d::BitmapFields s = fields("_SETbitmap b24 \"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345\"");
  lib2d::BitmapFields d = fields("_CPbitmap24 c24 0 0 b24 0 0 5 2 nil");
  // All 32 bytes are compared, padding included, since a copy of the full size with no transparent
  // colour carries the padding along.
  EXPECT_EQ(memcmp(d.pixels, s.pixels, 32), 0);
  // Pixel (1, 0) is "DEF": blue 'D', green 'E', red 'F'.
  run(std::string("_FILLbitmap c24 0; _CPbitmap24 c24 0 0 b24 0 0 5 2 ") +
      std::to_string('F' + 'E' * 256 + 'D' * 65536) + "; _GETpixel24 c24 1 0");
  // Pixel (1, 0) keeps the 0 of the fill because its source colour equals the transparent one. Its
  // neighbour (2, 0) differs and is copied, which shows that the skip is per pixel.
  EXPECT_EQ(resultInt(), 0);
  run("_GETpixel24 c24 2 0");
  // Colours keep red in the low byte and blue in the high byte, while memory holds blue first, so
  // "GHI" reads as 'I' + 'H' * 256 + 'G' * 65536.
  EXPECT_EQ(resultInt(), 'I' + 'H' * 256 + 'G' * 65536);
  // Padding is untouched by a per-pixel copy.
  EXPECT_EQ(d.pixels[15], 0);
}

TEST_F(BitmapTest, CopiesClipAndAnOutsideSourceChangesNothing) {
  run("set b24 = _FILLbitmap _CRbitmap chn 4 4 0xFFFFFF; set c24 = _FILLbitmap _CRbitmap chn 4 4 0; 0");
  run("_CPbitmap24 c24 0 0 b24 10 10 4 4 nil; _GETpixel24 c24 0 0");
  EXPECT_EQ(resultInt(), 0);
  // A destination x of -2 cuts two columns off the left and moves the source start to column 2.
  // Two source columns remain, so only pixels (0, 3) and (1, 3) turn white; the next checks look
  // just right of and just above that strip.
  run("_CPbitmap24 c24 (-2) 3 b24 0 0 100 100 nil; _GETpixel24 c24 1 3");
  EXPECT_EQ(resultInt(), 0xFFFFFF);
  run("_GETpixel24 c24 2 3");
  EXPECT_EQ(resultInt(), 0);
  run("_GETpixel24 c24 1 2");
  EXPECT_EQ(resultInt(), 0);
  // The source span starts at -1000000000 and is 1000000000 wide, so it ends right before column 0
  // and nothing is left to copy. Clipping sums of this size must not wrap around.
  run("_CPbitmap24 c24 1000000000 (-1000000000) b24 (-1000000000) 0 1000000000 1000000000 nil; _GETpixel24 c24 3 3");
  EXPECT_EQ(resultInt(), 0);
}

TEST_F(BitmapTest, AnEightBitSourceIsCopiedThroughItsPalette) {
  // The whole source holds index 9, which the default grey ramp turns into the colour 9, 9, 9
  // during the copy.
  run("set b8 = _FILLbitmap8 _CRbitmap8 chn 2 2 9; set b24 = _FILLbitmap _CRbitmap chn 2 2 0; 0");
  run("_CPbitmap b24 0 0 b8 0 0 2 2 nil; _GETpixel24 b24 1 1");
  EXPECT_EQ(resultInt(), 9 + 9 * 256 + 9 * 65536);
  // For an eight-bit source the transparent value is compared with the index, not with the
  // converted colour: 9 matches here, so the destination stays 0.
  run("_FILLbitmap b24 0; _CPbitmap b24 0 0 b8 0 0 2 2 9; _GETpixel24 b24 1 1");
  EXPECT_EQ(resultInt(), 0);
}

TEST_F(BitmapTest, StretchesRepeatOrSkipSourcePixels) {
  // Rows of a two-pixel-wide eight-bit bitmap take four bytes, hence the two zero bytes after each
  // pair. Without them the string would have the wrong size.
  run("set b8 = _CRbitmap8 chn 2 2; _SETbitmap8 b8 \"\\001\\002\\000\\000\\003\\004\\000\\000\"; 0");
  // The corners are inclusive: 0 0 3 3 covers four columns and four rows, and 0 0 1 1 covers two
  // of each. Passing a width instead of the last column would be one too many.
  lib2d::BitmapFields d = fields("set c8 = _SCPbitmap8 _CRbitmap8 chn 4 4 0 0 3 3 b8 0 0 1 1 nil");
  const char* grown = "\1\1\2\2\1\1\2\2\3\3\4\4\3\3\4\4";
  for (int y = 0; y < 4; y++) EXPECT_EQ(memcmp(d.row(y), grown + 4 * y, 4), 0) << y;
  lib2d::BitmapFields s = fields("set b8 = _CRbitmap8 chn 4 4");
  // Four columns need no padding, so one index can run over all 16 pixels, and pixel (x, y) holds
  // 10 + 4 * y + x.
  for (int i = 0; i < 16; i++) s.pixels[i] = uint8_t(10 + i);
  d = fields("_SCPbitmap8 _CRbitmap8 chn 2 2 0 0 1 1 b8 0 0 3 3 nil");
  // Halving takes source columns and rows 0 and 2 without averaging: 10 and 12 from row 0, then 10
  // + 8 = 18 and 20 from row 2.
  EXPECT_EQ(d.row(0)[0], 10);
  EXPECT_EQ(d.row(0)[1], 12);
  EXPECT_EQ(d.row(1)[0], 18);
  EXPECT_EQ(d.row(1)[1], 20);
  s = fields("set b8 = _CRbitmap8 chn 3 1");
  for (int i = 0; i < 3; i++) s.pixels[i] = uint8_t(i);
  d = fields("_SCPbitmap8 _CRbitmap8 chn 5 1 0 0 4 0 b8 0 0 2 0 nil");
  // Stretching three columns to five picks source column i * 3 / 5, rounded down: 0, 0.6, 1.2, 1.8
  // and 2.4 give 0, 0, 1, 1, 2.
  const uint8_t columns[5] = {0, 0, 1, 1, 2};
  EXPECT_EQ(memcmp(d.pixels, columns, 5), 0);
}

TEST_F(BitmapTest, RawWritesMustMatchTheSizeExactly) {
  run("set b24 = _FILLbitmap _CRbitmap chn 5 2 0x010101; strlen _GETbitmap b24");
  EXPECT_EQ(resultInt(), 32);
  // One byte too few (31 of 32) must refuse the whole write, so the first pixel keeps its fill
  // colour instead of taking the start of the string.
  run("let _GETbitmap b24 -> s in _SETbitmap b24 substr \"0123456789012345678901234567890123\" 0 31; _GETpixel24 b24 0 0");
  EXPECT_EQ(resultInt(), 0x010101);
  EXPECT_TRUE(logged("Wrong size for the string. (bmp 32!= str 31)\n"));
}

TEST_F(BitmapTest, PixelsOutsideTheBitmapAreRefused) {
  run("set b24 = _CRbitmap chn 3 3; 0");
  // Valid coordinates run from 0 to 2, so 3 is the first column outside. A NIL coordinate is
  // refused in the same way as a negative one.
  for (const char* e : {"_GETpixel24 b24 3 0", "_GETpixel24 b24 0 (-1)", "_GETpixel24 b24 nil 0"}) {
    run(e);
    EXPECT_EQ(result(), NIL) << e;
  }
  EXPECT_TRUE(logged("Coordonates outside bitmap in _GETpixel\n"));
  // Unlike a read, which answers NIL, a refused write still answers the bitmap, so chained calls
  // go on working.
  run("(_PUTpixel24 b24 0 3 5) == b24");
  EXPECT_EQ(resultInt(), 1);
  EXPECT_TRUE(logged("Coordonates outside bitmap in _PUTpixel\n"));
}

TEST_F(BitmapTest, PalettesGoInAndOutAndProjectOntoTheNearestEntry) {
  run("set b8 = _CRbitmap8 chn 2 1; sizetab _GETbitmapPalette b8");
  // A palette reaches scripts as 256 * 3 = 768 integers without the fourth byte of the stored
  // entries. Index 3 * 77 + 1 is therefore the green value of entry 77.
  EXPECT_EQ(resultInt(), 768);
  run("let _GETbitmapPalette b8 -> t in t.(3 * 77 + 1)");
  EXPECT_EQ(resultInt(), 77);
  // A palette of one red entry at 5, the rest white.
  run("let mktab 768 255 -> t in (set t.15 = 255; set t.16 = 0; set t.17 = 0; _SETbitmapPalette b8 t; 0)");
  // Entry 5 sits at 5 * 3 = 15 to 17 and is 255, 0, 0. Reading the pixel gives 255 because red is
  // the low byte.
  run("_GETpixel8 _PUTpixel8 b8 0 0 5 0 0");
  EXPECT_EQ(resultInt(), 255);
  run("_SETbitmapPalette b8 mktab 10 0");
  EXPECT_TRUE(logged("The Palette Array haven't the good size\n"));
  // Identical entries project onto index 0.
  lib2d::BitmapFields f = fields("_AFFbitmapPalette b8 mktab 768 3");
  EXPECT_EQ(f.pixels[0], 0);
  EXPECT_EQ(f.pixels[1], 0);
  run("_AFFbitmapPalette b8 mktab 767 3");
  EXPECT_TRUE(logged("The Palette Array haven't the good size == 767\n"));
}

TEST_F(BitmapTest, TheFileImageIsABmpInMemory) {
  run("set b24 = _FILLbitmap _CRbitmap chn 1 1 0x030201; _FILEbitmap b24");
  std::string image = resultString();
  ASSERT_EQ(image.size(), 57u);
  EXPECT_EQ(image.substr(0, 2), "BM");
  EXPECT_EQ(image[12], 52);
  EXPECT_EQ(image[4], 57);
  // The fill colour 0x030201 has blue 3, green 2 and red 1, and the image stores them in that
  // order.
  EXPECT_EQ(image.substr(52, 3), std::string("\3\2\1", 3));
  EXPECT_TRUE(logged("Taille de base l = 57, l2 = 15\n"));

  lib2d::BitmapFields f = fields("set b8 = _CRbitmap8 chn 1 1");
  // Only the first byte of each entry, red, is replaced; green and blue keep the ramp value i.
  // That makes a swap of red and blue visible in the image.
  for (int i = 0; i < 256; i++) f.palette[4 * i] = uint8_t(255 - i);
  f.pixels[0] = 0xAB;
  run("_FILEbitmap8 b8");
  image = resultString();
  ASSERT_EQ(image.size(), 4u + 1077u);
  // The pixels start after the palette, at 52 + 256 * 4 = 1076. This no longer fits in one byte,
  // so two are joined, low byte first.
  EXPECT_EQ(uint8_t(image[12]) | uint8_t(image[13]) << 8, 1076);
  for (int i = 0; i < 256; i++) {
    // Red moves from byte 0 of a stored entry to byte 2 of an image entry, and blue takes byte 0.
    ASSERT_EQ(uint8_t(image[52 + 4 * i + 2]), 255 - i) << i;
    ASSERT_EQ(uint8_t(image[52 + 4 * i]), i) << i;
  }
  EXPECT_EQ(uint8_t(image[1076]), 0xAB);
}

TEST_F(BitmapTest, ChannelsSplitAndMergeBack) {
  run("set b24 = _FILLbitmap _CRbitmap chn 3 2 0x112233; set c24 = _FILLbitmap _CRbitmap chn 3 2 0; 0");
  lib2d::BitmapFields layer = fields("let _GETbitmapBGR chn b24 -> [b g r] in b");
  EXPECT_EQ(layer.bitsPerPixel, 8);
  EXPECT_EQ(layer.row(1)[2], 0x11);
  layer = fields("let _GETbitmapBGR chn b24 -> [b g r] in r");
  EXPECT_EQ(layer.row(0)[0], 0x33);
  // Splitting b24 and merging the layers into the black c24 must give the starting colour back, so
  // both natives have to agree on the blue, green, red order.
  run("_GETpixel24 _SETbitmapBGR c24 _GETbitmapBGR chn b24 2 1");
  EXPECT_EQ(resultInt(), 0x112233);
  run("_SETbitmapBGR c24 [nil nil nil]");
  EXPECT_TRUE(logged("at least one of the ObjBitmap8 objects is NIL!"));
  // Layers must have the size of the target. Here 1 x 1 layers meet a 3 x 2 bitmap, and the log
  // lists the target first and then the three layers.
  run("let _CRbitmap8 chn 1 1 -> l in _SETbitmapBGR c24 [l l l]");
  EXPECT_EQ(result(), NIL);
  EXPECT_TRUE(logged("sizes : (3 x 2) [(1 x 1) (1 x 1) (1 x 1)]"));
}

TEST_F(BitmapTest, MasksMarkTheColourOrWhatDiffersFromTheReference) {
  run("set b24 = _FILLbitmap _CRbitmap chn 3 3 0x123456; 0");
  // With neither a colour nor a reference nothing is marked. Three bytes per row are compared,
  // which leaves the padding byte out.
  lib2d::BitmapFields mask = fields("_CRmaskFromBitmap chn b24 nil nil");
  for (int y = 0; y < 3; y++) EXPECT_EQ(memcmp(mask.row(y), "\0\0\0", 3), 0);
  run("_PUTpixel24 b24 1 1 0xFF; 0");
  // The third argument is the colour to mark: only the pixel just written holds 0xFF, so it alone
  // becomes 255.
  mask = fields("_CRmaskFromBitmap chn b24 0xFF nil");
  EXPECT_EQ(mask.row(1)[1], 255);
  EXPECT_EQ(mask.row(0)[0], 0);
  // With a reference the sense is reversed: the centre equals 0xFF and stays 0, while the pixels
  // that differ from it become 255. The -1 matches no colour.
  mask = fields("_CRmaskFromBitmap chn b24 (-1) 0xFF");
  EXPECT_EQ(mask.row(1)[1], 0);
  EXPECT_EQ(mask.row(2)[2], 255);
}

TEST_F(BitmapTest, PlaceholdersLogTheirNames) {
  run("_CAPTUREscreen nil 0 0 0 0 0");
  EXPECT_EQ(result(), NIL);
  EXPECT_TRUE(logged("warning: _CAPTUREscreen is not defined for current platform yet.\n"));
  // The log names the C++ function, not the script name, because the placeholder macro turns its
  // function argument into the text.
  run("_CRbitmapList chn 1 1");
  EXPECT_TRUE(logged("warning: GRCreateListBitmap is not defined for current platform yet.\n"));
  // _BLTbitmap is a real native and not a placeholder: with NIL arguments it reports missing
  // parameters.
  run("_BLTbitmap nil nil 0 0");
  EXPECT_TRUE(logged("error: parameters missing !"));
}

}  // namespace
