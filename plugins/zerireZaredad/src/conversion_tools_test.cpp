// ConversionTools on real bitmap records of the 2D plugin and on plain matrices: views, copy-back,
// merge and split, paired clipping and the blends.
#include "conversion_tools.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "toolkit_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Runs the operations mostly on small images whose bytes can be worked out by hand, and compares
// whole buffers where a stray write would matter. The ToolkitTest cases get bitmap records from
// the fixture's bitmap(), while the plain tests build matrices or fill in a record themselves.
// CopyBack prepares a numbered matrix and a marked bitmap before its tests, and filled and same
// make and compare the images of the blends. Rejected input is checked by an empty result, a false
// return or an unchanged destination.
Bytes bytesOf(const ObjBitmap& b) { return Bytes(b.pixels, b.pixels + b.byteSize()); }

TEST(ConversionTools, AlignmentPadsRowsToFourBytes) {
  struct Case {
    int width, bytesPerPixel, expected;
  };
  // Three pixels of 3 bytes take 9 and are padded to 12, four take 12 and need nothing, and five
  // single bytes grow to 8. A width of 0 stays 0.
  for (const Case& c : {Case{3, 3, 12}, Case{4, 3, 12}, Case{5, 1, 8}, Case{0, 3, 0}, Case{1, 4, 4}}) {
    EXPECT_EQ(ConversionTools::GetZelmBitmapAlignment(c.width, c.bytesPerPixel), c.expected)
        << c.width << " x " << c.bytesPerPixel;
  }
}

TEST(ConversionTools, BufferViewsArePaddedOrPackedAndKnowThreeDepths) {
  uint8_t pixels[64] = {};
  struct Case {
    int width, bytesPerPixel;
    bool aligned;
    size_t step;  // 0: empty
  };
  // Three 3-byte pixels step by 12 when padded and by 9 when packed; with 4 bytes per pixel the
  // packed row is already 12. Pixels of 2 or 5 bytes and a width of 0 must give an empty matrix.
  for (const Case& c : {Case{3, 3, true, 12}, Case{3, 3, false, 9}, Case{3, 1, true, 4}, Case{3, 4, false, 12},
                        Case{3, 2, true, 0}, Case{3, 5, false, 0}, Case{0, 3, true, 0}}) {
    cv::Mat view = ConversionTools::ZelmBitmapBufferToMat(pixels, c.width, c.bytesPerPixel == 0 ? 1 : 2,
                                                          c.bytesPerPixel, c.aligned);
    if (c.step == 0) {
      EXPECT_TRUE(view.empty()) << c.width << " " << c.bytesPerPixel;
      continue;
    }
    ASSERT_FALSE(view.empty());
    EXPECT_EQ(view.step[0], c.step);
    EXPECT_EQ(view.channels(), c.bytesPerPixel);
    // The same address shows that the view made no copy.
    EXPECT_EQ(view.data, pixels);
  }
  EXPECT_TRUE(ConversionTools::ZelmBitmapBufferToMat(nullptr, 3, 2, 3, true).empty());
}

TEST_F(ToolkitTest, ABitmapViewWritesIntoTheBitmapsPixels) {
  ObjBitmap b = bitmap("set b24 = _CRbitmap _channel 3 2; b24");
  ASSERT_EQ(b.bytesPerLine, 12);
  // New pixels are not cleared, and the comparison below covers all 24 bytes, padding included.
  memset(b.pixels, 0, size_t(b.byteSize()));
  cv::Mat view = ConversionTools::ZelmBitmapToMat(&b);
  ASSERT_EQ(view.type(), CV_8UC3);
  EXPECT_EQ(view.step[0], 12u);
  view.at<cv::Vec3b>(1, 2) = cv::Vec3b(7, 8, 9);
  Bytes expected(24, 0);
  // Row 1 starts at byte 12 and pixel 2 lies 6 bytes into it, hence 18.
  expected[18] = 7, expected[19] = 8, expected[20] = 9;
  EXPECT_EQ(bytesOf(b), expected);

  cv::Mat same;
  ConversionTools::ZelmBitmapToMatRGB(&b, same);
  EXPECT_EQ(same.data, b.pixels);
  // A null bitmap must leave the earlier view in place, not empty it.
  ConversionTools::ZelmBitmapToMatRGB(nullptr, same);
  EXPECT_EQ(same.data, b.pixels);
}

