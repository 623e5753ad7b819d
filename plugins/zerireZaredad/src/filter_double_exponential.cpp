// The corner smoother of the picture markers: one Holt step per corner and frame.
#include "filter_double_exponential.h"

#include <cmath>

namespace {

// Carries each corner through one of three stages picked by frameCount_: the raw corner, its mean
// with the last raw one, then jitter blend, smoothing, trend and prediction. Update leaves its
// results in the history vectors for the next frame; Reset sizes them and returns to the first
// stage.
float distance(const cv::Point2f& a, const cv::Point2f& b) {
  float dx = a.x - b.x, dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

void FilterDoubleExponential::Reset() {
  frameCount_ = 0;
  for (auto* points : {&output_, &previousRaw_, &previousOutput_, &previousTrend_})
    points->assign(4, cv::Point2f(0, 0));
}

void FilterDoubleExponential::Update(const std::vector<cv::Point2f>& corners) {
  if (corners.size() != 4) return;
  for (size_t i = 0; i < 4; i++) {
    const cv::Point2f raw = corners[i];
    const cv::Point2f prevOut = previousOutput_[i], prevTrend = previousTrend_[i];
    cv::Point2f out, trend;
    if (frameCount_ == 0) {
      out = raw;
      trend = cv::Point2f(0, 0);
    } else if (frameCount_ == 1) {
      out = (raw + previousRaw_[i]) * 0.5f;
      trend = (out - prevOut) * correction + prevTrend * (1 - correction);
    } else {
      float d = distance(raw, prevOut);
      cv::Point2f f = d <= jitterRadius ? raw * (d / jitterRadius) + prevOut * (1 - d / jitterRadius) : raw;
      f = f * (1 - smoothing) + (prevOut + prevTrend) * smoothing;
      trend = (f - prevOut) * correction + prevTrend * (1 - correction);
      cv::Point2f p = f + trend * prediction;
      float e = distance(p, raw);
      // Pulls p back along the line to raw until it is maxDeviationRadius away: at e = 70 and a
      // radius of 35 both weigh one half.
      out = e > maxDeviationRadius ? p * (maxDeviationRadius / e) + raw * (1 - maxDeviationRadius / e) : p;
    }
    output_[i] = out;
    previousOutput_[i] = out;
    previousRaw_[i] = raw;
    previousTrend_[i] = trend;
  }
  // Stops at 2, the last stage told apart, so it cannot overflow.
  if (frameCount_ < 2) frameCount_++;
}
