// dso::FullSystem: the monocular odometry the SLAM tracker feeds. Corners are followed frame to
// frame with pyramidal Lucas-Kanade and then matched against the key frame they were last anchored
// on, so that the flow's drift does not add up; the first frame and a later one with enough
// parallax are reconstructed (homography or essential matrix, whichever explains the tracks better,
// so a scene that is mostly a floor initialises); later frames are posed by RANSAC PnP on the
// followed map points; new key frames triangulate new points and refine the followed ones, and the
// key frames of the window are published with their points. Results go to the output wrappers
// from inside addActiveFrame, on the calling thread.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include <opencv2/core.hpp>

#include "dso_frames.h"
#include "dso_settings.h"
#include "dso_undistort.h"

namespace dso {

class FullSystem {
 public:
  // Takes the working calibration and the settings of the moment.
  FullSystem();
  ~FullSystem();
  FullSystem(const FullSystem&) = delete;
  FullSystem& operator=(const FullSystem&) = delete;

  std::vector<IOWrap::Output3DWrapper*> outputWrapper;
  bool isLost = false;
  bool initFailed = false;
  bool initialized = false;
  bool linearizeOperation = true;

  // The inverse response of the camera; working pixels are mapped through it before tracking.
  void setGammaFunction(float* BInv);
  // Mapping runs inside addActiveFrame, so there is never anything to wait for.
  void blockUntilMappingIsFinished() {}
  // One frame; the second image, the prior and the inertial samples are not used by this odometry.
  void addActiveFrame(ImageAndExposure* image, ImageAndExposure* right, int id, const Sophus::SE3d& prior,
                      std::vector<ImuData>& imu);

  // Frames seen since the system was built.
  int frameCount() const { return frames_; }

 private:
  // A map point being followed: where it is now, its world position, the observation it was
  // triangulated from (refined from there as the baseline grows), and the key frame it is published
  // with (its host, null once the host left the window).
  struct Track {
    cv::Point2f px;
    cv::Mat anchorImage;  // the key frame image it is matched against, and where it was seen there
    cv::Point2f anchor;
    cv::Point3d X;
    cv::Point2f first;
    cv::Matx33d firstR;
    cv::Vec3d firstT;
    FrameHessian* host;
    PointHessian* hessian;
  };
  struct Candidate {
    cv::Mat anchorImage;
    cv::Point2f anchor;
    cv::Point2f first;  // in the key frame it was found on
    cv::Point2f mid;    // halfway to initialisation
    cv::Point2f px;
    cv::Matx33d R;  // world to camera of that key frame
    cv::Vec3d t;
  };

  cv::Mat toGray(const ImageAndExposure& image) const;
  void follow(const cv::Mat& gray);
  // Matches each followed point against its anchor image from where frame-to-frame flow put it.
  void matchAnchors(const cv::Mat& gray, std::vector<cv::Point2f>& at, std::vector<bool>& kept) const;
  // The current frame becomes the anchor of every followed point and candidate.
  void reanchor(const cv::Mat& gray);
  void findCandidates(const cv::Mat& gray);
  void tryInitialise(const cv::Mat& gray, int id);
  void track(const cv::Mat& gray, int id);
  // Publishes the window of key frames, the new one with `points` last.
  void makeKeyFrame(int id, std::vector<std::unique_ptr<PointHessian>> points);
  std::vector<std::unique_ptr<PointHessian>> triangulateCandidates();
  void refineTracks();
  void publishPose(int id, bool valid);
  float medianParallax() const;

  cv::Size size_;
  cv::Matx33d K_;
  std::unique_ptr<CalibHessian> calib_;
  float gamma_[256];
  bool hasGamma_ = false;
  int frames_ = 0;
  bool midTaken_ = false;

  cv::Mat previous_;
  std::vector<Track> tracks_;
  std::vector<Candidate> candidates_;
  cv::Matx33d R_ = cv::Matx33d::eye();  // world to camera of the last tracked frame
  cv::Vec3d t_{0, 0, 0};
  cv::Matx33d keyR_ = cv::Matx33d::eye();  // likewise of the last key frame
  cv::Vec3d keyT_{0, 0, 0};
  size_t keyPoints_ = 0;
  double keyDepth_ = 1;  // median depth of the last key frame's points

  FrameShell shell_;
  std::deque<std::unique_ptr<FrameHessian>> keyFrames_;
};

}  // namespace dso
