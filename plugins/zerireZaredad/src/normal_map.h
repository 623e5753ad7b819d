// The tangent-space normal map of an image's brightness, with its optional smoothing or sharpening:
// the normal-map natives call it, and their tests check it against the steps written out.
#pragma once

#include "opencv_pch.h"

struct NormalMapSettings {
  float strength = 1.0f;  // NIL gives 1
  float level = 7.0f;     // NIL gives 7
  float detail = 0.0f;    // NIL gives 0
};

// A new 3-channel 8-bit normal map of the image's size (1, 3 or 4 channels of 8 bits).
cv::Mat normalMap(const cv::Mat& image, const NormalMapSettings& settings);
