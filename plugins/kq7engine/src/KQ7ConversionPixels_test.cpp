// The pixel conversions: the row split, block copies and per-row copies, the formats against OGRE's
// own unpacking, alpha layers, bilinear taps and weights, sources one pixel wide or high (exact-size
// buffers, so that the sanitizer pass sees any read outside), pixel boxes and raw sources, and the
// inputs that convert nothing.
#include "KQ7ConversionTools.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "callback_table.h"
#include "plugin_kernel.h"
#include "testsupport/machine_fixture.h"

namespace {

using KQ7::ConversionTools;
using KQ7::ObjBitmap;

// A bitmap over a buffer of exactly its rows, filled with a pattern of its own.
struct TestBitmap {
  // Fills the rows from a linear congruential generator whose unsigned arithmetic wraps, so one
  // seed gives the same bytes in every run. The buffer is exactly bytesPerLine * height, with
  // nothing behind the last line. fields.pixels points into bytes, so a copied TestBitmap would
  // still refer to the first one's buffer.
  TestBitmap(int width, int height, int bytesPerPixel, int bytesPerLine, unsigned seed) : bytes(size_t(bytesPerLine) * height) {
    for (auto& b : bytes) b = static_cast<unsigned char>((seed = seed * 1103515245u + 12345u) >> 16);
    fields.width = width;
    fields.height = height;
    fields.bytesPerPixel = bytesPerPixel;
    fields.bitsPerPixel = bytesPerPixel * 8;
    fields.bytesPerLine = bytesPerLine;
    fields.pixels = bytes.data();
  }
  // Steps by bytesPerLine, so padded lines are honoured: with 3-byte pixels in 24-byte lines, (2,
  // 1) lies at 24 + 6 = 30.
  const unsigned char* at(int x, int y) const { return bytes.data() + size_t(y) * fields.bytesPerLine + size_t(x) * fields.bytesPerPixel; }
  std::vector<unsigned char> bytes;
  ObjBitmap fields;
};

// Points the global ww at the fixture's own machine for one test and puts the previous pointer
// back afterwards. gtest builds a new fixture for each test, so each has a LogCapture of its own.
class PixelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SCinitCBm(&wcb);
    saved = ww;
    ww = &wcb;
  }
  void TearDown() override { ww = saved; }
  CBmachine* saved = nullptr;
  LogCapture log;
};

TEST(RowSplit, WorkersAndTheirRanges) {
  using Ranges = std::vector<ConversionTools::RowRange>;
  // Each worker gets 9 / 4 = 2 rows and the last also takes the remainder, hence 6 to 9.
  EXPECT_EQ(ConversionTools::SplitRows(9, 4), (Ranges{{0, 2}, {2, 4}, {4, 6}, {6, 9}}));
  // Eight rows stay in one range however many processors there are; nine are split. That is why
  // many bitmaps below are nine or ten rows high.
  EXPECT_EQ(ConversionTools::SplitRows(8, 16), (Ranges{{0, 8}}));
  // A processor count of 0 still gives one range, so no row is lost.
  EXPECT_EQ(ConversionTools::SplitRows(9, 0), (Ranges{{0, 9}}));
  EXPECT_TRUE(ConversionTools::SplitRows(0, 4).empty());
  // With more processors than rows the share is 9 / 16 = 0: fifteen workers get empty ranges and
  // the last one takes all nine rows.
  const Ranges sixteen = ConversionTools::SplitRows(9, 16);
  ASSERT_EQ(sixteen.size(), 16u);
  for (size_t k = 0; k + 1 < sixteen.size(); k++) EXPECT_EQ(sixteen[k].first, sixteen[k].second) << k;
  EXPECT_EQ(sixteen.back(), ConversionTools::RowRange(0, 9));
  // hardware_concurrency() may return 0 when the count is not known, hence the floor of 1.
  const unsigned here = std::max(1u, std::thread::hardware_concurrency());
  EXPECT_EQ(ConversionTools::SplitRows(9, here).size(), here);
}

