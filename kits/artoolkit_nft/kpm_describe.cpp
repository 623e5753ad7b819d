// Describing reference points the same way whether they come from the training or from a loaded
// data set: the orientation from the patch's intensity centroid, then ORB's descriptor at it.
#include "kpm_describe.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <opencv2/imgproc.hpp>

namespace {

constexpr int kPatchSize = 31;
constexpr int kPatchRadius = kPatchSize / 2;
// Wide enough that ORB keeps every point of the image and its smoothing sees no edge effect.
constexpr int kMargin = 48;

// ORB's orientation: the direction from the point to the centroid of its round patch.
float centroidAngle(const cv::Mat& image, cv::Point at) {
  double m10 = 0, m01 = 0;
  for (int dy = -kPatchRadius; dy <= kPatchRadius; dy++) {
    const uchar* row = image.ptr<uchar>(at.y + dy);
    for (int dx = -kPatchRadius; dx <= kPatchRadius; dx++) {
      if (dx * dx + dy * dy > kPatchRadius * kPatchRadius) continue;
      m10 += dx * row[at.x + dx];
      m01 += dy * row[at.x + dx];
    }
  }
  float angle = static_cast<float>(std::atan2(m01, m10) * 180 / CV_PI);
  return angle < 0 ? angle + 360 : angle;
}

}  // namespace

namespace kpm {

cv::Ptr<cv::ORB> referenceOrb(int maxCount) {
  return cv::ORB::create(maxCount, 1.2f, 1, kPatchSize, 0, 2, cv::ORB::HARRIS_SCORE, kPatchSize);
}

cv::Ptr<cv::ORB> frameOrb(int maxCount) {
  return cv::ORB::create(maxCount, 1.4f, 3, kPatchSize, 0, 2, cv::ORB::HARRIS_SCORE, kPatchSize);
}

void keepStrongest(std::vector<cv::KeyPoint>& points, cv::Mat* descriptors, int maxCount) {
  if (maxCount < 0 || points.size() <= static_cast<size_t>(maxCount)) return;
  std::vector<size_t> order(points.size());
  for (size_t i = 0; i < order.size(); i++) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return points[a].response > points[b].response; });
  order.resize(static_cast<size_t>(maxCount));
  std::sort(order.begin(), order.end());
  std::vector<cv::KeyPoint> kept;
  cv::Mat rows;
  for (size_t i : order) {
    kept.push_back(points[i]);
    if (descriptors) rows.push_back(descriptors->row(static_cast<int>(i)));
  }
  points.swap(kept);
  if (descriptors) *descriptors = rows;
}

bool describe(const cv::Mat& image, const std::vector<cv::Point2f>& at, const std::vector<float>& responses,
              std::vector<KpmFeatureVector>& out) {
  cv::Mat wide;
  cv::copyMakeBorder(image, wide, kMargin, kMargin, kMargin, kMargin, cv::BORDER_REFLECT_101);
  std::vector<cv::KeyPoint> points;
  points.reserve(at.size());
  for (size_t i = 0; i < at.size(); i++) {
    if (!(at[i].x >= 0 && at[i].y >= 0 && at[i].x <= image.cols - 1 && at[i].y <= image.rows - 1)) return false;
    cv::Point2f place(at[i].x + kMargin, at[i].y + kMargin);
    float angle = centroidAngle(wide, cv::Point(cvRound(place.x), cvRound(place.y)));
    points.emplace_back(place, static_cast<float>(kPatchSize), angle, responses.empty() ? 0.0f : responses[i], 0,
                        static_cast<int>(i));
  }
  cv::Mat descriptors;
  if (!points.empty()) referenceOrb(1)->compute(wide, points, descriptors);
  if (points.size() != at.size()) return false;
  out.assign(at.size(), KpmFeatureVector{});
  for (size_t row = 0; row < points.size(); row++) {
    KpmFeatureVector& f = out[static_cast<size_t>(points[row].class_id)];
    memcpy(f.v, descriptors.ptr<uchar>(static_cast<int>(row)), kDescriptorBytes);
    f.angle = points[row].angle;
    f.scale = points[row].size;
    f.response = points[row].response;
  }
  return true;
}

}  // namespace kpm
