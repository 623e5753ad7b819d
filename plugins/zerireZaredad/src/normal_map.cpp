// The normal map (see normal_map.h).
#include "normal_map.h"

#include <algorithm>
#include <cmath>

namespace {

// A component taken toward zero into a byte; values the floats cannot place (NaN, beyond 255 by
// rounding) are held within the byte.
uint8_t componentByte(double v) {
  // The narrowing to float comes first, so a double just under 255 may round up to 255.0f and is
  // caught by the last test.
  float f = float(v);
  // Written as a negated comparison so that NaN, which compares false, gives 0 along with the
  // negatives.
  if (!(f > 0.0f)) return 0;
  return f >= 255.0f ? 255 : uint8_t(f);
}

// One Sobel derivative, kept signed in 16 bits and then shifted so that a zero slope lands at
// 127.5, stored as 128.
cv::Mat mappedGradient(const cv::Mat& grey, int dx, int dy) {
  cv::Mat gradient, mapped;
  cv::Sobel(grey, gradient, CV_16S, dx, dy, 3, 2.0, 0, cv::BORDER_REPLICATE);
  cv::convertScaleAbs(gradient, mapped, 1.0, 127.5);
  return mapped;
}

}  // namespace

cv::Mat normalMap(const cv::Mat& image, const NormalMapSettings& settings) {
  float sign = settings.strength < 0.0f ? -1.0f : 1.0f;
  // The floor of 0.1 keeps 1 / strength finite: a strength of 0 counts as 0.1.
  float strength = std::max(std::fabs(settings.strength), 0.1f);
  cv::Mat grey;
  if (image.channels() > 1) {
    cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
  } else {
    grey = image.clone();
  }
  cv::Mat ax = mappedGradient(grey, 1, 0), ay = mappedGradient(grey, 0, 1);
  // Height of the normal before scaling to unit length: strength 1 and level 7 give 129. A flat
  // pixel then has nx = ny = 1, and its bytes come out as 255, 128, 128, z first.
  float z = (1.0f / strength) * (std::pow(2.0f, settings.level) + 1.0f);
  cv::Mat normals(image.rows, image.cols, CV_8UC3);
  for (int y = 0; y < image.rows; y++) {
    const uint8_t* gx = ax.ptr<uint8_t>(y);
    const uint8_t* gy = ay.ptr<uint8_t>(y);
    cv::Vec3b* out = normals.ptr<cv::Vec3b>(y);
    for (int x = 0; x < image.cols; x++) {
      float nx = (2.0f * gx[x] / 255.0f - 1.0f) * sign * 255.0f;
      float ny = (2.0f * gy[x] / 255.0f - 1.0f) * sign * 255.0f;
      double length = std::sqrt(double(nx) * nx + double(ny) * ny + double(z) * z);
      double k = length == 0.0 ? 0.0 : 1.0 / length;
      out[x] = cv::Vec3b(componentByte(k * z * 128 + 128), componentByte(ny * k * 128 + 128),
                         componentByte(nx * k * 128 + 128));
    }
  }
  if (settings.detail > 0.0f) {
    float amount = std::min(1.0f, settings.detail);
    cv::Mat original = normals.clone(), blurred;
    // The kernel grows with the longer side, 13 pixels per 256, and GaussianBlur takes odd sizes
    // only: 512 pixels give 26, raised to 27.
    int side = int(std::max(image.rows, image.cols) / 256.0 * 13);
    if (side % 2 == 0) side++;
    double sigma = amount * 10.0;
    for (int pass = 0; pass < 3; pass++) {
      cv::GaussianBlur(normals, blurred, cv::Size(side, side), sigma, sigma, cv::BORDER_DEFAULT);
      cv::addWeighted(normals, 0.4, blurred, 0.6, 0, normals);
    }
    cv::addWeighted(original, 0.3, blurred, 0.7, 0, normals);
  } else if (settings.detail < 0.0f) {
    float amount = std::min(1.0f, std::fabs(settings.detail));
    // The weights add up to 1, so even areas keep their value.
    const float sharpen[9] = {0, -1, 0, -1, 5, -1, 0, -1, 0};
    cv::Mat sharp;
    cv::filter2D(normals, sharp, -1, cv::Mat(3, 3, CV_32F, const_cast<float*>(sharpen)), cv::Point(-1, -1), 0,
                 cv::BORDER_DEFAULT);
    cv::addWeighted(normals, 1.0 - amount, sharp, amount, 0, normals);
  }
  return normals;
}
