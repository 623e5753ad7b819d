// The colour and number conversions of KQ7::ConversionTools (pixels and images have files of their
// own: KQ7ConversionPixels.cpp, KQ7ConversionImages.cpp).
#include "KQ7ConversionTools.h"

#include <cmath>
#include <locale>
#include <sstream>

namespace KQ7 {

namespace {

// Channels are truncated, not clamped: out-of-range values spill into the neighbouring bits only
// as far as each field's mask lets them, so the shifts are done wide.
int64_t channel(float value, float scale) { return static_cast<int64_t>(static_cast<int>(value * scale)); }

constexpr double TWO_POW_52 = 4503599627370496.0;

template <typename T>
std::string sixDecimals(T value) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text.setf(std::ios::fixed, std::ios::floatfield);
  text.precision(6);
  text << value;
  return text.str();
}

}  // namespace

int ConversionTools::OgreToZelmColorRGBA(const Ogre::ColourValue& c) {
  const int64_t packed = (channel(c.a, 127) & 0x7E) | ((channel(c.b, 255) << 7) & 0x7F80) |
                         ((channel(c.g, 255) << 15) & 0x7F8000) | ((channel(c.r, 255) << 23) & 0x7F800000);
  return static_cast<int>(packed);
}

Ogre::ColourValue ConversionTools::ZelmToOgreColorRGBA(const int& c) {
  return Ogre::ColourValue(((c >> 23) & 255) / 255.0f, ((c >> 15) & 255) / 255.0f, ((c >> 7) & 255) / 255.0f,
                           (c & 0x7E) / 127.0f);
}

int ConversionTools::OgreToZelmColorRGB(const Ogre::ColourValue& c) {
  const int64_t packed =
      (channel(c.r, 255) & 255) | ((channel(c.g, 255) << 8) & 0xFF00) | ((channel(c.b, 255) << 16) & 0xFF0000);
  return static_cast<int>(packed);
}

Ogre::ColourValue ConversionTools::ZelmToOgreColorRGB(const int& c) {
  return Ogre::ColourValue((c & 255) / 255.0f, ((c >> 8) & 255) / 255.0f, ((c >> 16) & 255) / 255.0f, 1.0f);
}

bool ConversionTools::fequal(float a, float b) { return std::fabs(a - b) < 2.220446e-16f; }

double ConversionTools::GetDecExp(int n) {
  static const double POWERS[] = {1, 10, 100, 1000, 10000, 100000};
  if (n < 0) return 1.0 / GetDecExp(-n);
  if (n <= 5) return POWERS[n];
  double value = POWERS[5];
  for (int i = 5; i < n; i++) {
    value *= 10;
    if (value < TWO_POW_52) value = std::floor(value);
  }
  return value;
}

double ConversionTools::Roundn(double value, int decimals) {
  if (decimals < 0 || value == 0) return value;
  const double scale = GetDecExp(decimals);
  const double sum = value > 0 ? value * scale + 0.5 : value * scale - 0.5;
  if (std::fabs(sum) >= TWO_POW_52) return sum / scale;
  // Adding zero turns a negative value rounded to nothing into plain 0, never "-0".
  return (value > 0 ? std::floor(sum) : std::ceil(sum)) / scale + 0.0;
}

float ConversionTools::formatFloat(float value) {
  return value == 0 ? value : static_cast<float>(Roundn(value, 6));
}

double ConversionTools::formatFloat(double value) { return value == 0 ? value : Roundn(value, 6); }

std::string ConversionTools::formatFloatToString(float value) {
  if (value != 0) value = static_cast<float>(Roundn(value, 6));
  return sixDecimals(value);
}

std::string ConversionTools::formatFloatToString(double value) {
  if (value != 0) value = Roundn(value, 6);
  return sixDecimals(value);
}

}  // namespace KQ7
