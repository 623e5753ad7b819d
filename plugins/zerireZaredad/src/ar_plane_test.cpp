// The ground-plane search: how many landmarks it needs, the error index, landmarks exactly on a
// plane, the frame it builds for normals along Z and Y on either side, and its random draws.
#include <gtest/gtest.h>

#include <set>

#include "ar_plane.h"

namespace {

int someSource;

// n landmarks on the plane through the origin spanned by e1 and e2, on a grid, with sources.
std::vector<slamPoint> onPlane(int n, cv::Vec3f e1, cv::Vec3f e2, cv::Vec3f offset = {0, 0, 0}) {
  std::vector<slamPoint> points;
  for (int i = 0; i < n; i++) {
    cv::Vec3f x = offset + e1 * float(i % 10 - 4.5f) * 0.1f + e2 * float(i / 10 - 2) * 0.1f;
    slamPoint p;
    p.source = &someSource;
    p.position = (cv::Mat_<float>(3, 1) << x[0], x[1], x[2]);
    points.push_back(p);
  }
  return points;
}

// World to camera for a camera centred at c, unturned.
cv::Mat cameraAt(cv::Vec3f c) {
  cv::Mat pose = cv::Mat::eye(4, 4, CV_32F);
  pose.at<float>(0, 3) = -c[0], pose.at<float>(1, 3) = -c[1], pose.at<float>(2, 3) = -c[2];
  return pose;
}

cv::Mat turn(const cv::Mat& transform, cv::Vec3f v) {
  return transform(cv::Rect(0, 0, 3, 3)) * cv::Mat(v);
}

TEST(PlaneDetection, NeedsFiftyUsableLandmarks) {
  PlaneRandom random(1);
  std::vector<slamPoint> points = onPlane(49, {1, 0, 0}, {0, 1, 0});
  slamPoint orphan = points[0];
  orphan.source = nullptr;
  points.push_back(orphan);
  EXPECT_TRUE(Plane(random).DetectPlane(cameraAt({0, 0, 5}), points, 50).empty());
  points.push_back(onPlane(1, {1, 0, 0}, {0, 1, 0})[0]);
  EXPECT_FALSE(Plane(random).DetectPlane(cameraAt({0, 0, 5}), points, 50).empty());
  EXPECT_TRUE(Plane(random).DetectPlane(cameraAt({0, 0, 5}), points, 0).empty()) << "no iteration, no plane";
}

TEST(PlaneDetection, ErrorIndex) {
  for (int m : {50, 80, 104}) EXPECT_EQ(Plane::ErrorIndex(m), 20) << m;
  EXPECT_EQ(Plane::ErrorIndex(105), 21);
  EXPECT_EQ(Plane::ErrorIndex(800), 160);
}

TEST(PlaneDetection, FramesForNormalsOnEitherSide) {
  struct Case {
    cv::Vec3f e1, e2, camera;
    cv::Vec3f yTurnsTo;  // where the frame's Y axis goes: the normal on the camera's side
    cv::Vec3f xTurnsTo;
  } cases[] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 5}, {0, 0, 1}, {1, 0, 0}},    // a quarter turn about X
      {{1, 0, 0}, {0, 1, 0}, {0, 0, -5}, {0, 0, -1}, {1, 0, 0}},  // the normal is negated
      {{1, 0, 0}, {0, 0, 1}, {0, 5, 0}, {0, 1, 0}, {1, 0, 0}},    // +Y: the identity
      {{1, 0, 0}, {0, 0, 1}, {0, -5, 0}, {0, -1, 0}, {1, 0, 0}},  // -Y: a half turn about X
  };
  for (const Case& c : cases) {
    PlaneRandom random(3);
    // Off the origin within the plane, so that the centre is a real translation.
    std::vector<slamPoint> points = onPlane(60, c.e1, c.e2, (c.e1 + c.e2) * 0.3f);
    Plane plane(random);
    cv::Mat transform = plane.DetectPlane(cameraAt(c.camera), points, 50);
    ASSERT_FALSE(transform.empty());
    // Exactly on the plane the distances are rounding noise; the inliers are those near the best fifth.
    ASSERT_GE(plane.points.size(), 21u);
    EXPECT_LT(cv::norm(turn(transform, {0, 1, 0}), cv::Mat(c.yTurnsTo), cv::NORM_INF), 1e-5);
    EXPECT_LT(cv::norm(turn(transform, {1, 0, 0}), cv::Mat(c.xTurnsTo), cv::NORM_INF), 1e-5);
    cv::Mat mean = cv::Mat::zeros(3, 1, CV_32F);
    for (const slamPoint& p : plane.points) mean += p.position / static_cast<double>(plane.points.size());
    EXPECT_LT(cv::norm(transform(cv::Rect(3, 0, 1, 3)), mean, cv::NORM_INF), 1e-5) << "origin at the centre";
  }
}

TEST(PlaneDetection, OutliersStayOut) {
  PlaneRandom random(5);
  std::vector<slamPoint> points = onPlane(80, {1, 0, 0}, {0, 1, 0});
  for (int i = 0; i < 10; i++) points[static_cast<size_t>(i * 7)].position.at<float>(2) = 0.5f + 0.1f * i;
  Plane plane(random);
  ASSERT_FALSE(plane.DetectPlane(cameraAt({0, 0, 5}), points, 50).empty());
  ASSERT_GE(plane.points.size(), 14u) << "at least the best fifth";
  for (const slamPoint& p : plane.points) EXPECT_EQ(p.position.at<float>(2), 0) << "no outlier among the inliers";
  EXPECT_LT(cv::norm(plane.normal, cv::Mat(cv::Vec3f(0, 0, 1)), cv::NORM_INF), 1e-5);
}

TEST(PlaneRandomDraws, StayInTheirRange) {
  PlaneRandom random(11);
  for (int i = 0; i < 100; i++) EXPECT_EQ(random.Random(0, 0), 0);
  std::set<int> seen;
  for (int i = 0; i < 10000; i++) seen.insert(random.Random(3, 5));
  EXPECT_EQ(seen, (std::set<int>{3, 4, 5}));
}

}  // namespace