TEST_F(PixelTest, RgbCopiesRowsTightlyPacked) {
  // Both widths use 24-byte lines. Eight pixels fill them, while seven use 21 bytes and leave 3 of
  // padding that must not reach the output.
  for (int width : {7, 8}) {
    TestBitmap bitmap(width, 9, 3, 24, 5u + width);
    // One byte more than the pixels need, as a guard: a write past the last row changes the 0xAB
    // checked below.
    std::vector<unsigned char> out(size_t(width) * 3 * 9 + 1, 0xAB);
    ConversionTools::ZelmBitmapGetRGB(&bitmap.fields, out.data());
    for (int y = 0; y < 9; y++) {
      EXPECT_EQ(memcmp(out.data() + y * width * 3, bitmap.at(0, y), size_t(width) * 3), 0) << "width " << width << " row " << y;
    }
    EXPECT_EQ(out.back(), 0xAB) << "width " << width;
  }
}

TEST_F(PixelTest, FormatsMatchOgresUnpacking) {
  // Both sources have padded lines, 21 of 24 bytes and 7 of 8, so a stride taken from the width or
  // from the other bitmap would show as wrong pixels.
  TestBitmap bitmap(7, 10, 3, 24, 11u);
  TestBitmap alpha(7, 10, 1, 8, 12u);
  const Ogre::PixelFormat formats[] = {Ogre::PF_A8R8G8B8, Ogre::PF_R8G8B8, Ogre::PF_B8G8R8A8, Ogre::PF_BYTE_RGBA,
                                       Ogre::PF_A4R4G4B4};
  for (Ogre::PixelFormat format : formats) {
    for (ObjBitmap* layer : {&alpha.fields, static_cast<ObjBitmap*>(nullptr)}) {
      const size_t pixel = Ogre::PixelUtil::getNumElemBytes(format);
      std::vector<unsigned char> out(7 * 10 * pixel);
      ConversionTools::ZelmBitmapGetRGBA(&bitmap.fields, layer, format, out.data());
      int depths[4];
      Ogre::PixelUtil::getBitDepths(format, depths);
      // The count of low bits the format drops, taken from red for all four channels: 0 for the
      // 8-bit formats, 4 for A4R4G4B4, where only the upper half of each byte is compared. A
      // format with uneven depths, such as A1R5G5B5, would need a shift per channel.
      const int keep = 8 - depths[0];
      for (int y = 0; y < 10; y++) {
        for (int x = 0; x < 7; x++) {
          Ogre::uint8 r, g, b, a;
          Ogre::PixelUtil::unpackColour(&r, &g, &b, &a, format, out.data() + (y * 7 + x) * pixel);
          const unsigned char* p = bitmap.at(x, y);
          // OGRE unpacks a format without alpha as 255, and a missing layer must also give opaque
          // pixels.
          const unsigned wantA = !Ogre::PixelUtil::hasAlpha(format) ? 255 : layer ? *alpha.at(x, y) : 255;
          // Bitmap pixels are stored blue, green, red, so red is p[2].
          ASSERT_EQ(r >> keep, p[2] >> keep) << Ogre::PixelUtil::getFormatName(format) << " " << x << "," << y;
          ASSERT_EQ(g >> keep, p[1] >> keep);
          ASSERT_EQ(b >> keep, p[0] >> keep);
          ASSERT_EQ(a >> keep, wantA >> keep);
        }
      }
    }
  }
  // The default form is A8R8G8B8.
  std::vector<unsigned char> byFormat(7 * 10 * 4), byDefault(7 * 10 * 4);
  ConversionTools::ZelmBitmapGetRGBA(&bitmap.fields, &alpha.fields, Ogre::PF_A8R8G8B8, byFormat.data());
  ConversionTools::ZelmBitmapGetRGBA(&bitmap.fields, &alpha.fields, byDefault.data());
  EXPECT_EQ(byFormat, byDefault);
}

// Reads the A8R8G8B8 pixel (x, y) of a destination `width` wide.
std::array<Ogre::uint8, 4> argb(const std::vector<unsigned char>& out, int width, int x, int y) {
  // Returned in the order red, green, blue, alpha. The offset assumes rows without gaps, so this
  // does not suit a box with a wider pitch.
  std::array<Ogre::uint8, 4> c;
  Ogre::PixelUtil::unpackColour(&c[0], &c[1], &c[2], &c[3], Ogre::PF_A8R8G8B8, out.data() + (y * width + x) * 4);
  return c;
}

