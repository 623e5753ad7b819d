// The colour and number conversions: packed script colours both ways, powers of ten, rounding half
// away from zero, and the six-decimal text of floats and doubles.
#include "KQ7ConversionTools.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using KQ7::ConversionTools;
using Ogre::ColourValue;

TEST(ConversionColours, PackedRgbaFields) {
  const int white = ConversionTools::OgreToZelmColorRGBA(ColourValue::White);
  EXPECT_EQ((white >> 23) & 255, 255);
  EXPECT_EQ((white >> 15) & 255, 255);
  EXPECT_EQ((white >> 7) & 255, 255);
  // Alpha is scaled to 127 and masked with 0x7E, so bit 0 is dropped and full alpha is stored as
  // 126. It therefore comes back as 126 / 127, not 1.
  EXPECT_EQ(white & 0x7F, 126);
  const ColourValue back = ConversionTools::ZelmToOgreColorRGBA(white);
  EXPECT_EQ(back, ColourValue(1, 1, 1, 126.0f / 127.0f));

  EXPECT_EQ(ConversionTools::ZelmToOgreColorRGBA(0), ColourValue(0, 0, 0, 0));
  EXPECT_EQ(ConversionTools::OgreToZelmColorRGBA(ColourValue(0, 0, 0, 0)), 0);

  const int red = ConversionTools::OgreToZelmColorRGBA(ColourValue(200 / 255.0f, 0, 0, 1));
  // Script integers have 31 bits: red 128 and above takes their sign bit.
  const int32_t asScriptInteger = static_cast<int32_t>(static_cast<uint32_t>(red) << 1) >> 1;
  // Red 200 sets bit 30, which the shift pair copies into bit 31. Reading back still gives 200,
  // because the mask after the right shift removes the copied sign bits.
  EXPECT_LT(asScriptInteger, 0);
  EXPECT_EQ(ConversionTools::ZelmToOgreColorRGBA(asScriptInteger), ConversionTools::ZelmToOgreColorRGBA(red));
  EXPECT_EQ(ConversionTools::ZelmToOgreColorRGBA(red).r * 255.0f, 200.0f);
  EXPECT_EQ(ConversionTools::ZelmToOgreColorRGBA(red).g, 0.0f);
  EXPECT_EQ(red & 1, 0);
}

TEST(ConversionColours, ChannelsRoundTripAndStayInTheirFields) {
  struct Row {
    int r, g, b, a;
  };
  // The alphas are all even, since an odd one loses bit 0: 3 would come back as 2.
  const Row rows[] = {{0, 0, 0, 0}, {1, 2, 3, 2}, {128, 64, 32, 64}, {255, 0, 255, 126}, {17, 255, 0, 100}};
  for (const Row& row : rows) {
    const ColourValue c(row.r / 255.0f, row.g / 255.0f, row.b / 255.0f, row.a / 127.0f);
    const ColourValue rgba = ConversionTools::ZelmToOgreColorRGBA(ConversionTools::OgreToZelmColorRGBA(c));
    EXPECT_EQ(rgba, c) << row.r << " " << row.g << " " << row.b << " " << row.a;
    const int rgb = ConversionTools::OgreToZelmColorRGB(c);
    // This form has red in the lowest byte and blue in the highest, the reverse of the RGBA form,
    // and keeps no alpha.
    EXPECT_EQ(rgb, row.r | row.g << 8 | row.b << 16);
    EXPECT_EQ(ConversionTools::ZelmToOgreColorRGB(rgb), ColourValue(c.r, c.g, c.b, 1));
  }
  // Channels beyond 0..1 are not clamped but never leave their own field.
  const int spilled = ConversionTools::OgreToZelmColorRGBA(ColourValue(2, 0, 0, 0));
  EXPECT_EQ(spilled & ~0x7F800000, 0);
  EXPECT_EQ(ConversionTools::OgreToZelmColorRGB(ColourValue(0, 0, 3)) & ~0xFF0000, 0);
}

TEST(ConversionNumbers, PowersOfTenAndRounding) {
  // Exponents up to 5 come from a table, larger ones from repeated multiplication. 1e22 is the
  // largest power of ten a double holds exactly, so exact comparison works up to there.
  const double powers[] = {1, 10, 100, 1000, 10000, 100000, 1e6, 1e7, 1e15, 1e22};
  const int exponents[] = {0, 1, 2, 3, 4, 5, 6, 7, 15, 22};
  for (size_t i = 0; i < std::size(powers); i++) EXPECT_EQ(ConversionTools::GetDecExp(exponents[i]), powers[i]);

  struct Row {
    double value;
    int decimals;
    double rounded;
  };
  // Halves move away from zero: 0.125 at two decimals becomes 12.5 + 0.5 = 13, then 0.13. Negative
  // decimals return the value as it is, and 1e300 is too large to have a fraction to round.
  const Row rows[] = {
      {2.5, 0, 3},      {-2.5, 0, -3},        {2.4999, 0, 2},   {1.23456789, 6, 1.234568}, {-1.0000004, 6, -1},
      {0, 3, 0},        {7.77, -1, 7.77},     {-7.77, -5, -7.77}, {0.125, 2, 0.13},        {1e300, 6, 1e300},
  };
  for (const Row& r : rows) {
    EXPECT_DOUBLE_EQ(ConversionTools::Roundn(r.value, r.decimals), r.rounded) << r.value << " " << r.decimals;
  }
  // The scaled value is cut to -0, and adding 0.0 makes it plain zero.
  EXPECT_FALSE(std::signbit(ConversionTools::Roundn(-1e-9, 6)));
  EXPECT_TRUE(ConversionTools::fequal(0.5f, 0.5f));
  // The next float after 0.5 is about 6e-8 away, far outside the tolerance.
  EXPECT_FALSE(ConversionTools::fequal(0.5f, std::nextafter(0.5f, 1.0f)));
}

TEST(ConversionNumbers, SixDecimalTexts) {
  EXPECT_EQ(ConversionTools::formatFloatToString(4e-7f), "0.000000");
  EXPECT_EQ(ConversionTools::formatFloatToString(1.5), "1.500000");
  EXPECT_EQ(ConversionTools::formatFloatToString(-2.0), "-2.000000");
  EXPECT_EQ(ConversionTools::formatFloatToString(0.0f), "0.000000");
  // -0.3 - 0.5 = -0.8 is cut to zero, and the text must not show a minus sign.
  EXPECT_EQ(ConversionTools::formatFloatToString(-3e-7), "0.000000");
  EXPECT_EQ(ConversionTools::formatFloatToString(1234.5678916), "1234.567892");
  EXPECT_EQ(ConversionTools::formatFloat(4e-7f), 0.0f);
  EXPECT_EQ(ConversionTools::formatFloat(0.1234567), 0.123457);
  EXPECT_EQ(ConversionTools::formatFloat(0.0), 0.0);
}

}  // namespace
