// ArFeaturedMarker: a marker whose target is a picture. It learns the picture's AKAZE features,
// finds the picture in a frame by matching them and fitting a homography, follows it by optical
// flow until it is lost, smooths its corners and poses it. The picture detector's thread calls
// Update; the AR natives register zones and read the rectified view.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

#include "ar_marker.h"
#include "filter_double_exponential.h"
#include "robust_matcher.h"

class ArFeaturedMarker : public ArMarker {
 public:
  // A picture marker from a BGR (or grey, or BGRA) image, converted to grey.
  ArFeaturedMarker(const cv::Mat& image, unsigned int id, float size, unsigned int detailLevel);
  // A picture marker from a file read as grey; an unreadable file leaves it untrained.
  ArFeaturedMarker(const std::string& path, unsigned int id, float size, unsigned int detailLevel);
  // A face marker: no picture until SetTrackedImage.
  ArFeaturedMarker(unsigned int id, float size);
  ~ArFeaturedMarker() override = default;

  // Replaces the picture by the image at twice its size (no grey conversion) and retrains.
  void SetTrackedImage(const cv::Mat& image);
  // The rectangle, in pixels of the camera's image size, of the next frame to learn as one more view
  // of the picture. False for a zone narrower or lower than 2 pixels.
  bool RegisterNextFrame(cv::Point origin, cv::Size size) override;
  // One frame: detection or following, pose, pixel position, orientation and visibility. `frame` is
  // the grey frame searched, `view` the image the rectified view is cut from.
  void Update(const cv::Mat& frame, const cv::Mat& view, const aruco::CameraParameters& intrinsics, bool mirror);
  // A copy of the last rectified view; false while there is none. The view is warped here, on the
  // first call after a detection, from the frame that detection kept.
  bool GetWarpedMarker(cv::Mat& view) override;

  // The steps of Update, also used by the face marker.
  bool detectFeatured(const cv::Mat& frame, const cv::Mat& view, cv::Size referenceSize);
  // Throws cv::Exception (code 9004) for invalid parameters, an invalid marker or a size <= 0.
  void calculateFeaturedExtrinsics(float size, const aruco::CameraParameters& intrinsics, bool rotate);
  bool initTrackingPicture();
  bool trainMatcher();
  bool GetHomography(const std::vector<cv::Point2f>& source, const std::vector<cv::Point2f>& destination, cv::Mat& H);
  // The base's copy of the corners stays reachable beside the homography step of the same name.
  using ArMarker::GetCorners;
  bool GetCorners(const cv::Mat& H);
  bool detectMotionFlow(const cv::Mat& frame, const cv::Mat& view, const std::vector<cv::Point2f>& referencePoints,
                        const std::vector<cv::Point2f>& previousPoints, std::vector<cv::Point2f>& outReference,
                        std::vector<cv::Point2f>& outNext);
  bool GetPointsFromMatches(const std::vector<cv::KeyPoint>& queryKeypoints,
                            const std::vector<cv::KeyPoint>& trainKeypoints, const std::vector<cv::DMatch>& matches,
                            std::vector<cv::Point2f>& trainPoints, std::vector<cv::Point2f>& queryPoints) const;

  // Read by tests and by the face marker.
  const cv::Mat& Picture() const { return picture_; }
  size_t TrainKeypointCount() const { return trainKeypoints_.size(); }
  const cv::Mat& DetectionMask();
  bool IsTracking() const { return tracking_; }
  bool ZoneRequested();
  RobustMatcher* Matcher() { return robustMatcher_.get(); }
  int minMatches = 6;
  double ransacThreshold = 8.0;

 protected:
  // Held for the whole of an update; the face marker takes it in its own.
  std::mutex updateMutex_;

 private:
  void commonSetUp();
  void resetFollowing(cv::Size frameSize);
  void fillMask();
  void drawMask();
  void learnZone(const cv::Mat& frame, cv::Size referenceSize);
  bool detect(const cv::Mat& frame, const cv::Mat& view);
  void keepView(const cv::Mat& frame, const cv::Mat& view, const cv::Mat& H);

  cv::Mat picture_;
  std::string sourcePath_;
  unsigned int detailLevel_;
  std::vector<cv::Point2f> pictureCorners_;
  std::vector<cv::KeyPoint> trainKeypoints_;
  std::shared_ptr<cv::Feature2D> frameDetector_;
  std::shared_ptr<cv::DescriptorMatcher> matcher_;
  std::unique_ptr<RobustMatcher> robustMatcher_;
  cv::Mat detectionMask_;
  // The corners of the last accepted homography and the mask's size then, while the mask inside
  // them is not drawn yet.
  std::vector<cv::Point2f> maskCorners_;
  cv::Size maskSize_;
  bool maskPending_ = false;
  std::vector<cv::Point2f> referencePoints_, framePoints_;
  std::vector<cv::Mat> previousPyramid_, nextPyramid_;
  // previousPyramid_ is the pyramid of the frame of the current pass.
  bool pyramidOfThisFrame_ = false;
  bool tracking_ = false;
  cv::Size lastFrameSize_;
  FilterDoubleExponential cornerFilter_;

  // The zone request crosses from the VM thread under a lock of its own, never held during a pass.
  std::mutex zoneMutex_;
  bool zoneRequested_ = false;
  cv::Rect zone_;

  // The rectified view of the last detection: the view it saw, the homography from the picture
  // into it and the picture's size then; the warp, once asked for; a serial telling detections
  // apart. spareView_, the detector thread's own, is filled before it is swapped in.
  cv::Mat keptView_, viewHomography_, warpedPicture_, spareView_;
  cv::Size warpSize_;
  unsigned long warpSerial_ = 0;
  std::mutex warpMutex_;
};

// The picture rescaled in place so that its longer side is 1024 pixels (bicubic).
void fitLongerSideTo1024(cv::Mat& picture);
// The 4 x 3 object corners of a picture whose longer side is `size` long, in the order of its
// top-left, top-right, bottom-right and bottom-left corners: y along the width, x down the height.
cv::Mat pictureObjectPoints(float size, cv::Size picture);
// A zone given in pixels of the reference size, in pixels of a frame of `frame`'s size (truncated).
cv::Rect zoneInFrame(const cv::Rect& zone, cv::Size frame, cv::Size reference);