// The expected bilinear value: the four weights add up to 1 and the sum is cut, not rounded. For
// 10, 20, 30, 41 with dx = dy = 0.5 it is 25.25, giving 25. Results are compared exactly, so the
// cut has to match the worker's.
unsigned weighted(unsigned tl, unsigned tr, unsigned bl, unsigned br, float dx, float dy) {
  return unsigned(tl * ((1 - dx) * (1 - dy)) + tr * (dx * (1 - dy)) + bl * ((1 - dx) * dy) + br * (dx * dy));
}

TEST_F(PixelTest, BilinearTapsAndWeights) {
  TestBitmap bitmap(2, 2, 3, 8, 21u);
  TestBitmap alpha(2, 2, 1, 4, 22u);
  std::vector<unsigned char> out(4 * 4 * 4);
  ConversionTools::ZelmBitmapGetRGBA(&bitmap.fields, &alpha.fields, 4, 4, Ogre::PF_A8R8G8B8, out.data());
  // Checks a pixel on the diagonal, where the horizontal and vertical fractions are both d. The
  // index 2 - ch turns argb's red-first order into the bitmap's blue-first bytes.
  auto expect = [&](int x, int y, float d) {
    const auto c = argb(out, 4, x, y);
    for (int ch = 0; ch < 3; ch++) {
      const unsigned want = weighted(bitmap.at(0, 0)[2 - ch], bitmap.at(1, 0)[2 - ch], bitmap.at(0, 1)[2 - ch],
                                     bitmap.at(1, 1)[2 - ch], d, d);
      EXPECT_EQ(c[ch], want) << x << "," << y << " channel " << ch;
    }
    EXPECT_EQ(c[3], weighted(*alpha.at(0, 0), *alpha.at(1, 0), *alpha.at(0, 1), *alpha.at(1, 1), d, d));
  };
  // Each destination pixel moves (2 - 1) / 4 = 0.25 source pixels, so x = 3 taps at 0.75 and x = 2
  // at 0.5. At 0 the whole weight is on the top left pixel.
  expect(3, 3, 0.75f);
  expect(2, 2, 0.5f);
  expect(0, 0, 0.0f);
}

TEST_F(PixelTest, OnePixelWideOrHighSourcesStayInside) {
  struct Row {
    int width, height;
  };
  for (const Row& r : {Row{1, 5}, Row{5, 1}, Row{1, 1}}) {
    // No line padding here: a tap to the right of a single column, or below a single row, could
    // leave the buffer at its end.
    TestBitmap bitmap(r.width, r.height, 3, r.width * 3, 31u);
    TestBitmap alpha(r.width, r.height, 1, r.width, 32u);
    std::vector<unsigned char> out(4 * 4 * 4);
    ConversionTools::ZelmBitmapGetRGBA(&bitmap.fields, &alpha.fields, 4, 4, Ogre::PF_A8R8G8B8, out.data());
    // Along the single column (or row) the taps fall on the same pixel on both sides.
    const auto c = argb(out, 4, 3, 3);
    // The position of destination pixel 3 along the longer side: for five pixels (5 - 1) * 0.75 =
    // 3, for a 1x1 source 0.
    const float d = r.width == 1 ? (r.height - 1) * 0.75f : (r.width - 1) * 0.75f;
    // The second tap is held at the last pixel; for a 1x1 source both indices are 0.
    const int i0 = int(d), i1 = std::min(i0 + 1, std::max(r.width, r.height) - 1);
    const float f = d - i0;
    auto px = [&](int i) { return r.width == 1 ? bitmap.at(0, i) : bitmap.at(i, 0); };
    auto al = [&](int i) { return r.width == 1 ? *alpha.at(0, i) : *alpha.at(i, 0); };
    const float dx = r.width == 1 ? 0 : f, dy = r.width == 1 ? f : 0;
    // In a column the left and right taps coincide and only dy counts; in a row the upper and
    // lower taps coincide and only dx counts.
    const unsigned red = r.width == 1 ? weighted(px(i0)[2], px(i0)[2], px(i1)[2], px(i1)[2], dx, dy)
                                      : weighted(px(i0)[2], px(i1)[2], px(i0)[2], px(i1)[2], dx, dy);
    EXPECT_EQ(c[0], red) << r.width << "x" << r.height;
    const unsigned a = r.width == 1 ? weighted(al(i0), al(i0), al(i1), al(i1), dx, dy)
                                    : weighted(al(i0), al(i1), al(i0), al(i1), dx, dy);
    EXPECT_EQ(c[3], a) << r.width << "x" << r.height;
  }
}