TEST_F(ToolkitTest, BitmapsThatCannotBeViewedGiveEmptyMatrices) {
  ObjBitmap real = bitmap("set b24 = _CRbitmap _channel 3 2; b24");
  ObjBitmap eight = bitmap("set b8 = _CRbitmap8 _channel 5 2; b8");
  EXPECT_EQ(ConversionTools::ZelmBitmapToMat(&eight).type(), CV_8UC1);
  EXPECT_EQ(ConversionTools::ZelmBitmapToMat(&eight).step[0], 8u);
  // Each change is made to a fresh copy of the valid record, so just one field is wrong at a time.
  auto changed = [&](auto change) {
    ObjBitmap b = real;
    change(b);
    return ConversionTools::ZelmBitmapToMat(&b).empty();
  };
  EXPECT_TRUE(changed([](ObjBitmap& b) { b.bytesPerPixel = 2; }));
  EXPECT_TRUE(changed([](ObjBitmap& b) { b.pixels = nullptr; }));
  EXPECT_TRUE(changed([](ObjBitmap& b) { b.width = 0; }));
  EXPECT_TRUE(changed([](ObjBitmap& b) { b.height = -1; }));
  // 9 bytes would hold the three pixels but fall short of the padded length of 12, which the view
  // uses as its step.
  EXPECT_TRUE(changed([](ObjBitmap& b) { b.bytesPerLine = 9; }));
  // The unchanged copy is viewable, which ties the failures above to the changed fields.
  EXPECT_FALSE(changed([](ObjBitmap&) {}));
  EXPECT_TRUE(ConversionTools::ZelmBitmapToMat(nullptr).empty());
}

// A 2 × 3 matrix of bytes 1, 2, 3 … and a padded 3 × 2 bitmap of 0xEE.
class CopyBack : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    b = bitmap("set b24 = _CRbitmap _channel 3 2; b24");
    // 0xEE lies outside the matrix's values 1 to 18, so a byte that was not written can be told
    // from a copied one.
    memset(b.pixels, 0xEE, size_t(b.byteSize()));
    // A newly allocated matrix has no gaps between rows, so its 2 × 3 × 3 = 18 bytes can be filled
    // in one run.
    for (int i = 0; i < 18; i++) matrix.data[i] = uint8_t(i + 1);
  }
  ObjBitmap b;
  cv::Mat matrix = cv::Mat(2, 3, CV_8UC3);
};

TEST_F(CopyBack, RgbCopiesRowsAndLeavesThePaddingAsItWas) {
  ConversionTools::MatToZelmBitmapRGB(matrix, &b);
  // Each row has 9 pixel bytes and 3 of padding, so the second matrix row, starting with 10, lands
  // at byte 12.
  Bytes expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0xEE, 0xEE, 0xEE, 10, 11, 12, 13, 14, 15, 16, 17, 18, 0xEE, 0xEE, 0xEE};
  EXPECT_EQ(bytesOf(b), expected);
}

TEST_F(CopyBack, BgrExchangesTheFirstAndThirdByteOfEachPixel) {
  ConversionTools::MatToZelmBitmapBGR(matrix, &b);
  Bytes expected = {3, 2, 1, 6, 5, 4, 9, 8, 7, 0xEE, 0xEE, 0xEE, 12, 11, 10, 15, 14, 13, 18, 17, 16, 0xEE, 0xEE, 0xEE};
  EXPECT_EQ(bytesOf(b), expected);
}

TEST_F(CopyBack, ARegionOfInterestIsCopiedRowByRow) {
  // The region's rows lie 15 bytes apart but hold only 9, so the matrix is not continuous and the
  // single-block copy must not be taken, whatever the bitmap's padding.
  cv::Mat large(4, 5, CV_8UC3, cv::Scalar(0, 0, 0));
  matrix.copyTo(large(cv::Rect(1, 1, 3, 2)));
  ConversionTools::MatToZelmBitmapRGB(large(cv::Rect(1, 1, 3, 2)), &b);
  // Byte 12 opens the second row, byte 20 is its last pixel byte and byte 21 its first padding
  // byte.
  EXPECT_EQ(b.pixels[12], 10);
  EXPECT_EQ(b.pixels[20], 18);
  EXPECT_EQ(b.pixels[21], 0xEE);
}

