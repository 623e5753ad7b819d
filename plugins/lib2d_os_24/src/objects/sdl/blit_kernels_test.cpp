// The pixel loops, the colour helpers and the clip helpers on plain buffers: blend rules, stretch
// stepping, transparency and the rectangles the clips leave.
#include "blit_kernels.h"

#include <gtest/gtest.h>

#include <vector>

#include "bitmap.h"

namespace {

TEST(BlitKernels, TheTwoBlendRulesDifferOnlyWhereThePartSays) {
  struct Case {
    // In the third case the product is -1. Signed division rounds it to 0 and leaves 1; as an
    // unsigned number divided by 255 it has a low byte of 1, which makes 2. In the last case the
    // source is the brighter one, the product is positive and the rules agree.
    int a, s, d, unsignedRule, signedRule;
  } cases[] = {{128, 0, 255, 128, 127}, {128, 0, 200, 100, 100}, {1, 0, 1, 2, 1}, {200, 255, 0, 200, 200}};
  for (const Case& c : cases) {
    uint8_t dst[3] = {uint8_t(c.d), uint8_t(c.d), uint8_t(c.d)}, src[3] = {uint8_t(c.s), uint8_t(c.s), uint8_t(c.s)};
    uint8_t alpha = uint8_t(c.a);
    // One pixel: colour strides of 3, an alpha stride of 1, and -1 for no transparent colour.
    alphaBlit(dst, src, &alpha, 3, 3, 1, 0, 0, 0, 0, 1, 1, -1);
    EXPECT_EQ(dst[0], c.unsignedRule) << c.a << " " << c.s << " " << c.d;
    EXPECT_EQ(dst[2], c.unsignedRule);
    uint8_t dst2[3] = {uint8_t(c.d), uint8_t(c.d), uint8_t(c.d)};
    // The corners are inclusive, so all zeros still cover one pixel.
    alphaStretchBlit(dst2, src, &alpha, 3, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0, -1);
    EXPECT_EQ(dst2[1], c.signedRule) << c.a << " " << c.s << " " << c.d;
  }
}

TEST(BlitKernels, OpaqueAndClearAlphaCopyOrLeaveThePixel) {
  // The first pixel is opaque and the second clear, so only the first three bytes may change.
  uint8_t src[6] = {1, 2, 3, 4, 5, 6}, dst[6] = {9, 9, 9, 9, 9, 9}, alpha[2] = {255, 0};
  alphaBlit(dst, src, alpha, 6, 6, 2, 0, 0, 0, 0, 2, 1, -1);
  const uint8_t want[6] = {1, 2, 3, 9, 9, 9};
  EXPECT_EQ(memcmp(dst, want, 6), 0);
}

TEST(BlitKernels, ABlendOntoAClearDestinationScalesTheSourceAndRaisesItsAlpha) {
  uint8_t dst[3] = {0, 0, 0}, dstAlpha = 0, src[3] = {200, 200, 200}, alpha = 128;
  alphaBlit2(dst, &dstAlpha, src, &alpha, 3, 1, 3, 1, 0, 0, 0, 0, 1, 1, -1);
  // 200 * 128 / 255 is 100 after rounding down, and an empty destination takes on the source alpha
  // of 128.
  EXPECT_EQ(dst[0], 100);
  EXPECT_EQ(dstAlpha, 128);
  // Onto a half-covered pixel the blend is the unsigned rule and the alpha grows again.
  uint8_t dst2[3] = {255, 255, 255}, dstAlpha2 = 128, src2[3] = {0, 0, 0};
  alphaStretchBlit2(dst2, &dstAlpha2, src2, &alpha, 3, 1, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0, -1);
  // The signed rule would give 127, so this also shows that the stretch with destination alpha
  // doesn't follow alphaStretchBlit.
  EXPECT_EQ(dst2[0], 128);
  EXPECT_EQ(dstAlpha2, 128 + 128 * 127 / 255);
}

TEST(BlitKernels, TransparencySkipsOnlyThatColour) {
  // Pixels black, red (colour 0xFF), black.
  uint8_t src[9] = {0, 0, 0, 0, 0, 255, 0, 0, 0};
  uint8_t dst[9];
  // No source byte is 7, so a 7 left in the result marks a pixel that wasn't written.
  memset(dst, 7, 9);
  // Transparency 0 means black, not "none"; the call with -1 below is the one that copies
  // everything.
  classicBlit(dst, src, 9, 9, 0, 0, 0, 0, 3, 1, 0);
  const uint8_t skipBlack[9] = {7, 7, 7, 0, 0, 255, 7, 7, 7};
  EXPECT_EQ(memcmp(dst, skipBlack, 9), 0);
  memset(dst, 7, 9);
  classicBlit(dst, src, 9, 9, 0, 0, 0, 0, 3, 1, -1);
  EXPECT_EQ(memcmp(dst, src, 9), 0);
  memset(dst, 7, 9);
  uint8_t alpha[3] = {255, 255, 255};
  // Even at alpha 255 the red pixel is skipped, because its colour is tested first.
  alphaBlit(dst, src, alpha, 9, 9, 3, 0, 0, 0, 0, 3, 1, 0xFF);
  const uint8_t skipRed[9] = {0, 0, 0, 7, 7, 7, 0, 0, 0};
  EXPECT_EQ(memcmp(dst, skipRed, 9), 0);
}

TEST(BlitKernels, StretchingThreeColumnsToFiveRepeatsTheFirstTwo) {
  // Each pixel holds its own column number, so a destination byte tells which source column it
  // came from.
  uint8_t src[9] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
  uint8_t dst[15] = {};
  classicStretchBlit(dst, src, 15, 9, 0, 0, 4, 0, 0, 0, 2, 0, -1);
  const int columns[5] = {0, 0, 1, 1, 2};
  for (int i = 0; i < 5; i++) EXPECT_EQ(dst[3 * i], columns[i]) << i;
}

TEST(ColourHelpers, IntegersSplitIntoBlueGreenRedAndBack) {
  unsigned char b, g, r;
  // The top byte, 0x7F, belongs to no channel and is dropped, so the way back gives 0x123456.
  _COLOR_I_TO_BGR(0x7F123456, &b, &g, &r);
  EXPECT_EQ(b, 0x12);
  EXPECT_EQ(g, 0x34);
  EXPECT_EQ(r, 0x56);
  EXPECT_EQ(_COLOR_BGR_TO_I(b, g, r), 0x123456);
  _COLOR_I16_TO_BGR(0x7FFF, &b, &g, &r);
  // A full 5-bit field of 31 becomes 31 * 8 = 248; the low three bits stay 0.
  EXPECT_EQ(b, 0xF8);
  EXPECT_EQ(g, 0xF8);
  EXPECT_EQ(r, 0xF8);
  // The low three bits of a channel are lost, so 0x08 is the smallest red that still counts, as 1.
  EXPECT_EQ(_COLOR_BGR_TO_I15(0xFF, 0, 0x08), (31 << 10) | 1);
}

TEST(Clips, ABlitWhollyOutsideIsFalseAndAPartialOneIsCut) {
  // In the third case two columns are cut on the left, which moves the source to 2, and a source 4
  // wide then leaves a width of 2. The fourth does the same with the sides exchanged. The last
  // holds 32-bit extremes in 64-bit fields.
  struct Case {
    int64_t dx, dy, sx, sy, w, h;
    bool ok;
    int64_t outDx, outSx, outW;
  } cases[] = {
      {0, 0, 10, 0, 4, 4, false, 0, 0, 0},
      {0, 0, -10, 0, 4, 4, false, 0, 0, 0},
      {-2, 0, 0, 0, 10, 1, true, 0, 2, 2},
      {1, 0, -1, 0, 10, 1, true, 2, 0, 2},
      {3, 0, 0, 0, 10, 1, true, 3, 0, 1},
      {0, 0, 0, 0, -1, 1, false, 0, 0, 0},
      {INT32_MIN, 0, INT32_MAX, 0, INT32_MAX, 1, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    int64_t dx = c.dx, dy = c.dy, sx = c.sx, sy = c.sy, w = c.w, h = c.h;
    bool ok = ClipBlit(4, 4, 4, 4, &dx, &dy, &sx, &sy, &w, &h);
    EXPECT_EQ(ok, c.ok) << c.dx << " " << c.sx << " " << c.w;
    // The outputs are compared only for a blit that is accepted.
    if (!ok || !c.ok) continue;
    EXPECT_EQ(dx, c.outDx);
    EXPECT_EQ(sx, c.outSx);
    EXPECT_EQ(w, c.outW);
  }
}

TEST(Clips, SimpleClipsKeepZeroWidthsAndRefuseNegativeOnes) {
  int64_t x = 0, y = 0, w = 0, h = 2;
  EXPECT_TRUE(ClipSimple(4, 4, &x, &y, &w, &h));
  // Columns -3 and -2 lie wholly to the left; cutting three columns from a width of 2 would leave
  // -1.
  x = -3, w = 2;
  EXPECT_FALSE(ClipSimple(4, 4, &x, &y, &w, &h));
  x = 2, w = 100, h = 100;
  EXPECT_TRUE(ClipSimple(4, 4, &x, &y, &w, &h));
  // From x = 2 only two of the four columns remain, while y = 0 keeps all four rows.
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 4);
}

TEST(Clips, StretchesStayInsideBothBitmaps) {
  struct Case {
    int64_t c[8];
  } cases[] = {
      {{-5, -5, 10, 10, 0, 0, 3, 3}},
      {{0, 0, 3, 3, -2, -2, 9, 9}},
      {{INT32_MIN, 0, INT32_MAX, 3, 0, 0, 3, 3}},
      {{0, 0, 3, 3, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}},
  };
  for (const Case& k : cases) {
    int64_t v[8];
    memcpy(v, k.c, sizeof v);
    // A refused stretch has no rectangle to check; an accepted one must have each inclusive corner
    // between 0 and 3.
    if (!ClipStretch(4, 4, 4, 4, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7])) continue;
    for (int i = 0; i < 8; i++) {
      EXPECT_GE(v[i], 0) << i;
      EXPECT_LT(v[i], 4) << i;
    }
  }
}

TEST(Palettes, TheLowestIndexWinsTies) {
  Palette same;
  // All entries are the same colour, so each is equally near and the first must win.
  memset(&same, 9, sizeof same);
  EXPECT_EQ(nearestPaletteEntry(same, 200, 0, 0), 0);
  Palette grey;
  greyRamp(grey);
  int table[256];
  ProjectionPalette(grey, grey, table);
  // Each grey is its own nearest entry, so projecting the ramp onto itself changes no index.
  for (int i = 0; i < 256; i++) ASSERT_EQ(table[i], i);
}

}  // namespace