TEST_F(PixelTest, NearestWorkerRepeatsPixels) {
  TestBitmap bitmap(2, 2, 3, 6, 41u);
  std::vector<unsigned char> out(4 * 4 * 4);
  // Calls the worker directly on this thread, so the record is filled by hand. Its alpha stays
  // null, which is why 255 is expected below.
  ConversionTools::SConvertBuffer b;
  b.source = bitmap.bytes.data();
  b.destination = out.data();
  b.width = b.height = 4;
  b.sourceRowBytes = 6;
  b.destinationRowBytes = 16;
  b.sourcePixelBytes = 3;
  b.sourceWidth = b.sourceHeight = 2;
  // A step of 0x8000 is half a source pixel with 16 fraction bits, so destinations 0, 1, 2, 3 read
  // sources 0, 0, 1, 1, the same as x / 2.
  ConversionTools::bitmapsToScaleBuffNearest(0, 4, b, Ogre::PF_A8R8G8B8, 0x8000, 0x8000);
  for (int y = 0; y < 4; y++) {
    for (int x = 0; x < 4; x++) {
      const auto c = argb(out, 4, x, y);
      EXPECT_EQ(c[0], bitmap.at(x / 2, y / 2)[2]) << x << "," << y;
      EXPECT_EQ(c[3], 255);
    }
  }
}

TEST_F(PixelTest, PixelBoxesOfTheSameAndOtherSizes) {
  TestBitmap bitmap(5, 9, 3, 16, 51u);
  // Same size in R8G8B8: the bytes as they are, by one copy when the line lengths agree (4 wide)
  // and pixel by pixel when they do not (5 wide, lines of 16 bytes).
  for (int width : {4, 5}) {
    // Line length is 12 for width 4, exactly its pixels, and 16 for width 5, one byte more than
    // its 15.
    TestBitmap source(width, 9, 3, 16 - (width == 4) * 4, 52u);
    std::vector<unsigned char> same(size_t(width) * 3 * 9);
    ConversionTools::ZelmBitmapGetRGBA(&source.fields, nullptr, Ogre::PixelBox(width, 9, 1, Ogre::PF_R8G8B8, same.data()));
    for (int y = 0; y < 9; y++) EXPECT_EQ(memcmp(same.data() + y * width * 3, source.at(0, y), width * 3), 0) << y;
  }

  // A wider pitch: each row starts at its pitch, the gap is left alone.
  std::vector<unsigned char> wide(8 * 4 * 9, 0xCD);
  Ogre::PixelBox pitched(5, 9, 1, Ogre::PF_A8R8G8B8, wide.data());
  // rowPitch counts pixels, not bytes: 8 pixels of 4 bytes put rows 32 bytes apart, of which 5 * 4
  // = 20 are written.
  pitched.rowPitch = 8;
  ConversionTools::ZelmBitmapGetRGBA(&bitmap.fields, nullptr, pitched);
  std::vector<unsigned char> tight(5 * 4 * 9);
  ConversionTools::ZelmBitmapGetRGBA(&bitmap.fields, nullptr, Ogre::PF_A8R8G8B8, tight.data());
  for (int y = 0; y < 9; y++) {
    EXPECT_EQ(memcmp(wide.data() + y * 32, tight.data() + y * 20, 20), 0) << y;
    EXPECT_EQ(wide[y * 32 + 20], 0xCD);
  }

  // Another size scales as the sized form does.
  std::vector<unsigned char> scaledBox(3 * 4 * 12), scaled(3 * 4 * 12);
  // Five by nine to three by twelve shrinks one side and enlarges the other in the same call.
  ConversionTools::ZelmBitmapGetRGBA(&bitmap.fields, nullptr,
                                     Ogre::PixelBox(3, 12, 1, Ogre::PF_A8R8G8B8, scaledBox.data()));
  ConversionTools::ZelmBitmapGetRGBA(&bitmap.fields, nullptr, 3, 12, Ogre::PF_A8R8G8B8, scaled.data());
  EXPECT_EQ(scaledBox, scaled);
}