TEST_F(CopyBack, AMatrixOfAnotherShapeIsNotCopied) {
  Bytes before = bytesOf(b);
  // Wrong in turn are the rows, the columns, the channel count (too few, then too many), the depth
  // and, last, everything in an empty matrix.
  for (const cv::Mat& wrong : {cv::Mat(3, 3, CV_8UC3, cv::Scalar(1)), cv::Mat(2, 2, CV_8UC3, cv::Scalar(1)),
                               cv::Mat(2, 3, CV_8UC1, cv::Scalar(1)), cv::Mat(2, 3, CV_8UC4, cv::Scalar(1)),
                               cv::Mat(2, 3, CV_16UC3, cv::Scalar(1)), cv::Mat()}) {
    ConversionTools::MatToZelmBitmapRGB(wrong, &b);
    ConversionTools::MatToZelmBitmapBGR(wrong, &b);
  }
  ConversionTools::MatToZelmBitmapRGB(matrix, nullptr);
  EXPECT_EQ(bytesOf(b), before);
}

TEST(ConversionTools, ImagesOfManyMegabytesAreCopiedInStripesWithTheSameBytes) {
  // A row of 1921 × 3 = 5763 bytes is padded to 5764, leaving one padding byte to check. The 5764
  // × 1600 = 9,222,400 bytes make about 1.1 stripes, enough for copyRows to go through
  // parallel_for_.
  const int width = 1921, height = 1600, stride = ConversionTools::GetZelmBitmapAlignment(width, 3);
  std::vector<uint8_t> pixels(size_t(stride) * height, 0xEE), swapped(pixels);
  ObjBitmap b;
  b.width = width, b.height = height, b.bitsPerPixel = 24, b.bytesPerPixel = 3, b.bytesPerLine = stride;
  cv::Mat source(height, width, CV_8UC3);
  // The upper bound of randu is exclusive, so 256 lets the bytes reach 255.
  cv::randu(source, cv::Scalar::all(0), cv::Scalar::all(256));
  b.pixels = pixels.data();
  ConversionTools::MatToZelmBitmapRGB(source, &b);
  b.pixels = swapped.data();
  ConversionTools::MatToZelmBitmapBGR(source, &b);
  cv::Mat copied(height, width, CV_8UC3, pixels.data(), size_t(stride));
  cv::Mat reversed(height, width, CV_8UC3, swapped.data(), size_t(stride)), expected;
  // Swapping the first and third channel with OpenCV's own conversion gives an independent result
  // to hold the BGR copy against.
  cv::cvtColor(source, expected, cv::COLOR_BGR2RGB);
  // countNonZero takes one channel only, so the three are laid out as one wider row of bytes.
  EXPECT_EQ(cv::countNonZero(copied.reshape(1) != source.reshape(1)), 0);
  EXPECT_EQ(cv::countNonZero(reversed.reshape(1) != expected.reshape(1)), 0);
  // The last byte of the first row and the last byte of the final row are padding and must keep
  // their mark.
  EXPECT_EQ(pixels[size_t(stride) - 1], 0xEE);
  EXPECT_EQ(swapped[size_t(stride) * height - 1], 0xEE);
}

