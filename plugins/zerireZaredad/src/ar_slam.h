// Sslam: the SLAM tracker the AR manager holds while scripts have SLAM on. Its worker thread feeds
// the newest stored frame, at a working size of at most 256 pixels a side, to the odometry kit, which
// calls back here with key frames (kept as landmarks) and camera poses; once enough landmarks exist a
// ground plane is fitted and from then on the camera pose relative to that plane is published. The
// manager calls the rest on the VM thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include <opencv2/core.hpp>

#include "ar_detector_slots.h"
#include "ar_plane.h"
#include "full_system.h"

class Sslam : public dso::IOWrap::Output3DWrapper, public ArSlamTracker {
 public:
  // Assigns the kit's settings and starts the worker.
  explicit Sslam(uint32_t planeSeed = 1);
  ~Sslam() override;

  // The pose between the last two publications, interpolated over the interval they were apart.
  Vector3 GetCameraPosition() override;
  BtQuaternion GetCameraOrientation() override;
  bool IsFound() override { return found_.load(); }
  // Found and plane found go at once; the worker drops its system before its next frame, and the
  // readouts answer the construction values until a pose is published again.
  void Reset() override;
  // The system is rebuilt with the kit's settings of the moment at the next frame.
  void SetDirty() { parametersDirty_.store(true); }
  // The landmarks as blue dots and the plane's axes, on a BGR frame of the camera's size.
  void DrawLandmarks(cv::Mat frame) override;

  // The kit's callbacks, on the worker thread.
  void publishKeyframes(std::vector<dso::FrameHessian*>& frames, bool final, dso::CalibHessian* HCalib) override;
  void publishCamPose(dso::FrameShell* frame, dso::CalibHessian* HCalib) override;
  void reset() override { planeFound_.store(false); }

  // The pose a fraction t of the way from (p0, q0) to (p1, q1), the orientation along the shorter arc.
  static void Interpolate(const Vector3& p0, const BtQuaternion& q0, const Vector3& p1, const BtQuaternion& q1,
                          float t, Vector3& position, BtQuaternion& orientation);
  // The readouts at a given steady-clock time (nanoseconds), for the readouts and their tests.
  void PoseAt(int64_t nowNs, Vector3& position, BtQuaternion& orientation);
  // For tests: what the worker has done and published.
  int64_t LastPublicationNs();
  double IntervalMs();
  cv::Mat PoseRelativeToPlane();
  size_t LandmarkCount();
  // Frames the worker has finished with, and frames fed to the system since it was built.
  uint64_t FramesDone() const { return framesDone_.load(); }
  uint32_t FramesFed() const { return frameCounter_.load(); }
  cv::Size WorkingSize() const { return {model_.inputWidth, model_.inputHeight}; }
  bool HasSystem() const { return hasSystem_.load(); }

 private:
  void GoThread();
  void pass(LASTDATA& record);
  bool BuildCameraParam(const aruco::CameraParameters& camera);
  void InitDetector();
  void Detect();
  void dropSystem();
  bool trackingGood() const;

  didizuduzar::Thread thread_;
  LASTDATA data_;
  std::mutex systemMutex_, landmarkMutex_, poseMutex_;
  std::unique_ptr<dso::FullSystem> system_;
  std::unique_ptr<dso::Undistort> undistorter_;
  dso::ModelParams model_;

  // Under the pose lock.
  Vector3 position_, previousPosition_;
  BtQuaternion orientation_, previousOrientation_;
  int64_t lastPublication_ = 0;
  double interval_ = 0;
  cv::Mat lastCameraPose_, poseRelativeToPlane_, planeCentre_, drawK_;

  // The worker's own.
  cv::Mat planeTransform_;
  float scaleX_ = 1, scaleY_ = 1;
  bool sensorOrientationInUse_ = false;
  bool toldTooSmall_ = false;
  PlaneRandom random_;

  std::vector<slamPoint> landmarks_;  // under the landmark lock

  std::atomic<bool> parametersDirty_{false}, found_{false}, planeFound_{false}, resetRequested_{false},
      hasSystem_{false};
  std::atomic<uint64_t> framesDone_{0};
  std::atomic<uint32_t> frameCounter_{0};
};
