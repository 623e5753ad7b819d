// ArCameraParam: the camera behind the frames a script hands the AR manager (bitmap size,
// intrinsics, clipping planes, sensor orientation, inertial samples, offset), and ArImuData, one
// inertial sample. The camera natives make them; the manager copies them with every frame.
#pragma once

#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "aruco_camera.h"
#include "bt_maths.h"

struct ArImuData {
  Vector3 first;
  Vector3 second;
  double time = 0;
};

class ArCameraParam {
 public:
  // The newest samples kept when frames stop coming and samples do not.
  static constexpr size_t MAX_IMU_SAMPLES = 10000;

  // Zero sizes and planes, no intrinsics: the camera of an empty frame record.
  ArCameraParam() = default;
  ArCameraParam(int width, int height, float nearPlane, float farPlane, const Vector2& focal, const Vector2& centre);
  // Default intrinsics from the size, then the calibration file at `path` (none when empty).
  ArCameraParam(int width, int height, float nearPlane, float farPlane, const std::string& path);

  // A failed read is logged and keeps what it can (the reader may have taken the camera matrix).
  void SetCameraParameter(const std::string& path);
  aruco::CameraParameters GetCameraParameter() const { return intrinsics_; }
  const aruco::CameraParameters& Intrinsics() const { return intrinsics_; }
  cv::Size GetBitmapSize() const { return {width_, height_}; }
  void SetBitmapSize(int width, int height);
  cv::Point2f GetClipping() const { return {near_, far_}; }
  void SetClipping(float nearPlane, float farPlane);
  // The 16 column-major values for a viewport of `size` (the bitmap size when either side is 0 or
  // less); invalid intrinsics log "error : %s \n" and leave `out` as it was.
  void GetProjectionMatrix(double* out, cv::Size size) const;
  void SetCameraQuat(const BtQuaternion& q) { quat_ = q; }
  BtQuaternion GetCameraQuat() const { return quat_; }
  void AddCameraImu(const Vector3& first, const Vector3& second, double time);
  std::vector<ArImuData> GetCameraImu() const { return imu_; }
  void ResetCameraImu() { imu_.clear(); }
  void SetCameraOffset(const Vector3& offset) { offset_ = offset; }
  Vector3 GetCameraOffset() const { return offset_; }

 private:
  void setDefaultIntrinsics(float fx, float fy, float cx, float cy);

  int width_ = 0, height_ = 0;
  float near_ = 0, far_ = 0;
  BtQuaternion quat_;
  std::vector<ArImuData> imu_;
  Vector3 offset_;
  aruco::CameraParameters intrinsics_;
};