TEST_F(ToolkitTest, ColourAndAlphaMergeIntoFourChannelsAndSplitBack) {
  ObjBitmap colour = bitmap("set b24 = _CRbitmap _channel 3 2; b24");
  ObjBitmap alpha = bitmap("set b8 = _CRbitmap8 _channel 3 2; b8");
  for (int y = 0; y < 2; y++) {
    for (int x = 0; x < 3; x++) {
      uint8_t* p = colour.row(y) + 3 * x;
      // The first byte follows x and the second y, so exchanged axes or channels would show in the
      // merged pixel.
      p[0] = uint8_t(10 * x), p[1] = uint8_t(10 * y), p[2] = 99;
      alpha.row(y)[x] = uint8_t(x + y);
    }
  }
  cv::Mat merged;
  ConversionTools::ZelmBitmapToMatRGBA(&colour, &alpha, merged);
  ASSERT_EQ(merged.type(), CV_8UC4);
  // At x = 2, y = 1 the colour is 10 × 2, 10 × 1 and 99, and the alpha is 2 + 1.
  EXPECT_EQ(merged.at<cv::Vec4b>(1, 2), cv::Vec4b(20, 10, 99, 3));
  EXPECT_TRUE(merged.isContinuous());

  ObjBitmap colour2 = bitmap("set c24 = _CRbitmap _channel 3 2; c24");
  ObjBitmap alpha2 = bitmap("set b8 = _CRbitmap8 _channel 3 2; b8");
  colour2.row(0)[9] = 0x5A;  // new pixels are not cleared: mark the padding
  ConversionTools::MatToZelmBitmapRGBA(merged, &colour2, &alpha2);
  // Pixel 2 begins at byte 6 of its row, so bytes 6 and 8 are its first and third, while its alpha
  // is byte 2 of the other layer.
  EXPECT_EQ(colour2.row(1)[6], 20);
  EXPECT_EQ(colour2.row(1)[8], 99);
  EXPECT_EQ(alpha2.row(1)[2], 3);
  EXPECT_EQ(colour2.row(0)[9], 0x5A);  // a padding byte is no pixel

  ObjBitmap small = bitmap("set b8 = _CRbitmap8 _channel 2 2; b8");
  // Stays empty only if all three calls return before `out` is created: the first has an alpha
  // layer of another width, the second one of 3 bytes per pixel, the third no colour bitmap.
  cv::Mat untouched;
  ConversionTools::ZelmBitmapToMatRGBA(&colour, &small, untouched);
  ConversionTools::ZelmBitmapToMatRGBA(&colour, &colour2, untouched);
  ConversionTools::ZelmBitmapToMatRGBA(nullptr, &alpha, untouched);
  EXPECT_TRUE(untouched.empty());
}

// The two cuts are compared only when `inside` is true, so the cases that fail leave them empty.
struct ClipCase {
  cv::Size source, destination;
  cv::Rect sourceRect, destinationRect;
  bool inside;
  cv::Rect sourceCut, destinationCut;
};

TEST(ConversionTools, ClippingCutsBothRectanglesTogether) {
  const int big = INT_MAX;
  // In the second case the destination would end at 110, past its width of 60 by 50 and its height
  // of 80 by 30, leaving 50 × 70. In the sixth the source start moves to 20, still inside, but the
  // lengths fall to -10. The cases with `big` need 64 bits: moving a start of INT_MAX - 1 by
  // INT_MAX goes far past int.
  const ClipCase cases[] = {
      {{100, 100}, {200, 200}, {-10, 0, 50, 50}, {0, 0, 50, 50}, true, {0, 0, 40, 50}, {10, 0, 40, 50}},
      {{100, 100}, {60, 80}, {0, 0, 100, 100}, {10, 10, 100, 100}, true, {0, 0, 50, 70}, {10, 10, 50, 70}},
      {{100, 100}, {200, 200}, {100, 0, 10, 10}, {0, 0, 10, 10}, false, {}, {}},
      {{100, 100}, {200, 200}, {0, 0, 10, 10}, {200, 0, 10, 10}, false, {}, {}},
      {{100, 100}, {200, 200}, {0, 100, 10, 10}, {0, 0, 10, 10}, false, {}, {}},
      {{100, 100}, {200, 200}, {0, 0, 10, 10}, {-20, 0, 10, 10}, false, {}, {}},
      {{100, 100}, {200, 200}, {5, 5, 10, 10}, {20, -3, 10, 10}, true, {5, 8, 10, 7}, {20, 0, 10, 7}},
      {{100, 100}, {200, 200}, {0, 0, big, big}, {big - 5, 0, big, 10}, false, {}, {}},
      {{100, 100}, {200, 200}, {big - 1, 0, big, 10}, {INT_MIN + 1, 0, big, 10}, false, {}, {}},
      {{100, 100}, {200, 200}, {0, 0, big, big}, {0, 0, big, big}, true, {0, 0, 100, 100}, {0, 0, 100, 100}},
  };
  for (const ClipCase& c : cases) {
    cv::Mat source(c.source, CV_8UC1), destination(c.destination, CV_8UC1);
    // Clipping changes its rectangles in place, so it works on copies and the table stays intact.
    cv::Rect s = c.sourceRect, d = c.destinationRect;
    SCOPED_TRACE(testing::Message() << c.sourceRect << " onto " << c.destinationRect);
    ASSERT_EQ(ConversionTools::ClipBitmapRect(source, s, destination, d), c.inside);
    if (!c.inside) continue;
    EXPECT_EQ(s, c.sourceCut);
    EXPECT_EQ(d, c.destinationCut);
  }
  cv::Rect s(0, 0, 1, 1), d(0, 0, 1, 1);
  // An empty source has no columns to cut against, so even a one-pixel rectangle is refused.
  EXPECT_FALSE(ConversionTools::ClipBitmapRect(cv::Mat(), s, cv::Mat(3, 3, CV_8UC1), d));
}

