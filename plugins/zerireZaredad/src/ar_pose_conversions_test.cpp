// The pose conversions on tables of known answers.
#include <gtest/gtest.h>

#include <cmath>

#include "ar_pose_conversions.h"

namespace {

// Compares the components themselves, so a quaternion of the opposite sign fails although it
// stands for the same rotation.
void expectQuat(const BtQuaternion& q, float x, float y, float z, float w) {
  EXPECT_NEAR(q.x, x, 1e-6);
  EXPECT_NEAR(q.y, y, 1e-6);
  EXPECT_NEAR(q.z, z, 1e-6);
  EXPECT_NEAR(q.w, w, 1e-6);
}

// All rows use an unturned matrix. Flipped, it becomes a half turn about Z, whose z = 1 lands in
// the script's x. Unflipped, the trace is 1, only w is non-zero, and after normalising it lands in
// y. Mirroring negates x and w, both zero in the mirrored row, so there it shows in the position
// alone.
TEST(PoseConversions, MatrixToScriptPose) {
  struct Case {
    float tx, ty, tz;
    bool flip, mirror;
    BtQuaternion q;
    Vector3 p;
  } cases[] = {
      {0, 0, 0, true, false, {1, 0, 0, 0}, {0, 0, 0}},
      {1, 2, 3, true, true, {1, 0, 0, 0}, {-1, 2, 3}},
      {1, 2, 3, true, false, {1, 0, 0, 0}, {1, 2, 3}},
      {0, 0, 0, false, false, {0, 1, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    cv::Mat m = cv::Mat::eye(4, 4, CV_32F);
    m.at<float>(0, 3) = c.tx, m.at<float>(1, 3) = c.ty, m.at<float>(2, 3) = c.tz;
    // Starting values no row expects, so a call that returned early would fail the comparison.
    BtQuaternion q(9, 9, 9, 9);
    Vector3 p;
    cvMatToQuatAndPos(m, q, p, c.flip, c.mirror);
    expectQuat(q, c.q.x, c.q.y, c.q.z, c.q.w);
    EXPECT_EQ(p, c.p);
  }
}

TEST(PoseConversions, NegativeTraceAndWrongShapes) {
  // A half turn about Y, flipped: M is a half turn about X, taken by the largest-diagonal branch.
  cv::Mat m = cv::Mat::eye(4, 4, CV_32F);
  // Flipping turns diag(-1, 1, -1) into diag(1, -1, -1), whose trace is -1. The root is 2, so x =
  // 1 and the rest 0, and x goes negated into the script's z.
  m.at<float>(0, 0) = -1, m.at<float>(2, 2) = -1;
  BtQuaternion q;
  Vector3 p;
  cvMatToQuatAndPos(m, q, p, true, false);
  expectQuat(q, 0, 0, -1, 0);
  BtQuaternion untouched(1, 2, 3, 4);
  cvMatToQuatAndPos(cv::Mat::eye(3, 3, CV_32F), untouched, p, true, false);
  EXPECT_EQ(untouched, BtQuaternion(1, 2, 3, 4)) << "a matrix of another shape changes nothing";
}

TEST(PoseConversions, RigidMotionToMatrix) {
  // Starts empty, so the first call also shows that the function allocates the matrix.
  cv::Mat out;
  Sophus2Cv(Sophus::SE3d(), out);
  ASSERT_EQ(out.type(), CV_32F);
  EXPECT_EQ(cv::norm(out, cv::Mat::eye(4, 4, CV_32F), cv::NORM_INF), 0);
  // Equal w and z make a quarter turn about Z: X goes to Y, as the first column of the expected
  // matrix says.
  double h = std::sqrt(0.5);
  Sophus2Cv(Sophus::SE3d(Sophus::Quaternion<double>(h, 0, 0, h), cv::Vec3d(1, 2, 3)), out);
  cv::Mat expected = (cv::Mat_<float>(4, 4) << 0, -1, 0, 1, 1, 0, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1);
  EXPECT_LT(cv::norm(out, expected, cv::NORM_INF), 1e-6);
  // A length of 1e-11 is under the cut-off of 1e-10, and the translation of fives would show if
  // anything were written.
  cv::Mat kept = expected.clone();
  Sophus2Cv(Sophus::SE3d(Sophus::Quaternion<double>(1e-11, 0, 0, 0), cv::Vec3d(5, 5, 5)), kept);
  EXPECT_EQ(cv::norm(kept, expected, cv::NORM_INF), 0) << "a near-zero quaternion leaves the matrix";
}

TEST(PoseConversions, RotationExponential) {
  EXPECT_EQ(cv::norm(ExpSO3(0, 0, 0), cv::Mat::eye(3, 3, CV_32F), cv::NORM_INF), 0);
  // The first three rows go through the sine and cosine formula; the last, with an angle under
  // 0.0001, through the series.
  struct Case {
    float x, y, z;
    cv::Vec3f in, out;
  } cases[] = {
      {float(M_PI / 2), 0, 0, {0, 1, 0}, {0, 0, 1}},
      {0, float(M_PI / 2), 0, {0, 0, 1}, {1, 0, 0}},
      {0, 0, float(M_PI), {1, 0, 0}, {-1, 0, 0}},
      {0.00001f, 0, 0, {0, 1, 0}, {0, 1, 0.00001f}},
  };
  for (const Case& c : cases) {
    cv::Mat R = ExpSO3(c.x, c.y, c.z);
    cv::Mat turned = R * cv::Mat(c.in);
    EXPECT_LT(cv::norm(turned, cv::Mat(c.out), cv::NORM_INF), 1e-5) << c.x << " " << c.y << " " << c.z;
    // A row instead of a column, since only the number of elements counts. The floats are passed
    // on unchanged, so the results must be exactly equal.
    cv::Mat v = (cv::Mat_<float>(1, 3) << c.x, c.y, c.z);
    EXPECT_EQ(cv::norm(ExpSO3(v), R, cv::NORM_INF), 0) << "the matrix form agrees";
  }
}

TEST(PoseConversions, ProjectionAndPowersOfTwo) {
  cv::Mat K = (cv::Mat_<float>(3, 3) << 500, 0, 320, 0, 400, 240, 0, 0, 1);
  EXPECT_EQ(Camera2Pixel((cv::Mat_<float>(3, 1) << 0, 0, 1), K), cv::Point2f(320, 240));
  // A fourth, homogeneous row is ignored: 1 / 2 * 500 + 320 = 570 and -1 / 2 * 400 + 240 = 40.
  EXPECT_EQ(Camera2Pixel((cv::Mat_<float>(4, 1) << 1, -1, 2, 1), K), cv::Point2f(570, 40));
  // Holds the edge cases 0 and 1, exact powers, which halve, and numbers between, which drop to
  // the power below: 1000 to 512.
  const unsigned int in[] = {0, 1, 2, 3, 240, 256, 320, 1000}, out[] = {0, 0, 1, 2, 128, 128, 256, 512};
  for (size_t i = 0; i < sizeof in / sizeof in[0]; i++) EXPECT_EQ(firstPO2From(in[i]), out[i]) << in[i];
}

}  // namespace
