// The float image's storage, sample and pixel accessors, bilinear reads and their limits, and the
// segment crossing.
#include "Image.h"

#include <gtest/gtest.h>

#include <limits>
#include <new>

#include "HydraxMath.h"

namespace {

using Hydrax::Image;
using Hydrax::Size;

TEST(WaterImage, StorageHoldsOneExtraRowAndColumn) {
  const Image rgba(Size(2, 3));
  EXPECT_EQ(rgba.getWidth(), 3);
  EXPECT_EQ(rgba.getHeight(), 4);
  EXPECT_EQ(rgba.getChannels(), 4);
  for (int y = 0; y < 4; y++) {
    for (int x = 0; x < 3; x++) {
      for (int c = 0; c < 4; c++) EXPECT_EQ(rgba.getValue(x, y, c), 0);
    }
  }
  const Image filled(Size(1, 1), Image::TYPE_RGB, 2.5f);
  EXPECT_EQ(filled.getChannels(), 3);
  EXPECT_EQ(filled.getValue(1, 1, 2), 2.5f);

  // A negative size counts as 0, a channel count outside 1 to 4 is brought into it.
  const Image empty(Size(-5, 0), static_cast<Image::Type>(9));
  EXPECT_EQ(empty.getWidth(), 1);
  EXPECT_EQ(empty.getHeight(), 1);
  EXPECT_EQ(empty.getChannels(), 4);
  EXPECT_EQ(Image(Size(1, 1), static_cast<Image::Type>(0)).getChannels(), 1);
  EXPECT_THROW(Image(Size(std::numeric_limits<int>::max() - 1, std::numeric_limits<int>::max() - 1)), std::bad_alloc);
}

TEST(WaterImage, SamplesOutsideTheImageReadZeroAndIgnoreWrites) {
  Image image(Size(2, 2), Image::TYPE_TWO_CHANNELS, 1.0f);
  const int outside[][3] = {{-1, 0, 0}, {3, 0, 0}, {0, -1, 0}, {0, 3, 0}, {0, 0, -1}, {0, 0, 2}};
  for (const auto& at : outside) {
    image.setValue(at[0], at[1], at[2], 9.0f);
    EXPECT_EQ(static_cast<const Image&>(image).getValue(at[0], at[1], at[2]), 0);
    image.getValue(at[0], at[1], at[2]) = 7.0f;
    EXPECT_EQ(image.getValue(at[0], at[1], at[2]), 0);
  }
  image.getValue(2, 2, 1) = 4.0f;
  EXPECT_EQ(static_cast<const Image&>(image).getValue(2, 2, 1), 4.0f);
  EXPECT_EQ(image.getPixel(5, 5).red, 0);
}

TEST(WaterImage, PixelsCarryTheImagesChannelsOnly) {
  const Image::Pixel full(1, 2, 3, 4);
  struct Row {
    Image::Type type;
    float expected[4];
  };
  const Row rows[] = {{Image::TYPE_ONE_CHANNEL, {1, 0, 0, 0}},
                      {Image::TYPE_TWO_CHANNELS, {1, 2, 0, 0}},
                      {Image::TYPE_RGB, {1, 2, 3, 0}},
                      {Image::TYPE_RGBA, {1, 2, 3, 4}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    Image image(Size(3, 3), row.type, 0.0f);
    image.setPixel(1, 2, full);
    for (int c = 0; c < row.type; c++) EXPECT_EQ(image.getValue(1, 2, c), row.expected[c]);
    const Image::Pixel read = image.getPixel(1, 2);
    EXPECT_EQ(read.red, row.expected[0]);
    EXPECT_EQ(read.green, row.expected[1]);
    EXPECT_EQ(read.blue, row.expected[2]);
    EXPECT_EQ(read.alpha, row.expected[3]);
    EXPECT_EQ(image.getPixel(2, 2).red, 0);
  }
}

TEST(WaterImage, BilinearReadsInsideAndAtTheEdges) {
  // Two by one: samples 0 to 2 across, rows 0 and 1, the last of each being the extra one.
  Image image(Size(2, 1), Image::TYPE_ONE_CHANNEL, 0.0f);
  for (int x = 0; x < 3; x++) {
    image.setValue(x, 0, 0, 10.0f * x);
    image.setValue(x, 1, 0, 10.0f * x + 100);
  }
  struct Row {
    float x, y, expected;
  };
  const Row rows[] = {
      {1.5f, 0, 15},             // the mean of samples 1 and 2
      {0, 0.5f, 50},             // the mean of the two rows
      {1.99f, 0, 19.9f},         // still uses the extra column at x = 2
      {-0.5f, 0, -5},            // truncates to cell 0 and extrapolates from samples 0 and 1
      {0.25f, 0.75f, 77.5f},
      {2.0f, 0, 0},              // a cell with no right neighbour
      {0, 1.0f, 0},              // a cell with no lower neighbour
      {-1.0f, 0, 0},
      {1e10f, 0, 0},
      {std::numeric_limits<float>::quiet_NaN(), 0, 0},
  };
  for (const Row& row : rows) EXPECT_NEAR(image.getValueLI(row.x, row.y, 0), row.expected, 1e-4f) << row.x << ", " << row.y;
  EXPECT_EQ(image.getValueLI(1, 0, 1), 0);

  Image rgb(Size(2, 2), Image::TYPE_RGB, 0.0f);
  rgb.setPixel(0, 0, Image::Pixel(2, 4, 6, 8));
  rgb.setPixel(1, 0, Image::Pixel(4, 8, 12, 16));
  const Image::Pixel half = rgb.getPixelLI(0.5f, 0);
  EXPECT_FLOAT_EQ(half.red, 3);
  EXPECT_FLOAT_EQ(half.green, 6);
  EXPECT_FLOAT_EQ(half.blue, 9);
  EXPECT_EQ(half.alpha, 0);
}

TEST(WaterMath, SegmentCrossings) {
  using Ogre::Vector2;
  struct Row {
    Vector2 a, b, c, d, expected;
  };
  const Row rows[] = {
      {{0, 0}, {2, 2}, {0, 2}, {2, 0}, {1, 1}},
      {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {1, 0}},        // touching at an end point
      {{0, 0}, {1, 1}, {0, 1}, {1, 2}, {0, 0}},        // parallel
      {{0, 0}, {1, 0}, {2, -1}, {2, 1}, {0, 0}},       // the lines cross beyond the first segment
      {{0, 0}, {4, 0}, {2, 1}, {2, 3}, {0, 0}},        // the lines cross beyond the second segment
      {{-1, 3}, {3, -1}, {-1, -1}, {3, 3}, {1, 1}},
      {{0, 0}, {0, 0}, {0, 0}, {1, 1}, {0, 0}},        // a degenerate segment
  };
  for (const Row& row : rows) {
    const Vector2 found = Hydrax::Math::intersectionOfTwoLines(row.a, row.b, row.c, row.d);
    EXPECT_FLOAT_EQ(found.x, row.expected.x) << row.a << row.b << row.c << row.d;
    EXPECT_FLOAT_EQ(found.y, row.expected.y) << row.a << row.b << row.c << row.d;
  }
}

}  // namespace
