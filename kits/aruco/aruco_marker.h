// aruco::Marker: one marker found in an image (its four corners clockwise from the top-left, its id)
// and its pose relative to the camera. The AR toolkit's markers derive from it.
#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "aruco_camera.h"

namespace aruco {

class Marker : public std::vector<cv::Point2f> {
 public:
  int id = -1;
  float ssize = -1;
  cv::Mat Rvec, Tvec;  // 3 x 1, 32-bit float, set by calculateExtrinsics

  Marker();
  Marker(const Marker& other);
  Marker& operator=(const Marker& other);
  virtual ~Marker() = default;

  // The pose of the marker square of side `markerSize`; with `setYPerpendicular` the marker's Y axis
  // is turned perpendicular to its plane (+90 degrees about X). Throws cv::Exception for invalid
  // parameters, a marker without 4 corners or a size of 0 or less.
  void calculateExtrinsics(float markerSize, const CameraParameters& cp, bool setYPerpendicular = true);
  // The OpenGL model-view matrix (column-major) of the pose: R's rows 0 and 1, row 2 negated, and
  // the translation with z negated. Throws cv::Exception when no pose was computed.
  void glGetModelViewMatrix(double modelview[16]) const;
};

// Turns the rotation vector `rvec` (3 x 1 float) by +90 degrees about its rotated X axis, with the
// single-precision cosine of pi/2.
void rotateXAxis(cv::Mat& rvec);

}  // namespace aruco
