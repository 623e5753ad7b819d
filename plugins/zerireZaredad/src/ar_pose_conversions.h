// Pose conversions of the AR toolkit: the odometry kit's rigid motions, OpenCV 4 x 4 float pose
// matrices and the scripts' positions and orientations; the rotation exponential, the pinhole
// projection and the power of two below a number. The SLAM tracker and the plane fit call them.
#pragma once

#include <opencv2/core.hpp>

#include "bt_maths.h"
#include "sophus_se3.h"

// A 4 x 4 float pose to the scripts' orientation and position; `flip` mirrors the x axis of the
// rotation, `mirror` the picture.
void cvMatToQuatAndPos(cv::Mat m, BtQuaternion& q, Vector3& p, bool flip, bool mirror);
// Writes the 4 x 4 float matrix of `g` into `out`; a quaternion of no length leaves `out` as it is.
void Sophus2Cv(const Sophus::SE3Group<double, 0>& g, cv::Mat& out);
// The 3 x 3 float rotation of a rotation vector (the identity for a matrix of fewer than three floats).
cv::Mat ExpSO3(const float& x, const float& y, const float& z);
cv::Mat ExpSO3(const cv::Mat& v);
// The pixel of a point in camera coordinates (a float column of three rows at least) under the 3 x 3
// float camera matrix K; (0, 0) for matrices of other shapes.
cv::Point2f Camera2Pixel(cv::Mat c, cv::Mat K);
// v / 2 for a power of two, else the largest power of two below v; 0 for 0 and 1.
unsigned int firstPO2From(unsigned int v);
