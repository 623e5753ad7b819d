// RobustMatcher: matches the local features of a camera frame against a reference picture's, with
// the ratio test and, in the two-way variant, the symmetry test. The picture marker owns one and
// fills its detectors and matcher; its trained set is the reference data.
#pragma once

#include <memory>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

class RobustMatcher {
 public:
  std::shared_ptr<cv::Feature2D> trainDetector;
  std::shared_ptr<cv::Feature2D> frameDetector;
  std::shared_ptr<cv::DescriptorMatcher> matcher;
  float ratio = 0.6f;

  RobustMatcher() = default;
  virtual ~RobustMatcher() = default;

  // Clears the candidate lists that hold fewer than two matches or whose best-to-second quotient
  // (single precision) is above the ratio; answers how many were cleared. A quotient of 0 / 0 passes.
  int ratioTest(std::vector<std::vector<cv::DMatch>>& matches) const;
  // Appends to `out` the forward best matches mirrored by a backward best match, at most one per
  // forward list; the order follows how OpenCV spread the work over its threads.
  void symmetryTest(const std::vector<std::vector<cv::DMatch>>& forward,
                    const std::vector<std::vector<cv::DMatch>>& backward, std::vector<cv::DMatch>& out) const;
  // Two-way matching of the frame (within the mask) against explicit reference descriptors.
  void robustMatch(const cv::Mat& frame, std::vector<cv::DMatch>& good, std::vector<cv::KeyPoint>& keypoints,
                   const cv::Mat& referenceDescriptors, const cv::Mat& mask) const;
  // One-way matching of the frame (within the mask) against the trained set: the per-frame path.
  void fastRobustMatch(const cv::Mat& frame, std::vector<cv::DMatch>& good, std::vector<cv::KeyPoint>& keypoints,
                       const cv::Mat& mask) const;
  // Adds the image's features to the trained set and its keypoints to `trainKeypoints`, keeping one
  // descriptor matrix, older rows first. False, and nothing changed, under 30 keypoints or on an
  // OpenCV error.
  bool addTrainData(const cv::Mat& image, std::vector<cv::KeyPoint>& trainKeypoints);

 private:
  bool passesRatio(const std::vector<cv::DMatch>& candidates) const;
};