TEST_F(PixelTest, ByteBgrTakesTheBitmapRowsAsTheyAreAtAnyPitch) {
  // Lines padded past the width, and a box whose pitch is wider again, its buffer ending with the
  // last row's pixels: the rows land at their pitch, the gaps and the bytes after stay untouched,
  // and an alpha layer (which the format has no room for) changes nothing.
  TestBitmap bitmap(5, 9, 3, 16, 55u);
  TestBitmap alpha(5, 9, 1, 8, 56u);
  // Eight full pitches of 21 bytes plus 15 for the last row, 183 in all. Writing a whole pitch for
  // the last row would run past the buffer.
  const size_t pitchBytes = 7 * 3, last = 8 * pitchBytes + 5 * 3;
  for (ObjBitmap* layer : {static_cast<ObjBitmap*>(nullptr), &alpha.fields}) {
    std::vector<unsigned char> wide(last, 0xCD);
    Ogre::PixelBox pitched(5, 9, 1, Ogre::PF_BYTE_BGR, wide.data());
    pitched.rowPitch = 7;
    pitched.slicePitch = 7 * 9;
    ConversionTools::ZelmBitmapGetRGBA(&bitmap.fields, layer, pitched);
    std::vector<unsigned char> tight(5 * 3 * 9, 0xCD);
    // The sized form at the source's own size has to copy: scaling with a step of 4 / 5 would
    // blend neighbouring pixels.
    ConversionTools::ZelmBitmapGetRGBA(&bitmap.fields, layer, 5, 9, Ogre::PF_BYTE_BGR, tight.data());
    for (int y = 0; y < 9; y++) {
      EXPECT_EQ(memcmp(wide.data() + y * pitchBytes, bitmap.at(0, y), 15), 0) << y;
      EXPECT_EQ(memcmp(tight.data() + y * 15, bitmap.at(0, y), 15), 0) << y;
      // The last row has no gap behind it, so index 8 would read past the buffer.
      if (y < 8) EXPECT_EQ(wide[y * pitchBytes + 15], 0xCD) << y;
    }
  }
}

TEST_F(PixelTest, RawSourcesTakeAlphaFromTheFourthByte) {
  // Takes no alpha layer: with four bytes per pixel, the fourth is filtered with the same weights
  // as the colours.
  TestBitmap raw(2, 2, 4, 8, 61u);
  std::vector<unsigned char> out(4 * 4 * 4);
  ConversionTools::ZelmBitmapGetRGBA(raw.bytes.data(), 2, 2, 4, 8, 4, 4, Ogre::PF_A8R8G8B8, out.data());
  const auto c = argb(out, 4, 3, 3);
  EXPECT_EQ(c[3], weighted(raw.at(0, 0)[3], raw.at(1, 0)[3], raw.at(0, 1)[3], raw.at(1, 1)[3], 0.75f, 0.75f));
  EXPECT_EQ(c[0], weighted(raw.at(0, 0)[2], raw.at(1, 0)[2], raw.at(0, 1)[2], raw.at(1, 1)[2], 0.75f, 0.75f));
}

