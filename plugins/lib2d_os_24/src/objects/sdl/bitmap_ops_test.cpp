// Operators, inversion, scaling, texture mapping, blur, gradients, stereo pictures and the
// colour-format conversions, through scripts and the machine's stack.
#include <cstring>

#include "bitmap_fixture.h"
#include "bitmap_natives.h"
#include "machine.h"

namespace {

// The table mixes depths and operators, with wanted bytes worked out modulo 256: 100 + 200 = 300
// gives 44, and 5 - 10 = -5 gives 251. The S variants are expected to give the same results as the
// plain ones.
TEST_F(BitmapTest, OperatorsWrapModulo256) {
  struct Case {
    const char* op;
    bool eight;
    int destination, source, want;
  } cases[] = {{"_PLUSbitmap", false, 100, 200, 44},   {"_SPLUSbitmap", false, 100, 200, 44},
               {"_MINUSbitmap8", true, 5, 10, 251},    {"_SMINUSbitmap8", true, 5, 10, 251},
               {"_ANDbitmap", false, 0xF0, 0x3C, 0x30}, {"_XORbitmap8", true, 0xF0, 0x3C, 0xCC},
               {"_ORbitmap8", true, 0xF0, 0x0F, 0xFF}};
  for (const Case& c : cases) {
    std::string make = c.eight ? "_CRbitmap8 chn 3 2" : "_CRbitmap chn 3 2";
    std::string fill = c.eight ? "_FILLbitmap8 " : "_FILLbitmap ";
    // Multiplying by 65793, which is 0x010101, repeats a byte in all three channels, so the check
    // need not care about channel order.
    std::string grey = std::to_string(c.eight ? c.source : c.source * 65793);
    std::string d = std::to_string(c.eight ? c.destination : c.destination * 65793);
    lib2d::BitmapFields f = fields(std::string(c.op) + " " + fill + make + " " + d + " 0 0 3 2 " + fill + make + " " +
                                   grey + " 0 0");
    EXPECT_EQ(f.pixels[0], c.want) << c.op;
    // This is the last colour byte of the last pixel, offset 8 in a 24-bit row and 2 in an
    // eight-bit one. Together with the first byte it shows that the whole rectangle was covered.
    EXPECT_EQ(f.row(1)[f.bytesPerPixel * 3 - 1], c.want) << c.op;
  }
  // A source rectangle outside the source changes nothing.
  lib2d::BitmapFields f = fields("_PLUSbitmap _FILLbitmap _CRbitmap chn 2 2 0x010101 0 0 2 2 _CRbitmap chn 2 2 5 5");
  EXPECT_EQ(f.pixels[0], 1);
}

TEST_F(BitmapTest, InversionTwiceRestoresAndScalingKeepsTheLowBits) {
  run("set b24 = _FILLbitmap _CRbitmap chn 3 3 0x102030; 0");
  lib2d::BitmapFields f = fields("_NOTbitmap b24 1 1 1 1");
  // Byte 3 of row 1 is the blue of pixel (1, 1) and byte 5 its red, which is why 0x10 and 0x30 are
  // expected there. Pixel (0, 0) lies outside the rectangle and must not change.
  EXPECT_EQ(f.row(1)[3], 0xFF - 0x10);
  EXPECT_EQ(f.row(1)[5], 0xFF - 0x30);
  EXPECT_EQ(f.row(0)[0], 0x10);
  run("_NOTbitmap b24 1 1 1 1; _GETpixel24 b24 1 1");
  EXPECT_EQ(resultInt(), 0x102030);
  // Every channel starts at 200: red becomes 300 and keeps 300 - 256 = 44, green becomes 100, and
  // blue with a NIL factor stays 200.
  run("_FILLbitmap b24 0xC8C8C8; _MULbitmap b24 0 0 3 3 1.5 0.5 nil nil; _GETpixel24 b24 2 2");
  EXPECT_EQ(resultInt(), 44 + 100 * 256 + 200 * 65536);
  // The transparent colour is the one now filling the bitmap, so factors of zero must change
  // nothing.
  run("_MULbitmap b24 0 0 3 3 0.0 0.0 0.0 (44 + 100 * 256 + 200 * 65536); _GETpixel24 b24 0 0");
  EXPECT_EQ(resultInt(), 44 + 100 * 256 + 200 * 65536);
}

TEST_F(BitmapTest, MappingNeverTouchesRowOrColumnZero) {
  run("set b24 = _FILLbitmap _CRbitmap chn 8 8 0; set c24 = _FILLbitmap _CRbitmap chn 8 8 0xFFFFFF; 0");
  // The four corners follow the destination in the order (0, 0), (0, 7), (7, 7), (7, 0), and then
  // comes the source with its inclusive rectangle.
  lib2d::BitmapFields d = fields("_MAPbitmap b24 0 0 0 7 7 7 7 0 c24 0 0 7 7 nil");
  for (int i = 0; i < 8; i++) {
    EXPECT_EQ(d.row(0)[3 * i], 0) << i;
    EXPECT_EQ(d.row(i)[0], 0) << i;
  }
  EXPECT_EQ(d.row(3)[3 * 3], 0xFF);
  // A transparent source leaves the destination under it.
  run("_FILLbitmap b24 0; _MAPbitmap b24 0 0 0 7 7 7 7 0 c24 0 0 7 7 0xFFFFFF; _GETpixel24 b24 3 3");
  EXPECT_EQ(resultInt(), 0);
  // Spans far wider than the destination are walked only where they can be drawn.
  run("_FILLbitmap b24 0; _MAPbitmap b24 (-1000000000) 0 (-1000000000) 7 1000000000 7 1000000000 0 c24 0 0 7 7 nil; "
      "_GETpixel24 b24 3 3");
  EXPECT_EQ(resultInt(), 0xFFFFFF);
  // Even with a corner far to the left, column 0 stays undrawn.
  run("_GETpixel24 b24 0 3");
  EXPECT_EQ(resultInt(), 0);
}

TEST_F(BitmapTest, AUniformBlurStaysUniformAndZeroRadiiChangeNothing) {
  lib2d::BitmapFields f = fields("set b24 = _FILLbitmap _CRbitmap chn 20 12 0x808080");
  run("_BLURbitmap b24 0 0 20 12 4 6; 0");
  for (int y = 0; y < 12; y++) {
    // A row has 20 * 3 = 60 colour bytes. A difference of one is allowed for rounding, including
    // near the edges, where the blur has fewer neighbours.
    for (int x = 0; x < 60; x++) ASSERT_NEAR(f.row(y)[x], 0x80, 1) << x << " " << y;
  }
  run("_PUTpixel24 b24 10 6 0xFFFFFF; _BLURbitmap b24 0 0 20 12 0 0; _GETpixel24 b24 10 6");
  EXPECT_EQ(resultInt(), 0xFFFFFF);
  // A vertical radius spreads along the column only.
  run("_BLURbitmap b24 (-5) (-5) 100 100 0 3; _GETpixel24 b24 11 6");
  EXPECT_EQ(resultInt() & 0xFF, 0x80);
  run("_GETpixel24 b24 10 7");
  EXPECT_GT(resultInt() & 0xFF, 0x80);
}

TEST_F(BitmapTest, GradientsFollowTheirAngle) {
  auto gradient = [&](int angle) {
    lib2d::BitmapFields f =
        fields("_DRAWgradient _CRbitmap chn 16 16 0 0 16 16 0 0xFFFFFF (" + std::to_string(angle) + ")");
    std::vector<uint8_t> reds;
    for (int y = 0; y < 16; y++) {
      // Red is byte 2 of a pixel. The values are stored row by row, so index 16 * y + x belongs to
      // pixel (x, y).
      for (int x = 0; x < 16; x++) reds.push_back(f.row(y)[3 * x + 2]);
    }
    return reds;
  };
  std::vector<uint8_t> flat = gradient(0), tall = gradient(90), diagonal = gradient(45);
  // At 0 degrees rows are alike and red grows to the right; at 90 degrees columns are alike and it
  // grows downwards. Index 16 * 15 is the first pixel of the last row.
  EXPECT_EQ(flat[0], flat[16]);
  EXPECT_LT(flat[0], flat[15]);
  EXPECT_EQ(tall[0], tall[15]);
  EXPECT_LT(tall[0], tall[16 * 15]);
  // At 45 degrees each pixel lies midway between the horizontal and the vertical gradient, within
  // one step of rounding.
  for (size_t i = 0; i < flat.size(); i++) EXPECT_NEAR(diagonal[i], (flat[i] + tall[i]) / 2.0, 1.0) << i;
  // Angles a full turn apart have to give identical pictures.
  EXPECT_EQ(gradient(-90), gradient(270));
}

TEST_F(BitmapTest, StereoTakesBlueAndGreenFromTheFirstAndRedFromTheSecond) {
  run("set b24 = _FILLbitmap _CRbitmap chn 2 2 0x112233; set c24 = _FILLbitmap _CRbitmap chn 2 2 0x445566; 0");
  run("_GETpixel24 _STEREObitmap _CRbitmap chn 2 2 b24 c24 1 1");
  // Blue 0x11 and green 0x22 come from b24, and red 0x66, the low byte, from c24.
  EXPECT_EQ(resultInt(), 0x112266);
  // All three sizes must agree. The odd one is the last argument here, and the log lists the sizes
  // in argument order.
  run("_STEREObitmap b24 b24 _CRbitmap chn 1 1");
  EXPECT_EQ(result(), NIL);
  EXPECT_TRUE(logged("sizes : (2 x 2) (2 x 2) (1 x 1)"));
}

// Calls _color_convert directly instead of through a script, which lets the tests pass raw formats
// and NIL values.
class ColourConvertTest : public BitmapTest {
 protected:
  // _color_convert of value, formats and a palette pushed as the native finds them.
  int32_t convert(int32_t value, int32_t from, int32_t to, int32_t palette = NIL) {
    // The push order is the argument order, so the palette ends up on top of the stack. The native
    // has to take all four values and leave one result, which is pulled afterwards.
    ww->MMpush(m, value);
    ww->MMpush(m, from);
    ww->MMpush(m, to);
    ww->MMpush(m, palette);
    EXPECT_EQ(_color_convert(m), 0);
    return ww->MMpull(m);
  }
};

TEST_F(ColourConvertTest, FifteenBitFieldsBecomeTheTopBitsOfBytes) {
  // The five red bits 0x7C00 >> 10 = 31 move to the top of their byte: 31 << 3 = 0xF8. The low
  // three bits stay 0.
  EXPECT_EQ(convert(ITOO(0x7C00), ITOO(1), ITOO(2)), ITOO(0xF80000));
  EXPECT_EQ(convert(ITOO(0x7C00), ITOO(1), ITOO(4)), ITOO(0xF8));
  EXPECT_EQ(convert(ITOO(0xF80000), ITOO(2), ITOO(1)), ITOO(0x7C00));
  // Formats 4 and 2 hold the same bytes in opposite order.
  EXPECT_EQ(convert(ITOO(0x123456), ITOO(4), ITOO(2)), ITOO(0x563412));
  // Equal formats hand the value back unchanged.
  EXPECT_EQ(convert(ITOO(5), ITOO(3), ITOO(3)), ITOO(5));
}

TEST_F(ColourConvertTest, BadArgumentsAnswerNilAndPalettesAreLookedUp) {
  EXPECT_EQ(convert(NIL, ITOO(1), ITOO(2)), NIL);
  // Format numbers outside the known range, above or below, answer NIL and are not used as table
  // positions.
  EXPECT_EQ(convert(ITOO(1), ITOO(7), ITOO(2)), NIL);
  EXPECT_EQ(convert(ITOO(1), ITOO(-1), ITOO(2)), NIL);
  EXPECT_EQ(convert(ITOO(1), ITOO(0), ITOO(2)), NIL);
  EXPECT_TRUE(logged("8 bits conversions need a 256 RGB palette"));
  // Entry 10 of the palette takes positions 30 to 32; all other entries are black.
  run("let mktab 768 0 -> t in (set t.30 = 1; set t.31 = 2; set t.32 = 3; t)");
  int32_t palette = result();
  EXPECT_EQ(convert(ITOO(10), ITOO(0), ITOO(2), palette), ITOO(0x010203));
  EXPECT_EQ(convert(ITOO(0x030201), ITOO(2), ITOO(0), palette), ITOO(10));
  // A colour that the palette does not contain is logged and answers index 0 instead of NIL.
  EXPECT_EQ(convert(ITOO(0x00FFFF), ITOO(2), ITOO(0), palette), ITOO(0));
  EXPECT_TRUE(logged("couldn't find ant correspondance"));
  // Index 300 is beyond the 256 entries of the palette and must be refused before the lookup.
  EXPECT_EQ(convert(ITOO(300), ITOO(0), ITOO(2), palette), NIL);
}

}  // namespace
