// FilterDoubleExponential: Holt double-exponential smoothing of a marker's four corners, with a
// jitter radius and a maximum deviation from the raw corners. Each picture marker owns one.
#pragma once

#include <vector>

#include <opencv2/core.hpp>

class FilterDoubleExponential {
 public:
  float smoothing = 0.2f;
  float correction = 0.2f;
  float prediction = 0.2f;
  float jitterRadius = 25.0f;
  float maxDeviationRadius = 35.0f;

  FilterDoubleExponential() { Reset(); }

  // Forgets the history: the next Update gives its corners out as they are.
  void Reset();
  // `corners` holds exactly four points; other counts are ignored.
  void Update(const std::vector<cv::Point2f>& corners);
  const std::vector<cv::Point2f>& Output() const { return output_; }
  int FrameCount() const { return frameCount_; }

 private:
  std::vector<cv::Point2f> output_, previousRaw_, previousOutput_, previousTrend_;
  int frameCount_ = 0;
};