cv::Mat filled(int type, cv::Scalar value, int rows = 2, int cols = 3) { return cv::Mat(rows, cols, type, value); }

bool same(const cv::Mat& a, const cv::Mat& b) {
  // Size and type are compared first because the element comparison needs matching arrays; the
  // short circuit turns a mismatch into false.
  return a.size() == b.size() && a.type() == b.type() && cv::countNonZero(a.reshape(1) != b.reshape(1)) == 0;
}

TEST(ConversionTools, ThreeChannelBlendsFollowTheOpacity) {
  struct Case {
    float opacity;
    cv::Scalar expected;
  };
  const cv::Scalar d(100, 101, 0), s(200, 0, 255);
  // At 0.5 the channels come to 150, 50.5 and 127.5, and truncation gives 150, 50 and 127. Opacity
  // -3 acts as 0 and keeps the destination, while 7 and NaN act as 1 and give the source.
  for (const Case& c :
       {Case{1.0f, s}, Case{-3.0f, d}, Case{NAN, s}, Case{7.0f, s}, Case{0.5f, {150, 50, 127}}, Case{0.0f, d}}) {
    SCOPED_TRACE(c.opacity);
    cv::Mat destination = filled(CV_8UC3, d), source = filled(CV_8UC3, s);
    ConversionTools::Blend(destination, source, c.opacity);
    EXPECT_TRUE(same(destination, filled(CV_8UC3, c.expected))) << destination;
  }
}

TEST(ConversionTools, FourChannelBlendsLayTheSourceOverWithItsAlpha) {
  struct Case {
    cv::Scalar destination, source, expected;
  };
  // An opaque source has weight 1 and replaces the pixel, alpha included. With both alphas 0 the
  // combined alpha is 0, so the pixel is cleared instead of divided by zero. A clear source over
  // an opaque pixel leaves it unchanged.
  for (const Case& c : {Case{{10, 20, 30, 128}, {40, 50, 60, 255}, {40, 50, 60, 255}},
                        Case{{10, 20, 30, 0}, {40, 50, 60, 0}, {0, 0, 0, 0}},
                        Case{{10, 20, 30, 255}, {40, 50, 60, 0}, {10, 20, 30, 255}}}) {
    cv::Mat destination = filled(CV_8UC4, c.destination), source = filled(CV_8UC4, c.source);
    ConversionTools::Blend(destination, source, 1.0f);
    EXPECT_TRUE(same(destination, filled(CV_8UC4, c.expected))) << destination;
  }
}

