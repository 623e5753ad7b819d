// Motion detection (see motion.h).
#include "motion.h"

#include <algorithm>
#include <cmath>

// Measures how much two pictures differ and supplies the numbers to judge it by. changedShare
// yields a percentage; motionThreshold gives the pixel threshold for it, and motionLimit the share
// to compare its result with.
int motionThreshold(int requested) { return std::max(requested, 25); }

float motionLimit(int sensitivity) {
  float s = float(sensitivity);
  // Linear up to 20, from 15 percent at 0 to 8 at 20, then exponential. The extra factor makes a
  // step at 80: about 0.90 at 79, 0.48 at 80.
  if (s <= 20.0f) return 0.35f * (20.0f - s) + 8.0f;
  float limit = 15.0f * std::pow(0.965f, s);
  return s >= 80.0f ? limit * 0.55f : limit;
}

namespace {

cv::Mat blurredGrey(const cv::Mat& image) {
  cv::Mat grey;
  cv::cvtColor(image, grey, cv::COLOR_RGB2GRAY);
  cv::GaussianBlur(grey, grey, cv::Size(7, 7), 2.0, 0, cv::BORDER_DEFAULT);
  return grey;
}

}  // namespace

float changedShare(const cv::Mat& first, const cv::Mat& second, int threshold) {
  cv::Mat difference;
  cv::absdiff(blurredGrey(first), blurredGrey(second), difference);
  cv::threshold(difference, difference, threshold, 255, cv::THRESH_BINARY);
  cv::Mat kernel = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(7, 7), cv::Point(-1, -1));
  // Opening comes first to remove specks; closing first could join them into larger areas.
  cv::morphologyEx(difference, difference, cv::MORPH_OPEN, kernel, cv::Point(-1, -1), 3, cv::BORDER_CONSTANT,
                   cv::morphologyDefaultBorderValue());
  cv::morphologyEx(difference, difference, cv::MORPH_CLOSE, kernel, cv::Point(-1, -1), 2, cv::BORDER_CONSTANT,
                   cv::morphologyDefaultBorderValue());
  return 100.0f * float(cv::countNonZero(difference)) / float(difference.total());
}
