// Pictures and camera frames drawn for the picture-marker tests: a feature-rich picture, a uniform
// one, and frames of noisy grey into which a picture is warped at a known pose of a known camera.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include "aruco_camera.h"

namespace featured_test {

inline cv::Mat featurePicture(int seed, cv::Size size = cv::Size(800, 600)) {
  cv::RNG rng(static_cast<uint64_t>(seed));
  cv::Mat picture(size, CV_8UC3, cv::Scalar(128, 128, 128));
  auto grey = [&] {
    int g = rng.uniform(0, 256);
    return cv::Scalar(g, g, g);
  };
  auto point = [&] { return cv::Point(rng.uniform(0, size.width), rng.uniform(0, size.height)); };
  for (int i = 0; i < 60; i++) cv::circle(picture, point(), rng.uniform(5, 50), grey(), cv::FILLED, cv::LINE_AA);
  for (int i = 0; i < 40; i++) cv::rectangle(picture, point(), point(), grey(), cv::FILLED);
  for (int i = 0; i < 40; i++) cv::line(picture, point(), point(), grey(), rng.uniform(1, 6), cv::LINE_AA);
  static const char* words[] = {"zelm", "marker", "picture", "camera", "frame", "pose"};
  for (int i = 0; i < 25; i++)
    cv::putText(picture, words[i % 6], point(), cv::FONT_HERSHEY_SIMPLEX, rng.uniform(0.8, 2.5), grey(),
                rng.uniform(1, 4), cv::LINE_AA);
  return picture;
}

inline cv::Mat uniformPicture() { return cv::Mat(600, 800, CV_8UC3, cv::Scalar(90, 90, 90)); }

// The test camera: 640 x 480, fx = fy = 640, centre (320, 240), no distortion.
inline aruco::CameraParameters camera(cv::Size size = cv::Size(640, 480)) {
  cv::Mat k = (cv::Mat_<float>(3, 3) << 640, 0, 320, 0, 640, 240, 0, 0, 1);
  aruco::CameraParameters cp(k, cv::Mat::zeros(5, 1, CV_32F), cv::Size(640, 480));
  if (size != cv::Size(640, 480)) cp.resize(size);
  return cp;
}

struct Pose {
  cv::Vec3d rvec, tvec;
};

// The picture facing the camera, its top edge along the camera's x axis, turned by small angles
// (radians) about the camera's x, y and z axes, at `t`.
inline Pose facing(double ax, double ay, double az, cv::Vec3d t) {
  cv::Matx33d base(0, 1, 0, 1, 0, 0, 0, 0, -1);
  cv::Matx33d r;
  cv::Rodrigues(cv::Vec3d(ax, ay, az), r);
  cv::Vec3d rvec;
  cv::Rodrigues(cv::Mat(r * base), rvec);
  return {rvec, t};
}

// Picture pixels of a picture of `pictureSize` (longer side `size`) to frame pixels at the pose.
inline cv::Mat pictureToFrame(const Pose& pose, cv::Size pictureSize, float size,
                              const aruco::CameraParameters& cp = camera()) {
  double W = pictureSize.width, H = pictureSize.height, a, b;
  if (H < W) {
    a = size * H / W / 2;
    b = size / 2.0;
  } else {
    a = size / 2.0;
    b = size * W / H / 2;
  }
  cv::Matx33d toObject(0, 2 * a / H, -a, 2 * b / W, 0, -b, 0, 0, 1);
  cv::Matx33d r;
  cv::Rodrigues(pose.rvec, r);
  cv::Matx33d rt(r(0, 0), r(0, 1), pose.tvec[0], r(1, 0), r(1, 1), pose.tvec[1], r(2, 0), r(2, 1), pose.tvec[2]);
  cv::Mat k;
  cp.CameraMatrix.convertTo(k, CV_64F);
  cv::Mat h = k * cv::Mat(rt * toObject);
  return h / h.at<double>(2, 2);
}

inline std::vector<cv::Point2f> project(const cv::Mat& H, cv::Size pictureSize) {
  std::vector<cv::Point2f> corners = {{0, 0},
                                      {static_cast<float>(pictureSize.width), 0},
                                      {static_cast<float>(pictureSize.width), static_cast<float>(pictureSize.height)},
                                      {0, static_cast<float>(pictureSize.height)}};
  std::vector<cv::Point2f> out;
  cv::perspectiveTransform(corners, out, H);
  return out;
}

// Noisy mid-grey, slightly blurred so that its texture is not a field of single-pixel features.
inline cv::Mat background(int seed, cv::Size size = cv::Size(640, 480)) {
  cv::RNG rng(static_cast<uint64_t>(seed));
  cv::Mat noise(size, CV_8UC1);
  rng.fill(noise, cv::RNG::NORMAL, 128, 12);
  cv::GaussianBlur(noise, noise, cv::Size(3, 3), 0);
  cv::Mat frame;
  cv::cvtColor(noise, frame, cv::COLOR_GRAY2BGR);
  return frame;
}

// `picture` (BGR) drawn into `frame` (BGR) through the homography H.
inline void warpInto(cv::Mat& frame, const cv::Mat& picture, const cv::Mat& H) {
  cv::Mat warped, mask;
  cv::warpPerspective(picture, warped, H, frame.size(), cv::INTER_LINEAR);
  cv::warpPerspective(cv::Mat(picture.size(), CV_8U, cv::Scalar(255)), mask, H, frame.size(), cv::INTER_NEAREST);
  warped.copyTo(frame, mask);
}

inline cv::Mat gray(const cv::Mat& bgr) {
  cv::Mat g;
  cv::cvtColor(bgr, g, cv::COLOR_BGR2GRAY);
  return g;
}

inline double maxCornerError(const std::vector<cv::Point2f>& a, const std::vector<cv::Point2f>& b) {
  double worst = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); i++) worst = std::max(worst, cv::norm(a[i] - b[i]));
  return a.size() == b.size() ? worst : 1e9;
}

// The homography from a picture to a scene that a plain OpenCV pipeline finds (AKAZE, brute-force
// matching with a ratio test, RANSAC): what the marker's own corners are held against.
inline cv::Mat plainPipelineHomography(const cv::Mat& picture, const cv::Mat& scene) {
  cv::Ptr<cv::AKAZE> akaze = cv::AKAZE::create(cv::AKAZE::DESCRIPTOR_MLDB, 0, 3, 0.0002f);
  std::vector<cv::KeyPoint> kp1, kp2;
  cv::Mat d1, d2;
  akaze->detectAndCompute(gray(picture), cv::noArray(), kp1, d1);
  akaze->detectAndCompute(gray(scene), cv::noArray(), kp2, d2);
  std::vector<std::vector<cv::DMatch>> knn;
  cv::BFMatcher(cv::NORM_HAMMING).knnMatch(d1, d2, knn, 2);
  std::vector<cv::Point2f> from, to;
  for (const auto& m : knn)
    if (m.size() == 2 && m[0].distance < 0.8f * m[1].distance) {
      from.push_back(kp1[static_cast<size_t>(m[0].queryIdx)].pt);
      to.push_back(kp2[static_cast<size_t>(m[0].trainIdx)].pt);
    }
  return cv::findHomography(from, to, cv::RANSAC, 3.0);
}

}  // namespace featured_test