TEST(ConversionTools, BlendsOfOtherSizesOrChannelCountsChangeNothing) {
  const cv::Mat before = filled(CV_8UC3, {1, 2, 3});
  // These differ from the 2 × 3 destination in rows, in having four channels, in having one, and
  // in being empty.
  const cv::Mat mismatched[] = {filled(CV_8UC3, {9, 9, 9}, 3, 3), filled(CV_8UC4, {9, 9, 9, 255}), filled(CV_8UC1, {9}),
                                cv::Mat()};
  for (const cv::Mat& source : mismatched) {
    cv::Mat destination = before.clone();
    ConversionTools::Blend(destination, source, 1.0f);
    EXPECT_TRUE(same(destination, before));
    // The plane follows the source's size, so it is the colour source that causes the refusal.
    cv::Mat alpha = filled(CV_8UC1, {255}, source.rows, source.cols);
    ConversionTools::Blend(destination, source, alpha, 1.0f);
    EXPECT_TRUE(same(destination, before));
  }
  // Alpha planes that are not one channel of the destination's size.
  cv::Mat source = filled(CV_8UC3, {9, 9, 9});
  // Tried as the source plane in both overloads that take one, then as the destination plane, so
  // each position is checked by itself.
  for (const cv::Mat& plane : {filled(CV_8UC1, {255}, 2, 2), filled(CV_8UC3, {255}), cv::Mat()}) {
    cv::Mat destination = before.clone(), destinationAlpha = filled(CV_8UC1, {255});
    ConversionTools::Blend(destination, source, plane, 1.0f);
    ConversionTools::Blend(destination, destinationAlpha, source, plane, 1.0f);
    cv::Mat sourceAlpha = filled(CV_8UC1, {255});
    cv::Mat wrongDestinationAlpha = plane.clone();
    ConversionTools::Blend(destination, wrongDestinationAlpha, source, sourceAlpha, 1.0f);
    EXPECT_TRUE(same(destination, before));
  }
}

TEST(ConversionTools, ABlendOnARegionOfInterestChangesOnlyThatRegion) {
  cv::Mat large = filled(CV_8UC3, {0, 0, 0}, 6, 6);
  // The region is a header into the large image's pixels with that image's row step. Blending it
  // must step by that length, and comparing the whole image shows any byte written beyond the
  // region.
  cv::Mat region = large(cv::Rect(2, 1, 3, 2));
  ConversionTools::Blend(region, filled(CV_8UC3, {200, 200, 200}), 1.0f);
  cv::Mat expected = filled(CV_8UC3, {0, 0, 0}, 6, 6);
  expected(cv::Rect(2, 1, 3, 2)).setTo(cv::Scalar(200, 200, 200));
  EXPECT_TRUE(same(large, expected));
}

TEST(ConversionTools, SeparateAlphaPlanesBlendColoursAndTakeTheResultsAlpha) {
  cv::Mat destination = filled(CV_8UC3, {10, 20, 30}), destinationAlpha = filled(CV_8UC1, {255});
  cv::Mat source = filled(CV_8UC3, {40, 50, 60}), sourceAlpha = filled(CV_8UC1, {0});
  // One opaque pixel in an otherwise clear plane shows that alpha is read per pixel and at the
  // right place.
  sourceAlpha.at<uint8_t>(1, 2) = 255;
  ConversionTools::Blend(destination, destinationAlpha, source, sourceAlpha, 1.0f);
  EXPECT_EQ(destination.at<cv::Vec3b>(0, 0), cv::Vec3b(10, 20, 30));
  EXPECT_EQ(destination.at<cv::Vec3b>(1, 2), cv::Vec3b(40, 50, 60));
  // Over an opaque destination the combined alpha is 1 whether the source pixel is clear or
  // opaque, so the plane stays at 255 throughout.
  EXPECT_TRUE(same(destinationAlpha, filled(CV_8UC1, {255})));

  cv::Mat clear = filled(CV_8UC1, {0}), clearSource = filled(CV_8UC1, {0});
  // With both planes 0 the combined alpha is 0, and the colours are set to 0 as well.
  ConversionTools::Blend(destination, clear, source, clearSource, 1.0f);
  EXPECT_TRUE(same(destination, filled(CV_8UC3, {0, 0, 0})));

  // Without a destination plane the destination counts as opaque and keeps no alpha.
  cv::Mat opaque = filled(CV_8UC3, {10, 20, 30});
  ConversionTools::Blend(opaque, source, filled(CV_8UC1, {255}), 1.0f);
  EXPECT_TRUE(same(opaque, source));
  cv::Mat kept = filled(CV_8UC4, {10, 20, 30, 77});
  ConversionTools::Blend(kept, filled(CV_8UC4, {40, 50, 60, 0}), filled(CV_8UC1, {255}), 1.0f);
  // The plane's 255 decides the blend, so the source's own fourth byte of 0 has no effect, and the
  // 77 stays because only three colour bytes are written.
  EXPECT_TRUE(same(kept, filled(CV_8UC4, {40, 50, 60, 77})));
}

}  // namespace
