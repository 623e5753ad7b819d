// The AR camera parameters: clipping rules, default intrinsics, the calibration file and the
// projection matrix.
#include "ar_camera_param.h"

#include <algorithm>
#include <cmath>

#include "plugin_kernel.h"

// Holds the camera's size, planes and intrinsics and derives the projection matrix from them. Both
// constructors clamp the planes and set default intrinsics from the size already stored; the
// second then lets a calibration file replace them. Errors from the reader and the projection are
// caught and logged, not passed on.
ArCameraParam::ArCameraParam(int width, int height, float nearPlane, float farPlane, const Vector2& focal,
                             const Vector2& centre)
    : width_(width), height_(height) {
  SetClipping(nearPlane, farPlane);
  setDefaultIntrinsics(focal.x, focal.y, centre.x, centre.y);
}

ArCameraParam::ArCameraParam(int width, int height, float nearPlane, float farPlane, const std::string& path)
    : width_(width), height_(height) {
  SetClipping(nearPlane, farPlane);
  // The longer side serves as focal length on both axes: 640 by 480 gives 640, with the centre at
  // 320, 240.
  float f = static_cast<float>(std::max(width, height));
  setDefaultIntrinsics(f, f, width * 0.5f, height * 0.5f);
  SetCameraParameter(path);
}

void ArCameraParam::setDefaultIntrinsics(float fx, float fy, float cx, float cy) {
  cv::Mat matrix = (cv::Mat_<float>(3, 3) << fx, 0, cx, 0, fy, cy, 0, 0, 1);
  intrinsics_ = aruco::CameraParameters(matrix, cv::Mat::zeros(5, 1, CV_32F), cv::Size(width_, height_));
}

void ArCameraParam::SetCameraParameter(const std::string& path) {
  if (path.empty()) return;
  try {
    intrinsics_.readFromXMLFile(path);
  } catch (const std::exception&) {
    ww->MMechostr(16, "ArCameraParam::SetCameraParameter cloud not read file : %s\n", path.c_str());
  }
}

void ArCameraParam::SetBitmapSize(int width, int height) {
  width_ = width;
  height_ = height;
}

void ArCameraParam::SetClipping(float nearPlane, float farPlane) {
  // The NaN test is needed because std::max(NaN, 0.001f) returns its first argument, the NaN.
  near_ = std::isnan(nearPlane) ? 0.001f : std::max(nearPlane, 0.001f);
  // The negated comparison is true for NaN as well as for large values, so both give 100000. The
  // planes are not compared with each other.
  far_ = !(farPlane < 100000.0f) ? 100000.0f : std::max(farPlane, 0.002f);
}

void ArCameraParam::GetProjectionMatrix(double* out, cv::Size size) const {
  // Every positive size gives the same matrix; 0 would divide 0 by 0.
  if (size.width <= 0 || size.height <= 0) size = GetBitmapSize();
  try {
    intrinsics_.glGetProjectionMatrix(GetBitmapSize(), size, out, near_, far_);
  } catch (const std::exception& e) {
    ww->MMechostr(16, "error : %s \n", e.what());
  }
}

void ArCameraParam::AddCameraImu(const Vector3& first, const Vector3& second, double time) {
  // Makes room before the push: at 10000 samples it drops the single oldest, and the count returns
  // to 10000.
  if (imu_.size() >= MAX_IMU_SAMPLES) imu_.erase(imu_.begin(), imu_.begin() + (imu_.size() - MAX_IMU_SAMPLES + 1));
  imu_.push_back({first, second, time});
}
