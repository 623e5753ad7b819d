// The bytes of brightness and contrast: every value v becomes the single-precision v × factor +
// offset rounded half to even and held within 0..255; one table of the 256 answers serves every
// channel. The brightness natives and their tests use it.
#pragma once

#include <cmath>
#include <cstdint>

#include "opencv_pch.h"

inline uint8_t brightByte(int v, float factor, int32_t offset) {
  float r = float(v) * factor + float(offset);
  if (std::isnan(r)) return 0;
  if (r <= 0.0f) return 0;
  if (r >= 255.0f) return 255;
  return uint8_t(std::nearbyint(r));
}

inline cv::Mat brightnessTable(float factor, int32_t offset) {
  cv::Mat table(1, 256, CV_8U);
  for (int v = 0; v < 256; v++) table.at<uint8_t>(v) = brightByte(v, factor, offset);
  return table;
}
