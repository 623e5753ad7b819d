// ArFaceMarker: a picture marker whose picture is a face the face detector found. It cuts the face's
// middle out of the grey frame, picks its corner features, follows them from frame to frame by
// optical flow and poses the face from the corners they carry. The face detector's thread drives
// it; the AR manager owns it.
#pragma once

#include <atomic>
#include <vector>

#include <opencv2/core.hpp>

#include "ar_featured_marker.h"

class ArFaceMarker : public ArFeaturedMarker {
 public:
  static constexpr int MAX_FEATURES = 100;

  ArFaceMarker(unsigned int id, float size);
  ~ArFaceMarker() override = default;

  // True while the marker has a face to follow.
  bool IsInitialized() const { return tracking_.load(); }
  // Takes the first face of `faces` (further ones are extra regions of the feature mask, given
  // relative to the first) in the grey frame `gray`.
  void SetImage(const cv::Mat& gray, const std::vector<cv::Rect>& faces);
  // One step on a frame: follow the face, pose it; a lost face makes the marker invisible and free.
  void Update(const cv::Mat& gray, const cv::Mat& image, const aruco::CameraParameters& intrinsics, bool mirror);

  // Read by tests.
  cv::Rect FaceRect() const { return faceRect_; }
  const std::vector<cv::Point2f>& FeaturePoints() const { return featurePoints_; }

 private:
  // The features followed into `gray`; false when too few are left or their corners fold.
  bool followFeatures(const cv::Mat& gray);
  // The pose from the corners, taken to the camera's size from the followed frame's.
  void poseFromCorners(cv::Size frameSize, const aruco::CameraParameters& intrinsics);

  std::atomic<bool> tracking_{false};
  cv::Rect faceRect_;
  std::vector<cv::Point2f> rectCorners_;
  // Where each followed feature was found and where it was last seen, with its status.
  std::vector<cv::Point2f> featurePoints_, followedPoints_;
  std::vector<bool> featureStatus_;
  cv::Mat previousGray_;
};

// The tracked middle of a detected face: two thirds of its width by four fifths of its height,
// centred.
cv::Rect faceMiddle(const cv::Rect& face);
