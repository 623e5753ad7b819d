// slamPoint, one landmark of the SLAM tracker, and Plane, the ground plane fitted to the landmarks
// (a RANSAC search over random triples, then a least-squares refit over the inliers) with its frame:
// origin at the inliers' centre, Y along the normal on the camera's side. The SLAM tracker calls it
// on its worker thread, with its own random generator.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include <opencv2/core.hpp>

struct slamPoint {
  const void* source = nullptr;  // the odometry's point when it was published; only null matters
  float u = 0, v = 0;
  cv::Mat position;  // 3 x 1 float, world
  cv::Scalar colour{0, 0, 255, 0};
  float idepthScaled = 0;
};

// The plane search's integer draws, from a generator of its own so that the worker shares no
// random state with the rest of the program.
class PlaneRandom {
 public:
  explicit PlaneRandom(uint32_t seed) : engine_(seed) {}
  // Between a and b inclusive, for a <= b.
  int Random(int a, int b);

 private:
  std::mt19937 engine_;
};

class Plane {
 public:
  explicit Plane(PlaneRandom& random) : random_(random) {}

  // The plane's frame (world, 4 x 4 float) from the landmarks and the camera pose (world to camera)
  // of the frame, or an empty matrix when no plane is found. The caller holds the landmark lock.
  cv::Mat DetectPlane(cv::Mat pose, std::vector<slamPoint>& landmarks, int iterations);
  // Refits normal, centre and frame from the points and the pose.
  void Recompute();
  // The index of the sorted distances that scores a candidate plane among m landmarks.
  static int ErrorIndex(int m);

  cv::Mat normal, centre, transform;
  std::vector<slamPoint> points;
  cv::Mat pose, cameraSide;

 private:
  PlaneRandom& random_;
};