TEST_F(PixelTest, InputsThatConvertNothing) {
  TestBitmap bitmap(4, 4, 3, 12, 71u);
  TestBitmap shortLines(4, 4, 3, 8, 72u);
  TestBitmap grey(4, 4, 1, 4, 73u);
  // Every call below gets the same output buffer, compared once at the end, so a mismatch there
  // does not tell which call wrote.
  const std::vector<unsigned char> untouched(4 * 4 * 4, 0x5A);
  std::vector<unsigned char> out = untouched;
  ConversionTools::ZelmBitmapGetRGBA(nullptr, nullptr, out.data());
  ConversionTools::ZelmBitmapGetRGBA(&bitmap.fields, nullptr, nullptr);
  ConversionTools::ZelmBitmapGetRGBA(&shortLines.fields, nullptr, out.data());
  ConversionTools::ZelmBitmapGetRGBA(&grey.fields, nullptr, out.data());
  ConversionTools::ZelmBitmapGetRGB(&shortLines.fields, out.data());
  ConversionTools::ZelmBitmapGetRGBA(&bitmap.fields, nullptr, 0, 4, Ogre::PF_A8R8G8B8, out.data());
  ConversionTools::ZelmBitmapGetRGBA(&bitmap.fields, nullptr, Ogre::PixelBox(4, 4, 1, Ogre::PF_A8R8G8B8, nullptr));
  // Lines of 8 bytes cannot hold 4 * 3 = 12; the next call has long enough lines but an
  // unsupported pixel size of 2.
  ConversionTools::ZelmBitmapGetRGBA(bitmap.bytes.data(), 4, 4, 3, 8, 4, 4, Ogre::PF_A8R8G8B8, out.data());
  ConversionTools::ZelmBitmapGetRGBA(bitmap.bytes.data(), 4, 4, 2, 12, 4, 4, Ogre::PF_A8R8G8B8, out.data());
  // DXT1 stores compressed blocks, so there is no single pixel to write.
  ConversionTools::ZelmBitmapGetRGBA(&bitmap.fields, nullptr, Ogre::PF_DXT1, out.data());
  ConversionTools::ZelmBitmapGetRGBA(&bitmap.fields, nullptr, Ogre::PF_UNKNOWN, out.data());
  TestBitmap huge(4, 4, 3, 12, 74u);
  // Only the height field grows; the buffer still has four rows. 12 * 2^28 bytes exceed the int
  // range, and the size has to be refused before any pixel is read.
  huge.fields.height = 1 << 28;
  ConversionTools::ZelmBitmapGetRGBA(&huge.fields, nullptr, out.data());
  EXPECT_EQ(out, untouched);
  EXPECT_TRUE(log.contains("ConversionTools: bitmap lines shorter than its width, nothing converted\n")) << log.text();
  EXPECT_TRUE(log.contains("ConversionTools: bitmap is not a 24-bit colour bitmap, nothing converted\n"));
  EXPECT_TRUE(log.contains("ConversionTools: source pixels or lines too short, nothing converted\n"));
  EXPECT_TRUE(log.contains("ConversionTools: destination format or size cannot be written, nothing converted\n"));
  EXPECT_TRUE(log.contains("ConversionTools: bitmap larger than any bitmap may be, nothing converted\n"));
}

TEST_F(PixelTest, AnAlphaLayerOfAnotherSizeIsNotUsed) {
  TestBitmap bitmap(4, 4, 3, 12, 81u);
  // Its lines of 4 bytes would be long enough, so only the width of 3 rules it out. The other
  // layer has the right size but 2-byte lines for 4 pixels.
  TestBitmap small(3, 4, 1, 4, 82u);
  TestBitmap shortLines(4, 4, 1, 2, 83u);
  std::vector<unsigned char> opaque(4 * 4 * 4), withSmall(4 * 4 * 4), withShort(4 * 4 * 4);
  ConversionTools::ZelmBitmapGetRGBA(&bitmap.fields, nullptr, opaque.data());
  ConversionTools::ZelmBitmapGetRGBA(&bitmap.fields, &small.fields, withSmall.data());
  ConversionTools::ZelmBitmapGetRGBA(&bitmap.fields, &shortLines.fields, withShort.data());
  // Unlike a bad colour bitmap, a bad layer does not stop the conversion: the result equals the
  // one without a layer.
  EXPECT_EQ(withSmall, opaque);
  EXPECT_EQ(withShort, opaque);
  EXPECT_TRUE(log.contains("ConversionTools: alpha layer size differs from bitmap, ignored\n")) << log.text();
  EXPECT_TRUE(log.contains("ConversionTools: alpha layer lines shorter than its width, ignored\n"));
}

}  // namespace
