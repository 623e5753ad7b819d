// A synthetic camera run for the odometry tests: the floor z = 0 (4 x 4 units, a seeded random
// texture of 2048 x 2048 pixels) seen by a 640 x 480 camera (fx = fy = 500) 1.5 units above it,
// looking down at 40 degrees and moving 1 unit sideways and 1 forward over the frames. Each frame is
// the texture warped by the floor's homography for the true pose. The kit's and the SLAM tracker's
// tests use it.
#pragma once

#include <cmath>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace floor_scene {

constexpr int kWidth = 640, kHeight = 480, kFrames = 150;
constexpr double kFocal = 500, kHeightAbove = 1.5, kTilt = 40 * M_PI / 180;

inline cv::Matx33d cameraMatrix() { return {kFocal, 0, kWidth / 2.0, 0, kFocal, kHeight / 2.0, 0, 0, 1}; }

// Smooth blobs at a scale of 1/32 unit: corners to follow, no aliasing when the frames shrink.
inline cv::Mat texture(unsigned seed = 7) {
  cv::Mat coarse(128, 128, CV_8U), fine;
  cv::RNG rng(seed);
  rng.fill(coarse, cv::RNG::UNIFORM, 0, 256);
  cv::resize(coarse, fine, cv::Size(2048, 2048), 0, 0, cv::INTER_CUBIC);
  return fine;
}

// The camera centre of frame i in world units.
inline cv::Vec3d centre(int i) {
  double f = static_cast<double>(i) / (kFrames - 1);
  return {-0.5 + f, -2.2 + f, kHeightAbove};
}

// World to camera (x right, y down, z along the view).
inline cv::Matx33d rotation() {
  double c = std::cos(kTilt), s = std::sin(kTilt);
  cv::Vec3d x(1, 0, 0), z(0, c, -s), y = z.cross(x);
  return {x[0], x[1], x[2], y[0], y[1], y[2], z[0], z[1], z[2]};
}

// The floor's normal seen from the camera.
inline cv::Vec3d floorNormalInCamera() { return rotation() * cv::Vec3d(0, 0, 1); }

inline cv::Mat frame(const cv::Mat& tex, int i) {
  cv::Matx33d R = rotation();
  cv::Vec3d t = -(R * centre(i));
  double s = 4.0 / tex.cols;
  cv::Matx33d fromTexture(s, 0, -2 + s / 2, 0, -s, 2 - s / 2, 0, 0, 1);
  cv::Matx33d floorToCamera(R(0, 0), R(0, 1), t[0], R(1, 0), R(1, 1), t[1], R(2, 0), R(2, 1), t[2]);
  cv::Matx33d H = cameraMatrix() * floorToCamera * fromTexture;
  cv::Mat out;
  cv::warpPerspective(tex, out, cv::Mat(H), cv::Size(kWidth, kHeight), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                      cv::Scalar(0));
  return out;
}

// The largest distance between the estimated positions and the truth after the best similarity
// (one scale, rotation and offset) maps the first onto the second.
inline double alignedError(const std::vector<cv::Vec3d>& estimated, const std::vector<cv::Vec3d>& truth) {
  size_t n = estimated.size();
  if (n < 3 || truth.size() != n) return 1e9;
  cv::Vec3d me(0, 0, 0), mt(0, 0, 0);
  for (size_t i = 0; i < n; i++) me += estimated[i], mt += truth[i];
  me *= 1.0 / n, mt *= 1.0 / n;
  cv::Matx33d cov = cv::Matx33d::zeros();
  double varE = 0;
  for (size_t i = 0; i < n; i++) {
    cv::Vec3d e = estimated[i] - me, g = truth[i] - mt;
    cov += g * e.t();
    varE += e.dot(e);
  }
  cov *= 1.0 / n;
  varE /= n;
  cv::Mat w, u, vt;
  cv::SVD::compute(cv::Mat(cov), w, u, vt);
  cv::Matx33d U(u), Vt(vt), D = cv::Matx33d::eye();
  if (cv::determinant(U * Vt) < 0) D(2, 2) = -1;
  cv::Matx33d R = U * D * Vt;
  double scale = (w.at<double>(0) * D(0, 0) + w.at<double>(1) * D(1, 1) + w.at<double>(2) * D(2, 2)) / varE;
  double worst = 0;
  for (size_t i = 0; i < n; i++) {
    cv::Vec3d mapped = scale * (R * (estimated[i] - me)) + mt;
    worst = std::max(worst, cv::norm(mapped - truth[i]));
  }
  return worst;
}

}  // namespace floor_scene
